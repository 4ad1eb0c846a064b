#include <gtest/gtest.h>

#include <sstream>

#include "object_world.h"
#include "vk_cli/objects/port.h"

using namespace objtest;

namespace {

// Controller 0 of family 8: a RAID-1 over a directly cabled SAS drive on p0
// and a SATA drive in slot 2 of the enclosure at position 0 on p1; p2 is
// empty and p3 holds a drive in no unit.
const char* kPortSlotMachine = R"json({
  "host": { "time": 1231423407 },
  "controllers": [ { "host": 0, "family": 8, "ports": 4, "phys": 4,
    "drives": [ { "port": 0, "interface": "sas", "model": "VKS-300" },
                { "port": 1, "interface": "sata-enclosure", "model": "VKD-500" },
                { "port": 3, "model": "VKD-750" } ],
    "units": [ { "unit": 0, "type": "raid1", "ports": [0, 1] } ],
    "enclosures": [ { "position": 0, "slots": [ {}, {}, { "port": 1 }, {} ] } ] } ]
})json";

class PortSlots : public ObjectWorld {
  protected:
    void SetUp() override {
        load(kPortSlotMachine);
        mgr = registry();
    }
    Port* port(const char* name) { return mgr->getController("c0")->getPort(name); }
    std::unique_ptr<ControllerMgr> mgr;
};

}  // namespace

// Only ports with a drive get a row, so p2 is absent. p1, reached through enclosure slot 2, shows
// its slot path and no phy number, while the cabled p0 and p3 show their phy.
TEST_F(PortSlots, TheVirtualPortTableListsThePortsWithADrive) {
    std::string out = stdoutOf([&] { mgr->getController("c0")->showDriveTable(); });
    EXPECT_EQ(out, "\nVPort Status         Unit Size      Type  Phy Encl-Slot    Model\n" +
                       std::string(78, '-') +
                       "\n"
                       "p0    OK             u0   931.51 GB SAS   0   -            VKS-300\n"
                       "p1    OK             u0   931.51 GB SATA  -   /c0/e0/slt2  VKD-500\n"
                       "p3    OK             -    931.51 GB SATA  3   -            VKD-750\n");
    // With its own header an empty port shows its row too.
    EXPECT_EQ(stdoutOf([&] { port("p2")->showRow(true); }),
              "\nVPort Status         Unit Size      Type  Phy Encl-Slot    Model\n" +
                  std::string(78, '-') +
                  "\np2    NOT-PRESENT    -    -         -     -   -            -\n");
}

// p0 is cabled directly, so identify answers N/A instead of failing. A trailing word or an unknown
// value such as blink is refused with 086. The log holds a single line, so only the successful set
// on p1 was logged.
TEST_F(PortSlots, IdentifyNeedsASlot) {
    std::istringstream none;
    EXPECT_EQ(stdoutOf([&] { port("p1")->setIdentify(none, "identify=on"); }),
              "Setting port Identify on /c0/p1 to [on] ... Done.\n");
    EXPECT_EQ(stdoutOf([&] { port("p1")->showIdentify(); }), "/c0/p1 Identify Status = on\n");
    EXPECT_EQ(stdoutOf([&] { port("p0")->setIdentify(none, "identify=on"); }),
              "Setting port Identify on /c0/p0 to [on] ... N/A\n");
    EXPECT_EQ(stdoutOf([&] { port("p0")->showIdentify(); }), "/c0/p0 Identify Status = N/A\n");
    std::istringstream extra("x");
    EXPECT_EQ(errorOf([&] { port("p1")->setIdentify(extra, "identify=on"); }),
              "Error: (CLI:086) Invalid port set identify command.\n");
    EXPECT_EQ(errorOf([&] { port("p1")->setIdentify(none, "identify=blink"); }),
              "Error: (CLI:086) Invalid port set identify command.\n");
    EXPECT_EQ(logText(),
              "Thu Jan  8 14:03:27 2009 CLI [Identify Port(controller=0, port=1, enable=yes): "
              "Success]\n");
}

// The same port is removed twice: the second attempt prints Failed and throws, since the drive is
// already out.
TEST_F(PortSlots, RemoveTakesTheDriveOut) {
    EXPECT_EQ(stdoutOf([&] { port("p3")->remove(true); }), "Removing port /c0/p3 ... Done.\n\n");
    std::string error;
    std::string out = stdoutOf([&] { error = errorOf([&] { port("p3")->remove(true); }); });
    EXPECT_EQ(out, "Removing port /c0/p3 ... Failed.\n");
    EXPECT_NE(error, "");
}
