// The public entries of the container information record: one container,
// or the walk over the containers of the adapter and of its cluster
// partners. The walk goes number by number; for each number the adapter
// itself is asked first, then each partner in the order of the cluster list.
// A number the controller does not report may still be a phantom container.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/ctr_exposure.h"
#include "ubocli/api/core/orv_status.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/disksets/cluster_identity.h"
#include "ubocli/api/drovan/drovan_backend.h"
#include "ubocli/api/engine/adapter_commands.h"
#include "ubocli/api/engine/container_info.h"
#include "ubocli/api/engine/container_info_build.h"
#include "ubocli/api/engine/ct_create.h"
#include "ubocli/api/engine/phantom_container.h"

namespace ubo {

namespace {

using namespace cinfo;

// 496 + 129 × 28 = 4108. Partner answers and the older record's conversion are built in buffers of
// this size, so a record whose entries need more room is reported as too small.
constexpr uint32_t kBuildBytes = 4108;  // the full head and 129 entries
constexpr size_t kOwnedWord = 88;       // of the container section: 1 when the answerer owns it
// A partner's buffer that has nothing more to give.
constexpr uint32_t kPartnerDone = 0xFFFFFFFE;

// Set while this thread asks a partner: the partner answers from its own
// adapter and never asks its partners back, so two adapters whose lists
// name each other cannot send a request round for ever.
thread_local bool askingPartner = false;

// Holds the partner flag for the span of one partner request; the destructor clears it on every
// exit, including unwinding from an exception.
class PartnerCall {
  public:
    PartnerCall() { askingPartner = true; }
    ~PartnerCall() { askingPartner = false; }
    PartnerCall(const PartnerCall&) = delete;
    PartnerCall& operator=(const PartnerCall&) = delete;
};

// Entries that fit after the full head: 524 bytes give (524 − 496) / 28 = 1 and 4108 give 129. Any
// length below the head gives 0.
uint32_t entryRoom(uint32_t length) {
    return length < kContainerInfo2HeadBytes
               ? 0
               : (length - kContainerInfo2HeadBytes) / sizeof(ORV_PARTITION_ENTRY);
}

bool ownedByAnswerer(const ORV_CONTAINER_HEAD& r) {
    return rd32(r.containerSection, kOwnedWord) == 1;
}

// A partner names its drives by the shared channel; here they are on the
// local bus of that channel.
void mapBuses(ORV_HANDLE own, ORV_CONTAINER_INFO2& r, uint32_t length) {
    // Without valid partitions the entries carry nothing to map. The count is clamped to the
    // buffer's room so a large count cannot run past it.
    if (r.partitionsValid == 0) return;
    const uint32_t count = std::min<uint32_t>(r.count, entryRoom(length));
    for (uint32_t i = 0; i < count; ++i)
        if (r.entries[i].device.kind == 0)
            r.entries[i].device.bus = DS_GetLocalBus(own, r.entries[i].device.bus);
}

// The flag is set before the call so the partner's own single and walk steps skip their partners.
ORV_STATUS askPartner(ORV_HANDLE partner, uint32_t enumerate, const ORV_CONTAINER_ID* id,
                      ORV_CONTAINER_INFO2* out, uint32_t length) {
    PartnerCall call;
    return OrvGetContainerInfo2(partner, enumerate, id, out, length);
}

// Container `n` of this adapter, a phantom of that number, or the partner's.
ORV_STATUS single(ORVAPI_CONTEXT& c, uint32_t n, ORV_CONTAINER_INFO2* out, uint32_t length) {
    // Build clears `exists` only when container `n` does not exist. A container that exists but is
    // not reported returns Build's status unchanged, with no phantom or partner lookup. Partners
    // are tried only with more than one adapter, outside a partner request, and when the number is
    // in use. List entry 0 is this adapter, so the loop starts at 1. A partner's answer counts
    // only when it owns the container.
    bool exists = true;
    ORV_STATUS st = Build(c, n, *out, length, &exists);
    if (exists) return st;
    if (CT_GetPhantomContainer2(c, n, out, length) != 0) return ORV_STS_OK;
    if (c.adapterListCount > 1 && !askingPartner && CT_IsContainerNumberInUse(c, n, false) != 0) {
        for (uint32_t i = 1; i < c.adapterListCount && i < kAdapterListMax; ++i) {
            const ORV_CONTAINER_ID id{n, 0, c.adapterList[i].adapterId};
            if (askPartner(c.adapterList[i].handle, 0, &id, out, length) == ORV_STS_OK &&
                ownedByAnswerer(*out)) {
                mapBuses(c.handle, *out, length);
                return ORV_STS_OK;
            }
        }
    }
    // Neither this adapter, a phantom nor a partner gave the container.
    return ORV_STS_CONTAINER_NOT_FOUND;
}

// The next container after `id` (from the start without one).
ORV_STATUS walk(ORVAPI_CONTEXT& c, const ORV_CONTAINER_ID* id, ORV_CONTAINER_INFO2* out,
                uint32_t length) {
    // The position is a number `n` and an adapter index `k`, where 0 is this adapter. Resuming
    // after `id` starts at the adapter after its owner; if no entry matches, index 0 is used. With
    // 3 adapters, an id {5} owned by list entry 2 wraps to n 6, k 0, while one owned by entry 0
    // resumes at n 5, k 1.
    const uint32_t adapters = std::max<uint32_t>(1, std::min(c.adapterListCount, kAdapterListMax));
    uint32_t n = 0, k = 0;
    if (id != nullptr) {
        uint32_t index = 0;
        for (uint32_t i = 0; i < adapters; ++i)
            if (c.adapterList[i].adapterId == id->ownerAdapterId) index = i;
        k = index + 1;
        n = id->number;
        if (k >= adapters) n = id->number + 1, k = 0;
    }
    const uint32_t limit = CT_GetContainerCount(c, nullptr, nullptr);
    // Each partner's buffer is allocated on first use. `held` records which number it holds:
    // kNoNumber before any request, kPartnerDone after the partner's end. A held number above `n`
    // is reused as the walk climbs, so each partner is asked again only once its answer has been
    // passed.
    std::vector<std::unique_ptr<uint8_t[]>> buffers(adapters);
    std::vector<uint32_t> held(adapters, kNoNumber);
    auto advance = [&] {
        if (++k >= adapters) k = 0, ++n;
    };
    for (; n < limit; advance()) {
        if (k == 0) {
            bool exists = true;
            // Build's outcome for this adapter: success returns, and a missing container may still
            // yield a phantom. An existing container with any error other than not-reported stops
            // the walk with that error. Otherwise the walk moves to the partners for this number.
            const ORV_STATUS st = Build(c, n, *out, length, &exists);
            if (st == ORV_STS_OK) return st;
            if (!exists && CT_GetPhantomContainer2(c, n, out, length) != 0) return ORV_STS_OK;
            if (exists && st != ORV_STS_CONTAINER_NOT_FOUND) return st;
            continue;  // not reported: on after n
        }
        // Inside a partner request only this adapter's containers are walked.
        if (askingPartner) continue;
        if (!buffers[k]) {
            buffers[k].reset(new (std::nothrow) uint8_t[kBuildBytes]);
            if (!buffers[k]) return ORV_STS_OUT_OF_MEMORY;
        }
        auto* theirs = reinterpret_cast<ORV_CONTAINER_INFO2*>(buffers[k].get());
        if (held[k] == kNoNumber || held[k] < n) {
            // Asking for the first container after n − 1 gets the partner's first at or after `n`;
            // for n 0 a null id starts at container 0.
            const ORV_CONTAINER_ID after{n - 1, 0, c.adapterList[k].adapterId};
            ORV_STATUS st = askPartner(c.adapterList[k].handle, 1, n == 0 ? nullptr : &after,
                                       theirs, kBuildBytes);
            // An unreachable partner is treated as exhausted, so the walk goes on over the others.
            if (st == ORV_STS_NETWORK_PROBLEMS) st = ORV_STS_END_OF_CONTAINERS;
            if (st == ORV_STS_END_OF_CONTAINERS)
                held[k] = kPartnerDone;
            else if (st != ORV_STS_OK)
                return st;
            else
                held[k] = theirs->id.number;
        }
        // Only a record for exactly `n` that the partner owns is returned; any other record stays
        // buffered for a later number.
        if (held[k] != n || !ownedByAnswerer(*theirs)) continue;
        mapBuses(c.handle, *theirs, kBuildBytes);
        // Computed in 64 bits from the partner's count, and checked against both the partner
        // buffer and the caller's length before copying.
        const uint64_t need =
            kContainerInfo2HeadBytes + uint64_t{sizeof(ORV_PARTITION_ENTRY)} * theirs->count;
        if (need > kBuildBytes || length < need) return ORV_STS_BUFFER_TOO_SMALL;
        std::memcpy(out, theirs, need);
        return ORV_STS_OK;
    }
    return ORV_STS_END_OF_CONTAINERS;
}

ORV_STATUS mostInfo(ORVAPI_CONTEXT& c, uint32_t enumerate, const ORV_CONTAINER_ID* id,
                    ORV_CONTAINER_INFO2* out, uint32_t length) {
    // A single-container request for an id a partner owns goes straight to that partner, which
    // checks the buffer itself. Its status is returned as it is.
    if (id != nullptr && enumerate == 0 && !askingPartner) {
        const ORV_HANDLE partner = GetPartnerHandleForContainer(c, *id);
        if (partner != 0) {
            const ORV_STATUS st = askPartner(partner, 0, id, out, length);
            if (st == ORV_STS_OK) mapBuses(c.handle, *out, length);
            return st;
        }
    }
    if (out == nullptr || length < kContainerInfo2MinBytes) return ORV_STS_BUFFER_TOO_SMALL;
    // Without an id, only enumeration has a place to start.
    if (id == nullptr && enumerate == 0) return ORV_STS_NO_ID;
    return enumerate == 0 ? single(c, id->number, out, length) : walk(c, id, out, length);
}

// The field is zeroed first, and the local text starts zeroed, so the field stays empty if nothing
// is written.
void deviceName(ORV_HANDLE handle, ORV_CONTAINER_HEAD& r) {
    char name[kDeviceNameText] = {};
    OrvGetContainerDeviceName(handle, nullptr, name, r.id.number);
    std::memset(r.deviceName, 0, sizeof r.deviceName);
    std::memcpy(r.deviceName, name, sizeof name);
}

void drovanDevices(ORVAPI_CONTEXT& c, ORV_CONTAINER_HEAD& r) {
    // −1 is taken to mean no OS disk, so the system and boot flags are left as the back end set
    // them.
    if (r.osDiskNumber == -1) return;
    r.systemDevice = DrovanCtrIsSystemDevice(&c, r.osDiskNumber);
    r.bootDevice = DrovanCtrIsSystemBootDevice(&c, r.osDiskNumber);
}

// A Drovan adapter's record comes from its back end; the OS tells which
// container holds the system.
template <class Record, class Entry>
ORV_STATUS fromDrovan(ORVAPI_CONTEXT& c, Entry entry, uint32_t enumerate,
                      const ORV_CONTAINER_ID* id, Record* info, uint32_t length) {
    // The back end gets the container number cut to 16 bits, or 0 without an id.
    const ORV_STATUS st = entry(c.drovanAdapter, id ? static_cast<uint16_t>(id->number) : 0,
                                enumerate, id, info, length);
    if (st == ORV_STS_OK && info != nullptr) drovanDevices(c, *info);
    return st;
}

// Turns allocation failures from the vectors and the PPI copy into an out-of-memory status; other
// exceptions pass through.
ORV_STATUS guarded(const std::function<ORV_STATUS()>& work) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return ORV_STS_OUT_OF_MEMORY;
    }
}

}  // namespace

ORV_STATUS OrvGetMostContainerInfo2(ORV_HANDLE handle, uint32_t enumerate,
                                    const ORV_CONTAINER_ID* id, ORV_CONTAINER_INFO2* info,
                                    uint32_t length) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        // A Drovan adapter is refused here, and the device name is never filled.
        if (c.drovanAdapter != nullptr) return ORV_STS_NOT_SUPPORTED;
        if (c.kind == kContextRemote) return ORV_STS_NOT_ON_THIS_OS;
        return guarded([&] { return mostInfo(c, enumerate, id, info, length); });
    });
}

ORV_STATUS OrvGetContainerInfo2(ORV_HANDLE handle, uint32_t enumerate, const ORV_CONTAINER_ID* id,
                                ORV_CONTAINER_INFO2* info, uint32_t length) {
    return ApiFrame(handle, Gate::ReadOnlyDvnCap, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        if (c.drovanAdapter != nullptr)
            return fromDrovan(c, Drovan_GetContainerInfo2, enumerate, id, info, length);
        if (c.kind == kContextRemote) return ORV_STS_NOT_ON_THIS_OS;
        const ORV_STATUS st = guarded([&] { return mostInfo(c, enumerate, id, info, length); });
        if (st == ORV_STS_OK) deviceName(handle, *info);
        return st;
    });
}

// Builds the full record in a temporary buffer, then copies it into the older form. For example, 3
// entries need 476 + 84 = 560 bytes.
ORV_STATUS OrvGetContainerInfo(ORV_HANDLE handle, uint32_t enumerate, const ORV_CONTAINER_ID* id,
                               ORV_CONTAINER_INFO* info, uint32_t length) {
    return ApiFrame(
        handle, Gate::ReadOnlyDvnCap, "OrvGetContainerInfo", [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
            if (c.drovanAdapter != nullptr)
                return fromDrovan(c, Drovan_GetContainerInfo, enumerate, id, info, length);
            if (c.kind == kContextRemote) return ORV_STS_NOT_ON_THIS_OS;
            if (info == nullptr || length < kContainerInfoMinBytes) return ORV_STS_BUFFER_TOO_SMALL;
            std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kBuildBytes]);
            if (!buffer) return ORV_STS_OUT_OF_MEMORY;
            auto* full = reinterpret_cast<ORV_CONTAINER_INFO2*>(buffer.get());
            ORV_STATUS st = guarded([&] { return mostInfo(c, enumerate, id, full, kBuildBytes); });
            if (st != ORV_STS_OK) return st;
            const uint64_t entries = uint64_t{sizeof(ORV_PARTITION_ENTRY)} * full->count;
            if (full->count > entryRoom(kBuildBytes) || length < kContainerInfoHeadBytes + entries)
                return ORV_STS_BUFFER_TOO_SMALL;
            // Both forms share the 476-byte head, so a prefix copy moves it. The phantom word and
            // reserved bytes are dropped, and the entries land right after the head.
            std::memcpy(info, full, kContainerInfoHeadBytes);
            std::memcpy(info->entries, full->entries, entries);
            deviceName(handle, *info);
            return ORV_STS_OK;
        });
}

}  // namespace ubo
