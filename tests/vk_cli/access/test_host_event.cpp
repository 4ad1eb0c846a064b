/*
 * Tests api_post_controller_event, which turns an EventPostRecord into a 128-byte record and sends
 * it as one 0x5B command, and corvane_build_event_record, which builds that record. The fixture
 * installs six controller slots and fills ev with a known code, severity, source and value, plus
 * eighteen sense bytes 0xA0..0xB1. It then presets API code 45, so a test can see whether a call
 * set an error. The tests cover the record layout, how two texts share the 98-byte description,
 * and which sources and controller families are accepted.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/vk_cli/support/fake_corvane.h"
#include "tests/vk_cli/support/fake_firmware_ctl.h"
#include "vk_cli/access/api/host_event.h"
#include "vk_cli/access/errors/error_record.h"

using namespace vk;
using vktest::FakeFirmwareCtl;
using vktest::FakeSeam;

namespace {

// Slots: 0 family 4, 1 family 6, 2 family 8, 3 Tarsis, 4 family 7, 5 family 9.
struct HostEvent : ::testing::Test {
    FakeSeam seam;
    FakeFirmwareCtl fw;
    EventPostRecord ev;
    void SetUp() override {
        fw.install(seam, {{0, 4}, {1, 6}, {2, 8}, {3, 3}, {4, 7}, {5, 9}});
        std::memset(&ev, 0, sizeof ev);
        ev.code = 0x1234;
        ev.severity = 3;
        ev.source = 2;
        ev.value = 0xABCD5678;
        for (int i = 0; i < 18; ++i) ev.sense[i] = uint8_t(0xA0 + i);
        err_api(45);
    }
    static ApiHandle ctl(int slot) { return FakeFirmwareCtl::handle(slot); }
    // Each text is copied only up to its field's size, but its full length is stored as a uint8_t,
    // so a test can give a length beyond what the field holds.
    void texts(const std::string& a, const std::string& b) {
        std::memcpy(ev.text, a.data(), std::min<size_t>(a.size(), 98));
        ev.textLength = uint8_t(a.size());
        std::memcpy(ev.detail, b.data(), std::min<size_t>(b.size(), 256));
        ev.detailLength = uint8_t(b.size());
    }
    // The description occupies bytes 26..123 of the record.
    std::vector<uint8_t> description(const std::vector<uint8_t>& record) {
        return std::vector<uint8_t>(record.begin() + 26, record.begin() + 124);
    }
};

std::vector<uint8_t> bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

}  // namespace

TEST_F(HostEvent, RecordAndCommand) {
    ASSERT_EQ(0, api_post_controller_event(ctl(4), &ev));
    auto& f = fw.ctl[4];
    ASSERT_EQ(1u, f.commands.size());
    const auto& cmd = f.commands[0];
    EXPECT_EQ(0x5B, cmd[0]);
    EXPECT_EQ(2, cmd[1]);  // 32-bit host
    EXPECT_EQ(1u, vktest::rd16(&cmd[6]));
    const auto& r = f.commandData[0];
    ASSERT_EQ(128u, r.size());
    // With source 2, the sense bytes are built rather than copied: bytes 0 and 7 are fixed, and
    // bytes 2, 12 and 13 take the caller's 0xA2, 0xAC and 0xAD.
    std::vector<uint8_t> sense(r.begin(), r.begin() + 18);
    std::vector<uint8_t> want(18, 0);
    want[0] = 0xF1, want[2] = 0xA2, want[7] = 0x75, want[12] = 0xAC, want[13] = 0xAD;
    EXPECT_EQ(want, sense);
    // Only the low 16 bits of the value 0xABCD5678 land at offset 18, and offsets 20..21 stay 0.
    EXPECT_EQ(0x5678u, vktest::rd16(&r[18]));
    EXPECT_EQ(0u, vktest::rd16(&r[20]));
    EXPECT_EQ(0x1234u, vktest::rd16(&r[22]));
    // Byte 24 is 0x32 for source 2 and 0x40 for source 0x80 below; byte 25 is the severity.
    EXPECT_EQ(0x32, r[24]);
    EXPECT_EQ(3, r[25]);
    EXPECT_EQ(0x80, r[124]);
    EXPECT_EQ(0, r[125]);
    EXPECT_EQ(0, r[126]);
    EXPECT_EQ(0x12, r[127]);

    // Complete sense data from the caller.
    ev.source = 0x80;
    // Setting seam.machine to "x86_64" changes command byte 1 from 2 to 3.
    seam.machine = "x86_64";
    ASSERT_EQ(0, api_post_controller_event(ctl(4), &ev));
    const auto& r2 = f.commandData[1];
    for (int i = 0; i < 18; ++i) EXPECT_EQ(0xA0 + i, r2[i]) << i;
    EXPECT_EQ(0x40, r2[24]);
    EXPECT_EQ(3, f.commands[1][1]);  // 64-bit host
}

TEST_F(HostEvent, DescriptionHoldsBothTextsWithinItsBytes) {
    // The description holds the first text, a NUL, then the second text, within 97 of its 98
    // bytes, with the first text alone capped at 96. So 95 a's leave room for the NUL and one 'b',
    // while 97 a's are cut to 96 and the detail is dropped. The rest of the field is zero.
    struct Case {
        std::string first, second;
        std::vector<uint8_t> description;
    } cases[] = {
        {std::string(10, 'a'), std::string(20, 'b'),
         bytes(std::string(10, 'a') + '\0' + std::string(20, 'b'))},
        {std::string(97, 'a'), std::string(20, 'b'), bytes(std::string(96, 'a'))},
        {std::string(98, 'a'), std::string(98, 'b'), bytes(std::string(96, 'a'))},
        {"", "detail", bytes(std::string("\0detail", 7))},
        {std::string(95, 'a'), "bc", bytes(std::string(95, 'a') + '\0' + 'b')},
    };
    for (const Case& c : cases) {
        texts(c.first, c.second);
        std::vector<uint8_t> want = c.description;
        want.resize(98, 0);
        uint8_t record[kEventRecordSize + 16];
        // The 0xEE filler past kEventRecordSize catches any write beyond the record.
        std::memset(record, 0xEE, sizeof record);
        corvane_build_event_record(&ev, record);
        EXPECT_EQ(want, std::vector<uint8_t>(record + 26, record + 124))
            << c.first.size() << "+" << c.second.size();
        EXPECT_EQ(0xEE, record[kEventRecordSize]) << "past the record";
    }
    // Lengths above the text fields are cut to a description's worth.
    texts(std::string(98, 'a'), std::string(200, 'b'));
    // 250 exceeds the 200 bytes supplied, yet the description still ends in two zero bytes, as in
    // the 98 + 98 case.
    ev.detailLength = 250;
    ASSERT_EQ(0, api_post_controller_event(ctl(1), &ev));
    EXPECT_EQ(bytes(std::string(96, 'a') + std::string(2, '\0')),
              description(fw.ctl[1].commandData[0]));
}

TEST_F(HostEvent, ChecksAndFamilies) {
    // Family 6 refuses sources 4, 0x7F and 0x81 with 131 but accepts 0x80. Family 4 refuses source
    // 3, and Tarsis source 0, both with 2. Family 9 and the empty slot 9 return -1 without writing
    // a record.
    struct Case {
        uint8_t source;
        ApiHandle handle;
        int32_t rc, apiCode;  // apiCode 45: record untouched
    } cases[] = {
        {4, ctl(1), -1, 131}, {0x7F, ctl(1), -1, 131}, {0x81, ctl(1), -1, 131},
        {3, ctl(0), -1, 2},   {0, ctl(3), -1, 2},      {0, ctl(5), -1, 45},
        {0, ctl(9), -1, 45},  {0, ctl(2), 0, 45},      {0x80, ctl(1), 0, 45},
    };
    for (const Case& c : cases) {
        err_api(45);
        ev.source = c.source;
        EXPECT_EQ(c.rc, api_post_controller_event(c.handle, &ev)) << int(c.source);
        EXPECT_EQ(c.apiCode, err_record().api_code) << int(c.source);
    }
    err_api(45);
    ev.source = 4;
    EXPECT_EQ(-1, api_post_controller_event(ctl(1), &ev));
    // Code 131 prints as 0x0083 in class 0x0B.
    EXPECT_STREQ("(0x0B:0x0083): AEN source not known or not supported", err_record().text);

    ApiHandle drive;
    api_make_drive_handle(1, 2, &drive);
    ev.source = 1;
    EXPECT_EQ(-1, api_post_controller_event(drive, &ev));
    // A drive handle is refused with 8, before any controller is reached.
    EXPECT_EQ(8, err_record().api_code);
    EXPECT_EQ(1u, fw.ctl[1].commands.size());  // only the 0x80 case reached the controller
    EXPECT_TRUE(fw.ctl[0].commands.empty());
}
