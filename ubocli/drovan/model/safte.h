// The configuration and status of a SAF-TE enclosure, parsed from the
// enclosure's configuration and status buffers.
#pragma once

#include "ubocli/drovan/model/raid_object.h"

namespace ubo::drovan {

class SafteConfig : public RaidObject {
  public:
    SafteConfig();
    SafteConfig(const SafteConfig& other);
    ~SafteConfig() override;
    DROVAN_NODE_NAMES("SafteConfig", "SafteConfig", RaidObject)
    void writeAttributes(Writer& w) override;

    // Takes the counts from bytes 0-5, the byte-63 value and the celsius flag
    // (bit 7 of byte 6) of the 64-byte configuration buffer.
    void fill(const uint8_t* buffer);
    // Bytes of the status buffer that these counts describe.
    int getStatusLength() const;

    uint16_t fanCount = 0;
    uint16_t powerSupplyCount = 0;
    uint16_t slotCount = 0;
    uint16_t doorLockPresent = 0;
    uint16_t tempSensorCount = 0;
    uint16_t speakerPresent = 0;
    uint8_t textArea[58] = {};
    uint16_t byte63 = 0;
    bool celsius = false;
};

class SafteStatus : public RaidObject {
  public:
    static constexpr int kFans = 32, kPowerSupplies = 32, kSlots = 64, kTemps = 32;

    SafteStatus();
    SafteStatus(const SafteStatus& other);
    ~SafteStatus() override;
    DROVAN_NODE_NAMES("SafteStatus", "SafteStatus", RaidObject)
    void writeAttributes(Writer& w) override;

    // Reads each group of the status buffer for the count the configuration
    // gives; entries beyond a field's capacity are skipped but consumed.
    // length bounds the reading: bytes past it read as absent.
    void fill(const uint8_t* buffer, int length, const SafteConfig& config);
    // Index of the first slot holding deviceID, or 2147483647.
    int32_t findSlot(int32_t deviceID) const;
    int32_t getSlotDeviceID(int32_t slot) const;

    uint8_t fanStatus[kFans];
    uint8_t powerSupplyStatus[kPowerSupplies];
    uint8_t slotDeviceID[kSlots];
    uint8_t doorLock = 0x80;
    uint8_t speaker = 0;
    uint8_t temperature[kTemps] = {};
    uint8_t tempFlags1 = 0;
    uint8_t tempFlags2 = 0;
    uint8_t furtherStatus = 0;
    uint8_t spare = 0;
    int32_t fanCount = -1;
    int32_t powerSupplyCount = -1;
    int32_t slotCount = -1;
    int32_t tempSensorCount = -1;
};

}  // namespace ubo::drovan
