/*
 * Tests the action log file. Each append opens the file, writes one line made of a ctime-style
 * stamp, the log's name and the text in brackets, and closes the file again. ShellSeam fixes the
 * clock and counts open descriptors, so tests can move the time, make the write fail, and check
 * that nothing stays open. Failures print an "Error: Could not ..." line to stderr and make append
 * return 1. A log constructed with false opens nothing at all.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "shell_seam.h"
#include "vk_cli/shell/action_log.h"

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ActionLogFile : public ::testing::Test {
  protected:
    // Appends through a fresh log at the path; returns what went to stderr.
    std::string appendCapturingErrors(ActionLog& log, const char* text, int* result) {
        ::testing::internal::CaptureStderr();
        *result = log.append(text);
        // Returns what append printed to stderr. Append's own result goes through *result: 0 on
        // success, 1 on failure in the cases below.
        return ::testing::internal::GetCapturedStderr();
    }

    // dir is declared before path, so path is built from a directory that already exists. The seam
    // is installed for the fixture's lifetime and the previous one is restored when the fixture is
    // destroyed.
    TempDir dir;
    ShellSeam seam;
    std::string path = dir.file("vk_mgmt.log");
};

TEST_F(ActionLogFile, LineCarriesCtimeTextNameAndBracketedText) {
    struct Case {
        time_t now;
        const char* stamp;
    } cases[] = {
        {1231423407, "Thu Jan  8 14:03:27 2009"},
        {1261731907, "Fri Dec 25 09:05:07 2009"},
        {931046400, "Sun Jul  4 00:00:00 1999"},
    };
    // One log object is reused across three clock values, and each line gets its own stamp. The
    // seam's localtime is gmtime_r, so the stamps do not depend on the machine's time zone.
    ActionLog log("CLI", path, true);
    std::string expected;
    for (const Case& c : cases) {
        seam.now = c.now;
        int result = -1;
        EXPECT_EQ(
            appendCapturingErrors(log, "Set Rebuild Rate(controller=0, rate=3): Success", &result),
            "");
        EXPECT_EQ(result, 0);
        expected +=
            std::string(c.stamp) + " CLI [Set Rebuild Rate(controller=0, rate=3): Success]\n";
    }
    // Every line extends the file; nothing stays open between lines.
    EXPECT_EQ(readAll(path), expected);
    EXPECT_EQ(seam.openDescriptors, 0);
}

TEST_F(ActionLogFile, FormattedOperationTextAtAFixedClock) {
    ActionLog log("CLI", path, true);
    // resultText turns 0 into "Success" and -1 into "Failed"; yesNo(false) gives "no".
    log.logf("Set Rebuild Rate(controller=%d, rate=%d): %s", 0, 3, ActionLog::resultText(0));
    log.logf("Enable BBU(controller=%d): %s", 1, ActionLog::resultText(-1));
    log.log("Export Unit(controller=0, unit=2, make os aware=" +
            std::string(ActionLog::yesNo(false)) + "): Success");
    EXPECT_EQ(readAll(path),
              "Thu Jan  8 14:03:27 2009 CLI [Set Rebuild Rate(controller=0, rate=3): Success]\n"
              "Thu Jan  8 14:03:27 2009 CLI [Enable BBU(controller=1): Failed]\n"
              "Thu Jan  8 14:03:27 2009 CLI [Export Unit(controller=0, unit=2, make os "
              "aware=no): Success]\n");
}

TEST_F(ActionLogFile, ExistingFileIsOnlyExtendedAndPercentIsLiteral) {
    // The earlier line must survive, so the log opens the file for appending rather than
    // truncating it.
    std::ofstream(path) << "earlier line\n";
    ActionLog log("CLI", path, true);
    // log writes its text literally: the format directives in the name are stored as they are, not
    // expanded.
    log.log("Set Unit Name(controller=0, unit=0, name=100%s%n%d): Success");
    EXPECT_EQ(readAll(path),
              "earlier line\n"
              "Thu Jan  8 14:03:27 2009 CLI [Set Unit Name(controller=0, unit=0, "
              "name=100%s%n%d): Success]\n");
}

TEST_F(ActionLogFile, NewFileIsCreatedWithMode0640) {
    // Under umask 022, the mode 0640 loses no bits, so the check sees exactly the mode the log
    // asks for. The old umask is restored right after the write.
    mode_t old = umask(022);
    ActionLog log("CLI", path, true);
    log.log("Enable BBU(controller=0): Success");
    umask(old);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(ActionLogFile, SwitchedOffOpensNothing) {
    // The false third argument switches the log off, so neither log nor logf may open or create
    // the file.
    ActionLog log("CLI", path, false);
    log.log("Enable BBU(controller=0): Success");
    log.logf("Enable BBU(controller=%d): %s", 0, "Success");
    EXPECT_TRUE(seam.openedPaths.empty());
    struct stat st;
    EXPECT_NE(stat(path.c_str(), &st), 0);
}

TEST_F(ActionLogFile, PathsThatAreNotRegularFilesAreRefused) {
    const std::string target = dir.file("target");
    std::ofstream(target) << "keep\n";
    const std::string link = dir.file("link.log");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    const std::string fifo = dir.file("fifo.log");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string subdir = dir.file("sub");
    ASSERT_EQ(mkdir(subdir.c_str(), 0700), 0);
    const std::string missing = dir.file("no/such/dir/vk_mgmt.log");

    // A symlink, a fifo, a directory and a path with missing parents must all give the same
    // message and a result of 1. Afterwards the target still holds only "keep", so nothing was
    // written through the link.
    for (const std::string& p : {link, fifo, subdir, missing}) {
        SCOPED_TRACE(p);
        ActionLog log("CLI", p, true);
        int result = -1;
        EXPECT_EQ(appendCapturingErrors(log, "Enable BBU(controller=0): Success", &result),
                  "Error: Could not open file " + p + "\n");
        EXPECT_EQ(result, 1);
    }
    EXPECT_EQ(readAll(target), "keep\n");
    // A descriptor opened while a path is being checked must be closed again before append
    // returns.
    EXPECT_EQ(seam.openDescriptors, 0);
}

TEST_F(ActionLogFile, EveryFailedLineReportsOnceAndNothingElseChanges) {
    const std::string missing = dir.file("missing/vk_mgmt.log");
    ActionLog log("CLI", missing, true);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // A failure is not remembered: the second line tries the open again and reports again, and
    // nothing goes to stdout.
    log.log("Enable BBU(controller=0): Success");
    log.log("Disable BBU(controller=0): Success");
    EXPECT_EQ(
        ::testing::internal::GetCapturedStderr(),
        "Error: Could not open file " + missing + "\nError: Could not open file " + missing + "\n");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(ActionLogFile, WriteFailureIsReportedAndTheFileClosed) {
    ActionLog log("CLI", path, true);
    // The seam makes every write fail with ENOSPC. The open still succeeds, so the descriptor
    // count shows the file is closed on the error path.
    seam.writeErrno = ENOSPC;
    int result = -1;
    EXPECT_EQ(appendCapturingErrors(log, "Enable BBU(controller=0): Success", &result),
              "Error: Could not write to file " + path + "\n");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(seam.openDescriptors, 0);
}

// Types 1 and 2 both print "RAID 1", 11 prints "SINGLE DISK", and 12 and 14 print "DISK". Any
// other value, including -1 and 16, gives "UNKNOWN". A null output buffer makes the call return 1
// instead of 0.
TEST(ActionLogTexts, RaidTypeAndStripe) {
    struct TypeCase {
        int type;
        const char* text;
    } types[] = {
        {0, "RAID 0"},       {1, "RAID 1"},   {2, "RAID 1"}, {3, "UNKNOWN"}, {4, "UNKNOWN"},
        {5, "RAID 5"},       {6, "RAID 10"},  {7, "RAID 6"}, {8, "RAID 50"}, {9, "UNKNOWN"},
        {11, "SINGLE DISK"}, {12, "DISK"},    {13, "SPARE"}, {14, "DISK"},   {15, "JBOD"},
        {16, "UNKNOWN"},     {-1, "UNKNOWN"},
    };
    for (const TypeCase& c : types) {
        char out[ActionLog::kRaidTypeTextSize];
        ASSERT_EQ(ActionLog::raidTypeText(c.type, out), 0);
        EXPECT_STREQ(out, c.text) << c.type;
    }
    EXPECT_EQ(ActionLog::raidTypeText(0, nullptr), 1);

    // The stripe text is 2^(code−1): code 4 gives 8, 9 gives 256, and 64 gives
    // 9223372036854775808, which is 2^63. Codes 0, -3 and 65 give "n/a". Types 1, 2, 11, 13 and 15
    // give "n/a" whatever the code.
    struct StripeCase {
        int type;
        int code;
        const char* text;
    } stripes[] = {
        {0, 4, "8"},
        {5, 9, "256"},
        {8, 11, "1024"},
        {6, 1, "1"},
        {7, 7, "64"},
        {0, 0, "n/a"},
        {5, -3, "n/a"},
        {1, 4, "n/a"},
        {2, 4, "n/a"},
        {11, 4, "n/a"},
        {13, 4, "n/a"},
        {15, 4, "n/a"},
        {0, 64, "9223372036854775808"},
        {0, 65, "n/a"},
    };
    for (const StripeCase& c : stripes) {
        char out[ActionLog::kStripeTextSize];
        EXPECT_EQ(ActionLog::stripeText(c.type, c.code, out), 0);
        EXPECT_STREQ(out, c.text) << c.type << "/" << c.code;
    }
}

TEST(ActionLogTexts, DriveListInListOrder) {
    // Builds one drive handle per number on controller 2, appends them in order, then sets count
    // from the running total n.
    auto listOf = [](std::initializer_list<int> drives) {
        vk::ApiHandleList128 list;
        list.clear();
        int32_t n = 0;
        for (int d : drives) {
            vk::ApiHandle h;
            EXPECT_EQ(vk::api_make_drive_handle(2, static_cast<uint8_t>(d), &h), 0);
            list.append(h, n);
        }
        list.count = n;
        return list;
    };
    char out[ActionLog::kDriveListTextSize];
    struct Case {
        vk::ApiHandleList128 list;
        std::string text;
    } cases[] = {
        {listOf({0, 1, 4}), "0 1 4"},
        {listOf({}), ""},
        {listOf({127}), "127"},
        {listOf({11, 3}), "11 3"},
    };
    // Numbers are joined by single spaces in list order, not sorted. An empty list gives an empty
    // string.
    for (const Case& c : cases) {
        EXPECT_EQ(ActionLog::driveListText(c.list, out), 0);
        EXPECT_EQ(out, c.text);
    }

    // A full list of three-digit numbers fills the text exactly; a count past
    // the record's capacity reads no further.
    vk::ApiHandleList128 full;
    for (auto& h : full.handles)
        h = vk::ApiHandle{{vk::kHandleDrive, 0, 255, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    std::string expected = "255";
    // 128 copies of "255" with 127 separating spaces make 511 characters.
    for (int i = 1; i < 128; ++i) expected += " 255";
    // Counts of 128 and 200 give the same text, so a count past the 128 handles never reads beyond
    // them.
    for (int32_t count : {128, 200}) {
        full.count = count;
        EXPECT_EQ(ActionLog::driveListText(full, out), 0);
        EXPECT_EQ(out, expected);
    }
    // A negative count yields an empty string.
    full.count = -1;
    ActionLog::driveListText(full, out);
    EXPECT_STREQ(out, "");
}

}  // namespace
