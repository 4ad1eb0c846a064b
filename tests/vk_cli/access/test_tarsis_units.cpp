// Unit getters and the unit lifecycle of the older controllers, against the
// emulated firmware.
#include "tests/vk_cli/support/tarsis_rig.h"
#include "vk_cli/access/api/drive_info.h"
#include "vk_cli/access/api/unit_info.h"
#include "vk_cli/access/os/facade.h"
#include "vk_cli/access/tarsis/tarsis_packet.h"
#include "vk_cli/access/tarsis/tarsis_unit.h"
#include "vk_cli/access/tarsis/tarsis_unit_ops.h"

using namespace vk;
using vktest::tarsisScenario;

namespace {

// The fixture adds nothing to TarsisRig; the tests rely on its scenario loading, handle builders,
// packet log and error helpers.
struct TarsisUnits : vktest::TarsisRig {};

// Gives unit 0 as a RAID-10 over ports 0 to 3 with stripe 64; extra goes in before the closing
// brace, so a non-empty extra must begin with a comma.
std::string raid10(const std::string& extra) {
    return R"({"unit": 0, "type": "raid10", "ports": [0, 1, 2, 3], "stripe": 64)" + extra + "}";
}

}  // namespace

// The mapping is checked on a raw-byte table and then through the getter, on units whose scenario
// statuses 249, 243 and 221 are the table's 0xF9, 0xF3 and 0xDD. Several bytes share a shown
// value: 0xFF and 0xFC give 255, 0xF3 and 0x80 give 17.
TEST_F(TarsisUnits, RawStatusBytesMapToTheStatusesShown) {
    struct Case {
        int raw;
        uint8_t shown;
    } cases[] = {{0xFF, 255}, {0xFC, 255}, {0xF9, 251}, {0xF5, 247}, {0xF3, 17},
                 {0xEE, 239}, {0xDD, 223}, {0x80, 17},  {0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.shown, tarsis_map_unit_status(uint8_t(c.raw))) << c.raw;
    }
    load(tarsisScenario(R"({"unit": 0, "ports": [0], "status": 249},
                          {"unit": 1, "ports": [1], "status": 243},
                          {"unit": 2, "ports": [2], "status": 221},
                          {"unit": 3, "ports": [3], "status": 0})"));
    const uint8_t shown[] = {251, 17, 223, 0};
    for (uint8_t u = 0; u < 4; ++u) {
        // Preset to 99, which no case expects, so a getter returning 0 without writing fails.
        uint8_t status = 99;
        ASSERT_EQ(0, api_get_unit_status(unit(u), &status)) << errorText();
        EXPECT_EQ(shown[u], status) << int(u);
    }
    ApiHandleList128 list;
    ASSERT_EQ(0, api_get_unit_list(ctl(), &list));
    EXPECT_EQ(3, list.count);  // unit 3's status 0 means no unit
}

// Statuses below the unit come from the records: the RAID-10's mirror bytes 255 and 238, and the
// rebuild lists, which mark member 3 of the RAID-10 and member 1 of the RAID-5. A marked member
// shows 239, as mirror 1's 238 does; the others show 255. A three-level handle under the RAID-5
// fails with 43.
TEST_F(TarsisUnits, SubunitStatusesComeFromTheRecords) {
    load(tarsisScenario(raid10(R"(, "status": "degraded", "rebuild": [3], "mirrors": [255, 238])") +
                        R"(, {"unit": 1, "type": "raid5", "ports": [4, 5, 6], "rebuild": [1]})"));
    struct Case {
        ApiHandle h;
        int32_t rc;
        uint8_t status;  // or API error
    } cases[] = {
        {unit(0, 1), 0, 239},                              // the mirror's own byte 0xEE
        {unit(0, 0), 0, 255},    {unit(0, 1, 1), 0, 239},  // member bit 3 = mirror 1, drive 1
        {unit(0, 1, 0), 0, 255}, {unit(1, 1), 0, 239},    {unit(1, 2), 0, 255},
        {unit(1, 0, 0), -1, 43}, {unit(0, 9), -1, 13},  // a mirror the unit does not have
    };
    for (const Case& c : cases) {
        uint8_t s = 0;
        ASSERT_EQ(c.rc, api_get_unit_status(c.h, &s));
        // One column holds both outcomes: the read status when rc is 0, apiError() otherwise.
        EXPECT_EQ(c.status, c.rc == 0 ? s : apiError());
    }
}

// The RAID-10 averages its mirrors, counting mirror 0, whose status is 255, as complete despite
// its entry 0. The verifying RAID-5 reports 37, the first of its entries, and a mirror handle
// reports its own entry.
TEST_F(TarsisUnits, ProgressOfMembersAndMirrors) {
    load(tarsisScenario(
        raid10(R"(, "status": "rebuilding", "mirrors": [255, 223], "progress": [0, 40])") +
        R"(, {"unit": 1, "type": "raid5", "ports": [4, 5, 6], "status": "verifying",
              "progress": [37, 55]})"));
    struct Case {
        ApiHandle h;
        int32_t rc, percent;
    } cases[] = {
        {unit(0), 0, 70},                               // (100 + 40) / 2
        {unit(1), 0, 37},        {unit(0, 1), 0, 40},   // a mirror
        {unit(1, 1), -1, 17},                           // a member drive keeps no progress
        {unit(1, 2, 0), -1, 13}, {unit(1, 8), -1, 13},  // no such member
    };
    for (const Case& c : cases) {
        // Starts at -5 so a success that leaves it unwritten is caught.
        int32_t p = -5;
        ASSERT_EQ(c.rc, api_get_unit_progress(c.h, &p));
        EXPECT_EQ(c.percent, c.rc == 0 ? p : apiError());
    }
}

// The RAID-10 reads as type 6 with 1,995,776 blocks: each mirror's 997,952 usable blocks round
// down to 3,898 rows of 256, which is 997,888, and two mirrors double that.
TEST_F(TarsisUnits, RecordsGiveTypeCapacityStripeAndDrives) {
    load(tarsisScenario(raid10("") + R"(, {"unit": 1, "type": "spare", "ports": [5]})"));
    uint32_t type = 0, blocks[2] = {9, 9};
    int32_t stripe = 0, count = 0;
    ASSERT_EQ(0, api_get_unit_type(unit(0), &type));
    EXPECT_EQ(6u, type);
    ASSERT_EQ(0, api_get_unit_capacity(unit(0), blocks));
    EXPECT_EQ(1995776u, blocks[0]);  // 2 x 997,952 in rows of 2 x 128 blocks
    EXPECT_EQ(0u, blocks[1]);
    ASSERT_EQ(0, api_get_unit_stripe_size(unit(0), &stripe));
    EXPECT_EQ(64, stripe);
    // The spare succeeds but reports -1, having no stripe.
    ASSERT_EQ(0, api_get_unit_stripe_size(unit(1), &stripe));
    EXPECT_EQ(-1, stripe);
    ASSERT_EQ(0, api_get_subunit_count(unit(0), &count));
    EXPECT_EQ(2, count);
    ApiHandleList128 list;
    ASSERT_EQ(0, api_get_subunit_list(unit(0, 1), &list));
    ASSERT_EQ(2, list.count);
    EXPECT_EQ(unit(0, 1, 1), list.handles[1]);
    ASSERT_EQ(0, api_get_unit_drive_list(unit(0), &list));
    ASSERT_EQ(4, list.count);
    EXPECT_EQ(3, list.handles[3].b[2]);
    ApiHandle holder;
    // Port 3 is mirror 1's second drive, so its holder is the three-level handle, not the unit.
    ASSERT_EQ(0, api_get_drive_unit(drive(3), &holder));
    EXPECT_EQ(unit(0, 1, 1), holder);
    ASSERT_EQ(0, api_get_drive_unit(drive(5), &holder));
    EXPECT_EQ(unit(1), holder);
    // Drive 6 is in no unit; the call still succeeds and returns this fixed handle.
    ASSERT_EQ(0, api_get_drive_unit(drive(6), &holder));
    EXPECT_EQ(ApiHandle::fromWords(0xFFFFFF02, 0xFFFFFFFF), holder);
    uint8_t cache = 9;
    EXPECT_EQ(-1, api_get_unit_write_cache(unit(1), &cache));
    EXPECT_EQ(42, apiError());
    ASSERT_EQ(0, api_get_unit_write_cache(unit(0), &cache));
    EXPECT_EQ(1, cache);
}

// Each case must fail before anything is made. Stripe 6 for type 5, or 3 and 12 for type 0, gives
// 27; a drive count the type rejects gives 26; type 1 gives 25; port 0 twice gives 29.
TEST_F(TarsisUnits, CreateChecksTypeCountAndStripe) {
    load(tarsisScenario(""));
    struct Case {
        uint32_t type, stripe;
        std::initializer_list<uint8_t> ports;
        int32_t api;
    } cases[] = {
        {5, 6, {0, 1, 2}, 27}, {6, 7, {0, 1, 2, 3, 4}, 26}, {2, 0, {0, 1, 2}, 26},
        {1, 0, {0, 1}, 25},    {0, 3, {0, 1}, 27},          {0, 12, {0, 1}, 27},
        {12, 0, {0, 1}, 26},   {0, 7, {0, 0}, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.stripe);
        ApiHandleList128 list = drives(c.ports);
        ApiHandle made;
        EXPECT_EQ(-1, tarsis_create_unit(&list, c.type, c.stripe, 0, &made));
        EXPECT_EQ(c.api, apiError());
    }
    EXPECT_TRUE(units().empty());
}

// Two members take the smaller drive's share: 1,000,000 blocks leave 997,952 usable, rounded to
// rows of 256 as 997,888 for each member. The 1,200,000 drive gains nothing, and the total at
// offset 8 is 1,995,776.
TEST_F(TarsisUnits, CreateDescriptorRoundsRowsAndSplitsCapacity) {
    const uint64_t caps[] = {1000000, 1200000};
    const uint8_t ports[] = {3, 5};
    TarsisCreateDescriptor d;
    ASSERT_EQ(0, tarsis_build_create_descriptor(0, 7, caps, ports, 2, &d));
    EXPECT_EQ(204u, d.data_length);
    EXPECT_EQ(36, d.descriptor_length);
    EXPECT_EQ((std::vector<uint8_t>{2, 0, 7, 0}), std::vector<uint8_t>(d.data, d.data + 4));
    EXPECT_EQ(1995776u, get32(d.data + 8));
    // Member records are 12 bytes from offset 12, with the port at byte 2 and the list position at
    // byte 3.
    for (int i = 0; i < 2; ++i) {
        const uint8_t* m = d.data + 12 + 12 * i;
        EXPECT_EQ(12, m[1]);
        EXPECT_EQ(ports[i], m[2]);
        EXPECT_EQ(i, m[3]);
        EXPECT_EQ(997888u, get32(m + 8));
    }
    const uint64_t four[] = {1000000, 1000000, 1000000, 1000000};
    const uint8_t p4[] = {0, 1, 2, 3};
    ASSERT_EQ(0, tarsis_build_create_descriptor(6, 7, four, p4, 4, &d));
    EXPECT_EQ(312u, d.data_length);
    EXPECT_EQ(96, d.descriptor_length);  // 24 + 18 x 4
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0, 0xFF}),
              std::vector<uint8_t>(d.data + 12, d.data + 15));
    EXPECT_EQ(997952u, get32(d.data + 24 + 8));  // the mirror: usable blocks
    // 24 + 36 reaches mirror 1, 36 bytes after mirror 0; its second drive record lies 24 bytes on,
    // and byte 2 there is port 3.
    EXPECT_EQ(3, d.data[24 + 36 + 24 + 2]);      // mirror 1, drive 1
}

// Drive 1's single unit is removed first, freeing number 0 for the RAID-5, whose capacity is two
// drives of 997,888 blocks; the write cache reads 1 straight after creation.
TEST_F(TarsisUnits, CreateMakesTheUnitWithItsCacheOn) {
    load(tarsisScenario(R"({"unit": 0, "type": "single", "ports": [1]})"));
    ApiHandleList128 list = drives({0, 1, 2});
    ApiHandle made;
    ASSERT_EQ(0, tarsis_create_unit(&list, 5, 7, 0, &made)) << errorText();
    EXPECT_EQ(unit(0), made);  // the single unit on drive 1 went first
    EXPECT_EQ((std::vector<std::string>{R"(0:"raid5":0 1 2 )"}), units());
    uint32_t blocks[2];
    ASSERT_EQ(0, api_get_unit_capacity(made, blocks));
    EXPECT_EQ(1995776u, blocks[0]);
    uint8_t cache = 0;
    ASSERT_EQ(0, api_get_unit_write_cache(made, &cache));
    EXPECT_EQ(1, cache);
}

// Units 0 and 1 are removed in list order before drive 2, held by the RAID-1, stops the create
// with 31; they are not restored, so only the RAID-1 remains.
TEST_F(TarsisUnits, CreateFailingOnTheThirdDriveKeepsTheFirstTwoDeleted) {
    load(tarsisScenario(R"({"unit": 0, "type": "single", "ports": [0]},
                          {"unit": 1, "type": "single", "ports": [1]},
                          {"unit": 2, "type": "raid1", "ports": [2, 3]})"));
    ApiHandleList128 list = drives({0, 1, 2});
    ApiHandle made;
    EXPECT_EQ(-1, tarsis_create_unit(&list, 0, 7, 0, &made));
    EXPECT_EQ(31, apiError());
    EXPECT_EQ((std::vector<std::string>{R"(2:"raid1":2 3 )"}), units());
}

// The replace packet 0x09 carries the rebuild-list position in byte 7, and the task packet 0x17
// carries the subunit holding it: 0 for the RAID-1, 1 for the RAID-10, whose position 2 is mirror
// 1's first drive. Afterwards the unit shows 223.
TEST_F(TarsisUnits, RebuildPicksTheMemberToReplace) {
    struct Case {
        std::string unit;
        uint8_t position, subunit;
    } cases[] = {
        {R"({"unit": 0, "type": "raid1", "ports": [0, 1], "status": "degraded", "rebuild": [1]})",
         1, 0},
        {raid10(R"(, "status": "degraded", "rebuild": [2], "mirrors": [255, 238])"), 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        load(tarsisScenario(c.unit));
        ASSERT_EQ(0, tarsis_rebuild_unit(unit(0), drive(6), 0)) << errorText();
        auto replace = lastPacketWith(0x09);
        ASSERT_FALSE(replace.empty());
        EXPECT_EQ(c.position, replace[7]);
        EXPECT_EQ(1, replace[6]) << "the single-drive unit made of drive 6";
        auto task = lastPacketWith(0x17);
        EXPECT_EQ(0x84, task[6]);  // start the prepared rebuild
        EXPECT_EQ(c.subunit, task[7]);
        uint8_t status = 0;
        ASSERT_EQ(0, api_get_unit_status(unit(0), &status));
        EXPECT_EQ(223, status);
    }
}

// A handle below the unit rebuilds by the record it names: a member record
// has nothing to rebuild, a mirror of a RAID-10 its own member, numbered over
// the whole unit.
TEST_F(TarsisUnits, RebuildReadsTheRecordTheHandleNames) {
    // In the second case both mirrors have a member to rebuild, positions 0 and 2; the mirror-1
    // handle chooses 2.
    struct Case {
        std::string unit;
        vk::ApiHandle handle;
        int32_t api;
        uint8_t position, subunit;
    } cases[] = {
        {R"({"unit": 0, "type": "raid5", "ports": [0, 1, 2], "status": "degraded", "rebuild": [1]})",
         unit(0, 1), 52, 0, 0},
        {raid10(R"(, "status": "degraded", "rebuild": [0, 2], "mirrors": [238, 238])"), unit(0, 1),
         0, 2, 1},
        {raid10(R"(, "status": "degraded", "rebuild": [0, 2], "mirrors": [238, 238])"),
         unit(0, 1, 0), 52, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit + " depth " + std::to_string(c.handle.depth()));
        load(tarsisScenario(c.unit));
        int32_t rc = tarsis_rebuild_unit(c.handle, drive(6), 0);
        // A refusal must come before any replace packet is sent.
        if (c.api) {
            EXPECT_EQ(-1, rc);
            EXPECT_EQ(c.api, apiError());
            EXPECT_TRUE(lastPacketWith(0x09).empty());
            continue;
        }
        ASSERT_EQ(0, rc) << errorText();
        EXPECT_EQ(c.position, lastPacketWith(0x09)[7]);
        EXPECT_EQ(c.subunit, lastPacketWith(0x17)[7]);
    }
}

// The port-6 drive record is cut down to its port and the case's capacity. Against a
// 1,000,000-block unit, 1,002,048 is accepted and one block less is refused with 54. A unit not
// degraded gives 49, one already rebuilding 50, and a RAID-0 52.
TEST_F(TarsisUnits, RebuildRefusals) {
    struct Case {
        std::string unit;
        uint64_t replacement;
        int32_t api;
    } cases[] = {
        {R"({"unit": 0, "type": "raid1", "ports": [0, 1], "capacity": 1000000,
             "status": "degraded", "rebuild": [1]})",
         1002048, 0},
        {R"({"unit": 0, "type": "raid1", "ports": [0, 1], "capacity": 1000000,
             "status": "degraded", "rebuild": [1]})",
         1002047, 54},
        {R"({"unit": 0, "type": "raid1", "ports": [0, 1]})", 2000000, 49},
        {R"({"unit": 0, "type": "raid1", "ports": [0, 1], "status": "rebuilding",
             "rebuild": [1]})",
         2000000, 50},
        {R"({"unit": 0, "type": "raid0", "ports": [0, 1], "status": "degraded"})", 2000000, 52},
        {raid10(R"(, "status": "rebuilding", "mirrors": [255, 223], "rebuild": [2])"), 2000000, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit + " " + std::to_string(c.replacement));
        std::string scenario = tarsisScenario(c.unit);
        std::string from =
            R"("port": 6, "model": "VKD-P6", "serial": "S6", "firmware": "F1", "capacity": 1000000)";
        // The text must match what tarsisScenario writes for port 6 exactly; otherwise find
        // returns npos and replace throws std::out_of_range.
        scenario.replace(scenario.find(from), from.size(),
                         R"("port": 6, "capacity": )" + std::to_string(c.replacement));
        load(scenario);
        int32_t rc = tarsis_rebuild_unit(unit(0), drive(6), 1);
        EXPECT_EQ(c.api ? -1 : 0, rc);
        if (c.api) {
            EXPECT_EQ(c.api, apiError());
        } else {
            // Passing 1 as the last argument turns the 0x84 start code of the earlier test into
            // 0xC4.
            EXPECT_EQ(0xC4, lastPacketWith(0x17)[6]);  // ignoring ECC errors
        }
    }
}

// Argument 0 starts a verify and 1 stops it. Stopping the idle RAID-5 gives 72 without leaving a
// descriptor open, and the RAID-0 refuses a start with 73. After a start the unit shows 251 until
// the stop, sent as 0x80, brings back 255.
TEST_F(TarsisUnits, VerifyStartsAndStopsByStatus) {
    load(tarsisScenario(R"({"unit": 0, "type": "raid5", "ports": [0, 1, 2]},
                          {"unit": 1, "type": "raid0", "ports": [3, 4]})"));
    int before = openDescriptors();
    EXPECT_EQ(-1, tarsis_unit_verify(unit(0), 1));
    EXPECT_EQ(72, apiError());
    EXPECT_EQ(before, openDescriptors());
    EXPECT_EQ(-1, tarsis_unit_verify(unit(1), 0));
    EXPECT_EQ(73, apiError());
    ASSERT_EQ(0, tarsis_unit_verify(unit(0), 0)) << errorText();
    EXPECT_EQ(0x01, lastPacketWith(0x05)[7]);
    EXPECT_EQ(0x04, lastPacketWith(0x17)[6]);  // resume after the start
    uint8_t status = 0;
    ASSERT_EQ(0, api_get_unit_status(unit(0), &status));
    EXPECT_EQ(251, status);
    ASSERT_EQ(0, tarsis_unit_verify(unit(0), 1));
    EXPECT_EQ(0x80, lastPacketWith(0x05)[7]);
    ASSERT_EQ(0, api_get_unit_status(unit(0), &status));
    EXPECT_EQ(255, status);
}

// Only a rebuilding unit accepts pause (0x02) and resume (0x04); the RAID-1 with no rebuild gives
// 64.
TEST_F(TarsisUnits, PauseAndResumeNeedARebuild) {
    load(tarsisScenario(R"({"unit": 0, "type": "raid1", "ports": [0, 1], "status": "rebuilding",
                            "rebuild": [1]},
                          {"unit": 1, "type": "raid1", "ports": [2, 3]})"));
    EXPECT_EQ(-1, tarsis_pause_unit_rebuild(unit(1)));
    EXPECT_EQ(64, apiError());
    ASSERT_EQ(0, tarsis_pause_unit_rebuild(unit(0))) << errorText();
    EXPECT_EQ(0x02, lastPacketWith(0x17)[6]);
    ASSERT_EQ(0, tarsis_resume_unit_rebuild(unit(0))) << errorText();
    EXPECT_EQ(0x04, lastPacketWith(0x17)[6]);
}

// Removing the absent unit 3 gives 59. Import refuses an empty list with 36 and a port named twice
// with 65, then returns the exported unit under its old number 2. Importing the same drives again
// gives 41.
TEST_F(TarsisUnits, ExportThenImportBringsTheUnitBack) {
    load(tarsisScenario(R"({"unit": 2, "type": "raid1", "ports": [0, 1]})"));
    EXPECT_EQ(-1, tarsis_remove_unit(unit(3), 0, kTarsisExportUnit));
    EXPECT_EQ(59, apiError());
    ASSERT_EQ(0, tarsis_remove_unit(unit(2), 0, kTarsisExportUnit)) << errorText();
    EXPECT_TRUE(units().empty());
    ApiHandleList128 none;
    // count is set by hand so the list is empty whatever else it holds.
    none.count = 0;
    ApiHandleList128 found;
    EXPECT_EQ(-1, tarsis_import_unit(&none, 0, &found));
    EXPECT_EQ(36, apiError());
    ApiHandleList128 dup = drives({0, 0});
    EXPECT_EQ(-1, tarsis_import_unit(&dup, 0, &found));
    EXPECT_EQ(65, apiError());
    ApiHandleList128 both = drives({0, 1});
    ASSERT_EQ(0, tarsis_import_unit(&both, 0, &found)) << errorText();
    ASSERT_EQ(1, found.count);
    EXPECT_EQ(unit(2), found.handles[0]);
    EXPECT_EQ((std::vector<std::string>{R"(2:"raid1":0 1 )"}), units());
    EXPECT_EQ(-1, tarsis_import_unit(&both, 0, &found));
    EXPECT_EQ(41, apiError());
}

// 269 is 0x10D: unit 1 in the high byte, code 0x0D in the low.
TEST_F(TarsisUnits, DeleteRemovesTheUnitAndQueuesItsEvent) {
    load(tarsisScenario(R"({"unit": 1, "type": "raid0", "ports": [0, 1], "stripe": 64})"));
    ASSERT_EQ(0, tarsis_remove_unit(unit(1), 0, kTarsisDeleteUnit)) << errorText();
    EXPECT_TRUE(units().empty());
    EXPECT_EQ(nlohmann::json::parse("[269]"), controller()["aens"]);  // code 0x0D about unit 1
}

// The single-drive unit refuses cache enabling and flushing alike with 42. The RAID-1 reads 0
// after disabling, and its flush sends packet 0x0E with byte 3 set to 1.
TEST_F(TarsisUnits, WriteCacheOfSingleDrivesIsRefused) {
    load(tarsisScenario(R"({"unit": 0, "type": "single", "ports": [0]},
                          {"unit": 1, "type": "raid1", "ports": [1, 2]})"));
    EXPECT_EQ(-1, tarsis_enable_unit_write_cache(unit(0)));
    EXPECT_EQ(42, apiError());
    EXPECT_EQ(-1, tarsis_flush_unit(unit(0)));
    EXPECT_EQ(42, apiError());
    ASSERT_EQ(0, tarsis_disable_unit_write_cache(unit(1)));
    uint8_t cache = 9;
    ASSERT_EQ(0, api_get_unit_write_cache(unit(1), &cache));
    EXPECT_EQ(0, cache);
    ASSERT_EQ(0, tarsis_flush_unit(unit(1)));
    EXPECT_EQ(1, lastPacketWith(0x0E)[3]);
}
