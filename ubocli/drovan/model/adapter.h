// The system root, the adapter with its features and configuration, and the
// array.
#pragma once

#include "ubocli/drovan/model/byte_buffer.h"
#include "ubocli/drovan/model/progress.h"
#include "ubocli/drovan/model/raid_object.h"
#include "ubocli/drovan/model/return_structure.h"

namespace ubo::drovan {

// Copies at most 31 characters of text (null: none) into a 32-byte field.
void copyText32(char (&field)[32], const char* text);

// Root of the object tree; this base reports no controllers, and a subclass overrides
// getControllerCount to count them.
class System : public RaidObject {
  public:
    System();
    ~System() override;
    DROVAN_NODE_NAMES("System", "System", RaidObject)
    virtual int32_t getControllerCount() { return 0; }
};

// One controller node. Default construction leaves every number 0 and every text empty. Each
// optional operation declared below answers kRcNotProvided unless a subclass overrides it.
class Adapter : public RaidObject {
  public:
    Adapter() = default;
    Adapter(int32_t controllerType, int32_t controllerID, int32_t controllerStatus,
            const char* biosVersion, const char* firmwareVersion, const char* driverVersion,
            int32_t physicalSlot, bool unattended, int32_t maxLogicalDrives, int32_t maxArrays,
            int32_t maxSpannedArrays, int32_t maxChannels, int32_t maxID,
            int32_t maxDevicesPerArray, int32_t maxControllers);
    ~Adapter() override;
    DROVAN_NODE_NAMES("Adapter", "Controller", RaidObject)
    bool matches(const Addr& a) const override;
    void writeAttributes(Writer& w) override;

    virtual ReturnStructure getProgress(Progress*) { return ReturnStructure(kRcNotProvided); }
    virtual ReturnStructure rescan(bool) { return ReturnStructure(kRcNotProvided); }
    virtual ReturnStructure getEventLog(uint32_t, char**) {
        return ReturnStructure(kRcNotProvided);
    }
    virtual ReturnStructure getEventRecords(uint32_t, std::vector<ByteBuffer>&) {
        return ReturnStructure(kRcNotProvided);
    }
    // Selectors 1-7: the limits in field order; any other selector reads 0
    // and is ignored when set.
    virtual int32_t getLimit(int32_t selector);
    virtual void setLimit(int32_t selector, int32_t value);
    virtual ReturnStructure identify(bool) { return ReturnStructure(kRcNotProvided); }
    virtual ReturnStructure exportMetaData(ByteBuffer&) { return ReturnStructure(kRcNotProvided); }
    virtual ReturnStructure importMetaData(ByteBuffer&) { return ReturnStructure(kRcNotProvided); }

    int32_t getControllerType() const { return controllerType_; }
    void setControllerType(int32_t v) { controllerType_ = v; }
    int32_t getControllerID() const { return controllerID_; }
    void setControllerID(int32_t v) { controllerID_ = v; }
    int32_t getControllerStatus() const { return controllerStatus_; }
    void setControllerStatus(int32_t v) { controllerStatus_ = v; }
    const char* getBiosVersion() const { return biosVersion_; }
    // Each text setter truncates to 31 characters through copyText32; a null text empties the
    // field.
    void setBiosVersion(const char* v) { copyText32(biosVersion_, v); }
    const char* getFirmwareVersion() const { return firmwareVersion_; }
    void setFirmwareVersion(const char* v) { copyText32(firmwareVersion_, v); }
    const char* getDriverVersion() const { return driverVersion_; }
    void setDriverVersion(const char* v) { copyText32(driverVersion_, v); }
    int32_t getPhysicalSlot() const { return physicalSlot_; }
    void setPhysicalSlot(int32_t v) { physicalSlot_ = v; }
    bool getUnattended() const { return unattended_; }
    void setUnattended(bool v) { unattended_ = v; }

  private:
    // Shared by getLimit and setLimit; it returns a pointer into this object, or null for an
    // unknown selector.
    int32_t* limit(int32_t selector);

    int32_t controllerType_ = 0;
    int32_t controllerID_ = 0;
    int32_t controllerStatus_ = 0;
    // Each version field holds at most 31 characters plus a terminating zero.
    char biosVersion_[32] = {};
    char firmwareVersion_[32] = {};
    char driverVersion_[32] = {};
    int32_t physicalSlot_ = 0;
    bool unattended_ = false;
    // The seven limits, in selector order 1 to 7.
    int32_t maxLogicalDrives_ = 0;
    int32_t maxArrays_ = 0;
    int32_t maxSpannedArrays_ = 0;
    int32_t maxChannels_ = 0;
    int32_t maxID_ = 0;
    int32_t maxDevicesPerArray_ = 0;
    int32_t maxControllers_ = 0;
};

// Has no fields of its own; only its constructors and destructor do anything, and that is tracing.
class AdapterFeatures : public RaidObject {
  public:
    AdapterFeatures();
    AdapterFeatures(const AdapterFeatures&);
    ~AdapterFeatures() override;
    DROVAN_NODE_NAMES("AdapterFeatures", "AdapterFeatures", RaidObject)
};

class Config : public RaidObject {
  public:
    Config() = default;
    explicit Config(int32_t configID);
    ~Config() override;
    DROVAN_NODE_NAMES("Config", "Config", RaidObject)
    void writeAttributes(Writer& w) override;
    int32_t getConfigID() const { return configID_; }
    void setConfigID(int32_t v) { configID_ = v; }

  private:
    // The only field; 0 when default-constructed.
    int32_t configID_ = 0;
};

class Array : public RaidObject {
  public:
    Array() = default;
    Array(Adapter* adapter, int32_t arrayID, int32_t size, int32_t freeSpace, int32_t nestedLevel);
    ~Array() override;
    DROVAN_NODE_NAMES("Array", "Array", RaidObject)
    bool matches(const Addr& a) const override;
    void writeAttributes(Writer& w) override;

    Adapter* getAdapter() const { return adapter_; }
    void setAdapter(Adapter* a) { adapter_ = a; }
    int32_t getArrayID() const { return arrayID_; }
    void setArrayID(int32_t v) { arrayID_ = v; }
    int32_t getSize() const { return size_; }
    void setSize(int32_t v) { size_ = v; }
    int32_t getFreeSpace() const { return freeSpace_; }
    void setFreeSpace(int32_t v) { freeSpace_ = v; }
    int32_t getNestedLevel() const { return nestedLevel_; }
    void setNestedLevel(int32_t v) { nestedLevel_ = v; }
    int32_t getStripeSize() const { return stripeSize_; }
    void setStripeSize(int32_t v) { stripeSize_ = v; }

  private:
    // Used only to match addresses; while it is null the array matches no address.
    Adapter* adapter_ = nullptr;
    int32_t arrayID_ = 0;
    int32_t size_ = 0;
    int32_t freeSpace_ = 0;
    int32_t nestedLevel_ = 0;
    // Set only through setStripeSize; no constructor takes it.
    int32_t stripeSize_ = 0;
};

}  // namespace ubo::drovan
