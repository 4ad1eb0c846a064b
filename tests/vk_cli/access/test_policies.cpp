/*
 * Checks the unit and controller policy calls against a fake firmware controller. Each test puts
 * parameter values into the fake by table and id, calls the API, and compares the decoded result,
 * the bytes written, the lock traffic and the error record. The fixture installs six controllers
 * of mixed families in one seam and preloads each with every parameter these calls read. It then
 * seeds the API error code with 45, so a test can tell whether a refused call overwrote the
 * record. Most tests act on slot 2 through f; the other slots exercise the family checks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/vk_cli/support/fake_firmware_ctl.h"
#include "vk_cli/access/api/policies.h"
#include "vk_cli/access/api/unit_maintenance.h"
#include "vk_cli/access/errors/error_record.h"

using namespace vk;
using vktest::FakeFirmwareCtl;
using vktest::FakeSeam;

namespace {

// Slots: 0 family 4, 1 family 6, 2 family 8, 3 Tarsis, 4 family 7, 5 family 9.
struct Policies : ::testing::Test {
    FakeSeam seam;
    FakeFirmwareCtl fw;
    // Slot 2 is installed as family 8, the family that accepts every call tested here.
    vktest::FakeController& f = fw.ctl[2];
    void SetUp() override {
        // Each pair is (slot, family); the Tarsis controller is given family 3.
        fw.install(seam, {{0, 4}, {1, 6}, {2, 8}, {3, 3}, {4, 7}, {5, 9}});
        for (auto& c : fw.ctl) {
            // With 37 here the read-cache calls are accepted; ReadCacheFamilies shows that 36
            // makes them fail with API code 2.
            c.set32(0x402, 11, 37);
            // 0x04 with 0x20 in the next parameter decodes as basic read cache, per the first
            // ReadCacheDecoding cases.
            c.set8(0x303, 13, 0x04);
            c.set8(0x303, 29, 0x20);
            // Zeroed so every getter below finds a readable value on every controller.
            for (unsigned id : {21u, 22u, 23u}) c.set16(0x303, id, 0);
            for (unsigned id : {35u, 37u, 38u, 54u, 55u, 57u}) c.set8(0x403, id, 0);
            for (unsigned id : {16u, 56u, 58u}) c.set16(0x403, id, 0);
            for (unsigned id : {45u, 47u, 48u, 49u, 50u}) c.set32(0x403, id, 0);
        }
        // Seeded so a call that fails without setting its own code leaves 45 behind.
        err_api(45);
    }
    static ApiHandle ctl(int slot) { return FakeFirmwareCtl::handle(slot); }
    static ApiHandle unit(int slot) {
        ApiHandle h;
        // The handle names the slot; the other arguments are fixed for every unit these tests use.
        api_make_unit_handle(uint8_t(slot), 0xFF, 3, 0xFF, 0xFF, &h);
        return h;
    }
    int32_t apiCode() { return err_record().api_code; }
};

}  // namespace

// Bit 0 of parameter 13 means off whatever parameter 29 holds. Otherwise bit 0x20 of parameter 29
// picks basic when set and intelligent when clear. For example, 0x00/0x25 has 0x20 set and gives
// basic, and 0x04/0xDF has it clear and gives intelligent.
TEST_F(Policies, ReadCacheDecoding) {
    struct Case {
        uint8_t p13, p29, mode;
    } cases[] = {
        {0x05, 0x20, kReadCacheOff},         {0x05, 0x00, kReadCacheOff},
        {0x04, 0x20, kReadCacheBasic},       {0x00, 0x25, kReadCacheBasic},
        {0x04, 0x00, kReadCacheIntelligent}, {0x04, 0xDF, kReadCacheIntelligent},
    };
    for (const Case& c : cases) {
        f.set8(0x303, 13, c.p13);
        f.set8(0x303, 29, c.p29);
        // 9 is no valid mode, so a call that stores nothing fails the comparison.
        uint8_t mode = 9;
        ASSERT_EQ(0, api_get_unit_read_cache(unit(2), &mode)) << err_record().text;
        EXPECT_EQ(c.mode, mode) << int(c.p13) << "/" << int(c.p29);
        mode = 9;
        // The policy getter must decode the same two bytes the same way.
        ASSERT_EQ(0, api_get_unit_read_cache_policy(unit(2), &mode));
        EXPECT_EQ(c.mode, mode);
    }
    // A failed second read keeps the "basic" already stored.
    f.fail(0x303, 29, 0x010C);
    uint8_t mode = 9;
    // Parameter 13 is still 0x04 from the last case, so bit 0 is clear and basic is stored before
    // the failing read of parameter 29.
    EXPECT_EQ(-1, api_get_unit_read_cache(unit(2), &mode));
    EXPECT_EQ(kReadCacheBasic, mode);
}

// Each setter changes only its bits and keeps the rest of each byte. Starting from 0x05/0x01,
// basic clears bit 0 and sets 0x20 (0x04/0x21). Intelligent clears both bits (0x04/0x01). Off sets
// both (0x05/0x21).
TEST_F(Policies, ReadCacheSettersUnderTheLock) {
    struct Case {
        const char* what;
        std::function<int32_t(ApiHandle)> set;
        uint8_t p13, p29;
    } cases[] = {
        {"basic", api_enable_unit_read_cache_basic, 0x04, 0x21},
        {"intelligent", api_enable_unit_read_cache_intelligent, 0x04, 0x01},
        {"off", api_disable_unit_read_cache, 0x05, 0x21},
    };
    for (const Case& c : cases) {
        f.set8(0x303, 13, 0x05);
        f.set8(0x303, 29, 0x01);
        // Cleared so each case sees only its own lock request.
        f.lockTimeouts.clear();
        ASSERT_EQ(0, c.set(unit(2))) << c.what;
        EXPECT_EQ(c.p13, f.value(0x303, 13)) << c.what;
        EXPECT_EQ(c.p29, f.value(0x303, 29)) << c.what;
        // Exactly one lock is taken per setter, with a timeout of 5000.
        EXPECT_EQ(std::vector<uint32_t>{5000}, f.lockTimeouts) << c.what;
        EXPECT_FALSE(f.locked) << c.what;
    }
    // Off, then clearing the off bit alone brings back "basic".
    f.set8(0x303, 13, f.value(0x303, 13) & ~1u);
    uint8_t mode = 9;
    ASSERT_EQ(0, api_get_unit_read_cache(unit(2), &mode));
    EXPECT_EQ(kReadCacheBasic, mode);

    // A failing write still releases the lock; the first byte stays written.
    f.set8(0x303, 13, 0x05);
    f.fail(0x303, 29, 0x010C);
    EXPECT_EQ(-1, api_enable_unit_read_cache_intelligent(unit(2)));
    EXPECT_EQ(0x04u, f.value(0x303, 13));
    EXPECT_FALSE(f.locked);
    // A lock that cannot be had: nothing written.
    f.writes.clear();
    f.locked = true;
    EXPECT_EQ(-1, api_disable_unit_read_cache(unit(2)));
    EXPECT_TRUE(f.writes.empty());
}

// Only families 7 and 8 are accepted here. Families 4 and 6 and Tarsis are refused with API code
// 2, and so is family 8 once parameter 11 of table 0x402 drops to 36. Family 9 fails without
// touching the record.
TEST_F(Policies, ReadCacheFamilies) {
    uint8_t mode;
    fw.ctl[4].set32(0x402, 11, 37);
    EXPECT_EQ(0, api_get_unit_read_cache(unit(4), &mode));
    for (int slot : {0, 1, 3}) {
        EXPECT_EQ(-1, api_get_unit_read_cache(unit(slot), &mode)) << slot;
        EXPECT_EQ(2, apiCode()) << slot;
    }
    f.set32(0x402, 11, 36);
    EXPECT_EQ(-1, api_enable_unit_read_cache_basic(unit(2)));
    EXPECT_EQ(2, apiCode());
    // Reseeded so the family 9 check can show that the record keeps 45.
    err_api(45);
    EXPECT_EQ(-1, api_get_unit_read_cache(unit(5), &mode));
    EXPECT_EQ(45, apiCode());
}

// A code of 256 or more reads as 2, and a smaller code reads as its bit 0. So 2 reads 0, 3 and 255
// read 1, and 300 reads 2.
TEST_F(Policies, PellumComponents) {
    struct Case {
        uint16_t code;
        uint8_t read;
    } cases[] = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {255, 1}, {256, 2}, {300, 2}};
    for (const Case& c : cases) {
        f.set16(0x303, 22, c.code);
        f.set16(0x303, 23, c.code);
        uint8_t v = 9;
        ASSERT_EQ(0, api_get_unit_pellum_p22(unit(2), &v));
        EXPECT_EQ(c.read, v) << c.code;
        ASSERT_EQ(0, api_get_unit_pellum_p23(unit(2), &v));
        EXPECT_EQ(c.read, v) << c.code;
    }
    // Setting "two" stores 0x100, the lowest code that reads back as 2.
    ASSERT_EQ(0, api_set_unit_pellum_p22_two(unit(2)));
    EXPECT_EQ(0x100u, f.value(0x303, 22));
    ASSERT_EQ(0, api_set_unit_pellum_p23_one(unit(2)));
    EXPECT_EQ(1u, f.value(0x303, 23));
    // Slot 1 is family 6, which accepts the p21 calls, while family 4 on slot 0 is refused with
    // API code 2.
    ASSERT_EQ(0, api_enable_unit_pellum_p21(unit(1)));
    EXPECT_EQ(1u, fw.ctl[1].value(0x303, 21));
    uint8_t v;
    EXPECT_EQ(-1, api_get_unit_pellum_p21(unit(0), &v));
    EXPECT_EQ(2, apiCode());
}

// Each mode writes p21, p22 and p23 in that order. Protection stores 1/0x100/1, balance
// 0/0x100/0x100 and performance 0/1/0.
TEST_F(Policies, PellumModeWritesItsTriple) {
    struct Case {
        uint8_t mode;
        uint64_t p21, p22, p23;
    } cases[] = {{kPellumProtection, 1, 0x100, 1},
                 {kPellumBalance, 0, 0x100, 0x100},
                 {kPellumPerformance, 0, 1, 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(0, api_set_unit_pellum_mode(unit(2), c.mode));
        EXPECT_EQ(c.p21, f.value(0x303, 21));
        EXPECT_EQ(c.p22, f.value(0x303, 22));
        EXPECT_EQ(c.p23, f.value(0x303, 23));
    }
    f.writes.clear();
    // Mode 3 is accepted and returns 0, yet writes nothing.
    EXPECT_EQ(0, api_set_unit_pellum_mode(unit(2), 3));
    EXPECT_TRUE(f.writes.empty());
    // The first failure leaves the later components unwritten.
    f.fail(0x303, 22, 0x010C);
    EXPECT_EQ(-1, api_set_unit_pellum_mode(unit(2), kPellumProtection));
    // The writes were cleared before mode 3, so this single write of p21 comes from the failed
    // protection call.
    EXPECT_EQ(1u, f.writesTo(0x303, 21));
    EXPECT_EQ(0u, f.writesTo(0x303, 23));
}

// The presets and the read-cache selector of unit maintenance reach the same
// parameters as the policy setters.
TEST_F(Policies, PresetsAndReadCacheSelector) {
    // The presets must write the same triples as api_set_unit_pellum_mode with the matching mode.
    struct Preset {
        int32_t (*set)(ApiHandle);
        uint64_t p21, p22, p23;
    } presets[] = {{api_set_unit_pellum_protection, 1, 0x100, 1},
                   {api_set_unit_pellum_balance, 0, 0x100, 0x100},
                   {api_set_unit_pellum_performance, 0, 1, 0}};
    for (const Preset& p : presets) {
        ASSERT_EQ(0, p.set(unit(2)));
        EXPECT_EQ(p.p21, f.value(0x303, 21));
        EXPECT_EQ(p.p22, f.value(0x303, 22));
        EXPECT_EQ(p.p23, f.value(0x303, 23));
    }
    // Family 4 and Tarsis refuse the presets with API code 2, as they refuse the other pellum
    // calls.
    for (int slot : {0, 3}) {  // families 4 and 3
        EXPECT_EQ(-1, api_set_unit_pellum_balance(unit(slot))) << slot;
        EXPECT_EQ(2, apiCode()) << slot;
    }
    struct Mode {
        uint8_t mode;
        int32_t rc;
        uint8_t read;
    } modes[] = {{0, 0, kReadCacheOff}, {1, 0, kReadCacheBasic}, {2, 0, kReadCacheIntelligent}};
    for (const Mode& m : modes) {
        ASSERT_EQ(m.rc, api_set_unit_read_cache(unit(2), m.mode)) << int(m.mode);
        uint8_t read = 9;
        ASSERT_EQ(0, api_get_unit_read_cache(unit(2), &read));
        EXPECT_EQ(m.read, read) << int(m.mode);
    }
    f.writes.clear();
    // Selector 3 is refused with API code 122 before anything is written.
    EXPECT_EQ(-1, api_set_unit_read_cache(unit(2), 3));
    EXPECT_EQ(122, apiCode());
    EXPECT_TRUE(f.writes.empty());
}

// The bandwidth is looked up from parameter 26 of table 0x403. Several codes, 0x3200 among them,
// decode to 0 MB and still return success.
TEST_F(Policies, PciExpressBandwidth) {
    struct Case {
        uint32_t bus;
        int32_t mbytes;
    } cases[] = {{0x2200, 4000}, {0x2100, 2000}, {0x0900, 250}, {0x1200, 2000},
                 {0x4200, 8000}, {0x3200, 0},    {0x0200, 0},   {0x7B00, 0}};
    for (const Case& c : cases) {
        f.set32(0x403, 26, c.bus);
        int32_t mb = -1;
        ASSERT_EQ(0, api_get_controller_pcie_bandwidth(ctl(2), &mb)) << std::hex << c.bus;
        EXPECT_EQ(c.mbytes, mb) << std::hex << c.bus;
    }
    // 0x2084 is refused with API code 2 and leaves the output at its -1 sentinel.
    f.set32(0x403, 26, 0x2084);
    int32_t mb = -1;
    EXPECT_EQ(-1, api_get_controller_pcie_bandwidth(ctl(2), &mb));
    EXPECT_EQ(2, apiCode());
    EXPECT_EQ(-1, mb);
}

// 0xFFFF means disabled and reads as enabled 0 with 0 seconds. Any other stored value reads as
// enabled with that many seconds, 0 and 0xFFFE included.
TEST_F(Policies, ForceHaltTimer) {
    struct Case {
        uint16_t stored;
        uint8_t enabled;
        uint16_t seconds;
    } cases[] = {{0, 1, 0}, {0xFFFE, 1, 65534}, {300, 1, 300}, {0xFFFF, 0, 0}};
    for (const Case& c : cases) {
        f.set16(0x403, 56, c.stored);
        uint8_t en = 9;
        uint16_t s = 9;
        ASSERT_EQ(0, api_get_controller_force_halt_timer(ctl(2), &en, &s));
        EXPECT_EQ(c.enabled, en) << c.stored;
        EXPECT_EQ(c.seconds, s) << c.stored;
    }
    ASSERT_EQ(0, api_set_controller_force_halt_timer(ctl(2), 120));
    EXPECT_EQ(120u, f.value(0x403, 56));
    f.writes.clear();
    // The setter refuses 0xFFFF and anything wider than 16 bits with code 122 and writes nothing.
    // Only the disable call can store 0xFFFF.
    EXPECT_EQ(-1, api_set_controller_force_halt_timer(ctl(2), 0xFFFF));
    EXPECT_EQ(-1, api_set_controller_force_halt_timer(ctl(2), 0x1FFFF));
    EXPECT_EQ(122, apiCode());
    EXPECT_TRUE(f.writes.empty());
    ASSERT_EQ(0, api_disable_controller_force_halt_timer(ctl(2)));
    EXPECT_EQ(0xFFFFu, f.value(0x403, 56));
}

// "default" is stored as 0x0100 and must read back as default, not as hard.
TEST_F(Policies, PciResetPolicyRoundTrip) {
    struct Case {
        int32_t set;
        uint64_t stored;
        uint8_t read;
    } cases[] = {{kPciResetHard, 0, kPciResetHard},
                 {kPciResetSoft, 1, kPciResetSoft},
                 {kPciResetDefault, 0x100, kPciResetDefault},
                 {0x1FF, 0x100, kPciResetDefault}};
    for (const Case& c : cases) {
        ASSERT_EQ(0, api_set_controller_pci_reset_policy(ctl(2), c.set));
        EXPECT_EQ(c.stored, f.value(0x403, 58)) << c.set;
        uint8_t p = 9;
        ASSERT_EQ(0, api_get_controller_pci_reset_policy(ctl(2), &p));
        EXPECT_EQ(c.read, p) << c.set;
    }
    // 0x0201 has 1 in its low byte yet reads as default, so the default check is made before soft.
    f.set16(0x403, 58, 0x0201);
    uint8_t p = 9;
    ASSERT_EQ(0, api_get_controller_pci_reset_policy(ctl(2), &p));
    EXPECT_EQ(kPciResetDefault, p);
}

// Each refused argument must fail with code 122 before any parameter is read or written.
TEST_F(Policies, ArgumentsRefusedBeforeAnythingIsSent) {
    struct Case {
        const char* what;
        std::function<int32_t()> call;
    } cases[] = {
        {"auto export selector 2 (get)",
         [&] {
             uint8_t v;
             return api_get_controller_auto_export(ctl(2), 2, &v);
         }},
        {"auto export selector 0 (set)",
         [&] { return api_set_controller_auto_export(ctl(2), 0, 1); }},
        {"setting 16 = 0", [&] { return api_set_controller_setting_16(ctl(2), 0); }},
        {"setting 16 = 256", [&] { return api_set_controller_setting_16(ctl(2), 256); }},
    };
    for (const Case& c : cases) {
        f.reads.clear();
        f.writes.clear();
        EXPECT_EQ(-1, c.call()) << c.what;
        EXPECT_EQ(122, apiCode()) << c.what;
        EXPECT_TRUE(f.reads.empty() && f.writes.empty()) << c.what;
    }
    // Selector 1 is accepted; of the value 0x101 only 1 is stored.
    ASSERT_EQ(0, api_set_controller_auto_export(ctl(2), 1, 0x101));
    EXPECT_EQ(1u, f.value(0x403, 54));
    // 255 is accepted, so setting 16 takes 1 through 255, 0 and 256 being refused above.
    ASSERT_EQ(0, api_set_controller_setting_16(ctl(2), 255));
    EXPECT_EQ(255u, f.value(0x403, 16));
}

// The selectors seen here are 0x101 to 47 and 7 to 48 for the first setter, and 1 to 49 and 2 to
// 50 for the second. On reading, 2 gives 48 and 9 gives 50.
TEST_F(Policies, PairedSettingsBySelector) {
    ASSERT_EQ(0, api_set_controller_setting_47_48(ctl(2), 0x101, 11));
    ASSERT_EQ(0, api_set_controller_setting_47_48(ctl(2), 7, 22));
    ASSERT_EQ(0, api_set_controller_setting_49_50(ctl(2), 1, 33));
    ASSERT_EQ(0, api_set_controller_setting_49_50(ctl(2), 2, 44));
    EXPECT_EQ(11u, f.value(0x403, 47));
    EXPECT_EQ(22u, f.value(0x403, 48));
    EXPECT_EQ(33u, f.value(0x403, 49));
    EXPECT_EQ(44u, f.value(0x403, 50));
    int32_t v = 0;
    ASSERT_EQ(0, api_get_controller_setting_47_48(ctl(2), 2, &v));
    EXPECT_EQ(22, v);
    ASSERT_EQ(0, api_get_controller_setting_49_50(ctl(2), 9, &v));
    EXPECT_EQ(44, v);
    // Selector 3 of the first getter: -1, the earlier record stays.
    err_api(45);
    EXPECT_EQ(-1, api_get_controller_setting_47_48(ctl(2), 3, &v));
    EXPECT_EQ(45, apiCode());
    // Family 8 only.
    EXPECT_EQ(-1, api_get_controller_setting_47_48(ctl(4), 1, &v));
    EXPECT_EQ(2, apiCode());
}

// Per case, family 7 and 8 read force-peer-read, only family 8 reads the SAS link limit, and
// families 6 to 8 read the I/O total. Families 4 to 8 read policy 35. Tarsis refuses all of these
// with API code 2, and family 9 fails them while the record keeps 45.
TEST_F(Policies, FamiliesOfTheControllerPolicies) {
    struct Case {
        int slot;
        int32_t policyRc, linkRc, countersRc, policy35Rc;
        int32_t api;  // the record after a refusal
    } cases[] = {
        {0, -1, -1, -1, 0, 2}, {1, -1, -1, 0, 0, 2},   {4, 0, -1, 0, 0, 2},
        {2, 0, 0, 0, 0, 0},    {3, -1, -1, -1, -1, 2}, {5, -1, -1, -1, -1, 45},
    };
    for (auto& c : fw.ctl) {
        // Table 9 ids 2 and 3 are preloaded on every controller, so the counter read can succeed
        // wherever its family is accepted.
        c.set16(9, 2, 7);
        c.setBytes(9, 3, std::vector<uint8_t>(512, 1));
    }
    for (const Case& c : cases) {
        uint8_t v;
        int16_t total;
        // Reseeded each case, so a refusal is judged by the code it writes itself.
        err_api(45);
        EXPECT_EQ(c.policyRc, api_get_controller_force_peer_read(ctl(c.slot), &v)) << c.slot;
        if (c.policyRc) {
            EXPECT_EQ(c.api, apiCode()) << c.slot;
        }
        EXPECT_EQ(c.linkRc, api_get_controller_sas_link_limit(ctl(c.slot), &v)) << c.slot;
        EXPECT_EQ(c.countersRc, api_get_controller_io_total(ctl(c.slot), &total)) << c.slot;
        EXPECT_EQ(c.policy35Rc, api_get_controller_policy_35(ctl(c.slot), &v)) << c.slot;
    }
}

// The 512 port bytes decode as 256 little-endian 16-bit counts, so bytes 0x34 and 0x12 give
// 0x1234. The total is read as signed, so 0xFFFE gives -2.
TEST_F(Policies, IoCounters) {
    std::vector<uint8_t> ports(512, 0);
    ports[0] = 0x34, ports[1] = 0x12, ports[510] = 0xFF, ports[511] = 0xFF;
    f.set16(9, 2, 0xFFFE);
    f.setBytes(9, 3, ports);
    ApiIoCounts counts;
    ASSERT_EQ(0, api_get_controller_io_counts(ctl(2), &counts));
    EXPECT_EQ(-2, counts.total);
    EXPECT_EQ(0x1234, counts.ports[0]);
    EXPECT_EQ(0xFFFF, counts.ports[255]);
    uint16_t values[256];
    ASSERT_EQ(0, api_get_port_io_counts(ctl(2), values));
    EXPECT_EQ(0x1234, values[0]);
    // Either read failing leaves the record zeroed.
    f.fail(9, 3, 0x010C);
    // Filled with 0x5A so that the zeroing on failure shows.
    std::memset(&counts, 0x5A, sizeof counts);
    EXPECT_EQ(-1, api_get_controller_io_counts(ctl(2), &counts));
    EXPECT_EQ(0, counts.total);
    EXPECT_EQ(0, counts.ports[0]);
}

// The sum of every drive's count; a drive whose count cannot be read fails
// the sum with that read's error, rather than leaving a smaller sum.
TEST_F(Policies, ConnectionCountIsEveryDrivesCountOrTheFailedRead) {
    std::vector<uint8_t> status(128, 0);
    status[0] = status[2] = status[5] = 0xFF;
    f.setBytes(2, 3, status);
    f.set8(0x200, 26, 2);
    f.set8(0x202, 26, 1);
    f.set8(0x205, 26, 3);
    int32_t n = -1;
    ASSERT_EQ(0, api_get_controller_connection_count(ctl(2), &n));
    EXPECT_EQ(6, n);
    f.fail(0x205, 26, 0x010C);
    n = -1;
    EXPECT_EQ(-1, api_get_controller_connection_count(ctl(2), &n));
    // The output keeps the caller's -1 when the sum fails.
    EXPECT_EQ(-1, n);
    EXPECT_EQ(0x010C, err_record().controller_code);
    // With no drive present the sum is 0, and 0 is stored.
    f.setBytes(2, 3, std::vector<uint8_t>(128, 0));
    ASSERT_EQ(0, api_get_controller_connection_count(ctl(2), &n));
    EXPECT_EQ(0, n);
}

TEST_F(Policies, SerialNumberTakesTwentyBytes) {
    // The text is 27 characters long; only the first 20 are sent.
    char text[32] = "SN-0123456789ABCDEFGHIJKLMN";
    f.setText(0x402, 9, "", 20);
    ASSERT_EQ(0, api_set_controller_serial(ctl(5), text));
    ASSERT_EQ(0, api_set_controller_serial(ctl(2), text));
    // Only f, slot 2's controller, is inspected, and it gets one write of exactly 20 bytes.
    ASSERT_EQ(1u, f.writes.size());
    EXPECT_EQ(std::string("SN-0123456789ABCDEFG"),
              std::string(f.writes[0].value.begin(), f.writes[0].value.end()));
}
