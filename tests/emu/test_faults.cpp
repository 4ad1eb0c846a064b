// Fault injection from the scenario: each knob, its filters, its count.
#include <fcntl.h>

#include <cerrno>

#include "emu_test_util.h"

using namespace emutest;

namespace {

// Each call loads a new machine: one controller on host 0, of family 7 unless told otherwise,
// carrying the given fault list.
class Faults : public EmuTest {
  protected:
    void withFaults(const std::string& faults, int family = 7) {
        load(R"({"controllers": [{"host": 0, "family": )" + std::to_string(family) +
             R"(, "faults": )" + faults + "}]}");
    }
};

// What one GET of 0x402/3 came back with.
std::string outcome(emutest::Corvane& req, int rc) {
    // The first non-ok layer decides: a failed send, then the driver status, then the firmware
    // status. A firmware failure is reported by its error word, not by its status byte.
    if (rc != 0) return "errno " + std::to_string(errno);
    if (req.driverStatus()) return "driver " + std::to_string(req.driverStatus());
    if (req.firmwareStatus()) return "firmware " + std::to_string(req.errorWord());
    return "ok";
}

// Worked outcomes: busy defaults to errno 16 and fires for its count. An errno entry with no count
// fires on every request. A param fault answers 268 (0x010C) only for its own table, id and op. A
// skip of 1 lets the first GET through. A code or opcode filter that does not match the GET never
// fires. Two entries fire one after the other, each for its own count.
TEST_F(Faults, EachKnobAnswersItsWayForItsCount) {
    struct Case {
        const char* faults;
        std::vector<std::string> outcomes;  // of consecutive GETs of 0x402/3
    } cases[] = {
        {R"([{"type": "busy", "count": 2}])", {"errno 16", "errno 16", "ok"}},
        {R"([{"type": "busy", "errno": "ENOMEM", "count": 1}])", {"errno 12", "ok"}},
        {R"([{"type": "errno", "errno": 22}])", {"errno 22", "errno 22", "errno 22"}},
        {R"([{"type": "driver_status", "status": 4100, "count": 1}])", {"driver 4100", "ok"}},
        {R"([{"type": "firmware_error", "error": "0x0234", "count": 1}])", {"firmware 564", "ok"}},
        {R"([{"type": "param", "table": "0x402", "id": 3}])", {"firmware 268", "firmware 268"}},
        {R"([{"type": "param", "table": "0x402", "id": 4}])", {"ok", "ok"}},
        {R"([{"type": "param", "table": "0x402", "id": 3, "op": "set"}])", {"ok", "ok"}},
        {R"([{"type": "errno", "errno": 5, "skip": 1, "count": 1}])", {"ok", "errno 5", "ok"}},
        {R"([{"type": "errno", "errno": 5, "code": "0x106"}])", {"ok", "ok"}},
        {R"([{"type": "firmware_error", "error": 1, "opcode": "0x53"}])", {"ok"}},
        {R"([{"type": "busy", "count": 1}, {"type": "errno", "errno": 22, "count": 1}])",
         {"errno 16", "errno 22", "ok"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults);
        withFaults(c.faults);
        std::vector<std::string> got;
        for (size_t i = 0; i < c.outcomes.size(); ++i) {
            auto req = corvaneParam(0x52, 0x402, 3, 16);
            // errno is cleared first so that outcome() never reports a value left over from an
            // earlier call.
            errno = 0;
            int rc = req.send(0);
            got.push_back(outcome(req, rc));
        }
        EXPECT_EQ(got, c.outcomes);
    }
}

TEST_F(Faults, FiredFaultsAreCountedInTheScenario) {
    // Only the busy entry fires on the first send. Its count drops from 3 to 2, and the errno
    // entry's skip stays at 2.
    withFaults(R"([{"type": "busy", "count": 3}, {"type": "errno", "errno": 5, "skip": 2}])");
    auto req = corvaneParam(0x52, 0x402, 3, 16);
    req.send(0);
    auto doc = scenario();
    EXPECT_EQ(doc["controllers"][0]["faults"][0]["count"], 2);
    EXPECT_EQ(doc["controllers"][0]["faults"][1]["skip"], 2);
    req.send(0);
    // The third firing spends busy's count, and the scenario removes that entry, leaving only the
    // errno entry.
    req.send(0);  // busy runs out: the entry goes
    doc = scenario();
    ASSERT_EQ(doc["controllers"][0]["faults"].size(), 1u);
    EXPECT_EQ(doc["controllers"][0]["faults"][0]["type"], "errno");
}

TEST_F(Faults, DriverStatusLeavesRegionAndDataAsSent) {
    withFaults(R"([{"type": "driver_status", "status": "0x1004"}])");
    auto req = corvaneParam(0x52, 0x402, 3, 16);
    Buf sent = req.b;
    ASSERT_EQ(req.send(0), 0);
    EXPECT_EQ(req.driverStatus(), 0x1004u);
    // Everything from byte 8 on comes back byte for byte as sent. Only the driver status differs.
    EXPECT_TRUE(std::equal(sent.begin() + 8, sent.end(), req.b.begin() + 8));
}

TEST_F(Faults, FirmwareErrorCarriesWordDescriptionAndText) {
    withFaults(R"([{"type": "firmware_error", "error": "0x0234", "text": "chunk 2", "status": 3},
                   {"type": "param", "table": "0x403", "id": 10, "error": "0x010B",
                    "description": "no such table"}])");
    auto req = corvaneParam(0x52, 0x402, 3, 16);
    ASSERT_EQ(req.send(0), 0);
    // The status byte comes from the entry's "status". The description is the text for word
    // 0x0234, and "text" becomes the second text.
    EXPECT_EQ(req.firmwareStatus(), 3);
    EXPECT_EQ(req.errorWord(), 0x0234);
    EXPECT_EQ(req.description(), "Binary image checksum error detected");
    EXPECT_EQ(req.secondText(), "chunk 2");

    withFaults(R"([{"type": "param", "table": "0x403", "id": 10, "error": "0x010B",
                    "description": "no such table"}])");
    auto set = corvaneParam(0x53, 0x403, 10, 1);
    ASSERT_EQ(set.send(0), 0);
    EXPECT_EQ(set.errorWord(), 0x010B);
    EXPECT_EQ(set.description(), "no such table");
    // The param fault matches the SET, so the value is never stored and no params key appears.
    EXPECT_FALSE(scenario()["controllers"][0].contains("params")) << "refused SET changed nothing";

    // Texts longer than the header has room for are cut, never overrun.
    withFaults(R"([{"type": "firmware_error", "error": 1, "description": ")" +
               std::string(200, 'd') + R"(", "text": ")" + std::string(200, 't') + R"("}])");
    auto longer = corvaneParam(0x52, 0x402, 3, 16);
    ASSERT_EQ(longer.send(0), 0);
    // Byte 512 + 124 is the header-size byte. It must still read 128 after the long texts.
    EXPECT_EQ(longer.b[512 + 124], 128) << "header size byte intact";
    EXPECT_EQ(longer.description().size() + longer.secondText().size() + 2, 98u);
}

TEST_F(Faults, ReplyFaultsSpoilTheAnswerAfterTheWorkIsDone) {
    // Short: nothing of the answer comes back, the value area stays as sent.
    withFaults(R"([{"type": "reply", "count": 1}])");
    auto get = corvaneParam(0x52, 0x402, 3, 16);
    std::fill(get.data() + 8, get.data() + 24, 0x5A);
    Buf sent = get.b;
    ASSERT_EQ(get.send(0), 0);
    EXPECT_EQ(get.firmwareStatus(), 0);
    // With a short reply, nothing from byte 1536 on is written back. The second send, after the
    // count is spent, does change those bytes.
    EXPECT_TRUE(std::equal(sent.begin() + 1536, sent.end(), get.b.begin() + 1536));
    ASSERT_EQ(get.send(0), 0);
    EXPECT_FALSE(std::equal(sent.begin() + 1536, sent.end(), get.b.begin() + 1536))
        << "the count ran out: the answer comes back";

    // Malformed: the header of the answer kept, its value one repeated byte.
    withFaults(R"([{"type": "reply", "bytes": 8, "fill": 255, "opcode": "0x52"}])");
    auto filled = corvaneParam(0x52, 0x402, 3, 16);
    ASSERT_EQ(filled.send(0), 0);
    // The first 8 bytes are the real answer, which repeats the id 3 at offset 2. The value bytes
    // after them are the fill byte 255.
    EXPECT_EQ(u16(filled.data() + 2), 3u) << "the kept bytes are the answer's";
    EXPECT_TRUE(
        std::all_of(filled.data() + 8, filled.data() + 24, [](uint8_t b) { return b == 255; }));

    // A SET under a reply fault still changes the controller.
    withFaults(R"([{"type": "reply", "fill": 0}])");
    auto set = corvaneParam(0x53, 0x403, 10, 1);
    set.data()[8] = 1;
    ASSERT_EQ(set.send(0), 0);
    // The fault spoils only the reply. The SET still stores its value, so the params key appears.
    EXPECT_TRUE(scenario()["controllers"][0].contains("params"));
}

TEST_F(Faults, LockRefusedTenTimesThenGranted) {
    withFaults(R"([{"type": "lock_refused", "count": 10}])");
    for (int i = 0; i < 11; ++i) {
        emutest::Corvane lock(0x106, 12);
        put32(lock.data(), 600000);  // ten minutes: no run comes near it
        ASSERT_EQ(lock.send(0), 0);
        // The first ten attempts get driver status 0x1002 and the eleventh is granted.
        EXPECT_EQ(lock.driverStatus(), i < 10 ? 0x1002u : 0u) << "attempt " << i;
    }
    EXPECT_TRUE(vkemu::driverLockHeld(0));
    auto get = corvaneParam(0x52, 0x402, 3, 16);  // other codes unaffected
    ASSERT_EQ(get.send(0), 0);
    EXPECT_EQ(get.driverStatus(), 0u);
}

// On a Tarsis controller the fault shows up in error() as a single word. The param fault answers
// 0x16C1 there, and a count of 1 leaves the third request clean.
TEST_F(Faults, TarsisFirmwareErrorIsFlagsAndStatus) {
    load(R"({"controllers": [{"host": 2, "family": 3, "faults": [
             {"type": "firmware_error", "error": "0x02C6", "count": 1},
             {"type": "param", "table": "0x402", "id": 8}]}]})");
    auto req = tarsisParam(0x52, 0x402, 3, 16);
    ASSERT_EQ(req.send(2), 0);
    EXPECT_EQ(req.error(), 0x02C6);
    auto model = tarsisParam(0x52, 0x402, 8, 16);
    ASSERT_EQ(model.send(2), 0);
    EXPECT_EQ(model.error(), 0x16C1);
    auto again = tarsisParam(0x52, 0x402, 3, 16);
    ASSERT_EQ(again.send(2), 0);
    EXPECT_EQ(again.error(), 0);
}

TEST_F(Faults, NodeThatDoesNotOpenAndDriverNotLoaded) {
    load(R"({"controllers": [{"host": 0, "family": 7, "faults": [{"type": "open", "count": 1}]},
                             {"host": 1, "family": 7, "faults": [{"type": "open", "errno": "EIO"}]}],
             "devices": {"/dev/vka0": {"type": "char", "major": 254, "minor": 0},
                         "/dev/vka1": {"type": "char", "major": 254, "minor": 1}}})");
    vkemu::OpenResult r;
    errno = 0;
    // An open fault without an errno answers ENXIO. The second open succeeds because the count of
    // 1 is spent.
    EXPECT_EQ(vkemu::emuOpen("/dev/vka0", O_RDWR, r), -1);
    EXPECT_EQ(errno, ENXIO);
    EXPECT_EQ(vkemu::emuOpen("/dev/vka0", O_RDWR, r), 0) << "count 1 is spent";
    for (int i = 0; i < 2; ++i) {
        // With no count the EIO fault fires on every open.
        EXPECT_EQ(vkemu::emuOpen("/dev/vka1", O_RDWR, r), -1);
        EXPECT_EQ(errno, EIO);
    }

    // When the driver is not loaded, opening the node answers ENXIO and a request answers ENODEV.
    load(R"({"drivers": [{"prefix": "vka", "loaded": false}],
             "controllers": [{"host": 0, "family": 7}],
             "devices": {"/dev/vka0": {"type": "char", "major": 254, "minor": 0}}})");
    EXPECT_EQ(vkemu::emuOpen("/dev/vka0", O_RDWR, r), -1);
    EXPECT_EQ(errno, ENXIO);
    auto req = corvaneParam(0x52, 0x402, 3, 16);
    EXPECT_EQ(req.send(0), -1);
    EXPECT_EQ(errno, ENODEV);
}

TEST_F(Faults, BadFaultEntriesAreRefusedWithTheirPlace) {
    struct Case {
        const char* faults;
        const char* mentions;
    } cases[] = {
        {R"([{"type": "smoke"}])", "faults[0].type"},
        {R"([{"type": "errno"}])", "faults[0]"},
        {R"([{"type": "busy"}, {"type": "param", "table": 2}])", "faults[1]"},
        {R"([{"type": "busy", "count": 0}])", "faults[0].count"},
        {R"([{"type": "errno", "errno": "EWHAT"}])", "faults[0].errno"},
        {R"([{"type": "param", "table": 2, "id": 3, "op": "put"}])", "faults[0].op"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults);
        try {
            withFaults(c.faults);
            // Reached only when the load did not throw.
            ADD_FAILURE() << "accepted";
        } catch (const vkemu::ScenarioError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
}

}  // namespace
