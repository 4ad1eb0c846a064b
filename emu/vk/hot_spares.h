// A degraded unit rebuilds onto a hot spare by itself, as a controller does:
// whatever the auto-rebuild policy (0x403/28), a spare that is large enough
// takes the empty member slot of a degraded unit (or sub-unit) and the
// rebuild starts at the controller's task rate. The policy's bits widen the
// choice: bit 0 (CBOD) adds the drives of `disk` units, bit 1 (JBOD) those of
// `jbod` units, bit 2 (failed disk) free drives that still carry a
// configuration of no unit here (drive flag bit 0), as a drive that failed out
// of a unit does. Spares go first, then the others in scenario order.
#pragma once

#include "emu/vk/handlers.h"

namespace vkemu {

// Auto-rebuild policy bits (0x403/28).
enum : uint8_t {
    kAutoRebuildCbod = 0x01,
    kAutoRebuildJbod = 0x02,
    kAutoRebuildFailedDisk = 0x04,
};

// Whether some unit of the controller has a member slot without a drive:
// the cheap test before looking for a drive to rebuild onto.
bool awaitsReplacement(const Controller& c);

// Fills the empty slots of the controller's degraded units from the drives
// the firmware may take, in the description held by `call`'s unit edit, and
// queues a rebuild-started event for each. False when nothing was taken (or
// the changed machine could not be built); true with `call.replacement` set.
bool rebuildOntoSpares(CorvaneCall& call);

// Whether the firmware can put the drive on `port` into a unit: known to the
// controller and not failed.
bool driveHealthy(const Controller& c, int port);

}  // namespace vkemu
