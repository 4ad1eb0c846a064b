// The run server of an emulated program: a process that has loaded the
// program and gone through the start of every process (the loader, the
// sanitizers' set-up), then runs the program once per request in a child of
// its own, which goes on with the program's start (its static initialisers,
// main()) as a fresh process would, with the request's arguments,
// environment and standard descriptors. A test that runs the program by the
// thousand (the fault sweep) starts one server and asks it for each run.
//
// The server talks over a SOCK_SEQPACKET socket it inherits, whose number
// is the value of the program's server variable. A request is one packet:
// NUL-terminated fields, the number of arguments, the arguments (the first
// is argv[0]), then environment changes, "NAME=VALUE" to set, "NAME" to
// unset; it carries three descriptors (SCM_RIGHTS), the child's standard
// input, output and error. The server answers "pid N" once the child is
// started and "exit N" or "signal N" when it ended. It ends when the socket
// is closed.
#pragma once

namespace emucommon {

using ProgramMain = int (*)(int, char**);

// Called first among the program's static initialisers (before any that
// reads the environment or reaches the emulator). Without the variable
// `variable` in the environment it returns at once. With it, the variable
// is taken out and the process serves runs: the server itself never
// returns (it ends when its socket is closed), each run returns from here
// in its child. `emulatorStarted` tells whether the emulator already read
// its settings, in which case nothing is served (the runs would share a
// machine read before their own environment was given).
void serveBeforeStart(const char* variable, bool (*emulatorStarted)());

// main() of an emulated program: `programMain` with the process's
// arguments, or in a run of the server with the run's.
int startProgram(int argc, char** argv, ProgramMain programMain);

// The server's loop over the socket numbered `fdText`: the server's exit
// status, or -1 in a run's child.
int serveRuns(const char* fdText, bool emulatorStarted);

}  // namespace emucommon
