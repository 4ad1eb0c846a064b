/*
 * Compiles the performance-monitor and per-drive statistics parts of a scenario and writes them
 * into fixed-layout parameter buffers. compileMonitor reads a controller's "perf_monitor" and "io"
 * objects, and compileDriveStats reads a drive's "stats" object. Every number is range-checked
 * through the fields helpers, which throw naming the field. monitorParam answers table 9 from the
 * controller's PerfMonitor and tables 0x100..0x17F from the stats of the drive at that port,
 * through driveStats. Records, entry lists and the configuration block are zero-filled and cut to
 * the caller's buffer size.
 */
#include "emu/vk/statistics.h"

#include <cstring>

#include "emu/vk/field_reader.h"
#include "emu/vk/scenario.h"

namespace vkemu {

using namespace fields;

namespace {

constexpr uint16_t kCounterTable = 9;
constexpr uint16_t kStatsTables = 0x100;
// These are the byte sizes of one sample entry, one summary-and-histogram record, one long-command
// entry and the monitor configuration block.
constexpr size_t kSampleSize = 24, kStatRecordSize = 168, kLongSize = 40, kConfigSize = 28;

// Reads one summary object and its histogram. The four summary keys default to 0, and a histogram
// shorter than bins leaves the remaining bins at their defaults.
StatsRecord compileRecord(const Json& drive, const char* average, const char* histogram,
                          const std::string& where) {
    StatsRecord r;
    if (const Json* a = member(drive, average)) {
        std::string w = at(where, average);
        if (!a->is_object()) fail(w, "expected an object");
        const char* keys[] = {"iops", "kbps", "response", "queue"};
        for (size_t i = 0; i < 4; ++i)
            r.summary[i] = static_cast<uint32_t>(integer(*a, keys[i], w, 0, 0, 0xFFFFFFFF));
    }
    if (const Json* h = member(drive, histogram)) {
        std::string w = at(where, histogram);
        // The bound is bins' own size, so a longer list fails before any bin is written.
        if (!h->is_array() || h->size() > r.bins.size()) fail(w, "expected up to 38 counts");
        for (size_t i = 0; i < h->size(); ++i)
            r.bins[i] = static_cast<uint32_t>(integer((*h)[i], at(w, i), 0, 0xFFFFFFFF));
    }
    return r;
}

// Each command's start, end and time default to 0. An absent list gives an empty vector.
std::vector<LongCommand> compileLong(const Json& drive, const char* key, const std::string& where) {
    std::vector<LongCommand> out;
    const Json* list = member(drive, key);
    if (!list) return out;
    std::string w = at(where, key);
    if (!list->is_array()) fail(w, "expected an array");
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& j = (*list)[i];
        std::string lw = at(w, i);
        if (!j.is_object()) fail(lw, "expected an object");
        LongCommand cmd;
        cmd.start = static_cast<uint32_t>(integer(j, "start", lw, 0, 0, 0xFFFFFFFF));
        cmd.end = static_cast<uint32_t>(integer(j, "end", lw, 0, 0, 0xFFFFFFFF));
        cmd.time = static_cast<uint32_t>(integer(j, "time", lw, 0, 0, 0xFFFFFFFF));
        if (const Json* cdb = member(j, "cdb")) {
            // At most 16 CDB bytes are allowed, which exactly fill bytes 24..39 of the 40-byte
            // entry that putEntries writes for each command.
            if (!cdb->is_array() || cdb->size() > 16)
                fail(at(lw, "cdb"), "expected up to 16 bytes");
            for (size_t k = 0; k < cdb->size(); ++k)
                cmd.cdb.push_back(
                    static_cast<uint8_t>(integer((*cdb)[k], at(at(lw, "cdb"), k), 0, 255)));
        }
        out.push_back(std::move(cmd));
    }
    return out;
}

void putRecord(const StatsRecord& r, uint8_t* out, size_t size) {
    // Four u32 summary figures go at 0..15, then one u32 per bin from offset 16. With the 38 bins
    // the error message counts, they end at 16 + 38*4 = 168, the record size.
    uint8_t rec[kStatRecordSize] = {};
    for (size_t i = 0; i < 4; ++i) putU32(rec + 4 * i, r.summary[i]);
    for (size_t i = 0; i < r.bins.size(); ++i) putU32(rec + 16 + 4 * i, r.bins[i]);
    std::memset(out, 0, size);
    // A smaller buffer gets a cut-off record, and a larger one holds zeros past byte 168.
    std::memcpy(out, rec, size < kStatRecordSize ? size : kStatRecordSize);
}

// Entries of `width` bytes, as many as fit in the size asked for.
template <class T, class Put>
void putEntries(const std::vector<T>& list, size_t width, uint8_t* out, size_t size, Put put) {
    std::memset(out, 0, size);
    // Only whole entries are written. A 60-byte buffer with 24-byte samples takes two entries and
    // keeps its last 12 bytes zero. List items beyond what fits are dropped.
    for (size_t i = 0; i < list.size() && (i + 1) * width <= size; ++i)
        put(list[i], out + i * width);
}

bool driveStats(const DriveStats& s, uint16_t id, uint8_t* out, size_t size) {
    switch (id) {
        case 2:
            // A sample entry holds the valid flag at byte 0, queue at 6, bytes at 8, start at 12
            // and end at 16. Every other byte stays zero.
            putEntries(s.samples, kSampleSize, out, size, [](const StatsSample& x, uint8_t* p) {
                p[0] = x.valid ? 1 : 0;
                putU16(p + 6, x.queue);
                putU32(p + 8, x.bytes);
                putU32(p + 12, x.start);
                putU32(p + 16, x.end);
            });
            return true;
        case 3:
        case 4:
            // ids 3 and 4 select records[0] and records[1]. ids 5 and 6 below select longs[0] and
            // longs[1] the same way.
            putRecord(s.records[id - 3u], out, size);
            return true;
        case 5:
        case 6:
            putEntries(s.longs[id - 5u], kLongSize, out, size,
                       [](const LongCommand& x, uint8_t* p) {
                           // Bytes 0..11 of each long-command entry stay zero.
                           putU32(p + 12, x.start);
                           putU32(p + 16, x.end);
                           putU32(p + 20, x.time);
                           if (!x.cdb.empty()) std::memcpy(p + 24, x.cdb.data(), x.cdb.size());
                       });
            return true;
    }
    // ids 7..13 map to counters[0..6], the seven counts compileDriveStats accepts.
    if (id >= 7 && id <= 13) {
        putUint(out, size, s.counters[id - 7u]);
        return true;
    }
    return false;
}

}  // namespace

PerfMonitor compileMonitor(const Json& controller, const std::string& where) {
    PerfMonitor m;
    if (const Json* j = member(controller, "perf_monitor")) {
        std::string w = at(where, "perf_monitor");
        if (!j->is_object()) fail(w, "expected an object");
        // version defaults to 1, enabled to false and every other field to 0.
        m.enabled = flag(*j, "enabled", w, false);
        m.version = static_cast<uint8_t>(integer(*j, "version", w, 1, 0, 255));
        m.capability = static_cast<uint16_t>(integer(*j, "capability", w, 0, 0, 0xFFFF));
        m.maxCommands = static_cast<uint16_t>(integer(*j, "max_commands", w, 0, 0, 0xFFFF));
        m.maxLong = static_cast<uint16_t>(integer(*j, "max_long_commands", w, 0, 0, 0xFFFF));
        m.tickNs = static_cast<uint32_t>(integer(*j, "tick_ns", w, 0, 0, 0xFFFFFFFF));
    }
    if (const Json* j = member(controller, "io")) {
        std::string w = at(where, "io");
        if (!j->is_object()) fail(w, "expected an object");
        // total is signed, and monitorParam writes its 16-bit pattern, so -1 reads back as 0xFFFF.
        m.ioTotal = static_cast<int16_t>(integer(*j, "total", w, 0, -32768, 32767));
        if (const Json* ports = member(*j, "ports")) {
            // Up to 256 port counts are allowed, each 0..0xFFFF.
            if (!ports->is_array() || ports->size() > 256)
                fail(at(w, "ports"), "expected up to 256 counts");
            for (size_t i = 0; i < ports->size(); ++i)
                m.portCounts.push_back(
                    static_cast<uint16_t>(integer((*ports)[i], at(at(w, "ports"), i), 0, 0xFFFF)));
        }
    }
    return m;
}

DriveStats compileDriveStats(const Json& drive, const std::string& where) {
    DriveStats s;
    const Json* j = member(drive, "stats");
    if (!j) return s;
    std::string w = at(where, "stats");
    if (!j->is_object()) fail(w, "expected an object");
    if (const Json* list = member(*j, "samples")) {
        if (!list->is_array()) fail(at(w, "samples"), "expected an array");
        for (size_t i = 0; i < list->size(); ++i) {
            std::string sw = at(at(w, "samples"), i);
            const Json& x = (*list)[i];
            if (!x.is_object()) fail(sw, "expected an object");
            StatsSample smp;
            // A sample is valid unless "valid" says otherwise.
            smp.valid = flag(x, "valid", sw, true);
            smp.queue = static_cast<uint16_t>(integer(x, "queue", sw, 0, 0, 0xFFFF));
            smp.bytes = static_cast<uint32_t>(integer(x, "bytes", sw, 0, 0, 0xFFFFFFFF));
            smp.start = static_cast<uint32_t>(integer(x, "start", sw, 0, 0, 0xFFFFFFFF));
            smp.end = static_cast<uint32_t>(integer(x, "end", sw, 0, 0, 0xFFFFFFFF));
            s.samples.push_back(smp);
        }
    }
    // Both records and both long lists are assigned even when their keys are absent; they then
    // come out all-zero or empty.
    s.records[0] = compileRecord(*j, "average", "histogram", w);
    s.records[1] = compileRecord(*j, "disk_average", "disk_histogram", w);
    s.longs[0] = compileLong(*j, "long", w);
    s.longs[1] = compileLong(*j, "disk_long", w);
    if (const Json* c = member(*j, "counters")) {
        // Fewer than seven counts leave the remaining counters at their defaults.
        if (!c->is_array() || c->size() > 7) fail(at(w, "counters"), "expected up to 7 counts");
        for (size_t i = 0; i < c->size(); ++i)
            s.counters[i] =
                static_cast<uint32_t>(integer((*c)[i], at(at(w, "counters"), i), 0, 0xFFFFFFFF));
    }
    return s;
}

bool monitorParam(const Controller& c, uint16_t table, uint16_t id, uint8_t* out, size_t size) {
    const PerfMonitor& m = c.perf;
    if (table == kCounterTable) {
        switch (id) {
            case 2:
                putUint(out, size, static_cast<uint16_t>(m.ioTotal));
                return true;
            case 3:
                std::memset(out, 0, size);
                // Port counts are packed two bytes each, and those that do not fit the buffer are
                // left out.
                for (size_t i = 0; i < m.portCounts.size() && 2 * i + 2 <= size; ++i)
                    putU16(out + 2 * i, m.portCounts[i]);
                return true;
            case 4:
                putUint(out, size, m.enabled ? 1 : 0);
                return true;
            case 5: {
                // The configuration block holds version at byte 0, capability at 2, max commands
                // at 12, max long commands at 14 and the tick at 16. The rest is zero.
                uint8_t cfg[kConfigSize] = {};
                cfg[0] = m.version;
                putU16(cfg + 2, m.capability);
                putU16(cfg + 12, m.maxCommands);
                putU16(cfg + 14, m.maxLong);
                putU32(cfg + 16, m.tickNs);
                std::memset(out, 0, size);
                std::memcpy(out, cfg, size < kConfigSize ? size : kConfigSize);
                return true;
            }
        }
        return false;
    }
    // Stats tables run from 0x100 through 0x17F, one per port. A port at or past the controller's
    // port count has no table.
    if (table < kStatsTables || table >= kStatsTables + 128) return false;
    int port = table - kStatsTables;
    if (port >= c.ports) return false;
    // A port without a drive keeps its table: all its figures are zero.
    static const DriveStats kNoDrive{};
    // di indexes drives, and a negative value marks a port with no drive.
    int16_t di = c.driveAt[static_cast<size_t>(port)];
    return driveStats(di < 0 ? kNoDrive : c.drives[static_cast<size_t>(di)].stats, id, out, size);
}

}  // namespace vkemu
