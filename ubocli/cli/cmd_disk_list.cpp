// The read-only disk tables: the devices of the adapter (disk list) and the
// partitions on their disks (disk show partition, disk show space). The
// bus, target and lun that disk list prints are what every other disk,
// disk set and container command is addressed with.
#include <cstdio>
#include <cstring>

#include "ubocli/api/devices/partition_info.h"
#include "ubocli/api/devices/storage_device.h"
#include "ubocli/cli/cmd_disk.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/handler_params.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/resolution.h"

namespace ubo {
namespace {

constexpr uint32_t kPeripheralDisk = 0, kPeripheralProcessor = 3;

// The disk's usage (its disk state), 15 characters each.
const char* UsageText(uint32_t usage) {
    static const char* const kTexts[] = {
        "Not Initialized",  // 0
        "Initialized    ",  // 1: carries the partition table for containers
        "DOS            ",  // 2
        "Offline        ",  // 3
        "Unowned        ",  // 4: in a disk set another host owns
        "Detached       ",  // 5: in a detached disk set
    };
    return usage < sizeof kTexts / sizeof kTexts[0] ? kTexts[usage] : "???????        ";
}

// A partition's usage, 10 characters each; nothing for an unknown one.
const char* SpaceUsageText(uint32_t state) {
    static const char* const kTexts[] = {
        "Free      ", "Container ", "Orphan    ", "Rebuild   ",
        "Dead      ", "Conflict  ", "Unconfig  ", "Unknown   ",
    };
    return state < sizeof kTexts / sizeof kTexts[0] ? kTexts[state] : "";
}

// An inquiry text of `N` characters, not necessarily terminated.
template <size_t N>
struct InquiryText {
    explicit InquiryText(const char (&field)[N]) {
        std::memcpy(text, field, N);
        text[N] = '\0';
    }
    char text[N + 1];
};

void PrintAddress(CTreskCmdCLI& cli, const ORV_DEVICE_ID& d) {
    cli.Print("%1d:%02d:%1d", d.bus, d.target, d.lun);
}

void PrintDeviceRow(CTreskCmdCLI& cli, const ORV_STORAGE_DEVICE_INFO& r, bool full) {
    const bool disk = r.peripheralType == kPeripheralDisk;
    // Processors the adapter manages for its containers are not listed.
    if (!disk && !(r.peripheralType == kPeripheralProcessor && r.ready == 0)) return;
    PrintAddress(cli, r.device);
    cli.Print("   %-14s", disk ? "Disk" : "Processor");
    if (full) {
        cli.Print(r.removable != 0 ? "  Y           " : "  N           ");
        cli.Print("     %-8s", InquiryText(r.vendor).text);
        cli.Print("  %-16s", InquiryText(r.product).text);
        cli.Print("  %-4s", InquiryText(r.revision).text);
    }
    if (disk) {
        cli.Print("  %-9d", static_cast<int>(r.capacity));
        cli.Print(" %-11d", static_cast<int>(r.blockSize));
        cli.Print(" %-s", UsageText(r.diskState));
        cli.Print(r.inDiskSet != 0 ? "  YES" : "  NO ");
        cli.Print("    %-4d", static_cast<int>(r.transferRate));
    }
    cli.Print("\n");
}

// Offset and size of a partition, each in six columns.
struct SizeTexts {
    SizeTexts(uint64_t offset, uint64_t size) {
        FormatSize(offset, start, sizeof start, 1);
        FormatSize(size, length, sizeof length, 1);
    }
    char start[kSizeTextRoom];
    char length[kSizeTextRoom];
};

}  // namespace

const ORV_DEVICE_ID* GivenDevice(CTreskCmdCLI& cli, CParamList& params, int index) {
    CParamValue* value = GivenParam(params, index);
    if (value == nullptr || value->Kind() != kParamScsiDevice) return nullptr;
    CParamScsiDevice& device = value->GetScsiDevice();
    FixUpScsiDevice(cli, device, 0);
    return &device.GetValue();
}

int CmdDiskList(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    const bool full = SwitchIsTrue(params, "/full");
    const ORV_DEVICE_ID* one = SwitchIsTrue(params, "/all") ? nullptr : GivenDevice(cli, params, 0);
    const char* heading = AddressHeading(cli);
    if (full) {
        cli.Print(
            "\n%s  Device Type     Removable media  Vendor-ID Product-ID        Rev   Blocks    "
            "Bytes/Block Usage            Shared Rate\n",
            heading);
        cli.Print(
            "------  --------------  ---------------  --------- ----------------  ----- --------- "
            "----------- ---------------- ------ ----\n");
    } else {
        cli.Print("\n%s  Device Type     Blocks    Bytes/Block Usage            Shared Rate\n",
                  heading);
        cli.Print("------  --------------  --------- ----------- ---------------- ------ ----\n");
    }
    ORV_STATUS st = WalkDevices<ORV_STORAGE_DEVICE_INFO>(
        cli, &OrvGetStorageDeviceInfo, one,
        [&](const ORV_STORAGE_DEVICE_INFO& r) { PrintDeviceRow(cli, r, full); });
    if (st != ORV_STS_OK && st != ORV_STS_NO_MORE_DEVICES) ReportApiStatus(st, cli);
    return 1;
}

int CmdDiskShowPartition(CTreskCmdCLI& cli, CParamList& /*params*/) {
    if (!CheckAdapterOpen(cli)) return 0;
    cli.Print("\n");
    cli.Print("\nScsi   Partition     Container  MultiLevel\n");
    cli.Print("%s Offset:Size   Num Type   Num Type   R/W\n", AddressHeading(cli));
    cli.Print("------ ------------- --- ------ --- ------ ---\n");
    ORV_PARTITION_INFO cursor{};
    const ORV_PARTITION_INFO* from = nullptr;
    ORV_STATUS st;
    for (;;) {
        ORV_PARTITION_INFO r{};
        st = OrvGetOrvPartitionInfo(cli.Session->Handle, 1, from, &r);
        if (st != ORV_STS_OK) break;
        cursor = r;
        from = &cursor;
        if (r.state == kPartitionFree) continue;
        SizeTexts sizes(r.offset, r.length);
        cli.Print("%1d:", r.device.bus);
        cli.Print("%02d:", r.device.target);
        cli.Print("%1d ", r.device.lun);
        cli.Print("%6s:", sizes.start);
        cli.Print("%6s ", sizes.length);
        cli.Print("%2d  ", static_cast<int>(r.container.number));
        PrintContainerType(cli, r.containerType);
        cli.Print(" %2d  ", static_cast<int>(r.multilevel.number));
        PrintContainerType(cli, r.multilevelType);
        cli.Print("%s ", r.readOnly != 0 ? " RO" : " RW");
        cli.Print("\n");
    }
    if (st == ORV_STS_NO_MORE_PARTITIONS) return 1;
    return ReportApiStatus(st, cli);
}

int CmdDiskShowSpace(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    // A device given beside /all is still completed (it becomes the last
    // device) but does not narrow the table.
    const ORV_DEVICE_ID* device = GivenDevice(cli, params, 0);
    const bool all = SwitchIsTrue(params, "/all") || device == nullptr;
    ORV_PARTITION_INFO cursor{};
    const ORV_PARTITION_INFO* from = nullptr;
    if (!all) {
        // A device with offset and size 0 starts at its first partition.
        cursor.device = *device;
        from = &cursor;
    }
    cli.Print("\nScsi %s Usage      Size         \n", AddressHeading(cli));
    cli.Print("----------- ---------- -------------\n");
    ORV_STATUS st;
    for (;;) {
        ORV_PARTITION_INFO r{};
        st = OrvGetOrvPartitionInfo(cli.Session->Handle, 1, from, &r);
        if (st != ORV_STS_OK) break;
        cursor = r;
        from = &cursor;
        if (!all && !(r.device.kind == 0 && r.device.bus == device->bus &&
                      r.device.target == device->target && r.device.lun == device->lun))
            continue;
        SizeTexts sizes(r.offset, r.length);
        cli.Print("  %1d", r.device.bus);
        cli.Print(":%02d", r.device.target);
        cli.Print(":%1d     ", r.device.lun);
        cli.Print("%s", SpaceUsageText(r.state));
        cli.Print("%6s:", sizes.start);
        cli.Print("%6s", sizes.length);
        cli.Print("\n");
    }
    // The end of the list is the walk's end; a list that could not be read
    // to its end is reported, never shown as a disk's whole space.
    if (st == ORV_STS_NO_MORE_PARTITIONS) return 1;
    return ReportApiStatus(st, cli);
}

}  // namespace ubo
