// The drive performance monitor: table 9 (I/O counters, monitor switch and
// configuration) and each drive's statistics table 0x100 + port (raw
// samples, running averages with their histograms and the slowest commands,
// each current and as kept on disk, and the extended counters), generated
// from the scenario's "perf_monitor", "io" and per-drive "stats".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vkemu {

struct Controller;

struct PerfMonitor {
    bool enabled = false;
    uint8_t version = 1;
    uint16_t capability = 0;
    uint16_t maxCommands = 0;  // samples kept per drive
    uint16_t maxLong = 0;      // slowest commands kept per drive
    uint32_t tickNs = 0;       // clock tick period
    int16_t ioTotal = 0;
    std::vector<uint16_t> portCounts;  // by port
};

struct StatsSample {
    bool valid = true;
    uint16_t queue = 0;
    uint32_t bytes = 0, start = 0, end = 0;
};

struct StatsRecord {
    std::array<uint32_t, 4> summary{};  // I/O per second, KB/s, response ms, queue depth
    std::array<uint32_t, 38> bins{};
};

struct LongCommand {
    uint32_t start = 0, end = 0, time = 0;
    std::vector<uint8_t> cdb;  // up to 16 bytes
};

struct DriveStats {
    std::vector<StatsSample> samples;
    std::array<StatsRecord, 2> records;             // current, on disk
    std::array<std::vector<LongCommand>, 2> longs;  // current, on disk
    std::array<uint32_t, 7> counters{};             // parameters 7 to 13
};

PerfMonitor compileMonitor(const nlohmann::json& controller, const std::string& where);
DriveStats compileDriveStats(const nlohmann::json& drive, const std::string& where);

// Table 9, and table 0x100 + port for every port (zeros without a drive); false for
// the ids they do not derive.
bool monitorParam(const Controller& c, uint16_t table, uint16_t id, uint8_t* out, size_t size);

}  // namespace vkemu
