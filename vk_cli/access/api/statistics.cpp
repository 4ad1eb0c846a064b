/*
 * Reads, sets and clears a drive's performance-monitor data held in controller parameters, and
 * computes instantaneous statistics from raw samples. The controller-wide monitor switch,
 * configuration and control record sit in one counter table. Each drive has its own statistics
 * table holding the samples, two copies (current and on disk) of the summary-with-histogram record
 * and of the long-command list, and seven extended counters. Calls that size their reads by the
 * configuration read it first and refuse counts above kMaxStatsEntries. Every public call except
 * stats_summarize runs inside dispatch for kFamCorvane.
 */
#include "vk_cli/access/api/statistics.h"

#include <cstring>
#include <vector>

#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/dispatch/dispatch.h"

namespace vk {

namespace {

// Controller-wide table. Its ids 4, 5 and 6 hold the one-byte monitor switch, the 28-byte
// configuration and the 20-byte control record.
constexpr uint16_t kCounterTable = 9;
enum : uint16_t { kMonitorState = 4, kMonitorConfig = 5, kMonitorControl = 6 };
// Parameters of a drive's statistics table.
enum : uint16_t {
    // Ids within a drive's statistics table; ids 7 to 13 are the seven extended counters, in
    // ApiExtDriveStats field order.
    kSamples = 2,
    kRecordCurrent = 3,
    kRecordOnDisk = 4,
    kLongCurrent = 5,
    kLongOnDisk = 6,
    kFirstCounter = 7,
    kLastCounter = 13,
};
// Bytes per raw sample, per long-command record, and in the control record.
constexpr uint32_t kSampleSize = 24, kLongSize = 40, kControlSize = 20;
constexpr uint32_t kNsPerSecond = 1000000000u;

// Sample fields.
constexpr size_t kSampleFlags = 0, kSampleQueue = 6, kSampleBytes = 8, kSampleStart = 12,
                 kSampleEnd = 16;

// A tick of a second or more gives no whole tick per second to divide by;
// such a controller reports no rate, as one without a tick does.
bool countsTicks(uint32_t tick_ns) {
    // Example: a 1000 ns tick gives 1,000,000 ticks per second, and a 2,000,000,000 ns tick gives
    // 0.
    return tick_ns != 0 && kNsPerSecond / tick_ns != 0;
}

// Each drive's statistics table is 0x100 combined with its port, so port 5 uses table 0x105.
uint16_t statsTable(ApiHandle drive) {
    return uint16_t(0x100 | drive.port());
}

// Buffer size and wire size are the same here, so a read asks for exactly size bytes.
int32_t read(ApiHandle h, uint16_t table, uint16_t id, void* out, uint32_t size) {
    return corvane_get_param(controllerOf(h), out, size, table, id, size);
}

int32_t write(ApiHandle h, uint16_t table, uint16_t id, const void* value, uint32_t size) {
    return corvane_set_param(controllerOf(h), value, size, table, id, size);
}

template <class Serve>
int32_t served(ApiHandle h, Serve&& serve) {
    return dispatch(h, kFamCorvane, kKnownFamilies, [&](int32_t) { return serve(); });
}

bool validCopy(int32_t copy) {
    return copy == kStatsCurrent || copy == kStatsOnDisk;
}

// Reads into a zeroed buffer and copies to config only on success, leaving config untouched on
// failure.
int32_t readConfig(ApiHandle h, ApiPerfMonitorConfig* config) {
    uint8_t v[sizeof(ApiPerfMonitorConfig)] = {};
    if (read(h, kCounterTable, kMonitorConfig, v, sizeof v) != 0) return -1;
    std::memcpy(config, v, sizeof v);
    return 0;
}

// The library holds at most 1000 samples or long commands of a drive; a
// controller that claims more is refused rather than read past.
int32_t checkCount(uint32_t n) {
    return n > kMaxStatsEntries ? err_api(kApiBadArgument) : 0;
}

// Copy 0 reads the current record and any other value reads the on-disk one; callers check the
// copy first.
int32_t readRecord(ApiHandle drive, int32_t copy, ApiDriveStatsRecord* record) {
    uint16_t id = copy == kStatsCurrent ? kRecordCurrent : kRecordOnDisk;
    uint8_t v[sizeof(ApiDriveStatsRecord)] = {};
    if (read(drive, statsTable(drive), id, v, sizeof v) != 0) return -1;
    std::memcpy(record, v, sizeof v);
    return 0;
}

// Both getters of the record read it whole; the copy is checked before the
// family, so a bad copy fails alike on every family.
template <class Take>
int32_t fromRecord(ApiHandle drive, int32_t copy, Take&& take) {
    if (!validCopy(copy)) return err_api(kApiNotSupported);
    return served(drive, [&] {
        ApiDriveStatsRecord r;
        if (readRecord(drive, copy, &r) != 0) return -1;
        take(r);
        return 0;
    });
}

// L comes from the configuration. The buffer has one byte more than L x 40, so it is never empty,
// and with L = 0 no bytes are written. With L = 100, 4000 bytes are cleared.
int32_t clearLongCommands(ApiHandle drive, int32_t copy) {
    ApiPerfMonitorConfig config;
    if (readConfig(drive, &config) != 0) return -1;
    if (checkCount(config.max_long_commands) != 0) return -1;
    std::vector<uint8_t> zeros(size_t(config.max_long_commands) * kLongSize + 1, 0);
    return write(drive, statsTable(drive), copy == kStatsCurrent ? kLongCurrent : kLongOnDisk,
                 zeros.data(), config.max_long_commands * kLongSize);
}

// The counters written before a failure stay cleared.
int32_t clearCounters(ApiHandle drive) {
    // Writes 4 zero bytes to each of ids 7 to 13 in turn.
    const uint8_t zero[4] = {};
    for (uint16_t id = kFirstCounter; id <= kLastCounter; ++id)
        if (write(drive, statsTable(drive), id, zero, sizeof zero) != 0) return -1;
    return 0;
}

}  // namespace

// Only samples with bit 0 of the flags byte set count, and the span runs from the lowest start to
// the highest end. Example with a 1000 ns tick and two samples (start 100, end 600; start 200, end
// 1100; 8192 bytes each; queue 3 and 5): span 1000, iops 2 x 10^6 / 1000 = 2000, kbytes 16384 x
// 10^6 / 1000 >> 10 = 16000, queue 4, response 1400 x 1000 / 2 / 10^6 = 0 ms.
ApiDriveStatsSummary stats_summarize(const uint8_t* samples, uint32_t count, uint32_t tick_ns) {
    ApiDriveStatsSummary s = {};
    // No samples, or no usable tick, gives an all-zero summary.
    if (count == 0 || !countsTicks(tick_ns)) return s;
    uint32_t ticksPerSecond = kNsPerSecond / tick_ns;
    uint32_t valid = 0, queueSum = 0;
    uint64_t byteSum = 0, latencySum = 0;
    // Starting at the extremes lets the first valid sample set both bounds; with no valid sample,
    // stats_elapsed(0xFFFFFFFF, 0) is 0.
    uint32_t lowestStart = 0xFFFFFFFF, highestEnd = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = samples + size_t(i) * kSampleSize;
        if (!(p[kSampleFlags] & 1)) continue;
        uint32_t start = get32(p + kSampleStart), end = get32(p + kSampleEnd);
        ++valid;
        queueSum += get16(p + kSampleQueue);
        byteSum += get32(p + kSampleBytes);
        if (start < lowestStart) lowestStart = start;
        if (end > highestEnd) highestEnd = end;
        latencySum += stats_elapsed(start, end);
    }
    uint64_t span = stats_elapsed(lowestStart, highestEnd);
    // No valid sample, or a zero span, returns all zeros before any division.
    if (valid == 0 || span == 0) return ApiDriveStatsSummary{};
    s.queue_depth = queueSum / valid;
    // The firmware's own tools form count x ticks in 32 bits; kept so that
    // both report the same figure.
    uint32_t scaled = valid * ticksPerSecond;
    s.iops = uint32_t(uint64_t(scaled) / span);
    // The byte and latency products are formed in 64 bits; >> 10 turns bytes per second into KiB
    // per second.
    s.kbytes_per_s = uint32_t((byteSum * ticksPerSecond / span) >> 10);
    s.response_ms = uint32_t(latencySum * 1000 / valid / ticksPerSecond);
    return s;
}

// The state is the raw switch byte; the enable and disable calls below write 1 and 0.
int32_t api_get_controller_perf_monitor(ApiHandle c, uint8_t* state) {
    return served(c, [&] { return read(c, kCounterTable, kMonitorState, state, 1); });
}
int32_t api_enable_controller_perf_monitor(ApiHandle c) {
    const uint8_t on = 1;
    return served(c, [&] { return write(c, kCounterTable, kMonitorState, &on, 1); });
}
int32_t api_disable_controller_perf_monitor(ApiHandle c) {
    const uint8_t off = 0;
    return served(c, [&] { return write(c, kCounterTable, kMonitorState, &off, 1); });
}
int32_t api_get_controller_perf_monitor_config(ApiHandle c, ApiPerfMonitorConfig* config) {
    return served(c, [&] { return readConfig(c, config); });
}
// The 20-byte control record is moved raw in both directions.
int32_t api_get_controller_perf_monitor_control(ApiHandle c, uint8_t record[20]) {
    return served(c, [&] { return read(c, kCounterTable, kMonitorControl, record, kControlSize); });
}
int32_t api_set_controller_perf_monitor_control(ApiHandle c, const uint8_t record[20]) {
    return served(c,
                  [&] { return write(c, kCounterTable, kMonitorControl, record, kControlSize); });
}

int32_t api_get_drive_stats_running_average(ApiHandle d, ApiDriveStatsSummary* summary,
                                            int32_t copy) {
    return fromRecord(d, copy, [&](const ApiDriveStatsRecord& r) { *summary = r.summary; });
}

int32_t api_get_drive_stats_histogram(ApiHandle d, ApiDriveStatsHistogram* histogram,
                                      int32_t copy) {
    return fromRecord(d, copy, [&](const ApiDriveStatsRecord& r) { *histogram = r.histogram; });
}

// The caller's buffer must hold L records of the configuration.
int32_t api_get_drive_stats_long_commands(ApiHandle d, ApiLongCommandRecord* records,
                                          int32_t copy) {
    // The copy is checked before dispatch, so a bad copy gives kApiNotSupported on any family.
    // checkCount caps L at 1000, so at most 40,000 bytes are read into records.
    if (!validCopy(copy)) return err_api(kApiNotSupported);
    return served(d, [&] {
        ApiPerfMonitorConfig config;
        if (readConfig(d, &config) != 0) return -1;
        if (checkCount(config.max_long_commands) != 0) return -1;
        uint32_t size = config.max_long_commands * kLongSize;
        return read(d, statsTable(d), copy == kStatsCurrent ? kLongCurrent : kLongOnDisk, records,
                    size);
    });
}

int32_t api_get_drive_stats_instant(ApiHandle d, ApiDriveStatsSummary* summary) {
    return served(d, [&] {
        ApiPerfMonitorConfig config;
        if (readConfig(d, &config) != 0) return -1;
        // A drive with N = 0, or with no usable tick, gets a zero summary and success without any
        // sample read.
        if (config.max_commands == 0 || !countsTicks(config.tick_ns)) {
            *summary = ApiDriveStatsSummary{};
            return 0;
        }
        if (checkCount(config.max_commands) != 0) return -1;
        // The buffer always holds 1000 samples (24,000 bytes) and offers that capacity, while only
        // N x 24 bytes are requested; stats_summarize then reads the first N samples.
        std::vector<uint8_t> samples(size_t(kMaxStatsEntries) * kSampleSize, 0);
        uint32_t size = config.max_commands * kSampleSize;
        if (corvane_get_param(controllerOf(d), samples.data(), uint32_t(samples.size()),
                              statsTable(d), kSamples, size) != 0)
            return -1;
        *summary = stats_summarize(samples.data(), config.max_commands, config.tick_ns);
        return 0;
    });
}

int32_t api_get_drive_stats_extended(ApiHandle d, ApiExtDriveStats* stats) {
    return served(d, [&] {
        // values[id - 7] follows ApiExtDriveStats field order, and stats is written only after all
        // seven reads succeed.
        uint32_t values[7] = {};
        for (uint16_t id = kFirstCounter; id <= kLastCounter; ++id) {
            uint8_t v[4] = {};
            if (read(d, statsTable(d), id, v, sizeof v) != 0) return -1;
            values[id - kFirstCounter] = get32(v);
        }
        std::memcpy(stats, values, sizeof values);
        return 0;
    });
}

// Type 2 clears the seven counters whatever the copy. For any other type, an invalid copy, or a
// type other than 0 and 1, returns 0 without writing.
int32_t api_clear_drive_stats(ApiHandle d, int32_t type, int32_t copy) {
    return served(d, [&] {
        if (type == kClearExtended) return clearCounters(d);
        if (!validCopy(copy)) return 0;
        if (type == kClearLongCommands) return clearLongCommands(d, copy);
        if (type != kClearAverage) return 0;
        // Zeroing the whole 168-byte record clears the summary and its histogram together.
        const uint8_t zeros[sizeof(ApiDriveStatsRecord)] = {};
        return write(d, statsTable(d), copy == kStatsCurrent ? kRecordCurrent : kRecordOnDisk,
                     zeros, sizeof zeros);
    });
}

}  // namespace vk
