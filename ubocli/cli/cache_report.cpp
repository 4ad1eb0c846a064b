// config showcache's report of the controller's cache statistics.
#include "ubocli/cli/cmd_config_set.h"
#include "ubocli/cli/interpreter.h"

namespace ubo {
namespace {

// Global words.
enum Global : int {
    // Indexes into the global words at the front of the report's array; word 0 is not read.
    kBuffers = 1,
    kBuffersMaxRaw = 2,
    kBuffersMinRaw = 3,
    kNvBuffersMinRaw = 4,
    kBuffersRawReserved = 5,
    kNvBuffers = 6,
    kNvBuffersMaxRaw = 7,
    kNvBuffersRawReserved = 8,
    kTimeStart = 9,
    kTimeEnd = 10,
    kTimeDivisor = 11,
    kReadFree = 12,
    kReadLru = 13,
    kWriteFree = 14,
    kWriteLru = 15,
    kNvAvailableSum = 16,
    kSamples = 17,
    kNvWaits = 18,
    kMaxBSize = 19,
};
// The array holds 20 global words, then 23 words per container, so container i starts at word 20 +
// 23 * i.
constexpr uint32_t kGlobalWords = 20, kAreaWords = 23;

// Words of a container's area.
enum Area : int {
    kReadBuffers = 0,
    kWriteBuffers = 1,
    kDirtyWriteBuffers = 2,
    kLockSize = 3,
    kReadFlags = 4,
    kWriteCache = 5,
    kRawReadRequests = 6,
    kRawReadSectors = 7,
    kReadAccesses = 8,
    kReadHits = 9,
    kStreamChecks = 10,
    kStreamSpawns = 11,
    kDirtyReadHits = 12,
    kCtrReadSectors = 13,
    kCtrReadRequests = 14,
    kRawWriteRequests = 15,
    kRawWriteSectors = 16,
    kWriteAccesses = 17,
    kWriteHits = 18,
    kCtrWriteSectors = 19,
    kCtrWriteRequests = 20,
    kSuspend = 21,
    kBypassThreshold = 22,
};
// Bits of a container's read-flags word; bits 4 to 6 (kForceMask) choose one of the force-cache
// lines.
constexpr int32_t kReadCacheEnable = 0x1, kReadStreams = 0x2, kReadHitOnNv = 0x4, kForceMask = 0x70;

struct ForceLine {
    int32_t code;
    const char* text;
};
// The codes are distinct, so at most one line matches; the values 0x60 and 0x70 match none and
// print nothing.
constexpr ForceLine kForceLines[] = {
    {0x00, "\t  No Force Cache\n"},     {0x10, "\t  Force Cache <= 4K\n"},
    {0x20, "\t  Force Cache <= 8K\n"},  {0x30, "\t  Force Cache <= 16K\n"},
    {0x40, "\t  Force Cache <= 32K\n"}, {0x50, "\t  Force Cache <= 64K\n"},
};

// Average request in kilobytes: sectors over requests, halved.
double average(int32_t sectors, int32_t requests) {
    // Zero requests print 0 instead of dividing by zero; 64 sectors over 4 requests gives 16,
    // halved to 8.
    if (requests == 0) return 0;
    return static_cast<double>(static_cast<float>(sectors) / static_cast<float>(requests)) / 2;
}

// A percentage with zero for an empty whole: 30 of 120 gives 25.0.
double ratio(int32_t part, int32_t whole) {
    if (whole == 0) return 0;
    return static_cast<double>(static_cast<float>(part) / static_cast<float>(whole)) * 100;
}

void printGlobal(CTreskCmdCLI& cli, const int32_t* g) {
    cli.Print("\nGlobal\n");
    // Lines follow this printed order, not index order; for example, MinRaw comes after MaxRaw.
    cli.Print("  nBuffers:               %7d\n", g[kBuffers]);
    cli.Print("  nBuffersMaxRawWithUBO:  %7d\n", g[kBuffersMaxRaw]);
    cli.Print("  nBuffersMinRaw:         %7d\n", g[kBuffersMinRaw]);
    cli.Print("  nBuffersRawReserved:    %7d\n", g[kBuffersRawReserved]);
    cli.Print("\n");
    cli.Print("  nvBuffers:              %7d\n", g[kNvBuffers]);
    cli.Print("  nvBuffersMaxRawWithUBO: %7d\n", g[kNvBuffersMaxRaw]);
    cli.Print("  nvBuffersMinRaw:        %7d\n", g[kNvBuffersMinRaw]);
    cli.Print("  nvBuffersRawReserved:   %7d\n", g[kNvBuffersRawReserved]);
    cli.Print(" Read\n");
    cli.Print("  FreeEntries:%7d\n", g[kReadFree]);
    cli.Print("  LruEntries: %7d\n", g[kReadLru]);
    cli.Print(" Write\n");
    cli.Print("  FreeEntries:%7d\n", g[kWriteFree]);
    cli.Print("  LruEntries: %7d\n", g[kWriteLru]);
    cli.Print("  maxbsize: %d\n", g[kMaxBSize]);
    // The time line appears only when both stamps are nonzero.
    if (g[kTimeStart] != 0 && g[kTimeEnd] != 0) {
        cli.Print("Time: ");
        // An end not after the start leaves the line open for the next text.
        if (g[kTimeEnd] > g[kTimeStart]) {
            // A zero divisor prints n/a; otherwise the difference is taken in 64 bits, so start
            // 1000, end 5000 and divisor 100 print 40.
            if (g[kTimeDivisor] == 0)
                cli.Print("n/a\n");
            else
                cli.Print("%d\n",
                          static_cast<int>((static_cast<int64_t>(g[kTimeEnd]) - g[kTimeStart]) /
                                           g[kTimeDivisor]));
        }
    }
    // Both averages divide by the sample count and are skipped when it is zero; %% prints a
    // literal percent sign before the left-justified value.
    if (g[kSamples] != 0) {
        float samples = static_cast<float>(g[kSamples]);
        cli.Print(" Average NV Buffers Available: %6.1f\n",
                  static_cast<double>(static_cast<float>(g[kNvAvailableSum]) / samples));
        cli.Print(" Percent NV Waits: %%%-6.1f\n",
                  static_cast<double>(static_cast<float>(g[kNvWaits]) / samples));
    }
}

void printContainer(CTreskCmdCLI& cli, uint32_t i, const int32_t* c) {
    // A container with no read flags, no write cache and no dirty buffers prints nothing at all.
    if (c[kReadFlags] == 0 && c[kWriteCache] == 0 && c[kDirtyWriteBuffers] == 0) return;
    cli.Print("\tCalibratedBypassThreshold:%d\n", c[kBypassThreshold]);
    cli.Print("    Container[%02d] Suspend:%d\n", i, c[kSuspend]);
    cli.Print("\tDirty Write Buffers: %d\n", c[kDirtyWriteBuffers]);
    // A container with only dirty buffers stops after these three lines.
    if (c[kReadFlags] == 0 && c[kWriteCache] == 0) return;
    cli.Print("\tAvg Raw Read Request:        %6.2fk  Raw Read Requests:       %7d\n",
              average(c[kRawReadSectors], c[kRawReadRequests]), c[kRawReadRequests]);
    cli.Print("\tAvg Container Read Request:  %6.2fk  Container Read Requests: %7d\n",
              average(c[kCtrReadSectors], c[kCtrReadRequests]), c[kCtrReadRequests]);
    cli.Print("\tAvg Raw Write Request:       %6.2fk  Raw Write Requests:      %7d\n",
              average(c[kRawWriteSectors], c[kRawWriteRequests]), c[kRawWriteRequests]);
    cli.Print("\tAvg Container Write Request: %6.2fk  Container Write Requests:%7d\n",
              average(c[kCtrWriteSectors], c[kCtrWriteRequests]), c[kCtrWriteRequests]);
    cli.Print("\tLockSize:     %d\n", c[kLockSize]);
    cli.Print("\tReadBuffers:  %d\n", c[kReadBuffers]);
    cli.Print("\tWriteBuffers: %d\n", c[kWriteBuffers]);
    // Read once here and used again in the write section for the dirty-read-hit line.
    const int32_t flags = c[kReadFlags];
    if (flags != 0) {
        if ((flags & kReadCacheEnable) != 0) {
            cli.Print("\tREAD_CACHE_ENABLE\n");
            if ((flags & kReadStreams) != 0) cli.Print("\t  READ_STREAMS_ENABLE\n");
            if ((flags & kReadHitOnNv) != 0) cli.Print("\t  READ_HIT_ON_NV\n");
            for (const ForceLine& f : kForceLines)
                if ((flags & kForceMask) == f.code) cli.Print("%s", f.text);
        }
        cli.Print("\t\tt_raw_read_accesses: %8d\n", c[kRawReadRequests]);
        cli.Print("\t\tt_read_accesses:     %8d\n", c[kReadAccesses]);
        cli.Print("\t\tt_read_hits:         %8d %%%-6.1f\n", c[kReadHits],
                  ratio(c[kReadHits], c[kReadAccesses]));
        // Stream lines depend only on the streams bit, even when the read-cache-enable bit is
        // clear.
        if ((flags & kReadStreams) != 0) {
            cli.Print("\t\tt_stream_checks:     %8d\n", c[kStreamChecks]);
            cli.Print("\t\tt_stream_spawns:     %8d %%%-6.1f\n", c[kStreamSpawns],
                      ratio(c[kStreamSpawns], c[kStreamChecks]));
        }
    }
    if (c[kWriteCache] != 0) {
        cli.Print("\tWRITE_CACHE_ENABLE\n");
        cli.Print("\t\tt_raw_write_accesses:%8d\n", c[kRawWriteRequests]);
        cli.Print("\t\tt_write_accesses:    %8d\n", c[kWriteAccesses]);
        cli.Print("\t\tt_write_hits:        %8d %%%-6.1f\n", c[kWriteHits],
                  ratio(c[kWriteHits], c[kWriteAccesses]));
        // Dirty read hits are measured against read accesses, but they appear only under an
        // enabled write cache with the read-hit-on-NV bit set.
        if ((flags & kReadHitOnNv) != 0)
            cli.Print("\t\tt_dirty_read_hits:   %8d %%%-6.1f\n", c[kDirtyReadHits],
                      ratio(c[kDirtyReadHits], c[kReadAccesses]));
    }
}

}  // namespace

// words must hold 20 + 23 * containers values; containers are numbered from 0 in the output.
void PrintCacheReport(CTreskCmdCLI& cli, const int32_t* words, uint32_t containers) {
    printGlobal(cli, words);
    for (uint32_t i = 0; i < containers; ++i)
        printContainer(cli, i, words + kGlobalWords + static_cast<size_t>(i) * kAreaWords);
}

}  // namespace ubo
