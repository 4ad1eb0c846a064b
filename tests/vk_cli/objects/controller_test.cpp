/*
 * Renders a family-4 controller, its drives, units and battery in each text form the tool prints,
 * and compares the output whole. The forms are the list row, the drive table, the battery table
 * and summary, show attributes, the memory text, the diagnostic report and the legacy listings.
 * SetUp loads a machine with one degraded RAID-5, one verifying single disk, an empty port and a
 * drive in no unit, so most status paths show up in one table. Each test builds its manager with
 * registry() after the machine is loaded. Tests that need another machine call load and then
 * registry() again for every case.
 */
#include <gtest/gtest.h>

#include "object_world.h"
#include "vk_cli/objects/bbu.h"
#include "vk_cli/objects/port.h"

using namespace objtest;

namespace {

// Controller 0, family 4, with a battery that is charging: a degraded RAID-5
// over p0-p2 with a failed p0, a single disk on p4 that verifies, no drive on
// p3 and a drive in no unit on p5. The diagnostic log has CR LF line ends and
// stops well before the end of its buffer.
const char* kControllerFamily4 = R"json({
  "host": { "hostname": "node7.lab", "kernel": "2.6.18-emu", "time": 1231423407 },
  "controllers": [ { "host": 0, "family": 4, "model": "ABCDEFGHIJKLMNOP", "ports": 6,
    "serial": "L3200A0618", "firmware": "FE9X 4.06", "bios": "BE9X 4.08", "monitor": "ME9X 4.01",
    "pcb": "Rev 032", "achip": "3.20", "pchip": "1.30", "memory": 268435456,
    "drives": [
      { "port": 0, "serial": "S0", "capacity": 1953525168, "status": "device-error" },
      { "port": 1, "serial": "S1", "capacity": 1953525168 },
      { "port": 2, "serial": "S2\u001b[2J", "capacity": 1953525168 },
      { "port": 4, "serial": "S4", "capacity": 976773168 },
      { "port": 5, "serial": "S5", "capacity": 976773168 } ],
    "units": [ { "unit": 0, "type": "raid5", "ports": [0, 1, 2], "status": "degraded" },
               { "unit": 1, "type": "single", "ports": [4], "status": "verifying",
                 "running": false } ],
    "battery": { "status": "charging", "installed": "14-Mar-2013", "last_test": "02-Jun-2014",
                 "capacity_hours": 72 },
    "schedule": { "rebuild_rate": 3 },
    "params": { "0x403": { "13": "line a\r\nline b\r\n", "15": 64 } } } ]
})json";

class Controllers : public ObjectWorld {
  protected:
    void SetUp() override { load(kControllerFamily4); }
};

}  // namespace

// The sixteen-character model is cut to twelve. The rebuild rate 3 comes from the schedule, no
// verify rate is shown, and the charging battery fills the last column.
TEST_F(Controllers, ListRowCutsTheModelAndPadsEveryCell) {
    auto mgr = registry();
    std::string out = stdoutOf([&] { mgr->getController("c0")->showListRow(); });
    // Ctl 6, Model 13, (V)Ports 10, Drives 9, Units 8, NotOpt 8, RRate 8,
    // VRate 7, BBU 9.
    EXPECT_EQ(out,
              "c0    ABCDEFGHIJKL 6         5        2       1       3       -      Charging \n");
}

TEST_F(Controllers, DriveTableShowsUnitStateForHealthyDrivesAndEmptyPorts) {
    // A healthy drive shows the state of its entry in the unit (the members
    // of the RAID-5 are OK, the single disk verifies); a failed drive its own.
    auto mgr = registry();
    // Sizes match 512-byte blocks over 2^30: 1953525168 × 512 / 1073741824 ≈ 931.51. The escape
    // character in p2's serial prints as ?, and the empty p3 gets a row of dashes.
    std::string out = stdoutOf([&] { mgr->getController("c0")->showDriveTable(); });
    EXPECT_EQ(out,
              "\n"
              "Port   Status           Unit   Size        Blocks        Serial\n" +
                  std::string(63, '-') +
                  "\n"
                  "p0     DEVICE-ERROR     u0     931.51 GB   1953525168    S0\n"
                  "p1     OK               u0     931.51 GB   1953525168    S1\n"
                  "p2     OK               u0     931.51 GB   1953525168    S2?[2J\n"
                  "p3     NOT-PRESENT      -      -           -             -\n"
                  "p4     VERIFYING        u1     465.76 GB   976773168     S4\n"
                  "p5     OK               -      465.76 GB   976773168     S5\n");
}

// Hours comes from capacity_hours and LastCapTest from last_test; the install date does not appear
// in the row.
TEST_F(Controllers, BatteryTableAndSummaryColumn) {
    auto mgr = registry();
    BBU* bbu = mgr->getController("c0")->getBbu();
    std::string out = stdoutOf([&] { bbu->showTable(); });
    EXPECT_EQ(
        out,
        "\n"
        "Name  OnlineState  BBUReady  Status    Volt     Temp     Hours  LastCapTest\n" +
            std::string(75, '-') +
            "\n"
            "bbu   On           Yes       Charging  OK       OK       72     02-Jun-2014  \n");
}

// A null row means the table must print nothing at all. A disabled module and a controller with no
// battery entry both print no table, while a module without its pack still prints a row of dashes.
TEST_F(Controllers, BatterySummaryFollowsModuleAndPack) {
    struct Case {
        const char* battery;
        const char* summary;
        const char* row;  // the table's row; null: no table
    } cases[] = {
        {R"("battery": { "status": "weak" })", "WeakBat",
         "bbu   On           Yes       WeakBat   OK       OK       0                   \n"},
        {R"("battery": { "status": "failed" })", "Failed",
         "bbu   On           Yes       Failed    OK       OK       0                   \n"},
        {R"("battery": { "enabled": false })", "Off", nullptr},
        {R"("battery": { "battery": false })", "-",
         "bbu   On           Yes       NoBattery -        -        -      -            \n"},
        {R"("other": 0)", "-", nullptr},
    };
    for (const Case& c : cases) {
        // The fragment is spliced into a drive-less family-4 controller, and load and registry()
        // run anew for each case.
        load(std::string(R"({ "controllers": [ { "host": 0, "family": 4, )") + c.battery + "} ] }");
        auto mgr = registry();
        BBU* bbu = mgr->getController("c0")->getBbu();
        EXPECT_EQ(bbu->getSummary(), c.summary) << c.battery;
        std::string table = stdoutOf([&] { bbu->showTable(); });
        if (c.row == nullptr) {
            EXPECT_EQ(table, "") << c.battery;
            continue;
        }
        size_t rule = table.find(std::string(75, '-') + "\n");
        ASSERT_NE(rule, std::string::npos) << c.battery;
        // Offset 76 skips the 75 dashes and the newline that ends the rule, leaving just the row.
        EXPECT_EQ(table.substr(rule + 76), c.row) << c.battery;
    }
}

TEST_F(Controllers, ShowAllAttributesOfAFamily4Controller) {
    auto mgr = registry();
    Controller* c0 = mgr->getController("c0");
    // The words show all lists for this family, as far as their lines come
    // from the controller itself.
    const char* words[] = {"driver",   "model",     "memory",   "firmware",     "bios",
                           "monitor",  "serial",    "pcb",      "pchip",        "achip",
                           "numports", "numdrives", "numunits", "allunitstatus"};
    // Each word is shown with true, and the output lines follow the order of the words.
    std::string out = stdoutOf([&] {
        for (const char* w : words) c0->showAttribute(w, true);
    });
    // Memory of 268435456 bytes prints as 256MB. allunitstatus gives two lines, optimal and not
    // optimal, and the second ends in a space.
    EXPECT_EQ(out,
              "/c0 Driver Version = 2.26.08.006\n"
              "/c0 Model = ABCDEFGHIJKLMNOP\n"
              "/c0 Available Memory = 256MB\n"
              "/c0 Firmware Version = FE9X 4.06\n"
              "/c0 Bios Version = BE9X 4.08\n"
              "/c0 Boot Loader Version = ME9X 4.01\n"
              "/c0 Serial Number = L3200A0618\n"
              "/c0 PCB Version = Rev 032\n"
              "/c0 PCHIP Version = 1.30\n"
              "/c0 ACHIP Version = 3.20\n"
              "/c0 Number of Ports = 6\n"
              "/c0 Number of Drives = 5\n"
              "/c0 Number of Units = 2\n"
              "/c0 Total Optimal Units = 1\n"
              "/c0 Not Optimal Units = 1 \n");
}

TEST_F(Controllers, AttributesThatAFamilyRefusesPrintNothing) {
    auto mgr = registry();
    Controller* c0 = mgr->getController("c0");
    // Each refused word must print nothing on standard output and code 024 on standard error.
    for (const char* word : {"unitcnt", "drvcnt", "ctlrphys", "carvesize", "ctlbus"}) {
        std::string err;
        std::string out = stdoutOf([&] { err = errorOf([&] { c0->showAttribute(word, false); }); });
        EXPECT_EQ(out, "") << word;
        EXPECT_EQ(err, "Error: (CLI:024) Invalid operation(s) for the specified controller.\n")
            << word;
    }
    // An unknown word is not an error: its message goes to standard output instead.
    EXPECT_EQ(stdoutOf([&] { c0->showAttribute("bogus", false); }),
              "'bogus' is not a valid controller parameter of the show command.\n");
}

TEST_F(Controllers, MemoryTextsAndFailingIdentityReads) {
    struct Case {
        uint32_t bytes;
        const char* text;
    } cases[] = {{268435456, "256MB"}, {1073741824, "1GB"}, {524288, "512KB"}, {1610612736, "1GB"}};
    for (const Case& c : cases) {
        load(R"({ "controllers": [ { "host": 0, "family": 4, "memory": )" +
             std::to_string(c.bytes) + " } ] }");
        auto mgr = registry();
        EXPECT_EQ(mgr->getController("c0")->getMemorySizeText(), c.text);
    }
    // A failing model read is shown with an empty line after it, and asked
    // again on the next call.
    load(R"({ "controllers": [ { "host": 0, "family": 4, "faults": [
        { "type": "param", "table": "0x402", "id": 8, "count": 1 } ] } ] })");
    auto mgr = registry();
    Controller* c0 = mgr->getController("c0");
    std::string out = stdoutOf([&] { EXPECT_EQ(c0->getModel(), ""); });
    EXPECT_EQ(out.substr(out.size() - 2), "\n\n");
    // A non-empty second answer shows that the empty result was not kept for later calls.
    EXPECT_NE(c0->getModel(), "");
}

// The log body comes from parameter 13 of table 0x403 in the machine. Its CR LF pairs print as
// single newlines, followed by an empty line and the battery status word.
TEST_F(Controllers, DiagnosticReportHeaderAndLog) {
    auto mgr = registry();
    std::string out = stdoutOf([&] { mgr->getController("c0")->showDiag(); });
    EXPECT_EQ(out,
              "\n"
              "### Time Stamp:        14:03:27 08-Jan-2009\n"
              "### Host Name:         node7.lab\n"
              "### Host Architecture: x86 (32 bit)\n"
              "### OS Version:        Linux 2.6.18-emu\n"
              "### Model:             ABCDEFGHIJKLMNOP\n"
              "### Serial #:          L3200A0618\n"
              "### Controller ID:     0\n"
              "### CLI Version:       2.01.09.004\n"
              "### API Version:       2.06.01.006\n"
              "### Driver Version:    2.26.08.006\n"
              "### Firmware Version:  FE9X 4.06\n"
              "### BIOS Version:      BE9X 4.08\n"
              "### Available Memory:  256MB\n"
              "\n" +
                  std::string(74, '=') +
                  "\n"
                  "Diagnostic Information on Controller //node7.lab/c0 ...\n" +
                  std::string(74, '-') +
                  "\n\n"
                  "line a\nline b\n\n"
                  "BBU status word : 0xc0000008\n");
    // Producing the report logs exactly one line, the error-log read.
    EXPECT_EQ(logText(),
              "Thu Jan  8 14:03:27 2009 CLI [Get Error Log Controller(controller=0): Success]\n");
}

TEST_F(Controllers, LegacyListingOfUnitsAndPorts) {
    // The empty p3 has no unit to ask for: it gets no line, though counted.
    auto mgr = registry();
    Controller* c0 = mgr->getController("c0");
    std::string out = stdoutOf([&] {
        c0->showLegacyUnitList();
        c0->showLegacyPortList();
    });
    // The RAID-5 size of 3907050336 blocks is twice one member's 1953525168. Ports in a unit show
    // it in brackets, while p5 shows NO UNIT.
    EXPECT_EQ(out,
              "# of units: 2\n"
              "\tUnit 0: RAID 5 1.82 TB ( 3907050336 blocks): DEGRADED\n"
              "\tUnit 1: Single Disk 465.76 GB ( 976773168 blocks): VERIFYING (0%)\n"
              "# of ports: 6\n"
              "\tPort 0: VKD-1000 S0 931.51 GB (1953525168 blocks): DEVICE-ERROR(unit 0)\n"
              "\tPort 1: VKD-1000 S1 931.51 GB (1953525168 blocks): OK(unit 0)\n"
              "\tPort 2: VKD-1000 S2?[2J 931.51 GB (1953525168 blocks): OK(unit 0)\n"
              "\tPort 4: VKD-1000 S4 465.76 GB (976773168 blocks): OK(unit 1)\n"
              "\tPort 5: VKD-1000 S5 465.76 GB (976773168 blocks): OK(NO UNIT)\n");
}
