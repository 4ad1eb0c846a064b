/*
 * Exercises option parsing and validation for new and migrated units directly on unit objects,
 * without a shell line. Probe brings each class's configuration fields into view so a test can
 * read what parseNewCreateOptions or parseMigrateOptions stored. The fixture loads 44 drives on a
 * 48-port family-8 controller, with p40-p43 taken by u0 and u1, and keeps one registry for the
 * whole test. Errors are compared with the message of a VK_Exception built from the expected code.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "object_world.h"
#include "vk_cli/objects/logical_disk_jbod.h"
#include "vk_cli/objects/logical_disk_raid1.h"
#include "vk_cli/objects/logical_disk_raid5.h"
#include "vk_cli/objects/logical_disk_raid50.h"
#include "vk_cli/objects/logical_disk_single.h"
#include "vk_cli/objects/logical_disk_spare.h"

using namespace objtest;

namespace {

// Controller 0 of family 8 with 36 free drives on ports 0-35 beside a RAID-5
// u0 over p40-p42 and a JBOD u1 on p43.
std::string scenario() {
    std::string drives;
    for (int p = 0; p < 44; ++p) drives += "{\"port\": " + std::to_string(p) + "},";
    // Drops the comma left after the last drive so the JSON array is well formed.
    drives.pop_back();
    return R"({"controllers": [{"host": 0, "family": 8, "ports": 48, "drives": [)" + drives +
           R"(], "units": [{"unit": 0, "type": "raid5", "ports": [40, 41, 42]},
                           {"unit": 1, "type": "jbod", "ports": [43]}]}]})";
}

// A unit class with its configuration fields in view.
template <class T>
struct Probe : T {
    using T::driveList;
    using T::groupSize;
    using T::makeOsAware;
    using T::name;
    using T::sourceDrives;
    using T::stripeCode;
    using T::T;
    using T::volumes;
};

// Gives the same text errorOf captures when code is thrown, so refusals are compared by code.
std::string message(int code) {
    return VK_Exception(code).getMessage();
}

// Lets expected port sets be written inline for comparison with the std::list fields.
std::list<unsigned> ports(std::initializer_list<unsigned> p) {
    return p;
}

class UnitCreation : public ObjectWorld {
  protected:
    void SetUp() override {
        load(scenario());
        // Built after load so c0 reflects the scenario.
        mgr = registry();
        c0 = mgr->getController("c0");
    }
    std::unique_ptr<ControllerMgr> mgr;
    Controller* c0 = nullptr;
};

}  // namespace

// Two groups or more of 3 to 16 disks; some counts choose their group
// themselves, the others keep the three of a new unit.
TEST_F(UnitCreation, Raid50GroupsFollowTheDriveCount) {
    struct Case {
        int drives;
        const char* group;  // option word or ""
        int error;          // 0: accepted
        int groupSize;
    } cases[] = {
        {6, "", 0, 3},         {12, "", 0, 4},  {12, "group=5", 10, 5}, {10, "group=5", 0, 5},
        {8, "group=5", 10, 5}, {19, "", 10, 3}, {25, "", 10, 3},        {34, "", 10, 3},
        {16, "group=4", 0, 4}, {15, "", 0, 5},  {5, "", 10, 3},         {12, "group=17", 30, 3},
    };
    // A fresh unit per case keeps one case's group size from leaking into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.drives) + " " + c.group);
        Probe<LogicalDiskRaid50> unit(c0);
        std::istringstream words("disk=0-" + std::to_string(c.drives - 1) + " " + c.group);
        std::string error = errorOf([&] {
            unit.parseNewCreateOptions(words);
            unit.validateConfig();
        });
        // An accepted count leaves groupSize where the parse set it. For instance, 12 drives with
        // group=5 keep 5 yet fail with code 10, since 12 makes no whole groups of 5, while
        // group=17 fails with 30 and leaves the default 3.
        EXPECT_EQ(error, c.error ? message(c.error) : "");
        EXPECT_EQ(unit.groupSize, c.groupSize);
    }
}

TEST_F(UnitCreation, NewStyleValuesLandInTheirFields) {
    Probe<LogicalDiskRaid5> unit(c0);
    // Keywords match regardless of case, and the disk list comes out sorted with 3-5 expanded.
    // Volume sizes are stored multiplied by 2^20, the unused third entry is 0, and noscan clears
    // makeOsAware.
    std::istringstream words("Stripe=64k DISK=3-5:1 vol=100:200 Name=Data01 noscan");
    unit.parseNewCreateOptions(words);
    EXPECT_EQ(unit.stripeCode, 7);
    EXPECT_EQ(unit.driveList, ports({1, 3, 4, 5}));
    EXPECT_EQ(unit.volumes[0], 100ull << 20);
    EXPECT_EQ(unit.volumes[1], 200ull << 20);
    EXPECT_EQ(unit.volumes[2], 0u);
    EXPECT_EQ(unit.name, "Data01");
    EXPECT_EQ(unit.makeOsAware, 0);

    // A size left out between two colons is no size.
    Probe<LogicalDiskRaid5> gap(c0);
    // An empty size between colons is refused with code 2 rather than read as zero.
    std::istringstream gapWords("vol=1::2");
    EXPECT_EQ(errorOf([&] { gap.parseNewCreateOptions(gapWords); }), message(2));
}

// The target starts from the source: its drives, stripe and make-OS-aware;
// the options add drives and change the stripe.
TEST_F(UnitCreation, MigrateOptionsStartFromTheSource) {
    LogicalDisk* source = c0->getUnit("u0");
    {
        Probe<LogicalDiskRaid5> target(c0);
        std::istringstream words("disk=4:5 stripe=256");
        target.parseMigrateOptions(source, words);
        // driveList holds only the added drives, while the source's p40-p42 go to sourceDrives.
        EXPECT_EQ(target.driveList, ports({4, 5}));
        EXPECT_EQ(target.sourceDrives, ports({40, 41, 42}));
        EXPECT_EQ(target.stripeCode, 9);
        EXPECT_EQ(target.makeOsAware, 1);  // a found unit tells the OS
        EXPECT_EQ(target.validateMigration(source), 1);
    }
    {
        Probe<LogicalDiskRaid5> target(c0);
        std::istringstream none("");
        target.parseMigrateOptions(source, none);
        EXPECT_TRUE(target.driveList.empty());
        EXPECT_EQ(target.stripeCode, 7);  // the source's 64K
    }
    struct Refusal {
        const char* words;
        int error;
    } refusals[] = {{"disk=41", 8}, {"NOSCAN", 40}, {"ignoreecc", 40}, {"group=4", 40}};
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.words);
        Probe<LogicalDiskRaid5> target(c0);
        std::istringstream words(r.words);
        EXPECT_EQ(errorOf([&] { target.parseMigrateOptions(source, words); }), message(r.error));
    }
    LogicalDiskSpare spare(c0);
    std::istringstream words("");
    // A spare is refused as a migration target with 45, even with no options.
    EXPECT_EQ(errorOf([&] { spare.parseMigrateOptions(source, words); }), message(45));
}

// Each of these type pairs has no migration path and is refused with 45: RAID-5 to mirror, RAID-5
// to single and JBOD to RAID-5.
TEST_F(UnitCreation, MigrationPathsByTypes) {
    LogicalDisk* raid5 = c0->getUnit("u0");
    LogicalDisk* jbod = c0->getUnit("u1");
    LogicalDiskRaid1 mirror(c0);
    LogicalDiskSingle single(c0);
    LogicalDiskRaid5 parity(c0);
    EXPECT_EQ(errorOf([&] { mirror.validateMigration(raid5); }), message(45));
    EXPECT_EQ(errorOf([&] { single.validateMigration(raid5); }), message(45));
    EXPECT_EQ(errorOf([&] { parity.validateMigration(jbod); }), message(45));
}
