// The drive performance monitor: its switch and configuration, the
// statistics records of a drive in their two copies (current and kept on
// disk), the instantaneous statistics computed from the raw samples, and
// clearing the records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vk_cli/access/api/handles.h"

namespace vk {

struct ApiPerfMonitorConfig {
    uint8_t version;
    uint8_t reserved1;
    uint16_t capability;
    uint8_t reserved4[8];
    uint16_t max_commands;       // N: samples kept for averaging
    uint16_t max_long_commands;  // L: slowest commands kept
    uint32_t tick_ns;            // P: clock tick period in nanoseconds
    uint8_t reserved20[8];
};
static_assert(sizeof(ApiPerfMonitorConfig) == 28);
static_assert(offsetof(ApiPerfMonitorConfig, max_commands) == 12);
static_assert(offsetof(ApiPerfMonitorConfig, tick_ns) == 16);

struct ApiDriveStatsSummary {
    uint32_t iops;
    uint32_t kbytes_per_s;
    uint32_t response_ms;
    uint32_t queue_depth;
};
static_assert(sizeof(ApiDriveStatsSummary) == 16);

// Command counts by response time: bins 1-10 up to 1..10 ms, 11-19 up to
// 20..100 ms, 20-28 up to 200 ms..1 s, 29-37 up to 2..10 s, 38 slower.
struct ApiDriveStatsHistogram {
    uint32_t bins[38];
};
static_assert(sizeof(ApiDriveStatsHistogram) == 152);

struct ApiDriveStatsRecord {
    ApiDriveStatsSummary summary;
    ApiDriveStatsHistogram histogram;
};
static_assert(sizeof(ApiDriveStatsRecord) == 168);

struct ApiLongCommandRecord {
    uint8_t reserved0[12];
    uint32_t start_us;
    uint32_t end_us;
    uint32_t timestamp;  // seconds since 1970; 0 none
    uint8_t cdb[16];     // the command's CDB or ATA task file
};
static_assert(sizeof(ApiLongCommandRecord) == 40);
static_assert(offsetof(ApiLongCommandRecord, start_us) == 12);

struct ApiExtDriveStats {
    uint32_t sectors_read;
    uint32_t sectors_written;
    uint32_t sectors_written_fua;
    uint32_t read_commands;
    uint32_t write_commands;
    uint32_t write_commands_fua;
    uint32_t flush_commands;
};
static_assert(sizeof(ApiExtDriveStats) == 28);

// Ticks from s to e as the firmware counts them: e - s, or e - s - 1 modulo
// 2^32 when e is not above s (so e = s gives 0xFFFFFFFF).
constexpr uint32_t stats_elapsed(uint32_t s, uint32_t e) {
    return e > s ? e - s : e - s - 1;
}

// The instantaneous statistics of N samples of 24 bytes with a tick period
// of tick_ns nanoseconds.
ApiDriveStatsSummary stats_summarize(const uint8_t* samples, uint32_t count, uint32_t tick_ns);

// Copies: 0 current, 1 kept on disk. Clear types: 0 running average with
// histogram, 1 long commands, 2 extended counters.
enum : int32_t { kStatsCurrent = 0, kStatsOnDisk = 1 };
enum : int32_t { kClearAverage = 0, kClearLongCommands = 1, kClearExtended = 2 };
// Most samples and long commands the library takes from one drive.
constexpr uint32_t kMaxStatsEntries = 1000;

int32_t api_get_controller_perf_monitor(ApiHandle controller, uint8_t* state);
int32_t api_enable_controller_perf_monitor(ApiHandle controller);
int32_t api_disable_controller_perf_monitor(ApiHandle controller);
int32_t api_get_controller_perf_monitor_config(ApiHandle controller, ApiPerfMonitorConfig* config);
int32_t api_get_controller_perf_monitor_control(ApiHandle controller, uint8_t record[20]);
int32_t api_set_controller_perf_monitor_control(ApiHandle controller, const uint8_t record[20]);
int32_t api_get_drive_stats_running_average(ApiHandle drive, ApiDriveStatsSummary* summary,
                                            int32_t copy);
int32_t api_get_drive_stats_histogram(ApiHandle drive, ApiDriveStatsHistogram* histogram,
                                      int32_t copy);
int32_t api_get_drive_stats_long_commands(ApiHandle drive, ApiLongCommandRecord* records,
                                          int32_t copy);
int32_t api_get_drive_stats_instant(ApiHandle drive, ApiDriveStatsSummary* summary);
int32_t api_get_drive_stats_extended(ApiHandle drive, ApiExtDriveStats* stats);
int32_t api_clear_drive_stats(ApiHandle drive, int32_t type, int32_t copy);

}  // namespace vk
