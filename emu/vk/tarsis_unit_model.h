// What the Tarsis unit files share: configuration codes, the capacity
// rules of the firmware, and the change functions that keep the scenario
// document in step with the model.
#pragma once

#include <cstdint>
#include <vector>

#include "emu/vk/scenario.h"

namespace vkemu {

// Configuration byte of a unit record.
enum : uint8_t {
    kTarsisRaid0 = 0,
    kTarsisRaid1 = 1,
    kTarsisRaid1Mirror = 2,  // RAID-1, and each mirror of a RAID-10
    kTarsisRaid5 = 5,
    kTarsisRaid10 = 6,
    kTarsisSingle = 12,  // a single drive, and every member drive record
    kTarsisSpare = 13,
    kTarsisDriveUnit = 14,
    kTarsisJbod = 15,
};

constexpr uint64_t kTarsisReserved = 2048;  // blocks kept back at the end of each member

inline bool tarsisSingleDrive(uint8_t c) {
    return c == kTarsisSingle || c == kTarsisSpare || c == kTarsisDriveUnit || c == kTarsisJbod;
}
inline bool tarsisStriped(uint8_t c) {
    return c == kTarsisRaid0 || c == kTarsisRaid5 || c == kTarsisRaid10;
}
inline bool tarsisRedundant(uint8_t c) {
    return c == kTarsisRaid1 || c == kTarsisRaid1Mirror || c == kTarsisRaid5 || c == kTarsisRaid10;
}
inline bool tarsisConfigKnown(uint8_t c) {
    return tarsisSingleDrive(c) || tarsisStriped(c) || c == kTarsisRaid1 || c == kTarsisRaid1Mirror;
}

// Unit capacity the firmware gives n members (caps: those present):
// the smallest less the reserve, times the data members, rounded down to
// whole rows of 2^stripe blocks per data member, at most 32 bits.
inline uint32_t tarsisUnitCapacity(uint8_t config, uint8_t stripe,
                                   const std::vector<uint64_t>& caps, size_t n) {
    if (caps.empty()) return 0;
    uint64_t smallest = caps[0];
    for (uint64_t c : caps) smallest = c < smallest ? c : smallest;
    if (tarsisSingleDrive(config))
        return static_cast<uint32_t>(smallest > 0xFFFFFFFFu ? 0xFFFFFFFFu : smallest);
    uint64_t usable = smallest > kTarsisReserved ? smallest - kTarsisReserved : 0;
    uint64_t data = config == kTarsisRaid0    ? n
                    : config == kTarsisRaid5  ? n - 1
                    : config == kTarsisRaid10 ? n / 2
                                              : 1;
    uint64_t total = data * usable;
    if (total > 0xFFFFFFFFu) total = 0xFFFFFFFFu;
    if (tarsisStriped(config) && stripe < 32) {
        uint64_t row = data << stripe;
        total = total / row * row;
    }
    return static_cast<uint32_t>(total);
}

// Capacity of each member record of a RAID-0, RAID-1 or RAID-5.
inline uint32_t tarsisMemberCapacity(uint8_t config, uint32_t capacity, size_t n) {
    if (config == kTarsisRaid0 && n) return static_cast<uint32_t>(capacity / n);
    if (config == kTarsisRaid5 && n > 1) return static_cast<uint32_t>(capacity / (n - 1));
    return capacity;
}

// The unit as the document describes it.
Json tarsisUnitJson(const Unit& u);
// Writes the unit's entry of the document (a new unit gets a new entry).
void storeTarsisUnit(Scenario& sc, Controller& c, const Unit& u);
// Removes a unit from the model and the document; its drives become free.
void dropTarsisUnit(Scenario& sc, Controller& c, int number);
void setTarsisDriveStatus(Scenario& sc, Controller& c, Drive& d, uint8_t status);
// The unit loses the member on `port`: its slot waits for a rebuild, and the
// unit is degraded when it was redundant, else failed.
void tarsisLoseMember(Unit& u, int port);

}  // namespace vkemu
