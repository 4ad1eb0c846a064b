// disk_set list: the disk sets of the open adapter, two lines each, with
// their owner named by host, optionally their creation date and their member
// drives. A label given on the line shows only the first set of that label.
#include <cstring>

#include "ubocli/api/core/adapter_queries.h"
#include "ubocli/api/disksets/cluster_identity.h"
#include "ubocli/api/disksets/disk_sets.h"
#include "ubocli/cli/cmd_disk.h"
#include "ubocli/cli/cmd_disk_set.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/handler_params.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/process.h"
#include "ubocli/cli/resolution.h"

namespace ubo {
namespace {

// Values of the record's attach and shared words.
constexpr uint32_t kAttachedYes = 2, kAttachedNo = 1;
constexpr uint32_t kSharedYes = 1, kSharedNo = 2, kSharedMixed = 3;
// The created words: year, month, day, hour, minute, second.
enum CreatedWord { kYear, kMonth, kDay, kHour, kMinute, kSecond };
// The adapter list's entries of this node and of its cluster partner.
constexpr uint32_t kLocalEntry = 0, kPartnerEntry = 1;
// Room for a host name as WideNameToChar writes it.
constexpr size_t kHostNameRoom = 32;

struct ListContext {
    CTreskCmdCLI* cli;
    uint32_t noFilter;
    uint32_t members;
    uint32_t full;
    char label[kLabelBytes];
};

const char* AttachedText(uint32_t attached) {
    if (attached == kAttachedYes) return "YES";
    if (attached == kAttachedNo) return " NO";
    return "???";
}

const char* SharedText(uint32_t shared) {
    switch (shared) {
        case kSharedYes:
            return "YES";
        case kSharedNo:
            return " NO";
        case kSharedMixed:
            return "MIX";
        default:
            return "???";
    }
}

// The owner column: nobody, this node or its partner by host name, or a
// host this node does not know.
void OwnerText(CTreskCmdCLI& cli, uint64_t owner, char* out) {
    if (owner == 0) {
        std::strcpy(out, "Unowned");
        return;
    }
    const ORV_HANDLE h = cli.Session->Handle;
    for (uint32_t entry : {kLocalEntry, kPartnerEntry}) {
        if (owner != DS_GetPartnerHostId(h, entry)) continue;
        ORV_GENERAL_INFO info{};
        OrvGetPartnerGeneralInformation(h, entry, &info);
        info.hostName[sizeof info.hostName / sizeof info.hostName[0] - 1] = 0;
        WideNameToChar(out, info.hostName);
        return;
    }
    std::strcpy(out, "Unknown");
}

int32_t PrintDiskSetMember(int32_t code, void* data, const ORV_DEVICE_ID* device) {
    if (code == kDsItem && device != nullptr)
        static_cast<CTreskCmdCLI*>(data)->Print("    %1d:%02d:%1d\n", device->bus, device->target,
                                                device->lun);
    return code;
}

int32_t PrintDiskSetRow(int32_t code, void* data, const ORV_DISKSET_INFO* info) {
    if (code != kDsItem || info == nullptr) return code;
    ListContext& context = *static_cast<ListContext*>(data);
    CTreskCmdCLI& cli = *context.cli;
    char label[kLabelBytes + 1] = {};
    std::memcpy(label, info->label, kLabelBytes);

    bool matched = false;
    if (context.noFilter == 0) {
        // Only the filter is folded: a label stored in capitals never matches.
        for (char& c : context.label)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (std::strncmp(context.label, label, kLabelBytes) != 0) return 1;
        matched = true;
    }

    char owner[kHostNameRoom] = {};
    OwnerText(cli, info->owner, owner);
    cli.PrintHex64(static_cast<uint32_t>(info->stamp), static_cast<uint32_t>(info->stamp >> 32));
    cli.Print(" ");
    cli.PrintHex64(static_cast<uint32_t>(info->creator),
                   static_cast<uint32_t>(info->creator >> 32));
    cli.Print(" ");
    cli.Print("%-19s", owner);
    cli.Print(" %5d ", static_cast<int>(info->memberCount));
    cli.Print("     %s", AttachedText(info->attached));
    cli.Print("\n");

    cli.Print("%s", info->osManaged != 0 ? "YES" : "NO ");
    cli.Print("               ");
    cli.Print(" %-39s", label);
    cli.Print("  %s", SharedText(info->shared));
    cli.Print("      %s", info->sparePool != 0 ? "YES" : " NO");
    if (context.full != 0)
        cli.Print(" %d/%d/%d-%d:%d:%d ", info->created[kMonth], info->created[kDay],
                  info->created[kYear], info->created[kHour], info->created[kMinute],
                  info->created[kSecond]);
    cli.Print("\n");

    int32_t result = 1;
    if (context.members != 0) {
        cli.Print("\n\nMembers of the Disk Set:\n");
        cli.Print("\n    %s\n", AddressHeading(cli));
        cli.Print("    ------\n");
        ORV_DISKSET_ID id{};
        id.stamp = info->stamp;
        id.creator = info->creator;
        result = static_cast<int32_t>(
            OrvEnumDiskSetMembers(cli.Session->Handle, &id, &PrintDiskSetMember, &cli));
    }
    if (matched) {
        cli.Print("\n");
        return kDsReadFailed;  // ends the walk at the first set of that label
    }
    return result;
}

}  // namespace

int CmdDiskSetList(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    ListContext context{};
    context.cli = &cli;
    context.noFilter = 1;
    context.members = SwitchIsTrue(params, "/members") ? 1 : 0;
    context.full = SwitchIsTrue(params, "/full") ? 1 : 0;
    if (CParamValue* label = GivenParam(params, 0); label != nullptr) {
        context.noFilter = 0;
        CopyDiskSetLabel(context.label, label->GetString().GetCStr());
    }

    cli.Print("\n");
    cli.Print("\n");
    if (context.full == 0) {
        cli.Print("%s%s%s%s\n%s%s%s%s\n", "Diskset ID         Creator ID         ",
                  "Owner              ", "Disks  ", "Attached", "OS Managed         ",
                  "Label                                 ", "Shared ", "Spare");
        cli.Print("%s%s%s%s\n", "------------------ ------------------ ", "------------------ ",
                  "------ ", "-------- ");
    } else {
        cli.Print("%s%s%s%s\n%s%s%s%s%s\n", "Diskset ID         Creator ID         ",
                  "Owner              ", "Disks  ", "Attached ", "OS Managed         ",
                  "Label                                 ", "Shared ", "Spare    ", "Created");
        cli.Print("%s%s%s%s%s\n", "------------------ ------------------ ", "------------------ ",
                  "------ ", "-------- ", "---------------");
    }
    const ORV_STATUS st = OrvEnumDiskSets(cli.Session->Handle, nullptr, &PrintDiskSetRow, &context);
    cli.Print("\n");
    return ReportApiStatus(st, cli);
}

}  // namespace ubo
