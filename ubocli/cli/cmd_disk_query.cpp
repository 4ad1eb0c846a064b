// The disk queries that read a drive's own records: its defect lists (disk
// show defects) and its SMART settings (disk show smart).
#include <cstdint>
#include <memory>
#include <new>

#include "ubocli/api/devices/scsi_device.h"
#include "ubocli/api/devices/storage_device.h"
#include "ubocli/cli/cmd_disk.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/handler_params.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/resolution.h"

namespace ubo {
namespace {

constexpr ORV_STATUS kStsOutOfMemory = 91;
// Selectors for the list argument of OrvGetDefectList; CmdDiskShowDefects asks for the primary
// list first, then the grown one.
constexpr uint32_t kDefectListPrimary = 0, kDefectListGrown = 1;
// Room for defects the drive finds between counting and listing.
constexpr uint64_t kDefectSlack = 10;
// The largest block the 32-bit host of the interface can hand out.
constexpr uint64_t kLargestBlock = UINT32_MAX;

// The buffer for `entries` defects; null when it cannot be had.
std::unique_ptr<ORV_DEFECT_ENTRY[]> AllocateDefects(uint64_t entries) {
    // The product is formed in 64 bits, so a huge count cannot wrap before this check; an
    // over-large request returns null, just as a failed allocation does.
    if (entries * sizeof(ORV_DEFECT_ENTRY) > kLargestBlock) return nullptr;
    // The nothrow form yields null instead of throwing, so the caller sees every failure as one
    // null result and reports it as out of memory.
    return std::unique_ptr<ORV_DEFECT_ENTRY[]>(new (std::nothrow)
                                                   ORV_DEFECT_ENTRY[static_cast<size_t>(entries)]);
}

// One defect list: its count line and, with `full`, every defect. False
// after the failure was reported.
bool ShowDefectList(CTreskCmdCLI& cli, const ORV_DEVICE_ID& device, uint32_t list,
                    const char* label, bool full) {
    const ORV_HANDLE h = cli.Session->Handle;
    uint32_t count = 0;
    // This first call passes no buffer and zero capacity; it only fills in the count.
    ORV_STATUS st = OrvGetDefectList(h, &device, list, &count, nullptr, 0);
    if (st != ORV_STS_OK) return ReportApiStatus(st, cli) != 0;
    cli.Print("\nNumber of %s defects on drive: %d\n", label, static_cast<int>(count));
    // Without /full, or when the list is empty, only the count line is printed and no buffer is
    // allocated.
    if (!full || count == 0) return true;
    // Example: a count of 5 gives room for 15 entries, so defects found between the two calls
    // still fit.
    const uint64_t capacity = uint64_t{count} + kDefectSlack;
    std::unique_ptr<ORV_DEFECT_ENTRY[]> entries = AllocateDefects(capacity);
    if (entries == nullptr) return ReportApiStatus(kStsOutOfMemory, cli) != 0;
    // This call may overwrite count with the number the drive reports now.
    st = OrvGetDefectList(h, &device, list, &count, entries.get(), static_cast<uint32_t>(capacity));
    if (st != ORV_STS_OK) return ReportApiStatus(st, cli) != 0;
    // Bounding by capacity as well keeps the loop inside the buffer if the refreshed count grew
    // past it; defects are numbered from 1.
    for (uint32_t i = 0; i < count && i < capacity; ++i)
        cli.Print("Defect %d at cylinder %d, head %d, sector %d\n", static_cast<int>(i + 1),
                  static_cast<int>(entries[i].cylinder), static_cast<int>(entries[i].head),
                  static_cast<int>(entries[i].sector));
    return true;
}

// Prints two heading lines and a rule, with more columns when full; the widths must match the
// padding used in PrintSmartRow.
void PrintSmartHeader(CTreskCmdCLI& cli, bool full) {
    const char* heading = AddressHeading(cli);
    cli.Print("\n        Smart    Method of         Enable ");
    if (full) {
        cli.Print(
            "\n        Capable  Informational     Exception  Performance  Log     Interval       "
            "Report  Error  ");
        cli.Print(
            "\n%s  Device   Exceptions(MRIE)  Control    Enabled      Errors  Timer (secs.)  "
            "Count   Count  \n",
            heading);
        cli.Print(
            "------  -------  ----------------  ---------  -----------  ------  -------------  "
            "------  ------\n");
    } else {
        cli.Print("\n        Capable  Informational     Exception  Performance  Error  ");
        cli.Print("\n%s  Device   Exceptions(MRIE)  Control    Enabled      Count  \n", heading);
        cli.Print("------  -------  ----------------  ---------  -----------  ------\n");
    }
}

void PrintSmartRow(CTreskCmdCLI& cli, const ORV_SMART_INFO& r, bool full, bool changeable) {
    cli.Print("%1d:%02d:%1d", r.device.bus, r.device.target, r.device.lun);
    // A drive without SMART shows only N under Capable, and its row ends there.
    if (r.valid == 0) {
        cli.Print("     N\n");
        return;
    }
    cli.Print("     Y");
    // With /view_changeable, each column shows X when the drive lets that field change, instead of
    // the field's value.
    if (changeable) {
        cli.Print(r.mrieChangeable != 0 ? "           X" : "            ");
        cli.Print(r.dexcptChangeable != 0 ? "               X" : "                ");
        cli.Print(r.perfChangeable != 0 ? "           X" : "            ");
        if (full) {
            cli.Print(r.logerrChangeable != 0 ? "          X" : "           ");
            cli.Print(r.intervalChangeable != 0 ? "          X" : "           ");
            cli.Print(r.reportCountChangeable != 0 ? "           X" : "            ");
        }
    } else {
        cli.Print("            %1d", static_cast<int>(r.mrie));
        // DEXCPT set disables exception reporting.
        cli.Print(r.dexcpt != 0 ? "             N" : "             Y");
        cli.Print(r.perf != 0 ? "           Y" : "           N");
        if (full) {
            cli.Print(r.logerr != 0 ? "          Y" : "          N");
            // The timer counts tenths of a second.
            cli.Print("  %9d", static_cast<int>(r.interval / 10));
            cli.Print("     %9d", static_cast<int>(r.reportCount));
        } else {
            // This padding stands in for the columns that only the full form prints, keeping Error
            // Count under its heading.
            cli.Print("      ");
        }
        cli.Print("%8d", static_cast<int>(r.stateWord));
    }
    cli.Print("\n");
}

}  // namespace

int CmdDiskShowDefects(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    const ORV_DEVICE_ID* device = GivenDevice(cli, params, 0);
    if (device == nullptr) return 0;
    const bool full = SwitchIsTrue(params, "/full");
    // A failure on the primary list is reported and stops the command before the grown list is
    // read.
    if (!ShowDefectList(cli, *device, kDefectListPrimary, "PRIMARY", full)) return 0;
    if (!ShowDefectList(cli, *device, kDefectListGrown, "GROWN", full)) return 0;
    return 1;
}

int CmdDiskShowSmart(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    const bool full = SwitchIsTrue(params, "/full");
    const bool changeable = SwitchIsTrue(params, "/view_changeable");
    // With /all no device is named, and the walk is handed a null start instead of the line's
    // device.
    const ORV_DEVICE_ID* one = SwitchIsTrue(params, "/all") ? nullptr : GivenDevice(cli, params, 0);
    // The header is printed before the walk, so it appears even when the walk fails at once.
    PrintSmartHeader(cli, full);
    ORV_STATUS st = WalkDevices<ORV_SMART_INFO>(
        cli, &OrvGetSmartDeviceInfo, one,
        [&](const ORV_SMART_INFO& r) { PrintSmartRow(cli, r, full, changeable); });
    // The end-of-devices status is how a walk normally finishes, so it is not reported; any other
    // failure is reported, yet the command still returns 1.
    if (st != ORV_STS_OK && st != ORV_STS_NO_MORE_DEVICES) ReportApiStatus(st, cli);
    return 1;
}

}  // namespace ubo
