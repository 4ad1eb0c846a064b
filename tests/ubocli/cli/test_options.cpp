// The command-line options: what each sets, which arguments it consumes, and
// the separator forms of -d.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "capture_cli.h"
#include "ubocli/cli/process.h"
#include "ubocli/os/debug_log.h"

namespace ubo {
namespace {

// The parse result as one comparable value; its defaults match what ResetProcessFlags sets, so an
// expected outcome only needs the fields an option changes, and the defaulted == lets one
// EXPECT_EQ check every flag at once.
struct Outcome {
    std::string left;  // arguments not consumed, each followed by ";"
    char separator = ':';
    int useCurses = 1, exitAfter = 1, words = 0, config = 0, test = 0, all = 0, qa = 0, lab = 0;
    bool operator==(const Outcome&) const = default;
};

// Lets gtest print both outcomes when an EXPECT_EQ on them fails.
std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    return os << "left=[" << o.left << "] sep=" << o.separator << " curses=" << o.useCurses
              << " exit=" << o.exitAfter << " words=" << o.words << " config=" << o.config
              << " test=" << o.test << " all=" << o.all << " qa=" << o.qa << " lab=" << o.lab;
}

// Run before and after each parse so that the flags one test's options set never reach the next
// test.
void ResetProcessFlags() {
    UseCurses = ExitAfterCommands = 1;
    HaveCommandWords = ClusterForAll = ConfigSetEnabled = TestSetsEnabled = 0;
    CommandSeparator[0] = ':';
    ClearQaMode();
    ClearLabMode();
    OrvUxDbgResetForTest();
}

// Program name first, as argv[0]; every argv entry still non-null afterwards counts as not
// consumed, and the parser's return is checked against expectOk.
Outcome Parse(std::vector<std::string> args, bool expectOk = true) {
    ResetProcessFlags();
    args.insert(args.begin(), "ubocli");
    std::vector<char*> argv;
    // data() gives the writable char* argv needs; args lives until the function returns, so the
    // pointers stay valid through the parse.
    for (std::string& a : args) argv.push_back(a.data());
    test::CaptureCli cli;
    EXPECT_EQ(ParseCommandLineOptions(static_cast<int>(argv.size()), argv.data(), cli), expectOk);
    Outcome o;
    // Starts at 1 to leave the program name out of the left-over text.
    for (size_t i = 1; i < argv.size(); ++i)
        if (argv[i] != nullptr) o.left += std::string(argv[i]) + ";";
    o.separator = CommandSeparator[0];
    o.useCurses = UseCurses;
    o.exitAfter = ExitAfterCommands;
    o.words = HaveCommandWords;
    o.config = ConfigSetEnabled;
    o.test = TestSetsEnabled;
    o.all = ClusterForAll;
    o.qa = IsQaMode();
    o.lab = IsLabMode();
    ResetProcessFlags();
    return o;
}

// An outcome with every flag at its reset value but the left-over text and separator.
Outcome With(const char* left, char sep = ':') {
    Outcome o;
    o.left = left;
    o.separator = sep;
    return o;
}

TEST(Options, SeparatorForms) {
    Outcome o = With("a;b;", ';');
    o.useCurses = 0;
    o.words = 1;
    // The separator given as a separate argument; the remaining text is left, so curses go off and
    // command words are counted.
    EXPECT_EQ(Parse({"-d", ";", "a;b"}), o);
    o.left = "a|b;";
    o.separator = '|';
    EXPECT_EQ(Parse({"-d\"|\"", "a|b"}), o);
    EXPECT_EQ(Parse({"-d|", "a|b"}), o);
    // Any other length changes nothing but is consumed.
    o.left = "a;";
    o.separator = ':';
    // A value longer than one character leaves ':' in place: "-dab" by itself, and "-d" with "ab"
    // as two arguments.
    EXPECT_EQ(Parse({"-dab", "a"}), o);
    EXPECT_EQ(Parse({"-d", "ab", "a"}), o);
    // A last two-character argument is passed over: it stays for the command text.
    o.left = "open;ubo0;-d;";
    EXPECT_EQ(Parse({"open", "ubo0", "-d"}), o);
}

TEST(Options, ModesAndAccessWords) {
    Outcome o = With("");
    o.useCurses = o.exitAfter = 0;
    EXPECT_EQ(Parse({"-k"}), o);
    o.qa = 1;
    EXPECT_EQ(Parse({"-qa"}), o);
    o.qa = 0;
    o.lab = 1;
    EXPECT_EQ(Parse({"-lab"}), o);
    o = With("");
    o.useCurses = 0;
    o.config = o.test = o.all = 1;
    // All four words are consumed; together they switch curses off and set the config, test and
    // cluster-for-all flags.
    EXPECT_EQ(Parse({"pmv", "kgrz", "clusterforall", "-s"}), o);
    // Exact and case-sensitive.
    o = With("PMV;");
    o.useCurses = 0;
    o.words = 1;
    EXPECT_EQ(Parse({"PMV"}), o);
}

TEST(Options, TheAccessWordsAreSettings) {
    // The variable replaces the test-set word: with it set to "bench", "kgrz" is left as command
    // text and "bench" enables the test sets.
    setenv(kTestWordVariable, "bench", 1);
    Outcome o = With("kgrz;");
    o.useCurses = 0;
    o.words = 1;
    EXPECT_EQ(Parse({"kgrz"}), o);
    o = With("");
    o.test = 1;
    EXPECT_EQ(Parse({"bench"}), o);
    unsetenv(kTestWordVariable);
}

TEST(Options, DebugOptions) {
    // Accepted: consumed, with the value appended when given apart.
    EXPECT_EQ(Parse({"-L3"}), With(""));
    EXPECT_EQ(Parse({"-L", "3", "-M", "all"}), With(""));
    // Refused: nothing consumed; the next argument is taken on its own.
    Outcome o = With("-Q;x;");
    o.useCurses = 0;
    o.words = 1;
    EXPECT_EQ(Parse({"-Q", "x"}), o);
    EXPECT_EQ(Parse({"-q"}), With("-q;"));
}

TEST(Options, AnOptionTooLongForItsBufferIsRefused) {
    // A path this long is consumed; one more character, or a long name joined to -F, makes the
    // parse fail.
    EXPECT_EQ(Parse({"-F", "/var/log/abcdefghijklmnopqr"}).left, "");  // 29 characters
    Parse({"-F", "/var/log/abcdefghijklmnopqrs"}, false);
    Parse({"-F/var/log/a-debug-file-with-a-very-long-name"}, false);
}

}  // namespace
}  // namespace ubo
