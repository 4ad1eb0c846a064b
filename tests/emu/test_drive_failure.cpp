// A drive that fails after a number of requests, and the events its
// controller queues for it, by byte offset.
#include <algorithm>
#include <vector>

#include "emu_test_util.h"

using namespace emutest;

namespace {

class DriveFailure : public EmuTest {
  protected:
    // The code of the event after `ref` (0: the oldest), 0 when there is none.
    uint16_t eventAfter(uint32_t ref) {
        Corvane req(ref ? kNext : kOldest, 112);
        put32(req.data(), ref);
        EXPECT_EQ(req.send(0), 0);
        return req.driverStatus() == 0x1003 ? 0 : u16(req.data() + 8);
    }
};

TEST_F(DriveFailure, TheDriveFailsAfterItsRequestsAndTheUnitDegrades) {
    load(R"({"host": {"time": 1000}, "controllers": [{"host": 0, "family": 7, "drives": [
      {"port": 0}, {"port": 1, "fail_after": 2}, {"port": 2}],
      "units": [{"unit": 0, "type": "raid5", "ports": [0, 1, 2]}]}]})");
    EXPECT_EQ(eventAfter(0), 0);  // requests 1 and 2 find the drive well
    EXPECT_EQ(eventAfter(0), 0);
    EXPECT_EQ(eventAfter(0), 0x000A);  // before the third it fails: drive error
    EXPECT_EQ(eventAfter(1), 0x0002);  // and the unit degraded
    EXPECT_EQ(eventAfter(2), 0);
    auto ctl = scenario()["controllers"][0];
    EXPECT_EQ(ctl["drives"][1]["status"], "device-error");
    EXPECT_FALSE(ctl["drives"][1].contains("fail_after"));
    EXPECT_EQ(ctl["units"][0]["status"], "degraded");
    EXPECT_TRUE(ctl["units"][0]["ports"][1].is_null());
    EXPECT_EQ(ctl["events"][0]["parameter"], "port=1");
    EXPECT_EQ(ctl["events"][1]["parameter"], "unit=0");
    EXPECT_EQ(ctl["events"][1]["time"], 1000);
}

TEST_F(DriveFailure, AUnitWithoutRedundancyStopsAndADegradedOneTakesTheSpareWithoutThePolicy) {
    load(R"({"controllers": [{"host": 0, "family": 7, "drives": [
      {"port": 0}, {"port": 1, "fail_after": 0}, {"port": 2}, {"port": 3, "fail_after": 0}, {"port": 4}],
      "units": [{"unit": 0, "type": "raid0", "ports": [0, 1]},
                {"unit": 1, "type": "raid1", "ports": [2, 3]},
                {"unit": 2, "type": "spare", "ports": [4]}]}]})");
    EXPECT_EQ(eventAfter(0), 0x000A);
    EXPECT_EQ(eventAfter(1), 0x001E);  // unit inoperable
    EXPECT_EQ(eventAfter(2), 0x000A);
    EXPECT_EQ(eventAfter(3), 0x0002);
    EXPECT_EQ(eventAfter(4), 0x000B);  // rebuild started
    auto units = scenario()["controllers"][0]["units"];
    ASSERT_EQ(units.size(), 2u);  // the spare's unit is spent
    EXPECT_EQ(units[0]["status"], "inoperable");
    EXPECT_EQ(units[1]["status"], "rebuilding");
    EXPECT_EQ(units[1]["ports"], nlohmann::json::parse("[2, 4]"));
}

// Which drive a degraded RAID-1 (ports 0 and 1, port 1 failed) rebuilds onto,
// by the auto-rebuild policy and what sits on port 2.
TEST_F(DriveFailure, ThePolicyWidensTheDrivesADegradedUnitMayTake) {
    struct Row {
        int policy;
        const char* port2;  // the drive's fields, then its unit's type or "" for none
        const char* unit2;
        bool taken;
    } rows[] = {
        {0, R"({"port": 2})", "spare", true},
        {0, R"({"port": 2, "status": "device-error"})", "spare", false},
        {255, R"({"port": 2, "capacity": 1000})", "spare", false},
        {0, R"({"port": 2})", "disk", false},
        {1, R"({"port": 2})", "disk", true},
        {1, R"({"port": 2})", "jbod", false},
        {2, R"({"port": 2})", "jbod", true},
        {3, R"({"port": 2, "flags": 1})", "", false},
        {4, R"({"port": 2, "flags": 1})", "", true},
        {255, R"({"port": 2})", "", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.policy) + " " + r.port2 + " " + r.unit2);
        vkemu::resetForTest(root.path());
        nlohmann::json doc = nlohmann::json::parse(R"({"controllers": [{"host": 0, "family": 7,
          "drives": [{"port": 0}, {"port": 1, "fail_after": 0}],
          "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}]}]})");
        nlohmann::json& ctl = doc["controllers"][0];
        ctl["params"]["0x403"]["28"] = r.policy;
        ctl["drives"].push_back(nlohmann::json::parse(r.port2));
        if (*r.unit2) ctl["units"].push_back({{"unit", 1}, {"type", r.unit2}, {"ports", {2}}});
        load(doc.dump());
        eventAfter(0);
        auto unit = scenario()["controllers"][0]["units"][0];
        EXPECT_EQ(unit["status"], r.taken ? "rebuilding" : "degraded");
        EXPECT_EQ(unit["ports"][1], r.taken ? nlohmann::json(2) : nlohmann::json());
    }
}

// The sequence ids end at 4294967295. A failure there used to be dropped
// (the drive stayed well and lost its count); the drive fails all the same,
// and the events that find no id left are not queued.
TEST_F(DriveFailure, AtTheEndOfTheSequenceIdsTheDriveStillFails) {
    struct Row {
        uint32_t newest;
        std::vector<uint16_t> queued;  // after the newest, in order
    } rows[] = {
        {4294967292u, {0x000A, 0x0002, 0x000B}},
        {4294967293u, {0x000A, 0x0002}},
        {4294967294u, {0x000A}},
        {4294967295u, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.newest);
        vkemu::resetForTest(root.path());
        load(R"({"controllers": [{"host": 0, "family": 7, "events": [{"sequence": )" +
             std::to_string(r.newest) + R"(, "code": 1}], "drives": [
          {"port": 0}, {"port": 1, "fail_after": 0}, {"port": 2}, {"port": 3}],
          "units": [{"unit": 0, "type": "raid5", "ports": [0, 1, 2]},
                    {"unit": 1, "type": "spare", "ports": [3]}]}]})");
        std::vector<uint16_t> queued;  // the first request fails the drive
        for (uint32_t ref = r.newest; const uint16_t code = eventAfter(ref); ++ref)
            queued.push_back(code);
        EXPECT_EQ(queued, r.queued);
        auto ctl = scenario()["controllers"][0];
        EXPECT_EQ(ctl["drives"][1]["status"], "device-error");
        EXPECT_FALSE(ctl["drives"][1].contains("fail_after"));
        EXPECT_EQ(ctl["units"][0]["status"], "rebuilding");
        EXPECT_EQ(ctl["units"][0]["ports"], nlohmann::json::parse("[0, 3, 2]"));
        EXPECT_EQ(ctl["events"].back()["sequence"],
                  std::min<uint64_t>(r.newest + uint64_t{3}, 0xFFFFFFFFu));
        vkemu::resetForTest(root.path());  // the machine written back loads again
        EXPECT_EQ(scenario()["controllers"][0]["events"], ctl["events"]);
    }
}

TEST_F(DriveFailure, MalformedCountsAreRefusedNamingTheField) {
    for (const char* v : {"-1", "\"soon\"", "1.5", "[]"}) {
        SCOPED_TRACE(v);
        std::string doc = std::string(R"({"controllers": [{"host": 0, "family": 7, "drives": [
          {"port": 0, "fail_after": )") +
                          v + "}]}]}";
        try {
            load(doc);
            ADD_FAILURE() << "accepted";
        } catch (const vkemu::ScenarioError& e) {
            EXPECT_NE(std::string(e.what()).find("controllers[0].drives[0].fail_after"),
                      std::string::npos)
                << e.what();
        }
    }
}

}  // namespace
