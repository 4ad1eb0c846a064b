// Linked into ubocli-emu alone. Before main() runs, only an exit handler is
// registered (the machine itself is read at the first system call, when
// every static of the emulator is in place): the warnings of a start that
// finds the scenario unusable are printed after the program has given its
// terminal back.
#include "emu/ubo/emulator.h"

namespace {
[[maybe_unused]] const bool g_startWarnings = (uboemu::printStartWarningsAtExit(), true);
}  // namespace
