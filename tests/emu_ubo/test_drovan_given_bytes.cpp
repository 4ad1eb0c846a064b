// Drovan states a scenario gives byte for byte: the sense data of a status
// fault and of an event record, and the path of a single drive.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "emu/ubo/drovan.h"

using drovanemu::Json;

namespace {

using Bytes = std::vector<uint8_t>;

// Each request begins with a 656-byte header; the drive's status comes back at offset 78 and its
// sense bytes from offset 608.
constexpr size_t kHeader = 656, kSense = 608, kStatus = 78;

// Builds a zeroed header plus dataLength data bytes, with the path length at byte 4 and the path
// from byte 8, and the CDB from byte 60 with its length at byte 72.
Bytes request(const Bytes& path, const Bytes& cdb, size_t dataLength) {
    Bytes b(kHeader + dataLength, 0);
    b[4] = static_cast<uint8_t>(path.size());
    std::memcpy(b.data() + 8, path.data(), path.size());
    b[57] = 3;
    std::memcpy(b.data() + 60, cdb.data(), cdb.size());
    b[72] = static_cast<uint8_t>(cdb.size());
    return b;
}

// Returns n bytes counting up from first and wrapping past 0xFF, so a shifted or shortened copy
// shows in the comparison.
Bytes counting(size_t n, uint8_t first) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(first + i);
    return b;
}

// Two drives sit on one SATA channel; the single array over drive 1 is given the path 48, 7.
struct DrovanGiven : ::testing::Test {
    Json adapter = Json::parse(R"({
      "driver": "moskev", "host": 3,
      "channels": [{"type": "sata", "ports": 4, "devices": [
        {"id": 0, "capacity": 1000000}, {"id": 1, "capacity": 1000000}]}],
      "arrays": [{"raid": "single", "members": [{"channel": 0, "id": 1}], "path": [48, 7]}]})");
    bool changed = false, skipped = false;
    int send(Bytes& b) {
        return drovanemu::handleCommand(adapter, b.data(), b.size(), changed, skipped);
    }
};

TEST_F(DrovanGiven, StatusFaultAnswersTheSenseBytesAsGiven) {
    const Bytes sense = counting(18, 0x70);  // byte 0 0x70, byte 7 0x77
    adapter["faults"] =
        Json::array({{{"type", "status"}, {"status", 2}, {"opcode", 0x12}, {"sense", sense}}});
    Bytes b = request({0, 1, 0x10, 0}, {0x12, 0, 0, 0, 36, 0}, 36);
    ASSERT_EQ(send(b), 0);
    EXPECT_EQ(b[kStatus], 2);
    EXPECT_EQ(Bytes(b.begin() + kSense, b.begin() + kSense + 18), sense);
    // The byte after the 18 given ones stays zero, so only the sense a fault gives is written.
    EXPECT_EQ(b[kSense + 18], 0);
}

TEST_F(DrovanGiven, EventRecordsCarryAll32SenseBytes) {
    const Bytes sense = counting(32, 0xA0);
    adapter["events"] = Json::array({{{"path", {32}}, {"sense", sense}}});
    // Allocation length 0x0584 = 1412 in CDB bytes 7-8 matches the data length; the record follows
    // a 4-byte header.
    Bytes b = request({0, 1, 0}, {0x4D, 0, 0, 0, 0, 0, 0, 0x05, 0x84, 0, 0, 0}, 1412);
    ASSERT_EQ(send(b), 0);
    const uint8_t* record = b.data() + kHeader + 4;
    EXPECT_EQ(Bytes(record + 56, record + 88), sense);
}

TEST_F(DrovanGiven, SingleDriveTakesThePathItIsGiven) {
    // The configuration list names it by its path ...
    Bytes list = request({0, 1}, {0x5A, 0, 0, 0, 0, 0, 0, 0x08, 0x00, 0}, 2048);
    ASSERT_EQ(send(list), 0);
    // Entries are 108 bytes each after a 4-byte header, and the single drive's entry is the third.
    const uint8_t* single = list.data() + kHeader + 4 + 2 * 108;
    EXPECT_EQ(single[4], 2);  // path length
    EXPECT_EQ(single[8], 48);
    EXPECT_EQ(single[9], 7);
    // ... and commands sent to that path reach its drive.
    Bytes tur = request({0, 1, 48, 7}, {0, 0, 0, 0, 0, 0}, 0);
    ASSERT_EQ(send(tur), 0);
    EXPECT_EQ(tur[kStatus], 0);
    // A path one off from the given one reaches no drive and answers status 2.
    Bytes other = request({0, 1, 48, 8}, {0, 0, 0, 0, 0, 0}, 0);
    ASSERT_EQ(send(other), 0);
    EXPECT_EQ(other[kStatus], 2);
}

}  // namespace
