// Linked into ubocli-emu alone: the machine is read before main() runs, so a
// scenario that cannot be used stops the program before its full-screen
// interface takes the terminal. Found later, its error would go to a screen
// the program's exit then leaves, with the terminal left in its raw mode.
#include "ubocli/os/os_seam.h"

namespace {
[[maybe_unused]] const bool g_machineRead = (ubo::sys::platformSeam(), true);
}  // namespace
