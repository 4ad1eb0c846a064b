// A disk drive behind a Drovan controller: its build from the device
// definition and a few commands to the drive, its states and the per-drive
// operations.
#pragma once

#include "ubocli/drovan/model/physical_device.h"
#include "ubocli/drovan/transport/config_pages.h"
#include "ubocli/drovan/transport/device_path.h"

namespace ubo::drovan {

class QuonAdapter;
class QuonBasicLogicalDrive;

class QuonHardDrive : public HardDrive {
  public:
    // States of every Drovan physical device.
    enum State {
        kFree = 0,
        kOnline = 1,
        kFailed = 2,
        kPresent = 3,
        kHotSpare = 4,
        kRebuilding = 5,
        kFreeWithPartition = 6
    };

    QuonHardDrive(Adapter* adapter, Channel* channel, int32_t deviceID, int32_t size, int32_t state,
                  const char* vendor, const char* model, const char* serialNumber,
                  const char* firmwareLevel, bool pfaError, int32_t writeCacheEnable,
                  bool writeCacheEnableSupported, bool selfTestSupported, bool OSPartition,
                  const char* fruNumber, const DevicePath& devicePath, bool configuredSingle,
                  bool pfaSupported);
    ~QuonHardDrive() override;
    DROVAN_NODE_NAMES("QuonHardDrive", "HardDrive", HardDrive)
    void writeAttributes(Writer& w) override;
    ReturnStructure setState(int32_t requested) override;
    ReturnStructure setWriteCache(int32_t enable) override;
    ReturnStructure identify(bool on) override;

    // The spare operations: they write the drive's metadata and tell the
    // controller; the tree shows the new roles after its next rebuild.
    virtual ReturnStructure createGlobalSpare();
    virtual ReturnStructure deleteGlobalSpare();
    virtual ReturnStructure deleteDedicatedSpare();
    ReturnStructure createDedicatedSpare(QuonBasicLogicalDrive* ld);
    // Makes this spare the replacement of the array's one missing member and
    // starts its rebuild.
    ReturnStructure replaceMissingMember(QuonBasicLogicalDrive* ld);

    static QuonHardDrive* build(const JovSCSIDeviceDef& def, QuonAdapter* adapter, Channel* channel,
                                const DevicePath& channelPath);

    // Rounds the capacity down to whole 100,000,000 bytes; a drive holding an
    // operating system's partition keeps its size.
    void coerceSize();
    ReturnStructure clearFirstSector();

    DevicePath getDevicePath() const { return devicePath_; }
    DevicePath getConfigPath() const { return configPath_; }
    void setConfigPath(const DevicePath& p) { configPath_ = p; }
    int32_t getArrayUniqueID() const { return arrayUniqueID_; }
    void setArrayUniqueID(int32_t v) { arrayUniqueID_ = v; }
    bool isConfiguredSingle() const { return configuredSingle_; }
    bool isRebuildCandidate() const { return rebuildCandidate_; }
    void setRebuildCandidate(bool v) { rebuildCandidate_ = v; }
    uint32_t getRawSize() const { return rawSize_; }
    // Stores a state without sending anything.
    void updateState(int32_t state) { setStateValue(state); }
    // The address of the drive in the controller's configuration; a drive
    // the configuration does not list is addressed by its physical path.
    DevicePath commandPath() const { return configPath_.count ? configPath_ : devicePath_; }

    static int32_t rateToMBps(uint32_t rate, uint8_t busWidth);
    static int32_t speedCode(int32_t mbps, int32_t channelType);
    static bool hasOSPartition(const uint8_t* sector);

  private:
    QuonAdapter* quonAdapter() const;

    DevicePath devicePath_;
    DevicePath configPath_;
    int32_t arrayUniqueID_ = 0;
    bool configuredSingle_;
    bool rebuildCandidate_ = false;
    uint32_t rawSize_;
};

}  // namespace ubo::drovan
