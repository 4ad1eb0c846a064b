/*
 * Checks the plain front end, with no curses screen. fcux_GetUserInput reads standard input
 * through a pipe, strips line ends and splits lines longer than the buffer. The print calls write
 * straight to standard output whatever their mode and flag arguments.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "ubocli/cli/fcux.h"

namespace {

// Standard input fed from a pipe for the time of a test.
class PipedStdin {
  public:
    // The original standard input is saved for the destructor, and the pipe's read end takes its
    // place. clearerr drops any end-of-input state that stdin kept from earlier reads.
    PipedStdin() {
        saved_ = ::dup(STDIN_FILENO);
        int p[2];
        if (::pipe(p) != 0) return;
        ::dup2(p[0], STDIN_FILENO);
        ::close(p[0]);
        writeEnd_ = p[1];
        std::clearerr(stdin);
    }
    ~PipedStdin() {
        closeInput();
        ::dup2(saved_, STDIN_FILENO);
        ::close(saved_);
        std::clearerr(stdin);
    }
    // The "(void)!" discards write's result.
    void feed(const std::string& text) { (void)!::write(writeEnd_, text.data(), text.size()); }
    void closeInput() {
        if (writeEnd_ >= 0) ::close(writeEnd_);
        writeEnd_ = -1;
    }

  private:
    int saved_ = -1;
    int writeEnd_ = -1;
};

std::string ReadLine(int n, int* result) {
    // The buffer is prefilled, so a call that stores nothing leaves "unchanged" visible.
    char buffer[64] = "unchanged";
    *result = ubo::fcux_GetUserInput(buffer, n);
    return buffer;
}

TEST(PlainFrontEnd, LinesArriveWithoutTheirEndsAndLongOnesInPieces) {
    PipedStdin in;
    in.feed("container list\r\n\nabcdefg\nlast");
    in.closeInput();
    int result = -1;
    EXPECT_EQ(ReadLine(64, &result), "container list");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ReadLine(64, &result), "");  // an empty line leaves a context
    EXPECT_EQ(result, 1);
    // With n of 5 the buffer holds four characters and the terminator, so "abcdefg" arrives as
    // "abcd" and then "efg".
    EXPECT_EQ(ReadLine(5, &result), "abcd");
    EXPECT_EQ(ReadLine(5, &result), "efg");
    EXPECT_EQ(ReadLine(64, &result), "last");
    EXPECT_EQ(result, 1);
    // Once the pipe is drained and closed, the result is 0.
    ReadLine(64, &result);
    EXPECT_EQ(result, 0);  // end of input
}

TEST(PlainFrontEnd, OutputIsWrittenUnchangedWhateverTheFlags) {
    EXPECT_EQ(ubo::fcux_GetScreenWidth(), 79);
    testing::internal::CaptureStdout();
    ubo::fcux_SetOutputOff();
    EXPECT_EQ(ubo::fcux_PrintOutput(1, 0, "one\n"), 1);
    EXPECT_EQ(ubo::fcux_PrintOutput(0, 2, "two\n"), 1);
    ubo::fcux_PrintStatus("status\n");
    ubo::fcux_ResetPaging();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "one\ntwo\nstatus\n");
    EXPECT_EQ(ubo::fcux_IsOutputOn(), 1);
    // Ending or resizing a terminal that never started does nothing.
    ubo::fcux_EndCurses();
    ubo::fcux_ResetWindow();
    EXPECT_EQ(ubo::Terminal().NeedToResetCurses, 0u);
}

}  // namespace
