/*
 * Exercises the shell's enclosure objects against a simulated machine given as JSON. It covers the
 * full and partial show reports of a shelf, the numbering of top-level enclosures in the summary,
 * the refusals of malformed commands, alarm changes and help text. It also covers how an enclosure
 * that cannot be built or read fails without taking the others with it. Each test loads a machine
 * into the ObjectWorld fixture, builds a registry from it, and compares captured standard output
 * and error text with exact strings, trailing padding included. The fixture's run resolves the
 * first word of a line as an object path and lets that object read the rest.
 */
#include "vk_cli/objects/enclosure.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "object_world.h"
#include "vk_cli/core/failure_ledger.h"
#include "vk_cli/shell/shell.h"

using namespace objtest;

namespace {

// A family-8 controller with an SES shelf at position 1, a family-7
// controller with an SES shelf, and a family-6 controller with a SAF-TE one.
const char* kEnclosureMachine = R"json({
  "controllers": [
    { "host": 0, "family": 8, "srl": 36, "ports": 4, "battery": {},
      "drives": [ { "port": 0 }, { "port": 1 } ],
      "enclosures": [
        { "position": 1, "vendor": "ACME", "product": "Shelf 4", "revision": "0100",
          "help": "Shelf 4: three slots.",
          "slots": [ { "port": 0 }, { "port": 1, "ident": true }, {} ],
          "supplies": [ {}, { "faults": 2 }, { "on": false } ],
          "fans": [ { "rpm": 5280, "speed_code": 2 }, { "fail": true, "rpm": 900 } ],
          "sensors": [ { "celsius": 40 }, { "celsius": -5, "limits": 12 },
                       { "state": "not-installed" } ],
          "alarms": [ {} ] } ] },
    { "host": 1, "family": 7, "srl": 36, "ports": 4, "battery": {},
      "drives": [ { "port": 2 } ],
      "enclosures": [
        { "position": 0, "slots": [ {}, { "port": 2 } ], "fans": [ {} ],
          "sensors": [ { "celsius": 30 } ], "alarms": [ { "tone": 2 } ] } ] },
    { "host": 2, "family": 6, "srl": 36, "ports": 4, "battery": {},
      "enclosures": [
        { "position": 0, "protocol": "saf-te", "fans": [ {} ], "supplies": [ {} ],
          "slots": [ { "port": 0 } ], "sensors": [ { "celsius": 27 } ], "alarms": [ {} ] } ] }
  ]
})json";

// Loads the three-controller machine before every test; a test that needs another machine calls
// load again with an edited copy of the text and builds its registry after that.
class Enclosures : public ObjectWorld {
  protected:
    void SetUp() override { load(kEnclosureMachine); }
    // Standard output of one command line on a registry of its own; the
    // error it ends with, if any, after "ERROR ".
    std::string run(const std::string& line) {
        // A new registry per call; since the alarm test sees a setting from one call in the next,
        // what a command changes outlives the registry that ran it.
        auto mgr = registry();
        std::stringstream words(line);
        std::string path;
        // Only the path is taken off the stream; the object's execute reads the remaining words
        // from the same stream.
        words >> path;
        std::string error;
        // The error capture runs inside the output capture, so text printed before a failure is
        // kept and the error is appended after it, as the "show identify foo" case expects.
        std::string out = stdoutOf(
            [&] { error = errorOf([&] { shell->resolvePath(*mgr, path)->execute(words); }); });
        // "ERROR " is put in front of the captured error text, which carries its own wording and
        // line end.
        return error.empty() ? out : out + "ERROR " + error;
    }
};

}  // namespace

// The whole report of /c0/e1, column padding included: the status table, then one table for each
// element list of the shelf in kEnclosureMachine, in the order fans, temperature sensors, power
// supplies, slots and alarms. Each row follows its element: fan1's fail flag prints FAIL with no
// state, temp1's limits give OVER-WARNING, pwrs1's faults give UNDER-VOLTAGE, pwrs2 being off
// prints OFF with no readings, a slot with a port names it as /c0/pN, one without prints
// NO-DEVICE, and slot1's ident flag prints On.
const char* kShelfReport = R"(
Encl        Status      
-----------------------------
/c0/e1      OK              

                                    ---Speed--- 
Fan         Status          State   Step   RPM     Identify
------------------------------------------------------------
fan0        OK              ON      2      5280    N/A     
fan1        FAIL            -       3      900     N/A     

TempSensor    Status         Temperature     Identify 
--------------------------------------------------------
temp0         OK             40C(104F)       N/A             
temp1         OVER-WARNING   -5C(23F)        N/A             
temp2         NOT-INSTALLED  -               N/A             

PowerSupply  Status         State  Voltage        Current        Identify
---------------------------------------------------------------------------
pwrs0        OK             on     OK             OK             N/A     
pwrs1        OK             on     UNDER-VOLTAGE  OK             N/A     
pwrs2        OFF            off    -              -              N/A     

Slot      Status          (V)Port       Identify
--------------------------------------------------
slot0     OK              /c0/p0        Off           
slot1     OK              /c0/p1        On            
slot2     NO-DEVICE       -             Off           

Alarm     Status          State     Audibility
------------------------------------------------
alm0      OK              OFF       UNMUTE       
)";

TEST_F(Enclosures, ShowPrintsTheStatusAndEveryElementTable) {
    // Show with no further word prints every table of kShelfReport.
    EXPECT_EQ(run("/c0/e1 show"), kShelfReport);
    // "all" anywhere on the line: the SES identity first.
    EXPECT_EQ(run("/c0/e1 show slots all"), std::string("/c0/e1 Vendor = ACME    \n"
                                                        "/c0/e1 Product ID = Shelf 4         \n"
                                                        "/c0/e1 Product Revision = 0100\n") +
                                                kShelfReport);
}

TEST_F(Enclosures, TopLevelEnclosuresAreNumberedAcrossControllersUnderOneHeader) {
    auto mgr = registry();
    // The family-8 controller's shelf is listed under its controller path /c0/e1, while the
    // shelves of c1 and c2 take the top-level names e0 and e1, numbered across controllers in host
    // order, all under one header of 62 dashes. The e0 and e1 rows stop after the PSUnits column;
    // e0 counts 0 supplies because its machine entry lists none.
    EXPECT_EQ(stdoutOf([&] { mgr->showEnclosureSummary(); }),
              "\nEnclosure     Slots  Drives  Fans  TSUnits  PSUnits  Alarms   \n" +
                  std::string(62, '-') +
                  "\n"
                  "/c0/e1        3      2       2     3        3        1        \n"
                  "e0            2      1       1     1        0        \n"
                  "e1            1      1       1     1        1        \n");
    // The one alarm of e0 is given a tone in the machine, and its status reads ALARM-ACTIVATED, as
    // that of /c0/e1 does once its alarm is turned on.
    EXPECT_EQ(run("/e0 show attribute"), "\nEncl        Status      \n" + std::string(29, '-') +
                                             "\n/c1         ALARM-ACTIVATED \n");
    // Asking for controllers widens the attribute table with a Controller column, and the protocol
    // and controller lines follow the table, here in the order the words were given; the machine's
    // "saf-te" prints upper-cased.
    EXPECT_EQ(run("/e1 show attribute protocol controllers"),
              "\nEncl    Status      Controller\n" + std::string(33, '-') +
                  "\ne1      OK          /c2\n"
                  "/e1 Protocol = SAF-TE\n"
                  "/e1 connects to controller /c2\n");
}

// Each case is one command line and its exact combined output, an empty string meaning it
// succeeded and printed nothing. The codes tell the refusals apart: 115 no words after an
// enclosure, 116 an unknown verb, 117 an unknown show word, 111 an unknown element kind or an
// alarm number the shelf lacks, 112 an enclosure that does not exist, 113 a slot that does not
// exist, and 120 to 128 the refusals of each element kind. Top-level paths refuse some things
// controller paths allow: "show pwrs" (117), element identify reads (122, 126) and a supply by
// name (129).
TEST_F(Enclosures, CommandsAndRefusals) {
    struct Case {
        const char* line;
        std::string output;
    };
    // Further rules the cases fix: slot numbers take no leading zero (slot01); show words are
    // answered one at a time, so a repeated word prints twice and an unknown one fails after the
    // earlier answers; identify takes on but not yes; a fan speed outside 0..7 is reported as
    // plain output, not as an error. An alarm needs a tone to turn on and accepts tone 4 but not
    // 5. It refuses an unknown value or an extra word with 155 and an unknown key with 124. The
    // not-supported lines of fans and sensors end with a blank line, the supply's does not.
    const Case cases[] = {
        {"/c0/e1", "ERROR Error: (CLI:115) Invalid enclosure command syntax.\n"},
        {"/c0/e1 foo", "ERROR Error: (CLI:116) Invalid enclosure command.\n"},
        {"/c0/e1 show alarm", "ERROR Error: (CLI:117) Invalid enclosure show command.\n"},
        {"/e1 show pwrs", "ERROR Error: (CLI:117) Invalid enclosure show command.\n"},
        {"/e1 show alarms", ""},
        // sltK, as the drive table prints a slot, names slotK under both kinds of path.
        {"/c0/e1/slt1 show", "\nSlot      Status          (V)Port       Identify\n" +
                                 std::string(50, '-') +
                                 "\nslot1     OK              /c0/p1        On            \n"},
        {"/e0/slt1 show", "\nSlot      Status          (V)Port       Identify\n" +
                              std::string(50, '-') +
                              "\nslot1     OK              /c1/p2        Off           \n"},
        {"/c0/e1/slt9 show", "ERROR Error: (CLI:113) Specified enclosure slot does not exist.\n"},
        {"/c0/e1/slot01 show", "ERROR Error: (CLI:113) Specified enclosure slot does not exist.\n"},
        {"/c0/e1/door0 show", "ERROR Error: (CLI:111) Device not found.\n"},
        {"/c0/e1/alm1 show", "ERROR Error: (CLI:111) Device not found.\n"},
        {"/e2 show", "ERROR Error: (CLI:112) Specified enclosure does not exist.\n"},
        {"/c0/e0 show", "ERROR Error: (CLI:112) Specified enclosure does not exist.\n"},
        {"/c0/e1/slot1 show identify identify",
         "/c0/e1/slot1 Identify status = On\n/c0/e1/slot1 Identify status = On\n"},
        {"/c0/e1/slot1 show identify foo",
         "/c0/e1/slot1 Identify status = On\n"
         "ERROR Error: (CLI:113) Specified enclosure slot does not exist.\n"},
        {"/c0/e1/slot1", "ERROR Error: (CLI:120) Invalid slot command syntax.\n"},
        {"/c0/e1/slot1 reset", "ERROR Error: (CLI:121) Invalid slot command.\n"},
        {"/c0/e1/slot2 set xidentify=on",
         "Setting Slot Identify on /c0/e1/slot2 to [on] ... Done.\n\n"},
        {"/c0/e1/slot2 set identify=yes", "ERROR Error: (CLI:120) Invalid slot command syntax.\n"},
        {"/c0/e1/fan0 set speed=3 identify=on",
         "Setting of fan speed not supported.\nFan Identify is not supported.\n\n"},
        {"/c0/e1/fan0 set speed=9", " Fan speed must be in range of {0..7}\n"},
        // Numbers beyond 32 bits stay out of range instead of wrapping round.
        {"/c0/e1/fan0 set speed=4294967298", " Fan speed must be in range of {0..7}\n"},
        {"/c0/e1/fan0 show identify", "/c0/e1/fan0 Identify status = N/A\n"},
        {"/e1/fan0 show identify", "ERROR Error: (CLI:122) Invalid fan command syntax.\n"},
        {"/e1/fan0 set help", "ERROR Error: (CLI:013) Invalid argument in help command.\n"},
        {"/c0/e1/alm0 set alarm=mute now",
         "ERROR Error: (CLI:155) Invalid enclosure alarm command.\n"},
        {"/c0/e1/alm0 set alarm=on",
         "ERROR Error: (CLI:156) Invalid alarm state change request.\n"},
        {"/c0/e1/alm0 set alarm=on volume=3",
         "ERROR Error: (CLI:155) Invalid enclosure alarm command.\n"},
        {"/c0/e1/alm0 set alarm=on tone=5",
         "ERROR Error: (CLI:156) Invalid alarm state change request.\n"},
        {"/c0/e1/alm0 set alarm=on tone=4294967297",
         "ERROR Error: (CLI:156) Invalid alarm state change request.\n"},
        {"/c0/e1/alm0 set alarm=loud", "ERROR Error: (CLI:155) Invalid enclosure alarm command.\n"},
        {"/c0/e1/alm0 set foo", "ERROR Error: (CLI:124) Invalid alarm command syntax.\n"},
        {"/e1/temp0 show identify",
         "ERROR Error: (CLI:126) Invalid temperature sensor command syntax.\n"},
        {"/c0/e1/temp0 set identify=on", "Temp Sensor Identify is not supported.\n\n"},
        {"/e1/pwrs0 show",
         "ERROR Error: (CLI:129) Specified enclosure power supply does not exist.\n"},
        {"/c0/e1/pwrs0 set", "ERROR Error: (CLI:128) Invalid power supply command syntax.\n"},
        {"/c0/e1/pwrs0 set identify=on", "Power Supply Identify is not supported.\n"},
    };
    // Streaming the line names the failing case in the test output.
    for (const Case& c : cases) EXPECT_EQ(run(c.line), c.output) << c.line;
}

// Each run builds its own registry, so the show after the two settings reads back what the machine
// kept: state ON from the first, audibility MUTE from the second, and the shelf's status turns
// ALARM-ACTIVATED.
TEST_F(Enclosures, AlarmSettingsReachTheEnclosure) {
    EXPECT_EQ(run("/c0/e1/alm0 set alarm=on tone=4"),
              "Setting alarm state of /c0/e1/alm0 to [on] with tone=[4] ... Done.\n");
    // Muting changes only the audibility; the state set on just before stays ON in the show below.
    EXPECT_EQ(run("/c0/e1/alm0 set alarm=mute"),
              "Setting alarm audibility of /c0/e1/alm0 to [mute] ... Done.\n");
    EXPECT_EQ(run("/c0/e1/alm0 show"), "\nAlarm     Status          State     Audibility\n" +
                                           std::string(48, '-') +
                                           "\nalm0      ACTIVATED       ON        MUTE         \n");
    EXPECT_EQ(run("/c0/e1 show attribute"), "\nEncl        Status      \n" + std::string(29, '-') +
                                                "\n/c0/e1      ALARM-ACTIVATED \n");
}

TEST_F(Enclosures, HelpTextIsFetchedWhenItExists) {
    // "diag" asks for the help text; the heading names /e1 though the path given is /c0/e1, and
    // the text from the machine follows with no line end of its own.
    EXPECT_EQ(run("/c0/e1 show diag"), "/e1 Diagnostic Help Text = \nShelf 4: three slots.");
    // The machine entry of e0 has no help text, so "helptext" gets the not-available line instead
    // of an error.
    EXPECT_EQ(run("/e0 show helptext"),
              "There is no enclosure help text for /e0 or the help text is not available.\n");
}

// The fault is spliced into controller 1's entry by replacing its first 13 characters, the opening
// up to "1," and the space after it, with the same opening plus a faults list, which keeps the
// JSON well formed.
TEST_F(Enclosures, AnEnclosureThatCannotBeBuiltLeavesTheOthersServed) {
    // The family-7 controller cannot tell its enclosure protocol.
    load(
        std::string(kEnclosureMachine)
            .replace(
                std::string(kEnclosureMachine).find("{ \"host\": 1,"), 13,
                R"({ "host": 1, "faults": [{"type": "param", "table": 8, "id": 2, "op": "get", "skip": 1}],)"));
    std::unique_ptr<ControllerMgr> mgr;
    // Drains the ledger, so the record taken after the registry is built holds only what building
    // it recorded.
    failures::take();
    // Building does not stop at the failed enclosure: the error goes to standard error and
    // registry() still returns a manager.
    const std::string errors = stderrOf([&] { mgr = registry(); });
    EXPECT_NE(errors.find("Parameter index does not exist"), std::string::npos) << errors;
    // The failure is about the enclosure, not about its controller c1: a
    // command of c1 ends by its own result, one that names e0 fails.
    failures::Record built = failures::take();
    // Only /e0 is recorded against the build, not c1.
    EXPECT_EQ(built.objects, std::vector<std::string>{"/e0"});
    built.covered = {"/c1", "/c*", "/c1/u*", "/c*/e*", "/e1"};
    EXPECT_FALSE(commandFailed(built));
    // The enclosure answers the error it could not be built with.
    EXPECT_EQ(errorOf([&] { mgr->getEnclosure("e0"); }), " Parameter index does not exist\n");
    // With the paths that lookup recorded, the build failure now counts against the command.
    built.covered = failures::take().covered;
    EXPECT_TRUE(commandFailed(built));
    std::stringstream words("show controllers");
    // e1, built from controller 2, still answers.
    EXPECT_EQ(stdoutOf([&] { mgr->getEnclosure("e1")->execute(words); }),
              "/e1 connects to controller /c2\n");
    // The summary shows the others and then fails with that error.
    std::string summaryError;
    const std::string summary =
        stdoutOf([&] { summaryError = errorOf([&] { mgr->showEnclosureSummary(); }); });
    // The rows of the enclosures that were built are printed first, then the stored error is
    // raised.
    EXPECT_NE(summary.find("/c0/e1        3"), std::string::npos);
    EXPECT_EQ(summaryError, " Parameter index does not exist\n");
}

TEST_F(Enclosures, UnreadableElementListsAreReportedBeforeTheOutput) {
    // Every list of the shelf comes from its configuration page: the alarms
    // cannot be listed either, so the enclosure is not built. Its family-8
    // controller is, and the enclosure answers the error of that page.
    std::string machine = kEnclosureMachine;
    // The 7 characters replaced are the "help": key itself, so the page_code entry is inserted in
    // front of it and the help text stays.
    machine.replace(machine.find("\"help\":"), 7, R"("page_code": {"1": 9}, "help":)");
    load(machine);
    std::unique_ptr<ControllerMgr> mgr;
    std::string errors;
    // Standard error is captured inside standard output so the two streams are kept apart.
    const std::string out = stdoutOf([&] { errors = stderrOf([&] { mgr = registry(); }); });
    // The unreadable lists are reported on standard output in the order fans, slots, power
    // supplies, then temperature sensors, whose line the comparison stops at.
    EXPECT_EQ(out.substr(0, out.find("Error: Cannot get temp")),
              "Error: Cannot get fan ID list from API\n"
              "Error: Cannot get slot ID list from API\n"
              "Error: Cannot get power supply ID list from API\n");
    // The shelf, looked up through c0, answers the page error.
    EXPECT_EQ(errorOf([&] { mgr->getController("c0")->getEnclosure("e1"); }),
              "(0x0B:0x007E): Return data error, is not a requested page code\n");
    // The failed build is also written to standard error.
    EXPECT_NE(errors, "");
    // The other enclosures are still there.
    EXPECT_NO_THROW(mgr->getEnclosure("e1"));
}

TEST_F(Enclosures, APartThatCannotBeReadEndsTheReportsThatNeedIt) {
    // Shelf e1 of c0 in two parts; the configuration of the second cannot
    // be read. The first part's elements are shown, the enclosure's identity
    // too, and what would show the second part's ends with its error.
    std::string machine = kEnclosureMachine;
    const size_t at = machine.find("\"help\":");
    // The cut runs from the "help": key to the end of the shelf: 18 is the length of "alarms": [
    // {} ] }, so it takes in the shelf's closing brace, which the new text ends with again.
    // Searching from at finds the shelf's own alarm list first.
    machine.replace(at, machine.find("\"alarms\": [ {} ] }", at) + 18 - at,
                    R"("subenclosures": [
                         {"fans": [{"rpm": 5280, "speed_code": 2}], "slots": [{"port": 0}]},
                         {"raw_pages": {"1": "01 00 00 30 00 00 00 00 11 00 C8 24"}}] })");
    load(machine);
    const std::string error =
        "ERROR (0x0B:0x007E): Return data error, is not a requested page code\n";
    // The fan table as it prints with only the first part's fan0.
    const std::string fans = "\n" + std::string(36, ' ') +
                             "---Speed--- \n"
                             "Fan         Status          State   Step   RPM     Identify\n" +
                             std::string(60, '-') +
                             "\nfan0        OK              ON      2      5280    N/A     \n";
    struct Case {
        const char* line;
        std::string output;
    };
    // A word that needs the second part prints what the first part gives and then ends the line
    // with the error, so controllers after fans is never answered; the vendor and controllers
    // words alone print normally, and door0 is refused by kind.
    const Case cases[] = {
        {"/c0/e1 show fans", fans + error},
        {"/c0/e1 show vendor fans controllers", "/c0/e1 Vendor = ACME    \n" + fans + error},
        {"/c0/e1 show controllers", "/e1 connects to controller /c0\n"},
        {"/c0/e1/fan0 show identify", "/c0/e1/fan0 Identify status = N/A\n"},
        // fan1 may be one of the part that could not be read.
        {"/c0/e1/fan1 show", error},
        {"/c0/e1/door0 show", "ERROR Error: (CLI:111) Device not found.\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.line), c.output) << c.line;
    const std::string report = run("/c0/e1 show");
    // The full report still holds the first part's slot table and ends with the error.
    EXPECT_NE(report.find("slot0     OK"), std::string::npos) << report;
    EXPECT_EQ(report.substr(report.size() - error.size()), error);
    // The summary row counts what was read and goes on; the error follows.
    auto mgr = registry();
    std::string errors;
    const std::string summary =
        stdoutOf([&] { errors = stderrOf([&] { mgr->showEnclosureSummary(); }); });
    // The c0 row counts the first part only: one slot, its drive, one fan, and no sensors,
    // supplies or alarms.
    EXPECT_NE(summary.find("/c0/e1        1      1       1     0        0        0"),
              std::string::npos)
        << summary;
    // The row of the other top-level shelf is unchanged.
    EXPECT_NE(summary.find("e1            1      1       1     1        1"), std::string::npos);
    // Written as the registry writes an enclosure it cannot build.
    EXPECT_EQ(errors, error.substr(6) + "\n");
}

TEST_F(Enclosures, AnElementRowEndsWithTheErrorOfAStatusPageItCannotRead) {
    // Every status page of shelf e1 of c0 claims more than it holds.
    std::string machine = kEnclosureMachine;
    // The same 7-character insert in front of "help": as above, here giving page 2 a length.
    machine.replace(machine.find("\"help\":"), 7, R"("page_length": {"2": 2045}, "help":)");
    load(machine);
    const std::string error =
        "ERROR (0x0B:0x007E): Return data error, is not a requested page code\n";
    // Every row prints its header and its name before its reads, and keeps
    // them.
    struct Case {
        const char* line;
        std::string header;
        std::string row;
    };
    const Case cases[] = {
        {"/c0/e1/fan0 show",
         "\n" + std::string(36, ' ') +
             "---Speed--- \n"
             "Fan         Status          State   Step   RPM     Identify\n" +
             std::string(60, '-') + "\n",
         "fan0        \n"},
        {"/c0/e1/alm0 show",
         "\nAlarm     Status          State     Audibility\n" + std::string(48, '-') + "\n",
         "alm0      \n"},
        {"/c0/e1/temp0 show",
         "\nTempSensor    Status         Temperature     Identify \n" + std::string(56, '-') + "\n",
         "temp0         \n"},
        {"/c0/e1/slot0 show",
         "\nSlot      Status          (V)Port       Identify\n" + std::string(50, '-') + "\n",
         "slot0     \n"},
        {"/c0/e1/pwrs0 show",
         "\nPowerSupply  Status         State  Voltage        Current        "
         "Identify\n" +
             std::string(75, '-') + "\n",
         "pwrs0        \n"},
    };
    // The header and the padded name with its line end are printed before the failed read, and the
    // error follows them.
    for (const Case& c : cases) EXPECT_EQ(run(c.line), c.header + c.row + error) << c.line;
}
