// The machine a new sandbox is seeded with. One sandbox may serve both
// families (VK_EMU_ROOT and UBO_EMU_ROOT naming one directory), so whichever
// emulator finds it without a scenario writes the default machine of every
// family into it: the program that runs there next finds its controllers
// whatever ran first. A scenario that exists is never added to.
#pragma once

#include <string>

namespace emucommon {

enum class Family { Vk, Ubo };

// Each family's default machine as written.
const char* vkDefaultMachine();
const char* uboDefaultMachine();

// The scenario text `own`'s emulator seeds a new sandbox with: its own
// default machine with every other family's parts beside it. Where the parts
// meet (`host`), the seeding family's values stand and the others add only
// the fields it lacks, so that its program sees its own default unchanged.
std::string seedMachine(Family own);

}  // namespace emucommon
