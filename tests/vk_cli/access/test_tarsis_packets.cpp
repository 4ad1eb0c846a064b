// Packets, parameter blocks and unit records of the older controllers,
// against the emulated firmware.
#include "tests/vk_cli/support/tarsis_rig.h"
#include "tests/vk_cli/support/tarsis_unit_thief.h"
#include "vk_cli/access/api/unit_info.h"
#include "vk_cli/access/os/read_cache.h"
#include "vk_cli/access/tarsis/tarsis_packet.h"
#include "vk_cli/access/tarsis/tarsis_unit.h"

using namespace vk;
using vktest::tarsisScenario;

namespace {

struct TarsisPackets : vktest::TarsisRig {};

const char* kRaid5AndRaid10 =
    R"({"unit": 0, "type": "raid5", "ports": [0, 1, 2]},
       {"unit": 1, "type": "raid10", "ports": [4, 5, 6, 7], "stripe": 16})";

}  // namespace

TEST_F(TarsisPackets, GetParameterSendsItsBlockAndReturnsTheValue) {
    load(tarsisScenario("", 4, 4));
    uint8_t ports = 0;
    ASSERT_EQ(0, tarsis_get_param(ctl(), 0x403, 3, 1, &ports));
    EXPECT_EQ(4, ports);
    EXPECT_EQ(0x1Fu, vkemu::lastRequest());
    auto b = vkemu::lastBuffer();
    ASSERT_EQ(1029u, b.size());
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 1024, b.end()),
              (std::vector<uint8_t>{0x03, 0x04, 0x03, 0x01, 0x00}));
    EXPECT_EQ(0x52, b[512]);  // opcode
    EXPECT_EQ(4, b[513]);     // packet words
    EXPECT_EQ(1, b[518]);     // parameter count
}

TEST_F(TarsisPackets, StoredDescriptorLengthIsBounded) {
    struct Case {
        int stored;  // parameter 5: length + 3
        int32_t rc, api;
    } cases[] = {
        {515, 0, 0},    // 512 bytes
        {516, -1, 13},  // past the descriptor buffer
        {2, -1, 13},    // below 3: no length at all
        {0, -1, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        load(tarsisScenario(R"({"unit": 0, "type": "raid5", "ports": [0, 1, 2]})", 4, 4,
                            R"("params": {"0x300": {"5": )" + std::to_string(c.stored) + "}}"));
        uint8_t record[512];
        EXPECT_EQ(c.rc, tarsis_read_unit_descriptor(unit(0), record));
        if (c.rc == 0) {
            EXPECT_EQ(5, record[1]);  // the unit record
        } else {
            EXPECT_EQ(c.api, apiError());
        }
    }
}

TEST_F(TarsisPackets, HandlesNameRecordsWithinTheDescriptor) {
    load(tarsisScenario(kRaid5AndRaid10));
    struct Case {
        const char* what;
        ApiHandle h;
        int32_t api;           // 0: success
        uint8_t config, port;  // bytes 1 and 2 of the record
    } cases[] = {
        {"RAID-5 member 2", unit(0, 2), 0, 12, 2},
        {"RAID-5 depth 3", unit(0, 0, 0), 13, 0, 0},
        {"RAID-5 member past the count", unit(0, 3), 13, 0, 0},
        {"RAID-10 mirror 1", unit(1, 1), 0, 2, 0},
        {"RAID-10 mirror 1 drive 1", unit(1, 1, 1), 0, 12, 7},
        {"RAID-10 mirror past the count", unit(1, 13), 13, 0, 0},
        {"RAID-10 drive past the mirror", unit(1, 0, 2), 13, 0, 0},
        {"no such unit", unit(5), 9, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint8_t record[512];
        int32_t rc = tarsis_read_unit_descriptor(c.h, record);
        if (c.api) {
            EXPECT_EQ(-1, rc);
            EXPECT_EQ(c.api, apiError());
            continue;
        }
        ASSERT_EQ(0, rc) << errorText();
        EXPECT_EQ(c.config, record[1]);
        EXPECT_EQ(c.port, record[2]);
    }
    uint8_t whole[512];
    ASSERT_EQ(0, tarsis_read_unit_descriptor(unit(1), whole));
    EXPECT_EQ(2, whole[0]);                 // mirrors
    EXPECT_EQ(5, whole[2]);                 // 16 KiB stripe: 2^5 blocks
    EXPECT_EQ(0xFF, whole[14]);             // mirror 0 status
    EXPECT_EQ(6, whole[24 + 36 + 12 + 2]);  // mirror 1, drive 0
}

TEST_F(TarsisPackets, ScanOfAPortBeyondTheControllerSendsNothing) {
    load(tarsisScenario("", 4, 4));
    ApiHandle port;
    ASSERT_EQ(0, api_make_port_handle(0, 4, &port));
    EXPECT_EQ(-1, tarsis_scan_port(port));
    EXPECT_EQ("(0x0B:0x0018): Scan invalid port", errorText());
    EXPECT_EQ(0x52, vkemu::lastBuffer()[512]);  // only the port count was read
    ASSERT_EQ(0, api_make_port_handle(0, 3, &port));
    EXPECT_EQ(0, tarsis_scan_port(port));
    auto scan = lastPacketWith(0x06);
    ASSERT_FALSE(scan.empty());
    EXPECT_EQ(3, scan[1]);
    EXPECT_EQ(0x08, scan[8]);  // 1 << 3
}

TEST_F(TarsisPackets, ScanOfAPortPastTheBitmapIsRefusedWhateverThePortCount) {
    // A firmware that claims more ports than the 32-bit scan bitmap holds.
    load(tarsisScenario("", 4, 4, R"("params": {"0x403": {"3": 200}})"));
    for (uint8_t p : {32, 47, 199}) {
        const ApiHandle port = ApiHandle::of(kHandleDrive, 0, p);
        EXPECT_EQ(-1, tarsis_scan_port(port)) << int(p);
        EXPECT_EQ("(0x0B:0x0018): Scan invalid port", errorText());
        EXPECT_TRUE(lastPacketWith(0x06).empty());
    }
}

TEST_F(TarsisPackets, ControllerErrorsCarryFlagsAndStatus) {
    load(tarsisScenario("", 4, 4, R"("faults": [{"type": "param", "table": "0x402", "id": 8}])"));
    char model[64];
    EXPECT_EQ(-1, tarsis_get_param(ctl(), 0x402, 8, 16, model));
    EXPECT_EQ("(0x0E:0x16C1): Parameter index does not exist", errorText());
}

TEST_F(TarsisPackets, UnitTaskPacksModeAndTask) {
    load(tarsisScenario(R"({"unit": 0, "type": "raid1", "ports": [0, 1], "status": "degraded",
                            "rebuild": [1]})",
                        4, 4));
    ASSERT_EQ(0, tarsis_unit_task(ctl(), 0, 4, 3, 0)) << errorText();
    auto p = lastPacketWith(0x17);
    EXPECT_EQ(2, p[1]);
    EXPECT_EQ(0, p[3]);
    EXPECT_EQ(0xC4, p[6]);  // mode 3 << 6 | task 4
}

// Another process deletes the unit after this one read its status and before
// it read the descriptor's length: the unit is gone (API error 9, as when its
// status said so from the start), also while the status bytes are kept from
// the first read.
TEST_F(TarsisPackets, AUnitDeletedBeforeItsDescriptorLengthIsReadIsGone) {
    load(tarsisScenario(kRaid5AndRaid10, 8, 8));
    vk::CommandReadScope reads;
    vktest::TarsisUnitThief thief(1, 5);
    uint32_t type = 0;
    EXPECT_EQ(-1, api_get_unit_type(unit(1), &type));
    EXPECT_TRUE(thief.struck());
    EXPECT_EQ(9, apiError());
    uint8_t status = 0xAA;
    ASSERT_EQ(0, api_get_unit_status(unit(1), &status));
    EXPECT_EQ(0, status);
}
