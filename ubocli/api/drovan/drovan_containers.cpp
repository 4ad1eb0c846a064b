// The containers of a Drovan adapter as the storage API reports them: a
// logical drive with its member chunks becomes a container record, and the
// container list walks the logical drives in collection order.
#include <memory>
#include <new>

#include "ubocli/api/drovan/drovan_internal.h"
#include "ubocli/drovan/library/quon_adapter.h"
#include "ubocli/drovan/library/quon_hard_drive.h"
#include "ubocli/drovan/library/quon_logical_drive.h"
#include "ubocli/drovan/model/progress.h"

namespace ubo {

using namespace drovan;

namespace {

// ORV_CONTAINER_INFO offsets. The I/O delay word carries the task's
// priority as a delay. A logical drive keeps no creation facts: the word at
// 80, the creation serial of other adapters, carries the task-running flag,
// and the record's own task-running word (192) stays 0.
namespace ci {
// Byte offsets into the record. The label takes the 16 bytes from 12 to 27, ending at kType (28),
// and byte 27 is then zeroed, so at most 15 label characters show. The six links sit 12 bytes
// apart (104, 116, ..., 164) and member i starts at 476 + 28 * i.
constexpr size_t kNumber = 0, kUid = 4, kLabel = 12, kLabelEnd = 27, kType = 28, kMirrorState = 36,
                 kUsage = 40, kDead = 44, kBlocked = 52, kDriveLetter = 56, kHostDisk = 60,
                 kPrimary = 64, kSize = 68, kIoDelay = 76, kTaskRunning = 80, kChunk = 96,
                 kLinks = 104, kLinkStep = 12, kLinkCount = 6, kMinusOne1 = 180, kMinusOne2 = 196,
                 kMinusOne3 = 224, kMask = 208, kUnprotected = 236, kMembers = 260,
                 kDeviceName = 420, kDeviceNameEnd = 470, kFirstMember = 476, kMemberBytes = 28;
}  // namespace ci
// The second format.
constexpr size_t kInfo2Dead = 476, kInfo2FirstMember = 496;
// A scratch record this size holds (4060 - 476) / 28 = 128 members before fillInfo answers buffer
// too small.
constexpr size_t kInfo2Scratch = 4060;

constexpr uint32_t kUsageOsPartition = 4, kUsageDead = 3;
constexpr uint64_t kMemberOffset = 65536;
constexpr uint64_t kMegabyte = 1048576;

// A chunk whose drive is not found still takes a record: kind 1, bus, target and lun 0xFF, offset
// and size 0. A found drive's size is its sector count read as an unsigned 32-bit value times 512,
// so 2048 sectors give 1048576 bytes.
void fillMember(const DROVAN_HANDLE& h, uint32_t busKind, Chunk* chunk, uint8_t* m) {
    QuonHardDrive* drive = DrovanHardDriveAt(h, chunk->getChannelID(), chunk->getDeviceID());
    std::memset(m, 0, ci::kMemberBytes);
    put32(m, 0, drive ? DrovanDeviceKind(busKind) : 1);
    m[4] = drive ? static_cast<uint8_t>(chunk->getChannelID()) : 0xFF;
    m[5] = drive ? static_cast<uint8_t>(chunk->getDeviceID()) : 0xFF;
    m[6] = drive ? 0 : 0xFF;
    put64(m, 12, drive ? kMemberOffset : 0);
    put64(m, 20,
          drive ? static_cast<uint64_t>(static_cast<uint32_t>(chunk->getNumSectors())) * 512 : 0);
}

// The drive with the smallest container number (compared unsigned, so a
// drive without a number comes last), or the next above `after`.
QuonBasicLogicalDrive* nextDrive(const DROVAN_HANDLE& h, QuonAdapter* adapter,
                                 const ORV_CONTAINER_ID* after) {
    // Example: numbers 0, 2, 5 and one drive without a number; with `after` at 2 the answer is 5,
    // and with `after` at 5 it is null, so the walk ends with kDvnNoNextContainer.
    QuonBasicLogicalDrive* best = nullptr;
    uint32_t bestNumber = 0;
    for (QuonBasicLogicalDrive* ld : DrovanLogicalDrives(adapter)) {
        const uint32_t n = static_cast<uint32_t>(DrovanContainerNumber(h, ld));
        if (after != nullptr) {
            if (n == UINT32_MAX || n <= after->number) continue;
            if (best == nullptr || n < bestNumber) best = ld, bestNumber = n;
        } else if (best == nullptr || n < bestNumber) {
            best = ld, bestNumber = n;
        }
    }
    return best;
}

// The record of one logical drive (the first 504 bytes are zeroed first).
ORV_STATUS fillInfo(const DROVAN_HANDLE& h, QuonAdapter* adapter, QuonBasicLogicalDrive* ld,
                    uint8_t* b, uint32_t size) {
    // A drive without a number is written as UINT32_MAX.
    put32(b, ci::kNumber, static_cast<uint32_t>(DrovanContainerNumber(h, ld)));
    put32(b, ci::kUid, DrovanDriveKey(ld));
    std::memcpy(b + ci::kLabel, ld->getName(), 16);
    b[ci::kLabelEnd] = 0;
    const int32_t level = ld->getRaidLevel();
    const bool mirror = level == kLevelMirror, stripe = level == kLevelStripe;
    put32(b, ci::kType, DrovanContainerType(level));
    if (mirror) put32(b, ci::kMirrorState, DrovanMirrorState(ld->getState()));
    put32(b, ci::kUsage, ld->getOSPartition() ? kUsageOsPartition : 0);
    put32(b, ci::kBlocked, ld->getBlockedAccess() ? 1 : 0);
    b[ci::kDriveLetter] = '?';
    put32(b, ci::kHostDisk, UINT32_MAX);
    put32(b, ci::kPrimary, 1);
    // Data space is in megabytes: 500 gives 524288000 bytes.
    put64(b, ci::kSize,
          static_cast<uint64_t>(static_cast<uint32_t>(ld->getDataSpace())) * kMegabyte);
    Progress p;
    const ORV_STATUS st = DrovanReadProgress(ld, p);
    // A failed progress read leaves only the fields written so far; the caller zeroed the record
    // before.
    if (st != ORV_STS_OK) return st;
    const bool running = p.getStatus() == kProgressRunning;
    // UINT32_MAX when the drive has no task.
    put32(b, ci::kIoDelay, p.getType() != 0 ? DrovanDelayOfPriority(p.getPriority()) : UINT32_MAX);
    put32(b, ci::kTaskRunning, running ? 1 : 0);
    // Stripe size times 1024: 64 gives 65536.
    if (stripe) put32(b, ci::kChunk, static_cast<uint32_t>(ld->getStripeSize()) * 1024);
    for (size_t i = 0; i < ci::kLinkCount; ++i)
        put32(b, ci::kLinks + i * ci::kLinkStep, UINT32_MAX);
    put32(b, ci::kMinusOne1, UINT32_MAX);
    put32(b, ci::kMinusOne2, UINT32_MAX);
    put32(b, ci::kMinusOne3, UINT32_MAX);
    put32(b, ci::kMask, 0xFFFFFF);
    if (mirror) put32(b, ci::kUnprotected, ld->getState() == kDriveFailed ? 0 : 1);
    // Up to 50 descriptor bytes fill 420 to 469, and byte 470 ends the string even when all 50
    // were used.
    std::strncpy(reinterpret_cast<char*>(b + ci::kDeviceName), ld->getDescriptor(), 50);
    b[ci::kDeviceNameEnd] = 0;

    const std::vector<Chunk*> chunks = DrovanChunks(ld);
    // The member count is written before the size check, so a record that is too small still tells
    // how many members there are. Example: three chunks need 476 + 3 * 28 = 560 bytes.
    put32(b, ci::kMembers, static_cast<uint32_t>(chunks.size()));
    if (size < ci::kFirstMember + ci::kMemberBytes * chunks.size()) return ORV_STS_BUFFER_TOO_SMALL;
    const uint32_t busKind = DrovanBusKind(adapter);
    uint32_t lost = 0;
    for (size_t i = 0; i < chunks.size(); ++i) {
        uint8_t* m = b + ci::kFirstMember + ci::kMemberBytes * i;
        fillMember(h, busKind, chunks[i], m);
        QuonHardDrive* d =
            DrovanHardDriveAt(h, chunks[i]->getChannelID(), chunks[i]->getDeviceID());
        // A member is lost when its drive is missing or failed.
        if (d == nullptr || d->getState() == kDriveFailed) ++lost;
    }
    // Example: a stripe of two drives with one failed is dead; a mirror needs two members lost,
    // and its state 1 does not count while its task runs.
    const bool dead = (ld->getState() == 1 && !(mirror && running)) || (mirror && lost == 2) ||
                      (stripe && lost >= 1);
    if (dead) {
        put32(b, ci::kUsage, kUsageDead);
        put32(b, ci::kDead, 1);
    }
    return ORV_STS_OK;
}

ORV_STATUS containerInfo(DROVAN_HANDLE& h, uint32_t next, const ORV_CONTAINER_ID* q, uint8_t* b,
                         uint32_t size) {
    std::memset(b, 0, kDrovanContainerInfoBytes);
    QuonAdapter* adapter = DrovanFindAdapterToList(h);
    if (adapter == nullptr) return DrovanMissing(h, ORV_STS_NOT_FOUND);
    QuonBasicLogicalDrive* ld = nullptr;
    // Without `next`, the record of the numbered container; with it, the one above the cursor, or
    // the lowest when the cursor is null.
    if (!next) {
        if (q == nullptr) return kDvnBadParameter;
        ld = DrovanFindContainer(h, q->number);
        if (ld == nullptr) return DrovanMissing(h, kDvnNoContainer);
    } else {
        ld = nextDrive(h, adapter, q);
        if (ld == nullptr) return kDvnNoNextContainer;
    }
    return fillInfo(h, adapter, ld, b, size);
}

}  // namespace

ORV_STATUS Drovan_GetContainerInfo(DROVAN_HANDLE* h, uint16_t /*number*/, uint32_t next,
                                   const ORV_CONTAINER_ID* id, void* buffer, uint32_t size) {
    if (h == nullptr) return ORV_STS_NOT_FOUND;
    if (size < kDrovanContainerInfoBytes) return ORV_STS_BUFFER_TOO_SMALL;
    DrovanLock lock;
    return containerInfo(*h, next, id, static_cast<uint8_t*>(buffer), size);
}

ORV_STATUS Drovan_GetContainerInfo2(DROVAN_HANDLE* h, uint16_t /*number*/, uint32_t next,
                                    const ORV_CONTAINER_ID* id, void* buffer, uint32_t size) {
    if (h == nullptr) return ORV_STS_NOT_FOUND;
    if (size < kDrovanContainerInfo2Bytes) return ORV_STS_BUFFER_TOO_SMALL;
    DrovanLock lock;
    // The full first-format record is built in a zeroed scratch buffer and then laid out again, so
    // the caller's buffer only has to hold the second format.
    std::unique_ptr<uint8_t[]> first(new (std::nothrow) uint8_t[kInfo2Scratch]());
    if (!first) return ORV_STS_OUT_OF_MEMORY;
    ORV_STATUS st = containerInfo(*h, next, id, first.get(), kInfo2Scratch);
    if (st != ORV_STS_OK) return st;
    const uint32_t members = get32(first.get(), ci::kMembers);
    // Example: two members need 496 + 56 = 552 bytes.
    if (size < kInfo2FirstMember + ci::kMemberBytes * members) return ORV_STS_BUFFER_TOO_SMALL;
    auto* out = static_cast<uint8_t*>(buffer);
    std::memcpy(out, first.get(), ci::kFirstMember);
    // The first 476 bytes are copied unchanged; the dead flag moves to 476, bytes 480 to 495 are
    // zeroed and the members start at 496.
    put32(out, kInfo2Dead, get32(first.get(), ci::kDead));
    std::memset(out + kInfo2Dead + 4, 0, 16);
    std::memcpy(out + kInfo2FirstMember, first.get() + ci::kFirstMember,
                ci::kMemberBytes * members);
    return ORV_STS_OK;
}

// Containers are listed in collection order, not by number; `size` is in bytes.
ORV_STATUS Drovan_GetContainerList(DROVAN_HANDLE* h, uint32_t* word, uint32_t size, uint32_t* count,
                                   ORV_CONTAINER_ID* ids) {
    if (h == nullptr) return ORV_STS_NOT_FOUND;
    if (word != nullptr) *word = 0;
    DrovanLock lock;
    *count = 0;
    QuonAdapter* adapter = DrovanFindAdapterToList(*h);
    if (adapter == nullptr) return DrovanMissing(h, ORV_STS_NOT_FOUND);
    for (QuonBasicLogicalDrive* ld : DrovanLogicalDrives(adapter)) {
        // When full, the answer is buffer too small, with *count holding the ids already written.
        if (*count >= size / sizeof(ORV_CONTAINER_ID)) return ORV_STS_BUFFER_TOO_SMALL;
        if (ld == nullptr) return ORV_STS_GENERAL_FAILURE;
        DrovanFillContainerId(*h, ld, ids[*count]);
        ++*count;
    }
    return ORV_STS_OK;
}

}  // namespace ubo
