// The containers on a disk set, the labels of disk sets (uniqueness and the
// default label) and the one adapter of this host that holds a set.
#include <cstring>
#include <string>

#include "ubocli/api/core/adapter_open.h"
#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/api/core/msg_catalog.h"
#include "ubocli/api/disksets/disk_sets.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

// DS_GetContainersByDiskSet scans container numbers below 24, or below 64 when wide is set.
constexpr uint32_t kNarrowContainers = 24, kWideContainers = 64;
constexpr uint32_t kMsgDefaultLabel = 1252;
// Room for the catalog prefix, plus one byte for the terminator.
constexpr uint32_t kLabelPrefixRoom = 29;
constexpr uint32_t kDefaultLabelMax = 64;
// Up to 20 opens per adapter with 500 ms pauses between them, so at most 19 pauses, 9.5 s.
constexpr uint32_t kOpenBuild = 7420, kOpenTries = 20, kOpenPauseMs = 500;
constexpr uint32_t kMaxAdapterMatches = 16;

// The first cache record with this primary container decides; a container with no record counts as
// not multilevel.
bool multilevelMember(CPartitionCache& cache, uint32_t container) {
    for (uint32_t i = 0; i < cache.listCount; ++i) {
        const CT_PARTITION& r = cache.records[i];
        if (r.primaryContainer == container)
            return r.secondaryContainer != 0 || r.secondaryEntries != 0;
    }
    return false;
}

struct LabelSearch {
    const char* label;
    bool matched = false;
};

// Labels compare over kLabelBytes at most, so a full-length label needs no terminator. A match
// sets matched and answers LABEL_NOT_UNIQUE; everything else returns 1.
int32_t compareLabel(int32_t code, void* data, const ORV_DISKSET_INFO* info) {
    auto* s = static_cast<LabelSearch*>(data);
    if (code != kDsItem || info == nullptr) return 1;
    if (std::strncmp(s->label, info->label, kLabelBytes) != 0) return 1;
    s->matched = true;
    return ORV_STS_LABEL_NOT_UNIQUE;
}

// handles keeps the matching adapters open for the caller; matches counts every match, even past
// that room; name is the last kept match's device name.
struct AdapterSearch {
    const ORV_DISKSET_ID* id;
    ORV_STATUS status = ORV_STS_OK;
    ORV_HANDLE handles[kMaxAdapterMatches] = {};
    char name[16] = {};
    uint32_t matches = 0;
};

// Opens each enumerated adapter and keeps it open only when OrvDiskSetExists and the info read
// succeed, shared is 1 and room is left. status is reset per adapter, so it ends as the last
// open's result. Returns 1 for every notice.
uint32_t visitAdapter(uint32_t notice, ORV_ADAPTER_RECORD* record, void* data) {
    auto* s = static_cast<AdapterSearch*>(data);
    if (notice != kEnumAdapter || record == nullptr) return 1;
    s->status = ORV_STS_OK;
    ORV_HANDLE handle = 0, partner = 0;
    for (uint32_t i = 0; i < kOpenTries; ++i) {
        if (i != 0) faos_Sleep(kOpenPauseMs);
        s->status = OrvOpenAdapterW(record->deviceName, nullptr, kOpenBuild,
                                    ORV_QAZ_CLUSTER_MANAGER, &handle, &partner);
        if (s->status == ORV_STS_OK) break;
    }
    if (s->status != ORV_STS_OK) return 1;
    // A handle that opened without a context is closed and reported as invalid.
    if (HandleToContext(handle) == nullptr) {
        s->status = ORV_STS_INVALID_HANDLE;
        OrvCloseAdapter(handle);
        return 1;
    }
    ORV_DISKSET_INFO info;
    bool match = OrvDiskSetExists(handle, s->id) == ORV_STS_OK &&
                 OrvGetDiskSetInfoById(handle, s->id, &info) == ORV_STS_OK && info.shared == 1;
    if (match && s->matches < kMaxAdapterMatches) {
        for (size_t i = 0; i < sizeof s->name; ++i)
            s->name[i] = static_cast<char>(record->deviceName[i]);
        s->handles[s->matches++] = handle;
    } else {
        // A match beyond the room counts, so that the answer is "more than one".
        if (match) ++s->matches;
        OrvCloseAdapter(handle);
    }
    return 1;
}

}  // namespace

// Loads and locks the partition cache, then lists each container whose cached set id matches,
// stopping at kDiskSetContainersMax entries. For numbers from 24 up, kinds 5 to 8, multilevel
// members and records with bit 31 of the word at offset 12 clear are left out.
ORV_STATUS DS_GetContainersByDiskSet(ORVAPI_CONTEXT& context, const ORV_DISKSET_ID* id,
                                     uint32_t* count, ORV_CONTAINER_ID* ids, uint32_t wide) {
    *count = 0;
    // A status the container engine throws is the answer: the callers go on
    // (an offline still reloads the configuration).
    try {
        CT_LoadPartitionCache(context);
        CPartitionCacheLock lock(context);
        uint32_t last = wide != 0 ? kWideContainers : kNarrowContainers;
        for (uint32_t n = 0; n < last && *count < kDiskSetContainersMax; ++n) {
            uint8_t record[kContainerInfoBytes];
            uint32_t kind = 0;
            if (CT_GetContainerInfo(context, n, record, &kind) == 0) continue;
            ORV_DISKSET_INFO set;
            CT_GetCachedContainerInfo(context, n, &set);
            // The first 16 bytes of the cached set info must equal the id.
            if (std::memcmp(&set, id, 16) != 0) continue;
            if (wide != 0 && n >= kNarrowContainers) {
                uint32_t word3;
                std::memcpy(&word3, record + 12, 4);
                if ((kind >= 5 && kind <= 8) || multilevelMember(lock.cache(), n) ||
                    (word3 & 0x80000000u) == 0)
                    continue;
            }
            ids[*count] = {n, CT_GetCachedContainerUid(context, n),
                           CT_GetContainerOwnerId(context, n)};
            ++*count;
        }
    } catch (ORV_STATUS thrown) {
        // count keeps the entries found before the throw.
        return thrown;
    }
    return ORV_STS_OK;
}

// A match refuses whatever the enumeration returns. ORV_STS_NO_DISK_SETS, no sets at all, means
// unique, and any other status passes through.
ORV_STATUS DS_CheckLabelUnique(ORVAPI_CONTEXT& context, const char* label32) {
    LabelSearch s{label32};
    ORV_STATUS st = OrvEnumDiskSets(context.handle, nullptr, compareLabel, &s);
    if (s.matched) return ORV_STS_LABEL_NOT_UNIQUE;
    return st == ORV_STS_NO_DISK_SETS ? ORV_STS_OK : st;
}

ORV_STATUS OrvCheckDiskSetLabel(ORV_HANDLE handle, const char* label32) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr,
                    [&](ORVAPI_CONTEXT& c) { return DS_CheckLabelUnique(c, label32); });
}

// Tries prefix+1 up to prefix+64 and returns the first label no set uses. For example, with
// prefix+1 and prefix+2 taken it returns prefix+3 and sets *size to its length without the
// terminator.
ORV_STATUS OrvGetDefaultDiskSetLabel(ORV_HANDLE handle, uint32_t* size, char* buffer) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) {
        if (size == nullptr || buffer == nullptr) return ORV_STS_BAD_PARAMETER;
        char prefix[kLabelPrefixRoom + 1] = {};
        uint32_t room = sizeof prefix;
        MsgGetText(prefix, room, kMsgDefaultLabel);
        size_t length = std::strlen(prefix);
        // The early test asks for the prefix length plus 3 bytes; the exact need is checked once a
        // label is found.
        if (*size < length + 3) return ORV_STS_BUFFER_TOO_SMALL;
        for (uint32_t n = 1; n <= kDefaultLabelMax; ++n) {
            std::string label = prefix + std::to_string(n);
            char padded[kLabelBytes] = {};
            std::memcpy(padded, label.data(), std::min<size_t>(label.size(), kLabelBytes));
            if (DS_CheckLabelUnique(c, padded) != ORV_STS_OK) continue;
            if (label.size() + 1 > *size) return ORV_STS_BUFFER_TOO_SMALL;
            std::memcpy(buffer, label.c_str(), label.size() + 1);
            *size = static_cast<uint32_t>(label.size());
            return ORV_STS_OK;
        }
        return ORV_STS_NO_MORE_DISK_SETS;
    });
}

// Outputs are cleared first, even when the parameters are refused. Exactly one match hands its
// open handle to the caller; with none, a failed last open's status replaces NOT_FOUND.
ORV_STATUS OrvGetAdapterByDiskSet(const ORV_DISKSET_ID* id, ORV_HANDLE* handle, char* name16) {
    if (name16 != nullptr) std::memset(name16, 0, 16);
    if (handle != nullptr) *handle = 0;
    if (id == nullptr || handle == nullptr) return ORV_STS_BAD_PARAMETER;
    AdapterSearch s;
    s.id = id;
    // Disk sets live on family-B adapters: a failed Drovan pass leaves their
    // answer as it is.
    ORV_STATUS drovan = ORV_STS_OK;
    ORV_STATUS st = OrvApiInternalEnumAdapters(0, &s, visitAdapter, &drovan);
    if (st != ORV_STS_OK) {
        // matches can exceed the number of kept handles, hence both bounds.
        for (uint32_t i = 0; i < s.matches && i < kMaxAdapterMatches; ++i)
            OrvCloseAdapter(s.handles[i]);
        return st;
    }
    if (s.matches == 1) {
        if (name16 != nullptr) std::memcpy(name16, s.name, 16);
        *handle = s.handles[0];
        return ORV_STS_OK;
    }
    if (s.matches > 1) {
        for (uint32_t i = 0; i < s.matches && i < kMaxAdapterMatches; ++i)
            OrvCloseAdapter(s.handles[i]);
        return ORV_STS_SET_ON_MANY_ADAPTERS;
    }
    return s.status == ORV_STS_OK ? ORV_STS_NOT_FOUND : s.status;
}

}  // namespace ubo
