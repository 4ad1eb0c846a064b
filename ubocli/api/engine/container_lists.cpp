// The container list, the configuration age and a container's partition
// list. Each compares the configuration age before and after it reads, so
// that a change made meanwhile by another process or by the controller is
// noticed.
#include "ubocli/api/engine/container_lists.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/drovan/drovan_backend.h"
#include "ubocli/api/engine/ct_adapter.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

// The controller's container information as read here.
constexpr uint32_t kInfoElementCount = 0, kInfoPartitionIds = 20, kInfoSnapshotSource = 540,
                   kInfoSnapshotBacking = 544;
constexpr uint32_t kInfoIdsMax = (kContainerInfoBytes - kInfoPartitionIds) / 4;
// Container kinds of the information query.
constexpr uint32_t kKindMirror = 1, kKindVolume = 3, kKindSnapshotSource = 5,
                   kKindSnapshotBacking = 6, kKindHighest = 8;
constexpr uint32_t kEntrySliceWord = 40;  // the slice, or the member container's number

// How deep this thread is in repeats of the container list.
thread_local uint32_t tListRepeats = 0;
struct RepeatDepth {
    RepeatDepth() { ++tListRepeats; }
    ~RepeatDepth() { --tListRepeats; }
    RepeatDepth(const RepeatDepth&) = delete;
    RepeatDepth& operator=(const RepeatDepth&) = delete;
};

uint32_t infoWord(const uint8_t* info, uint32_t off) {
    uint32_t v = 0;
    std::memcpy(&v, info + off, 4);
    return v;
}

void requireAge(ORVAPI_CONTEXT& c, uint32_t age) {
    if (CT_IsConfigAgeCurrent(c, &age) == 0) throw ORV_STATUS{ORV_STS_CONFIG_CHANGED};
}

// One walk over the host-visible numbers: 1, or 5 when the ids do not fit.
ORV_STATUS listOnce(ORVAPI_CONTEXT& c, uint32_t size, ORV_CONTAINER_ID* ids, uint32_t& count) {
    uint64_t used = 0;
    count = 0;
    for (uint32_t n = 0; n < c.generalInformation.containerCountWord; ++n) {
        if (CT_ContainerExists(c, n) == 0) continue;
        used += sizeof(ORV_CONTAINER_ID);
        if (used > size) return ORV_STS_BUFFER_TOO_SMALL;
        ids[count++] = ORV_CONTAINER_ID{n, 0, 0};
    }
    return ORV_STS_OK;
}

// The elements of a container's information, bounded by the record.
uint32_t elementCount(const uint8_t* info) {
    uint32_t n = infoWord(info, kInfoElementCount);
    return n < kInfoIdsMax ? n : kInfoIdsMax;
}

class PartitionList {
  public:
    PartitionList(ORVAPI_CONTEXT& c, uint32_t age) : c_(c), age_(age) {}
    void add(uint32_t partitionId) {
        // A container of more partitions than the list holds is refused
        // rather than reported in part.
        if (elements_.size() == kPartitionListMax) throw ORV_STATUS{ORV_STS_BUFFER_TOO_SMALL};
        ORV_FREE_SPACE e{};
        EzDescribePartition(c_, partitionId, age_, e);
        elements_.push_back(e);
    }
    const std::vector<ORV_FREE_SPACE>& elements() const { return elements_; }

  private:
    ORVAPI_CONTEXT& c_;
    uint32_t age_;
    std::vector<ORV_FREE_SPACE> elements_;
};

// Mirrors and volumes may be built on containers: their partitions are
// listed in the member's place.
void addMembers(ORVAPI_CONTEXT& c, const uint8_t* info, PartitionList& list, bool descend) {
    for (uint32_t i = 0; i < elementCount(info); ++i) {
        const uint32_t id = infoWord(info, kInfoPartitionIds + 4 * i);
        if (!descend) {
            list.add(id);
            continue;
        }
        CT_PARTITION entry{};
        CT_ReadPartitionRecord(c, id, &entry);
        if (entry.startingSector != 0) {
            list.add(id);
            continue;
        }
        uint32_t member = 0, kind = 0;
        std::memcpy(&member, reinterpret_cast<const uint8_t*>(&entry) + kEntrySliceWord, 4);
        std::vector<uint8_t> memberInfo(kContainerInfoBytes);
        if (CT_GetContainerInfo(c, member, memberInfo.data(), &kind) == 0)
            throw ORV_STATUS{ORV_STS_CONTAINER_NOT_FOUND};
        addMembers(c, memberInfo.data(), list, false);
    }
}

ORV_STATUS partitionList(ORVAPI_CONTEXT& c, const ORV_CONTAINER_ID& container,
                         PartitionListCallback callback, void* user) {
    std::unique_ptr<uint8_t[]> info(new (std::nothrow) uint8_t[kContainerInfoBytes]);
    if (!info) return ORV_STS_OUT_OF_MEMORY;
    uint32_t age = 0;
    CT_GetConfigAge(c, &age);
    PartitionList list(c, age);
    uint32_t number = container.number;
    // A snapshot's partitions are those of the container it names; a chain
    // of such references that does not end is the adapter's fault.
    for (uint32_t hop = 0;; ++hop) {
        uint32_t kind = 0;
        if (CT_GetContainerInfo(c, number, info.get(), &kind) == 0)
            return ORV_STS_CONTAINER_NOT_FOUND;
        if (kind == kKindSnapshotSource || kind == kKindSnapshotBacking) {
            if (hop == kWalkRepeatsMax) return ORV_STS_CONTAINER_NOT_FOUND;
            number = infoWord(info.get(), kind == kKindSnapshotSource ? kInfoSnapshotSource
                                                                      : kInfoSnapshotBacking);
            continue;
        }
        if (kind >= 1 && kind <= kKindHighest)
            addMembers(c, info.get(), list, kind == kKindMirror || kind == kKindVolume);
        break;
    }
    requireAge(c, age);
    // The elements are those of the container the references led to, and
    // are reported as its own.
    ORV_CONTAINER_ID listed = container;
    listed.number = number;
    const std::vector<ORV_FREE_SPACE>& elements = list.elements();
    for (const ORV_FREE_SPACE& e : elements)
        if (callback(kPartitionListElement, c.handle, &listed, &e, user) != ORV_STS_OK)
            return ORV_STS_OK;
    if (!elements.empty()) callback(kPartitionListEnd, c.handle, &listed, nullptr, user);
    return ORV_STS_OK;
}

}  // namespace

void EzDescribePartition(ORVAPI_CONTEXT& c, uint32_t partitionId, uint32_t age,
                         ORV_FREE_SPACE& element) {
    requireAge(c, age);
    CT_PARTITION entry{};
    CT_ReadPartitionRecord(c, partitionId, &entry);
    uint32_t slice = 0;
    std::memcpy(&slice, reinterpret_cast<const uint8_t*>(&entry) + kEntrySliceWord, 4);
    requireAge(c, age);
    const CtSliceInfo s = CT_GetSliceInfo(c, slice);
    requireAge(c, age);
    DevCookieToDeviceId(c, element.device, static_cast<uint16_t>(s.devCookie));
    element.size = static_cast<uint64_t>(entry.sectorCount) * 512;
}

ORV_STATUS OrvGetContainerList(ORV_HANDLE handle, uint32_t* age, uint32_t size, uint32_t* count,
                               ORV_CONTAINER_ID* ids) {
    return ApiFrame(handle, Gate::ReadOnlyDvnCap, "OrvGetContainerList",
                    [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
                        if (c.drovanAdapter != nullptr)
                            return Drovan_GetContainerList(c.drovanAdapter, age, size, count, ids);
                        if (age == nullptr || count == nullptr || (ids == nullptr && size != 0))
                            return ORV_STS_BAD_PARAMETER;
                        uint32_t before = 0, n = 0;
                        CT_GetConfigAge(c, &before);
                        ORV_STATUS st = listOnce(c, size, ids, n);
                        if (st != ORV_STS_OK) return st;
                        if (CT_IsConfigAgeCurrent(c, &before) != 0) {
                            *count = n;
                            *age = before;
                            return ORV_STS_OK;
                        }
                        // The configuration moved during the walk: the whole
                        // call is made again through the public entry, under
                        // the adapter mutex this call holds. A configuration
                        // that never stops moving ends the repeats.
                        if (tListRepeats == kWalkRepeatsMax) return ORV_STS_CONFIG_CHANGED;
                        RepeatDepth depth;
                        return OrvGetContainerList(handle, age, size, count, ids);
                    });
}

ORV_STATUS OrvGetConfigAge(ORV_HANDLE handle, uint32_t* age) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        if (age == nullptr) return ORV_STS_BAD_PARAMETER;
        CT_GetConfigAge(c, age);
        return ORV_STS_OK;
    });
}

ORV_STATUS OrvGetContainerPartitionList(ORV_HANDLE handle, const void* reserved,
                                        const ORV_CONTAINER_ID* container,
                                        PartitionListCallback callback, void* user) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        if (container == nullptr || callback == nullptr) return ORV_STS_BAD_PARAMETER;
        // A container of the cluster partner is listed by the partner.
        if (const ORV_HANDLE partner = GetPartnerHandleForContainer(c, *container))
            return OrvGetContainerPartitionList(partner, reserved, container, callback, user);
        return partitionList(c, *container, callback, user);
    });
}

}  // namespace ubo
