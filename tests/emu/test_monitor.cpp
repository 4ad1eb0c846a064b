// Performance monitor (table 9 and the drive statistics tables 0x100 +
// port), event capture (table 0x407) and phys (table 1, tables 0x80 + phy and
// drive ids 30 and 32) as the scenario describes them.
#include "emu_test_util.h"

using namespace emutest;

namespace {

// A family 8 controller whose scenario sets every value the tests below read back; each test
// starts from this one load.
class Monitor : public EmuTest {
  protected:
    void SetUp() override {
        EmuTest::SetUp();
        load(R"({"controllers": [{"host": 0, "family": 8,
          "perf_monitor": {"enabled": true, "max_commands": 2, "max_long_commands": 1,
                           "tick_ns": 1000},
          "io": {"total": 7, "ports": [3, 4]},
          "event_capture": {"segment_size": 100, "segments": 2},
          "phys": [{"speeds": 1, "control": 2}, {"device": "enclosure"}, {}],
          "enclosures": [{"position": 0, "protocol": "ses", "slots": [{"port": 2}]}],
          "drives": [
            {"port": 0, "stats": {
               "samples": [{"start": 100, "end": 1100, "bytes": 4096, "queue": 3},
                           {"valid": false, "start": 5}],
               "average": {"iops": 10, "kbps": 20, "response": 30, "queue": 40},
               "histogram": [1, 2], "disk_long": [{"start": 9, "end": 19, "time": 77,
                                                   "cdb": [40, 0, 1]}],
               "counters": [1, 2, 3, 4, 5, 6, 7]}},
            {"port": 2, "interface": "sas"},
            {"port": 5, "phy": 255}]}]})");
    }
    // Reads one parameter with request 0x52 and fails the test unless both the send and the
    // firmware status come back 0; the value starts 8 bytes into data().
    Corvane get(uint16_t table, uint16_t id, uint16_t size) {
        auto req = corvaneParam(0x52, table, id, size);
        EXPECT_EQ(0, req.send(0));
        EXPECT_EQ(0, req.firmwareStatus())
            << std::hex << table << "/" << id << " " << req.description();
        return req;
    }
    // Little-endian: the byte 8 into data() is the lowest, so with size 2 the bytes 07 00 give 7.
    uint32_t number(uint16_t table, uint16_t id, uint16_t size) {
        auto req = get(table, id, size);
        uint32_t v = 0;
        for (int i = size - 1; i >= 0; --i) v = v << 8 | req.data()[8 + i];
        return v;
    }
    // Writes with request 0x53, the value little-endian in at most 4 bytes; only the send is
    // checked, so callers read firmwareStatus() or errorWord() themselves.
    Corvane set(uint16_t table, uint16_t id, uint32_t value, uint16_t size = 4) {
        auto req = corvaneParam(0x53, table, id, size);
        for (uint16_t i = 0; i < size && i < 4; ++i) req.data()[8 + i] = uint8_t(value >> (8 * i));
        EXPECT_EQ(0, req.send(0));
        return req;
    }
};

}  // namespace

// Table 9 follows perf_monitor and io: the io total 7, the two ports as 16-bit words, enabled as
// 1, and max_commands 2, max_long_commands 1 and tick_ns 1000 at offsets 12, 14 and 16 of the
// configuration.
TEST_F(Monitor, CountersAndConfiguration) {
    EXPECT_EQ(7u, number(9, 2, 2));
    auto ports = get(9, 3, 512);
    EXPECT_EQ(3, u16(ports.data() + 8));
    EXPECT_EQ(4, u16(ports.data() + 10));
    EXPECT_EQ(1u, number(9, 4, 1));
    auto cfg = get(9, 5, 28);
    EXPECT_EQ(2, u16(cfg.data() + 8 + 12));
    EXPECT_EQ(1, u16(cfg.data() + 8 + 14));
    EXPECT_EQ(1000u, u32(cfg.data() + 8 + 16));
}

// Table 0x100 is port 0's drive; the first sample's valid flag, queue, bytes, start and end sit at
// offsets 0, 6, 8, 12 and 16, and the second sample begins 24 bytes on.
TEST_F(Monitor, DriveStatisticsTables) {
    auto s = get(0x100, 2, 48);
    const uint8_t* p = s.data() + 8;
    EXPECT_EQ(1, p[0]);
    EXPECT_EQ(3, u16(p + 6));
    EXPECT_EQ(4096u, u32(p + 8));
    EXPECT_EQ(100u, u32(p + 12));
    EXPECT_EQ(1100u, u32(p + 16));
    EXPECT_EQ(0, p[24]);  // the second sample is not valid
    // Ten and forty are the scenario's iops and queue averages, at offsets 0 and 12.
    auto rec = get(0x100, 3, 168);
    EXPECT_EQ(10u, u32(rec.data() + 8));
    EXPECT_EQ(40u, u32(rec.data() + 8 + 12));
    EXPECT_EQ(2u, u32(rec.data() + 8 + 20));
    EXPECT_EQ(0u, number(0x100, 4, 4));
    // The one long command's start 9, time 77 and first cdb byte 40.
    auto longs = get(0x100, 6, 40);
    EXPECT_EQ(9u, u32(longs.data() + 8 + 12));
    EXPECT_EQ(77u, u32(longs.data() + 8 + 20));
    EXPECT_EQ(40, longs.data()[8 + 24]);
    EXPECT_EQ(1u, number(0x100, 7, 4));
    EXPECT_EQ(7u, number(0x100, 13, 4));
    // Clearing writes zeros that read back. A port without a drive reads
    // zeros; a port the controller does not have has no table.
    set(0x100, 13, 0);
    EXPECT_EQ(0u, number(0x100, 13, 4));
    // 0x101 is port 1, which the controller has but no drive sits on, so it reads zero.
    EXPECT_EQ(0u, number(0x101, 7, 4));
    // 0x17F is port 0x7F, beyond the controller: the send itself still returns 0 and the refusal
    // comes back as error word 0x010C.
    auto none = corvaneParam(0x52, 0x17F, 7, 4);
    ASSERT_EQ(0, none.send(0));
    EXPECT_EQ(0x010C, none.errorWord());
}

// Ids 3 and 4 give segment_size 100 and segments 2; writing id 5 picks a segment and id 6 reads
// it, byte k of segment i holding i + k up to the segment size and zero after, so segment 1 has
// 100 at offset 99.
TEST_F(Monitor, EventCaptureSegments) {
    EXPECT_EQ(100u, number(0x407, 3, 4));
    EXPECT_EQ(2u, number(0x407, 4, 4));
    for (uint32_t i : {0u, 1u}) {
        EXPECT_EQ(0, set(0x407, 5, i).firmwareStatus());
        auto seg = get(0x407, 6, 32832);
        EXPECT_EQ(uint8_t(i), seg.data()[8]);
        EXPECT_EQ(uint8_t(i + 99), seg.data()[8 + 99]);
        EXPECT_EQ(0, seg.data()[8 + 100]);
    }
    // Only segments 0 and 1 exist, so picking 2 is refused with 0x01D0.
    EXPECT_EQ(0x01D0, set(0x407, 5, 2).errorWord());
    // The settings are plain values.
    set(0x407, 7, 1);
    EXPECT_EQ(1u, number(0x407, 7, 4));
}

// Table 1 id 2 counts the three phys; tables 0x80 to 0x82 are phys 0 to 2, and 0x200 + port the
// drives, where id 32 follows the drive's phy: 0 for port 0, 2 for port 2 and 0xFF for port 5's
// phy 255.
TEST_F(Monitor, Phys) {
    EXPECT_EQ(3u, number(1, 2, 1));
    struct Case {
        uint16_t table, id;
        uint32_t value;
    } cases[] = {
        {0x80, 2, 1},      {0x80, 3, 2},   {0x80, 4, 2},   {0x80, 5, 1},  // drive on port 0
        {0x81, 5, 3},      {0x81, 3, 0},                                  // told: an enclosure
        {0x82, 5, 3},      {0x82, 3, 2},  // a drive behind an enclosure
        {0x200, 30, 0xFF}, {0x200, 32, 0}, {0x202, 30, 0}, {0x202, 32, 2}, {0x205, 32, 0xFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, number(c.table, c.id, 1)) << std::hex << c.table << "/" << c.id;
    auto addr = get(0x82, 6, 8);
    EXPECT_EQ(0x50, addr.data()[8]);
    EXPECT_EQ(0x02, addr.data()[15]);
    // The link speed control takes 0..2 and keeps it.
    EXPECT_EQ(0, set(0x81, 4, 1, 1).firmwareStatus());
    EXPECT_EQ(1u, number(0x81, 4, 1));
    EXPECT_EQ(0x01D0, set(0x81, 4, 3, 1).errorWord());
    // A phy the controller does not have.
    EXPECT_EQ(0x010C, set(0x83, 4, 1, 1).errorWord());
}
