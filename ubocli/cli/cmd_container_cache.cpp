// The adapter's RAW-mode cache of containers: a container's read and write
// cache settings, its statistics, releasing its cache buffers, and the
// adapter-wide statistics of the config command set.
#include <cstring>
#include <memory>
#include <new>

#include "ubocli/api/engine/container_cache_params.h"
#include "ubocli/api/maintenance/container_cache.h"
#include "ubocli/cli/cli_session.h"
#include "ubocli/cli/cmd_container_common.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/resolution.h"

namespace ubo {

namespace {

// `kReadOn` is a bit of the read word. The write word is read as 1 for enabled when protected, 2
// for enabled always and neither bit for disabled.
constexpr uint32_t kReadOn = 0x1;
constexpr uint32_t kWriteOff = 0, kWriteProtected = 1, kWriteAlways = 2;

// The statistics record: the adapter-wide words, the number of container
// entries and the entries, all 32-bit words.
enum StatsHeaderWord : uint32_t {
    // Indices of 32-bit words counted from the start of the record. Words 4 to 10 are not printed.
    kStatReadBuffers = 0,
    kStatWriteBuffers = 1,
    kStatRawReadWithFs = 2,
    kStatRawWriteWithFs = 3,
    kStatFreeCache = 11,
    kStatReadLru = 12,
    kStatFreeWrite = 13,
    kStatWriteLru = 14,
    kStatNvAvailable = 15,
    kStatNvWrites = 16,
    kStatNvWaits = 17,
};
// Indices of 32-bit words within one container entry.
enum StatsEntryWord : uint32_t {
    kEntryNumber = 0,
    kEntryReadFlags = 5,
    kEntryWriteFlags = 6,
    kEntryReadAccesses = 7,
    kEntryReadSectors = 8,
    kEntryReadHits = 10,
    kEntryStreamChecks = 11,
    kEntryDirtyWriteHits = 13,
    kEntrySectorsRead = 14,
    kEntryReadRequests = 15,
    kEntryWriteAccesses = 16,
    kEntryWriteSectors = 17,
    kEntryWriteHits = 19,
    kEntrySectorsWritten = 20,
    kEntryWriteRequests = 21,
    kEntryWriteCacheStatus = 22,
};

// Indexed by an entry's write-cache status word. Codes past the end of the table print as
// "Unknown".
const char* const kWriteCacheStatusTexts[] = {
    "Unknown",
    "Active, protected",
    "Active, not protected, battery low",
    "Active, not protected, battery reconditioning",
    "Active, not protected, battery not present",
    "Active, not protected",
    "Inactive, cache disabled",
    "Inactive, container on cluster's shared channel",
    "Inactive, battery low",
    "Inactive, battery reconditioning",
    "Inactive, battery not present",
    "Inactive, write cache not supported",
};

const char* WriteCacheStatusText(uint32_t code) {
    return code < sizeof kWriteCacheStatusTexts / sizeof kWriteCacheStatusTexts[0]
               ? kWriteCacheStatusTexts[code]
               : "Unknown";
}

// A statistics record as the library filled it; entries that the record's
// size cannot hold do not count.
class CacheStats {
  public:
    // Asks for the size, then reads the record; the last status.
    ORV_STATUS Read(ORV_HANDLE handle, const ORV_CONTAINER_ID* container, uint32_t clear) {
        // First call: a null buffer with size 0 is expected to fail with BUFFER_TOO_SMALL and
        // report the size. Any other status, including OK, returns as is and leaves no data, so
        // `Entries` gives 0.
        size_ = 0;
        ORV_STATUS st = OrvGetContainerCacheStats(handle, container, 0, &size_, nullptr);
        if (st != ORV_STS_BUFFER_TOO_SMALL) return st;
        // A size that cannot hold the header is refused before anything is read.
        if (size_ < kCacheStatsHeaderBytes) return ORV_STS_BUFFER_TOO_SMALL;
        data_.reset(new (std::nothrow) uint8_t[size_]());
        if (!data_) return ORV_STS_OUT_OF_MEMORY;
        // Only this second call passes `clear`, so the size query never clears.
        return OrvGetContainerCacheStats(handle, container, clear, &size_, data_.get());
    }
    int32_t Header(uint32_t i) const { return Word(4 * i); }
    // The smaller of the header's entry count and the number of whole entries that fit. Example:
    // room for 2 entries with a count of 5 gives 2.
    uint32_t Entries() const {
        if (!data_ || size_ < kCacheStatsHeaderBytes) return 0;
        const uint32_t room = (size_ - kCacheStatsHeaderBytes) / kCacheStatsEntryBytes;
        const uint32_t count = static_cast<uint32_t>(Header(kCacheStatsEntryCountWord));
        return count < room ? count : room;
    }
    int32_t Entry(uint32_t e, uint32_t i) const {
        return Word(kCacheStatsHeaderBytes + e * kCacheStatsEntryBytes + 4 * i);
    }

  private:
    // Reads a word by `memcpy` to avoid alignment demands. A word outside the record, or no record
    // at all, reads as 0.
    int32_t Word(uint32_t at) const {
        int32_t v = 0;
        if (!data_ || at + 4 > size_) return 0;
        std::memcpy(&v, data_.get() + at, 4);
        return v;
    }
    uint32_t size_ = 0;
    std::unique_ptr<uint8_t[]> data_;
};

// Prints the header words in table order, each as a signed number.
void PrintGlobalStats(CTreskCmdCLI& cli, const CacheStats& s) {
    static const struct {
        const char* format;
        uint32_t word;
    } kLines[] = {
        {"Total Adapter Read Buffers                                        : %d\n",
         kStatReadBuffers},
        {"Total Adapter Write Buffers                                       : %d\n",
         kStatWriteBuffers},
        {"Total Adapter RAW Read Blocks with an UBO File System installed   : %d\n",
         kStatRawReadWithFs},
        {"Total Adapter RAW Write Blocks with an UBO File System installed  : %d\n",
         kStatRawWriteWithFs},
        {"Total Adapter Free Cache Blocks                                   : %d\n",
         kStatFreeCache},
        {"Total Adapter Read Cache Blocks on the LRU                        : %d\n", kStatReadLru},
        {"Total Adapter Free Write Cache Blocks                             : %d\n",
         kStatFreeWrite},
        {"Total Adapter Write Cache Blocks on the LRU                       : %d\n", kStatWriteLru},
        {"Total Available NV Buffers                                        : %d\n",
         kStatNvAvailable},
        {"Total Number of NV Writes                                         : %d\n", kStatNvWrites},
        {"Total Number of NV Waits                                          : %d\n", kStatNvWaits},
    };
    cli.Print("\n");
    cli.Print("** Global Cache Settings **\n");
    for (const auto& line : kLines) cli.Print(line.format, s.Header(line.word));
}

// Prints entry `e`: read and write counters side by side, then the words that have no pair.
void PrintContainerStats(CTreskCmdCLI& cli, const CacheStats& s, uint32_t e) {
    static const struct {
        const char* format;
        uint32_t read, write;
    } kPairs[] = {
        {"Total RAW Read Accesses   : %5d   Total RAW Write Accesses      : %d\n",
         kEntryReadAccesses, kEntryWriteAccesses},
        {"Total RAW Read Sectors    : %5d   Total RAW Write Sectors       : %d\n",
         kEntryReadSectors, kEntryWriteSectors},
        {"Total RAW Read Hits       : %5d   Total RAW Write Hits          : %d\n", kEntryReadHits,
         kEntryWriteHits},
        {"Total RAW Requests        : %5d   Total RAW Write Requests      : %d\n",
         kEntryReadRequests, kEntryWriteRequests},
        {"Total RAW Sectors Read    : %5d   Total RAW Sectors Written     : %d\n",
         kEntrySectorsRead, kEntrySectorsWritten},
    };
    static const struct {
        const char* format;
        uint32_t word;
    } kSingles[] = {
        {"Total RAW Stream Checks   : %5d\n", kEntryStreamChecks},
        {"Total RAW Dirty Write Hits: %5d\n", kEntryDirtyWriteHits},
        {"Internal Read Flags       : %5d\n", kEntryReadFlags},
        {"Internal Write Flags      : %5d\n", kEntryWriteFlags},
    };
    cli.Print("-----------------------------------------------------------------------\n");
    cli.Print("Caching Stastics for Container %d\n", s.Entry(e, kEntryNumber));
    for (const auto& p : kPairs) cli.Print(p.format, s.Entry(e, p.read), s.Entry(e, p.write));
    for (const auto& l : kSingles) cli.Print(l.format, s.Entry(e, l.word));
}

}  // namespace

// Resolves the container, reads its current settings, works out the wanted read and write states
// and sets them.
int CmdContainerSetCache(CTreskCmdCLI& cli, CParamList& params) {
    CParamContainer* container = ResolvedContainerParam(cli, params, 0);
    if (container == nullptr) return 0;
    CParamValue* readSwitch = GivenSwitch(params, "/read_cache_enable");
    CParamValue* writeSwitch = GivenSwitch(params, "/write_cache_enable");
    const bool unprotected = SwitchIsTrue(params, "/unprotected");
    if (!CheckAdapterOpen(cli)) return 0;

    ORV_CACHE_PARAMS current{};
    OrvContainerGetCacheParams(cli.Session->Handle, container->GetValuePtr(), &current);
    bool read = SwitchIsTrue(params, "/read_cache_enable");
    bool write = SwitchIsTrue(params, "/write_cache_enable");
    // With neither switch, both caches are enabled. With one switch, the other cache keeps its
    // current state.
    if (readSwitch == nullptr && writeSwitch == nullptr) {
        read = write = true;
    } else if (writeSwitch == nullptr) {
        write = (current.write & (kWriteProtected | kWriteAlways)) != 0;
    } else if (readSwitch == nullptr) {
        read = (current.read & kReadOn) != 0;
    }
    // Example: `/unprotected` alone is accepted, because the missing switches enable write.
    if (unprotected && !write) {
        cli.Print(
            "\nContainer cache set operation failed, if /write_cache_enable is false the "
            "/unprotected cannot be specified.\n");
        return 0;
    }
    ORV_CACHE_PARAMS wanted{};
    // Disabled maps to off, unprotected to always, and otherwise to protected.
    wanted.write = !write ? kWriteOff : unprotected ? kWriteAlways : kWriteProtected;
    // Enabling keeps the other bits of the current read word. Disabling clears the whole word.
    wanted.read = read ? current.read | kReadOn : 0;
    return ReportApiStatus(
        OrvContainerSetCacheParams(cli.Session->Handle, container->GetValuePtr(), &wanted), cli);
}

int CmdContainerShowCache(CTreskCmdCLI& cli, CParamList& params) {
    CParamContainer* container = ResolvedContainerParam(cli, params, 0);
    if (container == nullptr) return 0;
    if (!CheckAdapterOpen(cli)) return 0;
    ORV_CACHE_SUMMARY summary{};
    ORV_STATUS st = OrvGetCacheSummary(cli.Session->Handle, &summary);
    if (st != ORV_STS_OK) return ReportApiStatus(st, cli);
    // Each size is block bytes times blocks, printed as a signed int.
    cli.Print("\nGlobal Container Read Cache Size  : %d\n",
              static_cast<int>(summary.blockBytes * summary.readBlocks));
    cli.Print("Global Container Write Cache Size : %d\n",
              static_cast<int>(summary.blockBytes * summary.writeBlocks));

    ORV_CACHE_PARAMS settings{};
    // The status of this read is kept and reported only at the end, after the statistics.
    const ORV_STATUS paramsStatus =
        OrvContainerGetCacheParams(cli.Session->Handle, container->GetValuePtr(), &settings);
    cli.Print("\nRead Cache Setting        : ");
    cli.Print((settings.read & kReadOn) != 0 ? "ENABLE\n" : "DISABLE\n");
    cli.Print("Write Cache Setting       : ");
    if ((settings.write & (kWriteProtected | kWriteAlways)) == 0) {
        cli.Print("DISABLE\n");
    } else if ((settings.write & kWriteProtected) != 0) {
        cli.Print("ENABLE WHEN PROTECTED\n");
    } else {
        cli.Print("ENABLE ALWAYS \n");
    }

    CacheStats stats;
    // Clear is 0, so showing never resets the counters.
    st = stats.Read(cli.Session->Handle, container->GetValuePtr(), 0);
    if (st != ORV_STS_OK) return ReportApiStatus(st, cli);
    // A container the adapter keeps no statistics for comes back without
    // an entry.
    const uint32_t code =
        stats.Entries() > 0 ? static_cast<uint32_t>(stats.Entry(0, kEntryWriteCacheStatus)) : 0;
    cli.Print("Write Cache Status        : %s\n", WriteCacheStatusText(code));
    return ReportApiStatus(paramsStatus, cli);
}

int CmdContainerReleaseCache(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    CParamContainer* container = ResolvedContainerParam(cli, params, 0);
    if (container == nullptr) return 0;
    uint32_t word = 0;
    // The word the library fills is not printed. Only the status decides the result.
    return ReportApiStatus(
        OrvReleaseContainerCache(cli.Session->Handle, container->GetValuePtr(), &word), cli);
}

int CmdConfigCacheStat(CTreskCmdCLI& cli, CParamList& params) {
    const uint32_t clear = SwitchIsTrue(params, "/clear") ? 1 : 0;
    if (!CheckAdapterOpen(cli)) return 0;
    CacheStats stats;
    // A null container asks for the record that the global lines and every entry are printed from.
    // `/clear` passes 1.
    const ORV_STATUS st = stats.Read(cli.Session->Handle, nullptr, clear);
    if (st == ORV_STS_OK) {
        PrintGlobalStats(cli, stats);
        // Entries are bounded by `Entries`, so a short record prints fewer containers instead of
        // reading past it.
        for (uint32_t e = 0; e < stats.Entries(); ++e) PrintContainerStats(cli, stats, e);
    }
    return ReportApiStatus(st, cli);
}

}  // namespace ubo
