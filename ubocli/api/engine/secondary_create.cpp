// Volume sets and stripe sets over member containers: the sources are
// checked, moved to numbers the host cannot see (the host lets go of each),
// and the set takes a number the host sees.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/config_dump.h"
#include "ubocli/api/core/ctr_exposure.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/engine/container_checks.h"
#include "ubocli/api/engine/container_mirror.h"
#include "ubocli/api/engine/container_operation.h"
#include "ubocli/api/engine/ct_create.h"
#include "ubocli/api/engine/ct_morph.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/operation_checks.h"
#include "ubocli/api/engine/primary_create.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

using namespace pck;

// Host OS type 3 gets the extra source checks and takes the set's number before the sources move.
constexpr uint32_t kHostOs3 = 3;
constexpr uint32_t kUsageOpen = ORV_CU_UX_OPEN, kUsageUnmapped = ORV_CU_UX_UNMAPPED;
// Word index read from the container record for the size comparison.
constexpr size_t kInfoBlocks = 4;  // the container record's 64-bit size in blocks
// Larger than any container number, so the first source always replaces it.
constexpr uint32_t kNoLowestSource = 999;
// Maximum PnP wait, fixed pause when no window opened, and extra settle time after an arrival.
constexpr uint32_t kPnpMs = 60000, kNoPnpWindowMs = 20000, kPnpSettleMs = 15000;
// Every source must meet these before any is hidden. Unlike in `VerifySourceContainers`, `kNoTask`
// applies to both kinds.
constexpr uint64_t kMemberRules =
    kNotMultilevel | kNotInMultilevel | kNoTask | kNotSnapshot | kNotLocked;

// The checks of the sources before any of them is touched.
ORV_STATUS checkSources(ORVAPI_CONTEXT& c, uint32_t kind, uint32_t count,
                        const ORV_CONTAINER_ID* sources) {
    const uint32_t os = c.generalInformation.osType;
    ORV_STATUS result = ORV_STS_OK;
    // The state checks run only for host OS 3; on other hosts `result` starts as OK.
    if (os == kHostOs3) result = VerifySourceContainers(c, kind, count, sources);
    // A stripe runs across its members in step: they must be of one size.
    if (kind == kSecondaryStripeSet || kind == kCreateRaid5) {
        // Every source is compared with source 0. A mismatch sets 211-style `ORV_STS_SIZES_DIFFER`
        // but the loop still runs to the end.
        const uint32_t reference = ContainerRecordWord(c, sources[0].number, kInfoBlocks);
        for (uint32_t i = 0; i < count; ++i)
            if (ContainerRecordWord(c, sources[i].number, kInfoBlocks) != reference)
                result = ORV_STS_SIZES_DIFFER;
    }
    const bool exposing = OrvOsNeedsCtrExposure(os) != 0;
    // Stops here on any failure, and also when the host is neither OS 3 nor one that needs
    // exposure; then the usage checks are skipped.
    if (result != ORV_STS_OK || (os != kHostOs3 && !exposing)) return result;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t usage = 0;
        ORV_STATUS st = OrvGetContainerUsage(c.handle, &sources[i], &usage);
        if (st != ORV_STS_OK) return st;
        // On an exposing host, an open source or an unmapped one stops the creation. On OS 3, any
        // usage other than none or unknown does.
        if (exposing && usage == kUsageOpen) return ORV_STS_SOURCE_OPEN;
        if (exposing && usage == kUsageUnmapped) return ORV_STS_CONTAINER_TYPE_MISMATCH;
        if (os == kHostOs3 && usage != ORV_CU_NONE && usage != ORV_CU_UNKNOWN)
            return ORV_STS_NETWARE_IN_USE;
        // Lock state is checked again for each source that passed the usage tests.
        if (!ContainerStateHolds(c, sources[i].number, kNotLocked)) return ORV_STS_SOURCE_LOCKED;
    }
    return ORV_STS_OK;
}

// A free number the host cannot see, searched once more after the cache
// is refreshed when none seemed free.
uint32_t highestFree(ORVAPI_CONTEXT& c, bool presentOnly) {
    // Exactly one retry, after `OnConfigChanged`. Other statuses, and a second
    // `ORV_STS_NO_FREE_CONTAINER`, propagate.
    try {
        return CT_AllocateContainerNumber(c, true, presentOnly);
    } catch (ORV_STATUS st) {
        if (st != ORV_STS_NO_FREE_CONTAINER) throw;
        OnConfigChanged(c);
        return CT_AllocateContainerNumber(c, true, presentOnly);
    }
}

// The plug-and-play window of a host that announces disks itself.
class PnpWindow {
  public:
    // Active only on host OS id 10. The window counts as open only when `faos_OpenPnPWindow`
    // returns nonzero, and only then does the destructor close it, on return or throw alike.
    explicit PnpWindow(ORVAPI_CONTEXT& c) : active_(IsHostOsId10(c)) {
        if (active_) open_ = faos_OpenPnPWindow() != 0;
    }
    ~PnpWindow() {
        if (open_) faos_ClosePnPWindow();
    }
    PnpWindow(const PnpWindow&) = delete;
    PnpWindow& operator=(const PnpWindow&) = delete;
    void awaitRemoval(ORVAPI_CONTEXT& c, uint32_t number) {
        // A number at or above `containerCountWord` was never shown to the host, so there is
        // nothing to wait for.
        if (!active_ || number >= c.generalInformation.containerCountWord) return;
        // With a window, waits up to 60 s for the removal; without one, sleeps a fixed 20 s.
        if (open_)
            faos_WaitForPnPRemoval("FinishCreateSecondaryContainer", kPnpMs);
        else
            faos_Sleep(kNoPnpWindowMs);
    }
    void awaitArrival(ORVAPI_CONTEXT& c, uint32_t number) {
        if (!active_ || number >= c.generalInformation.containerCountWord) return;
        // A nonzero result from the arrival wait adds 15 s of settling.
        if (!open_)
            faos_Sleep(kNoPnpWindowMs);
        else if (faos_WaitForPnPArrival("FinishCreateSecondaryContainer", kPnpMs) != 0)
            faos_Sleep(kPnpSettleMs);
    }

  private:
    bool active_;
    bool open_ = false;
};

// Moves the source out of the host's sight; its new number.
uint32_t hideSource(ORVAPI_CONTEXT& c, PnpWindow& pnp, uint32_t number, bool presentOnly) {
    CtrRemovalToken* raw = nullptr;
    ORV_STATUS st = internalPrepareCtrForRemoval(c, number, 1, 0, &raw);
    // The token is owned from here, so it is freed on every path, including a failed prepare.
    std::unique_ptr<CtrRemovalToken> token(raw);
    if (st != ORV_STS_OK) throw st;
    uint32_t member = number;
    try {
        const uint32_t m = highestFree(c, presentOnly);
        // The source moves only when the free number found lies above it; otherwise it keeps its
        // number.
        if (m > number) {
            CT_MoveContainer(c, number, m);
            member = m;
        }
        pnp.awaitRemoval(c, number);
    } catch (ORV_STATUS) {
        // The prepared removal is completed as failed; what that meets
        // changes nothing, and the failed step's status is the answer.
        try {
            // Flag 1 completes the prepared removal as failed; the success path passes 0.
            internalCtrRemovalComplete(c, number, 1, token.get());
        } catch (ORV_STATUS) {
        }
        throw;
    }
    st = internalCtrRemovalComplete(c, number, 0, token.get());
    if (st != ORV_STS_OK) throw st;
    return member;
}

void finish(ORVAPI_CONTEXT& c, ORV_CONTAINER_ID* created, uint32_t kind, const char* label,
            uint32_t count, const ORV_CONTAINER_ID* sources, uint32_t chunk) {
    const uint32_t os = c.generalInformation.osType;
    // On OS 3 the set's number is taken now, from the bottom and over all numbers, while the
    // sources still hold theirs.
    const uint32_t early = os == kHostOs3 ? CT_AllocateContainerNumber(c, false, false) : 0;
    // Sharing is judged by the first source alone.
    const bool shared = IsContainerOnSharedChannel(c, sources[0]);
    if (kind != kSecondaryVolumeSet && kind != kSecondaryStripeSet)
        throw ORV_STATUS{ORV_STS_BAD_CREATION_TYPE};
    if (count > c.generalInformation.maxPartitions) throw ORV_STATUS{ORV_STS_TOO_MANY_ELEMENTS};
    uint32_t lowest = kNoLowestSource;
    for (uint32_t i = 0; i < count; ++i) {
        // Throws on the first source that breaks the member rules; no source has been touched yet.
        PCK_ValidateContainerState(c, sources[i].number, kMemberRules, false);
        lowest = std::min(lowest, sources[i].number);
    }
    PnpWindow pnp(c);
    std::vector<uint32_t> members(count);
    for (uint32_t i = 0; i < count; ++i)
        members[i] = hideSource(c, pnp, sources[i].number, !shared);
    OnConfigChanged(c);
    uint32_t target = early;
    if (os != kHostOs3) {
        target = CT_AllocateContainerNumber(c, false, !shared);
        // Except on host OS id 10, the set may take the lowest source's old number. For example,
        // sources 2 and 5 with free number 7 give target 2.
        if (!IsHostOsId10(c)) target = std::min(target, lowest);
    }
    uint32_t word = target;
    // The later steps use `target`, not whatever the call leaves in `word`.
    CT_CreateSecondaryContainer(c, &word, kind, members.data(), count, chunk);
    OnConfigChanged(c);
    // Waits for the host to see the set before its start is zeroed and it is named.
    pnp.awaitArrival(c, target);
    CT_ZeroContainerSpace(c, target, false);
    if (label != nullptr) {
        const ORV_STATUS st = CT_WriteName(c, target, label);
        if (st != ORV_STS_OK) throw st;
    }
    // Unlike a primary container, the set is always exposed, whatever its number.
    const ORV_STATUS st = internalExposeCtrToOs(c, target, 0);
    if (st != ORV_STS_OK) throw st;
    ORV_CONTAINER_ID id{};
    FillContainerId(c, target, id);
    if (created != nullptr) *created = id;
}

}  // namespace

ORV_STATUS VerifySourceContainers(ORVAPI_CONTEXT& c, uint32_t kind, uint32_t count,
                                  const ORV_CONTAINER_ID* sources) {
    // `kNoTask` binds only volume-set sources. The first source that is missing or fails a rule
    // returns a type mismatch.
    const uint64_t rules = kNotMultilevel | kNotInMultilevel | kNotSnapshot | kNotLocked |
                           (kind == kSecondaryVolumeSet ? kNoTask : 0);
    for (uint32_t i = 0; i < count; ++i)
        if (CT_ContainerExists(c, sources[i].number) == 0 ||
            !ContainerStateHolds(c, sources[i].number, rules))
            return ORV_STS_CONTAINER_TYPE_MISMATCH;
    return ORV_STS_OK;
}

ORV_STATUS FinishCreateSecondaryContainer(ORVAPI_CONTEXT& c, ORV_CONTAINER_ID* created,
                                          uint32_t kind, const char* label, uint32_t count,
                                          const ORV_CONTAINER_ID* sources, uint32_t chunk) {
    try {
        // An empty list is a bad parameter, and a null list is reported as out of memory.
        if (count == 0) return ORV_STS_BAD_PARAMETER;
        if (sources == nullptr) return ORV_STS_OUT_OF_MEMORY;
        // A set whose first source the partner owns is built wholly through the partner's handle.
        const ORV_HANDLE partner = GetPartnerHandleForContainer(c, sources[0]);
        if (partner != 0)
            return CT_GenerateSecondary(partner, created, kind, label, count, sources, chunk);
        finish(c, created, kind, label, count, sources, chunk);
        return ORV_STS_OK;
    } catch (ORV_STATUS st) {
        return st;
    }
}

ORV_STATUS CT_GenerateSecondary(ORV_HANDLE handle, ORV_CONTAINER_ID* created, uint32_t kind,
                                const char* label, uint32_t count, const ORV_CONTAINER_ID* sources,
                                uint32_t chunkSize) {
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        if (count == 0) return ORV_STS_BAD_PARAMETER;
        if (sources == nullptr) return ORV_STS_OUT_OF_MEMORY;
        // The members are checked by handle before the chunk check and the remote test.
        const ORV_STATUS members = CT_CheckSecondaryMembers(handle, sources, count);
        if (members != ORV_STS_OK) throw members;
        uint32_t chunk = chunkSize;
        PCK_CheckChunkSize(c, chunk);
        if (c.kind == kContextRemote) return RemoteStub();
        const ORV_STATUS st = checkSources(c, kind, count, sources);
        if (st != ORV_STS_OK) return st;
        return FinishCreateSecondaryContainer(c, created, kind, label, count, sources, chunk);
    });
}

}  // namespace ubo
