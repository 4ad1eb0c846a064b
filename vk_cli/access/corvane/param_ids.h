// Names of the firmware parameter tables and of the parameters the library
// reads from them. A parameter is addressed by (table, id); per-drive and
// per-unit tables are a base plus the port or unit number.
#pragma once

#include <cstdint>

namespace vk {

namespace table {
constexpr uint16_t kDriveSummary = 2;   // controller-wide drive data
constexpr uint16_t kUnitSummary = 3;    // controller-wide unit data
constexpr uint16_t kDriveBase = 0x200;  // + port: one drive
constexpr uint16_t kUnitBase = 0x300;   // + unit number: one unit
constexpr uint16_t kControllerInfo = 0x402;
constexpr uint16_t kControllerSettings = 0x403;

constexpr uint16_t drive(uint8_t port) {
    return uint16_t(kDriveBase + port);
}
constexpr uint16_t unit(uint8_t number) {
    return uint16_t(kUnitBase + number);
}
}  // namespace table

// Table 2: the drive status array, one status byte per port 0..127.
constexpr uint16_t kParamDriveStatusArray = 3;
constexpr uint32_t kDriveStatusArraySize = 128;

// Table 3: the unit status array, one status byte per unit 0..31.
constexpr uint16_t kParamUnitStatusArray = 3;
constexpr uint32_t kUnitStatusArraySize = 32;

// Tables 2 and 3: how many drives and units there are (2 bytes each).
constexpr uint16_t kParamDriveCount = 2;
constexpr uint16_t kParamUnitCount = 2;

// Table 0x402: controller information.
enum ControllerInfoParam : uint16_t {
    kInfoMemorySize = 10,    // u32 bytes
    kInfoFirmwareSrl = 11,   // u32
    kInfoArchitecture = 14,  // u32 architecture id; the family follows from it
    kInfoCapabilities = 21,  // 8 bytes of capability bits
};
constexpr uint32_t kCapabilitiesSize = 8;
constexpr uint8_t kCapabilityRaid6 = 0x02;  // byte 0

// Table 0x403: controller settings.
enum ControllerSettingsParam : uint16_t {
    kParamPortCount = 3,             // 1 byte
    kSettingsDiagLog = 13,           // the diagnostic log text
    kSettingsLog = 14,               // the controller log text
    kSettingsLogLength = 15,         // u16 length of the logs
    kSettingsBusWord = 26,           // u32
    kSettingsMaxUnits = 39,          // u16, family 8
    kSettingsMaxDrivesPerUnit = 40,  // u16, family 8
    kSettingsMaxActiveUnits = 41,    // u16, family 8
};

// Drive table (0x200 + port).
enum DriveParam : uint16_t {
    kDriveCapacity32 = 2,  // u32 blocks, older firmware
    kDriveModel = 3,       // 40-byte text
    kDriveSerial = 4,      // 20-byte text
    kDriveUnit = 11,       // unit number, 0xFF = none
    kDriveFlags = 12,      // 1 byte
    kDriveFirmware = 14,   // 8-byte text
    kDriveQueuingSupported = 15,
    kDriveQueuingEnabled = 16,
    kDriveLinkSpeeds = 17,   // supported: 1 = 1.5 Gbps, 2 = 3.0 Gbps, 3 = both
    kDriveLinkSpeed = 18,    // current
    kDriveReallocated = 19,  // reallocated sectors
    kDrivePowerOnHours = 20,
    kDriveTemperature = 22,  // signed degrees Celsius
    kDriveCapacity64 = 23,   // u64 blocks
    kDriveInterface = 24,    // interface and attachment
    kDrivePortCount = 25,
    kDriveConnections = 26,
    kDriveWwn = 27,        // world wide name, 8 bytes
    kDriveEnclosure = 30,  // enclosure the drive sits behind, 0xFF = none
    kDrivePhy = 32,        // phy the drive is attached to, 0xFF = none
    kDriveRpm = 33,        // spindle speed
};

// Unit table (0x300 + unit).
enum UnitParam : uint16_t {
    kUnitFlags = 3,
    kUnitCapacity = 12,     // u64 blocks (a migrating unit: its source)
    kUnitCachePolicy = 13,  // bit 2: write cache
    kUnitAutoVerify = 14,
    kUnitIgnoreEcc = 15,
    kUnitVolumeCount = 16,
    kUnitName = 17,            // 21 bytes
    kUnitSerial = 18,          // 20 bytes
    kUnitTargetCapacity = 19,  // u64 blocks: a migrating unit's destination
    kUnitQueuing = 20,
    kUnitPellumA = 21,  // the three parameters of the data model
    kUnitPellumB = 22,
    kUnitPellumC = 23,
    kUnitDescriptorCount = 9,  // u16 N: entries of the descriptor list
    kUnitDescriptorSize = 10,  // S: bytes of one entry as the controller reports it
    kUnitDescriptors = 11,     // N x S bytes
    kUnitLunPrelude = 24,      // read before the LUN list; the value is not used
    kUnitLuns = 25,            // the LUN descriptor list
    kUnitDpoPolicy = 27,       // Write DPO policy
    kUnitTavrel = 28,          // Tavrel setting
    kUnitCacheFlags2 = 29,     // bit 0x20: read cache basic rather than intelligent
};

}  // namespace vk
