// A logical drive and its member extents (chunks).
#pragma once

#include "ubocli/drovan/model/adapter.h"

namespace ubo::drovan {

// Node for a logical drive, linked to its adapter and array by pointer. matches compares those
// links and the drive ID against an address.
class LogicalDrive : public RaidObject {
  public:
    LogicalDrive() = default;
    LogicalDrive(Adapter* adapter, Array* array, int32_t logicalDriveID, int32_t state,
                 int32_t raidLevel, int32_t dataSpace, int32_t paritySpace, bool blockedAccess,
                 int32_t writeCacheMode, bool lastDriveInArray, bool OSPartition);
    ~LogicalDrive() override;
    DROVAN_NODE_NAMES("LogicalDrive", "LogicalDrive", RaidObject)
    bool matches(const Addr& a) const override;
    void writeAttributes(Writer& w) override;

    // These operations are virtual hooks, and the base answers kRcNotProvided for each. A caller
    // must check the result before assuming the drive changed; setName here stores nothing.
    virtual ReturnStructure startVerify() { return ReturnStructure(kRcNotProvided); }
    virtual ReturnStructure startVerifyNoRepair() { return ReturnStructure(kRcNotProvided); }
    virtual ReturnStructure getProgress(Progress*) { return ReturnStructure(kRcNotProvided); }
    virtual ReturnStructure setName(const char*) { return ReturnStructure(kRcNotProvided); }
    virtual ReturnStructure reactivate(int32_t) { return ReturnStructure(kRcNotProvided); }
    // remove is also a hook; in the base it neither detaches nor deletes the node.
    virtual ReturnStructure remove() { return ReturnStructure(kRcNotProvided); }
    virtual ReturnStructure identify(bool) { return ReturnStructure(kRcNotProvided); }
    virtual ReturnStructure setPriority(int32_t, int32_t) {
        return ReturnStructure(kRcNotProvided);
    }

    // Appends the device node of every chunk, in collection order; chunks
    // whose device is not in the tree add nothing.
    void getPhysicalDevices(std::vector<RaidObject*>& out);

    // Changing the adapter or array pointer changes what matches accepts and which adapter
    // getPhysicalDevices asks. A null adapter makes getPhysicalDevices add nothing.
    Adapter* getAdapter() const { return adapter_; }
    void setAdapter(Adapter* a) { adapter_ = a; }
    Array* getArray() const { return array_; }
    void setArray(Array* a) { array_ = a; }
    // The drive ID is the key that logical drives sort by in a filtered collection.
    int32_t getLogicalDriveID() const { return logicalDriveID_; }
    void setLogicalDriveID(int32_t v) { logicalDriveID_ = v; }
    int32_t getState() const { return state_; }
    void setState(int32_t v) { state_ = v; }
    int32_t getRaidLevel() const { return raidLevel_; }
    void setRaidLevel(int32_t v) { raidLevel_ = v; }
    int32_t getDataSpace() const { return dataSpace_; }
    void setDataSpace(int32_t v) { dataSpace_ = v; }
    int32_t getParitySpace() const { return paritySpace_; }
    void setParitySpace(int32_t v) { paritySpace_ = v; }
    bool getBlockedAccess() const { return blockedAccess_; }
    void setBlockedAccess(bool v) { blockedAccess_ = v; }
    int32_t getWriteCacheMode() const { return writeCacheMode_; }
    void setWriteCacheMode(int32_t v) { writeCacheMode_ = v; }
    bool getLastDriveInArray() const { return lastDriveInArray_; }
    void setLastDriveInArray(bool v) { lastDriveInArray_ = v; }
    bool getOSPartition() const { return OSPartition_; }
    void setOSPartition(bool v) { OSPartition_ = v; }
    int32_t getStripeSize() const { return stripeSize_; }
    void setStripeSize(int32_t v) { stripeSize_ = v; }

  private:
    // Both links start null, so a default-built drive matches no address until setAdapter is
    // called.
    Adapter* adapter_ = nullptr;
    Array* array_ = nullptr;
    int32_t logicalDriveID_ = 0;
    int32_t state_ = 0;
    int32_t raidLevel_ = 0;
    int32_t dataSpace_ = 0;
    int32_t paritySpace_ = 0;
    bool blockedAccess_ = false;
    int32_t writeCacheMode_ = 0;
    bool lastDriveInArray_ = false;
    bool OSPartition_ = false;
    // Set only through setStripeSize; writeAttributes emits it last.
    int32_t stripeSize_ = 0;
};

// Adds nothing to LogicalDrive but its node names, and its constructor forwards every argument
// unchanged.
class BasicLogicalDrive : public LogicalDrive {
  public:
    BasicLogicalDrive() = default;
    BasicLogicalDrive(Adapter* adapter, Array* array, int32_t logicalDriveID, int32_t state,
                      int32_t raidLevel, int32_t dataSpace, int32_t paritySpace, bool blockedAccess,
                      int32_t writeCacheMode, bool lastDriveInArray, bool OSPartition);
    ~BasicLogicalDrive() override;
    DROVAN_NODE_NAMES("BasicLogicalDrive", "LogicalDrive", LogicalDrive)
};

// Node for one member extent. Of its fields, only the channel and device ID are read elsewhere
// here: getPhysicalDevices uses them to find the device, and the chunk sort key orders by channel,
// then device.
class Chunk : public RaidObject {
  public:
    Chunk() = default;
    Chunk(int32_t channelID, int32_t deviceID, int32_t startSector, int32_t numSectors,
          int32_t reserved, int32_t group);
    ~Chunk() override;
    DROVAN_NODE_NAMES("Chunk", "Chunk", RaidObject)
    void writeAttributes(Writer& w) override;

    // Changing either ID changes which device getPhysicalDevices reports for this chunk.
    int32_t getChannelID() const { return channelID_; }
    void setChannelID(int32_t v) { channelID_ = v; }
    int32_t getDeviceID() const { return deviceID_; }
    void setDeviceID(int32_t v) { deviceID_ = v; }
    int32_t getStartSector() const { return startSector_; }
    void setStartSector(int32_t v) { startSector_ = v; }
    int32_t getNumSectors() const { return numSectors_; }
    void setNumSectors(int32_t v) { numSectors_ = v; }
    int32_t getReserved() const { return reserved_; }
    void setReserved(int32_t v) { reserved_ = v; }
    int32_t getGroup() const { return group_; }
    void setGroup(int32_t v) { group_ = v; }

  private:
    // A default-built chunk names channel 0, device 0.
    int32_t channelID_ = 0;
    int32_t deviceID_ = 0;
    int32_t startSector_ = 0;
    int32_t numSectors_ = 0;
    int32_t reserved_ = 0;
    int32_t group_ = 0;
};

}  // namespace ubo::drovan
