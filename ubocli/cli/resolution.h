// Completing what the user typed against the open adapter before a handler
// calls the library: the open-adapter check with its warning banners, the
// default and last-used device, the cluster partner, the wait for a task
// with its failure line, and the table of free regions one command has
// already taken.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

class CTreskCmdCLI;
class CParamContainer;
class CParamFreeSpace;
class CParamScsiDevice;
class CParamValue;

// False, after "Command Error: <Adapter must be opened before this command
// is used.>", when no adapter is open; otherwise prints the maintenance and
// dirty-file-system banners the open adapter calls for and answers true.
bool CheckAdapterOpen(CTreskCmdCLI& cli);

// Makes the device the session's default device.
void SetDefaultScsiDevice(CTreskCmdCLI& cli, const CParamScsiDevice& device);
// Completes a partial device from the last device completed (`follow` set:
// a further device of the same command) or from the default device, and
// makes it the last device. Returns 1.
int FixUpScsiDevice(CTreskCmdCLI& cli, CParamScsiDevice& device, int follow);

// Turns a free space (a device, perhaps with a size or an offset and size)
// into a free region of that device: the offset and, without a size, the
// size are filled in. The first free space of a command (`follow` clear)
// starts a new command; regions handed out earlier in the same command are
// not handed out again. False after a line that says why.
bool ResolveFreeSpace(CTreskCmdCLI& cli, CParamFreeSpace& space, int follow);

// Fills the container's owner adapter (the open adapter, or the cluster
// partner the container names) and, when the container exists there, its
// unique id. False when no adapter is open or the partner is not in the
// adapter list.
bool ResolveContainerAdapter(CTreskCmdCLI& cli, CParamContainer& container);
// As above; a container that names no partner is looked for on every
// adapter of the cluster and takes the owner and unique id of the one that
// has it. `firstLength`, when given, receives the length of its first
// member partition. False, after a line that asks for the partner number,
// when two adapters each own a container of that number.
bool ResolveContainer(CTreskCmdCLI& cli, CParamContainer& container,
                      uint64_t* firstLength = nullptr);
// The destination of a move: resolved like ResolveContainerAdapter, and
// when the command gave none, the container of the source's adapter
// `adapterId` (when not 0). Returns 1.
int ResolveTargetContainer(CTreskCmdCLI& cli, CParamContainer& container, uint32_t adapterId);

// "Container %d created", with " at <device>" when the host sees the new
// container as a device; no newline.
void PrintContainerCreated(CTreskCmdCLI& cli, const ORV_CONTAINER_ID& container);

// The handle of the adapter-list entry that /cluster_partner names (the
// switch's value, null or unset when absent); 0, after a line that says why,
// when a clustered adapter needs the switch or the number is out of range.
ORV_HANDLE ResolvePartnerAdapter(CTreskCmdCLI& cli, CParamValue* partnerSwitch);

// Task types whose failure has a line of its own.
enum CliTaskType : uint32_t {
    kTaskTypeClear = 0,
    kTaskTypeVerify = 1,
    kTaskTypeScrub = 9,
    kTaskTypeReconfigure = 14,
    kTaskTypeFormatNtfs = 15,
    kTaskTypeFormatFat = 16,
    kTaskTypeFormat = 20,  // the container format command's own wait
};

// Waits for a task (task id 0: the first task of `taskType` of the
// container or device) and prints the task type's failure line when the
// task failed or was terminated. The wait's status, or the status of the
// list or details read that failed; 1 otherwise.
// The line of a task of `taskType` that ended in `state`; null when the
// task did not fail.
const char* TaskFailureText(uint32_t taskType, uint32_t state);
ORV_STATUS WaitForTaskAndReport(CTreskCmdCLI& cli, uint32_t taskType, uint32_t taskId,
                                const ORV_CONTAINER_ID* container, const ORV_DEVICE_ID* device);

// The free regions the current command has taken so far, so that several
// free spaces of one command on one disk become distinct regions.
class TakenRegions {
  public:
    static constexpr uint32_t kCapacity = 32;

    void Clear() { count_ = 0; }
    uint32_t Count() const { return count_; }
    // False when the table is full (the region is not recorded).
    bool Add(const ORV_FREE_SPACE& region);
    // Moves a region of `device` starting at `start` past every taken
    // region that starts there, shrinking `size` by the same amount.
    void Discount(const ORV_DEVICE_ID& device, uint64_t& start, uint64_t& size) const;

  private:
    ORV_FREE_SPACE entries_[kCapacity]{};
    uint32_t count_ = 0;
};

// The process's table.
TakenRegions& TakenRegionTable();

}  // namespace ubo
