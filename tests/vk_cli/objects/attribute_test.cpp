/*
 * Checks how ports and units print their attributes, one word at a time, across controller
 * families 4, 6, 7 and 8. Each test loads a JSON machine, builds a ControllerMgr from the
 * registry, and captures stdout with errorOf's error text nested inside. The cases cover
 * per-family support and refusals, failed parameter reads reported in place, SMART dumps and their
 * log line, per-family "all" word lists, unit lines, and the info command in both output styles,
 * the older one chosen through the VK_CLI_STYLE environment variable.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "object_world.h"
#include "vk_cli/core/api_error.h"
#include "vk_cli/objects/logical_disk.h"
#include "vk_cli/objects/port.h"

using namespace objtest;

namespace {

// One controller of the family under test: a RAID-5 over p0-p2 rebuilding at
// 40 %, a spare on p3, an empty p4, and p5 with unknown hours and
// temperature.
std::string machine(int family) {
    // Only the family number varies; ports 1-3 take default drive values, and port 4 is marked
    // not-present.
    return R"({ "controllers": [ { "host": 0, "family": )" + std::to_string(family) +
           R"(, "ports": 6, "drives": [
        { "port": 0, "model": "VKD-A2000", "serial": "A2C01", "firmware": "FW3.10",
          "capacity": 1953525168, "wwn": "5000c500a1b2c3d4" },
        { "port": 1 }, { "port": 2 }, { "port": 3 }, { "port": 4, "status": "not-present" },
        { "port": 5, "hours": 65535, "temperature": -1, "rpm": 10000, "reallocated": 7 } ],
      "units": [ { "unit": 0, "type": "raid5", "ports": [0, 1, 2], "name": "db",
                   "status": "rebuilding", "progress": 40 },
                 { "unit": 1, "type": "spare", "ports": [3] } ] } ] })";
}

class Attributes : public ObjectWorld {
  protected:
    // Reloads the machine and replaces mgr on every call, so each case starts from fresh state
    // even inside one loop.
    Controller* controller(int family) {
        load(machine(family));
        mgr = registry();
        return mgr->getController("c0");
    }
    // Output of the words, one after the other, and the error that ended
    // them ("" when none).
    template <class Object>
    std::string show(Object* object, std::initializer_list<const char*> words, std::string* err) {
        // errorOf runs inside stdoutOf, so lines printed before an error are kept and the error
        // text is returned apart from them.
        return stdoutOf([&] {
            *err = errorOf([&] {
                for (const char* w : words) object->showAttribute(w);
            });
        });
    }
    // Holds the manager so the Controller, Port and LogicalDisk pointers handed out stay valid
    // until the next load.
    std::unique_ptr<ControllerMgr> mgr;
};

}  // namespace

TEST_F(Attributes, DriveLinesByFamily) {
    struct Case {
        int family;
        int port;
        std::initializer_list<const char*> words;
        const char* out;
        const char* err;
    } cases[] = {
        {8,
         0,
         {"status", "model", "serial", "capacity", "firmware", "unit", "wwn"},
         "/c0/p0 Status = OK\n/c0/p0 Model = VKD-A2000\n/c0/p0 Serial = A2C01\n"
         "/c0/p0 Capacity = 931.51 GB (1953525168 Blocks)\n/c0/p0 Firmware Version = FW3.10\n"
         "/c0/p0 Belongs to Unit = u0\n/c0/p0 WWN = 5000c500a1b2c3d4\n",
         ""},
        {8,
         5,
         {"foo", "unit", "pohrs", "temperature", "spindlespd", "rasect"},
         "'foo' is not a valid port parameter of the show command.\n"
         "/c0/p5 Belongs to Unit = N/A\n/c0/p5 Power On Hours = N/A\n"
         "/c0/p5 Temperature = Not available\n/c0/p5 Spindle Speed = 10000 RPM\n"
         "/c0/p5 Reallocated Sectors = 7\n",
         ""},
        {8,
         0,
         {"ncq", "lspeed", "drvintf"},
         "/c0/p0 Queuing Supported = Yes\n/c0/p0 Queuing Enabled = Yes\n"
         "/c0/p0 Link Speed Supported = 1.5 Gbps and 3.0 Gbps\n/c0/p0 Link Speed = 3.0 Gbps\n"
         "/c0/p0 Drive Type = SATA\n/c0/p0 Interface Type = Direct\n",
         ""},
        {7,
         0,
         {"ncq", "wwn"},
         "/c0/p0 NCQ Supported = Yes\n/c0/p0 NCQ Enabled = Yes\n",
         "Error: (CLI:034) Invalid port command of the controller.\n"},
        {4,
         0,
         {"model", "pohrs"},
         "/c0/p0 Model = VKD-A2000\n",
         "Error: (CLI:034) Invalid port command of the controller.\n"},
        {8,
         4,
         {"status", "model"},
         "",
         "Error: (CLI:020) Invalid operation for the current state of the specified port.\n"},
        {8,
         4,
         {"pohrs"},
         "",
         "Error: (CLI:020) Invalid operation for the current state of the specified port.\n"},
    };
    // Each case reloads its own machine through controller(family).
    for (const Case& c : cases) {
        Port* port = controller(c.family)->getPort("p" + std::to_string(c.port));
        std::string err;
        EXPECT_EQ(show(port, c.words, &err), c.out) << c.family << " p" << c.port;
        EXPECT_EQ(err, c.err) << c.family << " p" << c.port;
    }
}

// A value the drive cannot tell is reported in place, followed by its value
// line; the words after it are still shown, and the command ends as failed.
TEST_F(Attributes, FailedValueReadsAreReportedInPlaceAndTheCommandGoesOn) {
    struct Case {
        const char* word;
        int param;
        const char* label;
    } cases[] = {
        {"ports", 25, " Drive Ports = "},          {"connections", 26, " Drive Connections = "},
        {"rasect", 19, " Reallocated Sectors = "}, {"temperature", 22, " Temperature = "},
        {"spindlespd", 33, " Spindle Speed = "},
    };
    for (const Case& c : cases) {
        std::string scenario = machine(8);
        // The fault is spliced in just before the controller's "ports" key, making the read of the
        // chosen parameter id fail.
        scenario.insert(scenario.find("\"ports\": 6,"),
                        R"("faults": [ { "type": "param", "table": "0x205", "id": )" +
                            std::to_string(c.param) + " } ], ");
        load(scenario);
        mgr = registry();
        Port* port = mgr->getController("c0")->getPort("p5");
        std::string err;
        std::string out = show(port, {c.word, "unit"}, &err);
        EXPECT_EQ(err, "") << c.word;
        // The failed read prints its error and "N/A" on the open line, and "unit" still follows.
        // No error reaches errorOf, but the command is marked as failed.
        EXPECT_EQ(out, std::string("/c0/p5") + c.label +
                           "...Error! \n Parameter index does not exist\n\n"
                           "N/A\n"
                           "/c0/p5 Belongs to Unit = N/A\n");
        EXPECT_TRUE(failedReadNoted()) << c.word;
    }
}

TEST_F(Attributes, SmartDumpOfASataDriveIsLogged) {
    // Family 4 tells no drive interface; its drives are SATA drives.
    for (int family : {4, 8}) {
        Port* port = controller(family)->getPort("p1");
        std::string err;
        std::string out = show(port, {"smart"}, &err);
        EXPECT_EQ(err, "") << family;
        // The header is a blank line plus a 25-character title line, hence the 26-character
        // prefix. After it come 32 data lines of 48 characters each, and a blank line ends the
        // dump.
        ASSERT_EQ(out.substr(0, 26), "\n/c0/p1 Drive SMART Data:\n") << family;
        std::istringstream lines(out.substr(26));
        std::string line;
        int count = 0;
        // Stops at the first empty line, which is the blank line that closes the dump.
        while (std::getline(lines, line) && !line.empty()) {
            EXPECT_EQ(line.size(), 48u) << line;
            ++count;
        }
        EXPECT_EQ(count, 32) << family;
        EXPECT_EQ(out.substr(out.size() - 2), "\n\n");
    }
    // The log is read after both families have run, so this proves at least one logged SMART read,
    // not one per family.
    EXPECT_NE(logText().find("[Get Drive SMART Data(controller=0, drive=1): Success]"),
              std::string::npos);
}

TEST_F(Attributes, AllListFollowsFamilyAndDriveType) {
    struct Case {
        int family;
        const char* words;
    } cases[] = {
        {4, "status model firmware serial capacity unit smart "},
        {6, "status model firmware serial capacity lspeed ncq identify unit smart "},
        {7,
         "status model firmware serial capacity rasect pohrs temperature spindlespd lspeed ncq "
         "identify unit smart "},
        {8,
         "status model firmware serial capacity wwn drvintf ports connections rasect pohrs "
         "temperature spindlespd lspeed ncq identify unit smart "},
    };
    for (const Case& c : cases) {
        std::string words;
        // Names are appended to the string, each followed by a space, including the last.
        controller(c.family)->getPort("p0")->writeAllAttributeNames(words);
        EXPECT_EQ(words, c.words) << c.family;
    }
}

TEST_F(Attributes, UnitLines) {
    Controller* c0 = controller(8);
    LogicalDisk* u0 = c0->getUnit("u0");
    std::string err;
    // The name and policy values are padded to a fixed width, which is why trailing spaces appear
    // in the expected text.
    EXPECT_EQ(show(u0,
                   {"foo", "status", "name", "parity", "rebuildstatus", "verifystatus",
                    "initializestatus", "ignoreecc", "autoverify", "cache"},
                   &err),
              "'foo' is not a valid unit parameter of the show command.\n"
              "/c0/u0 status = REBUILDING\n"
              "/c0/u0 name = db                   \n"
              "/c0/u0 Parity Number = Not Supported\n"
              "/c0/u0 is rebuilding with percent completion = 40%\n"
              "/c0/u0 is not verifying, its current state is REBUILDING\n"
              "/c0/u0 is initialized.\n"
              "/c0/u0 Ignore ECC policy = off       \n"
              "/c0/u0 Auto Verify Policy = off       \n"
              "/c0/u0 Write Cache = on\n");
    EXPECT_EQ(err, "");
    // The spare unit answers the queuing policy as N/A rather than refusing it.
    EXPECT_EQ(show(c0->getUnit("u1"), {"qpolicy"}, &err),
              "/c0/u1 Command Queuing Policy = N/A       \n");

    EXPECT_EQ(show(c0->getUnit("u0"), {"pellum"}, &err), "/c0/u0 Pellum Policy = balance     \n");

    c0 = controller(4);
    // Family 4 refuses the queuing policy outright with code 107, and nothing reaches stdout.
    EXPECT_EQ(show(c0->getUnit("u0"), {"qpolicy"}, &err), "");
    EXPECT_EQ(err, "Error: (CLI:107) Invalid unit show queuing policy command.\n");
    // The Pellum refusal is reported in place: the line stays open and the
    // command goes on.
    std::string out;
    // This refusal goes straight to stderr, not through errorOf, so stderr is captured around the
    // whole call to see it.
    std::string errText = stderrOf([&] {
        out = show(c0->getUnit("u0"), {"pellum", "status"}, &err);
    });
    EXPECT_EQ(out, "/c0/u0 Pellum Policy = /c0/u0 status = REBUILDING\n");
    EXPECT_EQ(errText, "Error: (CLI:109) Invalid unit show pellum policy command.\n\n");
}

TEST_F(Attributes, OldStyleInfoOfControllerUnitAndPort) {
    Controller* c0 = controller(4);
    // Feeds a whole info argument line to the controller's own parser rather than calling one
    // object's showAttribute.
    auto info = [&](const char* words, std::string* err) {
        return stdoutOf([&] {
            *err = errorOf([&] {
                std::istringstream in(words);
                c0->info(in);
            });
        });
    };
    std::string err;
    // A controller-level word with anything after it is refused with code 12.
    EXPECT_EQ(info("model extra", &err), "");
    EXPECT_EQ(err, "Error: (CLI:012) Invalid argument in info command.\n");
    EXPECT_EQ(info("p1x", &err), "");
    EXPECT_EQ(err, "Error: (CLI:009) Invalid port specified.\n");
    // A bad word after valid ones still fails with code 12, but the valid lines print first.
    EXPECT_EQ(info("p0 status bogus", &err), "/c0/p0 Status = OK\n");
    EXPECT_EQ(err, "Error: (CLI:012) Invalid argument in info command.\n");
    // A bare port prints the table form: a header row, 63 dashes, then one row for the port.
    EXPECT_EQ(info("p1", &err),
              "\nPort   Status           Unit   Size        Blocks        Serial\n" +
                  std::string(63, '-') + "\np1     OK               u0     931.51 GB   " +
                  "1953525168    D1\n");
    EXPECT_EQ(info("u0 status name", &err),
              "/c0/u0 status = REBUILDING\n/c0/u0 name = db                   \n");

    // The style is read when the Shell is built, so the variable is set only around the
    // construction and then removed.
    setenv("VK_CLI_STYLE", "old", 1);
    shell = std::make_unique<Shell>();
    g_shell = shell.get();
    unsetenv("VK_CLI_STYLE");
    EXPECT_EQ(info("p0", &err),
              "Controller 0, Port 0\n----------------------\nStatus:    OK\n"
              "Model:     VKD-A2000\nSize:      931.51 GB (1953525168 blocks)\n"
              "Serial #:  A2C01\nFW:        FW3.10\nUnit:      0\n");
    // A not-present port refuses old-style info with code 20, the same as in the new style.
    EXPECT_EQ(info("p4", &err), "");
    EXPECT_EQ(err,
              "Error: (CLI:020) Invalid operation for the current state of the specified port.\n");
    // The unit's size is twice the member capacity (a three-drive RAID 5), and each subunit lists
    // its physical and logical port.
    EXPECT_EQ(info("u0", &err),
              "Unit /c0/u0\n---------------------\nStatus:        REBUILDING (40%)\n"
              "Unit Type:     RAID 5\nStripe Size:   64k\n"
              "Size:          1.82 TB (3907050336 blocks)\n# of subunits: 3\n"
              "\n\tSubunit 0:    CBOD: DEGRADED\n\tPhysical Port: 0\n\tLogical  Port: 0\n"
              "\n\tSubunit 1:    CBOD: OK\n\tPhysical Port: 1\n\tLogical  Port: 1\n"
              "\n\tSubunit 2:    CBOD: OK\n\tPhysical Port: 2\n\tLogical  Port: 2\n");
}
