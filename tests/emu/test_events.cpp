// The event queue on control codes 0x102-0x105 and host events posted with
// firmware command 0x5B, by byte offset.
#include <algorithm>
#include <cstring>
#include <set>

#include "emu_test_util.h"

using namespace emutest;

namespace {

// Fixture machine: host 0 holds three events and host 1 holds none. The tests below find the third
// event, which is loaded without a sequence, as id 8, one past the 7 before it.
class Events : public EmuTest {
  protected:
    void SetUp() override {
        EmuTest::SetUp();
        // Severity is given as a name or as a number. The records read back show "error" as byte 1
        // and "warning" as byte 2.
        load(R"({"controllers": [
          {"host": 0, "family": 7, "events": [
            {"sequence": 5, "time": 1000, "code": 9, "severity": "error", "parameter": "port=3",
             "description": "Drive timeout", "byte11": 7, "byte12": 8},
            {"sequence": 7, "time": 2000, "code": 2, "severity": "warning"},
            {"time": 3000, "code": 85, "severity": 4, "parameter": "x"}]},
          {"host": 1, "family": 8}]})");
    }
    // Sends one event request; the sequence id found, or 0 for "no more events".
    uint32_t walk(int host, uint32_t code, uint32_t ref) {
        // The 112-byte area holds the record, as the tests read it: id at 0, time at 4, code at 8,
        // severity at 10, the raw bytes 11 to 13, and texts from 14 up to byte 111.
        Corvane req(code, 112);
        put32(req.data(), ref);
        EXPECT_EQ(req.send(host), 0);
        EXPECT_EQ(req.firmwareStatus(), 0);
        // The request is copied before its status is checked, so a test can read the last answer
        // even when it was "no more events".
        last = req;
        // Driver status 0x1003 is the "no more events" answer. It becomes 0, which the loops below
        // use as their end.
        if (req.driverStatus() == 0x1003) return 0;
        EXPECT_EQ(req.driverStatus(), 0u);
        return u32(req.data());
    }
    // Holds the most recent request that walk sent. It starts as an empty Corvane(0, 0) until the
    // first walk.
    Corvane last{0, 0};
};

// The ref does not have to be an id in the queue. Next from 6 finds 7, the first id above it.
// Previous from 6 finds 5, the first id below it. Next from 0 finds the oldest event and previous
// from 0xFFFFFFFF finds the newest. Past either end the answer is 0.
TEST_F(Events, TheFourDirectionsWalkTheQueueBySequenceId) {
    struct Case {
        uint32_t code, ref, found;
    } cases[] = {
        {kOldest, 0, 5},   {kNewest, 0, 8},   {kNext, 0, 5},     {kNext, 5, 7},
        {kNext, 6, 7},     {kNext, 8, 0},     {kNext, 99, 0},    {kPrevious, 8, 7},
        {kPrevious, 6, 5}, {kPrevious, 5, 0}, {kPrevious, 0, 0}, {kPrevious, 0xFFFFFFFF, 8},
    };
    for (const Case& c : cases) {
        // The control code is shown in hex, matching how the constants are written.
        SCOPED_TRACE(testing::Message() << std::hex << "code 0x" << c.code << " ref " << c.ref);
        EXPECT_EQ(walk(0, c.code, c.ref), c.found);
    }
    // An empty queue answers every direction with "no more events".
    for (uint32_t code : {kOldest, kNewest, kNext, kPrevious}) EXPECT_EQ(walk(1, code, 1), 0u);
}

TEST_F(Events, TheDriverEventCarriesTheRecordByOffset) {
    ASSERT_EQ(walk(0, kOldest, 0), 5u);
    const uint8_t* d = last.data();
    EXPECT_EQ(u32(d + 4), 1000u);
    EXPECT_EQ(u16(d + 8), 9);
    // The severity name "error" was loaded and comes back as the number 1.
    EXPECT_EQ(d[10], 1);  // error
    EXPECT_EQ(d[11], 7);
    EXPECT_EQ(d[12], 8);
    EXPECT_EQ(d[13], 0);
    EXPECT_EQ(text(d + 14, 98), "port=3");
    // "port=3" is 6 bytes plus its NUL, so the description starts at 14 + 7 = 21. That leaves 112
    // - 21 = 91 bytes.
    EXPECT_EQ(text(d + 14 + 7, 91), "Drive timeout");  // right after the parameter's NUL
    ASSERT_EQ(walk(0, kNext, 5), 7u);
    EXPECT_EQ(last.data()[10], 2);
    // An event loaded without texts leaves the whole text area, bytes 14 to 111, zeroed.
    EXPECT_TRUE(std::all_of(last.data() + 14, last.data() + 112, [](uint8_t b) { return !b; }));
}

TEST_F(Events, TextsStayInsideTheRecordUnlessWrittenRaw) {
    // The 98-byte area from 14 to 111 is too short for 120 bytes. The parameter is cut to 97 bytes
    // so that byte 111 stays a NUL.
    std::string p120(120, 'p'), d60(60, 'd'), raw98(98, 'r');
    load(R"({"controllers": [{"host": 0, "family": 7, "events": [
        {"parameter": ")" +
         p120 + R"(", "description": "lost"},
        {"parameter": ")" +
         std::string(40, 'q') + R"(", "description": ")" + d60 + R"("},
        {"text_area": ")" +
         raw98 + R"("}]}]})");
    ASSERT_EQ(walk(0, kOldest, 0), 1u);
    EXPECT_EQ(text(last.data() + 14, 98), std::string(97, 'p'));
    EXPECT_EQ(last.data()[111], 0);
    ASSERT_EQ(walk(0, kNext, 1), 2u);
    // 40 'q' bytes plus a NUL put the description at 14 + 41 = 55. That leaves 57 bytes, so 56 'd'
    // bytes fit before the closing NUL.
    EXPECT_EQ(text(last.data() + 14 + 41, 57), std::string(56, 'd'));  // cut, still terminated
    EXPECT_EQ(last.data()[111], 0);
    ASSERT_EQ(walk(0, kNext, 2), 3u);
    // A raw text_area is copied as given. All 98 bytes are used and no NUL is added.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(last.data() + 14), 98), raw98);
}

TEST_F(Events, MalformedQueuesAndRequestsAreRefused) {
    // Refused loads, in order: a duplicate sequence, an unknown severity name, a code above 16
    // bits, and events that are not an array.
    for (const char* bad : {R"([{"sequence": 4}, {"sequence": 4}])", R"([{"severity": "loud"}])",
                            R"([{"code": 70000}])", R"({"code": 1})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(load(std::string(R"({"controllers": [{"host": 0, "family": 7, "events": )") +
                          bad + "}]}"),
                     vkemu::ScenarioError);
    }
    // The data area is 100 bytes, shorter than the 112-byte record. The call itself succeeds, and
    // the refusal comes back as error word 0x0103.
    Corvane shortReq(kOldest, 100);
    ASSERT_EQ(shortReq.send(0), 0);
    EXPECT_EQ(shortReq.errorWord(), 0x0103);
}

// A 128-byte host event record as the host builds it.
Corvane hostEvent(uint8_t byte1, uint8_t source, const std::string& first,
                  const std::string& second) {
    // Byte 640 holds the firmware opcode, 641 the byte that the malformed cases tie to the host's
    // width, and 646 a count that must be 1.
    Corvane req(0x108, 128);
    req.b[640] = 0x5B;
    req.b[641] = byte1;
    put16(&req.b[646], 1);
    uint8_t* r = req.data();
    // These two bytes open the sense that the scenario records in hex, "f1...75".
    r[0] = 0xF1;
    r[7] = 0x75;
    // The 16-bit value at 18 is recorded as "value". The one at 22 comes back as the event's code.
    put16(r + 18, 0x1234);
    put16(r + 22, 0x55);
    r[24] = source;
    r[25] = 2;
    // Both texts are joined with a NUL and cut to the 98 bytes from 26 to 123.
    std::string area = first + '\0' + second;
    std::memcpy(r + 26, area.data(), std::min<size_t>(area.size(), 98));
    // A header size of 128 and a sense length of 0x12. Changing either is refused with 0x0105.
    r[124] = 0x80;
    r[127] = 0x12;
    return req;
}

TEST_F(Events, HostEventJoinsTheQueueAndOutlivesTheProcess) {
    auto post = hostEvent(2, 0x32, "from host", "details");
    ASSERT_EQ(post.send(0), 0);
    ASSERT_EQ(post.firmwareStatus(), 0) << post.description();
    // The reset reloads the scenario from the file. So the event is found only if the post wrote
    // it back.
    vkemu::resetForTest(root.path());  // the next process
    // The posted event takes id 9, one past the newest loaded id, 8.
    ASSERT_EQ(walk(0, kNewest, 0), 9u);
    EXPECT_EQ(u16(last.data() + 8), 0x55);
    EXPECT_EQ(last.data()[10], 2);
    EXPECT_EQ(text(last.data() + 14, 98), "from host");
    // "from host" is 9 bytes plus its NUL, so the second text starts at 14 + 10 = 24.
    EXPECT_EQ(text(last.data() + 24, 88), "details");
    // The posted entry is the fourth in the list. It keeps a recorded source rather than the raw
    // byte: 0x32 became 2 here and 0x40 became 128 below.
    auto posted = scenario()["controllers"][0]["events"][3]["posted"];
    EXPECT_EQ(posted["source"], 2);
    EXPECT_EQ(posted["value"], 0x1234);
    EXPECT_EQ(posted["sense"].get<std::string>().substr(0, 16), "f100000000000075");

    // Two full-length texts: the description area holds what fits, terminated.
    auto full = hostEvent(2, 0x40, std::string(96, 'a'), std::string(98, 'b'));
    ASSERT_EQ(full.send(0), 0);
    ASSERT_EQ(walk(0, kNewest, 0), 10u);
    EXPECT_EQ(text(last.data() + 14, 98), std::string(96, 'a'));
    // 96 'a' bytes and a NUL take 97 of the 98 bytes. Byte 111, the last one, stays a NUL.
    EXPECT_EQ(text(last.data() + 14 + 97, 1), "");
    EXPECT_EQ(scenario()["controllers"][0]["events"][4]["posted"]["source"], 128);
}

// This used to abort the process: the write-back threw on the text from
// inside a destructor, and the event was lost.
TEST_F(Events, HostEventTextsThatAreNotUtf8AreKeptByteForByte) {
    auto post = hostEvent(2, 0x32, "caf\xe9", "\xff\xfe ok");
    ASSERT_EQ(post.send(0), 0);
    EXPECT_EQ(post.firmwareStatus(), 0) << post.description();
    vkemu::resetForTest(root.path());  // the next process reads the file
    ASSERT_EQ(walk(0, kNewest, 0), 9u);
    EXPECT_EQ(text(last.data() + 14, 98), "caf\xe9");
    // The first text is 4 bytes plus its NUL, so the second starts at 14 + 5 = 19.
    EXPECT_EQ(text(last.data() + 19, 93), "\xff\xfe ok");
}

// The ids end at 4294967295: a host event posted then is not queued. It
// used to join the queue as id 0, which no load takes: the machine written
// back was unusable.
TEST_F(Events, NoHostEventJoinsAQueueAtTheEndOfItsIds) {
    // The second event takes the id after 4294967294, which is 0xFFFFFFFF, the last one. The host
    // event below finds no id left.
    load(R"({"controllers": [{"host": 0, "family": 7, "events": [
        {"sequence": 4294967294, "code": 1}, {"code": 2}]}]})");
    auto post = hostEvent(2, 0x32, "from host", "");
    ASSERT_EQ(post.send(0), 0);
    // The post is answered without error even though nothing joins the queue.
    EXPECT_EQ(post.firmwareStatus(), 0) << post.description();
    vkemu::resetForTest(root.path());  // the next process loads what was written
    EXPECT_EQ(walk(0, kNewest, 0), 0xFFFFFFFFu);
    EXPECT_EQ(u16(last.data() + 8), 2);
    // The scenario still holds the two loaded events and no third.
    EXPECT_EQ(scenario()["controllers"][0]["events"].size(), 2u);
}

TEST_F(Events, MalformedHostEventsAreRefused) {
    struct Case {
        const char* what;
        void (*spoil)(Corvane&);
        uint16_t error;
    } cases[] = {
        {"byte 1 of a 64-bit host", [](Corvane& r) { r.b[641] = 3; }, 0x0103},
        {"unknown source", [](Corvane& r) { r.data()[24] = 0x34; }, 0x01D0},
        {"source without group", [](Corvane& r) { r.data()[24] = 0x02; }, 0x01D0},
        {"header size", [](Corvane& r) { r.data()[124] = 0x40; }, 0x0105},
        {"sense length", [](Corvane& r) { r.data()[127] = 0; }, 0x0105},
        {"count", [](Corvane& r) { put16(&r.b[646], 2); }, 0x01D1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto req = hostEvent(2, 0x31, "t", "");
        c.spoil(req);
        ASSERT_EQ(req.send(0), 0);
        EXPECT_EQ(req.errorWord(), c.error);
    }
    // Each refused post leaves the newest id at 8.
    EXPECT_EQ(walk(0, kNewest, 0), 8u);  // nothing joined the queue

    // With the host machine given as x86_64, byte 1 = 3 is accepted. The new controller's empty
    // queue gives the post id 1.
    load(R"({"host": {"machine": "x86_64"}, "controllers": [{"host": 0, "family": 7}]})");
    auto wide = hostEvent(3, 0x30, "t", "");
    ASSERT_EQ(wide.send(0), 0);
    EXPECT_EQ(wide.firmwareStatus(), 0);
    EXPECT_EQ(walk(0, kOldest, 0), 1u);
}

TEST_F(Events, DefaultMachineHasEventsOfEverySeverity) {
    vkemu::loadScenarioText(vkemu::defaultScenarioText());
    std::set<uint8_t> severities;
    int count = 0;
    // Walks from the oldest id with next until the answer is 0, counting the events and collecting
    // severity byte 10 of each.
    for (uint32_t seq = walk(0, kOldest, 0); seq; seq = walk(0, kNext, seq), ++count)
        severities.insert(last.data()[10]);
    EXPECT_GE(count, 4);
    EXPECT_EQ(severities, (std::set<uint8_t>{1, 2, 3, 4}));
}

}  // namespace
