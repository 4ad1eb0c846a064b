// Readers over the pages a Drovan controller describes itself in: the
// configuration list (controller, adapter and device pages), the physical
// device list of a channel, and the two function pages. Each reader holds a
// pointer into a reply and owns nothing.
#pragma once

#include <cstdint>

#include "ubocli/drovan/transport/device_path.h"

namespace ubo::drovan {

// Configuration list: u16 count, 2 reserved, 108-byte entries from 4.
constexpr int kConfigEntrySize = 108;
constexpr int kConfigListFirst = 4;
constexpr int kConfigListMax = 18;  // what the 2,048-byte data area holds
// Physical device list: u16 count, 2 reserved, 24-byte definitions from 4.
constexpr int kDeviceDefSize = 24;
constexpr int kDeviceListFirst = 4;
constexpr int kDeviceListMax = 85;
constexpr int kPageDataSize = 2048;

// Entry types.
constexpr uint16_t kEntryDevicePage = 1;
constexpr uint16_t kEntryAdapterPage = 2;

// Reply counts as far as the data area bears them.
int clampConfigCount(uint16_t count);
int clampDeviceCount(uint16_t count);

class JovConfigPage {
  public:
    explicit JovConfigPage(const uint8_t* entry);
    ~JovConfigPage();
    uint16_t getType() const;
    const uint8_t* getEntry() const { return entry_; }
    DevicePath getPath() const { return DevicePath::fromBytes(entry_ + 4); }

  protected:
    uint8_t u8(int off) const { return entry_[off]; }
    uint16_t u16(int off) const;
    uint32_t u32(int off) const;

  private:
    const uint8_t* entry_;
};

class JovControllerConfigPage : public JovConfigPage {
  public:
    explicit JovControllerConfigPage(const uint8_t* entry);
    ~JovControllerConfigPage();
    uint32_t getUniqueId() const { return u32(56); }
    uint8_t getReservedEndShort() const { return u8(67); }   // 67
    uint8_t getReservedStart() const { return u8(71); }      // 71
    uint32_t getReservedEndLong() const { return u32(80); }  // 80
    // Sectors kept free at the end of every drive: the long form, or the
    // short one when it is 0.
    uint32_t getReservedEnd() const;
    uint16_t getField60() const { return u16(60); }
    uint16_t getField62() const { return u16(62); }
    uint16_t getField64() const { return u16(64); }
    uint8_t getField66() const { return u8(66); }
    uint8_t getField68() const { return u8(68); }
    uint8_t getField70() const { return u8(70); }
    uint32_t getField72() const { return u32(72); }
    uint32_t getField76() const { return u32(76); }
};

class JovAdapterConfigPage : public JovConfigPage {
  public:
    explicit JovAdapterConfigPage(const uint8_t* entry);
    ~JovAdapterConfigPage();
    uint16_t getPciVendorId() const { return u16(72); }
    uint16_t getPciDeviceId() const { return u16(74); }
    uint8_t getPciFunction() const { return u8(76); }
    uint8_t getPciBus() const { return u8(78); }
    uint8_t getPciDevice() const { return u8(79); }
    uint8_t getSataPorts() const { return u8(81); }
    uint16_t getPciSubsystemVendorId() const { return u16(82); }
    uint16_t getPciSubsystemId() const { return u16(84); }
    uint16_t getChannelType() const { return u16(86); }  // 7 SATA, else parallel SCSI
    uint32_t getSataHighestIdPlusOne() const { return u32(88); }
    uint32_t getScsiSpeed() const { return u32(100); }  // 5 Ultra320
    bool isSata() const { return getChannelType() == kChannelSata; }

    static constexpr uint16_t kChannelSata = 7;
    static constexpr uint32_t kSpeedUltra320 = 5;
};

class JovDeviceConfigPage : public JovConfigPage {
  public:
    explicit JovDeviceConfigPage(const uint8_t* entry);
    ~JovDeviceConfigPage();
    uint32_t getArrayUniqueId() const { return u32(56); }
    uint8_t getKind() const { return u8(60); }
    uint16_t getStatus() const { return u16(64); }
    uint16_t getSubStatus() const { return u16(66); }
    uint32_t getSize() const { return u32(84); }
    uint16_t getChannel() const { return u16(90); }
    uint16_t getDeviceId() const { return u16(92); }

    // Device kinds.
    static constexpr uint8_t kSingle = 1, kRaid0 = 2, kRaid1 = 3, kRaid10 = 4, kSpare = 7;
};

class JovSCSIDeviceDef {
  public:
    explicit JovSCSIDeviceDef(const uint8_t* def);
    ~JovSCSIDeviceDef();
    uint16_t getTarget() const;
    uint16_t getLun() const;
    uint32_t getCapacity() const;
    uint16_t getDeviceType() const;
    uint8_t getFlagsA() const { return def_[10]; }
    uint32_t getMaxRate() const;
    uint32_t getNegotiatedRate() const;
    uint8_t getBusWidth() const { return def_[21]; }
    uint8_t getFlagsB() const { return def_[22]; }
    bool pfaSupported() const { return getFlagsA() & 0x04; }
    bool configuredSingle() const { return getFlagsB() & 0x01; }
    bool pfaReported() const { return getFlagsB() & 0x02; }
    bool writeCacheOff() const { return getFlagsB() & 0x04; }
    const uint8_t* getBytes() const { return def_; }

  private:
    const uint8_t* def_;
};

// Controller function page: limits and abilities.
struct ControllerFuncPageView {
    const uint8_t* p;
    uint32_t getRaidLevels() const;  // bit 0 RAID-0, 1 RAID-1, 5 RAID-10
    uint8_t getMaxLogicalDrives() const { return p[8]; }
    uint8_t getQuickInit() const { return p[22]; }
    uint8_t getMaxSparesPerArray() const { return p[29]; }
    uint8_t getMaxGlobalSpares() const { return p[30]; }
    uint8_t getMaxDevicesPerArray() const { return p[31]; }
    uint8_t getMaxChannels() const { return p[46]; }
    uint8_t getMaxSpannedArrays() const { return p[53]; }
    uint8_t getSimpleVolumes() const { return p[63]; }
    uint8_t getDriveWriteCache() const { return p[64]; }
    uint8_t getDdfCoercion() const { return p[65]; }
};

// Device function page: the task of one logical device.
struct DeviceFuncPageView {
    const uint8_t* p;
    uint8_t getTaskKind() const { return p[0]; }
    uint8_t getPriorityCode() const { return p[1]; }
    uint32_t getTotalBlocks() const;
    uint32_t getBlocksDone() const;
    // Member entries 0-3; 1 marks the member for rebuild.
    uint16_t getMemberEntry(int member) const;
};

}  // namespace ubo::drovan
