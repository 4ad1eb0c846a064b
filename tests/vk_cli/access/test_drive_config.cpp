/*
 * Drive and unit configuration is tested against an emulated controller that each test loads from
 * a JSON scenario. After each API call the tests check three things: the API error code, how many
 * commands of a given opcode were sent (EmuRig::sent), and chosen bytes of the last such command
 * (EmuRig::commandOf). A refusal must leave rig.text() unchanged, so it changes nothing in the
 * emulated state. The helpers known and unitExists read state back only through the API, so each
 * check also exercises the matching getter.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/vk_cli/support/emu_rig.h"
#include "vk_cli/access/api/drive_config.h"
#include "vk_cli/access/api/drive_info.h"
#include "vk_cli/access/api/phys.h"
#include "vk_cli/access/api/unit_info.h"

using namespace vk;
using vktest::apiCode;
using vktest::drive;
using vktest::EmuRig;

namespace {

// The spare on port 0 is too small to take the empty slot of unit 4.
const char* kRemovalScenario = R"({"controllers": [{"host": 0, "family": 8, "ports": 20,
  "drives": [{"port": 0, "capacity": 1000000}, {"port": 1}, {"port": 2}, {"port": 3},
             {"port": 4}, {"port": 5}, {"port": 6}, {"port": 7}, {"port": 8}, {"port": 9},
             {"port": 10}, {"port": 11}, {"port": 12}, {"port": 14}, {"port": 15}, {"port": 16}],
  "units": [{"unit": 0, "type": "spare", "ports": [0]},
            {"unit": 1, "type": "single", "ports": [1]},
            {"unit": 2, "type": "raid5", "ports": [2, 3, 4]},
            {"unit": 3, "type": "raid5", "ports": [5, 6, 7], "status": "recovery"},
            {"unit": 4, "type": "raid5", "ports": [8, 9, null], "status": "degraded", "member": 2},
            {"unit": 5, "type": "raid0", "ports": [10, 11]},
            {"unit": 6, "type": "raid5", "ports": [14, 15, 16], "status": "degraded"}],
  "params": {"0x306": {"11": {"hex": "%LIST%"}}}}]})";

// Unit 6 as the controller lists it: degraded, its member on port 14 verifying.
const char* kVerifyingMember =
    "0305070200ef0000000000000000000000000080000c000e00fb0000000000000000000000000080"
    "000c000f00ff0000000000000000000000000080000c001000000000000000000000000000000080";

// Swaps the %LIST% marker in the scenario for unit 6's hex listing; 6 is the marker's length. Unit
// 6 is then read from parameter 0x306/11 as given here, not as the emulator would build it.
std::string removalScenario() {
    std::string s = kRemovalScenario;
    return s.replace(s.find("%LIST%"), 6, kVerifyingMember);
}

// Presence is bit 7 of the drive status. The byte starts at 0, so a port whose status read fails
// also counts as not known.
bool known(uint8_t port) {
    uint8_t status = 0;
    api_get_drive_status(drive(0, port), &status);
    return status & 0x80;
}

// Scans the unit list of controller 0 and matches byte 4 of each handle, the unit number, against
// the one asked for.
bool unitExists(uint8_t number) {
    ApiHandleList128 units;
    api_get_unit_list(vktest::unit(0, 0), &units);
    for (int32_t i = 0; i < units.count; ++i)
        if (units.handles[i].b[4] == number) return true;
    return false;
}

}  // namespace

// Every case runs on one rig in table order, so earlier removals shape later ones. The free drive
// on port 12 and the spare on port 0 are gone before port 2 of unit 2 is removed.
TEST(DriveRemoval, RulesByWhatTheDriveBelongsTo) {
    EmuRig rig;
    rig.load(removalScenario());
    struct Case {
        const char* what;
        uint8_t port;
        int32_t error;
    } cases[] = {
        {"a single disk", 1, 20},
        {"a member of a RAID-5 in recovery", 5, 85},
        {"the last good copy in a degraded RAID-5", 8, 48},
        {"a member of a RAID-0", 10, 48},
        {"a verifying member of a degraded RAID-5", 14, 56},
        {"a port without a drive", 13, 46},
        {"a free drive", 12, 0},
        {"a hot spare", 0, 0},
        {"a member of a RAID-5 that is OK", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = rig.text();
        long removals = EmuRig::sent(0x0A);
        int32_t rc = api_remove_drive(drive(0, c.port));
        // A refused removal must send no 0x0A command and leave the emulated controller exactly as
        // it was.
        if (c.error) {
            EXPECT_EQ(-1, rc);
            EXPECT_EQ(c.error, apiCode());
            EXPECT_EQ(removals, EmuRig::sent(0x0A));
            EXPECT_EQ(before, rig.text());
            continue;
        }
        ASSERT_EQ(0, rc) << vktest::errText();
        // Byte 7 of the last 0x0A command carries the port of the drive being removed.
        EXPECT_EQ(c.port, EmuRig::commandOf(0x0A)[7]);
        EXPECT_FALSE(known(c.port));
    }
    // The spare was dropped (configuration kept on the drive) before its drive went.
    EXPECT_FALSE(unitExists(0));
    // The 0x15 command that dropped the spare has 0x00 in byte 7. Unit removal below sends 0x40
    // there.
    EXPECT_EQ(0x00, EmuRig::commandOf(0x15)[7]);
    uint8_t status = 0;
    // Unit 2 stays after its member on port 2 is removed, and its status then reads 0xEF.
    ASSERT_EQ(0, api_get_unit_status(vktest::unit(0, 2), &status));
    EXPECT_EQ(0xEF, status);
}

// Adding at a port that holds a drive fails before any 0x06 scan is sent. Once that drive is
// removed, adding it again returns the same drive handle and the port reads as present.
TEST(DriveAdd, AnOccupiedPortIsRefusedAndARemovedDriveComesBack) {
    EmuRig rig;
    rig.load(removalScenario());
    ApiHandle got = ApiHandle::blank();
    EXPECT_EQ(-1, api_add_drive(drive(0, 12), &got));
    EXPECT_EQ("(0x0B:0x0017): Port in use", vktest::errText());
    EXPECT_EQ(0, EmuRig::sent(0x06));
    ASSERT_EQ(0, api_remove_drive(drive(0, 12)));
    ASSERT_EQ(0, api_add_drive(drive(0, 12), &got));
    EXPECT_EQ(drive(0, 12), got);
    EXPECT_TRUE(known(12));
}

// The drive status array answers "drive", "no drive" or "read failed": a
// refused read fails every look-up with the read's error, never as an empty
// port, and lets no guarded operation go on.
TEST(DriveStatusRefused, EveryLookUpFailsWithTheReadsError) {
    // The fault makes every get of parameter table 2 id 3, the drive status array, fail. Each
    // guarded operation below must report that read's error.
    EmuRig rig;
    rig.load(R"({"controllers": [{"host": 0, "family": 8, "ports": 4,
        "drives": [{"port": 0}, {"port": 1}],
        "faults": [{"type": "param", "table": 2, "id": 3, "op": "get"}]}]})");
    // These outputs are shared by reference across the lambdas; only the return codes and error
    // text are checked.
    ApiHandle out = ApiHandle::blank();
    ApiHandleList128 list, units;
    struct Case {
        const char* name;
        std::function<int32_t()> call;
    } cases[] = {
        {"add drive (the Port in use guard)", [&] { return api_add_drive(drive(0, 3), &out); }},
        {"remove drive", [&] { return api_remove_drive(drive(0, 0)); }},
        {"drive list", [&] { return api_get_drive_list(vktest::unit(0, 0), &list); }},
        {"drive unit", [&] { return api_get_drive_unit(drive(0, 0), &out); }},
        {"port phy", [&] { return api_get_port_phy(drive(0, 0), &out); }},
        {"rescan", [&] { return api_rescan_controller(vktest::unit(0, 0), 0, &units, &list); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(-1, c.call()) << c.name;
        EXPECT_EQ(" Parameter index does not exist", vktest::errText()) << c.name;
    }
    // No port scan or drive removal may start once the status read has failed.
    EXPECT_EQ(0, EmuRig::sent(0x06));  // no port scan
    EXPECT_EQ(0, EmuRig::sent(0x0A));  // no drive removed
}

// Removing unit 2 with argument 0 sends 0x15 with 0x40 in byte 7. The unit disappears and all
// three of its member ports, 2, 3 and 4, read as not known.
TEST(UnitRemoval, ExportsTheUnitAndTakesItsDrivesOut) {
    EmuRig rig;
    rig.load(removalScenario());
    ASSERT_EQ(0, api_remove_unit(vktest::unit(0, 2), 0));
    EXPECT_FALSE(unitExists(2));
    EXPECT_EQ(0x40, EmuRig::commandOf(0x15)[7]);
    for (uint8_t p : {2, 3, 4}) EXPECT_FALSE(known(p));
}

// With every drive already in a unit, a rescan sends exactly one 0x06 and no 0x15 or 0x07. It
// returns empty lists and leaves the emulated state untouched, even though unit 1 carries flags 2.
TEST(Rescan, QuietControllerSendsOneScanAndFindsNothing) {
    EmuRig rig;
    rig.load(R"({"controllers": [{"host": 0, "family": 7,
        "drives": [{"port": 0}, {"port": 1}, {"port": 2}, {"port": 3}],
        "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]},
                  {"unit": 1, "type": "raid1", "ports": [2, 3], "flags": 2}]}]})");
    const std::string before = rig.text();
    ApiHandleList128 units, free_drives;
    ASSERT_EQ(0, api_rescan_controller(vktest::unit(0, 0), 1, &units, &free_drives));
    EXPECT_EQ(0, units.count);
    EXPECT_EQ(0, free_drives.count);
    EXPECT_EQ(1, EmuRig::sent(0x06));
    EXPECT_EQ(0, EmuRig::sent(0x15));
    EXPECT_EQ(0, EmuRig::sent(0x07));
    EXPECT_EQ(before, rig.text());
}

// Ports 5 and 6 start undetected. The rescan reports the foreign single unit on port 5 as unit 1,
// with port 5 as its only member. It lists ports 6 and 7 as free drives in port order, and the
// host gains exactly one SCSI device entry.
TEST(Rescan, NewDrivesWithAndWithoutAForeignUnit) {
    EmuRig rig;
    rig.load(R"({"controllers": [{"host": 0, "family": 8,
        "drives": [{"port": 0}, {"port": 1},
                   {"port": 5, "detected": false, "foreign": {"type": "single"}},
                   {"port": 6, "detected": false, "flags": 1},
                   {"port": 7, "flags": 1}],
        "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}]}]})");
    ApiHandleList128 units, free_drives;
    ASSERT_EQ(0, api_rescan_controller(vktest::unit(0, 0), 1, &units, &free_drives));
    ASSERT_EQ(1, units.count);
    EXPECT_EQ(1, units.handles[0].b[4]);
    ApiHandleList128 members;
    ASSERT_EQ(0, api_get_unit_drive_list(units.handles[0], &members));
    ASSERT_EQ(1, members.count);
    EXPECT_EQ(5, members.handles[0].b[2]);
    ASSERT_EQ(2, free_drives.count);
    EXPECT_EQ(6, free_drives.handles[0].b[2]);
    EXPECT_EQ(7, free_drives.handles[1].b[2]);
    EXPECT_EQ(nlohmann::json({"0:0:1:0"}), rig.doc()["host"]["scsi_devices"]);
}

// On a family-3 controller, adding and removing drives succeed. Reading the reserved flag fails
// with API code 2.
TEST(DriveConfig, OlderControllersAddAndRemoveDrivesButHaveNoReservedFlag) {
    EmuRig rig;
    rig.load(R"({"controllers": [{"host": 0, "family": 3, "drives": [{"port": 0}]}]})");
    ApiHandle got;
    EXPECT_EQ(0, api_add_drive(drive(0, 1), &got));
    EXPECT_EQ(0, api_remove_drive(drive(0, 0)));
    uint8_t flag = 7;
    EXPECT_EQ(-1, api_get_reserved_flag(drive(0, 0), 0, 0, &flag));
    EXPECT_EQ(2, apiCode());
}
