// Message tables, the ring of formatted messages and the message-file reader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "vk_cli/access/errors/message_tables.h"
#include "vk_cli/access/errors/messages.h"

namespace {

namespace fs = std::filesystem;
using vk::MessageRing;
using vk::MessageRow;

// A local ring, freed at the end of the test.
struct LocalRing {
    // The ring is set up on construction and freed on destruction, so a test's strings never touch
    // the global ring.
    MessageRing ring;
    LocalRing() { vk::err_ring_init(&ring); }
    ~LocalRing() { vk::err_ring_free(&ring); }
};

// Formats through the global ring and copies the result into a std::string before a later call can
// reuse the slot.
std::string message(uint32_t cls, int32_t code, const char* dir = nullptr, uint8_t lang = 0) {
    return vk::err_get_message(vk::err_global_ring(), cls, code, dir, lang);
}

// ---------------------------------------------------------------- built-ins

struct BuiltinCase {
    uint32_t cls;
    int32_t code;
    const char* expected;
};

// Formatted messages read "(0xCC:0xCCCC): text", with class and code in hex. A row without text, a
// code past the table, or a class without a table gives "" rather than a bare prefix. Class 15
// texts begin with a digit, which moves in front of the prefix.
const BuiltinCase kBuiltinCases[] = {
    {11, 2, "(0x0B:0x0002): Feature not supported"},
    {11, 69, "(0x0B:0x0045): Failed to remove device node; Are all filesystems unmounted?"},
    {11, 133, "(0x0B:0x0085): JBOD configuration not supported for SAS drive."},
    {11, 4, ""},    // a row without text
    {11, 134, ""},  // past the table
    {2, 0, ""},     // the severity row 0 is never looked up
    {2, 1, "(0x02:0x0001): ERROR"},
    {2, 4, "(0x02:0x0004): DEBUG"},
    {2, 5, ""},
    {15, 2, "1(0x0F:0x0002): Unit degraded: Unit #"},
    {15, 0, "3(0x0F:0x0000): AEN queue empty"},
    {14, 0x02C6, "(0x0E:0x02C6): Firmware command queue full"},
    {14, 0x47C7, "(0x0E:0x47C7): Can't fill Sbuf with zeros"},
    {3, 0x0171, "(0x03:0x0171): Verify error (data != parity)"},
    {3, 0x02C7, "(0x03:0x02C7): .ROM size is not a multiple of 128k"},
    {3, 0x3110, "(0x03:0x3110): Error manufacturing diagnostic test-Invalid Request failed"},
    {4, 0x0025, "(0x04:0x0025): Cache flush failed; some data lost"},
    {4, 0x804B, "(0x04:0x804B): Enclosure audio alarm status unknown"},
    {6, 0x1004, "(0x06:0x1004): AEN clobber occurred"},
    {1, 26, "(0x01:0x001A): vk"},
    {1, 19, ""},
    {17, 0, ""},
    {5, 0, ""},
    {12, 0, ""},
    {19, 0, ""},
    {0, 2, ""},
    {27, 2, ""},
    {0xFFFFFFFFu, 2, ""},
};

TEST(Messages, BuiltinLookupsAreFormatted) {
    for (const BuiltinCase& c : kBuiltinCases) {
        EXPECT_EQ(message(c.cls, c.code), c.expected) << "class " << c.cls << " code " << c.code;
    }
}

TEST(Messages, BuiltinTextsAreUnformatted) {
    MessageRing* ring = vk::err_global_ring();
    // err_builtin_message returns the table text without the prefix, and class 9 takes its text
    // from strerror.
    EXPECT_STREQ(vk::err_builtin_message(ring, 13, 0x14),
                 "(0x0D:0x0014): No controller detected.\nMake sure respective device drivers "
                 "are loaded.");
    EXPECT_STREQ(vk::err_builtin_message(ring, 15, 0x30), "1Drive not supported: Port #");
    EXPECT_STREQ(vk::err_builtin_message(ring, 9, ENOENT), strerror(ENOENT));
    EXPECT_EQ(message(9, ENOENT), std::string("(0x09:0x0002): ") + strerror(ENOENT));
    // 0xFFFFFFFF is the code of the terminator row, yet it finds no text.
    EXPECT_STREQ(vk::err_builtin_message(ring, 11, 0xFFFFFFFFu), "");  // the terminator's code
}

struct TableCase {
    uint32_t cls;
    size_t rows;  // SIZE_MAX: the class has no table
};

TEST(Messages, TableRowCounts) {
    // Classes 12, 17 and 19 have tables with no rows, whereas classes without a table give
    // nullptr. Class 1 has 25 rows yet answers code 26, so the codes need not be contiguous.
    const TableCase cases[] = {
        {1, 25},       {2, 5},        {3, 271},      {4, 154},       {6, 4},         {11, 134},
        {12, 0},       {13, 36},      {14, 77},      {15, 31},       {17, 0},        {19, 0},
        {0, SIZE_MAX}, {5, SIZE_MAX}, {9, SIZE_MAX}, {10, SIZE_MAX}, {26, SIZE_MAX}, {27, SIZE_MAX},
    };
    for (const TableCase& c : cases) {
        const MessageRow* table = vk::message_table_of_class(c.cls);
        if (c.rows == SIZE_MAX) {
            EXPECT_EQ(table, nullptr) << "class " << c.cls;
            continue;
        }
        ASSERT_NE(table, nullptr) << "class " << c.cls;
        EXPECT_EQ(vk::message_table_size(table), c.rows) << "class " << c.cls;
        // Codes ascend strictly, so no row hides another.
        for (size_t i = 1; i < c.rows; ++i) {
            EXPECT_LT(table[i - 1].code, table[i].code) << "class " << c.cls << " row " << i;
        }
        // The row after the last is a terminator with empty text.
        EXPECT_STREQ(table[c.rows].text, "");
    }
    // A null table and a negative code both yield "".
    EXPECT_STREQ(vk::message_table_lookup(nullptr, 1), "");
    EXPECT_STREQ(vk::message_table_lookup(vk::kApiErrors, -1), "");
    EXPECT_EQ(vk::message_table_size(nullptr), 0u);
}

TEST(Messages, LanguageCodes) {
    const char* expected[] = {"en", "de", "ja", "tzh", "szh", "fr", "es", "it"};
    // Index 0 reads the built-in tables; indexes 1..7 name the files vk_msg_<code> used by the
    // message-file tests; 8 and above have no code.
    for (uint32_t i = 0; i < 8; ++i) EXPECT_STREQ(vk::err_language_code(i), expected[i]);
    EXPECT_EQ(vk::err_language_code(8), nullptr);
    EXPECT_EQ(vk::err_language_code(255), nullptr);
}

// ---------------------------------------------------------------- the ring

TEST(Messages, RingHandsOutTenStrings) {
    LocalRing local;
    MessageRing& ring = local.ring;
    // Codes 0..9 of class 4 fill all ten slots.
    const char* first = vk::err_get_message(&ring, 4, 0, nullptr, 0);
    const char* tenth = nullptr;
    for (int32_t code = 1; code <= 9; ++code)
        tenth = vk::err_get_message(&ring, 4, code, nullptr, 0);
    EXPECT_EQ(ring.slots[0], first);
    EXPECT_EQ(ring.slots[9], tenth);
    // After ten strings, the position has wrapped back to slot 0.
    EXPECT_EQ(ring.next, 0);

    const char* eleventh = vk::err_get_message(&ring, 4, 10, nullptr, 0);
    EXPECT_EQ(ring.slots[0], eleventh);  // the first string was freed for it
    EXPECT_STREQ(eleventh, "(0x04:0x000A): Drive error detected");
    EXPECT_EQ(ring.slots[9], tenth);
    EXPECT_STREQ(tenth, "(0x04:0x0009): Drive timeout detected");
    EXPECT_EQ(ring.next, 1);
    for (char* slot : ring.slots) {
        ASSERT_NE(slot, nullptr);
        // No slot still holds the first message.
        EXPECT_STRNE(slot, "(0x04:0x0000): AEN queue empty");
    }

    // An empty text frees the current slot but does not move the position.
    EXPECT_STREQ(vk::err_get_message(&ring, 11, 4, nullptr, 0), "");
    EXPECT_EQ(ring.slots[1], nullptr);
    EXPECT_EQ(ring.next, 1);
    // The busy flag is clear again after each call returns.
    EXPECT_EQ(ring.busy, 0);
}

TEST(Messages, GlobalRingIsBuiltOnce) {
    // Repeated calls return the same ring.
    EXPECT_EQ(vk::err_global_ring(), vk::err_global_ring());
    EXPECT_EQ(vk::err_global_ring()->busy, 0);
}

void* failingAllocator(size_t) {
    return nullptr;
}

TEST(Messages, FailedAllocationGivesEmptyText) {
    LocalRing local;
    // The allocator is global, so it is restored before any assertion that could end the test
    // early.
    vk::MessageAllocator old = vk::err_set_ring_allocator(failingAllocator);
    const char* text = vk::err_get_message(&local.ring, 11, 2, nullptr, 0);
    vk::err_set_ring_allocator(old);
    EXPECT_STREQ(text, "");
    // A failed allocation leaves the position, slot and busy flag as they were, and the next call
    // with the restored allocator formats normally.
    EXPECT_EQ(local.ring.next, 0);
    EXPECT_EQ(local.ring.busy, 0);
    EXPECT_EQ(local.ring.slots[0], nullptr);
    EXPECT_STREQ(vk::err_get_message(&local.ring, 11, 2, nullptr, 0),
                 "(0x0B:0x0002): Feature not supported");
}

// ---------------------------------------------------------------- message files

// Copies the fixture message files into a fresh directory under the current
// directory and names it by a relative path.
class MessageFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps concurrent test processes apart, and remove_all clears leftovers
        // from an earlier run.
        dir_ = "msgtest_" + std::to_string(getpid());
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        for (const char* name : {"vk_msg_de", "vk_msg_fr", "hlx_msg_de"}) {
            // TEST_FIXTURES is defined at build time and names the fixture directory.
            std::ifstream in(std::string(TEST_FIXTURES) + "/messages/" + name, std::ios::binary);
            ASSERT_TRUE(in) << name;
            std::stringstream text;
            text << in.rdbuf();
            write(name, text.str());
        }
    }
    void TearDown() override { fs::remove_all(dir_); }

    void write(const std::string& name, const std::string& text) {
        // Replaces or adds a message file in the test directory.
        std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    }

    std::string dir_;
};

struct FileCase {
    uint32_t cls;
    int32_t code;
    uint8_t language;
    const char* expected;
    const char* why;
};

// The language index selects vk_msg_<code>: 1 is de, 5 fr. File text replaces the built-in text
// and is formatted the same way; a code absent from the file, a class without a section, or a
// language without a file falls back to the built-ins.
const FileCase kFileCases[] = {
    {11, 2, 1, "(0x0B:0x0002): Funktion nicht unterstuetzt", "file overrides built-in"},
    {14, 0x02C6, 1, "(0x0E:0x02C6): Befehlswarteschlange voll", "first section"},
    {11, 8, 1, "(0x0B:0x0008): He said \"hi\"", "text runs to the last quote"},
    {11, 9, 1, "(0x0B:0x0009): Invalid unit ID", "ends at the next header"},
    {14, 0x00C4, 1, "(0x0E:0x00C4): Invalid port map", "only the first section"},
    {4, 1, 1, "(0x04:0x0001): Controller reset occurred", "no section of the class"},
    {11, 2, 0, "(0x0B:0x0002): Feature not supported", "language 0 reads no file"},
    {11, 2, 2, "(0x0B:0x0002): Feature not supported", "missing file"},
    {11, 2, 9, "(0x0B:0x0002): Feature not supported", "language past the table"},
    {11, 4, 9, "", "language past the table, no text"},
    {15, 2, 5, "2(0x0F:0x0002): Einheit herabgestuft: Einheit #", "class 15 digit form"},
    {11, 1, 5, "(0x0B:0x0001): Kein Controller", "after the last quote is dropped"},
    {19, 5, 1, "plain text", "class 19 unchanged"},
};

TEST_F(MessageFiles, Lookups) {
    for (const FileCase& c : kFileCases) {
        EXPECT_EQ(message(c.cls, c.code, dir_.c_str(), c.language), c.expected) << c.why;
    }
}

TEST_F(MessageFiles, FileTextIsUnformatted) {
    char buffer[1024];
    MessageRing* ring = vk::err_global_ring();
    // The file text comes back raw. Code 9 has no entry in the class 11 section, so the file gives
    // "" here while the formatted lookup uses the built-in text.
    EXPECT_STREQ(vk::err_file_message(ring, buffer, 11, 8, dir_.c_str(), 1), "He said \"hi\"");
    EXPECT_STREQ(vk::err_file_message(ring, buffer, 11, 9, dir_.c_str(), 1), "");
    EXPECT_STREQ(vk::err_file_message(ring, buffer, 13, 0, dir_.c_str(), 1), "");  // no prefix
    // A null directory reads no file.
    EXPECT_STREQ(vk::err_file_message(ring, buffer, 11, 2, nullptr, 1), "");
}

TEST_F(MessageFiles, PathThatDoesNotFitGivesEmptyText) {
    char buffer[1024];
    // A 5000-character directory overflows the path buffer, so the file lookup gives "" and the
    // formatted one falls back to the built-in text.
    std::string longDir = dir_ + "/" + std::string(5000, 'a');
    EXPECT_STREQ(vk::err_file_message(vk::err_global_ring(), buffer, 11, 2, longDir.c_str(), 1),
                 "");
    EXPECT_EQ(message(11, 2, longDir.c_str(), 1), "(0x0B:0x0002): Feature not supported");
}

TEST_F(MessageFiles, OverlongLineIsNotOverrun) {
    // The entry's line is cut at 1023 characters, before its closing quote.
    write("vk_msg_es", "#0x0B:2\n0x0003:\"kurz\"\n0x0005:\"" + std::string(1500, 'x') + "\"\n");
    // The short entry before the overlong one is still read, while the cut entry falls back to the
    // built-in text.
    EXPECT_EQ(message(11, 3, dir_.c_str(), 6), "(0x0B:0x0003): kurz");
    EXPECT_EQ(message(11, 5, dir_.c_str(), 6), "(0x0B:0x0005): Invalid driver control code");
}

TEST_F(MessageFiles, MalformedFilesFallBack) {
    // The it file does not start with a header line, the szh entry uses ';' in place of ':', and
    // the tzh file has only a class 14 section with one entry under a header reading 5; each
    // leaves class 11 code 2 to the built-in text.
    write("vk_msg_it", "not a header\n#0x0B:1\n0x0002:\"never\"\n");
    write("vk_msg_szh", "#0x0B:1\n0x0002;\"bad entry\"\n");
    write("vk_msg_tzh", "#0x0E:5\n0x0001:\"short section\"\n");
    EXPECT_EQ(message(11, 2, dir_.c_str(), 7), "(0x0B:0x0002): Feature not supported");
    EXPECT_EQ(message(11, 2, dir_.c_str(), 4), "(0x0B:0x0002): Feature not supported");
    EXPECT_EQ(message(11, 2, dir_.c_str(), 3), "(0x0B:0x0002): Feature not supported");
}

}  // namespace
