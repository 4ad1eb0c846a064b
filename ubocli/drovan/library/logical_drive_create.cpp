// The creation of a logical drive: the members are checked against the
// tree, blocked, given the new array's metadata, and then the controller is
// told about the new logical device and its members.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ubocli/drovan/library/library_steps.h"
#include "ubocli/drovan/library/quon_adapter.h"
#include "ubocli/drovan/library/quon_hard_drive.h"
#include "ubocli/drovan/library/quon_logical_drive.h"
#include "ubocli/drovan/model/filter_collection.h"
#include "ubocli/drovan/transport/jov_array_commands.h"
#include "ubocli/drovan/transport/jov_config_commands.h"
#include "ubocli/drovan/transport/jov_device_commands.h"

namespace ubo::drovan {

namespace {

// Details of a refusal.
constexpr int32_t kDetailNoChunks = 1, kDetailLevel = 2, kDetailMemberCount = 3, kDetailNoDrive = 5,
                  kDetailDriveBusy = 6, kDetailDriveSmall = 7, kDetailOSPartition = 8,
                  kDetailNotReady = 9, kDetailStripe = 11, kDetailSizesDiffer = 12,
                  kDetailBlockFailed = 19;
// Step numbers of a failing command.
constexpr int32_t kStepMetadata = 20, kStepDefine = 30, kStepArray = 40;

// One row per supported RAID level gives the allowed member count, the redundancy type written
// into the metadata, and whether a stripe size is checked.
struct LevelRow {
    int32_t raidLevel;
    int minMembers, maxMembers;
    uint16_t redundancyType;
    bool striped;  // stripe size 16-128; otherwise 1
};
// Striping, mirroring, striped mirrors, single drive.
constexpr LevelRow kLevels[] = {
    {0, 2, 4, 0, true}, {1, 2, 2, 1, false}, {9, 4, 4, 1, true}, {15, 1, 1, 0, false}};
// These are the only stripe sizes accepted for a striped level.
constexpr int32_t kStripeSizes[] = {16, 32, 64, 128};
constexpr int32_t kSingle = 15, kRaid0 = 0, kRaid10 = 9;
// The alias keeps at most 15 characters, and the buffer's extra byte holds the terminator.
constexpr size_t kAliasCharacters = 15;

// The capacity is worked out from one chunk's sectors. RAID 0 gives n × sectors; for example, 3
// chunks of 1000 give 3000. RAID 10 always has 4 members, so it gives 2 × sectors. Mirror and
// single drive give sectors. The arithmetic is 32-bit and unsigned.
uint32_t totalBlocks(int32_t level, uint32_t n, uint32_t sectors) {
    if (level == kRaid0) return n * sectors;
    if (level == kRaid10) return 2 * sectors;
    return sectors;
}

// 0 → 64, 2 → 8, any other priority → 16.
uint8_t priorityCode(int32_t priority) {
    return priority == 0 ? 64 : priority == 2 ? 8 : 16;
}

// Every logical drive in the adapter's tree is scanned, and the scan stops at the first one with
// unique id `u`.
bool uniqueIDInUse(QuonAdapter* a, uint32_t u) {
    bool used = false;
    FilterCollection* lds = (new FilterCollection(a))->apply("QuonBasicLogicalDrive", false);
    for (int i = 0; i < lds->size() && !used; ++i)
        used = static_cast<QuonBasicLogicalDrive*>(lds->elementAt(i))->getUniqueID() == u;
    delete lds;
    return used;
}

// The product of two rand() draws wraps modulo 2^32.
uint32_t draw() {
    const uint32_t r1 = static_cast<uint32_t>(std::rand());
    const uint32_t r2 = static_cast<uint32_t>(std::rand());
    return r1 * r2;
}

// A fresh product of two draws until it is free and means neither "no
// array" (0) nor "global spare" (all ones), which the controller's pages and
// the spares use.
uint32_t newUniqueID(QuonAdapter* a) {
    uint32_t u = draw();
    while (u == 0 || u == 0xFFFFFFFFu || uniqueIDInUse(a, u)) u = draw();
    return u;
}

}  // namespace

// Every check runs before any drive is blocked, so a refusal leaves the drives as they were. After
// blocking, the steps are: write the metadata to each member, tell the controller about the drive
// (step 30) and its array (step 40), and optionally set the cache and initialise.
ReturnStructure QuonBasicLogicalDrive::create(QuonAdapter* a, const Addr&, LogicalDriveSpec& spec) {
    const int key = a->getControllerID();
    const std::vector<ChunkSpec>& chunks = spec.getChunks();
    const int n = static_cast<int>(chunks.size());
    if (n == 0) return refusal(kDetailNoChunks);
    const LevelRow* level = nullptr;
    for (const LevelRow& row : kLevels)
        if (row.raidLevel == spec.raidLevel) level = &row;
    if (!level) return refusal(kDetailLevel);
    if (n < level->minMembers || n > level->maxMembers) return refusal(kDetailMemberCount);
    // The first chunk sets the size that every other chunk must equal.
    const uint32_t sectors = static_cast<uint32_t>(chunks[0].getNumSectors());
    const uint32_t total = totalBlocks(spec.raidLevel, static_cast<uint32_t>(n), sectors);

    std::vector<QuonHardDrive*> members;
    for (const ChunkSpec& c : chunks) {
        if (static_cast<uint32_t>(c.getNumSectors()) != sectors) return refusal(kDetailSizesDiffer);
        RaidObject* node = a->getObject(key, kUnset, kUnset, c.getChannelID(), c.getDeviceID());
        if (!node || !node->isA("QuonHardDrive")) return refusal(kDetailNoDrive);
        auto* d = static_cast<QuonHardDrive*>(node);
        if (d->getState() != QuonHardDrive::kFree) return refusal(kDetailDriveBusy);
        if (static_cast<uint32_t>(d->getSize()) < static_cast<uint32_t>(c.getNumSectors()))
            return refusal(kDetailDriveSmall);
        if (d->getOSPartition()) return refusal(kDetailOSPartition);
        if (!unitReady(key, d->getDevicePath())) return refusal(kDetailNotReady);
        members.push_back(d);
    }
    // A bad stripe size reports the stripe size itself in the unsigned return value, not a step
    // number.
    if (level->striped) {
        bool known = false;
        for (int32_t s : kStripeSizes) known |= s == spec.stripeSize;
        if (!known) {
            ReturnStructure r = refusal(kDetailStripe);
            r.SetUnsignedReturnValue(spec.stripeSize);
            return r;
        }
    } else {
        // Non-striped levels are forced to stripe size 1, which later gives a data stripe of 0.
        spec.stripeSize = 1;
    }
    const uint8_t priority = priorityCode(spec.priority);

    // Every member is sent a block, even after one fails; then all n members are unblocked, not
    // just those whose block succeeded.
    bool blockFailed = false;
    for (QuonHardDrive* d : members)
        blockFailed |= !(blockIO(key, d->commandPath()) == ReturnStructure());
    if (blockFailed) {
        unblockMembers(a, members.data(), n);
        return refusal(kDetailBlockFailed);
    }

    JovMetaData m;
    startImage(m);
    // The buffer is zero-filled, so a name of 15 or more characters is cut to 15 and still
    // terminated.
    char alias[kAliasCharacters + 1] = {};
    std::memcpy(alias, spec.getName(), strnlen(spec.getName(), kAliasCharacters));
    m.setAlias(alias);
    m.setArrayId(newUniqueID(a));
    m.setTimestamp(nowSeconds());
    m.setTotalBlocks(total);
    m.setNumMembers(static_cast<uint16_t>(n));
    // Stripe fields hold twice the stripe size; for example, 64 gives 128. With stripe size 1, the
    // data stripe is 0 but the redundancy stripe is 2.
    const uint16_t stripe = static_cast<uint16_t>(2 * spec.stripeSize);
    m.setDataStripe(spec.stripeSize == 1 ? 0 : stripe);
    m.setIVRPriority(priority);
    m.setRedundancyStripe(stripe);
    m.setRedundancyType(level->redundancyType);
    // The member records come from the chunk specs, and the end is the last sector. For example,
    // start 0 with 1000 sectors gives end 999.
    for (int i = 0; i < n; ++i) {
        const ChunkSpec& c = chunks[static_cast<size_t>(i)];
        JovBasicStoredMember* rec = m.getMember(i);
        const uint32_t start = static_cast<uint32_t>(c.getStartSector());
        rec->setCapacity(static_cast<uint32_t>(c.getNumSectors()));
        rec->setStart(start);
        rec->setEnd(start + static_cast<uint32_t>(c.getNumSectors()) - 1);
        rec->setBusIndex(static_cast<uint16_t>(c.getChannelID()));
        rec->setDevice(static_cast<uint16_t>(c.getDeviceID()));
    }
    // The same image goes to every member, each time with that member's own index. A failed write
    // unblocks all members and reports step 20.
    for (int i = 0; i < n; ++i) {
        m.setMemberIndex(static_cast<uint16_t>(i));
        const ReturnStructure w =
            writeImage(key, members[static_cast<size_t>(i)]->getDevicePath(), m);
        if (failed(w)) {
            unblockMembers(a, members.data(), n);
            return atStep(w, kStepMetadata);
        }
    }

    DevicePath drivePath;
    ReturnStructure result;
    // A single drive is only configured, and its logical drive path is the member's own command
    // path.
    if (spec.raidLevel == kSingle) {
        JovConfigureSingleDrive configure(key, members[0]->commandPath());
        result = configure.send(true);
        if (failed(result)) {
            unblockMembers(a, members.data(), n);
            return atStep(result, kStepDefine);
        }
        drivePath = members[0]->commandPath();
    } else {
        // The define command carries the image with member index 0, not the last index written
        // above.
        m.setMemberIndex(0);
        JovDefineLogicalDevice define(key, members[0]->commandPath());
        const ReturnStructure d = define.send(m);
        if (failed(d)) {
            unblockMembers(a, members.data(), n);
            return atStep(d, kStepDefine);
        }
        // The new drive's path is the adapter's path extended by the path the define command
        // returned.
        drivePath = appendPath(a->getDevicePath(), define.getNewPath());
        ArrayDefinition def;
        def.memberCount = static_cast<uint16_t>(n);
        for (int i = 0; i < n; ++i) {
            const ChunkSpec& c = chunks[static_cast<size_t>(i)];
            const uint32_t start = static_cast<uint32_t>(c.getStartSector());
            def.members[i].path = members[static_cast<size_t>(i)]->commandPath();
            def.members[i].firstBlock = start;
            def.members[i].lastBlock = start + static_cast<uint32_t>(c.getNumSectors()) - 1;
        }
        JovDefineArray array(key, drivePath);
        result = array.send(def);
        if (failed(result)) {
            unblockMembers(a, members.data(), n);
            return atStep(result, kStepArray);
        }
        // The cache mode is set only when the adapter has the HDD cache feature and the mode is 1
        // or 2; its failure is returned with no step number.
        if (a->getFeature(QuonAdapterFeatures::kEnableHDDCache) &&
            (spec.cacheMode == 1 || spec.cacheMode == 2)) {
            JovDriveCacheSettings cache(key, drivePath, spec.cacheMode);
            const ReturnStructure c = cache.send();
            if (failed(c)) return c;
        }
    }
    // For modes 1 and 2, the new drive is blocked, initialised, and given the raw spec priority,
    // and the priority result is the one returned. The coded priority goes only into the metadata.
    if (spec.initializeMode == 1 || spec.initializeMode == 2) {
        const ReturnStructure b = blockIO(key, drivePath);
        if (failed(b)) return b;
        {
            JovInitializeArray init(key, drivePath, spec.initializeMode);
            const ReturnStructure r = init.send();
            if (failed(r)) return r;
        }
        JovSetPriority set(key, drivePath, spec.priority);
        return set.send();
    }
    // Otherwise the result of the configure or array-define command is returned.
    return result;
}

}  // namespace ubo::drovan
