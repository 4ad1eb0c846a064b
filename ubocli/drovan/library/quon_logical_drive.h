// A logical drive of a Drovan controller: the node, its builds from the
// configuration's device pages and the arrays' metadata, and the read of
// its task's progress.
#pragma once

#include <string>

#include "ubocli/drovan/model/byte_buffer.h"
#include "ubocli/drovan/model/logical_drive.h"
#include "ubocli/drovan/transport/config_pages.h"
#include "ubocli/drovan/transport/device_path.h"

namespace ubo::drovan {

class JovMetaData;
class QuonAdapter;
class QuonHardDrive;

class QuonBasicLogicalDrive : public BasicLogicalDrive {
  public:
    QuonBasicLogicalDrive(Adapter* adapter, int32_t logicalDriveID, int32_t state,
                          int32_t raidLevel, int32_t dataSpace, int32_t paritySpace,
                          bool blockedAccess, int32_t writeCacheMode, bool lastDriveInArray,
                          bool flag, const DevicePath& path, bool OSPartition, uint32_t uniqueID,
                          int32_t subState, uint16_t deviceID, uint16_t channelNumber);
    ~QuonBasicLogicalDrive() override;
    DROVAN_NODE_NAMES("QuonBasicLogicalDrive", "LogicalDrive", BasicLogicalDrive)
    void writeAttributes(Writer& w) override;
    ReturnStructure getProgress(Progress* p) override;
    ReturnStructure identify(bool on) override;
    ReturnStructure startVerify() override;
    ReturnStructure startVerifyNoRepair() override;
    ReturnStructure setName(const char* name) override;
    ReturnStructure reactivate(int32_t state) override;
    ReturnStructure remove() override;
    // As remove(); when a step after the array's block fails, `note` (when
    // given) names the members whose metadata was already wiped; `deleted`
    // (when given) is set once the controller has deleted the array, even
    // when a member's wipe failed. A deleted array whose member's wipe
    // failed answers that failure, and `note` names those members; a member
    // whose drive is gone is passed over.
    ReturnStructure remove(std::string* note, bool* deleted = nullptr);
    ReturnStructure setPriority(int32_t value, int32_t level) override;
    virtual ReturnStructure initialize(int32_t mode, int32_t level);
    virtual ReturnStructure abortTask(int32_t value);

    // A new logical drive on the controller, as `spec` describes it; the
    // tree shows it after its next rebuild.
    static ReturnStructure create(QuonAdapter* adapter, const Addr& a, LogicalDriveSpec& spec);
    // The members' write cache on (mode 2) or off (mode 1).
    static ReturnStructure setDriveWriteCache(QuonBasicLogicalDrive* ld, bool enable);
    // Unblocks the first n members; results are not looked at.
    static void unblockMembers(QuonAdapter* adapter, QuonHardDrive* const* members, int n);

    static QuonBasicLogicalDrive* buildArray(QuonAdapter* adapter, const JovDeviceConfigPage& e);
    static QuonBasicLogicalDrive* buildSingleDrive(QuonAdapter* adapter, QuonHardDrive* drive,
                                                   const JovDeviceConfigPage& e);
    // A single drive the configuration lists at `path` without a hard drive
    // there to take it: the volume without its drive (no member, no name),
    // so that it keeps its place among the logical drives and can still be
    // deleted.
    static QuonBasicLogicalDrive* buildSingleWithoutDrive(QuonAdapter* adapter,
                                                          const DevicePath& path,
                                                          const JovDeviceConfigPage& e);

    DevicePath getPath() const { return path_; }
    uint32_t getUniqueID() const { return uniqueID_; }
    int32_t getSubState() const { return subState_; }
    bool getHasMissingMembers() const { return hasMissingMembers_; }
    const char* getName() const { return name_; }
    const char* getDescriptor() const { return descriptor_; }
    // Exactly 16 bytes; control characters 1-31 become blanks.
    void setNameField(const uint8_t* sixteen);
    // At most 32 characters.
    void setDescriptor(const char* text);

    // Sub-state for none.
    static constexpr int32_t kNoSubState = 2147483647;

  private:
    // The node of a single drive's volume, from its page and the drive's
    // metadata (all zero when unread).
    static QuonBasicLogicalDrive* singleNode(QuonAdapter* adapter, const DevicePath& path,
                                             const JovDeviceConfigPage& e, const JovMetaData& m,
                                             bool OSPartition);

    DevicePath path_;
    bool flag_;
    bool hasMissingMembers_ = false;
    uint32_t uniqueID_;
    int32_t subState_;
    char name_[17] = {};
    char descriptor_[33] = {};
    uint16_t deviceID_;
    uint16_t channelNumber_;
};

}  // namespace ubo::drovan
