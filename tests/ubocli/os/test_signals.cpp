/*
 * Each signal test runs its body in a forked child, since the fatal cases end the process. The
 * child reports by single characters on a pipe; the parent reads to end of file, waits, then
 * checks the text and the signal the child died of.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/fork_alone.h"
#include "ubocli/os/signals.h"

namespace {

using namespace ubo;

// runChild's body is a plain function pointer, so the pipe end reaches the body and its callbacks
// through this global.
int g_out = -1;  // the child's pipe to the parent

void say(char c) {
    (void)!::write(g_out, &c, 1);
}

// Runs body in a child process; what it said and how it ended.
struct ChildRun {
    std::string said;
    int status = 0;
};

ChildRun runChild(void (*body)()) {
    ChildRun run;
    int p[2];
    if (::pipe(p) != 0) return run;
    pid_t pid = ubotest::forkAlone();
    if (pid == 0) {
        ::close(p[0]);
        g_out = p[1];
        // Core dumps are off so the deliberate fatal signals leave no core file.
        rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        body();
        ::_exit(0);
    }
    ::close(p[1]);
    // read sees end of file once the child exits, since the parent has closed its own write end.
    char c;
    while (::read(p[0], &c, 1) == 1) run.said += c;
    ::close(p[0]);
    ::waitpid(pid, &run.status, 0);
    return run;
}

bool diedOf(const ChildRun& r, int sig) {
    return WIFSIGNALED(r.status) && WTERMSIG(r.status) == sig;
}

TEST(Signals, WindowChangesReachTheCallbackEachTimeAndAFatalSignalCleansUpOnce) {
    ChildRun r = runChild([] {
        OrvUxInitSignal([] { say('C'); }, [] { say('W'); });
        for (int i = 0; i < 2; ++i) {
            ::raise(SIGWINCH);
            OrvUxDispatchSignals();
        }
        ::raise(SIGHUP);  // only traced: the process lives on
        ::raise(SIGHUP);
        OrvUxDispatchSignals();
        say('h');
        ::raise(SIGTERM);
        say('!');  // never reached
    });
    EXPECT_EQ(r.said, "WWhC");
    EXPECT_TRUE(diedOf(r, SIGTERM));
}

TEST(Signals, ALimitSignalIsHandledOnceThenTakesItsDefaultAction) {
    ChildRun r = runChild([] {
        OrvUxInitSignal([] { say('C'); }, nullptr);
        ::raise(SIGXCPU);
        // SIGXCPU runs no cleanup callback; dispatch reports 1, and the second SIGXCPU kills the
        // process.
        say(static_cast<char>('0' + OrvUxDispatchSignals()));
        ::raise(SIGXCPU);
    });
    EXPECT_EQ(r.said, "1");
    EXPECT_TRUE(diedOf(r, SIGXCPU));
}

TEST(Signals, WithoutCallbacksAFatalSignalOnlyEndsTheProcess) {
    ChildRun r = runChild([] {
        OrvUxInitSignal([] { say('C'); }, [] { say('W'); });
        // Null callbacks replace the first pair, so neither W nor C is written.
        OrvUxInitSignal(nullptr, nullptr);
        ::raise(SIGWINCH);
        OrvUxDispatchSignals();
        ::raise(SIGINT);
    });
    EXPECT_EQ(r.said, "");
    EXPECT_TRUE(diedOf(r, SIGINT));
}

TEST(Signals, TheTableNamesItsSignals) {
    EXPECT_STREQ(SignalName(SIGWINCH), "SIGWINCH");
    EXPECT_STREQ(SignalName(30), "SIGPWR");
    EXPECT_EQ(SignalName(SIGUSR1), nullptr);
}

}  // namespace
