// The battery backup unit: table 0x8006 derived from the scenario's battery,
// and the firmware commands 0x1E and 0x1F.
#include "emu_test_util.h"

using namespace emutest;

namespace {

class Battery : public EmuTest {
  protected:
    void SetUp() override {
        EmuTest::SetUp();
        // Three family-7 controllers: host 0 has a fully described battery module, host 1 has
        // none, and host 2 has a module whose battery is absent, not ready and disabled.
        load(R"({"controllers": [
          {"host": 0, "family": 7, "battery": {
             "serial": "BB00012345", "firmware": "BBU 1.04", "bootloader": "BL 1.00",
             "model": "BB-100", "installed": "14-Mar-2013", "last_test": "02-Jun-2014",
             "pcb": 3, "capacity_hours": 72, "celsius": -5, "status": "charging",
             "voltage": "too-low", "temperature": "high", "status_bits": "0x4800"}},
          {"host": 1, "family": 7},
          {"host": 2, "family": 7, "battery": {"battery": false, "ready": false,
                                                "enabled": false}}]})");
    }
    // Reads one parameter of table 0x8006 with GET_PARAM (0x52). The send must succeed whatever
    // the firmware answers.
    Corvane get(int host, uint16_t id, uint16_t size) {
        auto req = corvaneParam(0x52, 0x8006, id, size);
        EXPECT_EQ(req.send(host), 0);
        return req;
    }
    // The answer starts after the 8-byte parameter header and is little-endian. Bytes are folded
    // from the highest index down, so bytes {0x00, 0x48} with size 2 give 0x4800.
    uint64_t number(int host, uint16_t id, uint16_t size) {
        auto req = get(host, id, size);
        EXPECT_EQ(req.firmwareStatus(), 0) << "id " << id << ": " << req.description();
        uint64_t v = 0;
        for (int i = size - 1; i >= 0; --i) v = v << 8 | req.data()[8 + i];
        return v;
    }
    // Builds a firmware command with no data. 640 is offset 128 of the command region at 512, so
    // the opcode sits at 640, byte 1 at 641, word 6 at 646 and word 12 at 652.
    Corvane command(uint8_t opcode, uint8_t byte1, uint16_t word6, uint32_t word12) {
        Corvane req(0x108, 0);
        req.b[640] = opcode;
        req.b[641] = byte1;
        put16(&req.b[646], word6);
        put32(&req.b[652], word12);
        return req;
    }
};

TEST_F(Battery, TableFollowsTheDescription) {
    // module, battery, ready; voltage 3 in bits 4-6, temperature 2 in bits 8-10; bits 11 and 14
    EXPECT_EQ(number(0, 2, 4), 0xC0000000u | 0x08 | 3 << 4 | 2 << 8 | 0x4800);
    struct Case {
        uint16_t id, size;
        uint64_t value;
    } numbers[] = {{6, 1, 3}, {10, 1, 72}, {18, 1, 0xFB}, {64, 1, 1}, {65, 1, 4}};
    for (const Case& c : numbers) EXPECT_EQ(number(0, c.id, c.size), c.value) << "id " << c.id;
    struct Text {
        uint16_t id, size;
        const char* value;
    } texts[] = {{3, 20, "BB00012345"}, {4, 16, "BBU 1.04"},    {5, 16, "BL 1.00"},
                 {7, 32, "BB-100"},     {8, 12, "14-Mar-2013"}, {9, 12, "02-Jun-2014"}};
    // Text fields come back in fixed sizes; text() cuts each at the first zero byte.
    for (const Text& t : texts) {
        auto req = get(0, t.id, t.size);
        EXPECT_EQ(text(req.data() + 8, t.size), t.value) << "id " << t.id;
    }
    // Without a module: an empty status word, switched on, no status code.
    EXPECT_EQ(number(1, 2, 4), 0u);
    EXPECT_EQ(number(1, 64, 1), 1u);
    // Without a module, the status code is refused with error word 0x010C instead of a value.
    EXPECT_EQ(get(1, 65, 1).errorWord(), 0x010C);
    // A module without battery, not ready, switched off.
    EXPECT_EQ(number(2, 2, 4), 0x80000000u);
    EXPECT_EQ(number(2, 64, 1), 0u);
}

TEST_F(Battery, SwitchingOnIsAParameterWrite) {
    auto on = corvaneParam(0x53, 0x8006, 64, 1);
    on.data()[8] = 1;
    ASSERT_EQ(on.send(2), 0);
    ASSERT_EQ(on.firmwareStatus(), 0) << on.description();
    // Restarting the emulator on the same sandbox makes the read below check that the switch
    // outlived the reset.
    vkemu::resetForTest(root.path());
    EXPECT_EQ(number(2, 64, 1), 1u);
}

TEST_F(Battery, CapacityTestStartsOnceAndIsRemembered) {
    auto quiet = command(0x1E, 2, 0, 0);  // the request without a test
    ASSERT_EQ(quiet.send(0), 0);
    EXPECT_EQ(quiet.firmwareStatus(), 0);
    // The request without a test leaves the code at 4, the value reported for host 0's "charging"
    // battery.
    EXPECT_EQ(number(0, 65, 1), 4u);
    auto test = command(0x1E, 2, 1, 0);
    ASSERT_EQ(test.send(0), 0);
    EXPECT_EQ(test.firmwareStatus(), 0) << test.description();
    vkemu::resetForTest(root.path());
    EXPECT_EQ(number(0, 65, 1), 3u);  // testing
    EXPECT_EQ(scenario()["controllers"][0]["battery"]["status"], "testing");
    // With the module present, command 0x1F with byte 1 = 5, word 6 = 24 and word 12 = 1 is
    // accepted.
    auto r24 = command(0x1F, 5, 24, 1);
    ASSERT_EQ(r24.send(0), 0);
    EXPECT_EQ(r24.firmwareStatus(), 0) << r24.description();
}

TEST_F(Battery, MalformedCommandsAreRefused) {
    struct Case {
        const char* what;
        int host;
        uint8_t opcode, byte1;
        uint16_t word6;
        uint32_t word12, length;
        uint16_t error;
    } cases[] = {
        {"test byte 1", 0, 0x1E, 4, 1, 0, 0, 0x0103},
        {"test with data", 0, 0x1E, 2, 1, 0, 8, 0x0103},
        {"test word 6", 0, 0x1E, 2, 2, 0, 0, 0x01D0},
        {"test word 12", 0, 0x1E, 2, 1, 1, 0, 0x01D0},
        {"test without battery", 2, 0x1E, 2, 1, 0, 0, 0x01D0},
        {"test without module", 1, 0x1E, 2, 1, 0, 0, 0x01D0},
        {"request byte 1", 0, 0x1F, 2, 24, 1, 0, 0x0103},
        {"request word 6", 0, 0x1F, 5, 23, 1, 0, 0x01D0},
        {"request without module", 1, 0x1F, 5, 24, 1, 0, 0x01D0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case sets L; only "test with data" gives a non-zero length, which 0x1E refuses with
        // 0x0103.
        Corvane req(0x108, c.length);
        req.b[640] = c.opcode;
        req.b[641] = c.byte1;
        put16(&req.b[646], c.word6);
        put32(&req.b[652], c.word12);
        // A refusal still succeeds at the ioctl level and shows only in the command region's error
        // word.
        ASSERT_EQ(req.send(c.host), 0);
        EXPECT_EQ(req.errorWord(), c.error);
    }
    EXPECT_EQ(number(0, 65, 1), 4u);  // still charging
}

TEST_F(Battery, BadDescriptionsNameTheField) {
    for (const char* bad : {R"({"voltage": "sagging"})", R"({"celsius": 200})",
                            R"({"present": "yes"})", R"("BB-100")"}) {
        SCOPED_TRACE(bad);
        try {
            // Each bad value is spliced in as controller 0's battery; the last one is a bare
            // string instead of an object. The error text must name the path
            // controllers[0].battery.
            load(std::string(R"({"controllers": [{"host": 0, "family": 7, "battery": )") + bad +
                 "}]}");
            // Reached only when load did not throw.
            ADD_FAILURE() << "accepted";
        } catch (const vkemu::ScenarioError& e) {
            EXPECT_NE(std::string(e.what()).find("controllers[0].battery"), std::string::npos)
                << e.what();
        }
    }
}

}  // namespace
