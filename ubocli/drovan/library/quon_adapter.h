// One Drovan controller in the object tree: its subtree built from the
// controller's configuration pages, its feature flags and configuration
// node, its board table and the process-wide tables that keep adapter hosts
// and logical-drive ids stable across rebuilds of the tree.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ubocli/drovan/model/adapter.h"
#include "ubocli/drovan/model/byte_buffer.h"
#include "ubocli/drovan/transport/device_path.h"
#include "ubocli/drovan/transport/stor_shmem.h"

namespace ubo::drovan {

class QuonAdapterFeatures : public AdapterFeatures {
  public:
    // Flag indexes.
    enum Feature {
        kRaid0 = 0,
        kRaid1 = 1,
        kRaid10 = 2,
        kUltra160Scsi = 3,
        kUltra320Scsi = 4,
        kSimpleVolume = 5,
        kQuickInit = 6,
        kEnableHDDCache = 7,
        kSATA150 = 8,
        kDDFCoercion = 9,
        kDataScrubbing = 10,
        kCount = 11
    };

    QuonAdapterFeatures();
    QuonAdapterFeatures(const QuonAdapterFeatures& other);
    ~QuonAdapterFeatures() override;
    DROVAN_NODE_NAMES("QuonAdapterFeatures", "AdapterFeatures", AdapterFeatures)
    void writeAttributes(Writer& w) override;

    // An index outside 0-10 reads 0 and changes nothing.
    int32_t getFeature(int index) const;
    void setFeature(int index, int32_t value);

  private:
    int32_t flags_[kCount] = {};
};

class QuonConfig : public Config {
  public:
    explicit QuonConfig(int32_t configID);
    ~QuonConfig() override;
    DROVAN_NODE_NAMES("QuonConfig", "Config", Config)
};

// A row of the board table: the four PCI ids (0 matches any value), the
// board's name and its driver file.
struct ChipRow {
    uint32_t vendor, device, subVendor, subDevice;
    const char* boardName;
    const char* driverName;
};

class QuonAdapter : public Adapter {
  public:
    QuonAdapter(int32_t controllerType, int32_t controllerID, int32_t controllerStatus,
                const char* biosVersion, const char* firmwareVersion, const char* driverVersion,
                int32_t physicalSlot, bool unattended, int32_t maxLogicalDrives, int32_t maxArrays,
                int32_t maxSpannedArrays, int32_t maxChannels, int32_t maxID,
                int32_t maxDevicesPerArray, int32_t maxControllers, int32_t maxConfiguredDrives,
                int32_t maxGlobalSpares, int32_t maxAssignedSparesPerArray, uint16_t hostNumber,
                uint32_t uniqueID, const DevicePath& devicePath, QuonAdapterFeatures* features,
                uint32_t reservedSectorsAtStart, uint32_t reservedSectorsAtEnd);
    ~QuonAdapter() override;
    DROVAN_NODE_NAMES("QuonAdapter", "Controller", Adapter)
    void writeAttributes(Writer& w) override;

    ReturnStructure getProgress(Progress* p) override;
    ReturnStructure rescan(bool asynchronous) override;
    int32_t getLimit(int32_t selector) override;
    ReturnStructure identify(bool on) override;
    ReturnStructure getEventLog(uint32_t first, char** text) override;
    ReturnStructure getEventRecords(uint32_t first, std::vector<ByteBuffer>& records) override;
    ReturnStructure exportMetaData(ByteBuffer& out) override;
    ReturnStructure importMetaData(ByteBuffer& in) override;

    // Levels 0, 1, 9 and 15; any other level -1 without a command.
    static ReturnStructure createLogicalDrive(QuonAdapter* adapter, const Addr& a,
                                              LogicalDriveSpec& spec);

    // Fetches the controller's new events into the log and, when this
    // process may change the controllers, answers them.
    ReturnStructure updateEventLog();
    // At most every 15 s per adapter: slot indicators, a rescan after slot
    // changes, and with no task running the rebuild of a degraded array.
    void periodicCheck();
    ReturnStructure startFailover();
    // Removes the spares that no longer answer; the count in the unsigned
    // return value.
    static ReturnStructure checkSpares(RaidObject* node);

    // The state-changing work that reading events leads to (answers to the
    // controller's requests, slot indicators, rescans and the automatic
    // failover) runs under the library's lock, so that two processes never
    // start the same rebuild. The lock is process-wide, null while no
    // library object holds one.
    static void setLibraryLock(LinuxLocker* lock);
    // Time of each adapter's last periodic check, by adapter id.
    static std::map<int32_t, uint32_t>& lastRecoveryTime();

    // The adapter's subtree, or null when the adapter does not answer or
    // reports no configuration.
    static QuonAdapter* buildAdapter(int adapterID);
    // Whether the adapter answers the first request of its build now.
    static bool answers(int adapterID);

    // Persistent logical-drive ids, per controller location.
    static int assignLogicalDriveID(QuonAdapter* adapter, const DevicePath& path);
    static bool releaseLogicalDriveID(QuonAdapter* adapter, const DevicePath& path);
    // Empties the table as at program start; nothing in the library does.
    static void clearLogicalDriveIDs();

    // The SCSI host of adapter ids 0-3 (4 and above: 0, and not kept).
    static void clearHostMap();
    static void setHostNumber(int adapterID, uint32_t host);
    static uint32_t getHostNumberOf(int adapterID);

    // The first row of the board table that matches, or null.
    static const ChipRow* findChip(uint32_t vendor, uint32_t device, uint32_t subVendor,
                                   uint32_t subDevice);

    DevicePath getDevicePath() const { return devicePath_; }
    uint16_t getHostNumber() const { return hostNumber_; }
    uint32_t getUniqueID() const { return uniqueID_; }
    int32_t getLogicalDriveCount() const { return logicalDriveCount_; }
    void addLogicalDrive() { ++logicalDriveCount_; }
    int32_t getPciVendorID() const { return pciVendorID_; }
    int32_t getPciDeviceID() const { return pciDeviceID_; }
    int32_t getPciBus() const { return pciBus_; }
    int32_t getPciDevice() const { return pciDevice_; }
    int32_t getPciFunction() const { return pciFunction_; }
    int32_t getPciSubVendorID() const { return pciSubVendorID_; }
    int32_t getPciSubDeviceID() const { return pciSubDeviceID_; }
    const std::string& getDeviceName() const { return deviceName_; }
    const std::string& getDriverName() const { return driverName_; }
    uint32_t getReservedSectorsAtStart() const { return reservedSectorsAtStart_; }
    uint32_t getReservedSectorsAtEnd() const { return reservedSectorsAtEnd_; }
    int32_t getFeature(int index) const { return features_ ? features_->getFeature(index) : 0; }
    void setFeature(int index, int32_t value) {
        if (features_) features_->setFeature(index, value);
    }
    QuonAdapterFeatures* getFeatures() const { return features_; }
    StorShMem* getEventLogStore() const { return eventLog_.get(); }

  private:
    void processEvents(const uint8_t* list);
    // PCI identity and board names from an adapter page.
    void takeAdapterPage(const uint8_t* entry);

    uint16_t hostNumber_;
    uint32_t uniqueID_;
    DevicePath devicePath_;
    int32_t logicalDriveCount_ = 0;
    int32_t maxConfiguredDrives_;
    int32_t maxGlobalSpares_;
    int32_t maxAssignedSparesPerArray_;
    QuonAdapterFeatures* features_;  // also a child, owned by the tree
    int32_t pciVendorID_ = 0, pciDeviceID_ = 0, pciBus_ = 0, pciDevice_ = 0, pciFunction_ = 0,
            pciSubVendorID_ = 0, pciSubDeviceID_ = 0;
    uint32_t reservedSectorsAtStart_;
    uint32_t reservedSectorsAtEnd_;
    std::unique_ptr<StorShMem> eventLog_;
    std::string deviceName_;
    std::string driverName_;
};

}  // namespace ubo::drovan
