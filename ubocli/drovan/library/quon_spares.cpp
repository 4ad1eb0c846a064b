// The spare operations of a Drovan hard drive. A controller knows a spare by
// the metadata on the drive and by the spare command; a dedicated spare is
// also described in the member record that follows the array's members, and
// a replacement takes over the record of the missing member.
#include <vector>

#include "ubocli/drovan/library/library_steps.h"
#include "ubocli/drovan/library/quon_adapter.h"
#include "ubocli/drovan/library/quon_hard_drive.h"
#include "ubocli/drovan/library/quon_logical_drive.h"
#include "ubocli/drovan/model/filter_collection.h"
#include "ubocli/drovan/transport/jov_array_commands.h"
#include "ubocli/drovan/transport/jov_config_commands.h"

namespace ubo::drovan {

namespace {

// Adapter limits.
constexpr int32_t kLimitGlobalSpares = 10, kLimitSparesPerArray = 11;
// Details of a refusal.
constexpr int32_t kDetailNoMatch = 5, kDetailTooSmall = 7, kDetailOSPartition = 8,
                  kDetailNotReady = 9, kDetailNoMetadata = 14, kDetailHasSpare = 15,
                  kDetailNotTheSpare = 16, kDetailNotOneMissing = 17,
                  // The image leaves no member record for the spare, names
                  // more members than it holds, or has no intact member whose
                  // extent a replacement could take.
    kDetailNoRecord = 18;
// Stored as a global spare's array id (as unsigned in the metadata) and matched against the
// drives' array unique ids when counting global spares.
constexpr int32_t kGlobalSpareID = -1;
// Member-record states.
constexpr uint16_t kRecordGood = 0, kRecordFailed = 1, kRecordMissing = 2;
// Set in the metadata of the drive that becomes the spare.
constexpr uint8_t kSpareFlag = 1;
constexpr const char* kGlobalSpareAlias = "GlobalSpare";

// The member drives of the logical drive, in chunk order.
std::vector<QuonHardDrive*> membersOf(QuonBasicLogicalDrive* ld) {
    // Devices that are not QuonHardDrive nodes are dropped; the order is that of
    // getPhysicalDevices.
    std::vector<RaidObject*> nodes;
    ld->getPhysicalDevices(nodes);
    std::vector<QuonHardDrive*> out;
    for (RaidObject* n : nodes)
        if (n->isA("QuonHardDrive")) out.push_back(static_cast<QuonHardDrive*>(n));
    return out;
}

QuonHardDrive* memberNamed(const std::vector<QuonHardDrive*>& members, JovBasicStoredMember* rec) {
    // The first member that recordNames matches with the record, or null.
    for (QuonHardDrive* d : members)
        if (recordNames(rec, d)) return d;
    return nullptr;
}

// Members that do not answer are failed as far as the tree is concerned.
void markUnready(int key, const std::vector<QuonHardDrive*>& members) {
    // Marks the tree's drives failed, with no metadata written here; markRecords later turns such
    // drives into failed records.
    for (QuonHardDrive* d : members)
        if (!unitReady(key, d->getDevicePath())) d->updateState(QuonHardDrive::kFailed);
}

// Every member record before k names one of the members; the drive of each
// in `out`.
bool matchRecords(JovMetaData& r, int k, const std::vector<QuonHardDrive*>& members,
                  std::vector<QuonHardDrive*>& out) {
    // On a false answer, out holds the drives matched so far; a k of 0 answers true with out
    // empty.
    out.clear();
    for (int i = 0; i < k; ++i) {
        QuonHardDrive* d = memberNamed(members, r.getMember(i));
        if (!d) return false;
        out.push_back(d);
    }
    return true;
}

// Record states as the members stand: unusable drives are marked failed.
void markRecords(JovMetaData& r, const std::vector<QuonHardDrive*>& drives) {
    // Drive i maps to record i: a failed or hot-spare drive gets a failed record, and every other
    // state gets a good one.
    for (size_t i = 0; i < drives.size(); ++i) {
        const int32_t s = drives[i]->getState();
        r.getMember(static_cast<int>(i))
            ->setState(s == QuonHardDrive::kFailed || s == QuonHardDrive::kHotSpare ? kRecordFailed
                                                                                    : kRecordGood);
    }
}

// Writes the image to every member whose record is not failed; the first
// failure, with its step (base + member index).
ReturnStructure writeMembers(int key, JovMetaData& r, const std::vector<QuonHardDrive*>& drives,
                             int32_t stepBase) {
    // Each copy carries its own member index. Writing stops at the first failure, leaving earlier
    // members written, and that failure's step is base plus index, e.g. 20 + 2 = 22.
    for (size_t i = 0; i < drives.size(); ++i) {
        if (r.getMember(static_cast<int>(i))->getState() == kRecordFailed) continue;
        r.setMemberIndex(static_cast<uint16_t>(i));
        const ReturnStructure w = writeImage(key, drives[i]->getDevicePath(), r);
        if (failed(w)) return atStep(w, stepBase + static_cast<int32_t>(i));
    }
    return ReturnStructure(kRcSuccess);
}

}  // namespace

// Checks, in order, the adapter's global-spare limit, the count of global spares already in the
// tree, the OS partition and readiness. IO is then blocked (step 1), the spare image written (step
// 2) and the spare command's answer returned as it stands.
ReturnStructure QuonHardDrive::createGlobalSpare() {
    Adapter* a = getAdapter();
    const int key = a->getControllerID();
    // A limit of 0 means the adapter offers no global spares.
    const uint32_t limit = static_cast<uint32_t>(a->getLimit(kLimitGlobalSpares));
    if (limit == 0) return ReturnStructure(kRcNotProvided);
    uint32_t spares = 0;
    // The collection is deleted right after counting, before any later return.
    FilterCollection* drives = (new FilterCollection(a))->apply("QuonHardDrive", false);
    for (int i = 0; i < drives->size(); ++i) {
        auto* d = static_cast<QuonHardDrive*>(drives->elementAt(i));
        if (d->getState() == kHotSpare && d->getArrayUniqueID() == kGlobalSpareID) ++spares;
    }
    delete drives;
    // With a limit of 4 and four global spares present, a fifth is refused.
    if (spares >= limit) return ReturnStructure(kRcTooManySpares);
    if (getOSPartition()) return refusal(kDetailOSPartition);
    if (!unitReady(key, devicePath_)) return refusal(kDetailNotReady);
    const ReturnStructure b = blockIO(key, commandPath());
    if (failed(b)) return atStep(b, 1);
    JovMetaData m;
    startImage(m);
    m.setSpareFlag(kSpareFlag);
    m.setAlias(kGlobalSpareAlias);
    m.setArrayId(static_cast<uint32_t>(kGlobalSpareID));
    // The size, narrowed to 32 bits, serves as the image's total blocks and is passed to
    // describeDrive for member 0.
    const uint32_t size = static_cast<uint32_t>(getSize());
    m.setTotalBlocks(size);
    describeDrive(m.getMember(0), this, size);
    const ReturnStructure w = writeImage(key, devicePath_, m);
    if (failed(w)) return atStep(w, 2);
    JovCreateSpare create(key, commandPath());
    return create.send(m);
}

// The image is wiped (step 2) before the spare command is sent; the command's answer is returned
// as it stands.
ReturnStructure QuonHardDrive::deleteGlobalSpare() {
    Adapter* a = getAdapter();
    const int key = a->getControllerID();
    if (a->getLimit(kLimitGlobalSpares) == 0) return ReturnStructure(kRcNotProvided);
    if (!unitReady(key, devicePath_)) return refusal(kDetailNotReady);
    const ReturnStructure w = wipeImage(key, devicePath_);
    if (failed(w)) return atStep(w, 2);
    JovDeleteSpare del(key, commandPath());
    return del.send();
}

// Refuses, in order, when the adapter allows no per-array spares, the array's metadata is
// unreadable, the array already has a spare, any member is larger than this drive, this drive
// holds the OS partition, or it is not ready. Unready members are marked failed before the records
// are matched.
ReturnStructure QuonHardDrive::createDedicatedSpare(QuonBasicLogicalDrive* ld) {
    Adapter* a = getAdapter();
    const int key = a->getControllerID();
    const std::vector<QuonHardDrive*> members = membersOf(ld);
    if (a->getLimit(kLimitSparesPerArray) == 0) return ReturnStructure(kRcNotProvided);
    JovMetaData r;
    {
        JovReadMetaData read(key, ld->getPath());
        if (failed(read.readFromArray(r))) return refusal(kDetailNoMetadata);
    }
    if (r.getSpareFlag()) return refusal(kDetailHasSpare);
    // Sizes compare as unsigned 32-bit values: members of 1000 blocks refuse a 900-block drive.
    for (QuonHardDrive* d : members)
        if (static_cast<uint32_t>(d->getSize()) > static_cast<uint32_t>(getSize()))
            return refusal(kDetailTooSmall);
    if (getOSPartition()) return refusal(kDetailOSPartition);
    markUnready(key, members);
    if (!unitReady(key, devicePath_)) return refusal(kDetailNotReady);
    // The spare is described in the record after the members: an array of
    // four members leaves none.
    const int k = r.getNumMembers();
    if (k >= kMemberRecords) return refusal(kDetailNoRecord);
    std::vector<QuonHardDrive*> drives;
    // Every record before k has to name a member; drives then lists those members in record order.
    if (!matchRecords(r, k, members, drives)) return refusal(kDetailNoMatch);
    const ReturnStructure b = blockIO(key, commandPath());
    if (failed(b)) return atStep(b, 1);
    // The members' copies carry the new time, a spare count one higher, the current record states
    // and the spare's description in record k.
    r.setTimestamp(nowSeconds());
    r.setSpareCnt(static_cast<uint8_t>(r.getSpareCnt() + 1));
    markRecords(r, drives);
    describeDrive(r.getMember(k), this, static_cast<uint32_t>(getSize()));
    // A member's write failure returns its step (20 + index) before this drive's copy or the spare
    // command, so some members may already carry the new image.
    const ReturnStructure w = writeMembers(key, r, drives, 20);
    if (failed(w)) return w;
    r.setMemberIndex(static_cast<uint16_t>(k));
    // The spare flag is set only after the members are written. Their copies keep the flag clear
    // as it was read, and only this drive's copy, with member index k, carries it.
    r.setSpareFlag(kSpareFlag);
    const ReturnStructure own = writeImage(key, devicePath_, r);
    // Step 30; the spare command then gets the same image, and its answer is returned.
    if (failed(own)) return atStep(own, 30);
    JovCreateSpare create(key, commandPath());
    return create.send(r);
}

// The array is the first logical drive whose unique id equals this drive's array unique id.
ReturnStructure QuonHardDrive::deleteDedicatedSpare() {
    Adapter* a = getAdapter();
    const int key = a->getControllerID();
    if (a->getLimit(kLimitSparesPerArray) == 0) return ReturnStructure(kRcNotProvided);
    QuonBasicLogicalDrive* ld = nullptr;
    FilterCollection* lds = (new FilterCollection(a))->apply("QuonBasicLogicalDrive", false);
    for (int i = 0; i < lds->size() && !ld; ++i) {
        auto* l = static_cast<QuonBasicLogicalDrive*>(lds->elementAt(i));
        if (l->getUniqueID() == static_cast<uint32_t>(arrayUniqueID_)) ld = l;
    }
    delete lds;
    // With no such array, the spare command is sent (step 1) and the image wiped when the drive is
    // ready (step 2); an unready drive keeps its image.
    if (!ld) {
        JovDeleteSpare del(key, commandPath());
        const ReturnStructure d = del.send();
        if (failed(d)) return atStep(d, 1);
        if (unitReady(key, devicePath_)) {
            const ReturnStructure w = wipeImage(key, devicePath_);
            if (failed(w)) return atStep(w, 2);
        }
        return ReturnStructure(kRcSuccess);
    }
    const std::vector<QuonHardDrive*> members = membersOf(ld);
    JovMetaData r, own;
    {
        JovReadMetaData read(key, ld->getPath());
        if (failed(read.readFromArray(r))) return refusal(kDetailNoMetadata);
    }
    // kDetailNotTheSpare carries 1 when the array counts no spare, 2 when this drive's image lacks
    // the spare flag, and 3 when the image names another array.
    if (r.getSpareCnt() == 0) return refusal(kDetailNotTheSpare, 1);
    {
        JovReadMetaData read(key, devicePath_);
        if (failed(read.readFromDevice(own))) return refusal(kDetailNoMetadata);
    }
    if (!own.getSpareFlag()) return refusal(kDetailNotTheSpare, 2);
    if (own.getArrayId() != static_cast<uint32_t>(arrayUniqueID_))
        return refusal(kDetailNotTheSpare, 3);
    markUnready(key, members);
    const int k = r.getNumMembers();
    if (k >= kMemberRecords) return refusal(kDetailNoRecord);
    std::vector<QuonHardDrive*> drives;
    if (!matchRecords(r, k, members, drives)) return refusal(kDetailNoMatch, 1);
    // Record k, after the members, must describe this drive.
    if (!recordNames(r.getMember(k), this)) return refusal(kDetailNoMatch, 2);
    {
        // The controller drops the spare before its image is wiped and before the members are
        // rewritten.
        JovDeleteSpare del(key, commandPath());
        const ReturnStructure d = del.send();
        if (failed(d)) return atStep(d, 3);
    }
    if (unitReady(key, devicePath_)) {
        const ReturnStructure w = wipeImage(key, devicePath_);
        if (failed(w)) return atStep(w, 4);
    }
    r.setTimestamp(nowSeconds());
    // The count drops by one, the records are re-marked and record k is cleared. The members are
    // then written with steps from 10; this drive is not among them and is not rewritten.
    r.setSpareCnt(static_cast<uint8_t>(r.getSpareCnt() - 1));
    markRecords(r, drives);
    JovBasicStoredMember* spare = r.getMember(k);
    spare->setState(0);
    spare->setPhysType(0);
    spare->setCapacity(0);
    spare->setStart(0);
    spare->setEnd(0);
    spare->setBusIndex(0);
    spare->setDevice(0);
    return writeMembers(key, r, drives, 10);
}

ReturnStructure QuonHardDrive::replaceMissingMember(QuonBasicLogicalDrive* ld) {
    Adapter* a = getAdapter();
    const int key = a->getControllerID();
    const std::vector<QuonHardDrive*> members = membersOf(ld);
    // Refused only when the adapter allows neither kind of spare.
    if (a->getLimit(kLimitSparesPerArray) == 0 && a->getLimit(kLimitGlobalSpares) == 0)
        return ReturnStructure(kRcNotProvided);
    JovMetaData r;
    {
        JovReadMetaData read(key, ld->getPath());
        if (failed(read.readFromArray(r))) return refusal(kDetailNoMetadata);
    }
    if (getOSPartition()) return refusal(kDetailOSPartition);
    if (!unitReady(key, devicePath_)) return refusal(kDetailNotReady);
    const int k = r.getNumMembers();
    // No extra record is needed here, unlike in the spare operations, so k may equal
    // kMemberRecords.
    if (k > kMemberRecords) return refusal(kDetailNoRecord);
    std::vector<QuonHardDrive*> drives;
    int missing = 0, m = -1, good = -1;
    // Failed and missing records are counted, the last such index is kept in m, and this drive
    // takes their place in drives. Every other record has to name a member, and good ends as the
    // index of the last good record.
    for (int i = 0; i < k; ++i) {
        JovBasicStoredMember* rec = r.getMember(i);
        if (rec->getState() == kRecordFailed || rec->getState() == kRecordMissing) {
            ++missing;
            m = i;
            drives.push_back(this);
            continue;
        }
        QuonHardDrive* d = memberNamed(members, rec);
        if (!d) return refusal(kDetailNoMatch);
        drives.push_back(d);
        if (rec->getState() == kRecordGood) good = i;
    }
    // Exactly one failed or missing record is accepted; none, or two or more, are refused.
    if (missing != 1) return refusal(kDetailNotOneMissing);
    // The replacement's extent is copied from an intact member.
    if (good < 0) return refusal(kDetailNoRecord);
    JovBasicStoredMember* g = r.getMember(good);
    // The extent is end minus start of that intact record: start 100 and end 1099 give 999, sent
    // as blocks 0 to 999. The drive must not be smaller than that value.
    const uint32_t e = g->getEnd() - g->getStart();
    if (static_cast<uint32_t>(getSize()) < e) return refusal(kDetailTooSmall);
    const DevicePath memberPath = appendPath(ld->getPath(), DevicePath{static_cast<uint8_t>(m)});
    {
        MemberExtent extent;
        extent.path = commandPath();
        extent.firstBlock = 0;
        extent.lastBlock = e;
        // The change-drive command goes to the missing member's path; its failure returns as it
        // stands, before any metadata is written.
        JovChangeDrive change(key, memberPath);
        const ReturnStructure c = change.send(extent);
        if (failed(c)) return c;
    }
    const uint32_t now = nowSeconds();
    // The image is reset for the new member: no spare, no checkpoint or verify date, a recreate
    // date of now and a spare count of 0.
    r.setSpareFlag(0);
    r.setTimestamp(now);
    r.setCheckpointLba(0);
    r.setVerifyDate(0);
    r.setRecreateDate(now);
    r.setMemberIndex(0);
    r.setSpareCnt(0);
    describeDrive(r.getMember(m), this, e);
    // Record m describes this drive with extent e and is marked failed.
    r.getMember(m)->setState(kRecordFailed);
    // Every member, this drive at index m included, is written whatever its record state; any
    // failure reports step 10.
    for (int i = 0; i < k; ++i) {
        r.setMemberIndex(static_cast<uint16_t>(i));
        const ReturnStructure w =
            writeImage(key, drives[static_cast<size_t>(i)]->getDevicePath(), r);
        if (failed(w)) return atStep(w, 10);
    }
    // The recreate command goes to the member's path, and its answer is returned.
    JovRecreateDevice recreate(key, memberPath);
    return recreate.send();
}

}  // namespace ubo::drovan
