/*
 * SafteConfig takes the enclosure's counts from the 64-byte configuration buffer. SafteStatus uses
 * those counts to walk the variable-length status buffer group by group, so the configuration must
 * be filled before a status is parsed. Both write their fields as XML attributes; the status
 * writes one attribute per stored entry. Copy constructors copy the fields onto a fresh RaidObject
 * base, so a copy has no parent and no children.
 */
#include "ubocli/drovan/model/safte.h"

#include <cstdio>

#include "ubocli/drovan/model/debug_flag.h"
#include "ubocli/drovan/model/writer.h"

namespace ubo::drovan {

SafteConfig::SafteConfig() {
    trace(kTraceConstruct, "Constructing SafteConfig\n");
}

SafteConfig::SafteConfig(const SafteConfig& o)
    : RaidObject(),
      fanCount(o.fanCount),
      powerSupplyCount(o.powerSupplyCount),
      slotCount(o.slotCount),
      doorLockPresent(o.doorLockPresent),
      tempSensorCount(o.tempSensorCount),
      speakerPresent(o.speakerPresent),
      byte63(o.byte63),
      celsius(o.celsius) {
    trace(kTraceConstruct, "Constructing SafteConfig\n");
}

SafteConfig::~SafteConfig() {
    trace(kTraceDestruct, "Destructing SafteConfig\n");
}

void SafteConfig::fill(const uint8_t* b) {
    fanCount = b[0];
    powerSupplyCount = b[1];
    slotCount = b[2];
    doorLockPresent = b[3];
    tempSensorCount = b[4];
    speakerPresent = b[5];
    // Only bit 7 counts: 0x81 and 0x80 both give true, 0x7F gives false.
    celsius = (b[6] & 0x80) != 0;
    byte63 = b[63];
}

int SafteConfig::getStatusLength() const {
    // The 5 covers the single bytes fill reads: door lock, speaker, two temperature flag bytes and
    // furtherStatus. For example, 2 fans, 1 supply, 4 slots and 2 sensors give 9 + 5 = 14 bytes.
    return fanCount + powerSupplyCount + slotCount + tempSensorCount + 5;
}

void SafteConfig::writeAttributes(Writer& w) {
    RaidObject::writeAttributes(w);
    w.attrLong("fanCount", fanCount);
    w.attrLong("powerSupplyCount", powerSupplyCount);
    w.attrLong("slotCount", slotCount);
    w.attrLong("doorLockPresent", doorLockPresent);
    w.attrLong("tempSensorCount", tempSensorCount);
    w.attrLong("speakerPresent", speakerPresent);
    w.attrBool("celsius", celsius);
}

SafteStatus::SafteStatus() {
    // Until fill runs, fan and supply entries read 0x80 and every slot ID reads 0xFF.
    std::memset(fanStatus, 0x80, sizeof fanStatus);
    std::memset(powerSupplyStatus, 0x80, sizeof powerSupplyStatus);
    std::memset(slotDeviceID, 0xFF, sizeof slotDeviceID);
    trace(kTraceConstruct, "Constructing SafteStatus\n");
}

SafteStatus::SafteStatus(const SafteStatus& o)
    : RaidObject(),
      doorLock(o.doorLock),
      speaker(o.speaker),
      tempFlags1(o.tempFlags1),
      tempFlags2(o.tempFlags2),
      fanCount(o.fanCount),
      powerSupplyCount(o.powerSupplyCount),
      slotCount(o.slotCount),
      tempSensorCount(o.tempSensorCount) {
    std::memcpy(fanStatus, o.fanStatus, sizeof fanStatus);
    std::memcpy(powerSupplyStatus, o.powerSupplyStatus, sizeof powerSupplyStatus);
    std::memcpy(slotDeviceID, o.slotDeviceID, sizeof slotDeviceID);
    std::memcpy(temperature, o.temperature, sizeof temperature);
    trace(kTraceConstruct, "Constructing SafteStatus\n");
}

SafteStatus::~SafteStatus() {
    trace(kTraceDestruct, "Destructing SafteStatus\n");
}

namespace {

// Reads count bytes into field (room for capacity); the rest are consumed.
void readGroup(const uint8_t* b, int length, int& pos, uint8_t* field, int capacity, int count) {
    // pos advances for every one of count entries, even past capacity, so the next group still
    // starts at the right byte. For example, 40 fans store 32 entries but move pos by 40; bytes at
    // or past length store 0.
    for (int i = 0; i < count; ++i, ++pos)
        if (i < capacity) field[i] = pos < length ? b[pos] : 0;
}

uint8_t readByte(const uint8_t* b, int length, int& pos) {
    // A byte past length reads as 0, yet pos still advances so the layout is kept.
    const uint8_t v = pos < length ? b[pos] : 0;
    ++pos;
    return v;
}

}  // namespace

void SafteStatus::fill(const uint8_t* b, int length, const SafteConfig& c) {
    // The reads follow the buffer's layout order, and each read depends on pos left by the one
    // before.
    int pos = 0;
    readGroup(b, length, pos, fanStatus, kFans, c.fanCount);
    readGroup(b, length, pos, powerSupplyStatus, kPowerSupplies, c.powerSupplyCount);
    readGroup(b, length, pos, slotDeviceID, kSlots, c.slotCount);
    doorLock = readByte(b, length, pos);
    speaker = readByte(b, length, pos);
    readGroup(b, length, pos, temperature, kTemps, c.tempSensorCount);
    tempFlags1 = readByte(b, length, pos);
    tempFlags2 = readByte(b, length, pos);
    furtherStatus = readByte(b, length, pos);
    // The counts are kept so writeAttributes knows how many entries are real; before fill they
    // stay -1.
    fanCount = c.fanCount;
    powerSupplyCount = c.powerSupplyCount;
    slotCount = c.slotCount;
    tempSensorCount = c.tempSensorCount;
}

int32_t SafteStatus::findSlot(int32_t deviceID) const {
    for (int i = 0; i < kSlots; ++i)
        if (slotDeviceID[i] == deviceID) return i;
    return kUnset;
}

int32_t SafteStatus::getSlotDeviceID(int32_t slot) const {
    // Any slot outside 0..63 gives kUnset instead of reading out of the array.
    return slot >= 0 && slot < kSlots ? slotDeviceID[slot] : kUnset;
}

namespace {

// Attributes "<prefix>0" .. for count entries (capacity while unknown). A
// count beyond the field is cut to it: the entries past it were never stored.
void writeGroup(Writer& w, const char* prefix, const uint8_t* values, int32_t count, int capacity) {
    // A negative count (never filled) writes the whole capacity. Otherwise the count is capped:
    // count 40 with capacity 32 gives 32, and count 3 gives 3.
    const int n = count < 0 ? capacity : (count < capacity ? count : capacity);
    char name[32];
    for (int i = 0; i < n; ++i) {
        // The longest name written, "powerSupply31", fits the 32-byte buffer.
        std::snprintf(name, sizeof name, "%s%d", prefix, i);
        w.attrLong(name, values[i]);
    }
}

}  // namespace

void SafteStatus::writeAttributes(Writer& w) {
    RaidObject::writeAttributes(w);
    writeGroup(w, "fan", fanStatus, fanCount, kFans);
    writeGroup(w, "powerSupply", powerSupplyStatus, powerSupplyCount, kPowerSupplies);
    writeGroup(w, "slot", slotDeviceID, slotCount, kSlots);
    w.attrLong("doorLock", doorLock);
    w.attrLong("speaker", speaker);
    writeGroup(w, "tempSensor", temperature, tempSensorCount, kTemps);
    w.attrLong("tempFlags1", tempFlags1);
    w.attrLong("tempFlags2", tempFlags2);
}

}  // namespace ubo::drovan
