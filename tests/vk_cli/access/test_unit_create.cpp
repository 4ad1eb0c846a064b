/*
 * Exercises unit creation, import and deletion on controllers that EmuRig emulates from JSON.
 * Rejected calls are checked to send no firmware command of the relevant opcode and to leave the
 * rig's text unchanged. Successful creates are undone, so each case of the checks test starts
 * alike. Further tests read the create command's data, a list of 20-byte entries for the unit,
 * drive groups, drives and volumes, both on the wire and straight from unit_config_build. SCSI
 * device announcements are followed through create, spare and delete.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vk_cli/support/emu_rig.h"
#include "vk_cli/access/api/unit_create.h"
#include "vk_cli/access/api/unit_info.h"
#include "vk_cli/access/corvane/unit_config.h"
#include "vk_cli/access/os/facade.h"

using namespace vk;
using vktest::apiCode;
using vktest::drives;
using vktest::EmuRig;

namespace {

// Controller 0 (family 8, RAID-6 capable): free drives on ports 0-19, a mirror
// on 20 and 21, port 22 without a drive present, port 23 a failing drive, no
// drives on 24-27; port 19 is a SAS drive. Controller 1: five free drives, and
// firmware that reports no RAID 6.
std::string createScenario() {
    std::string d;
    // Ports 0 to 21 get capacity 1000; 20 and 21 also form the RAID-1, and port 19 is marked SAS.
    for (int p = 0; p < 22; ++p)
        d += "{\"port\": " + std::to_string(p) + ", \"capacity\": 1000" +
             (p == 19 ? ", \"interface\": \"sas\"" : "") + "},";
    d += R"({"port": 22, "status": "not-present"}, {"port": 23, "status": 254})";
    // The two controllers' params differ in 0x402 index 21, 2 against 0.
    return R"({"controllers": [
      {"host": 0, "family": 8, "ports": 28, "params": {"0x402": {"21": [2]}},
       "drives": [)" +
           d + R"(],
       "units": [{"unit": 0, "type": "raid1", "ports": [20, 21]}]},
      {"host": 1, "family": 8, "params": {"0x402": {"21": [0]}},
       "drives": [{"port": 0}, {"port": 1}, {"port": 2}, {"port": 3}, {"port": 4}]}]})";
}

std::vector<int> range(int first, int count) {
    std::vector<int> v;
    for (int i = 0; i < count; ++i) v.push_back(first + i);
    return v;
}

// Each number is controller × 100 + port, so 101 is port 1 of controller 1.
ApiHandleList128 listOf(const std::vector<int>& ports) {
    ApiHandleList128 l;
    l.clear();
    int32_t n = 0;
    for (int p : ports) l.append(vktest::drive(uint8_t(p / 100), uint8_t(p % 100)), n);
    l.count = n;
    return l;
}

}  // namespace

// Rejected cases must return -1 with a blank handle, send no 0x74 command and leave the rig's text
// as it was. Created units take number 1, since the RAID-1 holds 0, read back their type and are
// deleted to restore that text. A RAID-1 accepts stripe 3, and a RAID-50 of ten drives succeeds
// with group 7.
TEST(UnitCreate, ChecksOfTypeCountStripeGroupingAndDrives) {
    EmuRig rig;
    rig.load(createScenario());
    const std::string before = rig.text();
    struct Case {
        const char* what;
        int32_t type, stripe, group;
        std::vector<int> ports;
        int32_t error;  // 0: created, with this type read back
        uint32_t type_read = 0;
    } cases[] = {
        {"RAID-0 of one drive", 0, 7, 0, {0}, 26},
        {"RAID-0 of two", 0, 7, 0, {0, 1}, 0, 0},
        {"RAID-1 ignores its stripe", 2, 3, 0, {0, 1}, 0, 2},
        {"RAID-1 of three", 2, 7, 0, {0, 1, 2}, 26},
        {"RAID-5 of two", 5, 7, 0, {0, 1}, 26},
        {"RAID-5 stripe code 6", 5, 6, 0, {0, 1, 2}, 27},
        {"RAID-5 stripe 256K", 5, 9, 0, {0, 1, 2}, 0, 5},
        {"RAID-10 of five", 6, 7, 0, range(0, 5), 26},
        {"RAID-10 of six", 6, 5, 0, range(0, 6), 0, 6},
        {"RAID-6 of four", 7, 7, 0, range(0, 4), 26},
        {"RAID-6 stripe 16K", 7, 5, 0, range(0, 5), 27},
        {"RAID-6 of five", 7, 7, 0, range(0, 5), 0, 7},
        {"RAID-6 without the capability", 7, 7, 0, range(100, 5), 2},
        {"RAID-50 of five", 8, 7, 0, range(0, 5), 26},
        {"RAID-50 of seven has no grouping", 8, 7, 0, range(0, 7), 35},
        {"RAID-50 of twelve in fives", 8, 7, 5, range(0, 12), 35},
        {"RAID-50 of twelve in fours", 8, 7, 4, range(0, 12), 0, 8},
        {"RAID-50 of ten whatever the group", 8, 7, 7, range(0, 10), 0, 8},
        {"single disk of two", 11, 0, 0, {0, 1}, 26},
        {"spare", 13, 0, 0, {0}, 0, 13},
        {"JBOD of a SATA drive", 15, 0, 0, {18}, 0, 15},
        {"JBOD of a SAS drive", 15, 0, 0, {19}, 133},
        {"type 1", 1, 7, 0, {0, 1}, 33},
        {"type 3", 3, 7, 0, {0, 1}, 33},
        {"type 16", 16, 7, 0, {0, 1}, 33},
        {"second drive of another controller", 5, 7, 0, {0, 101, 2}, 28},
        {"one port twice", 5, 7, 0, {0, 1, 0}, 29},
        {"a drive not present", 5, 7, 0, {0, 1, 22}, 30},
        {"a port without a drive", 5, 7, 0, {0, 1, 26}, 30},
        {"a failing drive", 5, 7, 0, {0, 1, 23}, 32},
        {"a drive of another unit", 5, 7, 0, {0, 1, 20}, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ApiHandleList128 list = listOf(c.ports);
        ApiHandle made = ApiHandle::blank();
        // The 0x74 count before the call lets a rejected case show that no create reached the
        // firmware.
        long creates = EmuRig::sent(0x74);
        int32_t rc = api_create_unit_grouped(&list, c.type, c.stripe, 0, &made, c.group);
        if (c.error != 0) {
            EXPECT_EQ(-1, rc);
            EXPECT_EQ(c.error, apiCode());
            EXPECT_EQ(ApiHandle::blank(), made);
            EXPECT_EQ(creates, EmuRig::sent(0x74));
            EXPECT_EQ(before, rig.text());
            continue;
        }
        ASSERT_EQ(0, rc) << vktest::errText();
        EXPECT_EQ(1, made.b[4]);  // the lowest free number
        uint32_t type = 99;
        EXPECT_EQ(0, api_get_unit_type(made, &type));
        EXPECT_EQ(c.type_read, type);
        ASSERT_EQ(0, api_delete_unit(made, 0));
        EXPECT_EQ(before, rig.text());
    }
}

// Drives stay in list order, not sorted: after the unit entry and a second entry with 0x30 at byte
// 1, each drive entry holds 12 at byte 1 and its port at byte 3. The command's length field reads
// 140, seven entries of 20 bytes.
TEST(UnitCreate, RaidSixEntriesOnTheWire) {
    EmuRig rig;
    rig.load(createScenario());
    ApiHandleList128 list = listOf({3, 1, 4, 0, 2});
    ApiHandle made;
    ASSERT_EQ(0, api_create_unit(&list, 7, 7, 0, &made));
    std::vector<uint8_t> cmd = EmuRig::commandOf(0x74), data = EmuRig::dataOf(0x74);
    ASSERT_EQ(7u * 20, data.size());  // unit, status group, five drives
    EXPECT_EQ(5, cmd[1]);             // 3 + two host words
    EXPECT_EQ(140u, get16(&cmd[6]));
    EXPECT_EQ(1, cmd[8]);
    const std::vector<uint8_t> unit = {5, 7, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    EXPECT_EQ(unit, std::vector<uint8_t>(data.begin(), data.begin() + 20));
    EXPECT_EQ(0x30, data[21]);
    int ports[] = {3, 1, 4, 0, 2};
    for (int i = 0; i < 5; ++i) {
        std::vector<uint8_t> want(20, 0);
        want[1] = 12, want[3] = uint8_t(ports[i]);
        EXPECT_EQ(want,
                  std::vector<uint8_t>(data.begin() + 40 + 20 * i, data.begin() + 60 + 20 * i));
    }
    uint32_t type = 0;
    ASSERT_EQ(0, api_get_unit_type(made, &type));
    EXPECT_EQ(7u, type);
}

// The unit, three drives and two volumes make six entries. Each volume carries 0x80 at byte 1 and
// its index at byte 2. The requested sizes appear doubled, 1,048,576 as 2,097,152 and 2,097,152 as
// 4,194,304. The second volume starts at 2,097,152, where the first ends.
TEST(UnitCreate, TwoVolumesOnTheWireAndAsLuns) {
    EmuRig rig;
    rig.load(createScenario());
    ApiHandleList128 list = listOf({0, 1, 2});
    const uint64_t volumes[] = {1048576, 2097152};
    ApiHandle made;
    ASSERT_EQ(0, api_create_unit_with_volumes(&list, 5, 7, 0, &made, volumes, 2));
    std::vector<uint8_t> data = EmuRig::dataOf(0x74);
    ASSERT_EQ(6u * 20, data.size());
    const uint8_t* v0 = &data[80];
    const uint8_t* v1 = &data[100];
    EXPECT_EQ(0x80, v0[1]);
    EXPECT_EQ(0, v0[2]);
    EXPECT_EQ(0u, get32(v0 + 4) | get32(v0 + 8));
    EXPECT_EQ(2097152u, get32(v0 + 12));
    EXPECT_EQ(0x80, v1[1]);
    EXPECT_EQ(1, v1[2]);
    EXPECT_EQ(2097152u, get32(v1 + 4));
    EXPECT_EQ(0u, get32(v1 + 8));
    EXPECT_EQ(4194304u, get32(v1 + 12));
    EXPECT_EQ(0u, get32(v1 + 16));

    ApiHandleList128 luns;
    ASSERT_EQ(0, api_get_unit_lun_list(made, &luns));
    ASSERT_EQ(2, luns.count);
    uint32_t blocks[2];
    ASSERT_EQ(0, api_get_lun_capacity(luns.handles[1], blocks));
    EXPECT_EQ(4194304u, blocks[0]);
}

// Family 4 refuses a volume list with 2 but accepts a single capacity.
TEST(UnitCreate, VolumeListsNeedAnErraltOrHalvaneController) {
    EmuRig rig;
    rig.load(
        R"({"controllers": [{"host": 0, "family": 4, "drives": [{"port": 0}, {"port": 1}]}]})");
    ApiHandleList128 list = listOf({0, 1});
    const uint64_t volumes[] = {1024};
    ApiHandle made;
    EXPECT_EQ(-1, api_create_unit_with_volumes(&list, 0, 7, 0, &made, volumes, 1));
    EXPECT_EQ(2, apiCode());
    EXPECT_EQ(0, api_create_unit_with_capacity(&list, 0, 7, 0, &made, 1024, 0));
}

// The config holds one unit entry, one per group and one per drive, each group entry followed by
// its drives. Twelve drives in fours give three groups, and a group of 7 on ten drives becomes two
// of 5. Group 1 of the first case starts at entry 1 + 1 × 5 = 6, byte 120. Group entries carry 5
// at byte 1 and 7, the stripe passed, at byte 2.
TEST(UnitConfig, RaidFiftyGroupsAndTheAreaLimit) {
    struct Case {
        int32_t drives, group;
        uint8_t groups, per_group;
    } cases[] = {{12, 4, 3, 4}, {10, 7, 2, 5}, {24, 8, 3, 8}, {9, 0, 3, 3}};
    for (const Case& c : cases) {
        ApiHandleList128 list = listOf(range(0, c.drives));
        UnitConfig cfg;
        ASSERT_EQ(0, unit_config_build(&list, 8, 7, c.group, nullptr, 0, &cfg));
        ASSERT_EQ(1u + c.groups + uint32_t(c.drives), cfg.total);
        EXPECT_EQ(c.groups, cfg.area[0]);
        EXPECT_EQ(0, cfg.area[1]);
        EXPECT_EQ(0, cfg.area[2]);
        for (uint32_t g = 0; g < c.groups; ++g) {
            const uint8_t* e = cfg.area + 20 * (1 + g * (1 + c.per_group));
            EXPECT_EQ(c.per_group, e[0]);
            EXPECT_EQ(5, e[1]);
            EXPECT_EQ(7, e[2]);
            EXPECT_EQ(12, e[20 + 1]);
            EXPECT_EQ(g * c.per_group, e[20 + 3]);  // drives in list order
        }
    }
    // RAID-10: groups of two, the stripe in the unit entry.
    ApiHandleList128 six = listOf(range(0, 6));
    UnitConfig cfg;
    ASSERT_EQ(0, unit_config_build(&six, 6, 5, 0, nullptr, 0, &cfg));
    EXPECT_EQ((std::vector<uint8_t>{3, 0, 5}), std::vector<uint8_t>(cfg.area, cfg.area + 3));
    EXPECT_EQ((std::vector<uint8_t>{2, 2, 0}), std::vector<uint8_t>(cfg.area + 20, cfg.area + 23));
    // More entries than the area holds are refused before it is written.
    ApiHandleList128 many = listOf(range(0, 100));
    std::vector<uint64_t> volumes(10, 1024);
    cfg.area[0] = 0xAB;
    EXPECT_EQ(-1, unit_config_build(&many, 0, 7, 0, volumes.data(), 10, &cfg));
    EXPECT_EQ(26, apiCode());
    EXPECT_EQ(0xAB, cfg.area[0]);
}

// Creating the RAID-5 frees the disk unit on port 2 first and reuses its number 0. The new unit is
// announced as SCSI device 0:0:0:0 and the spare is not; deleting both with flag 1 leaves no
// device.
TEST(UnitCreate, ADiskUnitIsAFreeDriveAndSparesAreNeverAnnounced) {
    EmuRig rig;
    rig.load(R"({"controllers": [{"host": 0, "family": 7, "drives": [
        {"port": 0}, {"port": 1}, {"port": 2}, {"port": 3}],
        "units": [{"unit": 0, "type": "disk", "ports": [2]}]}]})");
    ApiHandleList128 list = listOf({0, 1, 2});
    ApiHandle made;
    ASSERT_EQ(0, api_create_unit(&list, 5, 7, 1, &made)) << vktest::errText();
    EXPECT_EQ(0, made.b[4]);  // the disk unit's number was freed first
    EXPECT_EQ(0x80, EmuRig::commandOf(0x15)[7]);
    EXPECT_EQ(nlohmann::json({"0:0:0:0"}), rig.doc()["host"]["scsi_devices"]);

    ApiHandleList128 spare = listOf({3});
    ASSERT_EQ(0, api_create_unit(&spare, 13, 0, 1, &made));
    EXPECT_EQ(nlohmann::json({"0:0:0:0"}), rig.doc()["host"]["scsi_devices"]);
    ASSERT_EQ(0, api_delete_unit(made, 1));
    ASSERT_EQ(0, api_delete_unit(vktest::unit(0, 0), 1));
    EXPECT_EQ(nlohmann::json::array(),
              rig.doc()["host"].value("scsi_devices", nlohmann::json::array()));
}

// Drives 2 and 1 are refused with 41 because drive 1 is in the RAID-0, and an empty list with 36,
// both before any 0x07 is sent. A free drive imports nothing; drives 4 and 5 bring in the foreign
// RAID-1 as unit 1, type 2.
TEST(UnitImport, ForeignUnitsComeInAndUsedDrivesAreRefused) {
    EmuRig rig;
    rig.load(R"({"controllers": [{"host": 0, "family": 8, "drives": [
        {"port": 0}, {"port": 1}, {"port": 2},
        {"port": 4, "foreign": {"type": "raid1", "ports": [4, 5]}}, {"port": 5}],
        "units": [{"unit": 0, "type": "raid0", "ports": [0, 1]}]}]})");
    const std::string before = rig.text();
    ApiHandleList128 out, used = listOf({2, 1}), none = listOf({});
    EXPECT_EQ(-1, api_import_unit(&used, 0, &out));
    EXPECT_EQ(41, apiCode());
    EXPECT_EQ(-1, api_import_unit(&none, 0, &out));
    EXPECT_EQ(36, apiCode());
    EXPECT_EQ(0, EmuRig::sent(0x07));
    EXPECT_EQ(before, rig.text());

    ApiHandleList128 plain = listOf({2});
    ASSERT_EQ(0, api_import_unit(&plain, 0, &out));
    EXPECT_EQ(0, out.count);

    ApiHandleList128 pair = listOf({4, 5});
    ASSERT_EQ(0, api_import_unit(&pair, 0, &out));
    ASSERT_EQ(1, out.count);
    EXPECT_EQ(1, out.handles[0].b[4]);
    uint32_t type = 0;
    ASSERT_EQ(0, api_get_unit_type(out.handles[0], &type));
    EXPECT_EQ(2u, type);

    // Exported, it stays on its drives and comes back on the next import.
    ASSERT_EQ(0, api_export_unit(out.handles[0], 0));
    ApiHandleList128 units;
    // After the export only the RAID-0 is listed.
    ASSERT_EQ(0, api_get_unit_list(vktest::unit(0, 0), &units));
    EXPECT_EQ(1, units.count);
    ASSERT_EQ(0, api_import_unit(&pair, 0, &out));
    EXPECT_EQ(1, out.count);
}

// 0x003B in the text is 59, the code export reports for the same absent unit 3; no 0x15 is sent.
TEST(UnitDelete, AMissingUnitIsRefusedForEveryMode) {
    EmuRig rig;
    rig.load(R"({"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0}]}]})");
    EXPECT_EQ(-1, api_delete_unit(vktest::unit(0, 3), 1));
    EXPECT_EQ("(0x0B:0x003B): No such unit to delete", vktest::errText());
    EXPECT_EQ(-1, api_export_unit(vktest::unit(0, 3), 0));
    EXPECT_EQ(59, apiCode());
    EXPECT_EQ(0, EmuRig::sent(0x15));
}
