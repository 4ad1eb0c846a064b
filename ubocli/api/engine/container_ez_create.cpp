// Easy container creation: free space chosen per drive, sizes equalised
// where the kind needs it, and the container composed from the creation,
// multilevel and mirror operations.
#include "ubocli/api/engine/container_ez_create.h"

#include <cstring>
#include <limits>
#include <vector>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/devices/partition_info.h"
#include "ubocli/api/engine/container_lists.h"
#include "ubocli/api/engine/container_mirror.h"
#include "ubocli/api/engine/container_operation.h"
#include "ubocli/api/engine/ct_adapter.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/api/engine/primary_create.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

// Sizes are rounded down to multiples of this many bytes (64 KiB); for example 200000 becomes
// 196608, and a size under 65536 rounds to 0.
constexpr uint64_t kSizeStep = 65536;
// Primary-creation type used for every single-element volume made here: both the easy mirror's
// first half and each member of a multilevel container.
constexpr uint32_t kCreateVolumeType = 3;
// Operation code passed to OrvContainer to delete the multilevel container when a later step of
// buildMirroredSet fails.
constexpr uint32_t kDeleteOperation = 12;

// Two device IDs name the same drive when bus, target and LUN all match; no other field of the ID
// is compared.
bool sameDrive(const ORV_DEVICE_ID& a, const ORV_DEVICE_ID& b) {
    return a.bus == b.bus && a.target == b.target && a.lun == b.lun;
}

// The element rule of the type, checked before anything is picked.
void checkElements(uint32_t type, uint32_t count) {
    // Mirrors need exactly two elements and the RAID-5 kinds at least three. RAID-10 and volumes
    // of mirrors need an even count, since they pair elements. Stripes and volumes take any count,
    // and every other type is refused before any free space is read.
    switch (type) {
        case kEzMirror:
            if (count != 2) throw ORV_STATUS{ORV_STS_EZ_MIRROR_ELEMENTS};
            break;
        case kEzRaid5:
        case kEzRaid5Alt:
        case kEzRaid5Alt2:
            if (count <= 2) throw ORV_STATUS{ORV_STS_EZ_RAID5_ELEMENTS};
            break;
        case kEzRaid10:
        case kEzVolumeOfMirrors:
            if (count % 2 != 0) throw ORV_STATUS{ORV_STS_EZ_EVEN_ELEMENTS};
            break;
        case kEzStripe:
        case kEzVolume:
        case kEzVolumeOfVolumes:
            break;
        default:
            throw ORV_STATUS{ORV_STS_EZ_TYPE_REFUSED};
    }
}

// Only the plain volume and the volume of volumes keep each element's own size; every other
// accepted kind is cut to the smallest element.
bool equalised(uint32_t type) {
    return type != kEzVolume && type != kEzVolumeOfVolumes;
}

// Turns a failed status into a thrown ORV_STATUS, so a chain of creation steps stops at the first
// failure.
void check(ORV_STATUS st) {
    if (st != ORV_STS_OK) throw st;
}

// A volume on one element, to become a member of a multilevel container.
ORV_CONTAINER_ID memberVolume(ORV_HANDLE handle, const ORV_FREE_SPACE& element, uint32_t chunk,
                              const ORV_CACHE_PARAMS* cache) {
    // Each member is built from exactly one element, with no label; the new container's ID is
    // returned and any failure is thrown.
    ORV_CONTAINER_ID id{};
    check(OrvCreatePrimaryContainer(handle, &id, kCreateVolumeType, nullptr, 1, &element, chunk,
                                    cache));
    return id;
}

// RAID-10 and volumes of mirrors: volumes on the even elements, the
// multilevel container over them, then each mirrored onto the drive of the
// element that follows it. A failure after the multilevel container exists
// deletes it again; the volumes stay.
void buildMirroredSet(ORV_HANDLE handle, ORV_CONTAINER_ID* created, uint32_t type,
                      const char* label, uint32_t chunk, const ORV_CACHE_PARAMS* cache,
                      std::vector<ORV_FREE_SPACE>& work) {
    // Elements come in pairs: element 2j holds member j and element 2j+1 names the drive its
    // mirror goes to, so six elements give three members and three mirrors.
    const uint32_t half = static_cast<uint32_t>(work.size() / 2);
    std::vector<ORV_CONTAINER_ID> members(half);
    std::vector<ORV_DEVICE_ID> mirrors(half);
    for (uint32_t j = 0; j < half; ++j)
        members[j] = memberVolume(handle, work[2 * j], chunk, cache);
    // RAID-10 makes the multilevel container a stripe set, and a volume of mirrors makes it a
    // volume set.
    const uint32_t kind = type == kEzRaid10 ? kSecondaryStripeSet : kSecondaryVolumeSet;
    // From here on `created` names a real container, so the try block below can delete it on any
    // thrown failure.
    check(CT_GenerateSecondary(handle, created, kind, label, half, members.data(), chunk));
    try {
        ORVAPI_CONTEXT* c = HandleToContext(handle);
        if (c == nullptr) throw ORV_STATUS{ORV_STS_BAD_PARAMETER};
        // The name is copied into a zero-filled 16-byte buffer for CT_WriteName; a null label
        // leaves it all zeros.
        char name[16] = {};
        if (label != nullptr) std::memcpy(name, label, sizeof name);
        check(CT_WriteName(*c, created->number, name));
        if (cache != nullptr) check(OrvContainerSetCacheParams(handle, created, cache));
        // Only the drive of each odd element is passed; its picked start and size are not given to
        // the mirror call.
        for (uint32_t j = 0; j < half; ++j) mirrors[j] = work[2 * j + 1].device;
        check(OrvCreateMirrorFromVolume(handle, created, half, mirrors.data()));
    } catch (ORV_STATUS) {
        // The deletion's own status is ignored, so the rethrown status is the one from the step
        // that failed.
        OrvContainer(handle, created, kDeleteOperation, nullptr);
        throw;
    }
}

// Every element becomes a member volume with no cache parameters, and the cache settings go only
// on the multilevel container built over them. Unlike buildMirroredSet, no name is written here
// and nothing is undone on failure.
void buildVolumeOfVolumes(ORV_HANDLE handle, ORV_CONTAINER_ID* created, const char* label,
                          uint32_t chunk, const ORV_CACHE_PARAMS* cache,
                          std::vector<ORV_FREE_SPACE>& work) {
    std::vector<ORV_CONTAINER_ID> members(work.size());
    for (size_t i = 0; i < work.size(); ++i)
        members[i] = memberVolume(handle, work[i], chunk, nullptr);
    check(CT_GenerateSecondary(handle, created, kSecondaryVolumeSet, label,
                               static_cast<uint32_t>(members.size()), members.data(), chunk));
    if (cache != nullptr) check(OrvContainerSetCacheParams(handle, created, cache));
}

ORV_STATUS ezCreate(ORVAPI_CONTEXT& c, uint32_t* age, const char* label, ORV_CONTAINER_ID* created,
                    uint32_t type, uint32_t chunk, uint32_t count, const ORV_CACHE_PARAMS* cache,
                    ORV_FREE_SPACE* elements) {
    // Elements may be null only when count is 0.
    if (age == nullptr || created == nullptr || (count != 0 && elements == nullptr))
        return ORV_STS_BAD_PARAMETER;
    // A stale age means the configuration changed since the caller read it; nothing is picked or
    // built.
    if (CT_IsConfigAgeCurrent(c, age) == 0) return ORV_STS_CONFIG_CHANGED;
    // The cached configuration is refreshed and the partition cache reloaded before any element
    // check or build step.
    OnConfigChanged(c);
    CT_LoadPartitionCache(c);
    // Picking and size rounding work on a copy, so the caller's elements are untouched unless the
    // whole creation succeeds.
    std::vector<ORV_FREE_SPACE> work(elements, elements + count);
    for (ORV_FREE_SPACE& e : work) e.start = 0;
    checkElements(type, count);
    EzPickFreeSpace(c, count, work.data());
    // Example: picked sizes of 1048576 and 917504 bytes give a smallest of 917504, and both
    // elements are then set to 917504.
    if (equalised(type) && !work.empty()) {
        uint64_t smallest = std::numeric_limits<uint64_t>::max();
        for (const ORV_FREE_SPACE& e : work) smallest = e.size < smallest ? e.size : smallest;
        smallest -= smallest % kSizeStep;
        for (ORV_FREE_SPACE& e : work) e.size = smallest;
    }
    const ORV_HANDLE handle = c.handle;
    switch (type) {
        // checkElements guarantees exactly two elements here: a volume on the first, mirrored onto
        // the second's drive.
        case kEzMirror:
            check(OrvCreatePrimaryContainer(handle, created, kCreateVolumeType, label, 1, &work[0],
                                            chunk, cache));
            check(OrvCreateMirrorFromVolume(handle, created, 1, &work[1].device));
            break;
        case kEzRaid10:
        case kEzVolumeOfMirrors:
            buildMirroredSet(handle, created, type, label, chunk, cache, work);
            break;
        case kEzVolumeOfVolumes:
            buildVolumeOfVolumes(handle, created, label, chunk, cache, work);
            break;
        default:
            // Stripes, plain volumes and the RAID-5 kinds pass their easy type straight through as
            // the primary-creation type, over all elements at once.
            check(OrvCreatePrimaryContainer(handle, created, type, label, count, work.data(), chunk,
                                            cache));
    }
    // The new age is stored only after a successful build, so the caller can pass it to its next
    // call.
    CT_GetConfigAge(c, age);
    // Only start and size go back to the caller; each element's device stays as given.
    for (uint32_t i = 0; i < count; ++i) {
        elements[i].start = work[i].start;
        elements[i].size = work[i].size;
    }
    return ORV_STS_OK;
}

}  // namespace

void EzPickFreeSpace(ORVAPI_CONTEXT& c, uint32_t count, ORV_FREE_SPACE* elements) {
    for (uint32_t i = 0; i < count; ++i) elements[i].start = 0;
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t j = i + 1; j < count; ++j)
            if (sameDrive(elements[i].device, elements[j].device))
                throw ORV_STATUS{ORV_STS_EZ_DEVICE_TWICE};
    // The adapter's free regions, read once for all the elements.
    std::vector<ORV_PARTITION_INFO> regions;
    ORV_PARTITION_INFO record{}, previous{};
    for (bool first = true;
         OrvGetOrvPartitionInfo(c.handle, 1, first ? nullptr : &previous, &record) == ORV_STS_OK;
         first = false) {
        previous = record;
        if (record.state == kPartitionFree) regions.push_back(record);
    }
    for (uint32_t i = 0; i < count; ++i) {
        ORV_FREE_SPACE& e = elements[i];
        const ORV_PARTITION_INFO* best = nullptr;
        for (const ORV_PARTITION_INFO& r : regions) {
            if (r.length < e.size || !sameDrive(r.device, e.device)) continue;
            if (best == nullptr || (e.size != 0 && r.length < best->length) ||
                (e.size == 0 && r.length > best->length))
                best = &r;
        }
        if (best != nullptr) {
            e.start = best->offset;
            if (e.size == 0) e.size = best->length;
        }
    }
    for (uint32_t i = 0; i < count; ++i)
        if (elements[i].start == 0) throw ORV_STATUS{ORV_STS_EZ_NO_FREE_SPACE};
    for (uint32_t i = 0; i < count; ++i) elements[i].size -= elements[i].size % kSizeStep;
}

ORV_STATUS OrvEzCreateContainer(ORV_HANDLE handle, uint32_t* age, const char* label,
                                ORV_CONTAINER_ID* created, uint32_t type, uint32_t chunkSize,
                                uint32_t count, const ORV_CACHE_PARAMS* cache,
                                ORV_FREE_SPACE* elements) {
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT& c) {
        return ezCreate(c, age, label, created, type, chunkSize, count, cache, elements);
    });
}

}  // namespace ubo
