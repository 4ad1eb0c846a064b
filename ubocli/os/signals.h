// The program's signal dispositions while its full-screen terminal runs: a
// fatal signal restores the terminal before the process dies of it, and a
// window-size change reaches the terminal code. One table lists the signals
// handled; one general handler is installed for all of them.
//
// What runs in signal context is only what is safe there: the cleanup
// callback of a fatal signal (which must itself be async-signal-safe, e.g.
// write(2) of the terminal's restore sequence), re-installing the handler,
// and re-sending the signal. Everything else, the window-reset callback and
// the trace lines, waits for OrvUxDispatchSignals on an ordinary thread.
#pragma once

#include <pthread.h>

#include <cstdint>

namespace ubo {

using SignalCallback = void (*)();

// What happens after a row's handler ran.
enum SignalMode : int32_t {
    kSignalDefault = 0,   // restore the default disposition and send the signal again
    kSignalNoChange = 1,  // nothing more (the disposition is back to the default)
    kSignalGeneral = 2,   // install the general handler again
};

struct SignalRow {
    int32_t signal;
    const char* name;
    void (*handler)();
    int32_t mode;
};

// The table, ended by a row with signal 0.
extern const SignalRow kSignalTable[];

// Stores the callbacks (either may be null) and installs the handler.
void OrvUxInitSignal(SignalCallback cleanup, SignalCallback windowReset);
void faux_InitSignal();
void faux_generalHandler(int signal);
void OrvUxInitWindowResizeSignal();
void faux_killAifThread(pthread_t thread);
void faux_catchLeftOverSignal(int signal);
// A write to a closed pipe or socket fails with EPIPE instead of ending the
// process.
void faux_IgnoreBrokenPipe();
// Ends the process by a segmentation fault: the own handler runs first (it
// puts the terminal back), as for a real fault; a handler that returns does
// not keep the process alive.
[[noreturn]] void faux_ForceCrash();
// The table's name of a signal; null when it has no row.
const char* SignalName(int signal);

// Runs what the handled signals left for an ordinary thread, in the order of
// the table: traces, and the window-reset callback once per SIGWINCH. The
// terminal's input loop calls it. Answers the number of signals handled.
int32_t OrvUxDispatchSignals();

}  // namespace ubo
