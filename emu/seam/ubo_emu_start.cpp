// Linked into ubocli-emu alone. Before main() runs, only an exit handler is
// registered (the machine itself is read at the first system call, when
// every static of the emulator is in place): the warnings of a start that
// finds the scenario unusable are printed after the program has given its
// terminal back.
//
// With UBO_EMU_RUN_SERVER set the process serves runs of the program
// (emu/common/run_server.h): the program is linked with --wrap=main, so
// that a run's main() takes the run's arguments.
#include "emu/common/run_server.h"
#include "emu/ubo/core.h"
#include "emu/ubo/emulator.h"

namespace {

// After the standard descriptors are seen to (priority 101), before every
// static initialiser without a priority.
__attribute__((constructor(102))) void serveRuns() {
    emucommon::serveBeforeStart("UBO_EMU_RUN_SERVER", uboemu::Core::started);
}

[[maybe_unused]] const bool g_startWarnings = (uboemu::printStartWarningsAtExit(), true);

}  // namespace

extern "C" int __real_main(int argc, char** argv);

extern "C" int __wrap_main(int argc, char** argv) {
    return emucommon::startProgram(argc, argv, __real_main);
}
