// container create volume, stripe, raid5, raid10 and new_mirror: new
// containers from free space on the adapter's drives.
#include <cstring>
#include <string>

#include "ubocli/api/core/adapter_queries.h"
#include "ubocli/api/engine/container_cache_params.h"
#include "ubocli/api/engine/primary_create.h"
#include "ubocli/cli/cli_session.h"
#include "ubocli/cli/cmd_container_common.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/resolution.h"

namespace ubo {

namespace {

constexpr uint32_t kMostElements = 32;  // volume, stripe
constexpr uint32_t kMostParity = 16;    // raid5, raid10
constexpr uint32_t kDefaultChunk = 65536;
constexpr uint32_t kOemCache3 = 3, kOemCache4 = 4;

// Type codes of the creation, by kind and initialisation.
constexpr uint32_t kTypeVolume = 3, kTypeStripe = 2;
struct InitTypes {
    uint32_t scrub, clear, none;
};
constexpr InitTypes kRaid5Types = {4, 8, 30};
constexpr InitTypes kRaid10Types = {13, 25, 31};
constexpr InitTypes kMirrorTypes = {1, 23, 29};

// The container number a creation leaves in the id when it made none.
constexpr uint32_t kNothingCreated = 0xFFFFFFFE;

// Task codes waited for after a creation with /wait.
constexpr uint32_t kTaskMirrorBuild = 7, kTaskParityScrub = 9, kTaskParityClear = 3;
constexpr uint32_t kRaid5StartMs = 4000, kMirrorStartMs = 2000;

// The creation's parameters common to the kinds.
struct Creation {
    char label[kLabelFieldBytes] = {};
    ORV_FREE_SPACE elements[kMostElements] = {};
    uint32_t count = 0;
    uint32_t chunk = 0;
    ORV_CACHE_PARAMS cache{};
};

// Cache parameters by the adapter's OEM code: off unless asked for on the
// OEM 3 and 4 builds, on unless refused elsewhere.
ORV_CACHE_PARAMS CacheSwitch(CTreskCmdCLI& cli, CParamList& params) {
    const uint32_t oem = cli.Session->GeneralInfo.oemCode;
    if (oem == kOemCache3 || oem == kOemCache4)
        return SwitchIsTrue(params, "/cache") ? ORV_CACHE_PARAMS{3, 1} : ORV_CACHE_PARAMS{0, 0};
    return SwitchIsFalse(params, "/cache") ? ORV_CACHE_PARAMS{0, 0} : ORV_CACHE_PARAMS{3, 2};
}

// The chunk size in bytes, 64 KB when the line gives none; false, after
// the command error, for a number its word cannot hold.
bool ChunkSwitch(CTreskCmdCLI& cli, CParamList& params, uint32_t& chunk) {
    chunk = kDefaultChunk;
    return TakeWord(cli, ChunkSizeSwitch(params), chunk);
}

// False, after the message, when the command gives more parameters than
// the kind takes.
bool WithinLimit(CTreskCmdCLI& cli, CParamList& params, uint32_t most, const char* message) {
    if (params.GetParamCount() <= static_cast<int>(most)) return true;
    cli.PrintCommandError(message);
    return false;
}

// The free space of the first parameter. False after the resolver's message.
bool ResolveFirstSpace(CTreskCmdCLI& cli, CParamList& params, Creation& c) {
    CParamValue* first = GivenParam(params, 0);
    if (first == nullptr || first->Kind() != kParamFreeSpace) return false;
    if (!ResolveFreeSpace(cli, first->GetFreeSpace(), 0)) return false;
    c.elements[c.count++] = first->GetFreeSpace().GetValue();
    return true;
}

// On each further device, a region of the first one's size. False after
// the resolver's message.
bool AddDeviceElements(CTreskCmdCLI& cli, CParamList& params, Creation& c) {
    const uint64_t size = c.elements[0].size;
    for (int i = 1; i < params.GetParamCount() && c.count < kMostElements; ++i) {
        CParamValue* device = GivenParam(params, i);
        if (device == nullptr || device->Kind() != kParamScsiDevice) continue;
        FixUpScsiDevice(cli, device->GetScsiDevice(), i == 1 ? 0 : 1);
        CParamFreeSpace space;
        space.SetDevice(device->GetScsiDevice().GetValue());
        space.SetSize(size);
        if (!ResolveFreeSpace(cli, space, 1)) return false;
        c.elements[c.count++] = space.GetValue();
    }
    return true;
}

// The initialisation switches; false, after the message, when they
// contradict each other.
bool InitSwitches(CTreskCmdCLI& cli, CParamList& params, const InitTypes& types, uint32_t& type) {
    const bool clear = SwitchIsTrue(params, "/clear");
    const bool quick = SwitchIsTrue(params, "/quick_init");
    const bool scrub = GivenSwitch(params, "/scrub") != nullptr ? SwitchIsTrue(params, "/scrub")
                                                                : !clear && !quick;
    const char* conflict =
        scrub && clear   ? "Conflicting values specified for /clear and /scrub switches."
        : scrub && quick ? "Conflicting values specified for /quick_init and /scrub switches."
        : clear && quick ? "Conflicting values specified for /clear and /quick_init switches."
                         : nullptr;
    if (conflict != nullptr) {
        cli.PrintCommandError(conflict);
        return false;
    }
    type = scrub ? types.scrub : clear ? types.clear : types.none;
    return true;
}

ORV_STATUS Create(CTreskCmdCLI& cli, uint32_t type, Creation& c, ORV_CONTAINER_ID& created) {
    return OrvCreatePrimaryContainer(cli.Session->Handle, &created, type, c.label, c.count,
                                     c.elements, c.chunk, &c.cache);
}

// Whether the session's adapter is a Drovan adapter (its name begins with
// "DVN").
bool DrovanSession(const CTreskCmdCLI& cli) {
    const wchar_t* name = cli.Session->GeneralInfo.deviceName;
    return name[0] == L'D' && name[1] == L'V' && name[2] == L'N';
}

int Complete(CTreskCmdCLI& cli, ORV_STATUS st, const ORV_CONTAINER_ID& created) {
    if (st == ORV_STS_OK) {
        PrintContainerCreated(cli, created);
    } else if (DrovanSession(cli) && created.number != kNothingCreated) {
        // A Drovan container that was made stays when a later step fails:
        // it is announced before that failure, so that whoever retries
        // does not make a second one.
        cli.Print("Container %d created\n", static_cast<int>(created.number));
    }
    return ReportApiStatus(st, cli);
}

}  // namespace

void LabelField(const char* label, char* field, char fill) {
    const size_t length = label == nullptr ? 0 : std::strlen(label);
    for (size_t i = 0; i < kLabelFieldBytes; ++i) field[i] = i < length ? label[i] : fill;
}

int CmdContainerCreateVolume(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    Creation c;
    LabelField(StringSwitch(params, "/label", ""), c.label, ' ');
    c.cache = CacheSwitch(cli, params);
    if (!WithinLimit(cli, params, kMostElements,
                     "CLI does not support more than 32 free space elements on container create."))
        return 0;
    for (int i = 0; i < params.GetParamCount(); ++i) {
        CParamValue* space = GivenParam(params, i);
        if (space == nullptr || space->Kind() != kParamFreeSpace) continue;
        if (!ResolveFreeSpace(cli, space->GetFreeSpace(), c.count == 0 ? 0 : 1)) return 0;
        c.elements[c.count++] = space->GetFreeSpace().GetValue();
    }
    ORV_CONTAINER_ID created{kNothingCreated, 0, 0};
    return Complete(cli, Create(cli, kTypeVolume, c, created), created);
}

int CmdContainerCreateStripe(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    Creation c;
    LabelField(StringSwitch(params, "/label", ""), c.label, ' ');
    if (!ChunkSwitch(cli, params, c.chunk)) return 0;
    c.cache = CacheSwitch(cli, params);
    // The free space is resolved before the count is checked.
    if (!ResolveFirstSpace(cli, params, c) ||
        !WithinLimit(
            cli, params, kMostElements,
            "CLI does not support more than 32 free space elements on container create.") ||
        !AddDeviceElements(cli, params, c))
        return 0;
    ORV_CONTAINER_ID created{kNothingCreated, 0, 0};
    return Complete(cli, Create(cli, kTypeStripe, c, created), created);
}

int CmdContainerCreateRaid5(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    Creation c;
    LabelField(StringSwitch(params, "/label", ""), c.label, ' ');
    if (!ChunkSwitch(cli, params, c.chunk)) return 0;
    c.cache = CacheSwitch(cli, params);
    const bool wait = SwitchIsTrue(params, "/wait");
    uint32_t type = 0;
    if (!InitSwitches(cli, params, kRaid5Types, type) || !ResolveFirstSpace(cli, params, c) ||
        !WithinLimit(cli, params, kMostParity,
                     "CLI does not support more than 16 free spaces for RAID-5 creation.") ||
        !AddDeviceElements(cli, params, c))
        return 0;
    ORV_CONTAINER_ID created{kNothingCreated, 0, 0};
    const ORV_STATUS st = Create(cli, type, c, created);
    if (st == ORV_STS_OK && wait && type != kRaid5Types.none) {
        OrvPHSleep(kRaid5StartMs);
        const uint32_t task = type == kRaid5Types.scrub ? kTaskParityScrub : kTaskParityClear;
        ReportApiStatus(WaitForTaskAndReport(cli, task, 0, &created, nullptr), cli);
    }
    return Complete(cli, st, created);
}

int CmdContainerCreateRaid10(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    Creation c;
    LabelField(StringSwitch(params, "/label", ""), c.label, ' ');
    if (!ChunkSwitch(cli, params, c.chunk)) return 0;
    c.cache = CacheSwitch(cli, params);
    uint32_t type = 0;
    if (!InitSwitches(cli, params, kRaid10Types, type) || !ResolveFirstSpace(cli, params, c) ||
        !WithinLimit(cli, params, kMostParity,
                     "CLI does not support more than 16 free spaces for RAID-10 creation."))
        return 0;
    if (params.GetParamCount() % 2 != 0) {
        cli.PrintCommandError("RAID-10 creation requires an even number of 4 or devices.");
        return 0;
    }
    if (!AddDeviceElements(cli, params, c)) return 0;
    ORV_CONTAINER_ID created{kNothingCreated, 0, 0};
    return Complete(cli, Create(cli, type, c, created), created);
}

int CmdContainerCreateNewMirror(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    Creation c;
    LabelField(StringSwitch(params, "/label", ""), c.label, ' ');
    c.cache = CacheSwitch(cli, params);
    const bool wait = SwitchIsTrue(params, "/wait");
    uint32_t type = 0;
    if (!InitSwitches(cli, params, kMirrorTypes, type) || !ResolveFirstSpace(cli, params, c) ||
        !AddDeviceElements(cli, params, c))
        return 0;
    ORV_CONTAINER_ID created{kNothingCreated, 0, 0};
    const ORV_STATUS st = Create(cli, type, c, created);
    if (st == ORV_STS_OK && wait) {
        OrvPHSleep(kMirrorStartMs);
        ReportApiStatus(WaitForTaskAndReport(cli, kTaskMirrorBuild, 0, &created, nullptr), cli);
    }
    return Complete(cli, st, created);
}

}  // namespace ubo
