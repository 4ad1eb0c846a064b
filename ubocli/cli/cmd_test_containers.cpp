// The container tests of the clitest bench: the parameter echo of every
// type with the free space resolved, the completion of partial devices and
// free spaces from the defaults, a container's partitions, the container
// list and a cache flush. Statuses of the library calls are not reported:
// the bench shows what came back, or nothing.
#include <cstdio>
#include <vector>

#include "ubocli/api/devices/failover.h"
#include "ubocli/api/engine/container_cache_params.h"
#include "ubocli/api/engine/container_ez_create.h"
#include "ubocli/api/engine/container_info.h"
#include "ubocli/api/engine/container_lists.h"
#include "ubocli/api/engine/ct_create.h"
#include "ubocli/cli/cli_session.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/handler_params.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/resolution.h"

namespace ubo {
namespace {

constexpr char kUnset[] = "*** NO VALUE SPECIFIED ***";
constexpr uint32_t kContainerListBytes = 32768;
constexpr uint32_t kCreateChunkBytes = 32768;
constexpr uint32_t kMostCreateElements = 32;
constexpr size_t kLabelChars = 16;

const char* textOf(CParamValue* value) {
    if (value == nullptr || value->Object() == nullptr) return kUnset;
    return value->Object()->GetValueText();
}

// The positional value `i` as its class, or null when the line has none.
CParamValue* param(CParamList& params, int i) {
    return i < params.GetParamCount() ? params.GetParam(i) : nullptr;
}

}  // namespace

int CmdClitestAll(CTreskCmdCLI& cli, CParamList& params) {
    static const char* const kParamLines[] = {
        "Parameter FA_BOOL: %s\n",     "Parameter INTEGER: %s\n",    "Parameter STRING: %s\n",
        "Parameter SCSI DEVICE: %s\n", "Parameter FREE SPACE: %s\n", "Parameter CONTAINER: %s\n\n"};
    static const struct {
        const char* name;
        const char* line;
    } kSwitchLines[] = {
        {"/boolean", "Switch FA_BOOL: %s\n"},       {"/integer", "Switch INTEGER: %s\n"},
        {"/string", "Switch STRING: %s\n"},         {"/scsi_device", "Switch SCSI DEVICE: %s\n"},
        {"/free_space", "Switch FREE SPACE: %s\n"}, {"/container", "Switch CONTAINER: %s\n"},
    };
    for (int i = 0; i < 6; ++i) cli.Print(kParamLines[i], textOf(param(params, i)));
    for (const auto& s : kSwitchLines) cli.Print(s.line, textOf(params.GetSwitch(s.name)));
    CParamValue* space = param(params, 4);
    if (space != nullptr && space->Kind() == kParamFreeSpace &&
        !ResolveFreeSpace(cli, space->GetFreeSpace(), 0))
        cli.Print("Try setting a valid default disk with \"disk set default\".\n");
    return 1;
}

int CmdClitestDefaults(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    int result = 1;
    for (int i = 0; i < 3; ++i) {
        CParamValue* device = param(params, i);
        if (device != nullptr && device->Kind() == kParamScsiDevice)
            FixUpScsiDevice(cli, device->GetScsiDevice(), i == 0 ? 0 : 1);
    }
    for (int i = 3; i < 5; ++i) {
        CParamValue* space = param(params, i);
        if (space == nullptr || space->Kind() != kParamFreeSpace ||
            !ResolveFreeSpace(cli, space->GetFreeSpace(), i == 3 ? 0 : 1))
            result = 0;
    }
    cli.Print("Fixed up SCSI DEVICE 1: %s\n", textOf(param(params, 0)));
    cli.Print("Fixed up SCSI DEVICE 2: %s\n", textOf(param(params, 1)));
    cli.Print("Fixed up SCSI DEVICE 3: %s\n", textOf(param(params, 2)));
    cli.Print("\nFixed up FREE SPACE 1: %s\n", textOf(param(params, 3)));
    cli.Print("Fixed up FREE SPACE 2: %s\n", textOf(param(params, 4)));
    return result;
}

ORV_STATUS PrintPartitionAddress(uint32_t code, ORV_HANDLE /*handle*/,
                                 const ORV_CONTAINER_ID* /*container*/,
                                 const ORV_FREE_SPACE* element, void* user) {
    if (code == kPartitionListElement && element != nullptr && user != nullptr) {
        char line[64];
        std::snprintf(line, sizeof line, "Bus : %d ID : %d LUN : %d\n", element->device.bus,
                      element->device.target, element->device.lun);
        static_cast<CTreskCmdCLI*>(user)->Print("%s", line);
    }
    return ORV_STS_OK;
}

int CmdClitestPartitionList(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    CParamValue* container = GivenParam(params, 0);
    if (container == nullptr || !ResolveContainer(cli, container->GetContainer())) return 0;
    OrvGetContainerPartitionList(cli.Session->Handle, nullptr,
                                 container->GetContainer().GetValuePtr(), PrintPartitionAddress,
                                 &cli);
    return 1;
}

// The list is printed only when the adapter answered it; a failed read
// lists nothing rather than whatever the buffer held.
int CmdClitestList(CTreskCmdCLI& cli, CParamList& /*params*/) {
    if (!CheckAdapterOpen(cli)) return 0;
    std::vector<ORV_CONTAINER_ID> ids(kContainerListBytes / sizeof(ORV_CONTAINER_ID));
    uint32_t age = 0, count = 0;
    ORV_STATUS st =
        OrvGetContainerList(cli.Session->Handle, &age, kContainerListBytes, &count, ids.data());
    if (st != ORV_STS_OK || count > ids.size()) count = 0;
    cli.Print("\nContainers Found : \n");
    for (uint32_t i = 0; i < count; ++i)
        cli.Print("Number: %d, Unique ID: 0x%08X\n", static_cast<int>(ids[i].number), ids[i].uid);
    return 1;
}

namespace {

// The container kind by the first type switch the line gives (a volume
// when it gives none).
uint32_t createType(CParamList& params) {
    static const struct {
        const char* name;
        uint32_t type;
    } kTypes[] = {{"/volume", kEzVolume},       {"/stripe", kEzStripe},
                  {"/raid5", kEzRaid5},         {"/mirror", kEzMirror},
                  {"/raid10", kEzRaid10},       {"/vofm", kEzVolumeOfMirrors},
                  {"/vofv", kEzVolumeOfVolumes}};
    for (const auto& t : kTypes)
        if (GivenSwitch(params, t.name) != nullptr) return t.type;
    return kEzVolume;
}

}  // namespace

// The free spaces as the line gives them, from offset 0 of each drive: the
// library picks the region itself. Nothing is reported.
int CmdClitestCreate(CTreskCmdCLI& cli, CParamList& params) {
    const uint32_t type = createType(params);
    char label[kLabelChars + 1] = {};
    if (CParamValue* text = GivenSwitch(params, "/label"))
        std::snprintf(label, sizeof label, "%s", text->GetString().GetCStr());
    if (!CheckAdapterOpen(cli)) return 0;
    const uint32_t count = static_cast<uint32_t>(params.GetParamCount());
    // The request holds 32 elements; a longer line is refused before
    // anything is sent.
    if (count > kMostCreateElements) return ReportApiStatus(ORV_STS_TOO_MANY_ELEMENTS, cli);
    std::vector<ORV_FREE_SPACE> elements;
    for (uint32_t i = 0; i < count; ++i) {
        CParamValue* v = param(params, static_cast<int>(i));
        if (v == nullptr || v->Kind() != kParamFreeSpace) continue;
        CParamFreeSpace& space = v->GetFreeSpace();
        space.SetOffset(0);
        ORV_FREE_SPACE e = space.GetValue();
        e.start = 0;
        elements.push_back(e);
    }
    uint32_t age = 0;
    OrvGetConfigAge(cli.Session->Handle, &age);
    ORV_CONTAINER_ID created{};
    const ORV_CACHE_PARAMS cache{3, 1};
    OrvEzCreateContainer(cli.Session->Handle, &age, label, &created, type, kCreateChunkBytes,
                         static_cast<uint32_t>(elements.size()), &cache, elements.data());
    return 1;
}

// The device exactly as the line gives it; with both /offset and /size
// only that region fails, else the whole drive.
int CmdClitestFail(CTreskCmdCLI& cli, CParamList& params) {
    CParamValue* device = GivenParam(params, 0);
    if (!CheckAdapterOpen(cli)) return 0;
    CParamValue* offset = GivenSwitch(params, "/offset");
    CParamValue* size = GivenSwitch(params, "/size");
    ORV_PARTITION_ENTRY entry{};
    if (device != nullptr) entry.device = device->GetScsiDevice().GetValue();
    uint64_t start = 0, length = 0;
    if (!TakeWord(cli, offset, start) || !TakeWord(cli, size, length)) return 0;
    if (offset != nullptr && size != nullptr) {
        entry.offset = start;
        entry.length = length;
    }
    OrvFailDevice(cli.Session->Handle, 1, &entry);
    return 1;
}

int CmdClitestFlush(CTreskCmdCLI& cli, CParamList& params) {
    CParamValue* container = GivenParam(params, 0);
    if (container == nullptr || !ResolveContainer(cli, container->GetContainer())) return 0;
    if (!CheckAdapterOpen(cli)) return 0;
    OrvFlushContainerCache(cli.Session->Handle, container->GetContainer().GetValuePtr());
    return 1;
}

}  // namespace ubo
