// The engineering set's own handlers (config smart, showcache, taskcount,
// dump_memory, profile, serial_number). A raw exchange that fails in the
// throwing mode is caught where the handler ends and reported like any
// library failure, so the program goes on.
#include "ubocli/cli/cmd_config_set.h"

#include <cstring>
#include <memory>
#include <new>

#include "ubocli/api/core/adapter_queries.h"
#include "ubocli/api/devices/scsi_device.h"
#include "ubocli/api/devices/storage_device.h"
#include "ubocli/api/engine/container_info.h"
#include "ubocli/api/maintenance/controller_parameters.h"
#include "ubocli/api/maintenance/memory_dump.h"
#include "ubocli/api/maintenance/profiling.h"
#include "ubocli/cli/cli_session.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/handler_params.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/resolution.h"

namespace ubo {
namespace {

// Container command codes sent through `SendRawContainerCommand` by taskcount, setdead and
// showcache.
constexpr uint32_t kCtGetContainerCount = 4, kCtGetTaskCount = 70, kCtSetDead = 72,
                   kCtCacheStat = 112;
// The reply code of a good task-count read. In wait mode any other code ends the command with an
// error.
constexpr uint32_t kTaskCountValid = 183;
// GET_TASK_COUNT fills 12 words. Only words 1 to 9 are printed, but the idle test in wait mode
// checks all 12.
constexpr uint32_t kTaskCounters = 12;
// The status that ends the device enumeration of config smart, which treats it as success.
constexpr ORV_STATUS kStsNoMoreDevices = 10;
// `kEnumFirst` starts the walk with no device and continues it from the device last handled.
// `kEnumThis` is used when one device is named.
constexpr uint32_t kEnumFirst = 1, kEnumThis = 0;
// The longest wait taskcount takes: its milliseconds fill the sleep's
// 32-bit word, read as unsigned.
constexpr WordRange kTaskcountSeconds{0, UINT32_MAX / 1000};

// The names of task-count counters 1 to 9.
constexpr const char* kTaskCountNames[] = {
    "CT_CREATE_ONE",
    "CT_CREATE_TWO",
    "CT_MERGE_ONE",
    "CT_MERGE_TWO",
    "CT_MIRROR_SCRUB_ONE",
    "CT_MIRROR_CORRUPT_ONE",
    "CT_RAID5_SCRUB_ONE",
    "CT_CCOPY",
    "CT_ZERO",
};

ORV_HANDLE handleOf(CTreskCmdCLI& cli) {
    return cli.Session->Handle;
}

// Runs `work`; a status thrown by a raw exchange is reported and fails the
// handler.
template <class Work>
int guarded(CTreskCmdCLI& cli, Work work) {
    // Only a thrown `ORV_STATUS` is caught. Otherwise `work`'s own return value becomes the
    // handler's result.
    try {
        return work();
    } catch (ORV_STATUS status) {
        ReportApiStatus(status, cli);
        return 0;
    }
}

// The 12 counters of GET_TASK_COUNT (the reply code into `code`).
void readTaskCounts(CTreskCmdCLI& cli, uint32_t& code, uint32_t (&counts)[kTaskCounters]) {
    // Reply code and counters are zeroed first, so words the reply leaves unwritten read as 0.
    code = 0;
    std::memset(counts, 0, sizeof counts);
    cli.SendRawContainerCommand(kCtGetTaskCount, &code, nullptr, nullptr, nullptr, 0, counts,
                                sizeof counts, 1);
}

}  // namespace

// Each round reads a SMART record, optionally clears its errors, patches `mrie` and `test`, and
// writes it back. With a named device it makes one round. Otherwise it walks every device until
// `kStsNoMoreDevices`.
int CmdConfigSmart(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    CParamValue* mrie = GivenSwitch(params, "/mrie");
    uint32_t mrieWord = 0;
    // `/mrie` is parsed before any device is touched, so a bad value fails without side effects.
    if (!TakeWord(cli, mrie, mrieWord)) return 0;
    CParamValue* test = GivenSwitch(params, "/test");
    bool clear = SwitchIsTrue(params, "/clear");
    CParamValue* device = GivenParam(params, 0);
    // Without a device the command works on every device.
    bool all = SwitchIsTrue(params, "/all") || device == nullptr;
    ORV_DEVICE_ID current{};
    const ORV_DEVICE_ID* from = nullptr;
    uint32_t mode = kEnumFirst;
    if (!all) {
        CParamScsiDevice& d = device->GetScsiDevice();
        // A result of 0 means the device text could not be completed. The message is left to that
        // call, and the handler fails.
        if (FixUpScsiDevice(cli, d, 0) == 0) return 0;
        current = d.GetValue();
        from = &current;
        mode = kEnumThis;
    }
    for (;;) {
        ORV_SMART_INFO record{};
        ORV_STATUS st = OrvGetSmartDeviceInfo(handleOf(cli), mode, from, &record);
        // End of enumeration is success, even when it comes on the first read.
        if (st == kStsNoMoreDevices) return 1;
        if (st != ORV_STS_OK) return ReportApiStatus(st, cli);
        // Errors are cleared before the write-back, so a failed clear leaves the record unwritten.
        if (clear) {
            st = OrvClearSmartErrors(handleOf(cli), &record.device);
            if (st != ORV_STS_OK) return ReportApiStatus(st, cli);
        }
        if (mrie != nullptr) record.mrie = mrieWord;
        if (test != nullptr) record.test = test->GetBool().GetValue();
        current = record.device;
        // The record is written back even when no switch changed it.
        st = OrvSetSmartDeviceInfo(handleOf(cli), 0, &current, &record);
        if (st != ORV_STS_OK) return ReportApiStatus(st, cli);
        if (!all) return 1;
        // The next round continues from the device just written.
        from = &current;
        mode = kEnumFirst;
    }
}

// An optional delay comes first. Then, without `/wait`, one read and a printout. With `/wait`, it
// polls until every counter is zero.
int CmdConfigTaskcount(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    // Only the presence of /wait counts, whatever its value.
    bool wait = GivenSwitch(params, "/wait") != nullptr;
    if (CParamValue* given = GivenParam(params, 0); given != nullptr) {
        uint32_t seconds = 0;
        // The range keeps `seconds * 1000` inside 32 bits: the largest value, 4,294,967 seconds,
        // gives 4,294,967,000 ms.
        if (!TakeWord(cli, given, seconds, kTaskcountSeconds)) return 0;
        OrvPHSleep(seconds * 1000);
    }
    return guarded(cli, [&] {
        uint32_t code = 0, counts[kTaskCounters];
        if (!wait) {
            readTaskCounts(cli, code, counts);
            // Without `/wait` the reply code is not checked, and counters print as read.
            for (uint32_t i = 0; i < std::size(kTaskCountNames); ++i)
                cli.Print("%-22s%d\n", kTaskCountNames[i], static_cast<int>(counts[i + 1]));
            return 1;
        }
        // Sleeps one second before each read. The loop ends only on all 12 words zero, or on a bad
        // reply code.
        for (;;) {
            OrvPHSleep(1000);
            readTaskCounts(cli, code, counts);
            if (code != kTaskCountValid) {
                cli.Print("error reading task count\n");
                return 0;
            }
            bool idle = true;
            for (uint32_t c : counts) idle = idle && c == 0;
            if (idle) break;
        }
        cli.Print("CT_TASK_COUNT_OK\n");
        return 1;
    });
}

int CmdConfigDumpMemory(CTreskCmdCLI& cli, CParamList& params) {
    // The library takes both as signed words, but reads the address from
    // the adapter as the unsigned word it is: 2,147,483,648 and up are
    // addresses of their own, where such a length would come in negative.
    int32_t address = 0, length = 0;
    // Parameters are parsed before the adapter check, so bad numbers are reported even with no
    // adapter open.
    if (!TakeWord(cli, GivenParam(params, 0), address, kUnsigned32) ||
        !TakeWord(cli, GivenParam(params, 1), length))
        return 0;
    // Without a file argument the library receives a null name.
    CParamValue* file = GivenParam(params, 2);
    bool overwrite = SwitchIsTrue(params, "/over_write");
    if (!CheckAdapterOpen(cli)) return 0;
    return ReportApiStatus(
        OrvDumpAdapterMemory(handleOf(cli), address, length, overwrite,
                             file != nullptr ? file->GetString().GetCStr() : nullptr),
        cli);
}

int CmdConfigProfileStart(CTreskCmdCLI& cli, CParamList& /*params*/) {
    if (!CheckAdapterOpen(cli)) return 0;
    // Start and stop pass no file. Only terminate hands one over, with the save request.
    return ReportApiStatus(OrvProfile(handleOf(cli), kProfileStart, nullptr), cli);
}

int CmdConfigProfileStop(CTreskCmdCLI& cli, CParamList& /*params*/) {
    if (!CheckAdapterOpen(cli)) return 0;
    return ReportApiStatus(OrvProfile(handleOf(cli), kProfileStop, nullptr), cli);
}

// The file is optional, and a null name goes to the library when it is absent.
int CmdConfigProfileTerminate(CTreskCmdCLI& cli, CParamList& params) {
    CParamValue* file = GivenParam(params, 0);
    if (!CheckAdapterOpen(cli)) return 0;
    return ReportApiStatus(OrvProfile(handleOf(cli), kProfileSave,
                                      file != nullptr ? file->GetString().GetCStr() : nullptr),
                           cli);
}

// Request 1 hands the two words to the library. Both must parse before the adapter is checked.
int CmdConfigSerialNumberSet(CTreskCmdCLI& cli, CParamList& params) {
    uint32_t first = 0, second = 0;
    if (!TakeWord(cli, GivenParam(params, 0), first) ||
        !TakeWord(cli, GivenParam(params, 1), second))
        return 0;
    if (!CheckAdapterOpen(cli)) return 0;
    return ReportApiStatus(OrvSerialNumber(handleOf(cli), 1, &first, &second), cli);
}

int CmdConfigSerialNumberReset(CTreskCmdCLI& cli, CParamList& /*params*/) {
    if (!CheckAdapterOpen(cli)) return 0;
    uint32_t first = 0, second = 0;
    // Request 2 lets the library write the restored words into `first` and `second`. They are
    // printed before the status is reported, so the line appears whatever the status.
    ORV_STATUS st = OrvSerialNumber(handleOf(cli), 2, &first, &second);
    cli.Print("Serial number restored to 0x%x 0x%x", first, second);
    return ReportApiStatus(st, cli);
}

// First asks for the container count, then sizes the CACHE_STAT buffer from it and prints the
// report.
int CmdConfigShowcache(CTreskCmdCLI& cli, CParamList& /*params*/) {
    if (!CheckAdapterOpen(cli)) return 0;
    return guarded(cli, [&] {
        uint32_t count = 0, p2 = 0, p3 = 0;
        cli.SendRawContainerCommand(kCtGetContainerCount, &count, &p2, &p3, nullptr, 0, nullptr, 0,
                                    1);
        // Example: 3 containers give 3 × 92 + 172 = 448 bytes, that is 112 words.
        const uint64_t bytes = static_cast<uint64_t>(count) * kCacheAreaBytes + kCacheBufferExtra;
        std::unique_ptr<int32_t[]> words(new (std::nothrow) int32_t[bytes / 4]());
        // A failed allocation ends the command quietly with success.
        if (!words) return 1;
        uint32_t p1 = 0, second = 1;
        // A failed read leaves zeros, which the report shows as they are.
        cli.SendRawContainerCommand(kCtCacheStat, &p1, &second, nullptr, nullptr, 0, words.get(),
                                    static_cast<uint32_t>(bytes), 0);
        PrintCacheReport(cli, words.get(), count);
        return 1;
    });
}

// Resolves the container, reads its information into a zeroed buffer and prints the operating
// system's disk number.
int CmdConfigDiskadmin(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    CParamValue* container = GivenParam(params, 0);
    if (container == nullptr || !ResolveContainer(cli, container->GetContainer())) return 0;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kContainerInfoListBytes]());
    // A failed allocation is reported like the library's out-of-memory status.
    if (!buffer) return ReportApiStatus(ORV_STS_OUT_OF_MEMORY, cli);
    auto* info = reinterpret_cast<ORV_CONTAINER_INFO*>(buffer.get());
    ORV_STATUS st = OrvGetContainerInfo(handleOf(cli), 0, container->GetContainer().GetValuePtr(),
                                        info, kContainerInfoListBytes);
    if (st != ORV_STS_OK) return ReportApiStatus(st, cli);
    // A negative number means the container has no such number.
    if (info->osDiskNumber < 0)
        cli.Print("No Disk Administrator number\n");
    else
        cli.Print("Disk Administrator number %d\n", static_cast<int>(info->osDiskNumber));
    return 1;
}

int CmdConfigSetdead(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    CParamValue* container = GivenParam(params, 0);
    if (container == nullptr || !ResolveContainer(cli, container->GetContainer())) return 0;
    // The resolved container's number and the index are sent as the two raw words.
    uint32_t number = container->GetContainer().GetValue().number;
    uint32_t index = 0;
    if (!TakeWord(cli, GivenParam(params, 1), index)) return 0;
    return guarded(cli, [&] {
        cli.SendRawContainerCommand(kCtSetDead, &number, &index, nullptr, nullptr, 0, nullptr, 0,
                                    1);
        return 1;
    });
}

}  // namespace ubo
