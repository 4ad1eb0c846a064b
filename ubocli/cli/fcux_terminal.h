// The one process-wide terminal state on which the full-screen terminal
// works, the scoped lock that serialises its curses calls, and the screen
// backend through which it draws (curses in the program; a test may put its
// own in front).
#pragma once

#include <pthread.h>

#include <cstdint>

#include "ubocli/cli/cli_string.h"

// The curses window type, without the curses macros in every includer.
typedef struct _win_st WINDOW;

namespace ubo {

class FcuxTerminal;

// What the terminal needs of a screen: its size, the one routine that writes
// text, the edit cursor, keys, and the rebuild after a resize.
class FcuxScreen {
  public:
    virtual ~FcuxScreen() = default;
    virtual int Lines() = 0;
    virtual int Cols() = 0;
    // Writes text at (row, column) of the output window (selector 1) or the
    // status window (0), then moves the output cursor to the next position.
    virtual void DoPrint(FcuxTerminal& term, int selector, int row, int column, const char* text,
                         int nextRow, int nextColumn, bool scroll) = 0;
    // Shows the edit cursor at (row, column) of the output window.
    virtual void PlaceCursor(FcuxTerminal& term, int row, int column) = 0;
    // One key, -1 when none came within a short wait, or -2 once the input
    // has ended.
    virtual int ReadKey(FcuxTerminal& term) = 0;
    // Builds the windows again for the current screen size; false when the
    // terminal is not running.
    virtual bool Rebuild(FcuxTerminal& term) = 0;
};

// The interpreter services the terminal calls: the prompt of the line being
// edited and the banner shown when the terminal starts.
struct FcuxInterpreterHooks {
    void (*buildPrompt)(CCliString& prompt) = nullptr;
    void (*printBanner)() = nullptr;
};

class FcuxTerminal {
  public:
    FcuxTerminal();
    ~FcuxTerminal();
    FcuxTerminal(const FcuxTerminal&) = delete;
    FcuxTerminal& operator=(const FcuxTerminal&) = delete;

    WINDOW* GetScreen() const { return Screen; }
    void SetScreen(WINDOW* w) { Screen = w; }
    WINDOW* GetOutputWindow() const { return OutputWindow; }
    void SetOutputWindow(WINDOW* w) { OutputWindow = w; }
    WINDOW* GetStatusWindow() const { return StatusWindow; }
    void SetStatusWindow(WINDOW* w) { StatusWindow = w; }
    pthread_mutex_t* GetMutex() { return &Mutex; }
    uint32_t GetInsertMode() const { return InsertMode; }
    void ToggleInsertMode() { InsertMode = InsertMode == 1 ? 0 : 1; }
    const char* GetInsertModeText() const { return InsertMode == 1 ? "<INS>" : "<OVR>"; }
    void SetCursesActive() { CursesActive = 1; }
    uint32_t GetNeedToResetCurses() const { return NeedToResetCurses; }
    void ClrNeedToResetCurses();
    // Marks the screen for a rebuild and registers the signal callbacks again.
    void SetNeedToResetCurses();
    uint32_t GetInputActive() const { return InputActive; }
    void SetInputActive() { InputActive = 1; }
    void ClrInputActive() { InputActive = 0; }
    uint32_t GetOutputOn() const { return OutputOn; }
    void SetOutputOn() { OutputOn = 1; }
    void ClrOutputOn() { OutputOn = 0; }
    uint32_t GetDoPage() const { return DoPage; }
    void SetDoPage() { DoPage = 1; }
    void ClrDoPage() { DoPage = 0; }
    uint32_t GetPagingSuspended() const { return PagingSuspended; }
    void SetPagingSuspended() { PagingSuspended = 1; }
    void ClrPagingSuspended() { PagingSuspended = 0; }
    int32_t GetLineCount() const { return LineCount; }
    void ClrLineCount() { LineCount = 0; }
    void IncLineCount() { ++LineCount; }
    void SetOutputCursor(uint32_t row, uint32_t column) {
        OutputRow = row;
        OutputCol = column;
    }
    uint32_t GetOutputRow() const { return OutputRow; }
    uint32_t GetOutputCol() const { return OutputCol; }
    int ScreenHeight() { return Backend->Lines(); }
    int ScreenWidth() { return Backend->Cols(); }

    // The screen backend; the curses one unless a test installed another.
    FcuxScreen* Backend;
    FcuxInterpreterHooks Hooks;

    int32_t InputCursor = 0;
    char* InputBuffer = nullptr;  // n + 1 bytes while a line of up to n is edited
    char* PromptText = nullptr;
    int32_t InputRow = 0;
    pthread_mutex_t Mutex;
    WINDOW* Screen = nullptr;
    WINDOW* OutputWindow = nullptr;
    WINDOW* StatusWindow = nullptr;
    uint32_t InsertMode = 1;
    uint32_t CursesActive = 0;
    // Written from the signal dispatch, read by the drawing routines.
    volatile uint32_t NeedToResetCurses = 0;
    uint32_t InputActive = 0;
    uint32_t OutputOn = 1;
    uint32_t DoPage = 1;
    uint32_t PagingSuspended = 0;
    int32_t LineCount = 0;
    uint32_t OutputRow = 0;
    uint32_t OutputCol = 0;
};

// The process-wide terminal state.
FcuxTerminal& Terminal();
// The curses screen backend.
FcuxScreen& CursesScreen();

// Holds the terminal mutex for a scope. The lock is tried every 50 ms for at
// most 50 s; a waiter that did not get it by then goes on without it.
class FCUX_AUTORELEASE_MUTEX {
  public:
    static constexpr uint32_t kRetryMs = 50;
    static constexpr uint32_t kGiveUpMs = 50000;

    FCUX_AUTORELEASE_MUTEX(const char* name, pthread_mutex_t* mutex);
    ~FCUX_AUTORELEASE_MUTEX();
    FCUX_AUTORELEASE_MUTEX(const FCUX_AUTORELEASE_MUTEX&) = delete;
    FCUX_AUTORELEASE_MUTEX& operator=(const FCUX_AUTORELEASE_MUTEX&) = delete;

    bool Locked() const { return locked_; }

  private:
    pthread_mutex_t* mutex_;
    const char* name_;
    bool locked_ = false;
};

}  // namespace ubo
