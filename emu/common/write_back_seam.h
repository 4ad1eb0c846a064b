// Test seam of the scenario's write-back (ScenarioFile, emu/common/sandbox.h).
#pragma once

#include <functional>

namespace emucommon {

// `hook` runs in a write-back whose rename brought out another's file, before
// that file is put back (none when empty), as another hand might act there.
void setBeforeSwapBackForTest(std::function<void()> hook);

// `err` (0: none) fails the renames a write-back makes once its exchange
// brought out a file it must put back (the swap back, the move to a name of
// its own), as in a sandbox made read-only there.
void setRenameErrorAfterExchangeForTest(int err);

}  // namespace emucommon
