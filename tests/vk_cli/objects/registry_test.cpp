#include <gtest/gtest.h>

#include "object_world.h"
#include "tests/vk_cli/support/tarsis_unit_thief.h"
#include "vk_cli/access/os/read_cache.h"
#include "vk_cli/objects/logical_disk.h"

using namespace objtest;

namespace {

class Registry : public ObjectWorld {};

std::string controllersText(const std::string& families) {
    return R"({ "controllers": [ )" + families + " ] }";
}

}  // namespace

TEST_F(Registry, WalksControllersInNameOrderAndRefusesFamily9OnEveryLine) {
    std::string list;
    for (int host = 0; host < 12; ++host)
        list += R"({ "host": )" + std::to_string(host) + R"(, "family": 4 }, )";
    list += R"({ "host": 12, "family": 9 })";
    load(controllersText(list));
    const std::string refusal =
        "Error: (CLI:004) Firmware not compatible, please make sure you are running "
        "corresponding firmware & software.\n\n";
    for (int line = 0; line < 2; ++line) {
        std::unique_ptr<ControllerMgr> mgr;
        EXPECT_EQ(stderrOf([&] { mgr = registry(); }), refusal) << "line " << line;
        std::string walk;
        for (const auto& entry : mgr->getControllers()) walk += entry.first + " ";
        EXPECT_EQ(walk, "c0 c1 c10 c11 c2 c3 c4 c5 c6 c7 c8 c9 ");
        EXPECT_EQ(mgr->getControllerCount(), 12);
        EXPECT_EQ(errorOf([&] { mgr->getController("c12"); }),
                  "Error: (CLI:003) Specified controller does not exist.\n");
    }
}

TEST_F(Registry, LookupIsExactAndAnEmptyMachineHasNoControllers) {
    load(controllersText(R"({ "host": 0, "family": 4 })"));
    auto mgr = registry();
    EXPECT_EQ(mgr->getController("c0")->getName(), "c0");
    EXPECT_EQ(errorOf([&] { mgr->getController("C0"); }),
              "Error: (CLI:003) Specified controller does not exist.\n");

    load(controllersText(""));
    std::unique_ptr<ControllerMgr> empty;
    EXPECT_EQ(stderrOf([&] { empty = registry(); }), "");
    EXPECT_EQ(empty->getControllerCount(), 0);
}

TEST_F(Registry, AControllerThatCannotBeBuiltIsReportedAndLeftOut) {
    // c0 cannot tell its port count; c1 is fine.
    load(controllersText(R"({ "host": 0, "family": 4, "faults": [
        { "type": "param", "table": "0x403", "id": 3 } ] },
      { "host": 1, "family": 4 })"));
    std::unique_ptr<ControllerMgr> mgr;
    std::string err = stderrOf([&] { mgr = registry(); });
    // The library's text of the firmware error, then an empty line.
    EXPECT_EQ(err, " Parameter index does not exist\n\n");
    EXPECT_EQ(mgr->getControllerCount(), 1);
    EXPECT_EQ(mgr->getController("c1")->getNumber(), 1);
}

// Every command reads each controller's units at start. A unit of an older
// controller that another process deletes between its status read and its
// descriptor read is gone: it is left out, and nothing failed.
TEST_F(Registry, AnOlderControllersUnitDeletedWhileItIsReadIsLeftOut) {
    load(R"({"controllers": [{"host": 0, "family": 3, "ports": 4,
        "drives": [{"port": 0}, {"port": 1}, {"port": 2}, {"port": 3}],
        "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]},
                  {"unit": 1, "type": "raid1", "ports": [2, 3]}]}]})");
    vk::CommandReadScope reads;
    vktest::TarsisUnitThief thief(1, 5);
    std::unique_ptr<ControllerMgr> mgr;
    EXPECT_EQ(stderrOf([&] { mgr = std::make_unique<ControllerMgr>(); }), "");
    EXPECT_TRUE(thief.struck());
    ASSERT_EQ(mgr->getControllerCount(), 1);
    Controller* c0 = mgr->getController("c0");
    EXPECT_EQ(c0->getUnitCount(), 1);
    EXPECT_EQ(errorOf([&] { c0->getUnit("u1"); }),
              "Error: (CLI:006) Specified unit does not exist.\n");
    EXPECT_EQ(c0->getUnit("u0")->getId(), "u0");
}

namespace {

// Another process making a unit on ports 2 and 3 and deleting it again around
// one exact read of this process: that of drive 2's unit number (table
// 0x202, parameter 11), which then names a unit the controller no longer has.
class UnitThatComesAndGoes : public vktest::ForwardingSeam {
  public:
    int ioctl(int fd, unsigned long request, void* arg) override {
        // The driver's pass-through code at 0, the firmware opcode at 640 and
        // the parameter block (table | 0x8000, id) at 1536.
        const uint8_t* b = static_cast<const uint8_t*>(arg);
        const bool drive2Unit = (b[0] | b[1] << 8) == 0x108 && b[640] == 0x52 &&
                                (b[1536] | b[1537] << 8) == (0x8000 | 0x202) && b[1538] == 11;
        if (!drive2Unit || done) return ForwardingSeam::ioctl(fd, request, arg);
        done = true;
        change([](nlohmann::json& units) {
            units.push_back({{"unit", 1}, {"type", "raid1"}, {"ports", {2, 3}}});
        });
        int rc = ForwardingSeam::ioctl(fd, request, arg);
        change([](nlohmann::json& units) { units.erase(units.size() - 1); });
        return rc;
    }
    bool done = false;

  private:
    template <class F>
    static void change(F&& f) {
        nlohmann::json doc = nlohmann::json::parse(vkemu::scenarioText());
        f(doc["controllers"][0]["units"]);
        vkemu::loadScenarioText(doc.dump());
    }
};

}  // namespace

// The port rows of a listing read each drive's unit after the unit table. A
// unit that another process made and deleted again in between is gone by
// the time it is read: the drive shows in no unit, as the unit rows leave
// such a unit out, and the listing goes on.
TEST_F(Registry, APortsUnitDeletedWhileTheListingReadsItIsLeftOut) {
    for (const char* family : {"7", "8"}) {
        load(std::string(R"({"controllers": [{"host": 0, "family": )") + family + R"(,
            "drives": [{"port": 0}, {"port": 1}, {"port": 2}, {"port": 3}],
            "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}]}]})");
        vk::CommandReadScope reads;
        auto mgr = std::make_unique<ControllerMgr>();
        Controller* c0 = mgr->getController("c0");
        UnitThatComesAndGoes other;
        std::string err;
        std::string out = stdoutOf([&] { err = errorOf([&] { c0->showDriveTable(); }); });
        EXPECT_TRUE(other.done) << family;
        EXPECT_EQ(err, "") << family;
        EXPECT_NE(out.find("\np2    OK             -    "), std::string::npos) << family << out;
        EXPECT_NE(out.find("\np3    OK             -    "), std::string::npos) << family << out;
    }
}
