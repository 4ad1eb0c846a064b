/*
 * Tests the error record: err_set adds one layer's error, err_clear empties the record, and
 * api_get_last_error copies it out. Each layer adds a line "(0xLL:0xCCCC): message", where LL is
 * the layer number and CCCC the code in hex. err_get_message_id packs the layer into the upper 32
 * bits and the code into the lower 32. Calls made without a clear in between add lines joined by
 * newlines.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "vk_cli/access/errors/error_record.h"

using namespace vk;

namespace {

// Copies out the current record and fails the test unless api_get_last_error returns 0.
ApiErrorRecord last() {
    ApiErrorRecord r;
    EXPECT_EQ(0, api_get_last_error(&r));
    return r;
}

}  // namespace

TEST(ErrorRecord, ApiError) {
    err_clear();
    // Only the API layer is set, so flags is 1, and the message id is 11 << 32 | 8, from layer
    // 0x0B and code 8.
    err_set(kErrApi, 8, 0, 0, 0, nullptr, nullptr);
    ApiErrorRecord r = last();
    EXPECT_EQ(1u, r.flags);
    EXPECT_EQ(8, r.api_code);
    EXPECT_STREQ("(0x0B:0x0008): Invalid controller ID", r.text);
    // text_length leaves out the terminator: 14 for the prefix, 1 for the space and 21 for the
    // message make 36.
    EXPECT_EQ(36u, r.text_length);
    EXPECT_EQ(int64_t(11) << 32 | 8, err_get_message_id(r));
}

TEST(ErrorRecord, LinesOfEachLayer) {
    struct Case {
        uint32_t flags;
        int32_t api, os, drv, ctl;
        const char* detail;
        const char* text;
        const char* expected;
    } cases[] = {
        {kErrApi, 4, 0, 0, 0, nullptr, nullptr, "(0x0B:0x0004): API message not found"},
        {kErrApi, 500, 0, 0, 0, nullptr, nullptr, "(0x0B:0x01F4): API message not found"},
        {kErrController | kErrTarsis, 0, 0, 0, 0x02C6, nullptr, nullptr,
         "(0x0E:0x02C6): Firmware command queue full"},
        {kErrController | kErrTarsis, 0, 0, 0, 0x0999, nullptr, nullptr,
         "(0x0E:0x0999): Tarsis controller message not found"},
        {kErrDriver | kErrCorvane, 0, 0, 0x1001, 0, nullptr, nullptr, "(0x06:0x1001): Not locked"},
        {kErrDriver | kErrCorvane, 0, 0, 0x2222, 0, nullptr, nullptr,
         "(0x06:0x2222): kxxx driver message not found"},
        {kErrDriver | kErrTarsis, 0, 0, 5, 0, nullptr, nullptr,
         "(0x11:0x0005): Tarsis driver message not found"},
        // A Corvane controller error with a description and an empty text.
        {kErrController | kErrCorvane, 0, 0, 0, 0x010C, "Parameter index does not exist", "",
         " Parameter index does not exist"},
        {kErrOs, 0, EINVAL, 0, 0, nullptr, nullptr, "(0x09:0x0016): Invalid argument"},
    };
    for (const Case& c : cases) {
        err_clear();
        err_set(c.flags, c.api, c.os, c.drv, c.ctl, c.detail, c.text);
        ApiErrorRecord r = last();
        EXPECT_STREQ(c.expected, r.text);
        EXPECT_EQ(std::strlen(c.expected), r.text_length);
        EXPECT_EQ(c.flags, r.flags);
    }
    ApiErrorRecord r = last();
    // The last row set the OS error, so the id is layer 9 with EINVAL in the low half.
    EXPECT_EQ(int64_t(9) << 32 | EINVAL, err_get_message_id(r));
}

TEST(ErrorRecord, CorvaneControllerErrorKeepsItsDetail) {
    err_clear();
    err_set(kErrController | kErrCorvane, 0, 0, 0, 0x010C, "Parameter index does not exist", "");
    ApiErrorRecord r = last();
    // The text has no prefix, yet the message id still carries layer 3 and the controller code,
    // and the detail keeps the whole description.
    EXPECT_EQ(0x20008u, r.flags);
    EXPECT_EQ(0x010C, r.controller_code);
    EXPECT_STREQ("Parameter index does not exist", r.detail);
    EXPECT_EQ(int64_t(3) << 32 | 0x010C, err_get_message_id(r));
}

TEST(ErrorRecord, SetsWithoutClearAccumulate) {
    err_clear();
    err_set(kErrApi, 12, 0, 0, 0, nullptr, nullptr);
    err_set(kErrOs, 0, ENOENT, 0, 0, nullptr, nullptr);
    ApiErrorRecord r = last();
    // The flags add up to 1 | 2 = 3, and the two lines appear in the order they were set.
    EXPECT_EQ(3u, r.flags);
    EXPECT_STREQ("(0x0B:0x000C): Driver not loaded\n(0x09:0x0002): No such file or directory",
                 r.text);
}

TEST(ErrorRecord, LongTextsAreCutInsideTheRecord) {
    err_clear();
    std::string longText(3000, 'x');
    std::string longDetail(300, 'd');
    err_set(kErrController | kErrCorvane, 0, 0, 0, 0x0101, longDetail.c_str(), longText.c_str());
    // Forty further API lines push the text far past its limit. The text stops at 1023 characters
    // plus a terminator, and the 300-character detail stops at 127.
    for (int i = 0; i < 40; ++i) err_set(kErrApi, 2, 0, 0, 0, nullptr, nullptr);
    ApiErrorRecord r = last();
    EXPECT_EQ(1023u, r.text_length);
    EXPECT_EQ('\0', r.text[1023]);
    EXPECT_EQ(127u, std::strlen(r.detail));
}

TEST(ErrorRecord, SuccessLeavesTheLastFailure) {
    err_clear();
    err_set(kErrApi, 9, 0, 0, 0, nullptr, nullptr);
    ApiErrorRecord before = last();
    ApiErrorRecord after = last();
    // Two reads give identical bytes, so api_get_last_error neither clears nor changes the record.
    EXPECT_EQ(0, std::memcmp(&before, &after, sizeof before));
    EXPECT_EQ(9, err_get_api_code());
}

TEST(ErrorRecord, VersionText) {
    EXPECT_STREQ("2.06.01.006", api_get_version());
}
