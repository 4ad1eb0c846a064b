/*
 * Tests the battery backup unit API against a fake firmware controller installed into a fake seam.
 * SetUp fills the parameters of table 0x8006 on slot 0 and seeds the error record with API code
 * 45, so a test can tell an untouched record from a fresh failure. Each test changes single
 * parameters through `f` or `fw.ctl`, calls the api_ functions with handles from
 * FakeFirmwareCtl::handle, and checks return codes, outputs, the error record and the commands the
 * fake recorded. Parameter 64 gates the getters of gatedGetters, and the status word at parameter
 * 2 gates by its module and battery bits.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "tests/vk_cli/support/fake_corvane.h"
#include "tests/vk_cli/support/fake_firmware_ctl.h"
#include "vk_cli/access/api/battery.h"
#include "vk_cli/access/errors/error_record.h"

using namespace vk;
using vktest::FakeFirmwareCtl;
using vktest::FakeSeam;

namespace {

// Bits of the status word at parameter 2. kReady is bit 3 and is reported unshifted, so
// api_get_bbu_ready answers 8 rather than 1 (see GatesOfModuleAndBattery).
constexpr uint32_t kModule = 1u << 31, kBattery = 1u << 30, kReady = 1u << 3;

// Slots: 0 family 4, 3 Tarsis, 5 family 9.
struct Battery : ::testing::Test {
    FakeSeam seam;
    FakeFirmwareCtl fw;
    // Alias for the fake controller of slot 0, which install created; tests edit its parameters
    // and read its recorded commands directly.
    vktest::FakeController& f = fw.ctl[0];
    // n, word and text are the shared output targets that the lambdas of gatedGetters and the case
    // tables write into.
    int32_t n = 0;
    uint32_t word = 0;
    // 64 bytes, so TextsAreZeroFilledAndUntrimmed can see that the byte after a 32-byte copy keeps
    // its 0x55 sentinel.
    char text[64];
    void SetUp() override {
        // Each pair maps a slot to a family; slot 3 gets the Tarsis family, and slot 9 is left
        // without a controller.
        fw.install(seam, {{0, 4}, {3, 3}, {5, 9}});
        // A healthy, charged unit.
        f.set8(0x8006, 64, 1);
        f.set32(0x8006, 2, kModule | kBattery | kReady);
        // The last argument is the wire width. The blanks around the serial are kept on purpose,
        // because the serial getter must return them unchanged.
        f.setText(0x8006, 3, " BBU-0042 ", 20);
        f.setText(0x8006, 4, "BBU 2.04", 16);
        f.setText(0x8006, 5, "BL 1.0", 16);
        f.set8(0x8006, 6, 3);
        f.setText(0x8006, 7, "Battery backup module rev C", 32);
        f.setText(0x8006, 8, "12-Mar-2009", 12);
        f.setText(0x8006, 9, "01-Apr-2009", 12);
        f.set8(0x8006, 10, 72);
        f.set8(0x8006, 11, 9);
        f.set16(0x8006, 16, 0xBEEF);
        f.set8(0x8006, 18, 28);
        f.set8(0x8006, 65, 0);
        // Seeds API code 45, which each test compares against to prove that a call left the record
        // alone.
        err_api(45);
    }
    static ApiHandle ctl(int slot) { return FakeFirmwareCtl::handle(slot); }
    int32_t apiCode() { return err_record().api_code; }

    // Every getter that proves the unit is switched on first.
    std::vector<std::pair<const char*, std::function<int32_t(ApiHandle)>>> gatedGetters() {
        return {
            {"status word", [&](ApiHandle h) { return api_get_bbu_status_word(h, &word); }},
            {"present", [&](ApiHandle h) { return api_get_bbu_present(h, &n); }},
            {"battery present", [&](ApiHandle h) { return api_get_bbu_battery_present(h, &n); }},
            {"ready", [&](ApiHandle h) { return api_get_bbu_ready(h, &n); }},
            {"voltage", [&](ApiHandle h) { return api_get_bbu_voltage_status(h, &n); }},
            {"temp status", [&](ApiHandle h) { return api_get_bbu_temperature_status(h, &n); }},
            {"flag 11", [&](ApiHandle h) { return api_get_bbu_status_flag_11(h, &n); }},
            {"flag 14", [&](ApiHandle h) { return api_get_bbu_status_flag_14(h, &n); }},
            {"temperature", [&](ApiHandle h) { return api_get_bbu_temperature(h, &n); }},
            {"serial", [&](ApiHandle h) { return api_get_bbu_serial(h, text); }},
            {"firmware", [&](ApiHandle h) { return api_get_bbu_firmware_version(h, text); }},
            {"bootloader", [&](ApiHandle h) { return api_get_bbu_bootloader_version(h, text); }},
            {"pcb", [&](ApiHandle h) { return api_get_bbu_pcb_revision(h, &n); }},
            {"info", [&](ApiHandle h) { return api_get_bbu_info_text(h, text); }},
            {"install", [&](ApiHandle h) { return api_get_bbu_battery_install_date(h, text); }},
            {"last test", [&](ApiHandle h) { return api_get_bbu_last_capacity_test(h, text); }},
            {"capacity", [&](ApiHandle h) { return api_get_bbu_backup_capacity(h, &n); }},
            {"value 11", [&](ApiHandle h) { return api_get_bbu_value_11(h, &n); }},
            {"value 16", [&](ApiHandle h) { return api_get_bbu_value_16(h, &n); }},
            {"status", [&](ApiHandle h) { return api_get_bbu_status(h, &n); }},
            {"start test", [&](ApiHandle h) { return api_start_bbu_test(h); }},
            {"request 24", [&](ApiHandle h) { return api_send_bbu_command_24(h); }},
        };
    }
};

}  // namespace

TEST_F(Battery, SwitchedOffUnitRefusesEveryGetterButTheOnlineState) {
    f.set8(0x8006, 64, 0);
    for (auto& [what, call] : gatedGetters()) {
        // Each gated call must fail with -1 and the same disabled text, whatever it reads or
        // sends.
        EXPECT_EQ(-1, call(ctl(0))) << what;
        EXPECT_STREQ("(0x0B:0x005A): Battery backup unit is disabled", err_record().text) << what;
    }
    // An empty command list shows that start test and request 24 were refused before anything was
    // sent.
    EXPECT_TRUE(f.commands.empty());
    // The sentinel 9 makes sure that the 0 checked below was written by the getter.
    n = 9;
    ASSERT_EQ(0, api_get_bbu_online_state(ctl(0), &n));
    EXPECT_EQ(0, n);
    // Enable and disable write parameter 64 directly, and they succeed even while the unit is off.
    ASSERT_EQ(0, api_enable_bbu(ctl(0)));
    EXPECT_EQ(1u, f.value(0x8006, 64));
    ASSERT_EQ(0, api_disable_bbu(ctl(0)));
    EXPECT_EQ(0u, f.value(0x8006, 64));
}

TEST_F(Battery, GatesOfModuleAndBattery) {
    // Module present and ready, no battery.
    f.set32(0x8006, 2, kModule | kReady);
    // The value is compared only for calls that return 0. Without a battery, ready, present, pcb
    // revision and value 16 still answer, while voltage, capacity and start test fail with API
    // code 75.
    struct Case {
        std::function<int32_t()> call;
        int32_t rc, value, apiCode;  // apiCode 45: record untouched
    } cases[] = {
        {[&] { return api_get_bbu_ready(ctl(0), &n); }, 0, 8, 45},
        {[&] { return api_get_bbu_battery_present(ctl(0), &n); }, 0, 0, 45},
        {[&] { return api_get_bbu_present(ctl(0), &n); }, 0, 1, 45},
        {[&] { return api_get_bbu_voltage_status(ctl(0), &n); }, -1, 0, 75},
        {[&] { return api_get_bbu_backup_capacity(ctl(0), &n); }, -1, 0, 75},
        {[&] { return api_start_bbu_test(ctl(0)); }, -1, 0, 75},
        {[&] { return api_get_bbu_pcb_revision(ctl(0), &n); }, 0, 3, 45},
        {[&] { return api_get_bbu_value_16(ctl(0), &n); }, 0, 0xBEEF, 45},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The record is re-seeded before each case, so a 45 afterwards means that this case left
        // it alone.
        err_api(45);
        // The sentinel -99 shows whether a successful call really wrote its output.
        n = -99;
        EXPECT_EQ(cases[i].rc, cases[i].call()) << i;
        if (cases[i].rc == 0) {
            EXPECT_EQ(cases[i].value, n) << i;
        }
        EXPECT_EQ(cases[i].apiCode, apiCode()) << i;
    }
    // No module at all; an unreadable status word counts as none.
    for (bool unreadable : {false, true}) {
        // Erasing the parameter makes the read fail in the fake.
        if (unreadable)
            f.erase(0x8006, 2);
        else
            f.set32(0x8006, 2, kBattery);
        ASSERT_EQ(0, api_get_bbu_present(ctl(0), &n));
        EXPECT_EQ(0, n);
        ASSERT_EQ(0, api_get_bbu_status_word(ctl(0), &word));
        // An unreadable word is still reported with return 0, as the value 0.
        EXPECT_EQ(unreadable ? 0u : kBattery, word);
        EXPECT_EQ(-1, api_start_bbu_test(ctl(0)));
        // A missing module gives API code 74, while a missing battery gave 75 above.
        EXPECT_EQ(74, apiCode());
        EXPECT_EQ(-1, api_get_bbu_serial(ctl(0), text));
        EXPECT_EQ(74, apiCode());
    }
}

TEST_F(Battery, DerivedAndSignedValues) {
    struct Case {
        uint32_t bits;  // voltage in 4-6, temperature in 8-10
        int32_t voltage, temperature;
    } cases[] = {{0x000, 0, 0}, {0x040, 4, 0},  {0x050, -1, 0}, {0x070, -1, 0},
                 {0x300, 0, 3}, {0x600, 0, -1}, {0x760, -1, -1}};
    // Voltage is bits 4-6 and temperature bits 8-10. For example, 0x040 gives the field value 4,
    // which is reported as 4, and 0x300 gives 3. The voltage fields 5 and 7 and the temperature
    // field 6 all come back as -1.
    for (const Case& c : cases) {
        f.set32(0x8006, 2, kModule | kBattery | c.bits);
        ASSERT_EQ(0, api_get_bbu_voltage_status(ctl(0), &n));
        EXPECT_EQ(c.voltage, n) << std::hex << c.bits;
        ASSERT_EQ(0, api_get_bbu_temperature_status(ctl(0), &n));
        EXPECT_EQ(c.temperature, n) << std::hex << c.bits;
    }
    // Only bit 11 is set, so flag 11 reads 1 and flag 14 reads 0.
    f.set32(0x8006, 2, kModule | kBattery | 1u << 11);
    ASSERT_EQ(0, api_get_bbu_status_flag_11(ctl(0), &n));
    EXPECT_EQ(1, n);
    ASSERT_EQ(0, api_get_bbu_status_flag_14(ctl(0), &n));
    EXPECT_EQ(0, n);

    // The temperature byte at 18 is signed (0xFB gives -5, 0x80 gives -128). The status byte at 65
    // passes 9, but 10 and 0xFF both map to -1, and the capacity byte 200 stays unsigned.
    struct Byte {
        unsigned id;
        uint8_t raw;
        std::function<int32_t()> call;
        int32_t value;
    } bytes[] = {
        {18, 0xFB, [&] { return api_get_bbu_temperature(ctl(0), &n); }, -5},
        {18, 0x7F, [&] { return api_get_bbu_temperature(ctl(0), &n); }, 127},
        {18, 0x80, [&] { return api_get_bbu_temperature(ctl(0), &n); }, -128},
        {65, 9, [&] { return api_get_bbu_status(ctl(0), &n); }, 9},
        {65, 10, [&] { return api_get_bbu_status(ctl(0), &n); }, -1},
        {65, 0xFF, [&] { return api_get_bbu_status(ctl(0), &n); }, -1},
        {10, 200, [&] { return api_get_bbu_backup_capacity(ctl(0), &n); }, 200},
    };
    for (const Byte& b : bytes) {
        f.set8(0x8006, b.id, b.raw);
        ASSERT_EQ(0, b.call());
        EXPECT_EQ(b.value, n) << b.id << " " << int(b.raw);
    }
}

TEST_F(Battery, TextsAreZeroFilledAndUntrimmed) {
    // The 0x55 fill shows which bytes the getter wrote.
    std::memset(text, 0x55, sizeof text);
    ASSERT_EQ(0, api_get_bbu_serial(ctl(0), text));
    EXPECT_STREQ(" BBU-0042 ", text);
    // The serial is 10 characters on a 20-byte wire, yet bytes 10 to 31 are zeroed, so the getter
    // fills a 32-byte region and byte 32 stays untouched.
    for (int i = 10; i < 32; ++i) EXPECT_EQ(0, text[i]);
    EXPECT_EQ(0x55, uint8_t(text[32]));
    f.setText(0x8006, 7, std::string(32, 'i'), 32);
    std::memset(text, 0x55, sizeof text);
    ASSERT_EQ(0, api_get_bbu_info_text(ctl(0), text));
    // The 32 'i' fill the whole info wire, and std::string(text) only matches because a NUL
    // follows them at byte 32.
    EXPECT_EQ(std::string(32, 'i'), std::string(text));
    ASSERT_EQ(0, api_get_bbu_battery_install_date(ctl(0), text));
    EXPECT_STREQ("12-Mar-2009", text);
}

TEST_F(Battery, Commands) {
    ASSERT_EQ(0, api_start_bbu_test(ctl(0)));
    ASSERT_EQ(0, api_send_bbu_command_24(ctl(0)));
    // Each call sends exactly one command.
    ASSERT_EQ(2u, f.commands.size());
    struct Expect {
        uint8_t op, byte1;
        uint16_t word6;
        uint32_t word12;
    } expect[] = {{0x1E, 2, 1, 0}, {0x1F, 5, 24, 1}};
    for (size_t i = 0; i < 2; ++i) {
        const auto& cmd = f.commands[i];
        EXPECT_EQ(expect[i].op, cmd[0]);
        EXPECT_EQ(expect[i].byte1, cmd[1]);
        EXPECT_EQ(expect[i].word6, vktest::rd16(&cmd[6]));
        EXPECT_EQ(expect[i].word12, vktest::rd32(&cmd[12]));
        for (int b : {2, 3, 5, 8, 16}) EXPECT_EQ(0, cmd[b]) << b;
        // Neither command carries a data buffer.
        EXPECT_TRUE(f.commandData[i].empty());
    }
}

TEST_F(Battery, Families) {
    // The ioctl counter is reset so that the check below covers only the two init calls.
    fw.ioctls = 0;
    EXPECT_EQ(0, api_init_bbu(ctl(3)));
    EXPECT_EQ(0, api_init_bbu(ctl(9)));
    // Init succeeds on Tarsis and on slot 9, which has no controller, without issuing any ioctl.
    EXPECT_EQ(0, fw.ioctls);
    for (auto& [what, call] : gatedGetters()) {
        err_api(45);
        // On Tarsis every gated call fails with API code 2 instead of the disabled text.
        EXPECT_EQ(-1, call(ctl(3))) << what;
        EXPECT_EQ(2, apiCode()) << what;
    }
    EXPECT_EQ(-1, api_enable_bbu(ctl(3)));
    EXPECT_EQ(2, apiCode());
    // Family 9 reads the online state from parameter 64 like family 4.
    fw.ctl[5].set8(0x8006, 64, 1);
    ASSERT_EQ(0, api_get_bbu_online_state(ctl(5), &n));
    EXPECT_EQ(1, n);
}
