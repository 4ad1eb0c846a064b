/*
 * Checks CCliString's construction, copying, whole and partial assignment, formatting, appending,
 * trimming and blank skipping. Each result goes through ExpectText. The piece-assignment test
 * reuses one string and resets it before every case. Sources that point into the string's own
 * buffer are checked after that table.
 */
#include <gtest/gtest.h>

#include <string>

#include "ubocli/cli/cli_string.h"

namespace {

using ubo::CCliString;

// The invariant every operation must keep: size = length + 1, terminated.
void ExpectText(const CCliString& s, const std::string& text) {
    EXPECT_EQ(std::string(s.CStr()), text);
    // Checking Length separately from the C text catches a stored length that no longer matches
    // where the text ends.
    EXPECT_EQ(s.Length(), static_cast<int>(text.size()));
}

TEST(CliString, ConstructsCopiesAndAssigns) {
    CCliString empty;
    ExpectText(empty, "");
    CCliString fromNull(nullptr);
    ExpectText(fromNull, "");
    CCliString a("container");
    // b is built from a before a grows, so b still reading "container" later shows the two do not
    // share text.
    CCliString b(a);
    a.Append(" list");
    ExpectText(a, "container list");
    ExpectText(b, "container");
    b = a;
    ExpectText(b, "container list");
    b = b;  // self-assignment keeps the text
    ExpectText(b, "container list");
    b = "x";
    ExpectText(b, "x");
    EXPECT_TRUE(b.Equals("x"));
    EXPECT_FALSE(b.Equals("X"));
    // An empty string equals a null argument, just as constructing from nullptr gives "".
    EXPECT_TRUE(empty.Equals(nullptr));
}

TEST(CliString, AssignsPiecesOfTextsIncludingItsOwn) {
    CCliString s;
    struct Case {
        const char* name;
        void (*op)(CCliString&);
        const char* want;
    } cases[] = {
        {"from offset", [](CCliString& t) { t.AssignFrom("abcdef", 2); }, "cdef"},
        {"from end", [](CCliString& t) { t.AssignFrom("abc", 3); }, ""},
        {"from past end", [](CCliString& t) { t.AssignFrom("abc", 9); }, ""},
        {"range", [](CCliString& t) { t.AssignRange("abcdef", 1, 4); }, "bcd"},
        {"empty range", [](CCliString& t) { t.AssignRange("abcdef", 4, 4); }, ""},
        {"reversed range", [](CCliString& t) { t.AssignRange("abcdef", 5, 2); }, ""},
        {"range past end", [](CCliString& t) { t.AssignRange("abc", 1, 99); }, "bc"},
        {"first n", [](CCliString& t) { t.AssignN("abcdef", 3); }, "abc"},
        {"n longer than text", [](CCliString& t) { t.AssignN("ab", 10); }, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting to "previous" before each case means an empty expected result proves the old
        // text was replaced, not left behind.
        s = "previous";
        c.op(s);
        ExpectText(s, c.want);
    }
    // A source inside the string's own buffer survives the replacement.
    s = "help container";
    // The source is s's own buffer. Offset 5 skips "help " and leaves "container".
    s.AssignFrom(s.CStr(), 5);
    ExpectText(s, "container");
    s.AssignRange(s.CStr(), 0, 4);
    ExpectText(s, "cont");
    s.Assign(s.CStr());
    ExpectText(s, "cont");
}

TEST(CliString, FormatIsCutAtItsBuffer) {
    CCliString s;
    s.Format("_%s> ", "container");
    ExpectText(s, "_container> ");
    const std::string longText(2000, 'x');
    s.Format("%s", longText.c_str());
    // Formatting 2000 characters is expected to keep only kFormatBufferSize - 1 of them.
    ExpectText(s, std::string(CCliString::kFormatBufferSize - 1, 'x'));
}

TEST(CliString, AppendsAndTrims) {
    CCliString s("a");
    s.AppendChar('b');
    s.AppendChar('\0');  // never changes the length
    s.Append("");
    s.Append(nullptr);
    ExpectText(s, "ab");
    // The blanks trimmed here are space, tab, CR and LF.
    s.Append(" \t\r\n ");
    s.TrimRight();
    ExpectText(s, "ab");
    s.Append("c");  // appending after a trim keeps the invariant
    ExpectText(s, "abc");
    CCliString blanks(" \t ");
    blanks.TrimRight();
    ExpectText(blanks, "");
}

TEST(CliString, SkipBlanksStopsOnTextOrAtTheEnd) {
    CCliString s("a \t b  ");
    int position = 1;
    // In "a \t b  " indices 1 to 3 are blanks and 'b' is at 4, so starting at 1 ends at 4 and
    // returns true.
    EXPECT_TRUE(s.SkipBlanks(position));
    EXPECT_EQ(position, 4);
    EXPECT_TRUE(s.SkipBlanks(position));  // already on text: stays
    EXPECT_EQ(position, 4);
    position = 5;
    // From 5 only blanks remain, so position stops at Length (7) and the result is false.
    EXPECT_FALSE(s.SkipBlanks(position));
    EXPECT_EQ(position, s.Length());
    CCliString empty;
    position = 0;
    // An empty string has nothing to reach, so it returns false.
    EXPECT_FALSE(empty.SkipBlanks(position));
}

}  // namespace
