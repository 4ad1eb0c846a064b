// The front end's entry points, the terminal state and its scoped lock.
#include <cstdio>
#include <cstring>

#include "ubocli/cli/fcux.h"
#include "ubocli/cli/fcux_curses.h"
#include "ubocli/os/debug_log.h"
#include "ubocli/os/process.h"
#include "ubocli/os/signals.h"

namespace ubo {

// Every drawing routine goes through the one curses backend. The mutex is of the normal,
// non-recursive kind, so a thread that already holds it and locks it again does not get it. With
// the scoped lock below, that second lock only retries until it gives up.
FcuxTerminal::FcuxTerminal() : Backend(&CursesScreen()) {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_NORMAL);
    pthread_mutex_init(&Mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}

FcuxTerminal::~FcuxTerminal() {
    pthread_mutex_destroy(&Mutex);
}

void FcuxTerminal::ClrNeedToResetCurses() {
    OrvUxDbgPrint(kDbgTerm, 5, "<> ClrNeedToResetCurses\n");
    NeedToResetCurses = 0;
}

// This only marks the screen for a rebuild and registers the signal routines again. The rebuild
// itself waits for the next drawing routine or for fcux_ServiceSignals.
void FcuxTerminal::SetNeedToResetCurses() {
    OrvUxDbgPrint(kDbgTerm, 5, "<> SetNeedToResetCurses\n");
    NeedToResetCurses = 1;
    OrvUxInitSignal(RestoreTerminalFromSignal, fcux_ResetWindow);
}

// A function-local static: there is one terminal per process, built on its first use.
FcuxTerminal& Terminal() {
    static FcuxTerminal terminal;
    return terminal;
}

FCUX_AUTORELEASE_MUTEX::FCUX_AUTORELEASE_MUTEX(const char* name, pthread_mutex_t* mutex)
    : mutex_(mutex), name_(name) {
    // The lock is taken with trylock, retried every kRetryMs. Once kGiveUpMs have passed, the
    // guarded code runs without the lock and locked_ stays false.
    OrvUxDbgPrint(kDbgTerm, 5,
                  ">> FCUX_AUTORELEASE_MUTEX: FAUX_MUTEX_TRYLOCK: %-12.12s: attempt to lock\n",
                  name_);
    // A thread wait, not a device delay: it always takes real time.
    for (uint32_t waited = 0;; waited += kRetryMs) {
        if (pthread_mutex_trylock(mutex_) == 0) {
            locked_ = true;
            break;
        }
        // The check comes after a failed try, so one last attempt is still made when the wait
        // reaches kGiveUpMs.
        if (waited >= kGiveUpMs) break;
        sys::pauseThread(kRetryMs);
    }
}

FCUX_AUTORELEASE_MUTEX::~FCUX_AUTORELEASE_MUTEX() {
    OrvUxDbgPrint(kDbgTerm, 5, "<< FCUX_AUTORELEASE_MUTEX: FAUX_MUTEX_UNLOCK:  %-12.12s\n", name_);
    // It unlocks only a mutex this object actually took, never one that another holder owns.
    if (locked_) pthread_mutex_unlock(mutex_);
}

void fcux_PrintStatus(const char* text) {
    // An exception is swallowed here: the status text is lost and only a debug line records it.
    try {
        FcuxTerminal& term = Terminal();
        OrvUxDbgPrint(kDbgTerm, 2, "<> fcux_PrintStatus: [%s]\n", text);
        if (term.CursesActive != 0) {
            PrintStatusText(term, text);
        } else {
            std::fputs(text, stdout);
            std::fflush(stdout);
        }
    } catch (...) {
        OrvUxDbgPrint(kDbgTerm, 1, "<- fcux_PrintStatus: failed\n");
    }
}

int fcux_PrintOutput(int page, int mode, const char* text) {
    try {
        FcuxTerminal& term = Terminal();
        OrvUxDbgPrint(kDbgTerm, 2, "<> fcux_PrintOutput%s: [%s]\n",
                      term.OutputOn != 0 ? "OUT" : "CLR", text);
        if (term.CursesActive != 0) return FormatOutputText(term, page, mode, text);
        std::fputs(text, stdout);
        std::fflush(stdout);
        // Plain output never pauses, so it always reports 1, meaning the output was not stopped.
        return 1;
    } catch (...) {
        OrvUxDbgPrint(kDbgTerm, 1, "<- fcux_PrintOutput: failed\n");
        // On failure it returns 1, so an error never looks like a Ctrl-C at the page prompt.
        return 1;
    }
}

namespace {

// One line of standard input without its line end, as the line editor
// delivers it; a longer line arrives in pieces.
int ReadPlainLine(char* buffer, int n) {
    // fgets reads at most n - 1 characters. The rest of a longer line stays in stdin for the next
    // call.
    if (n <= 0 || std::fgets(buffer, n, stdin) == nullptr) return 0;
    // It cuts at the line feed and then at the carriage return, so "ls\r\n" arrives as "ls".
    buffer[std::strcspn(buffer, "\n")] = '\0';
    buffer[std::strcspn(buffer, "\r")] = '\0';
    return 1;
}

}  // namespace

int fcux_GetUserInput(char* buffer, int n) {
    try {
        OrvUxDbgPrint(kDbgTerm, 2, "-> fcux_GetUserInput\n");
        FcuxTerminal& term = Terminal();
        const int result =
            term.CursesActive != 0 ? GetUserInput(term, buffer, n) : ReadPlainLine(buffer, n);
        OrvUxDbgPrint(kDbgTerm, 4, "<- fcux_GetUserInput: [%s]\n", result != 0 ? buffer : "");
        return result;
    } catch (...) {
        OrvUxDbgPrint(kDbgTerm, 1, "<- fcux_GetUserInput: failed\n");
        // A failure reports a line rather than the end of input, so the session does not end
        // because of it.
        return 1;
    }
}

int fcux_IsOutputOn() {
    return static_cast<int>(Terminal().GetOutputOn());
}

void fcux_SetOutputOn() {
    Terminal().SetOutputOn();
}

void fcux_SetOutputOff() {
    Terminal().ClrOutputOn();
}

int fcux_GetScreenWidth() {
    FcuxTerminal& term = Terminal();
    constexpr int kPlainWidth = 79;
    return term.CursesActive != 0 ? term.ScreenWidth() - 1 : kPlainWidth;
}

void fcux_ResetPaging() {
    FcuxTerminal& term = Terminal();
    term.SetOutputOn();
    term.ClrLineCount();
    term.ClrPagingSuspended();
}

void fcux_InitCurses() {
    FcuxTerminal& term = Terminal();
    if (term.CursesActive == 0) InitCurses(term);
}

void fcux_EndCurses() {
    FcuxTerminal& term = Terminal();
    if (term.CursesActive != 0) EndCurses(term);
}

void fcux_ResetWindow() {
    FcuxTerminal& term = Terminal();
    // Nothing is marked while plain standard input and output are in use.
    if (term.CursesActive != 0) term.SetNeedToResetCurses();
}

void fcux_BindInterpreter(const FcuxInterpreterHooks& hooks) {
    Terminal().Hooks = hooks;
}

void fcux_ServiceSignals() {
    // Dispatching first means a resize mark set by a dispatched signal is rebuilt in the same
    // call.
    OrvUxDispatchSignals();
    FcuxTerminal& term = Terminal();
    if (term.CursesActive != 0 && term.NeedToResetCurses != 0) {
        ResetCurses(term);
    }
}

}  // namespace ubo
