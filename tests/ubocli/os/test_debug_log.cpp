// The debug log: options, filters, the line format and the file's handling.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/ubocli/os/debug_log_fixture.h"
#include "ubocli/api/core/status_texts.h"

namespace {

using namespace ubo;
using ubotest::DebugLogTest;
namespace fs = std::filesystem;

TEST_F(DebugLogTest, OptionWords) {
    struct Case {
        const char* word;
        int32_t accepted;
        int32_t level;  // afterwards
        DbgCategory mask;
    };
    // A word is a dash, a letter in either case and a value: L takes a level from 0 to 5 and
    // ignores what follows the number, M a group name, F a path; a refused word leaves level and
    // mask as they were.
    const Case cases[] = {
        {"-l5", 1, 5, 0},
        {"-L0", 1, 0, 0},
        {"-L3abc", 1, 3, 0},  // trailing characters after the number are ignored
        {"-madapter", 1, 0, kDbgGroupAdapter},
        {"-MInfra", 1, 0, kDbgGroupInfra},
        {"-mother", 1, 0, kDbgGroupOther},
        {"-mall", 1, 0, kDbgGroupAll},
        {"-L6", 0, 0, 0},
        {"-L-1", 0, 0, 0},
        {"-LX", 0, 0, 0},
        {"-MFOO", 0, 0, 0},
        {"-L", 0, 0, 0},
        {"-F", 0, 0, 0},
        {"-M", 0, 0, 0},
        {"-X3", 0, 0, 0},
        {"L3x", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Resetting first keeps one case's level and mask from carrying into the next.
        OrvUxDbgResetForTest();
        std::string word = c.word;
        EXPECT_EQ(OrvUxDbgParseOption(word.data()), c.accepted) << c.word;
        EXPECT_EQ(OrvUxDbgGetLevel(), c.level) << c.word;
        EXPECT_EQ(OrvUxDbgGetMask(), c.mask) << c.word;
    }
}

TEST_F(DebugLogTest, OptionsAddUpAndTheWordIsUpperCasedInPlace) {
    std::string a = "-madapter", b = "-mInfra", f = "-F/tmp/MyLog";
    EXPECT_EQ(OrvUxDbgParseOption(a.data()), 1);
    EXPECT_EQ(OrvUxDbgParseOption(b.data()), 1);
    // The word is upper-cased in the caller's buffer, so a writable std::string is passed rather
    // than a literal.
    EXPECT_EQ(a, "-MADAPTER");
    // Each -M word adds its group to the mask by OR.
    EXPECT_EQ(OrvUxDbgGetMask(), kDbgGroupAdapter | kDbgGroupInfra);
    // Before any -F the name is /var/log/dbg.api; a given path is stored lower-cased, so
    // /tmp/MyLog becomes /tmp/mylog.
    EXPECT_STREQ(OrvUxDbgGetFileName(), "/var/log/dbg.api");
    EXPECT_EQ(OrvUxDbgParseOption(f.data()), 1);
    EXPECT_STREQ(OrvUxDbgGetFileName(), "/tmp/mylog");
}

TEST_F(DebugLogTest, CategoryNames) {
    struct Case {
        DbgCategory category;
        const char* name;
    };
    const Case cases[] = {{kDbgDebug, "DEBUG"}, {0x200, "THROW"},       {kDbgLock, "LOCK"},
                          {1ull << 48, "TEXT"}, {kDbgMissed, "MISSED"}, {0x300, "????"},
                          {0, "????"},          {1ull << 63, "????"}};
    for (const Case& c : cases) EXPECT_STREQ(OrvUxDbgCategoryName(c.category), c.name);
}

TEST_F(DebugLogTest, LineFormatInTheFile) {
    enable("-L2", "-MOTHER");
    // A kDbgMissed line drops its format and writes "-- A: B() is missing" from the two string
    // arguments, and kDbgLater writes "is put off" instead; a format already ending in a newline
    // gets no second one.
    OrvUxDbgPrint(kDbgMissed, 2, "ignored %s %s", "faux_ctrprep", "faos_CtrIsSystemBootDevice");
    OrvUxDbgPrint(kDbgLater, 1, "%s %s", "faux_misc", "faos_IsThereOCE");
    OrvUxDbgPrint(kDbgTerm, 2, "-- plain %d\n", 7);
    EXPECT_EQ(logText(), prefix("MISSED") +
                             "-- faux_ctrprep: faos_CtrIsSystemBootDevice() is missing\n" +
                             prefix("LATER") + "-- faux_misc: faos_IsThereOCE() is put off\n" +
                             prefix("TERM") + "-- plain 7\n");
    // The prefix ends in the category name cut to five characters and a space, so MISSED shows as
    // "MISSE ".
    EXPECT_EQ(prefix("MISSED").substr(prefix("MISSED").size() - 6), "MISSE ");
    struct ::stat st {};
    ASSERT_EQ(::stat(inSandbox("/var/log/dbg.api").c_str(), &st), 0);
    // The log file is created readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DebugLogTest, LinesOutsideTheLevelOrMaskAreDropped) {
    OrvUxDbgPrint(kDbgTerm, 1, "off\n");  // nothing enabled: no file at all
    EXPECT_FALSE(fs::exists(inSandbox("/var/log/dbg.api")));

    enable("-L2", "-MINFRA");
    OrvUxDbgPrint(kDbgMutex, 3, "too detailed\n");
    // Level 0 is never written, whatever the set level.
    OrvUxDbgPrint(kDbgMutex, 0, "level 0 never\n");
    OrvUxDbgPrint(kDbgFib, 1, "other category\n");
    OrvUxDbgPrint(0x300, 1, "two bits, one in the mask\n");
    OrvUxDbgPrint(kDbgMutex, 2, "kept\n");
    EXPECT_EQ(logBodies("????").front(), "two bits, one in the mask");
    EXPECT_EQ(logBodies("MUTEX").back(), "kept");
    EXPECT_EQ(logBodies("MUTEX").size(), 2u);
}

TEST_F(DebugLogTest, LevelWithoutCategoryWritesNothingButEmptiesTheFile) {
    std::string word = "-L3";
    ASSERT_EQ(OrvUxDbgParseOption(word.data()), 1);
    { std::ofstream(inSandbox("/var/log/dbg.api")) << "old run\n"; }
    // -L3 alone counts as enabled for the file: InUse reports OK and the old run is cleared, yet
    // the empty mask lets no line through.
    EXPECT_EQ(OrvUxDbgFileInUse(), ORV_STS_OK);
    EXPECT_EQ(OrvUxDbgFileOpenEmptyClose(), ORV_STS_OK);
    OrvUxDbgPrint(kDbgTerm, 1, "masked out\n");
    EXPECT_EQ(logText(), "");
    EXPECT_TRUE(OrvUxDbgFileIsClosed());
}

TEST_F(DebugLogTest, EmptyingAtStartWritesItsOwnLine) {
    enable("-L2", "-MOTHER");
    { std::ofstream(inSandbox("/var/log/dbg.api")) << "old run\n"; }
    EXPECT_EQ(OrvUxDbgFileOpenEmptyClose(), ORV_STS_OK);
    // With TERM in the mask, the emptying step then writes its own "<-" line.
    EXPECT_EQ(logText(), prefix("TERM") + "<- OrvUxDbgFileOpenEmptyClose\n");
}

TEST_F(DebugLogTest, OffOrOpenLogIsNotInUse) {
    // With logging off, both calls fail with ORV_STS_GENERAL_FAILURE.
    EXPECT_EQ(OrvUxDbgFileInUse(), ORV_STS_GENERAL_FAILURE);
    EXPECT_EQ(OrvUxDbgFileOpenEmptyClose(), ORV_STS_GENERAL_FAILURE);
    enable("-L1", "-MALL");
    ASSERT_GE(OrvUxDbgFileOpen("a+"), 0);
    // While the file is held open InUse fails too; it reports OK again once closed.
    EXPECT_EQ(OrvUxDbgFileInUse(), ORV_STS_GENERAL_FAILURE);
    OrvUxDbgFileClose();
    EXPECT_EQ(OrvUxDbgFileInUse(), ORV_STS_OK);
}

// A path in a directory that others can write: a link planted there must not
// make the program empty or append to the file it points at.
TEST_F(DebugLogTest, PlantedLinkIsRefusedAndItsTargetUntouched) {
    std::string target = inSandbox("/etc/precious");
    { std::ofstream(target) << "keep me\n"; }
    fs::create_symlink(target, inSandbox("/tmp/mylog"));
    std::string l = "-L2", m = "-MALL", f = "-F/tmp/MyLog";
    ASSERT_EQ(OrvUxDbgParseOption(l.data()), 1);
    ASSERT_EQ(OrvUxDbgParseOption(m.data()), 1);
    ASSERT_EQ(OrvUxDbgParseOption(f.data()), 1);

    // The open fails on the link with ELOOP, so neither the emptying nor the print below reaches
    // the target.
    EXPECT_EQ(OrvUxDbgFileOpenEmptyClose(), ORV_STS_UX_DEBUG_FILE_OPEN_FAILED);
    OrvUxDbgPrint(kDbgTerm, 1, "appended?\n");
    EXPECT_EQ(ubotest::readHostFile(target), "keep me\n");
    EXPECT_TRUE(fs::is_symlink(inSandbox("/tmp/mylog")));

    char text[kErrorTextSize];
    EXPECT_EQ(OrvGetErrorTextA(ORV_STS_UX_DEBUG_FILE_OPEN_FAILED, text), 1);
    char expected[128];
    // The errno is padded to three places and the system message cut to 30 characters.
    std::snprintf(expected, sizeof expected, "Failed to open debug file, %3d=%.30s.", ELOOP,
                  std::strerror(ELOOP));
    EXPECT_STREQ(text, expected);
}

TEST_F(DebugLogTest, OnlyRegularFilesServeAsTheLog) {
    ASSERT_EQ(::mkfifo(inSandbox("/tmp/fifo").c_str(), 0600), 0);
    fs::create_directory(inSandbox("/tmp/dir"));
    for (const char* word : {"-F/tmp/fifo", "-F/tmp/dir"}) {
        OrvUxDbgResetForTest();
        std::string l = "-L1", w = word;
        ASSERT_EQ(OrvUxDbgParseOption(l.data()), 1);
        ASSERT_EQ(OrvUxDbgParseOption(w.data()), 1);
        // A FIFO and a directory are both refused with the open-failed status, and the log stays
        // closed.
        EXPECT_EQ(OrvUxDbgFileInUse(), ORV_STS_UX_DEBUG_FILE_OPEN_FAILED) << word;
        EXPECT_TRUE(OrvUxDbgFileIsClosed());
    }
}

TEST_F(DebugLogTest, LongTextsAndPathsAreCut) {
    std::string path = "-F/tmp/" + std::string(300, 'p');
    ASSERT_EQ(OrvUxDbgParseOption(path.data()), 1);
    // A path longer than 255 characters is stored cut to 255.
    EXPECT_EQ(std::strlen(OrvUxDbgGetFileName()), 255u);

    OrvUxDbgResetForTest();
    enable("-L1", "-MOTHER");
    std::string big(3000, 'x');
    OrvUxDbgPrint(kDbgMisc, 1, "%s\n", big.c_str());
    // The formatted text is cut to 1023 characters after the prefix, and the cut line ends without
    // a newline.
    EXPECT_EQ(logText(), prefix("MISC") + std::string(1023, 'x'));
}

TEST_F(DebugLogTest, LinesFromManyThreadsNeverInterleave) {
    enable("-L5", "-MALL");
    // Six threads each write 150 lines ending in 200 copies of their own letter, 900 lines in all.
    constexpr int kThreads = 6, kLines = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                OrvUxDbgPrint(kDbgThread, 3, "thread %d line %d %s\n", t, i,
                              std::string(200, static_cast<char>('a' + t)).c_str());
        });
    for (auto& th : threads) th.join();
    std::string text = logText();
    size_t lines = 0, i = 0;
    while (i < text.size()) {
        size_t j = text.find('\n', i);
        ASSERT_NE(j, std::string::npos);
        std::string line = text.substr(i, j - i);
        // A whole line ends in 200 of one letter; a line spliced from two threads would mix
        // letters there.
        char c = line.back();
        EXPECT_EQ(line.substr(line.size() - 200), std::string(200, c)) << line;
        ++lines;
        i = j + 1;
    }
    EXPECT_EQ(lines, static_cast<size_t>(kThreads * kLines));
}

}  // namespace
