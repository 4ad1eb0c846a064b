/*
 * Installs one one-shot handler for every signal in the table and splits its work between signal
 * context and an ordinary thread. The handler counts each delivery in a lock-free per-signal
 * counter. Then, by the row's mode, it either installs itself again or runs the cleanup callback,
 * restores the default action and sends the signal again so that the process dies of it.
 * OrvUxDispatchSignals later drains the counters and runs the handlers of the general rows.
 * OrvUxInitSignal stores the callbacks before it installs anything.
 */
#include "ubocli/os/signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "ubocli/os/debug_log.h"

namespace ubo {

namespace {

// Read by the handler; atomic so that a store made on another thread is never seen half done.
std::atomic<SignalCallback> g_cleanup{nullptr};
std::atomic<SignalCallback> g_windowReset{nullptr};

// Room for signal numbers 1 to 64; slot 0 is never used.
constexpr int kMaxSignal = 65;
// Deliveries that the general handler left for OrvUxDispatchSignals.
std::atomic<int32_t> g_pending[kMaxSignal];
// The build fails where these atomics would need a lock, which a signal handler could not take.
static_assert(std::atomic<int32_t>::is_always_lock_free);
static_assert(std::atomic<SignalCallback>::is_always_lock_free);

// Signal context: the cleanup callback only.
void cleanUpCurses() {
    if (SignalCallback cb = g_cleanup.load()) cb();
}

// Ordinary context, from the dispatch.
void catchResetWindow() {
    OrvUxDbgPrint(kDbgSignal, 4, "<> faux_catchResetWindow\n");
    if (SignalCallback cb = g_windowReset.load()) cb();
}

// Only traces. Because SA_RESTART is not set, the delivery sent by faux_killAifThread may make a
// blocked system call of that thread fail with EINTR.
void catchKillAifThread() {
    OrvUxDbgPrint(kDbgSignal, 4, "<> faux_catchKillAifThread: received signal\n");
}

const char* modeName(int32_t mode) {
    switch (mode) {
        case kSignalDefault:
            return "DEFAULT";
        case kSignalNoChange:
            return "NO_CHANGE";
        case kSignalGeneral:
            return "GENERAL";
    }
    return "";
}

// Linear scan up to the sentinel row; a signal without a row gives null.
const SignalRow* findRow(int signal) {
    for (const SignalRow* r = kSignalTable; r->signal != 0; ++r)
        if (r->signal == signal) return r;
    return nullptr;
}

// One-shot: the disposition returns to the default before the handler runs,
// and the signal is not blocked while it runs.
void install(int signal) {
    struct sigaction sa {};
    sa.sa_handler = faux_generalHandler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(signal, &sa, nullptr);
}

}  // namespace

// OrvUxDispatchSignals drains the rows from top to bottom in this order, and the row with signal 0
// ends every scan.
const SignalRow kSignalTable[] = {
    {SIGHUP, "SIGHUP", catchKillAifThread, kSignalGeneral},    // 1
    {SIGWINCH, "SIGWINCH", catchResetWindow, kSignalGeneral},  // 28
    {SIGINT, "SIGINT", cleanUpCurses, kSignalDefault},         // 2
    {SIGABRT, "SIGABRT", cleanUpCurses, kSignalDefault},       // 6
    {SIGBUS, "SIGBUS", cleanUpCurses, kSignalDefault},         // 7
    {SIGFPE, "SIGFPE", cleanUpCurses, kSignalDefault},         // 8
    {SIGSEGV, "SIGSEGV", cleanUpCurses, kSignalDefault},       // 11
    {SIGTERM, "SIGTERM", cleanUpCurses, kSignalDefault},       // 15
    {SIGSTKFLT, "SIGSTKFLT", cleanUpCurses, kSignalDefault},   // 16
    {SIGXCPU, "SIGXCPU", nullptr, kSignalNoChange},            // 24
    {SIGXFSZ, "SIGXFSZ", nullptr, kSignalNoChange},            // 25
    {SIGPWR, "SIGPWR", cleanUpCurses, kSignalDefault},         // 30
    {0, "", nullptr, 0},
};

const char* SignalName(int signal) {
    const SignalRow* r = findRow(signal);
    return r ? r->name : nullptr;
}

void faux_generalHandler(int signal) {
    const SignalRow* r = findRow(signal);
    // A signal without a row is neither counted nor installed again, so SA_RESETHAND has left it
    // with the default action.
    if (r == nullptr) return;
    // Fatal rows are counted too, so the dispatch can trace them. The bound keeps the write inside
    // the array.
    if (signal > 0 && signal < kMaxSignal) ++g_pending[signal];
    switch (r->mode) {
        case kSignalGeneral:
            // SA_RESETHAND has just restored the default, so the handler is put back for the next
            // delivery.
            install(signal);
            break;
        case kSignalDefault: {
            // The cleanup callback runs first, for example on SIGSEGV, and only then is the
            // default restored and the signal sent again. With SA_NODEFER the second signal is not
            // blocked, so the process ends by it.
            if (r->handler) r->handler();
            struct sigaction sa {};
            sa.sa_handler = SIG_DFL;
            sigemptyset(&sa.sa_mask);
            sigaction(signal, &sa, nullptr);
            ::kill(::getpid(), signal);
            break;
        }
        // No-change rows get nothing more, so a second SIGXCPU or SIGXFSZ takes the default
        // action.
        default:
            break;
    }
}

int32_t OrvUxDispatchSignals() {
    int32_t handled = 0;
    for (const SignalRow* r = kSignalTable; r->signal != 0; ++r) {
        // exchange reads and zeroes the count in one step, so a delivery that arrives during the
        // dispatch waits for the next call. Two SIGWINCH since the last call run the reset
        // callback twice and add 2 to the answer.
        for (int32_t n = g_pending[r->signal].exchange(0); n > 0; --n, ++handled) {
            OrvUxDbgPrint(kDbgSignal, 4, "-- faux_generalHandler[%d:%s]\n", r->signal, r->name);
            // Fatal and no-change rows are traced and counted, but their handlers do not run here.
            if (r->mode != kSignalGeneral) continue;
            if (r->handler) r->handler();
            OrvUxDbgPrint(kDbgSignal, 4, "-- faux_generalHandler: (%s) reset handler to GENERAL\n",
                          r->name);
        }
    }
    return handled;
}

void faux_InitSignal() {
    OrvUxDbgPrint(kDbgSignal, 2, "-> faux_InitSignal\n");
    for (const SignalRow* r = kSignalTable; r->signal != 0; ++r) {
        OrvUxDbgPrint(kDbgSignal, 4, "-- faux_InitSignal[%2d:%8.8s:%8.8s:0x%08lx]\n", r->signal,
                      r->name, modeName(r->mode), reinterpret_cast<unsigned long>(r->handler));
        // Every row gets the general handler, the no-change rows included.
        install(r->signal);
    }
    OrvUxDbgPrint(kDbgSignal, 2, "<- faux_InitSignal\n");
}

void OrvUxInitSignal(SignalCallback cleanup, SignalCallback windowReset) {
    OrvUxDbgPrint(kDbgSignal, 2, "-> OrvUxInitSignal\n");
    // Stored before any handler is installed, so a signal that arrives right after installation
    // finds them.
    g_cleanup = cleanup;
    g_windowReset = windowReset;
    faux_InitSignal();
    OrvUxDbgPrint(kDbgSignal, 2, "<- OrvUxInitSignal\n");
}

void OrvUxInitWindowResizeSignal() {
    OrvUxDbgPrint(kDbgSignal, 2, "-> OrvUxInitWindowResizeSignal\n");
    if (const SignalRow* r = findRow(SIGWINCH)) {
        OrvUxDbgPrint(kDbgSignal, 4,
                      "-- OrvUxInitWindowResizeSignal[%d:%s]: FAUX_SIG_RESIZE_WINDOW\n", r->signal,
                      r->name);
        // Installs the handler again for SIGWINCH alone; every other row keeps its current
        // disposition.
        install(r->signal);
    }
    OrvUxDbgPrint(kDbgSignal, 2, "<- OrvUxInitWindowResizeSignal\n");
}

void faux_killAifThread(pthread_t thread) {
    OrvUxDbgPrint(kDbgSignal, 4, "-- faux_killAifThread[%d:%s]\n", SIGHUP, SignalName(SIGHUP));
    // SIGHUP goes to that one thread, where the general handler counts it and installs itself
    // again.
    pthread_kill(thread, SIGHUP);
}

void faux_catchLeftOverSignal(int signal) {
    const char* name = SignalName(signal);
    OrvUxDbgPrint(kDbgSignal, 4, "<> faux_catchLeftOverSignal: received signal[%d:%s]\n", signal,
                  name ? name : "unknown");
    // Runs only the cleanup callback; the signal is not sent again.
    cleanUpCurses();
}

void faux_IgnoreBrokenPipe() {
    signal(SIGPIPE, SIG_IGN);
}

// The fault is raised, not made by a stray store.
void faux_ForceCrash() {
    raise(SIGSEGV);
    // Reached only if the first raise returned. Under the default disposition the second raise
    // ends the process.
    signal(SIGSEGV, SIG_DFL);
    raise(SIGSEGV);
    // Last resort in case SIGSEGV still does not end the process, keeping the [[noreturn]]
    // promise.
    std::abort();
}

}  // namespace ubo
