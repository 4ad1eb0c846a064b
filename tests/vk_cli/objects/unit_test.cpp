/*
 * Tests how unit objects of a family-4 controller print, look themselves up and label themselves,
 * and how status bytes and RAID-6 status groups turn into words. The fixture loads kUnitFamily4
 * before each test. Tests that need another machine call load again before registry(), which
 * builds the controller objects from that machine. Table and summary tests compare the whole
 * captured stdout, column padding included.
 */
#include <gtest/gtest.h>

#include "object_world.h"
#include "vk_cli/objects/logical_disk.h"
#include "vk_cli/objects/port.h"

using namespace objtest;

namespace {

// Controller 0, family 4: a RAID-5 over p0-p2, a mirror rebuilding, a spare,
// and a unit 10 to show that the table goes by unit number.
const char* kUnitFamily4 = R"json({
  "host": { "hostname": "node7.lab", "time": 1231423407 },
  "controllers": [ { "host": 0, "family": 4, "model": "RX-4408", "ports": 8,
    "drives": [
      { "port": 0, "serial": "S0", "capacity": 1953525168 },
      { "port": 1, "serial": "S1", "capacity": 1953525168 },
      { "port": 2, "serial": "S2", "capacity": 1953525168, "status": "smart-failure" },
      { "port": 4, "serial": "S4", "capacity": 976773168 },
      { "port": 5, "serial": "S5", "capacity": 976773168 },
      { "port": 6, "serial": "S6", "capacity": 976773168 },
      { "port": 7, "serial": "S7", "capacity": 2097152 } ],
    "units": [
      { "unit": 0, "type": "raid5", "ports": [0, 1, 2], "stripe": 64, "flags": 1 },
      { "unit": 10, "type": 2, "ports": [4, 5], "status": "rebuilding", "progress": 37,
        "running": false, "write_cache": false, "auto_verify": true },
      { "unit": 2, "type": "spare", "ports": [6] },
      { "unit": 3, "type": "single", "ports": [7] } ] } ]
})json";

class UnitObjects : public ObjectWorld {
  protected:
    void SetUp() override { load(kUnitFamily4); }
};

}  // namespace

// Units come out as u0, u2, u3, u10 although they are listed as 0, 10, 2, 3, so the order is
// numeric. Sizes are 512-byte sectors counted in GiB: 1953525168 × 512 / 2^30 ≈ 931.51 per drive,
// and a three-drive RAID-5 shows two drives' worth, 1863.03. The 2097152-sector single is exactly
// 1. The rebuild with running false prints REBUILD-PAUSED with its 37%.
TEST_F(UnitObjects, ControllerUnitTableGoesByUnitNumberInFixedColumns) {
    auto mgr = registry();
    Controller* c0 = mgr->getController("c0");
    std::string out = stdoutOf([&] { c0->showUnitTable(); });
    EXPECT_EQ(
        out,
        "\n"
        "Unit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy\n" +
            std::string(78, '-') +
            "\n"
            "u0    RAID-5    OK             -       -       64K     1863.03   ON     OFF    \n"
            "u2    SPARE     OK             -       -       -       465.762   -      OFF    \n"
            "u3    SINGLE    OK             -       -       -       1         ON     OFF    \n"
            "u10   RAID-1    REBUILD-PAUSED 37%     -       -       465.762   OFF    ON     \n");
}

TEST_F(UnitObjects, UnitsWithoutAStripeDoNotAskForIt) {
    auto mgr = registry();
    Controller* c0 = mgr->getController("c0");
    // Counting emulator ioctls shows that a spare, a single and a RAID-1 answer "-" without asking
    // the controller. The RAID-5 u0 must issue at least one ioctl to get its 64K stripe.
    for (const char* id : {"u2", "u3", "u10"}) {  // spare, single, RAID-1
        uint64_t before = vkemu::ioctlCount();
        EXPECT_EQ(c0->getUnit(id)->getStripeText(), "-") << id;
        EXPECT_EQ(vkemu::ioctlCount(), before) << id;
    }
    uint64_t before = vkemu::ioctlCount();
    EXPECT_EQ(c0->getUnit("u0")->getStripeText(), "64K");
    EXPECT_GT(vkemu::ioctlCount(), before);
}

// Each member row names its port and shows one drive's 931.513. Only the parent row carries the
// 64K stripe, and members show no port-less dash in the Port column.
TEST_F(UnitObjects, Raid5SummaryListsItsMembersAndWarnsOfAnUnhealthyDrive) {
    auto mgr = registry();
    LogicalDisk* u0 = mgr->getController("c0")->getUnit("u0");
    std::string out = stdoutOf([&] { u0->showSummary(true); });
    // Unit flags bit 2 clear: the status carries the mark. p2 reports a SMART
    // failure while its member is still OK.
    EXPECT_EQ(out,
              "\n"
              "Unit     UnitType  Status         %RCmpl  %V/I/M  Port  Stripe  Size(GB)\n" +
                  std::string(72, '-') +
                  "\n"
                  "u0       RAID-5    OK*            -       -       -     64K     1863.03   \n"
                  "u0-0     DISK      OK             -       -       p0    -       931.513   \n"
                  "u0-1     DISK      OK             -       -       p1    -       931.513   \n"
                  "u0-2     DISK      WARNING        -       -       p2    -       931.513   \n");
}

TEST_F(UnitObjects, LookupsAreExactAndUnknownTypesAreReported) {
    load(R"json({ "controllers": [ { "host": 0, "family": 4, "ports": 4,
      "drives": [ { "port": 0 }, { "port": 1 }, { "port": 2 }, { "port": 3 } ],
      "units": [ { "unit": 0, "type": "raid0", "ports": [0, 1] },
                 { "unit": 1, "type": "disk", "ports": [2] },
                 { "unit": 3, "type": 14, "ports": [3] } ] } ] })json");
    std::unique_ptr<ControllerMgr> mgr;
    // Loading reports the unknown type 14 on stderr with the unit's path, yet the registry is
    // still built.
    std::string err = stderrOf([&] { mgr = registry(); });
    EXPECT_EQ(err, "Error: (CLI:018) Invalid unit configuration detected.\n[/c0/u3]\n\n");
    Controller* c0 = mgr->getController("c0");
    // Only u0 is listed: neither the disk-type unit 1 nor the refused unit 3 ends up among the
    // controller's units.
    ASSERT_EQ(c0->getUnits().size(), 1u);
    EXPECT_EQ(c0->getUnit("u0")->getTypeText(), "RAID-0");
    // Unit lookup is case-sensitive, so "U0" is refused even though u0 exists.
    EXPECT_EQ(errorOf([&] { c0->getUnit("U0"); }),
              "Error: (CLI:006) Specified unit does not exist.\n");
    // A controller with four ports makes p0 to p3 valid, so the well-formed p4 is still refused.
    EXPECT_EQ(c0->getPort("p3")->getPath(), "/c0/p3");
    EXPECT_EQ(errorOf([&] { c0->getPort("p4"); }), "Error: (CLI:009) Invalid port specified.\n");
}

TEST(UnitStatusWords, Raid6GroupsCombineIntoOneWord) {
    // Each case lists one status byte per group. The expected word names the states found among
    // them and abbreviates when three appear. INOPERABLE overrides everything else, and groups
    // that are all OK or unrecognised give OK.
    const uint8_t V = 251, I = 247, R = 223, M = 175, D = 239, X = 0, K = 255, REC = 191;
    struct Case {
        std::vector<uint8_t> groups;
        const char* word;
    } cases[] = {
        {{R, D}, "DEGRADED-RBLD"},
        {{V, R, D}, "DGRD-RBLD-VRFY"},
        {{I, R, D}, "DGRD-RBLD-INIT"},
        {{R, M, D}, "DGRD-RBLD-MGRT"},
        {{V, R}, "REBUILD-VERIFY"},
        {{V, D}, "DEGRADED-VRFY"},
        {{I, R}, "REBUILD-INIT"},
        {{I, D}, "DEGRADED-INIT"},
        {{M, D}, "DEGRADED-MGRT"},
        {{R, M}, "REBUILD-MGRT"},
        {{X, V}, "INOPERABLE"},
        {{V, K}, "VERIFYING"},
        {{I}, "INITIALIZING"},
        {{R, R}, "REBUILDING"},
        {{M}, "MIGRATING"},
        {{D, K}, "DEGRADED"},
        {{K, K}, "OK"},
        {{REC}, "OK"},
        {{17, 127}, "OK"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            LogicalDisk::combinedGroupWord(c.groups.data(), static_cast<int>(c.groups.size())),
            c.word);
}

TEST_F(UnitObjects, Raid6StatusAndProgressComeFromItsGroups) {
    // Status groups are a feature of families 6 and above.
    load(R"json({ "controllers": [ { "host": 0, "family": 6, "ports": 4,
      "drives": [ { "port": 0 }, { "port": 1 }, { "port": 2 }, { "port": 3 } ],
      "units": [ { "unit": 0, "type": "raid6", "ports": [0, 1, 2, 3], "groups": [
        { "status": "rebuilding", "progress": 10, "running": false },
        { "status": "verifying", "progress": 30, "running": true },
        { "status": "verifying", "progress": 35, "running": false } ] } ] } ] })json");
    auto mgr = registry();
    LogicalDisk* u0 = mgr->getController("c0")->getUnit("u0");
    // One rebuilding group and two verifying groups combine into REBUILD-VERIFY, matching
    // combinedGroupWord's word for those two states.
    EXPECT_EQ(u0->getStatusText(), "REBUILD-VERIFY");
    std::string rebuild, vim;
    // Rebuild progress comes from the single rebuilding group, which is paused, hence (P). The
    // verifying groups at 30 and 35 average to 32 after rounding down, and because one of them is
    // running the mark is (A).
    u0->getProgressTexts(rebuild, vim);
    EXPECT_EQ(rebuild, "10%(P)");
    EXPECT_EQ(vim, "32%(A)");
}

TEST(UnitStatusWords, WordsOfStatusBytes) {
    struct Case {
        int status;
        const char* word;
        bool task;
    } cases[] = {
        {255, "OK", false},       {251, "VERIFYING", true},  {247, "INITIALIZING", true},
        {239, "DEGRADED", false}, {223, "REBUILDING", true}, {191, "RECOVERY", false},
        {175, "MIGRATING", true}, {0, "INOPERABLE", false},  {127, "UNKNOWN", false},
    };
    // Among these cases, isTaskStatus is true exactly for the verifying, initializing, rebuilding
    // and migrating bytes. Byte 127 has no word of its own and prints UNKNOWN.
    for (const Case& c : cases) {
        EXPECT_EQ(LogicalDisk::statusWord(c.status), c.word) << c.status;
        EXPECT_EQ(LogicalDisk::isTaskStatus(c.status), c.task) << c.status;
    }
}
