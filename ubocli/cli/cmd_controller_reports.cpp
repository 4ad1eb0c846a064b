// controller list, controller details and controller show channels: the
// adapters of a machine, everything the library knows of the open adapter
// and its cluster partners, and the adapter's SCSI channels.
#include "ubocli/cli/cmd_controller_reports.h"

#include <cctype>
#include <cstdio>
#include <cwchar>
#include <string>

#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/core/adapter_name.h"
#include "ubocli/api/core/adapter_queries.h"
#include "ubocli/api/core/api_version.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/devices/partition_info.h"
#include "ubocli/api/engine/ct_primitive.h"
#include "ubocli/api/maintenance/alarm_battery.h"
#include "ubocli/api/maintenance/benchmark.h"
#include "ubocli/api/maintenance/controller_parameters.h"
#include "ubocli/api/maintenance/nvram.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/handler_params.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/process.h"
#include "ubocli/cli/resolution.h"

namespace ubo {

namespace {

// Statuses this file raises itself: the first when a parsed name has no machine part, the second
// when a domain comes both in the name and through /domain.
constexpr ORV_STATUS ORV_STS_BAD_COMPUTER_NAME = 227;
constexpr ORV_STATUS ORV_STS_DOMAIN_TWICE = 234;
// Characters of the parts of a "\\machine\adapter" name, besides the
// terminator.
constexpr size_t kAdapterPartChars = 261, kMachinePartChars = 52, kDomainPartChars = 52;
// A serial number is genuine under this signature.
constexpr uint32_t kGenuineSerialSignature = 0xFAFAF001;
// With this OEM code the bus lines are labelled as channels.
constexpr uint32_t kOemCodeChannels = 4;  // reports buses as channels
// A slot of -1 suppresses the physical slot line.
constexpr int16_t kNoPhysicalSlot = -1;
// With this CPU kind the CPU, speed and memory lines are all left out.
constexpr uint32_t kCpuKindNone = 11;
// Only an adapter with this feature bit has its alarm state read.
constexpr uint32_t kFeatureAlarm = 0x800;

// Each word is padded to the width of "Unavailable" so the availability column stays aligned.
const char* const kAvailabilityWords[] = {"Unavailable", "Unknown    ", "read only  ",
                                          "read/write "};
// An index past the table reads as unknown.
const char* AvailabilityWord(uint32_t index) {
    // Indices 4 and above read as "Unknown    ".
    return index < 4 ? kAvailabilityWords[index] : kAvailabilityWords[1];
}

const char* const kCpuWords[] = {
    "X86 series",    "i960 J series",  "i960 C series", "i960 H series",
    "i960 R series", "Strong Arm 110", "Unknown",       "MPC824x",
    "i960 series",   "MIPS",           "XScale",
};
const char* CpuWord(uint32_t kind) {
    return kind < sizeof kCpuWords / sizeof kCpuWords[0] ? kCpuWords[kind] : "???";
}

// Codes come in pairs that map to one word; anything from 7 up is "UNKNOWN".
const char* AccessModeWord(uint32_t mode) {
    switch (mode) {
        case 0:
        case 2:
            return "READ-ONLY";
        case 1:
        case 3:
            return "READ-WRITE";
        case 4:
        case 5:
            return "SNAPSHOT";
        case 6:
            return "UTILITY";
        default:
            return "UNKNOWN";
    }
}

// A failed read shows "Unknown" whatever the battery field holds.
const char* BatteryWord(ORV_STATUS status, uint32_t battery) {
    if (status != ORV_STS_OK) return "Unknown";
    switch (battery) {
        case kBatteryNone:
            return "Not Present";
        case kBatteryReconditioning:
            return "Reconditioning";
        case kBatteryLow:
            return "Low";
        case kBatteryNormal:
            return "Ok";
        default:
            return "Unknown";
    }
}

// Whether a read that answered `status` failed on the way, rather than
// being refused by the controller: the driver failed it, or a result in
// pieces broke off after `before` was counted.
bool FailedRead(ORV_STATUS status, uint64_t before) {
    // Example: the counter read 5 before the request; an error status with the counter now at 6
    // counts as failed, while the same status with the counter still at 5 counts as a refusal.
    return status == ORV_STS_UX_IOCTL_FAILED ||
           (status != ORV_STS_OK && CT_BrokenTransfers() != before);
}

// Any state besides silent and disabled reads as on.
const char* AlarmWord(uint32_t state) {
    switch (state) {
        case kAlarmSilent:
            return "Event Alarm Off";
        case kAlarmDisabledState:
            return "Event Alarm Disabled";
        default:
            return "Event Alarm On";
    }
}

// The revision lines: the interpreter's own first (only where asked), then
// the components of the record.
void PrintRevisions(CTreskCmdCLI& cli, const ORV_GENERAL_INFO& info, bool withCli) {
    cli.Print("Component Revisions\n");
    cli.Print("-------------------\n");
    if (withCli) {
        ORV_VERSION own{};
        // The version word is split a byte at a time, high to low: a word of 0x04020100 gives
        // major 4, minor 2, type 1, dash 0.
        own.major = kApiVersionWord >> 24;
        own.minor = (kApiVersionWord >> 16) & 0xFF;
        own.type = (kApiVersionWord >> 8) & 0xFF;
        own.dash = kApiVersionWord & 0xFF;
        own.buildNumber = kApiBuildNumber;
        PrintVersionLine(cli, "                CLI", own);
    }
    PrintVersionLine(cli, "                API", info.apiVersion);
    PrintVersionLine(cli, "            Service", info.serviceVersion);
    PrintVersionLine(cli, "         Remote API", info.remoteApiVersion);
    PrintVersionLine(cli, "    Miniport Driver", info.miniportDriverVersion);
    PrintVersionLine(cli, "Controller Software", info.softwareVersion);
    PrintVersionLine(cli, "    Controller BIOS", info.biosVersion);
    PrintFirmwareBuildLine(cli, "Controller Firmware", info.firmwareVersion);
    PrintVersionLine(cli, "Controller Hardware", info.hardwareVersion);
}

// A wide field of a record as printable text, ended within its field.
struct NarrowText {
    // The text stops at the field's length, at the wide terminator, or at 63 characters, whichever
    // comes first, and is always terminated.
    char text[64] = {};
    NarrowText(const wchar_t* wide, size_t chars) {
        size_t i = 0;
        for (; i < chars && i + 1 < sizeof text && wide[i] != 0; ++i) {
            // Anything outside printable ASCII, such as L'é', becomes '?'.
            text[i] = wide[i] >= 0x20 && wide[i] < 0x7F ? static_cast<char>(wide[i]) : '?';
        }
        text[i] = '\0';
    }
};

// Prints one adapter's block; every block but the first is preceded by a blank gap, and the title
// depends on whether exactly one adapter is open.
void PrintAdapterBlock(CTreskCmdCLI& cli, uint32_t i, ORV_HANDLE h, const ORV_GENERAL_INFO& info) {
    if (i > 0) cli.Print("\n\n");
    if (cli.AdapterCount == 1) {
        cli.Print("Controller Information\n");
    } else {
        // The title carries the loop index, so the first of several blocks reads "Clustered
        // Partner Controller 0".
        cli.Print("Clustered Partner Controller %u Information\n", i);
    }
    cli.Print("----------------------\n");
    if (info.machineName[0] != 0) {
        cli.Print("         Remote Computer: %s\n", NarrowText(info.machineName, 52).text);
    }
    cli.Print("             Device Name: %s\n", NarrowText(info.deviceName, 16).text);
    // The model name is a wide field: converted, at most 17 characters.
    char model[40] = {};
    wchar_t modelName[18] = {};
    // Seventeen wide characters go into an 18-slot zeroed array, so the name is terminated even
    // when the record field is not.
    std::wmemcpy(modelName, info.modelName, 17);
    WideNameToChar(model, modelName);
    cli.Print("         Controller Type: %s\n", model);
    cli.Print("             Access Mode: %s\n", AccessModeWord(info.accessMode));

    if (info.serialSignature == kGenuineSerialSignature) {
        // Eight blank-padded hexadecimal digits in capitals; the last six.
        char serial[16];
        // A 32-bit value under "%8X" always takes 8 characters, so n is 8: 0x1A2B3C gives "
        // 1A2B3C", and serial + 2 is "1A2B3C".
        const int n = std::snprintf(serial, sizeof serial, "%8X", info.serialNumber);
        cli.Print("Controller Serial Number: Last Six Digits = %s\n", serial + n - 6);
    } else {
        cli.Print("Controller Serial Number: Engineering Prototype\n");
    }
    if (cli.ContextInfo->oemCode == kOemCodeChannels) {
        cli.Print("      Number of Channels: %u\n", info.busCount);
        cli.Print("     Devices per Channel: %u\n", info.devicesPerBus);
    } else {
        cli.Print("         Number of Buses: %u\n", info.busCount);
        cli.Print("         Devices per Bus: %u\n", info.devicesPerBus);
    }
    if (info.physicalSlot != kNoPhysicalSlot) {
        cli.Print("Controller Physical Slot: %d\n", info.physicalSlot);
    }
    if (info.cpuKind != kCpuKindNone) {
        cli.Print("          Controller CPU: %s\n", CpuWord(info.cpuKind));
        if (info.cpuSpeed != 0) cli.Print("    Controller CPU Speed: %u Mhz\n", info.cpuSpeed);
        // Bytes shifted down by 20 give megabytes: 134217728 prints as 128.
        cli.Print("       Controller Memory: %u Mbytes\n", info.memorySize >> 20);
    }

    ORV_NVRAM_INFO nvram{};
    // The counter is sampled just before the read, so FailedRead judges only this read's
    // transfers.
    uint64_t broken = CT_BrokenTransfers();
    const ORV_STATUS nvramStatus = OrvNvram(h, kNvramReadState, &nvram);
    // A state the controller did not give is unknown; a read the driver
    // failed never reached it, and one whose result broke off part-way never
    // came back whole: both are reported, the rest still shown.
    if (!FailedRead(nvramStatus, broken))
        cli.Print("           Battery State: %s\n", BatteryWord(nvramStatus, nvram.battery));
    else
        ReportApiStatus(nvramStatus, cli);
    uint32_t benchmark = 0;
    // The benchmark is asked only on hosts with drive letters; the blank line that ends this group
    // is printed either way.
    if (OrvOsHasDriveLetters(OrvGetHostOsId()) && OrvGetBenchmark(h, &benchmark) == ORV_STS_OK &&
        benchmark != 0) {
        cli.Print("        Benchmark Driver: Enabled\n\n");
    } else {
        cli.Print("\n");
    }
    if (info.featureFlags & kFeatureAlarm) {
        ORV_ALARM_REQUEST alarm{};
        // The counter is sampled again so the battery read's breaks do not count against the alarm
        // read.
        broken = CT_BrokenTransfers();
        const ORV_STATUS alarmStatus = OrvAlarm(h, kAlarmReadSounding, &alarm);
        if (alarmStatus == ORV_STS_OK) {
            cli.Print("     Adapter Alarm State: %s\n\n", AlarmWord(alarm.state));
        } else if (!FailedRead(alarmStatus, broken)) {
            cli.Print("     Adapter Alarm State: Unknown!\n\n");
        } else {
            ReportApiStatus(alarmStatus, cli);  // as for the battery state
        }
    }
    // The CLI's own revision line appears only in the first block.
    PrintRevisions(cli, info, i == 0);
}

// Gives null for a parameter that is absent or not a string.
const char* StringValue(CParamValue* value) {
    if (value == nullptr || value->Kind() != kParamString) return nullptr;
    return value->GetString().GetValue();
}

const char* const kSpeedNames[] = {
    "NoInfo",    "Slow",      "SlowWide",  "Fast",     "FastWide", "Ultra",
    "UltraWide", "Ultra2LVD", "FibreChnl", "Ultra160", "Ultra320", "SATA",
};

}  // namespace

// Codes past the twelve names print as "Unknown".
const char* SpeedName(uint32_t code) {
    return code < sizeof kSpeedNames / sizeof kSpeedNames[0] ? kSpeedNames[code] : "Unknown";
}

// Returns 1 for every call, printing only adapter records; device and model names are cut to 19
// and 17 characters to keep the columns.
uint32_t AdapterListCallback(uint32_t code, ORV_ADAPTER_RECORD* record, void* data) {
    if (code != kEnumAdapter || record == nullptr || data == nullptr) return 1;
    auto& cli = *static_cast<CTreskCmdCLI*>(data);
    char device[40] = {}, model[40] = {};
    WideNameToChar(device, record->deviceName);
    WideNameToChar(model, record->modelName);
    cli.Print("%-19.19s%-17.17s      %s", device, model, AvailabilityWord(record->availability));
    cli.Print(record->clustered != 0 ? "        Yes\n" : "        No\n");
    return 1;
}

// Lists the adapters of "." by default or of a given "\\machine" name, using the domain from the
// name or from /domain, with one row per adapter printed by the callback.
int CmdControllerList(CTreskCmdCLI& cli, CParamList& params) {
    const char* given = StringValue(GivenParam(params, 0));
    const char* machine = given != nullptr ? given : ".";
    NarrowText host(L"", 0), nameDomain(L"", 0);
    if (machine[0] == '\\' && machine[1] == '\\') {
        std::wstring wide;
        // Each byte is widened through unsigned char, so bytes above 0x7F do not turn into
        // negative wide values.
        for (const char* p = machine; *p != '\0'; ++p) wide += static_cast<unsigned char>(*p);
        wchar_t adapterPart[kAdapterPartChars + 1] = {}, machinePart[kMachinePartChars + 1] = {},
                                                domainPart[kDomainPartChars + 1] = {};
        const ORV_STATUS status =
            ParseAdapterName(wide.c_str(), adapterPart, kAdapterPartChars, machinePart,
                             kMachinePartChars, domainPart, kDomainPartChars);
        if (status != ORV_STS_OK) return ReportApiStatus(status, cli);
        // A name that parses but has no machine part is refused.
        if (machinePart[0] == 0) return ReportApiStatus(ORV_STS_BAD_COMPUTER_NAME, cli);
        // The machine pointer below points into this local, which stays alive through the
        // enumeration.
        host = NarrowText(machinePart, kMachinePartChars + 1);
        nameDomain = NarrowText(domainPart, kDomainPartChars + 1);
        machine = host.text;
    }
    const char* domain = nameDomain.text;
    if (CParamValue* value = GivenSwitch(params, "/domain")) {
        // Giving both domains is reported, but the command goes on with the switch's value.
        if (nameDomain.text[0] != '\0') ReportApiStatus(ORV_STS_DOMAIN_TWICE, cli);
        const char* text = StringValue(value);
        // A /domain switch with no string value gives an empty domain.
        domain = text != nullptr ? text : "";
    }
    cli.Print("\n");
    cli.Print("%s%s%s%s\n", "Adapter Name       ", "Adapter Type           ", "Availability       ",
              "Clustering");
    cli.Print("%s%s%s%s\n", "------------       ", "-----------------      ", "------------       ",
              "------------");
    // The CLI is passed as the callback's data pointer, and the callback casts it back.
    const ORV_STATUS status = EnumerateAdapters(machine, domain, &cli, AdapterListCallback);
    cli.Print("\n");
    return ReportApiStatus(status, cli);
}

// With no adapter open, only the local revision lines are printed and 1 is returned whatever the
// query answered; otherwise there is one block per open adapter.
int PrintControllerDetails(CTreskCmdCLI& cli) {
    const ORV_HANDLE handle = cli.Session->Handle;
    if (handle == 0) {
        ORV_GENERAL_INFO local{};
        OrvGetGeneralInformation(0, &local);
        PrintRevisions(cli, local, true);
        return 1;
    }
    for (uint32_t i = 0; i < cli.AdapterCount; ++i) {
        // An adapter whose record cannot be had is reported and ends the
        // report: the local record would show it as a controller of "No
        // Information".
        ORV_HANDLE h = 0;
        ORV_GENERAL_INFO info{};
        ORV_STATUS status = OrvGetHandleByIndex(handle, i, &h);
        if (status == ORV_STS_OK) status = OrvGetOpenGeneralInformation(h, &info);
        // The first adapter that fails ends the report, with the blocks already printed left in
        // place.
        if (status != ORV_STS_OK) return ReportApiStatus(status, cli);
        PrintAdapterBlock(cli, i, h, info);
    }
    return 1;
}

int CmdControllerDetails(CTreskCmdCLI& cli, CParamList& /*params*/) {
    return PrintControllerDetails(cli);
}

namespace {

constexpr uint32_t kFeatureClustering = 0x2;

// The clustered and partner columns: an adapter that supports clustering on
// a host whose drives carry letters.
bool ShowsClusterColumns(const CTreskCmdCLI& cli) {
    // Both the adapter's clustering bit and a drive-letter host are needed.
    return (cli.ContextInfo->featureFlags & kFeatureClustering) != 0 &&
           OrvOsHasDriveLetters(OrvGetHostOsId());
}

}  // namespace

// Prints one channel row; the reserved field is shown as a speed in the Max Usage column.
void ChannelListCallback(uint32_t /*busCount*/, ORV_CHANNEL_INFO* channel, void* data) {
    CTreskCmdCLI& cli = *static_cast<CTreskCmdCLI*>(data);
    if (!ShowsClusterColumns(cli)) {
        cli.Print("%3d  %3d      %3d      %-9s  %-9s\n", static_cast<int>(channel->channel),
                  channel->hostId, static_cast<int>(channel->devicesPerBus),
                  SpeedName(channel->transferType), SpeedName(channel->reserved));
        return;
    }
    char partner[16] = "None";
    // A partner of -1 prints "None".
    if (channel->sharedChannel != -1)
        std::snprintf(partner, sizeof partner, "%3d", channel->sharedChannel);
    cli.Print("%3d  %3d      %3d      %-9s  %-9s  %s         %s\n",
              static_cast<int>(channel->channel), channel->hostId,
              static_cast<int>(channel->devicesPerBus), SpeedName(channel->transferType),
              SpeedName(channel->reserved), channel->shared != 0 ? "Yes" : "No", partner);
}

int CmdControllerShowChannels(CTreskCmdCLI& cli, CParamList& /*params*/) {
    if (!CheckAdapterOpen(cli)) return 0;
    // The header uses the same test as the callback, so the headings match the rows.
    if (ShowsClusterColumns(cli)) {
        cli.Print("\nCh#  Host ID  Targets  Type       Max Usage  Clustered  Partner Ch#\n");
        cli.Print("---  -------  -------  ---------  ---------  ---------  -----------\n");
    } else {
        cli.Print("\nCh#  Host ID  Targets  Type       Max Usage\n");
        cli.Print("---  -------  -------  ---------  ---------\n");
    }
    // The enumeration's status is reported after whatever rows it printed.
    return ReportApiStatus(OrvEnumChannels(cli.Session->Handle, &cli, ChannelListCallback), cli);
}

}  // namespace ubo
