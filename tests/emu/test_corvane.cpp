// The Corvane driver and firmware over the wire: control codes, parameter
// get and set by byte offset, validation of what arrives.
#include <sched.h>

#include <cerrno>

#include "emu/vk/machine.h"
#include "emu_test_util.h"

using namespace emutest;

namespace {

// Default scenario: host 0 family 4, host 1 family 7, host 2 Tarsis.
class CorvaneWire : public EmuTest {};

TEST_F(CorvaneWire, GetParamAnswersAtDataOffset8AndLeavesTheHeaderAsSent) {
    // Size 16 gives a buffer of 1536 + 24 bytes: the 8-byte parameter header, then the 16-byte
    // answer.
    auto req = corvaneParam(0x52, 0x402, 3, 16);
    Buf sent = req.b;
    ASSERT_EQ(req.send(0), 0);
    EXPECT_EQ(req.driverStatus(), 0u);
    EXPECT_EQ(req.firmwareStatus(), 0);
    EXPECT_EQ(text(req.data() + 8, 16), "4.06.00.024");
    // The parameter header must come back exactly as sent.
    EXPECT_TRUE(std::equal(sent.begin() + 1536, sent.begin() + 1544, req.b.begin() + 1536));
    // The emulator keeps the request as the caller sent it.
    EXPECT_EQ(vkemu::lastRequest(), 0x108u);
    EXPECT_EQ(vkemu::lastBuffer(), sent);
    // Read as little-endian words, 0x8402 is table 0x402 with bit 15 set, followed by id 3 and
    // size 0x10.
    EXPECT_EQ(Buf(sent.begin() + 1536, sent.begin() + 1544),
              (Buf{0x02, 0x84, 0x03, 0x00, 0x10, 0x00, 0x00, 0x00}));
}

TEST_F(CorvaneWire, DerivedParametersFollowTheScenario) {
    struct Case {
        int host;
        uint16_t table, id, size;
        uint64_t number;
        const char* text;
    } cases[] = {
        {0, 0x402, 8, 16, 0, "RX-4408"},
        {0, 0x402, 9, 20, 0, "L3200A06180117"},
        {0, 0x402, 10, 4, 134217728, nullptr},
        {0, 0x402, 11, 4, 30, nullptr},  // firmware SRL
        {0, 0x402, 14, 4, 5, nullptr},   // architecture id of family 4
        {1, 0x402, 14, 4, 7, nullptr},
        {1, 0x403, 26, 4, 0x1100, nullptr},  // bus word
        {0, 0x403, 3, 1, 8, nullptr},        // ports
        {0, 2, 2, 2, 8, nullptr},            // drives
        {0, 3, 2, 2, 2, nullptr},            // units
        {0, 0x200 + 4, 3, 40, 0, "VKD-S0500"},
        {0, 0x200 + 4, 11, 1, 1, nullptr},     // drive in unit 1
        {0, 0x200 + 6, 11, 1, 0xFF, nullptr},  // drive in no unit
        {0, 0x200 + 1, 23, 8, 1953525168, nullptr},
        {0, 0x200 + 9, 11, 1, 0xFF, nullptr},  // empty port
        {0, 0x402, 12, 8, 0, nullptr},         // defined, not described: zeros
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "host " << c.host << " table 0x" << std::hex << c.table
                                        << std::dec << " id " << c.id);
        auto req = corvaneParam(0x52, c.table, c.id, c.size);
        ASSERT_EQ(req.send(c.host), 0);
        ASSERT_EQ(req.firmwareStatus(), 0) << req.description();
        if (c.text) {
            EXPECT_EQ(text(req.data() + 8, c.size), c.text);
        } else {
            uint64_t v = 0;
            for (int i = c.size - 1; i >= 0; --i) v = v << 8 | req.data()[8 + i];
            EXPECT_EQ(v, c.number);
        }
    }
    // Table 2 id 3 gives one byte per port: 0xFF where a drive sits and 0 where none does.
    auto status = corvaneParam(0x52, 2, 3, 128);
    ASSERT_EQ(status.send(0), 0);
    EXPECT_EQ(status.data()[8 + 7], 0xFF);  // drive on port 7
    EXPECT_EQ(status.data()[8 + 8], 0x00);  // none on port 8
    auto units = corvaneParam(0x52, 3, 3, 32);
    ASSERT_EQ(units.send(0), 0);
    // Table 3 id 3 gives one byte per unit slot. The first two are 0xFF, matching the unit count
    // of 2 read above, and the third is 0.
    EXPECT_EQ(Buf(units.data() + 8, units.data() + 11), (Buf{0xFF, 0xFF, 0x00}));
}

TEST_F(CorvaneWire, FamilyShorthandGivesTheIdsTheHostSoftwareDecodes) {
    // Family rule: v = architecture id - 4; 0,1 -> 4; 2,3 -> 6 or 7 with bus bits 0x300;
    // 4,6 -> 8; 5 -> 9.
    for (int family : {4, 6, 7, 8, 9}) {
        SCOPED_TRACE(family);
        load(R"({"controllers": [{"host": 0, "family": )" + std::to_string(family) + "}]}");
        auto arch = corvaneParam(0x52, 0x402, 14, 4);
        auto bus = corvaneParam(0x52, 0x403, 26, 4);
        ASSERT_EQ(arch.send(0), 0);
        ASSERT_EQ(bus.send(0), 0);
        // Worked example: host 1 in the cases above has architecture id 7, so v = 3. Its bus word
        // 0x1100 masked with 0x300 is 0x100, which decodes as 7. An id of 5 gives v = 1 and
        // decodes as 4.
        int v = static_cast<int>(u32(arch.data() + 8)) - 4;
        int got = v <= 1 ? 4 : v <= 3 ? ((u32(bus.data() + 8) & 0x300) ? 7 : 6) : v == 5 ? 9 : 8;
        EXPECT_EQ(got, family);
    }
}

TEST_F(CorvaneWire, SetParamIsReadBackAndWrittenToTheScenario) {
    auto set = corvaneParam(0x53, 0x403, 10, 1);
    set.data()[8] = 1;
    ASSERT_EQ(set.send(0), 0);
    ASSERT_EQ(set.firmwareStatus(), 0);
    auto serial = corvaneParam(0x53, 0x402, 9, 20);
    // Ten characters are copied with no terminator; the rest of the 20-byte field is still zero
    // from construction.
    std::memcpy(serial.data() + 8, "NEW-SERIAL", 10);
    ASSERT_EQ(serial.send(1), 0);

    auto get = corvaneParam(0x52, 0x403, 10, 1);
    ASSERT_EQ(get.send(0), 0);
    EXPECT_EQ(get.data()[8], 1);
    auto other = corvaneParam(0x52, 0x403, 10, 1);  // the other controller is untouched
    ASSERT_EQ(other.send(1), 0);
    EXPECT_EQ(other.data()[8], 0);

    auto doc = scenario();
    // Set values are stored per controller under params, keyed by the table in hex and the id in
    // decimal.
    EXPECT_EQ(doc["controllers"][0]["params"]["0x403"]["10"], 1);
    EXPECT_EQ(doc["controllers"][1]["params"]["0x402"]["9"], "NEW-SERIAL");
}

TEST_F(CorvaneWire, UnknownParameterAnswers010C) {
    struct Case {
        uint16_t table, id, size;
    } cases[] = {{0x402, 99, 4}, {0x402, 0, 2}, {0x999, 1, 4}, {0x200 + 3, 34, 2}, {0x8006, 66, 1}};
    for (const Case& c : cases) {
        for (uint8_t op : {0x52, 0x53}) {
            SCOPED_TRACE(testing::Message()
                         << std::hex << int(op) << " " << c.table << "/" << c.id);
            auto req = corvaneParam(op, c.table, c.id, c.size);
            ASSERT_EQ(req.send(0), 0);
            // An unknown parameter is a firmware answer, not a driver failure, so the driver
            // status stays 0.
            EXPECT_EQ(req.driverStatus(), 0u);
            EXPECT_NE(req.firmwareStatus(), 0);
            EXPECT_EQ(req.errorWord(), 0x010C);
            EXPECT_EQ(req.description(), "Parameter index does not exist");
        }
    }
    // Refused SET_PARAM requests must not create a params entry in the scenario.
    EXPECT_FALSE(scenario()["controllers"][0].contains("params"));
}

TEST_F(CorvaneWire, ParameterOutsideTheSizeTableIsServedFromTheScenario) {
    load(R"({"controllers": [{"host": 0, "family": 7,
             "params": {"0x8006": {"64": 1, "65": {"hex": "0a0b"}}}}]})");
    auto online = corvaneParam(0x52, 0x8006, 64, 1);
    ASSERT_EQ(online.send(0), 0);
    EXPECT_EQ(online.firmwareStatus(), 0);
    EXPECT_EQ(online.data()[8], 1);
    auto code = corvaneParam(0x52, 0x8006, 65, 4);  // shorter value: zero-padded
    ASSERT_EQ(code.send(0), 0);
    // The stored hex "0a0b" fills the first two of the four requested bytes; the other two stay
    // zero.
    EXPECT_EQ(Buf(code.data() + 8, code.data() + 12), (Buf{0x0a, 0x0b, 0, 0}));
}

TEST_F(CorvaneWire, MalformedRequestsGetAFirmwareError) {
    struct Case {
        const char* what;
        void (*spoil)(emutest::Corvane&);
        uint16_t error;
    } cases[] = {
        {"byte 1 of a 64-bit host on i686", [](emutest::Corvane& c) { c.b[641] = 5; }, 0x0103},
        {"byte 1 zero", [](emutest::Corvane& c) { c.b[641] = 0; }, 0x0103},
        {"header size not 128", [](emutest::Corvane& c) { c.b[512 + 124] = 0; }, 0x0105},
        {"two parameter blocks", [](emutest::Corvane& c) { put16(&c.b[646], 2); }, 0x01D1},
        {"size field larger than L", [](emutest::Corvane& c) { put16(c.data() + 4, 17); }, 0x0103},
        {"unknown opcode", [](emutest::Corvane& c) { c.b[640] = 0xEE; }, 0x0101},
        {"table without bit 15", [](emutest::Corvane& c) { put16(c.data(), 0x0402); }, 0x010C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a valid GET_PARAM of table 0x402, id 3, size 16, and spoils one
        // field.
        auto req = corvaneParam(0x52, 0x402, 3, 16);
        c.spoil(req);
        ASSERT_EQ(req.send(0), 0);
        EXPECT_NE(req.firmwareStatus(), 0);
        EXPECT_EQ(req.errorWord(), c.error);
        EXPECT_EQ(req.data()[8], 0) << "no value on a refused request";
    }
    // A defined parameter read with another size: 0x010F.
    auto wrong = corvaneParam(0x52, 0x402, 3, 8);
    ASSERT_EQ(wrong.send(0), 0);
    EXPECT_EQ(wrong.errorWord(), 0x010F);
    // Lists and logs take the length the host asks for.
    auto list = corvaneParam(0x52, 0x300, 11, 40);
    ASSERT_EQ(list.send(0), 0);
    EXPECT_EQ(list.firmwareStatus(), 0);
    // A short buffer: L below the 8-byte parameter header.
    auto tiny = corvaneParam(0x52, 0x402, 3, 16);
    // An L of 4 leaves no room for the 8-byte parameter header.
    put32(&tiny.b[20], 4);
    ASSERT_EQ(tiny.send(0), 0);
    EXPECT_EQ(tiny.errorWord(), 0x0103);
}

TEST_F(CorvaneWire, DriverRefusesWhatIsNoCorvaneRequest) {
    auto unknown = corvaneParam(0x52, 0x402, 3, 16);
    // 0x10F is not a control code the driver accepts, so it answers ENOTTY.
    put32(&unknown.b[0], 0x10F);
    errno = 0;
    EXPECT_EQ(unknown.send(0), -1);
    EXPECT_EQ(errno, ENOTTY);

    auto mismatch = corvaneParam(0x52, 0x402, 3, 16);
    errno = 0;
    EXPECT_EQ(vkemu::ioctlHost(0, 0x101, mismatch.b.data()), -1);  // header says 0x108
    EXPECT_EQ(errno, EINVAL);

    Buf huge(1536, 0);
    put32(&huge[0], 0x108);
    put32(&huge[20], 0x7FFFFFFF);  // the driver refuses before touching the data
    errno = 0;
    EXPECT_EQ(vkemu::ioctlHost(0, 0x108, huge.data()), -1);
    EXPECT_EQ(errno, EINVAL);
    // A null buffer gives EFAULT, with errno set again by this call.
    EXPECT_EQ(vkemu::ioctlHost(0, 0x108, nullptr), -1);
    EXPECT_EQ(errno, EFAULT);
}

TEST_F(CorvaneWire, HostWordCountOfTheMachineDecidesByte1) {
    struct Case {
        const char* machine;
        uint8_t byte1;
        bool ok;
    } cases[] = {{"i686", 4, true},    {"i686", 5, false}, {"x86_64", 5, true},
                 {"x86_64", 4, false}, {"ppc64", 5, true}, {"i386", 4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.machine << " byte1 " << int(c.byte1));
        load(std::string(R"({"host": {"machine": ")") + c.machine +
             R"("}, "controllers": [{"host": 0, "family": 7}]})");
        for (uint8_t op : {0x52, 0x53}) {
            auto req = corvaneParam(op, 0x403, 10, 1, c.byte1);
            ASSERT_EQ(req.send(0), 0);
            EXPECT_EQ(req.firmwareStatus() == 0, c.ok);
        }
    }
}

TEST_F(CorvaneWire, CompatibilityRecordByOffset) {
    load(R"({"drivers": [{"prefix": "vka", "version": "2.26.08.006", "srl_low": 24, "srl_high": 37,
                          "reference": [36, 1, 5]},
                         {"prefix": "vkavm", "version": "2.26.08.007"}],
             "controllers": [{"host": 0, "family": 7}, {"host": 1, "prefix": "vkavm", "family": 8}]})");
    // Control code 0x101 with a 128-byte data region returns the compatibility record.
    emutest::Corvane req(0x101, 128);
    ASSERT_EQ(req.send(0), 0);
    ASSERT_EQ(req.firmwareStatus(), 0);
    const uint8_t* d = req.data();
    // The version text fills a field starting at 0. srl_high is at 38, srl_low at 44, and the
    // three reference words are at 50, 52 and 54.
    EXPECT_EQ(text(d, 38), "2.26.08.006");
    EXPECT_EQ(d[11], 0);
    EXPECT_EQ(u16(d + 38), 37);
    EXPECT_EQ(u16(d + 44), 24);
    EXPECT_EQ(u16(d + 50), 36);
    EXPECT_EQ(u16(d + 52), 1);
    EXPECT_EQ(u16(d + 54), 5);

    emutest::Corvane vm(0x101, 128);
    ASSERT_EQ(vm.send(1), 0);
    EXPECT_EQ(vm.data()[11], 'v');  // the virtual-machine driver

    emutest::Corvane shortRecord(0x101, 56);
    // A 56-byte data region is too short for the record and is refused with 0x0103.
    ASSERT_EQ(shortRecord.send(0), 0);
    EXPECT_EQ(shortRecord.errorWord(), 0x0103);
}

TEST_F(CorvaneWire, DriverLockTakenOnceReleasedOnce) {
    // 0x106 takes the lock with a millisecond timeout in the first data word; the result comes
    // back in the driver status.
    auto lock = [](uint32_t timeout) {
        emutest::Corvane c(0x106, 12);
        put32(c.data(), timeout);
        EXPECT_EQ(c.send(0), 0);
        return c.driverStatus();
    };
    auto unlock = [] {
        emutest::Corvane c(0x107, 12);
        EXPECT_EQ(c.send(0), 0);
        return c.driverStatus();
    };
    // The emulator's wall clock runs on until it has passed the lock's
    // timeout (a millisecond after it was taken).
    auto waitPastTheTimeout = [this] {
        int64_t since = -1;
        const nlohmann::json now = scenario();
        // since is the lock's start time as stored in host 0's scenario entry.
        for (const nlohmann::json& c : now["controllers"])
            if (c["host"] == 0) since = c["lock"]["since"].get<int64_t>();
        ASSERT_GE(since, 0);
        while (vkemu::wallMs() <= since + 1) sched_yield();
    };
    constexpr uint32_t kTenMinutes = 600000;  // no run comes near it
    EXPECT_FALSE(vkemu::driverLockHeld(0));
    EXPECT_EQ(lock(kTenMinutes), 0u);
    EXPECT_TRUE(vkemu::driverLockHeld(0));
    EXPECT_FALSE(vkemu::driverLockHeld(1));
    EXPECT_EQ(lock(kTenMinutes), 0x1002u);  // "Already locked"
    EXPECT_EQ(unlock(), 0u);
    EXPECT_FALSE(vkemu::driverLockHeld(0));
    EXPECT_EQ(unlock(), 0x1001u);  // "Not locked"

    // A lock runs out after its timeout.
    EXPECT_EQ(lock(1), 0u);
    waitPastTheTimeout();
    EXPECT_FALSE(vkemu::driverLockHeld(0));
    EXPECT_EQ(lock(0), 0u);  // 0: held until released
    waitPastTheTimeout();
    EXPECT_TRUE(vkemu::driverLockHeld(0));

    // A lock request with 8 data bytes instead of 12 is refused with 0x0103.
    emutest::Corvane wrong(0x106, 8);
    ASSERT_EQ(wrong.send(0), 0);
    EXPECT_EQ(wrong.errorWord(), 0x0103);
}

TEST_F(CorvaneWire, EventCodesAnswerNoMoreEvents) {
    for (uint32_t code : {0x102u, 0x103u, 0x104u, 0x105u}) {
        // Every event code gets a 112-byte data region; 0x1003 is the answer the test expects from
        // an empty queue.
        emutest::Corvane req(code, 112);
        ASSERT_EQ(req.send(1), 0);  // host 1 has an empty queue
        EXPECT_EQ(req.driverStatus(), 0x1003u);
    }
}

TEST_F(CorvaneWire, RequestLogKeepsTheLatestRequestsInOrder) {
    // Eight GET_PARAM requests for ids 2 to 9. Offset 1538 in each logged buffer is the id field
    // (data at 1536, id at +2).
    for (uint16_t id = 2; id <= 9; ++id) corvaneParam(0x52, 0x402, id, 16).send(0);
    auto log = vkemu::recentRequests();
    // The log holds exactly these eight requests, oldest first.
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(u16(&log.front().buffer[1538]), 2);
    EXPECT_EQ(u16(&log.back().buffer[1538]), 9);
    EXPECT_EQ(vkemu::ioctlCount(), 8u);
}

}  // namespace

namespace {

// Whatever arrives, the answer is an answer: random commands and data in
// buffers of exactly the size their length word gives (run under the
// sanitizer build, any read or write outside them fails the test).
TEST_F(CorvaneWire, RandomRequestsNeverCrashTheEmulator) {
    // Host 1 (family 3) receives the Tarsis-style requests below, and host 0 the Corvane ones.
    load(R"({"host": {"machine": "x86_64"}, "controllers": [{"host": 0, "family": 7},
             {"host": 1, "family": 3}]})");
    uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed makes every run send the same 3000
    // requests; the low 8 bits are dropped.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    const uint32_t codes[] = {0x101, 0x102, 0x106, 0x107, 0x108, 0x108, 0x108, 0x108};
    for (int i = 0; i < 3000; ++i) {
        uint32_t length = next() % 600;
        bool tarsis = i % 4 == 3;
        // Each buffer is exactly the header region plus length, so any access past L leaves the
        // allocation.
        Buf b((tarsis ? 1024 : 1536) + length);
        // Randomising starts at byte 24, so the Corvane code and length words are written by the
        // test, not by chance.
        for (size_t k = 24; k < b.size(); ++k) b[k] = static_cast<uint8_t>(next());
        unsigned long request;
        if (tarsis) {
            put32(&b[0], length);
            b[512] = static_cast<uint8_t>(i % 3 == 0 ? 0x52 : i % 3 == 1 ? 0x53 : next());
            // Tarsis opcode 0x5C goes with request 0x1C, and every other opcode with 0x1F.
            request = b[512] == 0x5C ? 0x1C : 0x1F;
        } else {
            // 0x108 takes four of the eight slots, so about half the Corvane requests are
            // parameter requests.
            request = codes[next() % 8];
            put32(&b[0], static_cast<uint32_t>(request));
            put32(&b[20], length);
            b[640] = static_cast<uint8_t>(i % 3 == 0 ? 0x52 : i % 3 == 1 ? 0x53 : next());
            // Every other request gets a valid header size, and one in five a size field equal to
            // L - 8, so some requests pass the early checks and reach deeper code.
            if (i % 2) b[512 + 124] = 128;
            if (i % 5 == 0 && length >= 8) put16(&b[1540], static_cast<uint16_t>(length - 8));
        }
        int rc = vkemu::ioctlHost(tarsis ? 1 : 0, request, b.data());
        // Only 0 or -1 are acceptable; any other return value fails the test.
        EXPECT_TRUE(rc == 0 || rc == -1);
    }
    // After all the random writes, the scenario must still serialise to valid JSON.
    EXPECT_NO_THROW(nlohmann::json::parse(vkemu::scenarioText()));
}

}  // namespace
