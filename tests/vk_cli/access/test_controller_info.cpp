/*
 * Tests the controller identity, count, limit and log getters against one fake controller per
 * family slot, with slot 9 left without a controller to stand for a missing node. SetUp seeds API
 * code 45, so silent failures can be told apart from ones that set a code. Each test writes
 * parameters into fw.ctl[slot] and calls an api_ function through the slot's handle. It then
 * checks the return value, the output bytes around a 0x55 sentinel, the read sizes the fake
 * recorded in readSizes, and the API error code.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/vk_cli/support/fake_firmware_ctl.h"
#include "vk_cli/access/api/controller_info.h"
#include "vk_cli/access/errors/error_record.h"

using namespace vk;
using vktest::FakeFirmwareCtl;
using vktest::FakeSeam;

namespace {

// Slots: 0 family 4, 1 family 6, 2 family 8, 3 Tarsis, 4 family 7, 5 family 9.
struct ControllerInfo : ::testing::Test {
    FakeSeam seam;
    FakeFirmwareCtl fw;
    void SetUp() override {
        fw.install(seam, {{0, 4}, {1, 6}, {2, 8}, {3, 3}, {4, 7}, {5, 9}});
        err_api(45);  // a known record that success and silent failures leave alone
    }
    static ApiHandle ctl(int slot) { return FakeFirmwareCtl::handle(slot); }
    int32_t apiCode() { return err_record().api_code; }
};

using TextFn = int32_t (*)(ApiHandle, char*);

}  // namespace

TEST_F(ControllerInfo, IdentityTextsAreTrimmedAndFillTheWholeCallerBuffer) {
    // wire is the number of bytes read from the controller; size is the length of the caller's
    // buffer that the getter fills.
    struct Case {
        TextFn fn;
        unsigned id, wire, size;
    } cases[] = {
        {api_get_controller_model, 8, 16, 64},
        {api_get_controller_serial, 9, 20, 32},
        {api_get_controller_pcb_version, 5, 8, 32},
        {api_get_controller_achip_version, 6, 8, 32},
        {api_get_controller_pchip_version, 7, 8, 32},
        {api_get_controller_firmware_version, 3, 16, 32},
        {api_get_controller_bios_version, 4, 16, 32},
        {api_get_controller_monitor_version, 2, 16, 32},
    };
    for (const Case& c : cases) {
        // Padded with blanks, a tab and a newline; the trimmed text is "X1".
        fw.ctl[0].setText(0x402, c.id, " \tX1 \n", c.wire);
        // 80 bytes is more than the largest size (64), so any write past the caller's buffer lands
        // on the sentinel.
        char out[80];
        std::memset(out, 0x55, sizeof out);
        ASSERT_EQ(0, c.fn(ctl(0), out)) << c.id;
        EXPECT_STREQ("X1", out) << c.id;
        // The last byte of the caller's buffer is zero, so the trimmed text is copied together
        // with zero fill up to size.
        EXPECT_EQ(0, out[c.size - 1]) << c.id << ": the whole buffer is copied";
        EXPECT_EQ(0x55, uint8_t(out[c.size])) << c.id << ": wrote past the caller's buffer";
        // The read asks for exactly the wire width, for example 20 for the serial.
        EXPECT_EQ(c.wire, fw.ctl[0].readSizes.back()) << c.id;

        // A text that fills the whole wire comes back whole, with a NUL after it.
        std::string full(c.wire, 'M');
        // For example, the serial gets 20 'M' and must come back as all 20, because its buffer
        // (32) leaves room for the NUL.
        fw.ctl[0].setText(0x402, c.id, full, c.wire);
        ASSERT_EQ(0, c.fn(ctl(0), out));
        EXPECT_EQ(full, std::string(out)) << c.id;

        // A failed read leaves the caller's buffer as it was.
        fw.ctl[0].params.erase({0x402, c.id});
        std::memset(out, 0x55, sizeof out);
        EXPECT_EQ(-1, c.fn(ctl(0), out));
        EXPECT_EQ(0x55, uint8_t(out[0]));
    }
}

TEST_F(ControllerInfo, NumbersAreZeroExtended) {
    // One byte, 0xFF, serves both the port count and the drive limit, and both read as 255, not
    // -1.
    fw.ctl[0].set8(0x403, 3, 0xFF);
    fw.ctl[0].set16(2, 2, 0xFFFE);
    fw.ctl[0].set16(3, 2, 0x0102);
    // The memory size has its top bit set and must pass into the uint32_t without change.
    fw.ctl[0].set32(0x402, 10, 0x80000000u);
    int32_t n = 0;
    ASSERT_EQ(0, api_get_controller_port_count(ctl(0), &n));
    EXPECT_EQ(255, n);
    ASSERT_EQ(0, api_get_controller_drive_limit(ctl(0), &n));
    EXPECT_EQ(255, n);
    ASSERT_EQ(0, api_get_controller_drive_count(ctl(0), &n));
    EXPECT_EQ(0xFFFE, n);
    ASSERT_EQ(0, api_get_controller_unit_count(ctl(0), &n));
    EXPECT_EQ(0x0102, n);
    uint32_t bytes = 0;
    ASSERT_EQ(0, api_get_controller_memory_size(ctl(0), &bytes));
    EXPECT_EQ(0x80000000u, bytes);
    // No getter in this test touched the record.
    EXPECT_EQ(45, apiCode());
}

TEST_F(ControllerInfo, UnitLimitsOfFamilyEightHaveTheirOwnParameters) {
    using LimitFn = int32_t (*)(ApiHandle, int32_t*);
    // Family 8 (slot 2) reads a 16-bit parameter of its own for each limit, while families 4 and 7
    // all answer with the byte at parameter 3 of table 0x403.
    struct Case {
        LimitFn fn;
        unsigned id;
    } cases[] = {{api_get_controller_max_units, 39},
                 {api_get_controller_max_active_units, 41},
                 {api_get_controller_max_drives_per_unit, 40},
                 {api_get_controller_unit_limit, 39}};
    fw.ctl[2].set8(0x403, 3, 8);
    fw.ctl[0].set8(0x403, 3, 12);
    fw.ctl[4].set8(0x403, 3, 16);
    for (const Case& c : cases) {
        // 300 + id does not fit in a byte (id 39 gives 339), which proves a 16-bit read on family
        // 8.
        fw.ctl[2].set16(0x403, c.id, 300 + c.id);
        int32_t n = 0;
        ASSERT_EQ(0, c.fn(ctl(2), &n));
        EXPECT_EQ(int32_t(300 + c.id), n) << c.id;
        ASSERT_EQ(0, c.fn(ctl(0), &n));
        EXPECT_EQ(12, n) << c.id;
        ASSERT_EQ(0, c.fn(ctl(4), &n));
        EXPECT_EQ(16, n) << c.id;
        // Family 9 fails without setting a code and leaves the output as it was.
        n = -7;
        EXPECT_EQ(-1, c.fn(ctl(5), &n));  // family 9: silent
        EXPECT_EQ(45, apiCode());
        EXPECT_EQ(-7, n);
    }
}

// A length of the whole buffer used to leave the log without a terminator,
// and callers read past it: the last byte is always the terminator's.
TEST_F(ControllerInfo, LogLengthFallsBackAndIsBoundedByTheCallerBuffer) {
    // asked is the read size the fake records. An unreadable length asks for 8192, 100 asks for
    // 100, and 32767 and above are capped at kControllerLogSize - 1.
    struct Case {
        int length;  // -1: the length parameter cannot be read
        unsigned asked;
    } cases[] = {{-1, 8192},
                 {100, 100},
                 {40000, kControllerLogSize - 1},
                 {32768, kControllerLogSize - 1},
                 {32767, kControllerLogSize - 1}};
    // 16 spare bytes past kControllerLogSize hold the sentinel that shows an overrun.
    std::vector<char> buffer(kControllerLogSize + 16);
    for (const Case& c : cases) {
        if (c.length < 0)
            fw.ctl[1].erase(0x403, 15);
        else
            fw.ctl[1].set16(0x403, 15, uint16_t(c.length));
        // Both texts are 40000 characters, longer than any request, so the request size alone
        // decides how much is copied.
        fw.ctl[1].setText(0x403, 13, std::string(40000, 'd'), 40000);
        fw.ctl[1].setText(0x403, 14, std::string(40000, 'c'), 40000);
        std::memset(buffer.data(), 0x55, buffer.size());
        ASSERT_EQ(0, api_get_controller_diag_log(ctl(1), buffer.data())) << c.length;
        EXPECT_EQ(c.asked, fw.ctl[1].readSizes.back());
        EXPECT_EQ('d', buffer[c.asked - 1]);
        // The byte after the requested length is the terminator.
        EXPECT_EQ(0, buffer[c.asked]) << c.length;
        EXPECT_EQ(0, buffer[kControllerLogSize - 1]) << c.length;
        EXPECT_EQ(0x55, uint8_t(buffer[kControllerLogSize])) << "past the log buffer";
        // The plain log reads parameter 14 and uses the same length rules.
        ASSERT_EQ(0, api_get_controller_log(ctl(1), buffer.data()));
        EXPECT_EQ('c', buffer[c.asked - 1]);
        EXPECT_EQ(0, buffer[kControllerLogSize - 1]) << c.length;
    }
    // The text read fails: zeroed buffer, -1.
    fw.ctl[1].erase(0x403, 14);
    buffer[0] = 'x';
    EXPECT_EQ(-1, api_get_controller_log(ctl(1), buffer.data()));
    // On failure the first byte is zeroed.
    EXPECT_EQ(0, buffer[0]);
}

TEST_F(ControllerInfo, FamiliesEachFunctionServes) {
    // Parameter 26 holds the bus info; slot 1 is checked at the end, and slot 5 only needs a
    // readable value.
    fw.ctl[5].set32(0x403, 26, 0x1104);
    fw.ctl[1].set32(0x403, 26, 0x2200);
    uint32_t bus = 0;
    char text[64];
    struct Case {
        const char* what;
        std::function<int32_t()> call;
        int32_t rc, apiCode;  // apiCode 45: record untouched
    } cases[] = {
        {"bus on 6", [&] { return api_get_controller_bus_info(ctl(1), &bus); }, 0, 45},
        {"bus on 9", [&] { return api_get_controller_bus_info(ctl(5), &bus); }, 0, 45},
        {"bus on 4", [&] { return api_get_controller_bus_info(ctl(0), &bus); }, -1, 2},
        {"bus on 3", [&] { return api_get_controller_bus_info(ctl(3), &bus); }, -1, 2},
        {"achip on 9", [&] { return api_get_controller_achip_version(ctl(5), text); }, -1, 45},
        {"bios on 9", [&] { return api_get_controller_bios_version(ctl(5), text); }, -1, 45},
        {"log on 3", [&] { return api_get_controller_log(ctl(3), text); }, -1, 2},
        {"no node", [&] { return api_get_controller_model(ctl(9), text); }, -1, 45},
        {"scan on 4", [&] { return api_start_controller_media_scan(ctl(0)); }, -1, 2},
        {"scan on 9", [&] { return api_stop_controller_media_scan(ctl(5)); }, -1, 2},
        {"scan, no node", [&] { return api_start_controller_media_scan(ctl(9)); }, -1, 2},
        {"query", [&] { return api_controller_query_unsupported(ctl(0)); }, -1, 2},
    };
    // Re-seeding before each case makes 45 mean that the call failed or succeeded without touching
    // the record.
    for (const Case& c : cases) {
        err_api(45);
        EXPECT_EQ(c.rc, c.call()) << c.what;
        EXPECT_EQ(c.apiCode, apiCode()) << c.what;
    }
    // The 32-bit value comes back unchanged.
    ASSERT_EQ(0, api_get_controller_bus_info(ctl(1), &bus));
    EXPECT_EQ(0x2200u, bus);
}

TEST_F(ControllerInfo, CommitSendsNothing) {
    fw.ioctls = 0;
    // Commit succeeds on families 4, 6, 8, 3 and 7 without an ioctl; family 9 and a missing node
    // fail silently.
    for (int slot : {0, 1, 2, 3, 4}) EXPECT_EQ(0, api_commit_controller(ctl(slot))) << slot;
    EXPECT_EQ(-1, api_commit_controller(ctl(5)));
    EXPECT_EQ(-1, api_commit_controller(ctl(9)));
    EXPECT_EQ(0, fw.ioctls);
    EXPECT_EQ(45, apiCode());
}
