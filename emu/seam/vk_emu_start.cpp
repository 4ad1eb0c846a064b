// Linked into vk_cli-emu alone. With VK_EMU_RUN_SERVER set the process
// serves runs of the program (emu/common/run_server.h): the program is
// linked with --wrap=main, so that a run's main() takes the run's arguments.
#include "emu/common/run_server.h"
#include "emu/vk/machine.h"

namespace {

// After the standard descriptors are seen to (priority 101), before every
// static initialiser without a priority: the discovery of the controllers
// among them runs in each run, with the run's environment.
__attribute__((constructor(102))) void serveRuns() {
    emucommon::serveBeforeStart("VK_EMU_RUN_SERVER", vkemu::Emulator::started);
}

}  // namespace

extern "C" int __real_main(int argc, char** argv);

extern "C" int __wrap_main(int argc, char** argv) {
    return emucommon::startProgram(argc, argv, __real_main);
}
