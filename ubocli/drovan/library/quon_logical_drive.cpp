/*
 * Builds the logical-drive nodes of a Drovan controller's tree and reads their task progress.
 * buildArray reads an array's metadata and takes the node's state, RAID level and size from the
 * configuration page. It then walks the member records, attaching one chunk per member drive found
 * and setting that drive's state, configuration path and array id. Single-drive volumes go through
 * singleNode, either with the drive's metadata and a whole-drive chunk (buildSingleDrive) or with
 * neither (buildSingleWithoutDrive). getProgress combines the device function page with the array
 * metadata, and buildArray calls it to tell a rebuilding member from a rebuild candidate.
 */
#include "ubocli/drovan/library/quon_logical_drive.h"

#include <cstring>
#include <vector>

#include "ubocli/drovan/library/quon_adapter.h"
#include "ubocli/drovan/library/quon_hard_drive.h"
#include "ubocli/drovan/library/quon_system.h"
#include "ubocli/drovan/model/debug_flag.h"
#include "ubocli/drovan/model/writer.h"
#include "ubocli/drovan/transport/jov_config_commands.h"
#include "ubocli/drovan/transport/jov_device_commands.h"

namespace ubo::drovan {

namespace {

// Logical-drive states.
constexpr int32_t kReactivatable = 1, kHealthy = 2, kDegraded = 3;
// RAID-level values given to nodes; kSingle marks a single-drive volume, for which getProgress
// sends no command.
constexpr int32_t kRaid0 = 0, kRaid1 = 1, kRaid10 = 9, kSingle = 15;
// Member states of the metadata's member records.
constexpr uint16_t kMemberGood = 0, kMemberFailed = 1, kMemberMissing = 2;
// The checkpoint activity that makes a failed member read as rebuilding.
constexpr uint8_t kCheckpointRebuild = 2;
// The progress type that kTasks gives task kind 2; buildArray compares against it.
constexpr int32_t kProgressRebuild = 6;

// One row of kTasks: the page's task kind and the status and type reported for it.
struct TaskRow {
    uint8_t kind;
    int32_t status, type;
};
// Progress status and type by the device function page's task kind
// (verify, rebuild, initialise, another task).
constexpr TaskRow kTasks[] = {{1, 2, 5}, {2, 2, 6}, {3, 2, 1}, {4, 2, 2}};
// Reported instead of a verify's type 5 when bit 0 of the metadata's Quon flags is set.
constexpr int32_t kTypeVerifyBuild = 4;

// Status 1 gives reactivatable, 2 gives degraded, and any other value gives healthy.
int32_t stateOf(uint16_t status) {
    return status == 1 ? kReactivatable : status == 2 ? kDegraded : kHealthy;
}

// Sub-state by sub-status; 6 has a meaning only for arrays.
int32_t subStateOf(uint16_t subStatus, bool array, int32_t& state) {
    // Sub-status 2 also overrides the caller's state with reactivatable, so status 2 with
    // sub-status 2 yields state 1 and sub-state 6.
    switch (subStatus) {
        case 1:
            return 5;
        case 2:
            state = kReactivatable;
            return 6;
        case 6:
            return array ? 9 : QuonBasicLogicalDrive::kNoSubState;
        default:
            return QuonBasicLogicalDrive::kNoSubState;
    }
}

// 64 → 0, 16 → 1, any other code → 2.
int32_t priorityOf(uint8_t code) {
    return code == 64 ? 0 : code == 16 ? 1 : 2;
}

// Looks the drive up by the controller's id, channel and device, with the array and logical-drive
// parts unset; null when nothing stands there or the node is not a QuonHardDrive.
QuonHardDrive* driveAt(QuonAdapter* a, int32_t channel, int32_t device) {
    RaidObject* node = a->getObject(a->getControllerID(), kUnset, kUnset, channel, device);
    return node && node->isA("QuonHardDrive") ? static_cast<QuonHardDrive*>(node) : nullptr;
}

}  // namespace

// The base gets a null second argument; name and descriptor start empty from their member
// initialisers until the builders set them.
QuonBasicLogicalDrive::QuonBasicLogicalDrive(Adapter* adapter, int32_t logicalDriveID,
                                             int32_t state, int32_t raidLevel, int32_t dataSpace,
                                             int32_t paritySpace, bool blockedAccess,
                                             int32_t writeCacheMode, bool lastDriveInArray,
                                             bool flag, const DevicePath& path, bool OSPartition,
                                             uint32_t uniqueID, int32_t subState, uint16_t deviceID,
                                             uint16_t channelNumber)
    : BasicLogicalDrive(adapter, nullptr, logicalDriveID, state, raidLevel, dataSpace, paritySpace,
                        blockedAccess, writeCacheMode, lastDriveInArray, OSPartition),
      path_(path),
      flag_(flag),
      uniqueID_(uniqueID),
      subState_(subState),
      deviceID_(deviceID),
      channelNumber_(channelNumber) {
    trace(kTraceConstruct, "Constructing QuonBasicLogicalDrive\n");
}

QuonBasicLogicalDrive::~QuonBasicLogicalDrive() {
    trace(kTraceDestruct, "Destructing QuonBasicLogicalDrive\n");
}

// The source bytes need not be terminated, because byte 16 is forced to the terminator. A zero
// byte inside the sixteen is left alone and cuts the name short when it is read as a string.
void QuonBasicLogicalDrive::setNameField(const uint8_t* sixteen) {
    std::memcpy(name_, sixteen, 16);
    name_[16] = '\0';
    for (char& c : name_)
        if (static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 31) c = ' ';
}

void QuonBasicLogicalDrive::setDescriptor(const char* text) {
    // Zeroing first and copying at most 32 characters keeps the last byte a terminator; longer
    // text is cut to 32.
    std::memset(descriptor_, 0, sizeof descriptor_);
    std::strncpy(descriptor_, text, sizeof descriptor_ - 1);
}

void QuonBasicLogicalDrive::writeAttributes(Writer& w) {
    // Base attributes come first, then the Drovan fields; the path is rendered as hex into a
    // 48-character buffer.
    BasicLogicalDrive::writeAttributes(w);
    w.attrLong("subState", subState_);
    w.attrUInt("uniqueID", uniqueID_);
    w.attrBool("hasMissingMembers", hasMissingMembers_);
    char path[48];
    w.attrText("LDPath", pathToHex(path_, path, sizeof path));
    w.attrText("name", name_);
    w.attrText("descriptor", descriptor_);
}

ReturnStructure QuonBasicLogicalDrive::getProgress(Progress* p) {
    // A single-drive volume reports status, type and percent 0 without a command; its logical
    // drive id and priority are not set.
    if (getRaidLevel() == kSingle) {
        p->setStatus(0);
        p->setType(0);
        p->setPercent(0);
        return ReturnStructure(kRcSuccess);
    }
    const int key = getAdapter()->getControllerID();
    JovDeviceFuncPage page(key, path_);
    // When the page cannot be read, its result is returned with p untouched.
    if (!page.succeeded()) return page.getResult();
    const DeviceFuncPageView f = page.page();
    const uint32_t total = f.getTotalBlocks();
    // Blocks done over total, truncated to a whole percent: 250 of 1000 gives 25, and 999 of 1000
    // gives 99. A zero total gives 0 rather than a division by zero.
    const double percent = total ? f.getBlocksDone() * 100.0 / total : 0.0;
    p->setPercent(static_cast<uint16_t>(static_cast<int32_t>(percent)));
    p->setLogicalDrive(getLogicalDriveID());
    p->setStatus(0);
    p->setType(0);
    // A kind that matches no row leaves status and type at 0; the kinds are distinct, so at most
    // one row applies.
    for (const TaskRow& row : kTasks) {
        if (row.kind != f.getTaskKind()) continue;
        p->setStatus(row.status);
        p->setType(row.type);
    }
    JovMetaData m;
    JovReadMetaData read(key, path_);
    // Unreadable metadata still succeeds, with priority 1 and the page's status and type.
    if (read.readFromArray(m).GetReturnCode() != kRcSuccess) {
        p->setPriority(1);
        return ReturnStructure(kRcSuccess);
    }
    if (f.getTaskKind() == 1 && (m.getQuonFlags() & 1)) p->setType(kTypeVerifyBuild);
    // A nonzero priority code on the page wins; a zero falls back to the metadata's IVR priority.
    // priorityOf then maps the code, so 16 gives 1 and 0 gives 2.
    const uint8_t code = f.getPriorityCode() ? f.getPriorityCode() : m.getIVRPriority();
    p->setPriority(priorityOf(code));
    return ReturnStructure(kRcSuccess);
}

ReturnStructure QuonBasicLogicalDrive::identify(bool on) {
    // Only members that are hard drives are told; their answers are ignored and the call succeeds
    // regardless.
    std::vector<RaidObject*> members;
    getPhysicalDevices(members);
    for (RaidObject* m : members)
        if (m->isA("HardDrive")) static_cast<HardDrive*>(m)->identify(on);
    return ReturnStructure(kRcSuccess);
}

QuonBasicLogicalDrive* QuonBasicLogicalDrive::buildArray(QuonAdapter* a,
                                                         const JovDeviceConfigPage& e) {
    const int key = a->getControllerID();
    const DevicePath p = appendPath(a->getDevicePath(), e.getPath());
    JovMetaData m;
    {
        JovReadMetaData read(key, p);
        // If the array metadata cannot be read, no node is built at all.
        if (read.readFromArray(m).GetReturnCode() != kRcSuccess) return nullptr;
    }
    int32_t state = stateOf(e.getStatus());
    const int32_t subState = subStateOf(e.getSubStatus(), true, state);
    // Total blocks divided by 2048 and narrowed to 32 bits: 4,194,304 blocks give 2048.
    const int32_t mb = static_cast<int32_t>(m.getTotalBlocks() >> 11);
    // RAID 0 has no parity. RAID 1 and RAID 10 count parity equal to the data size, and RAID 10
    // groups its members in pairs.
    int32_t raidLevel = kRaid0, parity = 0, groupSize = 1;
    if (e.getKind() == JovDeviceConfigPage::kRaid1) {
        raidLevel = kRaid1;
        parity = mb;
    } else if (e.getKind() == JovDeviceConfigPage::kRaid10) {
        raidLevel = kRaid10;
        parity = mb;
        groupSize = 2;
    }
    auto* node = new QuonBasicLogicalDrive(
        a, QuonAdapter::assignLogicalDriveID(a, p), state, raidLevel, mb, parity, false, 0, true,
        false, p, false, e.getArrayUniqueId(), subState, e.getDeviceId(), e.getChannel());
    node->setNameField(m.getAlias());
    // The stripe size is half the metadata's data stripe, so 128 gives 64.
    node->setStripeSize(static_cast<uint16_t>(m.getDataStripe() >> 1));
    node->setDescriptor(LinuxQuonConfigBuilder::getOSDeviceName(a, node).c_str());

    bool osValue = false, osFound = false;
    // Bounded by both the stored count and kMemberRecords, so a count above the record capacity
    // cannot run past the records.
    for (int i = 0; i < m.getNumMembers() && i < kMemberRecords; ++i) {
        const JovBasicStoredMember* rec = m.getMember(i);
        const uint16_t memberState = rec->getState();
        // A missing member flags the node and adds no chunk; no drive is looked up for it.
        if (memberState == kMemberMissing) {
            node->hasMissingMembers_ = true;
            continue;
        }
        const int32_t channel = rec->getBusIndex(), device = rec->getDevice();
        QuonHardDrive* d = driveAt(a, channel, device);
        // No hard drive there: in a whole tree the member's drive is gone
        // (it answered that it is not there, or no drive stands at its
        // address), and the array has no chunk on it.
        if (!d) continue;
        JovMetaData own;
        {
            JovReadMetaData read(key, d->getDevicePath());
            // The read's answer is not checked; the array-id comparison below decides whether the
            // drive's own copy belongs to this array.
            read.readFromDevice(own);
        }
        if (own.getArrayId() != m.getArrayId()) continue;
        const uint32_t start = rec->getStart();
        // The chunk's length counts its end block: start 0 and end 999 give 1000. Its group is i /
        // 2 for RAID 10, so members 0 and 1 share group 0 and members 2 and 3 share group 1; other
        // levels use group 0.
        node->addChild(new Chunk(channel, device, static_cast<int32_t>(start),
                                 static_cast<int32_t>(rec->getEnd() - start + 1), 0,
                                 groupSize == 1 ? 0 : i / groupSize));
        // The member's configuration path is the array's path followed by its record index.
        d->setConfigPath(appendPath(p, DevicePath{static_cast<uint8_t>(i)}));
        d->setArrayUniqueID(static_cast<int32_t>(node->uniqueID_));
        if (memberState == kMemberGood) {
            d->updateState(QuonHardDrive::kOnline);
        } else if (memberState == kMemberFailed) {
            // A failed member is rebuilding when the checkpoint activity is a rebuild, and failed
            // otherwise.
            d->updateState(m.getCheckpointActivity() == kCheckpointRebuild
                               ? QuonHardDrive::kRebuilding
                               : QuonHardDrive::kFailed);
            // On a degraded array, a failed member that answers ready is rebuilding when the
            // array's progress shows a rebuild, and is otherwise marked a rebuild candidate.
            if (e.getStatus() == 2) {
                JovTestUnitReady ready(key, d->getDevicePath());
                if (ready.isReady()) {
                    // A progress that cannot be read reads as no task.
                    Progress progress;
                    node->getProgress(&progress);
                    if (progress.getType() == kProgressRebuild)
                        d->updateState(QuonHardDrive::kRebuilding);
                    else
                        d->setRebuildCandidate(true);
                }
            }
        } else {
            // Any record state other than good, failed or missing counts as rebuilding.
            d->updateState(QuonHardDrive::kRebuilding);
        }
        // The OS-partition flag comes only from online members of an array that is not
        // reactivatable.
        if (node->getState() == kReactivatable || d->getState() != QuonHardDrive::kOnline) continue;
        // For RAID 0 the value is member 0's, yet any online member sets found, so the flag is set
        // false when member 0 is not online. For the mirrored levels member 0 decides, or member 1
        // when member 0 did not.
        if (raidLevel == kRaid0) {
            if (i == 0) osValue = d->getOSPartition();
            osFound = true;
        } else if (i == 0 || (i == 1 && !osFound)) {
            osValue = d->getOSPartition();
            osFound = true;
        }
        if (osFound) node->setOSPartition(osValue);
    }
    return node;
}

QuonBasicLogicalDrive* QuonBasicLogicalDrive::singleNode(QuonAdapter* a, const DevicePath& p,
                                                         const JovDeviceConfigPage& e,
                                                         const JovMetaData& m, bool OSPartition) {
    int32_t state = stateOf(e.getStatus());
    // Sub-status 6 has no sub-state here, as the volume is not an array.
    const int32_t subState = subStateOf(e.getSubStatus(), false, state);
    // The size is the page's size over 2048; access is blocked when the sub-status is 5, and the
    // unique id and parity are 0.
    auto* node = new QuonBasicLogicalDrive(a, QuonAdapter::assignLogicalDriveID(a, p), state,
                                           kSingle, static_cast<int32_t>(e.getSize() >> 11), 0,
                                           e.getSubStatus() == 5, 0, true, false, p, OSPartition, 0,
                                           subState, e.getDeviceId(), e.getChannel());
    node->setNameField(m.getAlias());
    node->setStripeSize(static_cast<uint16_t>(m.getDataStripe() >> 1));
    node->setDescriptor(LinuxQuonConfigBuilder::getOSDeviceName(a, node).c_str());
    return node;
}

QuonBasicLogicalDrive* QuonBasicLogicalDrive::buildSingleDrive(QuonAdapter* a, QuonHardDrive* d,
                                                               const JovDeviceConfigPage& e) {
    const int key = a->getControllerID();
    JovMetaData m;
    {
        JovReadMetaData read(key, d->getDevicePath());
        // An unreadable image is cleared, so the name and stripe come from the cleared image.
        if (read.readFromDevice(m).GetReturnCode() != kRcSuccess) m.clear();
    }
    bool ready = false;
    {
        JovTestUnitReady tur(key, d->getDevicePath());
        // Readiness alone decides whether the drive is online or failed.
        ready = tur.isReady();
    }
    QuonBasicLogicalDrive* node = singleNode(a, d->getConfigPath(), e, m, d->getOSPartition());
    // A drive with no channel node is recorded on channel 0.
    const int32_t channelID = d->getChannel() ? d->getChannel()->getChannelID() : 0;
    // The chunk spans the whole page size from block 0, in group 0.
    node->addChild(
        new Chunk(channelID, d->getDeviceID(), 0, static_cast<int32_t>(e.getSize()), 0, 0));
    d->setArrayUniqueID(0);
    d->updateState(ready ? QuonHardDrive::kOnline : QuonHardDrive::kFailed);
    return node;
}

QuonBasicLogicalDrive* QuonBasicLogicalDrive::buildSingleWithoutDrive(
    QuonAdapter* a, const DevicePath& p, const JovDeviceConfigPage& e) {
    // Built from a default-constructed metadata object, with the OS-partition flag false.
    const JovMetaData none;
    return singleNode(a, p, e, none, false);
}

}  // namespace ubo::drovan
