// The task timetable (tables 0x840C and 0x8410 + slot) and the port scan /
// automatic detection command 0x06.
#include "emu_test_util.h"

using namespace emutest;

namespace {

class Schedules : public EmuTest {
  protected:
    void SetUp() override {
        EmuTest::SetUp();
        load(R"({"controllers": [
          {"host": 0, "family": 8, "ports": 12, "schedule": {
             "rebuild": true, "verify": false, "rebuild_rate": 1, "verify_rate": 5,
             "verify_start": "Sat 23:00",
             "slots": [{"slot": 2, "selftest": "Sun 00:00",
                        "rebuild": {"start": "Sat 23:59", "hours": 4},
                        "verify": {"start": 150, "hours": 24}}]}},
          {"host": 1, "family": 6, "srl": 33, "ports": 4}]})");
    }
    // Returns the parameter's `size` bytes, which start at byte 8 of the data; a failed send or a
    // nonzero firmware status is reported, but the bytes are still returned.
    std::vector<uint8_t> get(int host, uint16_t table, uint16_t id, uint16_t size) {
        auto req = corvaneParam(0x52, table, id, size);
        EXPECT_EQ(req.send(host), 0);
        EXPECT_EQ(req.firmwareStatus(), 0) << req.description();
        return {req.data() + 8, req.data() + 8 + size};
    }
};

TEST_F(Schedules, TablesFollowTheTimetable) {
    // Times are minutes from Sunday 00:00, two bytes low first: Sat 23:59 is 6 * 1440 + 23 * 60 +
    // 59 = 10079 = 0x275F, read as 0x5F, 0x27. Window lengths are minutes too, so 4 hours reads
    // 240 and 24 hours reads 0x05A0 = 1440. Table 0x8410 + n is slot n, so 0x8412 is the
    // scenario's slot 2, while 0x8410 and 0x8416 are slots it leaves empty, whose start reads
    // 0xFFFF.
    struct Case {
        uint16_t table, id, size;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {0x840C, 3, 1, {1}},
        {0x840C, 4, 1, {2}},
        {0x840C, 5, 1, {220}},
        {0x840C, 6, 1, {20}},
        {0x840C, 11, 2, {0x24, 0x27}},  // 6 * 1440 + 23 * 60 = 10020
        {0x8412, 2, 2, {0, 0}},
        {0x8412, 3, 4, {0x5F, 0x27, 240, 0}},  // 10079, 4 hours
        {0x8412, 4, 4, {150, 0, 0xA0, 0x05}},  // 24 hours
        {0x8410, 2, 2, {0xFF, 0xFF}},
        {0x8410, 3, 4, {0xFF, 0xFF, 0, 0}},
        {0x8416, 4, 4, {0xFF, 0xFF, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "table 0x" << c.table << " id " << c.id);
        EXPECT_EQ(get(0, c.table, c.id, c.size), c.bytes);
    }
    // Without a timetable: empty slots and both schedules switched off.
    EXPECT_EQ(get(1, 0x8414, 3, 4), (std::vector<uint8_t>{0xFF, 0xFF, 0, 0}));
    // Host 0 has rebuild on and reads 1 at id 3; its verify is off and reads 2 at id 4; here id 3
    // also reads 2.
    EXPECT_EQ(get(1, 0x840C, 3, 1), std::vector<uint8_t>{2});
}

TEST_F(Schedules, WrittenSlotsReadBackAcrossProcesses) {
    auto set = corvaneParam(0x53, 0x8415, 3, 4);
    put16(set.data() + 8, 0xFFFF);  // delete the rebuild window of slot 5
    put16(set.data() + 10, 0);
    ASSERT_EQ(set.send(0), 0);
    set = corvaneParam(0x53, 0x8412, 4, 4);
    put16(set.data() + 8, 60);
    put16(set.data() + 10, 2);
    ASSERT_EQ(set.send(0), 0);
    // resetForTest drops the emulator's state, so the reads below come from what the writes stored
    // in the sandbox, as a fresh process would find it.
    vkemu::resetForTest(root.path());
    // Both words read back low byte first: 60 as 60, 0 and 2 as 2, 0.
    EXPECT_EQ(get(0, 0x8412, 4, 4), (std::vector<uint8_t>{60, 0, 2, 0}));
    EXPECT_EQ(get(0, 0x8415, 3, 4), (std::vector<uint8_t>{0xFF, 0xFF, 0, 0}));
    // Slot 2's rebuild window at id 3 keeps the scenario's Sat 23:59 and 4 hours, although id 4 of
    // the same slot was written.
    EXPECT_EQ(get(0, 0x8412, 3, 4), (std::vector<uint8_t>{0x5F, 0x27, 240, 0}));  // untouched
}

TEST_F(Schedules, BadTimetablesNameTheField) {
    // Each message must contain the JSON path of the bad field: a repeated slot is named at its
    // second entry, 10080 is one minute past the week's last, 10079, and a rebuild window with
    // hours but no start is named as a whole.
    struct Case {
        const char* schedule;
        const char* field;
    } cases[] = {
        {R"({"slots": [{"slot": 7}]})", "schedule.slots[0].slot"},
        {R"({"slots": [{"slot": 1}, {"slot": 1}]})", "schedule.slots[1].slot"},
        {R"({"verify_start": "Sun 24:00"})", "schedule.verify_start"},
        {R"({"verify_start": 10080})", "schedule.verify_start"},
        {R"({"rebuild_rate": 6})", "schedule.rebuild_rate"},
        {R"({"slots": [{"rebuild": {"hours": 2}}]})", "schedule.slots[0].rebuild"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.schedule);
        try {
            load(std::string(R"({"controllers": [{"host": 0, "family": 8, "schedule": )") +
                 c.schedule + "}]}");
            // Reached only if load accepts the timetable; a refusal throws ScenarioError and skips
            // this line.
            ADD_FAILURE() << "accepted";
        } catch (const vkemu::ScenarioError& e) {
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
        }
    }
}

// 0x06 with the port bitmap in bytes 8..39 and the mode in byte 6.
Corvane portScan(uint8_t byte1, uint8_t mode, std::initializer_list<int> ports) {
    // The command block starts at byte 640, so block byte n is b[640 + n]. Port p sets bit p % 8
    // of block byte 8 + p / 8: port 11 sets bit 3 of b[649], and port 255 sets the top bit of
    // b[679], block byte 39.
    Corvane req(0x108, 0);
    req.b[640] = 0x06;
    req.b[641] = byte1;
    req.b[646] = mode;
    for (int p : ports) req.b[648 + p / 8] |= static_cast<uint8_t>(1 << (p & 7));
    return req;
}

// Mode 1 switches detection off for the listed ports and mode 0 switches it back on, and each
// request changes only its own ports. Off for 0, 9 and 11, then on for 9, leaves 0 and 11 off;
// turning those two on removes the key rather than leaving an empty list.
TEST_F(Schedules, PortDetectionFollowsTheBitmap) {
    auto off = portScan(6, 1, {0, 9, 11});
    ASSERT_EQ(off.send(0), 0);
    ASSERT_EQ(off.firmwareStatus(), 0) << off.description();
    auto on = portScan(6, 0, {9});
    ASSERT_EQ(on.send(0), 0);
    vkemu::resetForTest(root.path());
    EXPECT_EQ(scenario()["controllers"][0]["auto_detect_off"], (nlohmann::json{0, 11}));
    auto allOn = portScan(6, 0, {0, 11});
    ASSERT_EQ(allOn.send(0), 0);
    EXPECT_FALSE(scenario()["controllers"][0].contains("auto_detect_off"));
    // SRL 33 takes the short form.
    auto old = portScan(3, 1, {3});
    ASSERT_EQ(old.send(1), 0);
    EXPECT_EQ(old.firmwareStatus(), 0) << old.description();
}

TEST_F(Schedules, MalformedPortScansAreRefused) {
    struct Case {
        const char* what;
        int host;
        Corvane req;
        uint16_t error;
    } cases[] = {
        {"short form at SRL 37", 0, portScan(3, 0, {1}), 0x0103},
        {"long form at SRL 33", 1, portScan(6, 0, {1}), 0x0103},
        {"mode 2", 0, portScan(6, 2, {1}), 0x01D0},
        {"port beyond the controller", 0, portScan(6, 1, {1, 12}), 0x010E},
        {"port 255", 1, portScan(3, 1, {255}), 0x010E},
    };
    // Not const, because send writes the reply into the request.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.req.send(c.host), 0);
        EXPECT_EQ(c.req.errorWord(), c.error);
    }
    // The refused mode-1 request also named port 1, which is valid; the absent key shows that a
    // refused request turns nothing off.
    EXPECT_FALSE(scenario()["controllers"][0].contains("auto_detect_off"));
}

}  // namespace
