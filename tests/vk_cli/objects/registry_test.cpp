#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "object_world.h"
#include "tests/vk_cli/support/tarsis_unit_thief.h"
#include "vk_cli/access/errors/api_errors.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/read_cache.h"
#include "vk_cli/objects/logical_disk.h"
#include "vk_cli/objects/port.h"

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

using Units = nlohmann::json;

// Another process changing controller 0's units around one exact read of this
// process: that of one drive's unit number (parameter 11 of the drive's
// table 0x200 + port), in the packet of either generation. `before` runs
// just before the read and `after` just after it, so that the number read
// names a unit that is no longer what it was.
class UnitsChangeAroundADrivesUnitRead : public vktest::ForwardingSeam {
  public:
    UnitsChangeAroundADrivesUnitRead(int port, void (*before)(Units&), void (*after)(Units&))
        : port(port), before(before), after(after) {}

    int ioctl(int fd, unsigned long request, void* arg) override {
        const uint8_t* b = static_cast<const uint8_t*>(arg);
        const unsigned table = 0x200u + unsigned(port);
        // Newer generations: the driver's pass-through code at 0, the
        // firmware opcode at 640 and the parameter block (table | 0x8000,
        // id) at 1536. The older one: its command request, the opcode at 512
        // and the parameter block (table, id) at 1024.
        const bool newer = (b[0] | b[1] << 8) == 0x108 && b[640] == 0x52 &&
                           unsigned(b[1536] | b[1537] << 8) == (0x8000 | table) && b[1538] == 11;
        const bool older = request == 0x1F && b[512] == 0x52 &&
                           unsigned(b[1024] | b[1025] << 8) == table && b[1026] == 11;
        if (!(newer || older) || done) return ForwardingSeam::ioctl(fd, request, arg);
        done = true;
        change(before);
        int rc = ForwardingSeam::ioctl(fd, request, arg);
        change(after);
        return rc;
    }
    bool done = false;

  private:
    static void change(void (*f)(Units&)) {
        if (f == nullptr) return;
        nlohmann::json doc = nlohmann::json::parse(vkemu::scenarioText());
        f(doc["controllers"][0]["units"]);
        vkemu::loadScenarioText(doc.dump());
    }

    int port;
    void (*before)(Units&);
    void (*after)(Units&);
};

}  // namespace

// The port rows of a listing read each drive's unit after the unit table,
// and so do a port's unit line (`/cX/pY show unit`) and its statistics rows.
// Another process changes the units in between: a unit made on ports 2 and
// 3 and deleted again around drive 2's read (gone by the time it is read),
// or unit 0 deleted and made again on ports 2 and 3 just after drive 1's
// number was read (drives 2 and 3 then name unit 0, which as this listing
// read it does not hold them). Such a drive shows in no unit, as the unit
// rows leave out a unit that is gone; nothing fails, and the error a
// discovery left in the library's record ("No controller", of a driver not
// loaded) is never shown.
TEST_F(Registry, APortsUnitChangedWhileTheListingReadsItIsLeftOut) {
    struct Case {
        const char* what;
        int port;
        void (*before)(Units&);
        void (*after)(Units&);
        const char* rows[4];
    } cases[] = {
        {"gone",
         2,
         [](Units& u) {
             u.push_back({{"unit", 1}, {"type", "raid1"}, {"ports", {2, 3}}});
         },
         [](Units& u) { u.erase(u.size() - 1); },
         {"p0 u0", "p1 u0", "p2 -", "p3 -"}},
        {"renumbered",
         1,
         nullptr,
         [](Units& u) {
             u = Units::array({{{"unit", 0}, {"type", "raid1"}, {"ports", {2, 3}}}});
         },
         {"p0 u0", "p1 u0", "p2 -", "p3 -"}},
    };
    for (const Case& c : cases) {
        for (const char* family : {"3", "7", "8"}) {
            for (const char* view : {"rows", "unit lines"}) {
                const std::string where = std::string(c.what) + " family " + family + " " + view;
                load(std::string(R"({"controllers": [{"host": 0, "family": )") + family + R"(,
                    "ports": 4, "drives": [{"port": 0}, {"port": 1}, {"port": 2}, {"port": 3}],
                    "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}]}]})");
                vk::CommandReadScope reads;
                auto mgr = std::make_unique<ControllerMgr>();
                Controller* c0 = mgr->getController("c0");
                UnitsChangeAroundADrivesUnitRead other(c.port, c.before, c.after);
                vk::err_set(vk::kErrApi, vk::kApiNoController, 0, 0, 0, nullptr, nullptr);
                std::string err, out;
                std::vector<std::string> rows;
                if (std::string(view) == "rows") {
                    out = stdoutOf([&] { err = errorOf([&] { c0->showDriveTable(); }); });
                    // Each row: the port, its status, its unit.
                    std::istringstream lines(out);
                    for (std::string line; std::getline(lines, line);) {
                        std::istringstream words(line);
                        std::string port, status, unit;
                        if (words >> port >> status >> unit && port[0] == 'p')
                            rows.push_back(port + " " + unit);
                    }
                } else {
                    // Each port's unit as its unit line names it.
                    err = errorOf([&] {
                        for (const char* port : {"p0", "p1", "p2", "p3"}) {
                            const std::string unit = c0->getPort(port)->getUnitName();
                            rows.push_back(std::string(port) + " " + (unit == "N/A" ? "-" : unit));
                        }
                    });
                }
                EXPECT_TRUE(other.done) << where;
                EXPECT_EQ(err, "") << where;
                EXPECT_EQ(rows, std::vector<std::string>(c.rows, c.rows + 4)) << where << out;
            }
        }
    }
}
