/*
 * Produces the service engineer's diagnostic output for one adapter. OrvDiagnostic checks the
 * caller's access through ApiFrame and then either prints the chosen text sections through a
 * DumpPrinter, dumps the configuration structures to a file, or asks the controller to
 * reconfigure. DumpPrinter formats each piece into a bounded line for the caller's callback. The
 * partition section reads fields from the cached 196-byte records at fixed offsets while it holds
 * the partition cache lock. FormatSectorSize and FormatChunkSize return thread_local buffers that
 * the next call on the same thread overwrites.
 */
#include "ubocli/api/maintenance/diagnostic_dump.h"

#include <cstdio>

#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/config_dump.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/api/maintenance/controller_parameters.h"
#include "ubocli/api/maintenance/diagnostic_lines.h"

namespace ubo {

namespace {

constexpr size_t kLineBytes = 4096;
constexpr uint32_t kReconfigLoad = 2, kReconfigRescan = 1;
constexpr uint32_t kFreeSpaceElement = 5;

// Only these three access types may change the controller's configuration. Any other handle gets
// ORV_STS_NOT_OPEN_READ_WRITE for the reconfigure requests.
bool readWrite(const ORVAPI_CONTEXT& c) {
    return c.accessType == ORV_ACC_READ_WRITE || c.accessType == ORV_ACC_LL_READ_WRITE ||
           c.accessType == ORV_ACC_UTILITY;
}

// Partition-record fields by their offsets in the cached record.
namespace par {
constexpr size_t kStart = 24, kLength = 28, kDrive = 40, kConfigDrive = 44, kKind = 48,
                 kPrimaryCount = 52, kEntries = 56, kContainerOffset = 60, kOrphans = 64,
                 kSecondaryCount = 72, kSecondaryEntries = 76, kDiskEntry = 88, kDirty = 110,
                 kFlags = 112, kFlags2 = 116, kReadOnly = 128, kElement = 196, kAge = 20;
}  // namespace par

// Maps the record's kind word to the one-letter Ty column. Any kind not listed prints "?".
const char* typeLetter(uint32_t kind) {
    switch (kind) {
        case 1:
            return "V";
        case 2:
            return "M";
        case 3:
            return "S";
        case 4:
            return "R";
        case 8:
            return "P";
        default:
            return "?";
    }
}

const char* location(uint32_t element) {
    static constexpr const char* kNames[] = {"???", "MEM", "DSK", "BTH", "VIR",
                                             "???", "SUS", "DED", "DSP"};
    return element < std::size(kNames) ? kNames[element] : "???";
}

// Prints one partition row whose columns match the headers in DumpPartitionTable, then the
// creation stamp from PrintCreation.
void partitionLine(DumpPrinter& print, const uint8_t* r) {
    uint32_t flags = Le32(r, par::kFlags), flags2 = Le32(r, par::kFlags2);
    // Shows "!CNF" when bit 0 of the flags is clear or bit 30 is set.
    const char* configured = (flags & 1) == 0 || (flags & (1u << 30)) != 0 ? "!CNF" : "CNF";
    // Bits 0 and 1 of the second flags word take precedence over bit 2. For example, 0x5 prints
    // "fg" and 0x4 prints "fb".
    const char* pair = (flags2 & 3) != 0 ? "fg" : (flags2 & 4) != 0 ? "fb" : "lg";
    // The Sec Cnt column shows -1 when the record has no secondary entries.
    int secondary = Le16(r, par::kSecondaryEntries) != 0 ? Le16(r, par::kSecondaryCount) : -1;
    uint32_t kind = Le32(r, par::kKind);
    print("%2d %8d %7d %2d  %3s:%s  %2d %2d %3d %3d %3d %4d  %s %2d %2s",
          static_cast<int>(Le32(r, 0)), static_cast<int>(Le32(r, par::kStart)),
          static_cast<int>(Le32(r, par::kLength)), static_cast<int>(Le32(r, par::kDrive)),
          configured, pair, Le16(r, par::kPrimaryCount), secondary, Le16(r, par::kEntries),
          static_cast<int>(Le32(r, par::kConfigDrive)), Le16(r, par::kDiskEntry),
          static_cast<int>(Le32(r, par::kAge)), typeLetter(kind), Le16(r, par::kContainerOffset),
          Le32(r, par::kReadOnly) != 0 ? "RO" : "RW");
    // The orphan column exists only for kinds 2 and 4. Six blanks keep the other rows aligned.
    if (kind == 2 || kind == 4)
        print("  %02x  ", Le32(r, par::kOrphans));
    else
        print("      ");
    print("0x%02x ", Le16(r, par::kDirty));
    print("%s ", location(Le32(r, par::kElement)));
    PrintCreation(print, r);
    print("\n");
}

}  // namespace

// vsnprintf truncates anything longer than 4,095 characters and always terminates the string. With
// no printer the line is formatted and then dropped, and the printer's return value is ignored.
void DumpPrinter::operator()(const char* format, ...) {
    char line[kLineBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (printer_ != nullptr) printer_(line, context_);
}

void PrintCreation(DumpPrinter& print, const uint8_t* r) {
    // The stamp word packs the fields at bits 0-3, 4-8, 10-15, 16-21 and 22-27. Byte 7 modulo 100
    // supplies the two-digit year field. The serial prints as the two halves of the word at 16,
    // then the two halves of the word at 12.
    uint32_t t = Le32(r, 8), serialHigh = Le32(r, 16), serialLow = Le32(r, 12);
    print("%2d/%2d/%02d %2d:%2d:%2d %04X-%04X-%04X-%04X %04d %1d", t & 0xF, (t >> 4) & 0x1F,
          r[7] % 100, (t >> 10) & 0x3F, (t >> 16) & 0x3F, (t >> 22) & 0x3F, serialHigh >> 16,
          serialHigh & 0xFFFF, serialLow >> 16, serialLow & 0xFFFF, r[4], r[6]);
}

const char* FormatSectorSize(uint32_t sectors) {
    thread_local char text[32];
    // Halving turns 512-byte sectors into kilobytes.
    int32_t k = static_cast<int32_t>(sectors) / 2;  // kilobytes
    // Uses strict comparisons, so 2048 sectors (k = 1024) prints "1024KB", not "1MB".
    if (k > 1048576) {
        // For example, 3,000,000 sectors gives k = 1,500,000, which is not a whole number of
        // gigabytes and prints " 1.4GB". 4096 sectors gives k = 2048 and prints "   2MB".
        if (k % 1048576 != 0)
            std::snprintf(text, sizeof text, "%4.1fGB", k / 1048576.0);
        else
            std::snprintf(text, sizeof text, "%4dGB", k / 1048576);
    } else if (k > 1024) {
        if (k % 1024 != 0)
            std::snprintf(text, sizeof text, "%4.1fMB", k / 1024.0);
        else
            std::snprintf(text, sizeof text, "%4dMB", k / 1024);
    } else {
        std::snprintf(text, sizeof text, "%4dKB", k);
    }
    return text;
}

const char* FormatChunkSize(const uint8_t* record) {
    thread_local char text[16];
    // Offset 48 is the record's kind. The chunk word at 92 is halved in the same way as a sector
    // count.
    uint32_t kind = Le32(record, 48);
    if (kind == 3 || kind == 4)
        std::snprintf(text, sizeof text, "%2dKB", static_cast<int>(Le32(record, 92) >> 1));
    else
        std::snprintf(text, sizeof text, "    ");
    return text;
}

void DumpPartitionTable(ORVAPI_CONTEXT& c, DumpPrinter& print) {
    // The cache is loaded before the lock is taken. A failure leaves the function as a thrown
    // status.
    ORV_STATUS st = CT_LoadPartitionCache(c);
    if (st != ORV_STS_OK) throw st;
    // The lock is held until the function returns, so the count and the records stay consistent
    // while the rows print.
    CPartitionCacheLock lock(c);
    CPartitionCache& cache = lock.cache();
    print("Partitions:%d\n", static_cast<int>(cache.listCount));
    print("     Start   Sector Drv       Pri Sec Cnt Cfg Dsk     Cn Cn\n");
    print(
        "Par  Sector   Count Num Flags Cnt Cnt Ent Drv Par Age Ty Of R/W Orp Dirty Loc Date     "
        "Time     Serial Number       BN   A\n");
    print(
        "---  ------  ------ --- ----- --- --- --- --- --- --- -- -- --- --- ----- --- -------- "
        "-------- ------------------- ---- -\n");
    for (uint32_t i = 0; i < cache.listCount; ++i) {
        const auto* r = reinterpret_cast<const uint8_t*>(&cache.records[i]);
        // Free-space records have no configuration fields, so they print only start, length and
        // drive.
        if (Le32(r, par::kElement) == kFreeSpaceElement)
            print("NA %8d %7d %2d (Free Space)\n", static_cast<int>(Le32(r, par::kStart)),
                  static_cast<int>(Le32(r, par::kLength)), static_cast<int>(Le32(r, par::kDrive)));
        else
            partitionLine(print, r);
    }
    print("\n\n");
}

ORV_STATUS OrvDiagnostic(ORV_HANDLE handle, uint32_t kind, const void* argument,
                         OrvDiagnosticPrinter printer, void* printerContext) {
    return ApiFrame(handle, Gate::ReadOnly, "OrvDiagnostic", [&](ORVAPI_CONTEXT& c) {
        DumpPrinter print(printer, printerContext);
        switch (kind) {
            case kDiagnosticText: {
                // A null argument means mask 0, which prints nothing and still succeeds. Sections
                // always come out in this order, whatever the bit values.
                uint32_t mask = argument != nullptr ? *static_cast<const uint32_t*>(argument) : 0;
                if (mask & kSectionPartitions) DumpPartitionTable(c, print);
                if (mask & kSectionContainers) DumpContainerTable(c, print);
                if (mask & kSectionBattery) DumpBattery(c, print);
                if (mask & kSectionHistory) DumpHistory(c, print);
                return ORV_STATUS{ORV_STS_OK};
            }
            case kDiagnosticStructures:
                // Without a file name the dump cannot be opened.
                if (argument == nullptr) return ORV_STATUS{ORV_STS_DUMP_OPEN};
                MSC_DumpConfigData(c, static_cast<const char*>(argument));
                return ORV_STATUS{ORV_STS_OK};
            case kDiagnosticLoadContainers:
            case kDiagnosticReconfig:
                // Both reload the configuration into the controller: they
                // need the right to change it.
                if (!readWrite(c)) return ORV_STATUS{ORV_STS_NOT_OPEN_READ_WRITE};
                // Container load sends reconfigure code 2. Reconfig sends code 1.
                return CT_Reconfig(
                    c, kind == kDiagnosticLoadContainers ? kReconfigLoad : kReconfigRescan);
            case kDiagnosticBattery:
                DumpBattery(c, print);
                return ORV_STATUS{ORV_STS_OK};
            default:
                // This includes kind 4, which has no handler.
                return ORV_STATUS{ORV_STS_BAD_OPERATION};
        }
    });
}

ORV_STATUS OrvDiagnosticByIndex(ORV_HANDLE handle, uint32_t index, uint32_t kind,
                                const void* argument, OrvDiagnosticPrinter printer,
                                void* printerContext) {
    // Resolves the indexed adapter's handle first. OrvDiagnostic then runs its own frame and
    // access check on that handle. A lookup failure is returned unchanged.
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT&) {
        ORV_HANDLE h = 0;
        ORV_STATUS st = OrvGetHandleByIndex(handle, index, &h);
        return st != ORV_STS_OK ? st : OrvDiagnostic(h, kind, argument, printer, printerContext);
    });
}

}  // namespace ubo
