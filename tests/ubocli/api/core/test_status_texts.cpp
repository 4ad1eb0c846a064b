// Status texts: the status table and the routines that read and replace the
// text of a status.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <set>
#include <string>

#include "ubocli/api/core/catalog_format.h"
#include "ubocli/api/core/msg_catalog.h"
#include "ubocli/api/core/status_texts.h"

namespace {

using namespace ubo;

// This is what OrvGetErrorTextA writes when it has no text for a status. Most such calls return 0,
// but status 304 returns 1 along with this text.
const char* const kUntranslatable =
    "ERROR TEXT: Could not translate message to its text description. ";

std::string messageText(uint32_t id) {
    char buf[400];
    uint32_t size = sizeof buf;
    return MsgGetText(buf, size, id) == kMsgOk ? buf : "<none>";
}

// Puts a message's text back at the end of a test that replaces it.
class MessageRestorer {
  public:
    // Captures the current text at construction. The destructor can then write it back even when a
    // failed assertion leaves the test early.
    explicit MessageRestorer(uint32_t id) : id_(id), text_(messageText(id)) {}
    ~MessageRestorer() {
        uint32_t size = 400;
        MsgSetText(text_.c_str(), size, id_);
    }

  private:
    uint32_t id_;
    std::string text_;
};

// Status 0, a negative status, a status past the table (608) and one without a row (52) all return
// 0 with the fallback text.
TEST(StatusTexts, TextOfAStatus) {
    struct Case {
        ORV_STATUS status;
        int32_t result;
        const char* text;
    };
    const Case cases[] = {
        {1, 1, "OK: The operation was successful."},
        {4, 1, "All controllers on the system have been iterated."},
        {473, 1, "The requested controller is of the wrong type."},
        {134, 1, "Another application has opened this controller for read-write access."},
        {0, 0, kUntranslatable},
        {52, 0, kUntranslatable},
        {608, 0, kUntranslatable},
        {-1, 0, kUntranslatable},
        {304, 1, kUntranslatable},  // a status whose own text is message 312
    };
    for (const Case& c : cases) {
        char text[kErrorTextSize];
        EXPECT_EQ(OrvGetErrorTextA(c.status, text), c.result) << c.status;
        EXPECT_STREQ(text, c.text) << c.status;
    }
}

// There are 591 rows but only 589 distinct statuses, so some statuses repeat. Each repeat must map
// to the same message, no message may serve two statuses, and every message must exist in the
// catalog.
TEST(StatusTexts, TableCoversEachStatusOnceWithOneMessage) {
    auto rows = statusTextTable();
    ASSERT_EQ(rows.size(), 591u);
    std::map<ORV_STATUS, int32_t> messageOf;
    std::map<int32_t, ORV_STATUS> statusOf;
    for (const auto& r : rows) {
        auto [it, fresh] = messageOf.emplace(r.status, r.messageId);
        EXPECT_EQ(it->second, r.messageId) << r.status;
        auto [jt, freshMsg] = statusOf.emplace(r.messageId, r.status);
        EXPECT_EQ(jt->second, r.status) << r.messageId;
        EXPECT_NE(messageText(static_cast<uint32_t>(r.messageId)), "<none>") << r.status;
    }
    EXPECT_EQ(messageOf.size(), 589u);
    EXPECT_EQ(messageOf.at(393), 404);
    EXPECT_EQ(messageOf.at(516), 405);
    // Exactly these 18 statuses in 1 to 607 have no row. 607 minus 18 gives the 589 counted above.
    const std::set<ORV_STATUS> withoutRow = {52,  53,  283, 297, 311, 460, 500, 501, 521,
                                             536, 537, 538, 539, 541, 544, 550, 580, 582};
    for (ORV_STATUS s = 1; s <= 607; ++s)
        EXPECT_EQ(messageOf.count(s) == 0, withoutRow.count(s) == 1) << s;
    // Every status text fits the 320-byte buffer of the readers.
    for (const auto& r : rows) {
        char text[kErrorTextSize];
        EXPECT_EQ(OrvGetErrorTextA(r.status, text), 1) << r.status;
    }
}

// Before anything is formatted, the text shows the template's placeholder runs as they are. After
// FormatCatalogMessage, the IOCTL name fills the s field and errno 5 is right-aligned in the three
// n places, followed by its system text.
TEST(StatusTexts, TemplateSlotShowsTheLastFormattedFailure) {
    MessageRestorer restore(1195);
    char text[kErrorTextSize];
    OrvGetErrorTextA(ORV_STS_UX_IOCTL_FAILED, text);
    EXPECT_EQ(std::string(text),
              "The driver could not execute the requested IOCTL sssssssssssssssssssssssss, "
              "nnn=ssssssssssssssssssssssssssssss.");
    EXPECT_EQ(
        FormatCatalogMessage(kMsgIoctlFormat, kMsgIoctlTemplate, "SENDFIB", EIO, errnoText(EIO)),
        kMsgOk);
    EXPECT_EQ(OrvGetErrorTextA(ORV_STS_UX_IOCTL_FAILED, text), 1);
    EXPECT_STREQ(text,
                 "The driver could not execute the requested IOCTL SENDFIB,   5=Input/output "
                 "error.");
}

// A 40-character name is cut to the 25 places of the name field, and errno 0 gives an empty text
// after the equals sign. An unknown format id makes FormatCatalogMessage return 0.
TEST(StatusTexts, FormattedFieldsAreCutToTheTemplate) {
    MessageRestorer restore(1195);
    std::string longName(40, 'N');
    FormatCatalogMessage(kMsgIoctlFormat, kMsgIoctlTemplate, longName.c_str(), 0, errnoText(0));
    char text[kErrorTextSize];
    OrvGetErrorTextA(ORV_STS_UX_IOCTL_FAILED, text);
    EXPECT_EQ(std::string(text), "The driver could not execute the requested IOCTL " +
                                     std::string(25, 'N') + ",   0=.");
    EXPECT_EQ(FormatCatalogMessage(9999, kMsgIoctlTemplate, "x", 1, "y"), 0);
}

// A text set through the wide call reads back through the narrow one. 100 characters come back as
// 58. Setting the text of a status without a row (52) or a negative status fails with 0, and
// status 52 still reads the fallback.
TEST(StatusTexts, WideTextsReadAndReplace) {
    MessageRestorer restore(9);
    wchar_t wide[kErrorTextSize];
    EXPECT_EQ(OrvGetErrorTextW(4, wide), 1);
    EXPECT_EQ(std::wstring(wide), L"All controllers on the system have been iterated.");
    EXPECT_EQ(OrvGetErrorTextW(52, wide), 0);

    std::wstring hundred(100, L'z');
    EXPECT_EQ(OrvSetErrorTextW(9, hundred.c_str()), 1);
    char text[kErrorTextSize];
    EXPECT_EQ(OrvGetErrorTextA(9, text), 1);
    EXPECT_EQ(std::string(text), std::string(58, 'z'));

    EXPECT_EQ(OrvSetErrorTextW(52, L"nothing"), 0);
    EXPECT_EQ(OrvSetErrorTextA(-1, "nothing"), 0);
    EXPECT_EQ(OrvGetErrorTextA(52, text), 0);
    EXPECT_STREQ(text, kUntranslatable);
}

}  // namespace
