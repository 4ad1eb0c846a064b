// Snapshots of containers. The controller keeps a snapshot's frozen data in
// a backing container, which is first moved to a number the host does not
// see; a failure after that move moves it back.
#include "ubocli/api/engine/container_snapshots.h"

#include <cstring>
#include <memory>

#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/ctr_exposure.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/engine/container_checks.h"
#include "ubocli/api/engine/ct_create.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/ctr_split.h"
#include "ubocli/api/engine/operation_checks.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/api/maintenance/nvram.h"
#include "ubocli/os/access_type.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

// Bytes per sector for every byte-to-sector conversion here.
constexpr uint32_t kSector = 512;
// Tested in generalInformation.featureFlags before any creation.
constexpr uint32_t kFeatureSnapshots = 0x1;  // bit 0
// The controller's container information as read here.
constexpr uint32_t kInfoSource = 540, kInfoBackingNow = 544, kInfoSnapshot = 548,
                   kInfoBackingOwn = 552, kInfoForceable = 561, kInfoNewSnapshot = 620,
                   kInfoNewBacking = 624;
// The state checks (rule bits of PCK_CheckContainerState).
constexpr uint32_t kNotFtOrDynamic = 0x800000, kNotDynamicOptions = 0xD;  // options 0, 2, 3
// Required of both the source and the backing container of a creation.
constexpr uint64_t kUsableForSnapshot =
    pck::kNotReadOnly | pck::kNoTask | pck::kFileSystemNumber | pck::kNotSnapshot | pck::kNotLocked;

// Reads 4 bytes at byte offset `off` without alignment, in host byte order.
uint32_t word(const uint8_t* p, uint32_t off) {
    uint32_t v = 0;
    std::memcpy(&v, p + off, 4);
    return v;
}

bool isRemote(const ORVAPI_CONTEXT& c) {
    return c.kind == kContextRemote;
}

// Only these access types may create or remove a snapshot; any other answers NOT_OPEN_READ_WRITE.
bool mayChange(const ORVAPI_CONTEXT& c) {
    switch (c.accessType) {
        case ORV_ACC_READ_WRITE:
        case ORV_ACC_LL_READ_WRITE:
        case ORV_ACC_SNAPSHOT:
        case ORV_ACC_LL_SNAPSHOT:
        case ORV_ACC_UTILITY:
            return true;
        default:
            return false;
    }
}

bool onSharedChannel(ORVAPI_CONTEXT& c, uint32_t container) {
    ORV_DISKSET_INFO info{};
    CT_GetCachedContainerInfo(c, container, &info);
    return info.shared == 1;
}

// A zero answer throws CONTAINER_NOT_FOUND; the returned kind is not used.
void readInfo(ORVAPI_CONTEXT& c, uint32_t container, uint8_t* info) {
    uint32_t kind = 0;
    if (CT_GetContainerInfo(c, container, info, &kind) == 0)
        throw ORV_STATUS{ORV_STS_CONTAINER_NOT_FOUND};
}

// Truncates the byte size to whole 512-byte sectors, narrowed to 32 bits.
uint32_t sectorsOf(ORVAPI_CONTEXT& c, uint32_t container) {
    return static_cast<uint32_t>(CT_GetContainerSizeBytes(c, container) / kSector);
}

// Example: a source of 2,097,152 sectors with chunkBytes 8192 gives k 16. The compact size is
// 20,480×512 = 10,485,760 bytes. Required is 2,097,192 sectors = 1,073,762,304 bytes, and the
// minimum chunk is 8192 bytes.
ORV_STATUS sizes(ORVAPI_CONTEXT& c, const ORV_CONTAINER_ID& source, uint32_t chunkBytes,
                 void* out) {
    const uint32_t s = sectorsOf(c, source.number), k = chunkBytes / kSector;
    // Any chunkBytes below 512 makes k 0. Returning here keeps SnapshotRequiredSectors from
    // dividing by zero.
    if (k == 0) return ORV_STS_BAD_CHUNK_SIZE;
    const uint64_t compact = static_cast<uint64_t>(kCompactBackingSectors) * kSector;
    const uint64_t required = static_cast<uint64_t>(SnapshotRequiredSectors(s, k)) * kSector;
    // Each 64-bit byte count is split into low and high 32-bit words.
    ORV_SNAPSHOT_SIZES r{static_cast<uint32_t>(compact), static_cast<uint32_t>(compact >> 32),
                         static_cast<uint32_t>(required), static_cast<uint32_t>(required >> 32),
                         SnapshotMinimumChunk(s) * kSector};
    // The sizes are computed before `out` is tested, so a bad chunk outranks a null buffer.
    if (out == nullptr) return ORV_STS_BAD_PARAMETER;
    std::memcpy(out, &r, sizeof r);
    return ORV_STS_OK;
}

ORV_STATUS state(ORVAPI_CONTEXT& c, const ORV_CONTAINER_ID& snapshot, void* out) {
    PCK_ValidateContainerState(c, snapshot.number, pck::kSnapshot, false);
    uint8_t info[kSnapshotInfoBytes] = {};
    CT_GetSnapshotInfo(c, snapshot.number, info);
    // A zero second word marks a dead snapshot, which is reported even when `out` is null.
    if (word(info, 4) == 0) return ORV_STS_SNAPSHOT_DEAD;
    if (out == nullptr) return ORV_STS_BAD_PARAMETER;
    ORV_SNAPSHOT_STATE r = SnapshotStateFromInfo(info);
    std::memcpy(out, &r, sizeof r);
    return ORV_STS_OK;
}

// The host's removal of a container prepared; the token is the caller's
// whatever comes after. The host refuses a container it has open by
// throwing, and that refusal comes back here as the answer.
ORV_STATUS prepareRemoval(ORVAPI_CONTEXT& c, uint32_t container, uint32_t permanent,
                          uint32_t unconditional, std::unique_ptr<CtrRemovalToken>& token) {
    CtrRemovalToken* raw = nullptr;
    ORV_STATUS st = ORV_STS_OK;
    // A throwing refusal is turned into the returned status, so callers decide whether it is
    // fatal.
    try {
        st = internalPrepareCtrForRemoval(c, container, permanent, unconditional, &raw);
    } catch (ORV_STATUS refused) {
        st = refused;
    }
    // Whatever token was produced is handed over even on failure.
    token.reset(raw);
    return st;
}

// The `shared` flag inverts the third argument of the search. A result below containerCountWord
// means no hidden number is free, which throws NO_HIDDEN_NUMBER.
uint32_t highestFreeNumber(ORVAPI_CONTEXT& c, bool shared) {
    const uint32_t m = CT_AllocateContainerNumber(c, true, !shared);
    if (m < c.generalInformation.containerCountWord) throw ORV_STATUS{ORV_STS_NO_HIDDEN_NUMBER};
    return m;
}

ORV_STATUS create(ORVAPI_CONTEXT& c, uint32_t operation, const ORV_CONTAINER_ID& source,
                  const ORV_CONTAINER_ID& backing, void* out, uint32_t chunkBytes, bool shared) {
    const bool compact =
        operation == kSnapshotCreateCompact || operation == kSnapshotCreateCompactSafe;
    const bool safe = operation == kSnapshotCreateSafe || operation == kSnapshotCreateCompactSafe;
    if ((c.generalInformation.featureFlags & kFeatureSnapshots) == 0)
        return ORV_STS_SNAPSHOT_NOT_SUPPORTED;
    // Both containers pass the FT/dynamic rule with options 0, 2 and 3.
    for (uint32_t n : {source.number, backing.number})
        CheckContainerState(c, n, kNotFtOrDynamic, kNotDynamicOptions);
    ORV_DISKSET_INFO a{}, b{};
    CT_GetCachedContainerInfo(c, source.number, &a);
    CT_GetCachedContainerInfo(c, backing.number, &b);
    // Both containers must be on the same owner adapter and in the same disk set by stamp and
    // creator.
    if (source.ownerAdapterId != backing.ownerAdapterId || a.stamp != b.stamp ||
        a.creator != b.creator)
        return ORV_STS_OTHER_DISK_SET;
    for (uint32_t n : {source.number, backing.number})
        PCK_ValidateContainerState(c, n, kUsableForSnapshot, false);
    ORV_NVRAM_INFO nvram{};
    // A failed NVRAM read is treated like a battery that is not normal.
    if (OrvNvram(c.handle, kNvramReadState, &nvram) != ORV_STS_OK ||
        nvram.battery != kBatteryNormal)
        return ORV_STS_BATTERY_NOT_CHARGED;
    const uint32_t s = sectorsOf(c, source.number), k = chunkBytes / kSector;
    // Example: a source of 10,000,000 sectors needs chunks of at least 32 sectors, so chunkBytes
    // 8192 (k 16) gives SNAPSHOT_BAD_CHUNK.
    if (k < SnapshotMinimumChunk(s)) return ORV_STS_SNAPSHOT_BAD_CHUNK;
    const uint32_t backingSectors = sectorsOf(c, backing.number);
    // A compact snapshot needs 20,480 backing sectors whatever the source's size.
    if (backingSectors < (compact ? kCompactBackingSectors : SnapshotRequiredSectors(s, k)))
        return ORV_STS_BACKING_TOO_SMALL;
    // Run before the host is asked to release the backing container, so a missing hidden number
    // changes nothing.
    highestFreeNumber(c, shared);
    std::unique_ptr<CtrRemovalToken> token;
    ORV_STATUS st = prepareRemoval(c, backing.number, 0, 0, token);
    if (st != ORV_STS_OK) throw st;
    // Searched again: only the first search is held to the hidden numbers.
    const uint32_t hidden = CT_AllocateContainerNumber(c, true, !shared);
    // From here on, a failure must move the backing container back, which the catch below does.
    CT_MoveContainer(c, backing.number, hidden);
    try {
        if (c.isPartner != 0) {
            // The partner's controller makes the snapshot itself: the
            // snapshot takes the backing container's number, which now
            // lies hidden at `hidden`.
            // The request record carries the compact flag (its option word)
            // before the chunk size; the arguments follow the record.
            CT_MakeSnapshot(c, source.number, backing.number, hidden, compact ? 1u : 0u, k, 0);
        } else {
            // When IsHostOsId10 holds, the removal is completed before the request and the token
            // is dropped, so the completion after the try is skipped.
            if (IsHostOsId10(c)) {
                ORV_STATUS done = internalCtrRemovalComplete(c, backing.number, 0, token.get());
                token.reset();
                if (done != ORV_STS_OK) throw done;
            }
            // The request words in order: the compact flag, chunk sectors, the hidden number and
            // the safe flag.
            const uint32_t request[4] = {compact ? 1u : 0u, k, hidden, safe ? 1u : 0u};
            faux_snapshot(c, FA_SNAPSHOT, request, source.number, backing.number);
        }
    } catch (ORV_STATUS failed) {
        // The backing container goes back where it was; the host's removal
        // of it stays unfinished and its token is dropped.
        token.reset();
        // A failed move back is swallowed, so the caller sees the original failure.
        try {
            CT_MoveContainer(c, hidden, backing.number);
        } catch (ORV_STATUS) {
        }
        // The failure is returned as a status, not rethrown.
        return failed;
    }
    if (token != nullptr) {
        // The completion passes 1 as its third argument, while the preparation passed 0.
        st = internalCtrRemovalComplete(c, backing.number, 1, token.get());
        token.reset();
        if (st != ORV_STS_OK) throw st;
    }
    // The two new ids come from the source's info: the snapshot first, then the backing container.
    if (out != nullptr) {
        uint8_t info[kContainerInfoBytes] = {};
        readInfo(c, source.number, info);
        auto* ids = static_cast<ORV_CONTAINER_ID*>(out);
        FillContainerId(c, word(info, kInfoNewSnapshot), ids[0]);
        FillContainerId(c, word(info, kInfoNewBacking), ids[1]);
    }
    return ORV_STS_OK;
}

ORV_STATUS remove(ORVAPI_CONTEXT& c, uint32_t operation, const ORV_CONTAINER_ID& snapshot) {
    // Only the plain removal adds the no-task rule; the unconditional removal does not.
    PCK_ValidateContainerState(c, snapshot.number,
                               pck::kSnapshot | (operation == kSnapshotRemove ? pck::kNoTask : 0),
                               false);
    uint8_t info[kContainerInfoBytes] = {};
    readInfo(c, snapshot.number, info);
    // The backing container's current (hidden) number, and its own number that it returns to.
    const uint32_t backingNow = word(info, kInfoBackingNow), own = word(info, kInfoBackingOwn);
    PCK_ValidateContainerState(c, word(info, kInfoSource), pck::kNotLocked, false);
    PCK_ValidateContainerState(c, backingNow, pck::kNotLocked, false);
    std::unique_ptr<CtrRemovalToken> token;
    bool withoutHost = false;
    // A permanent removal is tried first. The unconditional operation then retries with the
    // unconditional flag instead.
    ORV_STATUS st = prepareRemoval(c, own, 1, 0, token);
    if (st != ORV_STS_OK && operation == kSnapshotRemoveUnconditionally) {
        st = prepareRemoval(c, own, 0, 1, token);
        // The adapter allows this snapshot to go although the host holds on
        // to its backing container.
        if (st != ORV_STS_OK && info[kInfoForceable] != 0) withoutHost = true;
    }
    if (st != ORV_STS_OK && !withoutHost) throw st;
    // The snapshot goes, then its backing container moves back to its own number and its space is
    // zeroed.
    CT_RemoveSnapshot(c, word(info, kInfoSnapshot));
    CT_MoveContainer(c, backingNow, own);
    CT_ZeroContainerSpace(c, own, true);
    if (withoutHost) return ORV_STS_OK;  // a token, if any, goes unused
    // The completion uses the token from whichever preparation succeeded.
    st = internalCtrRemovalComplete(c, own, 1, token.get());
    if (st != ORV_STS_OK) throw st;
    return ORV_STS_OK;
}

}  // namespace

// Thresholds in sectors: above 2^28 (128 GiB) gives 128, above 2^25 gives 64, above 2^23 gives 32,
// and anything else gives 16.
uint32_t SnapshotMinimumChunk(uint32_t sectors) {
    if (sectors > 268435456u) return 128;
    if (sectors > 33554432u) return 64;
    if (sectors > 8388608u) return 32;
    return 16;
}

// Example: s 2,097,152 and k 16 give 131,072 chunk bits = 16,384 bytes = 32 sectors, so the result
// is 32 + 2,097,152 + 8 = 2,097,192.
uint32_t SnapshotRequiredSectors(uint32_t s, uint32_t k) {
    // One bit per chunk in whole sectors, the source's size, and 8 sectors.
    return (((((s / k) + 7) >> 3) + 511) >> 9) + s + 8;
}

ORV_SNAPSHOT_STATE SnapshotStateFromInfo(const uint8_t* info) {
    // `w(i)` is the i-th 32-bit word of the information.
    auto w = [&](uint32_t i) { return word(info, 4 * i); };
    ORV_SNAPSHOT_STATE r{};
    r.compact = w(2);
    // A live snapshot whose backing size reads 0 has used nothing of it.
    r.usedThousandths =
        w(3) == 0 ? 0 : static_cast<uint32_t>(static_cast<uint64_t>(w(4)) * 1000 / w(3));
    r.totalIos = w(6) + w(7) + w(8);
    r.copyIos = w(9);
    r.compactIos = w(10) + w(11);
    for (uint32_t i = 0; i < 5; ++i) r.words12to16[i] = w(12 + i);
    return r;
}

// The chunk size is checked before anything else, even for operations that ignore it. Partner
// forwarding comes before the remote test and the null-source test.
ORV_STATUS OrvSnapshot(ORV_HANDLE handle, uint32_t operation, const ORV_CONTAINER_ID* first,
                       const ORV_CONTAINER_ID* second, void* out, uint32_t chunkBytes) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        PCK_CheckChunkSize(c, chunkBytes);
        // A container the cluster partner owns is the partner's to handle.
        if (first != nullptr)
            if (const ORV_HANDLE partner = GetPartnerHandleForContainer(c, *first))
                return OrvSnapshot(partner, operation, first, second, out, chunkBytes);
        if (isRemote(c)) return RemoteStub();
        if (first == nullptr) return ORV_STS_BAD_PARAMETER;
        // Computed for every operation but used only by creation.
        const bool shared = onSharedChannel(c, first->number);
        switch (operation) {
            case kSnapshotSizes:
                return sizes(c, *first, chunkBytes, out);
            case kSnapshotState:
                return state(c, *first, out);
            case kSnapshotCreate:
            case kSnapshotCreateCompact:
            case kSnapshotCreateSafe:
            case kSnapshotCreateCompactSafe:
                if (!mayChange(c)) return ORV_STS_NOT_OPEN_READ_WRITE;
                if (second == nullptr) return ORV_STS_BAD_PARAMETER;
                return create(c, operation, *first, *second, out, chunkBytes, shared);
            case kSnapshotRemove:
            case kSnapshotRemoveUnconditionally:
                if (!mayChange(c)) return ORV_STS_NOT_OPEN_READ_WRITE;
                return remove(c, operation, *first);
            default:
                return ORV_STS_INVALID_OPERATION;
        }
    });
}

ORV_STATUS OrvAdapterHasUnconfiguredSnapshots(ORV_HANDLE handle, uint32_t* answer) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        uint32_t w = 0;
        CT_HasUnconfiguredSnapshots(c, &w);
        // A null `answer` is allowed; the adapter is still queried.
        if (answer != nullptr) *answer = w;
        return ORV_STS_OK;
    });
}

ORV_STATUS OrvAdapterFreeUnconfiguredSnapshots(ORV_HANDLE handle) {
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT& c) {
        CT_FreeUnconfiguredSnapshots(c);
        return ORV_STATUS{ORV_STS_OK};
    });
}

ORV_STATUS OrvHasUnconfiguredSnapshots(ORV_HANDLE handle, uint32_t* any) {
    // Zeroed before the frame, so it reads 0 if the frame fails early.
    if (any != nullptr) *any = 0;
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        // The loop is bounded by both the list count and kAdapterListMax. The first failing
        // adapter ends it, keeping any 1 already set.
        for (uint32_t i = 0; i < c.adapterListCount && i < kAdapterListMax; ++i) {
            uint32_t answer = 0;
            ORV_STATUS st = OrvAdapterHasUnconfiguredSnapshots(c.adapterList[i].handle, &answer);
            if (st != ORV_STS_OK) return st;
            if (answer != 0 && any != nullptr) *any = 1;
        }
        return ORV_STS_OK;
    });
}

ORV_STATUS OrvFreeUnconfiguredSnapshots(ORV_HANDLE handle) {
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        // Frees on each listed adapter in order, stopping at the first failure; earlier adapters
        // stay freed.
        for (uint32_t i = 0; i < c.adapterListCount && i < kAdapterListMax; ++i) {
            ORV_STATUS st = OrvAdapterFreeUnconfiguredSnapshots(c.adapterList[i].handle);
            if (st != ORV_STS_OK) return st;
        }
        return ORV_STS_OK;
    });
}

}  // namespace ubo
