// Controller settings, the event word queue, firmware download and the
// drive operations of the older controllers, against the emulated firmware.
#include <cstring>

#include "tests/vk_cli/support/tarsis_rig.h"
#include "vk_cli/access/api/controller_settings.h"
#include "vk_cli/access/api/drive_info.h"
#include "vk_cli/access/api/events.h"
#include "vk_cli/access/api/unit_info.h"
#include "vk_cli/access/tarsis/tarsis_controller.h"
#include "vk_cli/access/tarsis/tarsis_unit.h"
#include "vk_cli/access/tarsis/tarsis_unit_ops.h"

using namespace vk;
using vktest::tarsisScenario;

namespace {

// Adds nothing to the rig; tests use its helpers under this suite's name.
struct TarsisController : vktest::TarsisRig {};

}  // namespace

TEST_F(TarsisController, TaskRateIsReadFromTheSecondValueOfThePair) {
    // Id 3 stays 99 in every case, so only id 4 decides: 15, 17, 25, 35 and 40 give rates 1 to 5,
    // while 16 and 0, matching none of them, give -1.
    struct Case {
        int high;
        int32_t rate;
    } cases[] = {{15, 1}, {17, 2}, {25, 3}, {35, 4}, {40, 5}, {16, -1}, {0, -1}};
    for (const Case& c : cases) {
        load(tarsisScenario(
            "", 4, 4, R"("params": {"0x405": {"3": 99, "4": )" + std::to_string(c.high) + "}}"));
        // Preset to 77 to prove the getter wrote the rate; an unmatched value still returns 0 and
        // reports -1 rather than failing the call.
        int32_t rate = 77;
        ASSERT_EQ(0, api_get_controller_rebuild_rate(ctl(), &rate));
        EXPECT_EQ(c.rate, rate) << c.high;
    }
}

TEST_F(TarsisController, TaskRateWritesThePairOrNothing) {
    load(tarsisScenario("", 4, 4));
    // Rates outside 1 to 5 fail with API error 45 before any ioctl is sent, as the unchanged count
    // shows.
    for (int32_t bad : {0, 6, -1}) {
        uint64_t before = vkemu::ioctlCount();
        EXPECT_EQ(-1, api_set_controller_verify_rate(ctl(), &bad));
        EXPECT_EQ(45, apiError());
        EXPECT_EQ(before, vkemu::ioctlCount());
    }
    int32_t rate = 4;
    // Rate 4 writes both values at once, 25 under id 3 and 35 under id 4; the exact comparison
    // means nothing else remains in the table, and the verify getter then reads back the same 4.
    ASSERT_EQ(0, api_set_controller_rebuild_rate(ctl(), &rate));
    EXPECT_EQ(nlohmann::json::parse(R"({"3": 25, "4": 35})"), controller()["params"]["0x405"]);
    ASSERT_EQ(0, api_get_controller_verify_rate(ctl(), &rate));
    EXPECT_EQ(4, rate);
}

TEST_F(TarsisController, EventWordsBecomeEvents) {
    // Words may be numbers or hex strings; the low byte is the event code and the high byte the
    // unit in the text, e.g. 773 is 0x0305, code 5 for unit 3.
    load(tarsisScenario("", 4, 4, R"("aens": [773, 1, "0x0302", 255])"));
    struct Case {
        uint16_t code;
        uint8_t severity;
        const char* text;
        const char* parameter;
    } cases[] = {
        {5, 3, "(0x0F:0x0005): Rebuild complete: Unit #3", "3"},
        {1, 3, "(0x0F:0x0001): Soft reset occurred", ""},
        {2, 1, "(0x0F:0x0002): Unit degraded: Unit #3", "3"},
        {255, 0, "", ""},  // a code the controller has no text for
        {0, 3, "(0x0F:0x0000): AEN queue empty", ""},
    };
    // The 999 passed as the previous id skips nothing: the words come out in queue order, then the
    // empty-queue event.
    bool first = true;
    for (const Case& c : cases) {
        ApiEvent e;
        // The 0xAB fill makes any field left unwritten fail, so code 255, which has no text, must
        // still get an empty, zero-length text and parameter.
        std::memset(&e, 0xAB, sizeof e);
        ASSERT_EQ(0, first ? api_get_first_event(ctl(), &e) : api_get_next_event(ctl(), 999, &e));
        first = false;
        EXPECT_EQ(c.code, e.code);
        EXPECT_EQ(c.severity, e.severity);
        EXPECT_STREQ(c.text, e.text);
        EXPECT_EQ(std::strlen(c.text), e.text_length);
        EXPECT_STREQ(c.parameter, e.parameter);
        EXPECT_EQ(std::strlen(c.parameter), e.parameter_length);
        EXPECT_EQ(0u, e.sequence_id);
        EXPECT_EQ(0u, e.time);
    }
    // The final ioctl, made past the queue's end, is still request 0x1C with 0x5C in the opcode
    // byte at offset 512.
    EXPECT_EQ(0x1Cu, vkemu::lastRequest());
    EXPECT_EQ(0x5C, vkemu::lastBuffer()[512]);
}

// Only error 0x231 on opcode 0x56 counts as success; 0x2EC1 on the same opcode makes the download
// return -1.
TEST_F(TarsisController, FirmwareDownloadCountsTheResetAsSuccess) {
    const uint8_t image[] = {1, 2, 3, 4, 5};
    struct Case {
        const char* faults;
        int32_t rc;
    } cases[] = {
        {"[]", 0},
        {R"([{"type": "firmware_error", "opcode": "0x56", "error": "0x231"}])", 0},
        {R"([{"type": "firmware_error", "opcode": "0x56", "error": "0x2EC1"}])", -1},
    };
    for (const Case& c : cases) {
        load(tarsisScenario("", 4, 4, std::string(R"("faults": )") + c.faults));
        EXPECT_EQ(c.rc, tarsis_download_firmware(ctl(), image, sizeof image)) << c.faults;
        // Failing or not, the packet carries opcode 0x56 at byte 512, 8 at byte 518 and the image
        // from byte 1024 to the buffer's end, so nothing follows its five bytes.
        auto b = vkemu::lastBuffer();
        EXPECT_EQ(0x56, b[512]);
        EXPECT_EQ(8, b[518]);
        EXPECT_EQ(std::vector<uint8_t>(image, image + 5),
                  std::vector<uint8_t>(b.begin() + 1024, b.end()));
    }
}

TEST_F(TarsisController, DriveStatusOfNoPortAsksNothing) {
    load(tarsisScenario("", 4, 4));
    uint64_t before = vkemu::ioctlCount();
    uint8_t status = 9;
    // Port 0xFF answers status 0 without asking the controller, overwriting the preset 9.
    ASSERT_EQ(0, api_get_drive_status(drive(0xFF), &status));
    EXPECT_EQ(0, status);
    EXPECT_EQ(before, vkemu::ioctlCount());
}

TEST_F(TarsisController, RescanAddsNewDrivesAndImportsWhatTheyCarry) {
    // Port 2 holds a drive the controller has not seen; ports 4 and 5 hold
    // the two halves of a mirror taken from another controller.
    std::string s = tarsisScenario("", 6, 8);
    // Status 0 on ports 2, 4 and 5 leaves 3 of 6 drives listed before the rescan; replace needs
    // each "port": N, text to exist, since a failed find gives npos and replace then throws.
    for (int p : {2, 4, 5}) {
        std::string at = "\"port\": " + std::to_string(p) + ",";
        s.replace(s.find(at), at.size(), at + R"( "status": 0,)");
    }
    std::string carries =
        R"("carries": {"unit": 3, "type": "raid1", "ports": [4, 5], "status": 255,
                       "capacity": 997952},)";
    for (int p : {4, 5}) {
        std::string at = "\"port\": " + std::to_string(p) + ",";
        s.replace(s.find(at), at.size(), at + carries);
    }
    load(s);
    ApiHandleList128 before;
    ASSERT_EQ(0, api_get_drive_list(ctl(), &before));
    EXPECT_EQ(3, before.count);
    ApiHandleList128 units, drives;
    // Unit 3 is imported and only the drive on port 2 is listed as new; the halves on ports 4 and
    // 5 arrive through the unit, and all six drives are listed afterwards.
    ASSERT_EQ(0, tarsis_rescan_controller(ctl(), 0, &units, &drives));
    ASSERT_EQ(1, units.count);
    EXPECT_EQ(unit(3), units.handles[0]);
    ASSERT_EQ(1, drives.count);
    EXPECT_EQ(drive(2), drives.handles[0]);
    ApiHandleList128 after;
    ASSERT_EQ(0, api_get_drive_list(ctl(), &after));
    EXPECT_EQ(6, after.count);
    EXPECT_EQ((std::vector<std::string>{R"(3:"raid1":4 5 )"}), this->units());

    // Nothing new: the lists keep only their zero counts.
    ASSERT_EQ(0, tarsis_rescan_controller(ctl(), 0, &units, &drives));
    EXPECT_EQ(0, units.count);
    EXPECT_EQ(0, drives.count);
}

TEST_F(TarsisController, ARescanWhosePortsCannotBeReadFailsAndImportsNothing) {
    // Ports 1 and 2 hold the halves of a mirror the controller has not seen.
    // Outside a command every read goes to the controller: the port count
    // first, then the status bytes once per port, and for port 1 twice more
    // around its scan.
    const std::string machine = R"({"controllers": [{"host": 0, "family": 3, "ports": 3,
        "drives": [{"port": 0},
          {"port": 1, "status": 0,
           "carries": {"unit": 1, "type": "raid1", "ports": [1, 2], "status": 255}},
          {"port": 2, "status": 0,
           "carries": {"unit": 1, "type": "raid1", "ports": [1, 2], "status": 255}}],
        "units": [], "faults": [%s]}]})";
    // Each fault fails one parameter get once: id 3 of table 0x403 for the port count, id 3 of
    // table 2 for a port's status, and with skip 3 a later status read.
    struct Case {
        const char* what;
        const char* fault;
    } cases[] = {
        {"port count", R"({"type": "param", "table": "0x403", "id": 3, "op": "get", "count": 1})"},
        {"status of a port", R"({"type": "param", "table": 2, "id": 3, "op": "get", "count": 1})"},
        {"status after its scan",
         R"({"type": "param", "table": 2, "id": 3, "op": "get", "skip": 3, "count": 1})"},
    };
    for (const Case& c : cases) {
        std::string s = machine;
        load(s.replace(s.find("%s"), 2, c.fault));
        ApiHandleList128 units, drives;
        EXPECT_EQ(-1, tarsis_rescan_controller(ctl(), 0, &units, &drives)) << c.what;
        // Whichever read fails, the same error text comes back, neither list is filled and no unit
        // is imported.
        EXPECT_EQ("(0x0E:0x16C1): Parameter index does not exist", errorText()) << c.what;
        EXPECT_EQ(0, units.count) << c.what;
        EXPECT_EQ(0, drives.count) << c.what;
        EXPECT_TRUE(this->units().empty()) << c.what;
    }
}

TEST_F(TarsisController, AddAndRemoveDrives) {
    load(tarsisScenario(R"({"unit": 0, "type": "raid1", "ports": [0, 1]},
                          {"unit": 1, "type": "raid0", "ports": [2, 3], "stripe": 64},
                          {"unit": 2, "type": "single", "ports": [4]},
                          {"unit": 3, "type": "jbod", "ports": [5]})",
                        7, 8));
    ApiHandle port, added;
    // Port 6 still holds its free drive here, and adding a drive there fails with API error 23.
    ASSERT_EQ(0, api_make_port_handle(0, 6, &port));
    EXPECT_EQ(-1, tarsis_add_drive(port, &added));
    EXPECT_EQ(23, apiError());
    // Order matters: removing port 0 degrades unit 0, so port 1 is then refused with error 48 like
    // a RAID-0 member; removing port 4 also exports unit 2.
    struct Case {
        uint8_t port;
        int32_t api;  // 0: removed
    } cases[] = {
        {7, 46},  // nothing on the port
        {2, 48},  // a member of a RAID-0
        {5, 47},  // a JBOD
        {0, 0},   // a mirror half: the unit degrades
        {1, 48},  // the other half of a degraded mirror
        {4, 0},   // a single drive: exported, then removed
        {6, 0},   // a free drive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.port));
        int32_t rc = tarsis_remove_drive(drive(c.port));
        if (c.api) {
            EXPECT_EQ(-1, rc);
            EXPECT_EQ(c.api, apiError());
            continue;
        }
        ASSERT_EQ(0, rc) << errorText();
        // The last packet lastPacketWith finds for 0x0A holds the removed port at byte 7, and the
        // drive then reads status 0.
        EXPECT_EQ(c.port, lastPacketWith(0x0A)[7]);
        uint8_t status = 9;
        ASSERT_EQ(0, api_get_drive_status(drive(c.port), &status));
        EXPECT_EQ(0, status);
    }
    // Unit 0 stays, with status 239 and null for its removed half; unit 2 is gone from the list.
    uint8_t status = 0;
    ASSERT_EQ(0, api_get_unit_status(unit(0), &status));
    EXPECT_EQ(239, status);
    EXPECT_EQ(
        (std::vector<std::string>{R"(0:"raid1":null 1 )", R"(1:"raid0":2 3 )", R"(3:"jbod":5 )"}),
        units());
    // Port 4, freed above, accepts a drive again and returns the same handle drive(4) gives.
    ASSERT_EQ(0, api_make_port_handle(0, 4, &port));
    ASSERT_EQ(0, tarsis_add_drive(port, &added));
    EXPECT_EQ(drive(4), added);
}
