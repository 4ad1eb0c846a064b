// Completing what the user typed against the open adapter before a handler
// calls the library: the open-adapter check with its warning banners, the
// default and last-used device, the cluster partner, the wait for a task
// with its failure line, and the table of free regions one command has
// already taken.
#pragma once

#include <cstdint>

#include "ubocli/api/orv_context.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

class CTreskCmdCLI;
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
