// The devices on a channel: hard drives, CD-ROM and tape drives, and SAF-TE
// enclosures.
#pragma once

#include "ubocli/drovan/model/channel.h"
#include "ubocli/drovan/model/safte.h"

namespace ubo::drovan {

// Base node for anything on a channel, linked to its adapter and channel. matches needs both
// links, and the filter sort orders devices by the channel's number, then by deviceID.
class PhysicalDevice : public RaidObject {
  public:
    PhysicalDevice() = default;
    // deviceType is supplied by each subclass's constructor. A default-built device has type 0 and
    // no links.
    PhysicalDevice(Adapter* adapter, Channel* channel, int32_t deviceID, int32_t deviceType,
                   const char* vendor, const char* model, const char* serialNumber,
                   const char* firmwareLevel, int32_t state, const char* fruNumber);
    ~PhysicalDevice() override;
    DROVAN_NODE_NAMES("PhysicalDevice", "PhysicalDevice", RaidObject)
    bool matches(const Addr& a) const override;
    // Clears bit 7 of the five device texts as it writes them.
    void writeAttributes(Writer& w) override;
    // Virtual hook for changing the state on the controller. The base answers kRcNotProvided, and
    // setStateValue below only stores the field.
    virtual ReturnStructure setState(int32_t) { return ReturnStructure(kRcNotProvided); }

    Adapter* getAdapter() const { return adapter_; }
    void setAdapter(Adapter* a) { adapter_ = a; }
    // matches and the sort key read the channel through this pointer, so the pointer must stay
    // valid while the device is in use.
    Channel* getChannel() const { return channel_; }
    void setChannel(Channel* c) { channel_ = c; }
    int32_t getDeviceID() const { return deviceID_; }
    void setDeviceID(int32_t v) { deviceID_ = v; }
    int32_t getDeviceType() const { return deviceType_; }
    void setDeviceType(int32_t v) { deviceType_ = v; }
    const char* getVendor() const { return vendor_; }
    // Each text setter goes through copyText32 into the fixed 32-byte field, as the constructor
    // does.
    void setVendor(const char* v) { copyText32(vendor_, v); }
    const char* getModel() const { return model_; }
    void setModel(const char* v) { copyText32(model_, v); }
    const char* getSerialNumber() const { return serialNumber_; }
    void setSerialNumber(const char* v) { copyText32(serialNumber_, v); }
    const char* getFirmwareLevel() const { return firmwareLevel_; }
    void setFirmwareLevel(const char* v) { copyText32(firmwareLevel_, v); }
    int32_t getState() const { return state_; }
    void setStateValue(int32_t v) { state_ = v; }
    const char* getFruNumber() const { return fruNumber_; }
    void setFruNumber(const char* v) { copyText32(fruNumber_, v); }
    // The rate pair is stored but not written by writeAttributes; the speed pair below is written.
    int32_t getMaxRate() const { return maxRate_; }
    void setMaxRate(int32_t v) { maxRate_ = v; }
    int32_t getNegotiatedRate() const { return negotiatedRate_; }
    void setNegotiatedRate(int32_t v) { negotiatedRate_ = v; }
    int32_t getMaxSpeed() const { return maxSpeed_; }
    void setMaxSpeed(int32_t v) { maxSpeed_ = v; }
    int32_t getNegotiatedSpeed() const { return negotiatedSpeed_; }
    void setNegotiatedSpeed(int32_t v) { negotiatedSpeed_ = v; }

  private:
    Adapter* adapter_ = nullptr;
    Channel* channel_ = nullptr;
    int32_t deviceID_ = 0;
    int32_t deviceType_ = 0;
    // Zero-filled until set.
    char vendor_[32] = {};
    char model_[32] = {};
    char serialNumber_[32] = {};
    char firmwareLevel_[32] = {};
    int32_t state_ = 0;
    char fruNumber_[32] = {};
    int32_t maxRate_ = 0;
    int32_t negotiatedRate_ = 0;
    // kUnset until set, and written as is.
    int32_t maxSpeed_ = kUnset;
    int32_t negotiatedSpeed_ = kUnset;
};

// Disk node. It adds size, cache and self-test fields to the base and writes them after the base
// attributes.
class HardDrive : public PhysicalDevice {
  public:
    HardDrive() = default;
    HardDrive(Adapter* adapter, Channel* channel, int32_t deviceID, int32_t size, int32_t state,
              const char* vendor, const char* model, const char* serialNumber,
              const char* firmwareLevel, bool pfaError, int32_t writeCacheEnable,
              bool writeCacheEnableSupported, bool selfTestSupported, bool OSPartition,
              const char* fruNumber, bool pfaSupported);
    ~HardDrive() override;
    DROVAN_NODE_NAMES("HardDrive", "HardDrive", PhysicalDevice)
    void writeAttributes(Writer& w) override;
    // Both are virtual hooks that answer kRcNotProvided here; setWriteCacheEnable only stores the
    // field.
    virtual ReturnStructure setWriteCache(int32_t) { return ReturnStructure(kRcNotProvided); }
    virtual ReturnStructure identify(bool) { return ReturnStructure(kRcNotProvided); }

    int32_t getSize() const { return size_; }
    void setSize(int32_t v) { size_ = v; }
    bool getPfaError() const { return pfaError_; }
    void setPfaError(bool v) { pfaError_ = v; }
    int32_t getWriteCacheEnable() const { return writeCacheEnable_; }
    void setWriteCacheEnable(int32_t v) { writeCacheEnable_ = v; }
    bool getWriteCacheEnableSupported() const { return writeCacheEnableSupported_; }
    void setWriteCacheEnableSupported(bool v) { writeCacheEnableSupported_ = v; }
    bool getSelfTestSupported() const { return selfTestSupported_; }
    void setSelfTestSupported(bool v) { selfTestSupported_ = v; }
    bool getOSPartition() const { return OSPartition_; }
    void setOSPartition(bool v) { OSPartition_ = v; }
    bool getPfaSupported() const { return pfaSupported_; }
    void setPfaSupported(bool v) { pfaSupported_ = v; }

  private:
    int32_t size_ = 0;
    bool pfaError_ = false;
    // Starts at 4 in a default-built drive, unlike the other fields here, which start at 0 or
    // false.
    int32_t writeCacheEnable_ = 4;
    bool writeCacheEnableSupported_ = false;
    bool selfTestSupported_ = false;
    bool OSPartition_ = false;
    bool pfaSupported_ = false;
};

// CD-ROM node with no fields of its own. Its constructor fixes the type and the state, so only the
// texts, links and ID vary.
class CDROMDrive : public PhysicalDevice {
  public:
    CDROMDrive() = default;
    CDROMDrive(Adapter* adapter, Channel* channel, int32_t deviceID, const char* vendor,
               const char* model, const char* serialNumber, const char* firmwareLevel,
               const char* fruNumber);
    DROVAN_NODE_NAMES("CDROMDrive", "CDROMDrive", PhysicalDevice)
};

// Tape node, built the same way as CDROMDrive but with its own type code.
class TapeDrive : public PhysicalDevice {
  public:
    TapeDrive() = default;
    TapeDrive(Adapter* adapter, Channel* channel, int32_t deviceID, const char* vendor,
              const char* model, const char* serialNumber, const char* firmwareLevel,
              const char* fruNumber);
    DROVAN_NODE_NAMES("TapeDrive", "TapeDrive", PhysicalDevice)
};

// Enclosure node that owns one SafteConfig and one SafteStatus, either of which may be null. Its
// only attribute of its own is the validity flag.
class Enclosure : public PhysicalDevice {
  public:
    Enclosure() = default;
    Enclosure(Adapter* adapter, Channel* channel, int32_t deviceID, const char* vendor,
              const char* model, const char* serialNumber, const char* firmwareLevel, int32_t state,
              const char* fruNumber);
    // Deletes the owned configuration and status copies.
    ~Enclosure() override;
    DROVAN_NODE_NAMES("Enclosure", "Enclosure", PhysicalDevice)
    void writeAttributes(Writer& w) override;

    // The flag is stored apart from the two objects, and setting a config or status does not
    // change it.
    bool getSafteDataValid() const { return safteDataValid_; }
    void setSafteDataValid(bool v) { safteDataValid_ = v; }
    // Returns the owned object without giving it up. The caller must not delete it, since the next
    // set or the destructor will.
    SafteConfig* getSafteConfig() const { return safteConfig_; }
    // Takes ownership, deleting any previous object.
    void setSafteConfig(SafteConfig* c);
    SafteStatus* getSafteStatus() const { return safteStatus_; }
    // Follows the same ownership rule as setSafteConfig.
    void setSafteStatus(SafteStatus* s);

  private:
    bool safteDataValid_ = false;
    SafteConfig* safteConfig_ = nullptr;
    SafteStatus* safteStatus_ = nullptr;
};

}  // namespace ubo::drovan
