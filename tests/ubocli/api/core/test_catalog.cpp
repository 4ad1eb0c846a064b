// The message catalog: lookups, overwrites and the content of its table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "ubocli/api/core/catalog_texts.h"
#include "ubocli/api/core/msg_catalog.h"

namespace {

using namespace ubo;

// The 400-byte buffer holds the longest text, 366 characters, with its terminator; the test fails
// unless the lookup succeeds.
std::string lookup(uint32_t id) {
    char buf[400];
    uint32_t size = sizeof buf;
    EXPECT_EQ(MsgGetText(buf, size, id), kMsgOk) << id;
    return buf;
}

// Puts a slot's text back at the end of a test that overwrites it.
class SlotRestorer {
  public:
    // Saves the current text when built, so the destructor can write it back.
    explicit SlotRestorer(uint32_t id) : id_(id), text_(lookup(id)) {}
    ~SlotRestorer() {
        // The size counts the terminator; the text goes back into the slot it came from.
        uint32_t size = static_cast<uint32_t>(text_.size()) + 1;
        MsgSetText(text_.c_str(), size, id_);
    }

  private:
    uint32_t id_;
    std::string text_;
};

TEST(MsgCatalog, LookupNeedsRoomForTheSlotAndItsTerminator) {
    char buf[64];
    std::memset(buf, '#', sizeof buf);
    // Text 1 has 33 characters, so 34 bytes are the least that hold it and its terminator.
    uint32_t size = 34;
    EXPECT_EQ(MsgGetText(buf, size, 1), kMsgOk);
    EXPECT_EQ(size, 34u);
    EXPECT_STREQ(buf, "OK: The operation was successful.");

    std::memset(buf, '#', sizeof buf);
    // One byte short: refused, size set to the 34 needed, and the buffer left as it was.
    size = 33;
    EXPECT_EQ(MsgGetText(buf, size, 1), kMsgBufferTooSmall);
    EXPECT_EQ(size, 34u);
    EXPECT_EQ(std::string(buf, sizeof buf), std::string(sizeof buf, '#'));
}

TEST(MsgCatalog, QuotedTextIsPaddedToItsSlotWithNulBytes) {
    char buf[80];
    std::memset(buf, '#', sizeof buf);
    // Text 262 has 67 characters and six double quotes, so its slot is 67 + 6 = 73; a lookup needs
    // 74 bytes and fills the 7 after the text with NULs.
    uint32_t size = 73;
    EXPECT_EQ(MsgGetText(buf, size, 262), kMsgBufferTooSmall);
    EXPECT_EQ(size, 74u);
    size = sizeof buf;
    ASSERT_EQ(MsgGetText(buf, size, 262), kMsgOk);
    EXPECT_EQ(size, 74u);
    EXPECT_EQ(std::string(buf, 67),
              "The protocol string was invalid.  Try \"TCPIP\", \"SPX\", or \"NETBEUI\".");
    EXPECT_EQ(std::string(buf + 67, 7), std::string(7, '\0'));
    EXPECT_EQ(buf[74], '#');  // exactly `size` bytes written
}

TEST(MsgCatalog, IdsOutsideTheCatalogAreNotFound) {
    // The catalog holds ids 1 to 1254 and 8000 to 8031; these probe zero, one past each range, one
    // below the second and the largest value.
    for (uint32_t id : {0u, 1255u, 7999u, 8032u, 0xFFFFFFFFu}) {
        char buf[8] = "keep";
        uint32_t size = sizeof buf;
        EXPECT_EQ(MsgGetText(buf, size, id), kMsgNotFound) << id;
        // A missing id leaves size and buffer untouched, and a write to it is refused the same
        // way.
        EXPECT_EQ(size, sizeof buf) << id;
        EXPECT_STREQ(buf, "keep") << id;
        size = 5;
        EXPECT_EQ(MsgSetText("x", size, id), kMsgNotFound) << id;
        EXPECT_EQ(size, 5u) << id;
    }
}

TEST(MsgCatalog, OverwriteKeepsTheSlotLengthAndTouchesNoOtherText) {
    SlotRestorer restore(1195);
    std::string second = lookup(2), nextText = lookup(1196);
    uint32_t size = 320;
    ASSERT_EQ(MsgSetText("x", size, 1195), kMsgOk);
    EXPECT_EQ(size, 111u);  // cut to the slot: min(320, 111)

    char buf[200];
    size = sizeof buf;
    ASSERT_EQ(MsgGetText(buf, size, 1195), kMsgOk);
    EXPECT_STREQ(buf, "x");
    // A read returns the slot's length plus its terminator, 112, not the length of "x".
    EXPECT_EQ(size, 112u);
    EXPECT_EQ(lookup(2), second);
    EXPECT_EQ(lookup(1196), nextText);
}

TEST(MsgCatalog, OverwriteCutsALongTextToTheSlot) {
    SlotRestorer restore(1187);
    std::string text(200, 'a');
    // 200 letters cycling a to z make the cut point visible.
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
    uint32_t size = 320;
    ASSERT_EQ(MsgSetText(text.c_str(), size, 1187), kMsgOk);
    // Slot 1187 holds 62 characters; the rest of the text is dropped.
    EXPECT_EQ(size, 62u);
    EXPECT_EQ(lookup(1187), text.substr(0, 62));
    // The next text, 1188, is untouched by the cut.
    EXPECT_EQ(lookup(1188), "Failed to close adapter lock file, %3d=%.30s.");
}

TEST(MsgCatalog, LongestTextFitsTheHelpPrinterBuffer) {
    char buf[400];
    uint32_t size = sizeof buf;
    ASSERT_EQ(MsgGetText(buf, size, 8031), kMsgOk);
    // 366 characters plus the terminator.
    EXPECT_EQ(size, 367u);
    EXPECT_EQ(std::strlen(buf), 366u);
}

TEST(MsgCatalog, BuiltOnceByTheFirstCall) {
    uint32_t size = 10;
    // Size 10 is "Untitled-" with its terminator; whichever call comes first builds the catalog,
    // and builds stays 1 for the whole process.
    EXPECT_EQ(MsgSetText("Untitled-", size, 1252), kMsgOk);  // may be the first call
    EXPECT_EQ(lookup(1252), "Untitled-");
    EXPECT_EQ(msgCatalogView().builds, 1u);
}

// The table as a whole: ids, slot lengths and the pool they add up to.
TEST(CatalogTable, IdsSlotsAndPoolLayout) {
    std::vector<uint32_t> ids;
    size_t quoted = 0, minLen = SIZE_MAX, maxLen = 0;
    forEachCatalogText([&](const CatalogText& t) {
        ids.push_back(t.id);
        std::string s = t.text;
        size_t quotes = std::count(s.begin(), s.end(), '"');
        // A slot is the text's length plus one byte per double quote, the room the quoted case
        // above showed padded with NULs.
        EXPECT_EQ(t.slot, s.size() + quotes) << t.id;
        quoted += quotes > 0;
        minLen = std::min(minLen, s.size());
        maxLen = std::max(maxLen, s.size());
        for (char c : s) EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << t.id;
    });
    ASSERT_EQ(ids.size(), 1286u);
    // Ids run 1 to 1254, then 8000 to 8031, in that order.
    for (size_t i = 0; i < 1254; ++i) EXPECT_EQ(ids[i], i + 1);
    for (size_t i = 0; i < 32; ++i) EXPECT_EQ(ids[1254 + i], 8000 + i);
    EXPECT_EQ(quoted, 43u);
    EXPECT_EQ(minLen, 9u);
    EXPECT_EQ(maxLen, 366u);

    lookup(1);
    MsgCatalogView v = msgCatalogView();
    ASSERT_EQ(v.count, 1286u);
    // The index room is the largest id plus one, 8031 + 1.
    EXPECT_EQ(v.indexRoom, 8032u);
    EXPECT_EQ(v.poolBytes, 103246u);
    uint32_t offset = 0;
    // Slots lie end to end in id order, each followed by one terminator byte, and together they
    // fill kMsgPoolSize.
    for (uint32_t i = 0; i < v.count; ++i) {
        EXPECT_EQ(v.entries[i].offset, offset) << v.entries[i].id;
        offset += v.entries[i].slotLength + 1;
    }
    EXPECT_EQ(offset, kMsgPoolSize);
    EXPECT_EQ(v.entries[v.count - 1].id, 8031u);
    EXPECT_EQ(v.entries[v.count - 1].offset, 102878u);
}

// Every stored text reads back exactly through the catalog, and the table's
// content is the one that was checked text by text when it was written.
TEST(CatalogTable, EveryTextReadsBackAndTheContentIsUnchanged) {
    // Each id, a colon, the text and a newline are folded in byte by byte, xor then multiply, so
    // any change to an id or a text changes the final value.
    uint64_t hash = 0xcbf29ce484222325ull;
    forEachCatalogText([&](const CatalogText& t) {
        EXPECT_EQ(lookup(t.id), t.text);
        for (char c : std::to_string(t.id) + ":" + t.text + "\n") {
            hash ^= static_cast<unsigned char>(c);
            hash *= 0x100000001b3ull;
        }
    });
    EXPECT_EQ(hash, 0xc491519fd6bab0f7ull);
}

TEST(CatalogTable, SampleTexts) {
    struct Case {
        uint32_t id;
        const char* text;
    };
    const Case cases[] = {
        {5, "All controllers on the system have been iterated."},
        {30, "One or more of the specified storage devices is either invalid or does not exist. "},
        {312, "ERROR TEXT: Could not translate message to its text description. "},
        {1187, "Failed to open debug file, nnn=ssssssssssssssssssssssssssssss."},
        {1217, "    -d [c] Deliminator change from default of ':'."},
        {1249, "( <SPACEBAR>:next screen, <Enter>:next line, <C>:Continuous, <Q>:Quit Early )"},
        {1252, "Untitled-"},
    };
    for (const Case& c : cases) EXPECT_EQ(lookup(c.id), c.text) << c.id;
    // Texts keep their doubled percent signs, quotes and trailing spaces exactly as stored.
    std::string m534 = lookup(534);
    EXPECT_EQ(m534.substr(0, 27), "The disk \"%%disk%%\" failed.");
    EXPECT_EQ(m534.back(), ' ');
    std::string m435 = lookup(435);
    EXPECT_EQ(m435.size(), 205u);
    EXPECT_EQ(m435.back(), '"');
    std::string m508 = lookup(508);
    EXPECT_EQ(m508.substr(m508.size() - 3), ".  ");
}

// The texts worded here hit the room the pool keeps for them; the banner
// lines fit their reader's buffer.
TEST(CatalogTable, WordedTextsFitTheirSlots) {
    size_t total = 0;
    for (uint32_t id : {387u, 461u, 1245u, 1246u, 1248u}) total += lookup(id).size();
    // The five texts use 381 characters together.
    EXPECT_EQ(total, 381u);
    for (uint32_t id : {1245u, 1246u, 1247u}) {
        std::string s = lookup(id);
        // Each banner line stays within 66 characters.
        EXPECT_LE(s.size(), 66u);
        EXPECT_EQ(s.substr(s.size() - 22), "Command Line Interface") << id;
    }
}

}  // namespace
