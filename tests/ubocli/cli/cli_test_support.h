// What the interpreter's tests share: an interpreter that records what it
// prints, and a screen that records what the terminal draws.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ubocli/cli/fcux_terminal.h"
#include "ubocli/cli/interpreter.h"

namespace ubotest {

class RecordingCli : public ubo::CTreskCmdCLI {
  public:
    int Output(const char* text) override {
        paged += text;
        outputOnWhilePrinting.push_back(outputOnNow());
        return 1;
    }
    int OutputNoPage(const char* text) override {
        unpaged += text;
        return 1;
    }
    void OutputStatus(const char* text) override { status += text; }

    std::string paged, unpaged, status;
    std::vector<bool> outputOnWhilePrinting;

  private:
    static bool outputOnNow();
};

// One write of the terminal.
struct Drawn {
    int selector, row, column;
    std::string text;
    int nextRow, nextColumn;
    bool scroll;
};

// A screen of a given size that records writes and plays keys.
class FakeScreen : public ubo::FcuxScreen {
  public:
    FakeScreen(int lines, int cols) : lines_(lines), cols_(cols) {}
    int Lines() override { return lines_; }
    int Cols() override { return cols_; }
    void DoPrint(ubo::FcuxTerminal& term, int selector, int row, int column, const char* text,
                 int nextRow, int nextColumn, bool scroll) override;
    void PlaceCursor(ubo::FcuxTerminal&, int row, int column) override {
        cursorRow = row;
        cursorColumn = column;
    }
    int ReadKey(ubo::FcuxTerminal&) override;
    bool Rebuild(ubo::FcuxTerminal&) override {
        ++rebuilds;
        return true;
    }

    void resize(int lines, int cols) {
        lines_ = lines;
        cols_ = cols;
    }
    // The output-window writes with text, in order.
    std::vector<std::string> outputTexts() const;

    std::vector<Drawn> drawn;
    std::vector<int> keys;  // played in order; then no key
    size_t nextKey = 0;
    int cursorRow = -1, cursorColumn = -1;
    int rebuilds = 0;

  private:
    int lines_, cols_;
};

// Installs a fake screen on the process-wide terminal for one test and puts
// the terminal's state back afterwards.
class TerminalTest : public ::testing::Test {
  protected:
    void install(int lines, int cols);
    void TearDown() override;

    FakeScreen* screen = nullptr;
};

}  // namespace ubotest
