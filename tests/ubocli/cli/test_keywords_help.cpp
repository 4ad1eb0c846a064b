// Keyword matching and the wrapped help entries.

#include <gtest/gtest.h>

#include <string>

#include "capture_cli.h"
#include "ubocli/cli/engine.h"

namespace ubo {
namespace {

// Matching ignores case. A word ends at the end of the line, a blank, '/' or '='. MatchKeyword
// needs the whole keyword, while MatchKeywordPrefix also takes an abbreviation such as "cont". On
// success pos moves to the word's end, which is at most the keyword's length. On failure pos is
// left as given. A leading blank or an empty line fails both.
TEST(Keywords, WholeWordsAndPrefixes) {
    struct {
        const char* line;
        int start;
        const char* keyword;
        bool whole;
        bool prefix;
        int prefixEnd;
    } const cases[] = {
        {"container list", 0, "container", true, true, 9},
        {"CONTAINER", 0, "container", true, true, 9},
        {"cont li", 0, "container", false, true, 4},
        {"cont li", 5, "list", false, true, 7},
        // A longer word stops at the keyword's end.
        {"containers", 0, "container", false, true, 9},
        // Any value delimiter ends a word.
        {"list/full", 0, "list", true, true, 4},
        {"list=1", 0, "list", true, true, 4},
        {"RAID5", 0, "raid5", true, true, 5},
        {"restore raid5", 8, "RAID5", true, true, 13},
        {"cx", 0, "container", false, false, 0},
        {" container", 0, "container", false, false, 0},
        {"", 0, "help", false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " / " + c.keyword);
        CCliString line(c.line);
        int pos = c.start;
        EXPECT_EQ(MatchKeyword(line, c.keyword, pos), c.whole);
        EXPECT_EQ(pos, c.whole ? c.prefixEnd : c.start);
        pos = c.start;
        EXPECT_EQ(MatchKeywordPrefix(line, c.keyword, pos), c.prefix);
        EXPECT_EQ(pos, c.prefix ? c.prefixEnd : c.start);
    }
}

TEST(HelpText, WrapsAtBlanksAndHangsByTheLead) {
    test::CaptureCli cli;
    // Lead "  name - " is 9 wide: first line room 31, later lines hang by
    // min(9, 40 / 3) = 9 with room 40 - 9 - 1.
    PrintHelpTextString(cli, 2, 40, "name",
                        "one two three four five six seven eight nine ten eleven twelve");
    // The first line's room is 40 - 9 = 31. "one two three four five six" is 27 characters, and
    // adding " seven" would make 33, so the break falls there. Later lines have room 30.
    EXPECT_EQ(cli.Take(),
              "  name - one two three four five six\n"
              "         seven eight nine ten eleven\n"
              "         twelve\n");
    // A long lead hangs by a third of the width only.
    PrintHelpTextString(cli, 0, 40, "a-rather-long-command-name", "alpha beta gamma delta");
    EXPECT_EQ(cli.Take(),
              "a-rather-long-command-name - alpha beta\n"
              "             gamma delta\n");
}

TEST(HelpText, AWordWithoutBlanksIsCutButNotShortened) {
    test::CaptureCli cli;
    // Lead "x - " leaves 16 for the first piece. Later pieces hang by 4 with room 20 - 4 - 1 = 15,
    // so the 36 characters split 16, 15, 5.
    PrintHelpTextString(cli, 0, 20, "x", "abcdefghijklmnopqrstuvwxyz0123456789");
    EXPECT_EQ(cli.Take(),
              "x - abcdefghijklmnop\n"
              "    qrstuvwxyz01234\n"
              "    56789\n");
}

TEST(HelpText, AnIdWithoutCatalogTextShowsTheNameAlone) {
    test::CaptureCli cli;
    // The four-blank indent and " - " are kept even when the catalog has no text for the id.
    PrintHelpText(cli, 4, 79, "/switch", 9999);
    EXPECT_EQ(cli.Take(), "    /switch - \n");
    PrintHelpText(cli, 0, 79, "close", 595);
    EXPECT_EQ(cli.Take(),
              "close - Closes the currently opened controller when all access is completed.\n");
}

}  // namespace
}  // namespace ubo
