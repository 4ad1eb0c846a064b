// The metadata export and import: the images of every array member and
// spare of one controller in one self-describing block, and back.
#include <cstring>
#include <vector>

#include "ubocli/drovan/library/library_steps.h"
#include "ubocli/drovan/library/quon_adapter.h"
#include "ubocli/drovan/library/quon_hard_drive.h"
#include "ubocli/drovan/model/filter_collection.h"
#include "ubocli/drovan/transport/jov_config_commands.h"
#include "ubocli/drovan/transport/wire.h"

namespace ubo::drovan {

namespace {

// Block header: signature, header size, version, entry count, total length.
constexpr uint8_t kBlockSignature[4] = {'Q', 'U', 'O', 'N'};
// The header takes a fixed, zero-filled 1024 bytes with its fields at the offsets below, and the
// first entry starts right after it.
constexpr uint32_t kHeaderSize = 1024, kBlockVersion = 1;
constexpr int kHdrSignature = 0, kHdrSize = 4, kHdrVersion = 8, kHdrCount = 12, kHdrTotal = 16;
// Entry: type, path length, metadata length, path, metadata.
constexpr uint32_t kEntryHead = 12, kPathLength = 52, kMetaLength = kMetaDataSize;
constexpr uint32_t kEntrySize = kEntryHead + kPathLength + kMetaLength;  // 292
// A failure entry carries nothing to write, but on import its presence alone makes the result
// kRcNotWritten.
constexpr uint32_t kTypeMetadata = 0, kTypeFailure = 1;
constexpr int32_t kRcTooShort = -3;
constexpr int32_t kDetailBadBlock = 21;
// Marks an image that belongs to an array or spare.
constexpr char kArraySignature[] = "TELMORA ARRAY";

// The pointers are copied out so the filter collection is freed here and callers just walk a
// vector.
std::vector<QuonHardDrive*> drivesOf(QuonAdapter* a) {
    std::vector<QuonHardDrive*> out;
    FilterCollection* drives = (new FilterCollection(a))->apply("QuonHardDrive", false);
    for (int i = 0; i < drives->size(); ++i)
        out.push_back(static_cast<QuonHardDrive*>(drives->elementAt(i)));
    delete drives;
    return out;
}

}  // namespace

// The block is built locally and copied out only if `out` holds all of it; otherwise kRcTooShort
// returns with `out` untouched. Drives not ready, unreadable, or whose image lacks the array
// signature add no entry. Two qualifying drives give count 2 and total 1024+2*292=1608 bytes.
ReturnStructure QuonAdapter::exportMetaData(ByteBuffer& out) {
    const int key = getControllerID();
    std::vector<uint8_t> block(kHeaderSize, 0);
    std::memcpy(block.data() + kHdrSignature, kBlockSignature, sizeof kBlockSignature);
    wire::put32(block.data() + kHdrSize, kHeaderSize);
    wire::put32(block.data() + kHdrVersion, kBlockVersion);
    uint32_t count = 0;
    for (QuonHardDrive* d : drivesOf(this)) {
        if (!unitReady(key, d->getDevicePath())) continue;
        JovMetaData m;
        {
            JovReadMetaData read(key, d->getDevicePath());
            if (failed(read.readFromDevice(m))) continue;
        }
        // Subtracting one from sizeof leaves the literal's terminating NUL out of the comparison.
        if (std::memcmp(m.getSignature(), kArraySignature, sizeof kArraySignature - 1) != 0)
            continue;
        const size_t at = block.size();
        block.resize(at + kEntrySize, 0);
        uint8_t* e = block.data() + at;
        wire::put32(e, kTypeMetadata);
        wire::put32(e + 4, kPathLength);
        wire::put32(e + 8, kMetaLength);
        d->getDevicePath().toBytes(e + kEntryHead);
        m.copyTo(e + kEntryHead + kPathLength);
        ++count;
    }
    const uint32_t total = static_cast<uint32_t>(block.size());
    wire::put32(block.data() + kHdrCount, count);
    wire::put32(block.data() + kHdrTotal, total);
    // A negative buffer length counts as too short.
    if (out.getLength() < 0 || static_cast<uint32_t>(out.getLength()) < total)
        return ReturnStructure(kRcTooShort);
    std::memcpy(out.getData(), block.data(), total);
    return ReturnStructure(kRcSuccess);
}

ReturnStructure QuonAdapter::importMetaData(ByteBuffer& in) {
    const uint32_t length = in.getLength() > 0 ? static_cast<uint32_t>(in.getLength()) : 0;
    const uint8_t* b = in.getData();
    // A zero or negative length becomes 0 and fails here, as does a block too short for the header
    // and four more bytes.
    if (length < kHeaderSize + 4 || std::memcmp(b, kBlockSignature, sizeof kBlockSignature) != 0)
        return refusal(kDetailBadBlock);
    const uint32_t count = wire::le32(b + kHdrCount);
    // An empty block succeeds without touching any drive.
    if (count == 0) return ReturnStructure(kRcSuccess);
    // Every entry, with the lengths it gives, must lie inside the buffer
    // before anything is written.
    uint64_t at = kHeaderSize;
    // Offsets are 64-bit so the sum of two 32-bit lengths cannot wrap, and each step checks that
    // the entry fits before advancing, so length-at never drops below zero.
    for (uint32_t i = 0; i < count; ++i) {
        if (length - at < kEntryHead) return refusal(kDetailBadBlock);
        const uint64_t body = uint64_t{wire::le32(b + at + 4)} + wire::le32(b + at + 8);
        if (length - at - kEntryHead < body) return refusal(kDetailBadBlock);
        at += kEntryHead + body;
    }
    const int key = getControllerID();
    const std::vector<QuonHardDrive*> drives = drivesOf(this);
    bool failure = false;
    at = kHeaderSize;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = b + at;
        const uint32_t type = wire::le32(e);
        const uint32_t pathLength = wire::le32(e + 4), metaLength = wire::le32(e + 8);
        // The offset moves on before any skip below, so a passed-over entry still leads to the
        // next one.
        at += uint64_t{kEntryHead} + pathLength + metaLength;
        if (type == kTypeFailure) failure = true;
        // An entry of another kind, or whose path or image is not of the
        // lengths these have, is passed over.
        if (type != kTypeMetadata || pathLength != kPathLength || metaLength != kMetaLength)
            continue;
        const DevicePath path = DevicePath::fromBytes(e + kEntryHead);
        QuonHardDrive* target = nullptr;
        // If more than one drive has the path, the last one matched is written.
        for (QuonHardDrive* d : drives)
            if (samePath(d->getDevicePath(), path)) target = d;
        // An image for a path with no drive here is skipped without counting as a failure, while
        // an unready drive does count.
        if (!target) continue;
        if (!unitReady(key, target->getDevicePath())) {
            failure = true;
            continue;
        }
        JovMetaData m(e + kEntryHead + kPathLength);
        if (failed(writeImage(key, target->getDevicePath(), m))) failure = true;
    }
    // Writes go on past a failure, so every entry that could be written was; the single result
    // only says whether anything fell short.
    return ReturnStructure(failure ? kRcNotWritten : kRcSuccess);
}

}  // namespace ubo::drovan
