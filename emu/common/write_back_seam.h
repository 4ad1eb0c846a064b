// Test seam of the scenario's write-back (ScenarioFile, emu/common/sandbox.h).
#pragma once

#include <functional>

namespace emucommon {

// `hook` runs in a write-back whose rename brought out another's file, before
// that file is put back (none when empty), as another hand might act there.
void setBeforeSwapBackForTest(std::function<void()> hook);

}  // namespace emucommon
