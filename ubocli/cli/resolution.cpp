// The handler-side resolution services over the interpreter's session.
#include "ubocli/cli/resolution.h"

#include <cinttypes>

#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/devices/partition_info.h"
#include "ubocli/api/engine/ct_create.h"
#include "ubocli/api/events/task_list.h"
#include "ubocli/cli/cli_string.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/param_list.h"

namespace ubo {

namespace {

// Records a task-list read holds while the wait looks for the task.
constexpr uint32_t kWaitListRecords = 10;

struct TaskFailureLine {
    uint32_t type;
    const char* line;
};
constexpr TaskFailureLine kTaskFailureLines[] = {
    {kTaskTypeClear, "\nThe disk clear operation failed to complete successfully\n"},
    {kTaskTypeVerify, "\nThe disk verify task failed to completed successfully\n"},
    {kTaskTypeScrub, "\nThe raid5 scrub operation failed to complete successfully\n"},
    {kTaskTypeReconfigure, "\nThe reconfigure operation failed to complete successfully\n"},
    {kTaskTypeFormatNtfs, "\nThe format task failed to complete successfully\n"},
    {kTaskTypeFormatFat, "\nThe format task failed to complete successfully\n"},
};
constexpr const char* kTaskFailedLine = "\nThe task failed to complete successfully\n";

// A free region without a size given must hold at least this much; what it
// holds is handed out in whole multiples of it.
constexpr uint64_t kFreeSpaceUnit = 65536;

bool SameDevice(const ORV_DEVICE_ID& a, const ORV_DEVICE_ID& b) {
    return a.kind == b.kind && a.bus == b.bus && a.target == b.target && a.lun == b.lun;
}

// A region of the drive the command line names: a present drive is named on
// the command line by its address alone (kind 0), while an adapter may give
// it the kind of its bus (2 for SATA); a missing drive (kind 1) is another
// device even at the same address.
bool RegionOfDrive(const ORV_DEVICE_ID& region, const ORV_DEVICE_ID& device) {
    constexpr uint32_t kMissingDrive = 1;
    return (region.kind == kMissingDrive) == (device.kind == kMissingDrive) &&
           region.bus == device.bus && region.target == device.target && region.lun == device.lun;
}

// The canonical text of the free space's device.
CCliString DeviceText(const CParamFreeSpace& space) {
    CParamScsiDevice device = space.GetDeviceParam();
    return CCliString(device.GetValueText());
}

}  // namespace

bool CheckAdapterOpen(CTreskCmdCLI& cli) {
    const CliSession& session = *cli.Session;
    if (session.Handle == 0) {
        cli.PrintCommandError("Adapter must be opened before this command is used.");
        return false;
    }
    if (session.GeneralInfo.maintenanceMode != 0) {
        cli.Print("************* Adapter In Maintenance Mode *************\n");
    }
    if (session.GeneralInfo.dirtyFileSystems != 0) {
        cli.Print("*** Full Verify File System Required For Dirty File Systems ***\n");
    }
    return true;
}

void SetDefaultScsiDevice(CTreskCmdCLI& cli, const CParamScsiDevice& device) {
    cli.Session->DefaultDevice = device;
}

int FixUpScsiDevice(CTreskCmdCLI& cli, CParamScsiDevice& device, int follow) {
    CliSession& session = *cli.Session;
    device.FixUp(follow != 0 ? session.LastDevice : session.DefaultDevice);
    session.LastDevice = device;
    return 1;
}

ORV_HANDLE ResolvePartnerAdapter(CTreskCmdCLI& cli, CParamValue* partnerSwitch) {
    const bool given = partnerSwitch != nullptr && partnerSwitch->Kind() == kParamInt &&
                       partnerSwitch->GetInt().IsSet();
    if (cli.AdapterCount >= 2 && !given) {
        cli.Print("\nClustered adapter, please specify adapter partner number\n");
        return 0;
    }
    const int64_t number = given ? partnerSwitch->GetInt().GetValue() : 0;
    // A negative number, or one beyond 32 bits, is out of range too: it
    // names no partner (its low bits would name another one).
    if (number >= static_cast<int64_t>(cli.AdapterCount) || number < 0 ||
        (given && !partnerSwitch->GetInt().FitsIn32())) {
        cli.Print(
            "\nClustered adapter specified is out of range, clustered adapter number must 0 "
            "thru %d inclusive\n",
            static_cast<int>(cli.AdapterCount) - 1);
        return 0;
    }
    ORV_HANDLE handle = 0;
    if (OrvGetHandleByIndex(cli.Session->Handle, static_cast<uint32_t>(number), &handle) !=
        ORV_STS_OK) {
        return 0;
    }
    return handle;
}

ORV_STATUS WaitForTaskAndReport(CTreskCmdCLI& cli, uint32_t taskType, uint32_t taskId,
                                const ORV_CONTAINER_ID* container, const ORV_DEVICE_ID* device) {
    const ORV_HANDLE handle = cli.Session->Handle;
    ORV_STATUS status = OrvWaitForTask(handle, taskId, container, device);
    if (taskType == kTaskTypeFormat && taskId == 0) return status;

    ORV_TASK_RECORD records[kWaitListRecords]{};
    uint32_t count = 0;
    status = OrvGetTaskList(handle, device, container, records, &count, sizeof records);
    if (status != ORV_STS_OK) return status;
    if (taskId == 0) {
        // The first task of the type; with none there is nothing to report.
        bool found = false;
        for (uint32_t i = 0; i < count && i < kWaitListRecords && !found; ++i) {
            if (records[i].function == taskType) {
                taskId = records[i].taskId;
                found = true;
            }
        }
        if (!found) return ORV_STS_OK;
    }
    ORV_TASK_DETAILS details{};
    status = OrvGetTaskDetails(handle, taskId, &details);
    if (status != ORV_STS_OK) return status;
    if (const char* line = TaskFailureText(taskType, details.state)) cli.Print("%s", line);
    return ORV_STS_OK;
}

const char* TaskFailureText(uint32_t taskType, uint32_t state) {
    // A task that finished is silent; one that failed or was stopped says so.
    if (state != kTaskFailure && state != kTaskTerminated) return nullptr;
    for (const TaskFailureLine& row : kTaskFailureLines) {
        if (row.type == taskType) return row.line;
    }
    return kTaskFailedLine;
}

bool TakenRegions::Add(const ORV_FREE_SPACE& region) {
    if (count_ >= kCapacity) return false;
    entries_[count_++] = region;
    return true;
}

void TakenRegions::Discount(const ORV_DEVICE_ID& device, uint64_t& start, uint64_t& size) const {
    for (uint32_t i = 0; i < count_; ++i) {
        const ORV_FREE_SPACE& taken = entries_[i];
        if (!SameDevice(taken.device, device) || taken.start != start) continue;
        start += taken.size;
        size = taken.size < size ? size - taken.size : 0;
    }
}

bool ResolveFreeSpace(CTreskCmdCLI& cli, CParamFreeSpace& space, int follow) {
    if (!CheckAdapterOpen(cli)) return false;
    CliSession& session = *cli.Session;
    space.FixUpDevice(follow != 0 ? session.LastDevice : session.DefaultDevice);
    session.LastDevice = space.GetDeviceParam();
    TakenRegions& taken = TakenRegionTable();
    if (follow == 0) taken.Clear();
    // The table holds every region the command has taken; one more could
    // not be kept apart from the ones before it.
    if (taken.Count() >= TakenRegions::kCapacity) {
        ReportApiStatus(ORV_STS_TOO_MANY_ELEMENTS, cli);
        return false;
    }
    uint64_t offset = 0, size = 0;
    const bool offsetGiven = space.GetOffset(offset);
    const bool sizeGiven = space.GetSize(size);
    const ORV_DEVICE_ID device = space.GetDevice();

    // Offset and length 0: the walk starts at the device's first region.
    ORV_PARTITION_INFO key{}, region{};
    key.device = device;
    bool found = false;
    ORV_STATUS walk = ORV_STS_OK;
    while (!found &&
           (walk = OrvGetOrvPartitionInfo(session.Handle, 1, &key, &region)) == ORV_STS_OK &&
           RegionOfDrive(region.device, device)) {
        key = region;
        uint64_t start = region.offset, length = region.length;
        taken.Discount(device, start, length);
        const bool used = region.state != kPartitionFree;
        if (offsetGiven && sizeGiven) {
            if (start != offset || length != size) continue;
            if (used) {
                cli.PrintCommandError("Specified free space is actually used.");
                return false;
            }
            found = true;
        } else if (used) {
            continue;
        } else if (sizeGiven) {
            if (length < size) continue;
            space.SetOffset(start);
            found = true;
        } else {
            // What an earlier free space of this command left of a region
            // is passed over; only a region nobody took is too small.
            if (length < kFreeSpaceUnit && start != region.offset) continue;
            if (length < kFreeSpaceUnit) {
                CCliString message;
                message.Format("There is less than 64K bytes left on device %s",
                               DeviceText(space).CStr());
                cli.PrintCommandError(message.CStr());
                return false;
            }
            space.SetOffset(start);
            space.SetSize(length / kFreeSpaceUnit * kFreeSpaceUnit);
            found = true;
        }
    }
    // A walk the adapter broke off says nothing about the device's room.
    if (!found && walk != ORV_STS_OK && walk != ORV_STS_NO_MORE_PARTITIONS) {
        ReportApiStatus(walk, cli);
        return false;
    }
    if (!found) {
        CCliString message;
        if (sizeGiven) {
            CCliString sizeText;
            CParamInt::FormatInteger(static_cast<int64_t>(size), sizeText);
            message.Format("%s bytes cannot be found on device %s", sizeText.CStr(),
                           DeviceText(space).CStr());
        } else {
            message.Format("Free space %s cannot be located on adapter", space.GetValueText());
        }
        cli.PrintCommandError(message.CStr());
        return false;
    }
    taken.Add(space.GetValue());
    return true;
}

TakenRegions& TakenRegionTable() {
    static TakenRegions table;
    return table;
}

}  // namespace ubo
