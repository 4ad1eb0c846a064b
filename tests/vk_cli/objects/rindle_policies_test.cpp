/*
 * Tests controller settings of ControllerRindle on a three-controller machine. It covers the
 * static bus-word decoder, the force-halt timer and carve-size parsers, and text getters that
 * print library errors only when asked. It also covers word checks that refuse before printing,
 * and round trips of PCI reset and auto-rebuild. Values written through a command are read back
 * with the vk::api getters on the controller's handle, so each test checks what was stored and not
 * only the printed line. run, from RindleWorld, returns the output and the error as a pair.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "rindle_world.h"
#include "vk_cli/access/api/controller_settings.h"
#include "vk_cli/access/api/policies.h"
#include "vk_cli/objects/controller_rindle.h"

using namespace objtest;

namespace {

// c0 family 4, c1 family 7 with task modes (rebuild rate 1), c2 family 8
// without them.
const char* kRindlePoliciesMachine = R"json({
  "controllers": [ { "host": 0, "family": 4, "ports": 4 },
                   { "host": 1, "family": 7, "srl": 37, "ports": 4,
                     "schedule": { "rebuild_rate": 1, "verify_rate": 4 } },
                   { "host": 2, "family": 8, "srl": 36, "ports": 4 } ]
})json";

class RindlePolicies : public RindleWorld {
  protected:
    void SetUp() override { reload(kRindlePoliciesMachine); }
};

}  // namespace

// This is a plain test with no fixture, because decodeBusInfo is static and needs no controller.
// Fields it cannot decode come back as the text Unknown, not empty.
TEST(BusWord, DecodesTypeWidthAndSpeed) {
    struct Case {
        uint32_t bus;
        const char *type, *width, *speed;
    };
    const Case cases[] = {
        {0x1100, "PCIe", "4 lanes", "2.5 Gbps/lane"},
        {0x2200, "PCIe", "8 lanes", "5.0 Gbps/lane"},
        {0x4A00, "PCIe", "1 lane", "5.0 Gbps/lane"},  // the first lane bit wins
        {0x0100, "PCIe", "Unknown", "2.5 Gbps/lane"},
        {0x111C, "PCIe", "4 lanes", "2.5 Gbps/lane"},  // PCIe before PCI
        {0x1C, "PCI", "64 bits", "33 Mhz"},
        {0x10, "PCI", "32 bits", "66 Mhz"},
        {0xC4, "PCIX", "64 bits", "100 Mhz"},
        {0x80, "PCIX", "32 bits", "133 Mhz"},
        {0x0, "Unknown", "Unknown", "Unknown"},
        {0x4807, "Unknown", "Unknown", "Unknown"},
    };
    // The word is streamed in hex into each failure message, so a failing case can be found.
    for (const Case& c : cases) {
        ControllerRindle::BusText t = ControllerRindle::decodeBusInfo(c.bus);
        EXPECT_EQ(t.type, c.type) << std::hex << c.bus;
        EXPECT_EQ(t.width, c.width) << std::hex << c.bus;
        EXPECT_EQ(t.speed, c.speed) << std::hex << c.bus;
    }
}

// What the controller keeps after each value; -1: refused with code 166
// before anything is printed or sent.
TEST_F(RindlePolicies, ForceHaltTimerValues) {
    struct Case {
        const char* value;
        int seconds;  // 0: off
    };
    const Case cases[] = {
        {"0", 0},         {"off", 0},    {"00", 0},          {"", 0},
        {"65534", 65534}, {"0100", 100}, {"65535", -1},      {"-1", -1},
        {"10s", -1},      {"OFF", -1},   {"4295032836", -1}, {"000000000007", 7},
    };
    for (const Case& c : cases) {
        // The timer is reset to 1234 before each case, so a refused value is proven by 1234 still
        // being stored.
        ASSERT_EQ(vk::api_set_controller_force_halt_timer(ctl("c1").getHandle(), 1234), 0);
        auto [out, error] = run("c1", std::string("set forcehalttimer=") + c.value);
        // The sentinels of 9 show whether the getter wrote both fields.
        uint8_t enabled = 9;
        uint16_t seconds = 9;
        ASSERT_EQ(
            vk::api_get_controller_force_halt_timer(ctl("c1").getHandle(), &enabled, &seconds), 0);
        // Refused values include 65535, a negative, a unit suffix and upper-case OFF, so the
        // highest accepted count is 65534.
        if (c.seconds < 0) {
            EXPECT_NE(error.find("(CLI:166)"), std::string::npos) << c.value;
            EXPECT_EQ(out, "") << c.value;
            EXPECT_EQ(seconds, 1234) << c.value;
        } else if (c.seconds == 0) {
            // Zero in any spelling, and an empty value, turn the timer off, and the stored seconds
            // are not checked then.
            EXPECT_EQ(out, "Setting Force Halt Timer of /c1 to [off] ... Done.\n") << c.value;
            EXPECT_EQ(enabled, 0) << c.value;
        } else {
            // The echo uses the value as typed, so 0100 is printed with its leading zero while 100
            // is stored.
            EXPECT_EQ(out, std::string("Setting Force Halt Timer of /c1 to [") + c.value +
                               "] seconds ... Done.\n");
            EXPECT_EQ(enabled, 1) << c.value;
            EXPECT_EQ(seconds, c.seconds) << c.value;
        }
    }
    // Without "=" the whole word is the value, which is no number.
    EXPECT_NE(run("c1", "set forcehalttimer").second.find("(CLI:166)"), std::string::npos);
}

// The size is whole gigabytes of 512-byte sectors, less one sector; what
// cannot be read back as a size shows empty, its error on standard error.
TEST_F(RindlePolicies, CarveSizeLimitsAndReadBack) {
    struct Case {
        const char* value;
        uint64_t sectors;  // 0: refused with 134
    };
    // Worked example: 1024 GB is 1024 × 2^30 / 512 = 2^31 sectors, stored less one as 2147483647.
    // A GB suffix is accepted, and 4096.5 keeps only its whole part. Values outside 1024 to 32768
    // are refused.
    const Case cases[] = {
        {"1024", 2147483647ull},
        {"32768", 68719476735ull},
        {"2048GB", 4294967295ull},
        {"4096.5", 8589934591ull},
        {"1023", 0},
        {"32769", 0},
        {"abc", 0},
        {"", 0},
        {"99999999999999999999", 0},
    };
    for (const Case& c : cases) {
        auto [out, error] = run("c2", std::string("set carvesize=") + c.value);
        uint32_t size[2] = {};
        ASSERT_EQ(vk::api_get_controller_lun_size(ctl("c2").getHandle(), size), 0);
        // The getter returns the sector count as two 32-bit words, low word first.
        uint64_t stored = (uint64_t(size[1]) << 32) | size[0];
        if (c.sectors == 0) {
            EXPECT_NE(error.find("(CLI:134)"), std::string::npos) << c.value;
            EXPECT_EQ(out, "") << c.value;
        } else {
            // The echo repeats the value as typed, so 2048GB prints as 2048GB GB.
            EXPECT_EQ(out, std::string("Setting Auto-Carving Size on /c2 to [") + c.value +
                               " GB] ... Done.\n");
            EXPECT_EQ(stored, c.sectors) << c.value;
        }
    }
    // A size two sectors short of 1024 GB reads back as 1023 GB, so the getter rounds down to
    // whole gigabytes.
    ASSERT_EQ(vk::api_set_controller_lun_size(ctl("c2").getHandle(), 2147483646u, 0), 0);
    EXPECT_EQ(ctl("c2").getCarveSize("showmessage"), "1023 GB");
    // The log names the sector count, here that of the 2048GB case, not the gigabytes typed.
    EXPECT_NE(logText().find("Set LUN Size(controller=2, size=4294967295): Success"),
              std::string::npos);
}

TEST_F(RindlePolicies, TextGettersShowErrorsOnlyWhenAsked) {
    // The faults make the library refuse two parameter reads of table 0x403, so both getters below
    // fail.
    reload(R"({"controllers": [{"host": 0, "family": 7, "faults": [
        {"type": "param", "table": "0x403", "id": 29, "op": "get"},
        {"type": "param", "table": "0x403", "id": 28, "op": "get"}]}]})");
    std::string value = "x";
    // With showmessage, the failure text goes to standard error and the value is empty. With
    // nomessage, the same kind of failure is silent.
    std::string err = stderrOf([&] { value = ctl("c0").getCarveSize("showmessage"); });
    EXPECT_EQ(value, "");
    EXPECT_NE(err.find("Parameter index does not exist"), std::string::npos) << err;
    err = stderrOf([&] { value = ctl("c0").getAutoRebuild("nomessage"); });
    EXPECT_EQ(value, "");
    EXPECT_EQ(err, "");
}

// The choice words and the end of the line, checked before anything is
// printed; the late policies exist only on families 7 and 8.
TEST_F(RindlePolicies, PolicyWordsAndFamilies) {
    struct Case {
        const char* ctl;
        const char* words;
        const char* code;
    };
    // c0 is family 4, so each late policy is refused with 024 whatever the words. c1 reaches the
    // word checks, where choices are case-sensitive, as Soft shows.
    const Case cases[] = {
        {"c0", "show autoexport extra", "(CLI:024)"},
        {"c1", "show autoexport extra", "(CLI:056)"},
        {"c0", "set pcireset=soft", "(CLI:024)"},
        {"c1", "set pcireset=Soft", "(CLI:168)"},
        {"c1", "set pcireset=soft now", "(CLI:031)"},
        {"c1", "set autoexport=yes", "(CLI:165)"},
        {"c1", "set forcepeerread=1", "(CLI:167)"},
        {"c1", "set lbareorder=on extra", "(CLI:014)"},
        {"c1", "set lbareorder=yes", "(CLI:031)"},
        {"c0", "set modepgctl=ignore", "(CLI:024)"},  // family 4: no mode page control
        {"c1", "set modepgctl=obey", "(CLI:158)"},
    };
    for (const Case& c : cases) {
        auto [out, error] = run(c.ctl, c.words);
        EXPECT_NE(error.find(c.code), std::string::npos) << c.words << ": " << error;
        EXPECT_EQ(out, "") << c.words;
    }
}

TEST_F(RindlePolicies, PciResetAndAutoRebuildRoundTrip) {
    const char* values[] = {"hard", "soft", "default"};
    // hard and soft end their message with reset, and default does not.
    const char* done[] = {"] reset ... Done.\n", "] reset ... Done.\n", "] ... Done.\n"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(run("c1", std::string("set pcireset=") + values[i]).first,
                  std::string("Setting PCI Reset policy of /c1 to [") + values[i] + done[i]);
        EXPECT_EQ(run("c1", "show pcireset").first,
                  std::string("/c1 PCI Reset policy = ") + values[i] + "\n");
    }
    EXPECT_EQ(run("c1", "set autorebuild=on").first,
              "Setting Auto-Rebuild Policy on /c1 to on ... Done.\n");
    uint8_t policy = 0;
    ASSERT_EQ(vk::api_get_controller_auto_rebuild(ctl("c1").getHandle(), &policy), 0);
    // The command stores on as 7, and the text getter turns that back into on.
    EXPECT_EQ(policy, 7);
    EXPECT_EQ(ctl("c1").getAutoRebuild("showmessage"), "on");
    auto [out, error] = run("c1", "set autorebuild=maybe");
    // Unlike the word checks above, an unknown auto-rebuild choice is refused only after the
    // Setting line is printed, which then ends in Failed.
    EXPECT_EQ(out, "Setting Auto-Rebuild Policy on /c1 to maybe ... Failed.\n");
    EXPECT_NE(error.find("(CLI:033)"), std::string::npos);
    // c0, of family 4, answers with the text Not Supported.
    EXPECT_EQ(ctl("c0").getAutoRebuild("showmessage"), "Not Supported.");
}
