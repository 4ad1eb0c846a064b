/*
 * Checks drive statistics and event capture against a family 8 controller in slot 2. The helpers
 * build raw sample records and the 28-byte monitor configuration. That configuration is read from
 * table 9 id 5, and the drive statistics calls depend on its command count N, long-command count L
 * and tick length in nanoseconds. The pure functions stats_summarize and stats_elapsed are tested
 * directly, the drive calls through a drive handle on port 5, and the event capture calls through
 * parameters of table 0x407.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/vk_cli/support/fake_firmware_ctl.h"
#include "vk_cli/access/api/event_capture.h"
#include "vk_cli/access/api/statistics.h"
#include "vk_cli/access/errors/error_record.h"

using namespace vk;
using vktest::FakeFirmwareCtl;
using vktest::FakeSeam;

namespace {

struct Sample {
    bool valid;
    uint16_t queue;
    uint32_t bytes, start, end;
};

// Each record is 24 bytes: a valid flag at 0, then little-endian queue depth at 6, byte count at
// 8, start tick at 12 and end tick at 16.
std::vector<uint8_t> samples(const std::vector<Sample>& list) {
    std::vector<uint8_t> b(list.size() * 24, 0);
    for (size_t i = 0; i < list.size(); ++i) {
        uint8_t* p = b.data() + 24 * i;
        auto put = [](uint8_t* q, uint32_t v, int n) {
            for (int k = 0; k < n; ++k) q[k] = uint8_t(v >> (8 * k));
        };
        p[0] = list[i].valid ? 1 : 0;
        put(p + 6, list[i].queue, 2);
        put(p + 8, list[i].bytes, 4);
        put(p + 12, list[i].start, 4);
        put(p + 16, list[i].end, 4);
    }
    return b;
}

// N goes at offset 12, L at 14 and the tick length at 16, all little-endian.
std::vector<uint8_t> config(uint16_t n, uint16_t l, uint32_t tick) {
    std::vector<uint8_t> c(28, 0);
    c[0] = 2;
    c[12] = uint8_t(n), c[13] = uint8_t(n >> 8);
    c[14] = uint8_t(l), c[15] = uint8_t(l >> 8);
    for (int k = 0; k < 4; ++k) c[16 + k] = uint8_t(tick >> (8 * k));
    return c;
}

// Slots: 0 family 4, 2 family 8, 3 Tarsis, 5 family 9. Drive on port 5.
struct Statistics : ::testing::Test {
    FakeSeam seam;
    FakeFirmwareCtl fw;
    vktest::FakeController& f = fw.ctl[2];
    void SetUp() override {
        fw.install(seam, {{0, 4}, {2, 8}, {3, 3}, {5, 9}});
        // N = 1, L = 2, tick 1000 ns.
        f.setBytes(9, 5, config(1, 2, 1000));
        err_api(45);
    }
    static ApiHandle ctl(int slot) { return FakeFirmwareCtl::handle(slot); }
    static ApiHandle drive(int slot) {
        ApiHandle h;
        api_make_drive_handle(uint8_t(slot), 5, &h);
        return h;
    }
    int32_t apiCode() { return err_record().api_code; }
};

}  // namespace

// One sample lasting 1000 ticks of 1000 ns is 1 ms, so it yields 1000 commands per second, 4096
// bytes per ms = 4000 kbytes per second, 1 ms response and queue depth 3. Invalid samples are
// skipped. A tick of 0 or above one second gives all zeros.
TEST(StatsSummary, FromSamples) {
    struct Case {
        const char* what;
        std::vector<Sample> list;
        uint32_t tick;
        ApiDriveStatsSummary want;
    } cases[] = {
        {"one sample", {{true, 3, 4096, 100, 1100}}, 1000, {1000, 4000, 1, 3}},
        {"no valid sample", {{false, 3, 4096, 100, 1100}}, 1000, {0, 0, 0, 0}},
        {"tick 0", {{true, 3, 4096, 100, 1100}}, 0, {0, 0, 0, 0}},
        {"tick above a second", {{true, 3, 4096, 100, 1100}}, 2000000000, {0, 0, 0, 0}},
        {"tick of a second", {{true, 3, 4096, 100, 1100}}, 1000000000, {0, 0, 1000000, 3}},
        {"two, one skipped",
         {{true, 2, 2048, 0, 500}, {false, 9, 9, 9, 9}, {true, 4, 2048, 500, 2000}},
         1000,
         {1000, 2000, 1, 3}},
        // A sample that ends where it starts counts 0xFFFFFFFF ticks.
        {"zero-length sample",
         {{true, 1, 0, 10, 10}, {true, 1, 0, 10, 1010}},
         1000,
         {2000, 0, 2147484, 1}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = samples(c.list);
        ApiDriveStatsSummary s = stats_summarize(b.data(), uint32_t(c.list.size()), c.tick);
        EXPECT_EQ(c.want.iops, s.iops) << c.what;
        EXPECT_EQ(c.want.kbytes_per_s, s.kbytes_per_s) << c.what;
        EXPECT_EQ(c.want.response_ms, s.response_ms) << c.what;
        EXPECT_EQ(c.want.queue_depth, s.queue_depth) << c.what;
    }
    // An end at or below its start is read as a wrap and counts one tick fewer than the modular
    // difference. So 7 to 7 gives 0 - 1 = 0xFFFFFFFF, and 0x10 to 1 gives 0xFFFFFFF0.
    EXPECT_EQ(0xFFFFFFFFu, stats_elapsed(7, 7));
    EXPECT_EQ(0xFFFFFFF0u, stats_elapsed(0x10, 0x1));
    EXPECT_EQ(4u, stats_elapsed(0xFFFFFFFE, 3));  // wrap-around loses one tick
}

TEST_F(Statistics, InstantStatisticsReadTheSamples) {
    f.setBytes(0x105, 2, samples({{true, 3, 4096, 100, 1100}}));
    ApiDriveStatsSummary s;
    ASSERT_EQ(0, api_get_drive_stats_instant(drive(2), &s)) << err_record().text;
    EXPECT_EQ(1000u, s.iops);
    EXPECT_EQ(4000u, s.kbytes_per_s);
    EXPECT_EQ(1u, s.response_ms);
    EXPECT_EQ(3u, s.queue_depth);
    // Exactly N × 24 = 24 sample bytes are requested.
    EXPECT_EQ(24u, f.readSizes.back());

    // N = 0, P = 0 or P above a second: zeros, and the samples are not read.
    for (auto cfg : {config(0, 2, 1000), config(1, 2, 0), config(1, 2, 2000000000)}) {
        f.setBytes(9, 5, cfg);
        f.reads.clear();
        std::memset(&s, 0x5A, sizeof s);
        ASSERT_EQ(0, api_get_drive_stats_instant(drive(2), &s));
        EXPECT_EQ(0u, s.iops + s.kbytes_per_s + s.response_ms + s.queue_depth);
        // The single read is the configuration itself.
        EXPECT_EQ(1u, f.reads.size());
    }
    // More samples than the library holds are refused, not read past.
    f.setBytes(9, 5, config(1001, 2, 1000));
    EXPECT_EQ(-1, api_get_drive_stats_instant(drive(2), &s));
    EXPECT_EQ(122, apiCode());
}

TEST_F(Statistics, RecordsByCopy) {
    std::vector<uint8_t> rec(168, 0), disk(168, 0);
    rec[0] = 11, rec[16] = 21, rec[164] = 31;
    disk[0] = 12, disk[16] = 22;
    f.setBytes(0x105, 3, rec);
    f.setBytes(0x105, 4, disk);
    ApiDriveStatsSummary s;
    ApiDriveStatsHistogram h;
    // Copy current reads id 3 and copy on disk reads id 4. Both are 168-byte records whose first
    // field is iops.
    ASSERT_EQ(0, api_get_drive_stats_running_average(drive(2), &s, kStatsCurrent));
    EXPECT_EQ(11u, s.iops);
    ASSERT_EQ(0, api_get_drive_stats_histogram(drive(2), &h, kStatsCurrent));
    EXPECT_EQ(21u, h.bins[0]);
    // Bins start at offset 16 and take 4 bytes each, so bin 37 sits at 16 + 37 × 4 = 164.
    EXPECT_EQ(31u, h.bins[37]);
    ASSERT_EQ(0, api_get_drive_stats_running_average(drive(2), &s, kStatsOnDisk));
    EXPECT_EQ(12u, s.iops);

    // A copy other than 0 or 1 fails with API error 2 on every family.
    for (int slot : {2, 3, 5, 9}) {
        err_api(45);
        EXPECT_EQ(-1, api_get_drive_stats_running_average(drive(slot), &s, 2)) << slot;
        EXPECT_EQ(2, apiCode()) << slot;
        EXPECT_EQ(-1, api_get_drive_stats_histogram(drive(slot), &h, -1)) << slot;
        EXPECT_EQ(2, apiCode()) << slot;
    }
    // Tarsis refuses even a valid copy with API code 2.
    EXPECT_EQ(-1, api_get_drive_stats_running_average(drive(3), &s, 0));
    EXPECT_EQ(2, apiCode());
}

TEST_F(Statistics, LongCommandsFillLRecords) {
    std::vector<uint8_t> longs(80, 0);
    // Records are 40 bytes, start at offset 12 and end at 16 of each, so the second record's start
    // is at 40 + 12 = 52.
    longs[12] = 100, longs[16] = 200, longs[52] = 7;
    f.setBytes(0x105, 6, longs);
    std::vector<ApiLongCommandRecord> out(3);
    std::memset(out.data(), 0x5A, out.size() * sizeof out[0]);
    ASSERT_EQ(0, api_get_drive_stats_long_commands(drive(2), out.data(), kStatsOnDisk));
    EXPECT_EQ(100u, out[0].start_us);
    EXPECT_EQ(200u, out[0].end_us);
    EXPECT_EQ(7u, out[1].start_us);
    EXPECT_EQ(0x5A, out[2].reserved0[0]);  // beyond L records: untouched
}

TEST_F(Statistics, ExtendedCounters) {
    // Ids 7 to 13 hold the seven extended counters, from sectors read at 7 to flush commands at
    // 13.
    for (unsigned id = 7; id <= 13; ++id) f.set32(0x105, id, id * 10);
    ApiExtDriveStats x;
    ASSERT_EQ(0, api_get_drive_stats_extended(drive(2), &x));
    EXPECT_EQ(70u, x.sectors_read);
    EXPECT_EQ(130u, x.flush_commands);
    f.fail(0x105, 13, 0x010C);
    std::memset(&x, 0x5A, sizeof x);
    EXPECT_EQ(-1, api_get_drive_stats_extended(drive(2), &x));
    // The last counter failing leaves the whole output untouched, so nothing is stored until every
    // read succeeds.
    EXPECT_EQ(0x5A5A5A5Au, x.sectors_read);
}

TEST_F(Statistics, ClearByTypeAndCopy) {
    struct Case {
        int32_t type, copy;
        // Type 0 zeroes the 168-byte summary record of copy 0 or 1. Type 1 zeroes the 80-byte
        // long-command record of the chosen copy. Type 2 zeroes ids 7 to 13 whatever the copy.
        // Another copy or type 3 writes nothing and still returns 0.
        std::vector<std::pair<unsigned, size_t>> writes;  // (id, bytes)
    } cases[] = {
        {0, 0, {{3, 168}}}, {0, 1, {{4, 168}}},
        {0, 2, {}},         {1, 0, {{5, 80}}},
        {1, 1, {{6, 80}}},  {2, 5, {{7, 4}, {8, 4}, {9, 4}, {10, 4}, {11, 4}, {12, 4}, {13, 4}}},
        {3, 0, {}},
    };
    for (const Case& c : cases) {
        for (unsigned id = 3; id <= 13; ++id) f.set32(0x105, id, 1);
        f.writes.clear();
        ASSERT_EQ(0, api_clear_drive_stats(drive(2), c.type, c.copy)) << c.type << "/" << c.copy;
        std::vector<std::pair<unsigned, size_t>> got;
        for (const auto& w : f.writes) {
            got.emplace_back(w.id, w.value.size());
            EXPECT_EQ(std::vector<uint8_t>(w.value.size(), 0), w.value);
        }
        EXPECT_EQ(c.writes, got) << c.type << "/" << c.copy;
    }
    // The counters written before a failure stay cleared.
    f.fail(0x105, 10, 0x010C);
    f.writes.clear();
    EXPECT_EQ(-1, api_clear_drive_stats(drive(2), kClearExtended, 0));
    // Ids 7, 8 and 9 are written before id 10 fails.
    EXPECT_EQ(3u, f.writes.size());
}

TEST_F(Statistics, MonitorSwitch) {
    f.set8(9, 4, 0);
    ASSERT_EQ(0, api_enable_controller_perf_monitor(ctl(2)));
    uint8_t state = 9;
    ASSERT_EQ(0, api_get_controller_perf_monitor(ctl(2), &state));
    EXPECT_EQ(1, state);
    ApiPerfMonitorConfig cfg;
    ASSERT_EQ(0, api_get_controller_perf_monitor_config(ctl(2), &cfg));
    // The config getter decodes the configuration bytes set in SetUp: N 1, L 2, tick 1000.
    EXPECT_EQ(1, cfg.max_commands);
    EXPECT_EQ(2, cfg.max_long_commands);
    EXPECT_EQ(1000u, cfg.tick_ns);
    EXPECT_EQ(-1, api_disable_controller_perf_monitor(ctl(3)));
    EXPECT_EQ(2, apiCode());
}

// --- Event capture -----------------------------------------------------------

TEST_F(Statistics, EventCaptureCountOf1024TravelsAsOne) {
    struct Case {
        uint32_t stored;
        int32_t enabled, events;
    } cases[] = {{0, 0, 0}, {1, 1, 1024}, {2048, 1, 2048}, {1000000, 1, 1000000}};
    for (const Case& c : cases) {
        f.set32(0x407, 7, c.stored);
        int32_t en = 9, ev = 9;
        ASSERT_EQ(0, api_get_controller_event_capture_state(ctl(2), &en, &ev));
        EXPECT_EQ(c.enabled, en) << c.stored;
        EXPECT_EQ(c.events, ev) << c.stored;
    }
    ASSERT_EQ(0, api_enable_controller_event_capture(ctl(2), 1));
    EXPECT_EQ(1u, f.value(0x407, 7));
    f.writes.clear();
    // A size of 0 is refused with that message and no write.
    EXPECT_EQ(-1, api_enable_controller_event_capture(ctl(2), 0));
    EXPECT_EQ("(0x0B:0x0081): Invalid event capture size", std::string(err_record().text));
    EXPECT_TRUE(f.writes.empty());
    ASSERT_EQ(0, api_disable_controller_event_capture(ctl(2)));
    EXPECT_EQ(0u, f.value(0x407, 7));
}

TEST_F(Statistics, EventCaptureSegments) {
    std::vector<uint8_t> segment(32832);
    for (size_t i = 0; i < segment.size(); ++i) segment[i] = uint8_t(i * 3);
    f.setBytes(0x407, 6, segment);
    f.set32(0x407, 5, 0);
    // Segment size 32832 at id 3 and segment count 2 at id 4.
    f.set32(0x407, 3, 32832);
    f.set32(0x407, 4, 2);
    uint32_t size = 0;
    int32_t count = 0;
    ASSERT_EQ(0, api_get_controller_event_capture_size(ctl(2), &size, &count));
    EXPECT_EQ(32832u, size);
    EXPECT_EQ(2, count);

    std::vector<uint8_t> buf(40000, 0xEE);
    // The segment index goes to id 5 before the data at id 6 is read. A 32768-byte buffer receives
    // only its length, and the byte after it stays 0xEE.
    ASSERT_EQ(0, api_read_controller_event_capture_segment(ctl(2), 1, buf.data(), 32768));
    EXPECT_EQ(1u, f.value(0x407, 5));
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 32768, segment.begin()));
    EXPECT_EQ(0xEE, buf[32768]);
    // A 40000-byte buffer gets the whole 32832-byte segment, followed by zeros.
    ASSERT_EQ(0, api_read_controller_event_capture_segment(ctl(2), 0, buf.data(), 40000));
    EXPECT_TRUE(std::equal(segment.begin(), segment.end(), buf.begin()));
    EXPECT_EQ(0, buf[32832]);  // the rest of a larger buffer is zeroed

    // An index the firmware refuses leaves the buffer alone.
    f.fail(0x407, 5, 0x01D0);
    std::fill(buf.begin(), buf.end(), 0xEE);
    EXPECT_EQ(-1, api_read_controller_event_capture_segment(ctl(2), 7, buf.data(), 100));
    EXPECT_EQ(0xEE, buf[0]);

    // The size getter stores the count even when the size read fails.
    f.fail(0x407, 3, 0x010C);
    count = 0;
    // The count is stored before the size read fails.
    EXPECT_EQ(-1, api_get_controller_event_capture_size(ctl(2), &size, &count));
    EXPECT_EQ(2, count);
}

TEST_F(Statistics, EventCaptureSettings) {
    // Ids 8 to 12 hold the mode, the control word, the host mask, the interrupt unmask and the
    // interrupt mask.
    for (unsigned id = 8; id <= 12; ++id) f.set32(0x407, id, 0);
    ASSERT_EQ(0, api_set_controller_event_capture_mode(ctl(2), 2));
    ASSERT_EQ(0, api_start_controller_event_capture(ctl(2)));
    ASSERT_EQ(0, api_set_controller_event_capture_host_mask(ctl(2), 0x11));
    ASSERT_EQ(0, api_set_controller_event_capture_int_unmask(ctl(2), 0x22));
    ASSERT_EQ(0, api_set_controller_event_capture_int_mask(ctl(2), int32_t(0xFFFF0000)));
    EXPECT_EQ(2u, f.value(0x407, 8));
    // Start writes 1 to the control word; stop below writes 0 back, which the control getter
    // returns.
    EXPECT_EQ(1u, f.value(0x407, 9));
    EXPECT_EQ(0x11u, f.value(0x407, 10));
    EXPECT_EQ(0x22u, f.value(0x407, 11));
    EXPECT_EQ(0xFFFF0000u, f.value(0x407, 12));
    int32_t v = 0;
    ASSERT_EQ(0, api_get_controller_event_capture_int_mask(ctl(2), &v));
    EXPECT_EQ(int32_t(0xFFFF0000), v);
    ASSERT_EQ(0, api_stop_controller_event_capture(ctl(2)));
    ASSERT_EQ(0, api_get_controller_event_capture_control(ctl(2), &v));
    EXPECT_EQ(0, v);
    // Tarsis refuses the event capture getters with API code 2.
    EXPECT_EQ(-1, api_get_controller_event_capture_mode(ctl(3), &v));
    EXPECT_EQ(2, apiCode());
}
