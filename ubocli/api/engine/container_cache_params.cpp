// Container cache settings and the controller's cache statistics.
#include "ubocli/api/engine/container_cache_params.h"

#include <cstring>
#include <memory>
#include <new>

#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/engine/container_checks.h"
#include "ubocli/api/engine/container_lists.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/api/engine/phantom_container.h"
#include "ubocli/api/events/aif_thread.h"
#include "ubocli/api/maintenance/container_cache.h"
#include "ubocli/api/maintenance/nvram.h"
#include "ubocli/os/raw_scsi.h"
#include "ubocli/os/wire/orv_partition.h"

namespace ubo {

namespace {

// Only when this feature bit is set are a container's cached disk-set details read for its
// write-cache status.
constexpr uint32_t kFeatureWriteCache = 0x4;  // bit 2 of the adapter's features
// The read setting is kept only with bit 0x1 set. The write setting is kept with either the
// protected bit or the always bit set.
constexpr uint32_t kReadEnabled = 0x1, kWriteProtected = 0x1, kWriteAlways = 0x2;
// Byte offsets of the write and read cache settings inside a partition record. Each setting is one
// byte.
constexpr uint32_t kEntryWriteCache = 136, kEntryReadCache = 137;
// The controller's container information as read here.
constexpr uint32_t kInfoFirstPartition = 20, kInfoSnapshotSource = 540, kInfoSnapshotBacking = 544;
// Container kinds from the container information. A view stands in for another container, and the
// source and the backing are answered from the container that their info word names.
constexpr uint32_t kKindSnapshotSource = 5, kKindSnapshotBacking = 6, kKindSnapshotView = 7;
// Header words of the adapter's statistics, in the order the record gives them.
constexpr uint32_t kHeaderOrder[] = {1, 6, 2, 7, 3, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
// Size of the zeroed body sent with the cache sizes report, and that report's code.
constexpr uint32_t kApiReportBodyBytes = 320, kCacheSizesReport = 0x10000;

// Copies the four bytes out with memcpy, so the offset need not be aligned.
uint32_t word(const uint8_t* p, uint32_t off) {
    uint32_t v = 0;
    std::memcpy(&v, p + off, 4);
    return v;
}
void put(uint8_t* p, uint32_t off, uint32_t v) {
    std::memcpy(p + off, &v, 4);
}

// The adapter's statistics: a header and one entry per container number
// 0 to N. An adapter that reports no container numbers has no entries.
class CacheStatistics {
  public:
    // Sizes the buffer from the highest container number. Read as signed, a highest number that is
    // negative means no entries. For example, highest 2 gives 3 entries and bytes of 2 entries
    // plus the slack. Sizes above UINT32_MAX and failed allocations throw out of memory, and the
    // buffer starts zeroed.
    explicit CacheStatistics(const ORVAPI_CONTEXT& c) {
        const int32_t highest = static_cast<int32_t>(c.generalInformation.highestContainer);
        entries_ = highest < 0 ? 0 : static_cast<uint64_t>(highest) + 1;
        bytes_ = (entries_ == 0 ? 0 : entries_ - 1) * kCacheStatEntryBytes + kCacheStatSlackBytes;
        data_.reset(bytes_ > UINT32_MAX ? nullptr : new (std::nothrow) uint8_t[bytes_]());
        if (!data_) throw ORV_STATUS{ORV_STS_OUT_OF_MEMORY};
    }
    // selector goes to the controller unchanged: 0 reads the statistics, and containerStats passes
    // the caller's clear value instead.
    ORV_STATUS read(ORVAPI_CONTEXT& c, uint32_t selector) {
        return CT_CacheStat(c, selector, data_.get(), static_cast<uint32_t>(bytes_));
    }
    uint32_t header(uint32_t i) const { return word(data_.get(), 4 * i); }
    bool hasEntry(uint32_t n) const { return n < entries_; }
    // Entries follow the header at a fixed stride; entry n starts at header bytes plus n times the
    // entry size.
    uint32_t entry(uint32_t n, uint32_t i) const {
        return word(data_.get(), kCacheStatHeaderBytes + n * kCacheStatEntryBytes + 4 * i);
    }

  private:
    uint64_t entries_ = 0, bytes_ = 0;
    std::unique_ptr<uint8_t[]> data_;
};

void readStatistics(ORVAPI_CONTEXT& c, CacheStatistics& s) {
    ORV_STATUS st = s.read(c, 0);
    if (st != ORV_STS_OK) throw st;
}

// The container must exist and lie within the cached range, and its state is validated, before
// anything is sent. Settings without a recognised bit are sent as 0; for example, read 4 goes out
// as 0, while read 5 goes out as 5.
ORV_STATUS setParams(ORVAPI_CONTEXT& c, uint32_t n, const ORV_CACHE_PARAMS& p) {
    if (CT_ContainerExists(c, n) == 0) return ORV_STS_CONTAINER_NOT_FOUND;
    if (n > kHighestCachedContainer) return ORV_STS_HIDDEN_CONTAINER_CACHE;
    PCK_ValidateContainerState(c, n, pck::kNotLocked, false);
    uint8_t settings[kCacheSettingsBytes] = {};
    put(settings, 0, n);
    put(settings, 4, (p.read & kReadEnabled) != 0 ? p.read : 0);
    put(settings, 8, (p.write & (kWriteProtected | kWriteAlways)) != 0 ? p.write : 0);
    return CT_CacheSet(c, settings);
}

// A container the controller does not report may still be rebuilt from
// its partitions; it has no settings of its own.
bool isPhantom(ORVAPI_CONTEXT& c, uint32_t n) {
    // The record lives on the heap for the length of this call only, and a failed allocation
    // throws out of memory.
    std::unique_ptr<uint8_t[]> record(new (std::nothrow) uint8_t[kContainerInfoListBytes]);
    if (!record) throw ORV_STATUS{ORV_STS_OUT_OF_MEMORY};
    return CT_GetPhantomContainer(c, n, reinterpret_cast<ORV_CONTAINER_INFO*>(record.get()),
                                  kContainerInfoListBytes) != 0;
}

// How deep a view's settings lead through views of views: a view that names
// itself (or a ring of them) ends as a missing container.
thread_local uint32_t viewDepth = 0;

// Counts one level of view-following for as long as it lives, so every return path undoes its
// increment.
class ViewHop {
  public:
    ViewHop() { ++viewDepth; }
    ~ViewHop() { --viewDepth; }
    ViewHop(const ViewHop&) = delete;
    ViewHop& operator=(const ViewHop&) = delete;
};

// The settings live in the container's partition entries; a snapshot's
// are those of the container it stands for, and a view answers as the
// whole call does for the container behind it.
ORV_STATUS getParams(ORVAPI_CONTEXT& c, uint32_t n, ORV_CACHE_PARAMS& out) {
    uint8_t info[kContainerInfoBytes] = {};
    uint32_t kind = 0;
    // A number with no container info is either a phantom, which answers success with the zeroed
    // settings, or missing.
    if (CT_GetContainerInfo(c, n, info, &kind) == 0)
        return isPhantom(c, n) ? ORV_STS_OK : ORV_STS_CONTAINER_NOT_FOUND;
    if (kind == kKindSnapshotView) {
        // Once the depth limit is reached, a view answers as a missing container, which ends a
        // view that leads back to itself.
        if (viewDepth >= kWalkRepeatsMax) return ORV_STS_CONTAINER_NOT_FOUND;
        ViewHop hop;
        const ORV_CONTAINER_ID behind{word(info, kInfoSnapshotBacking), 0,
                                      c.adapterList[0].adapterId};
        // The backing container is resolved through the public call, so it gets its own partner
        // check and a fresh zeroing of the output.
        return OrvContainerGetCacheParams(c.handle, &behind, &out);
    }
    if (kind == kKindSnapshotSource || kind == kKindSnapshotBacking) {
        const uint32_t other =
            word(info, kind == kKindSnapshotSource ? kInfoSnapshotSource : kInfoSnapshotBacking);
        // The info buffer and the kind are overwritten with those of the named container, whose
        // first partition then supplies the settings.
        if (CT_GetContainerInfo(c, other, info, &kind) == 0) return ORV_STS_CONTAINER_NOT_FOUND;
    } else if (kind < 1 || kind > 4) {
        // Containers outside kinds 1 to 4 have no partitions to read, so they answer success with
        // the zeroed settings.
        return ORV_STS_OK;  // no settings of its own
    }
    uint8_t entry[sizeof(CT_PARTITION)] = {};
    CT_ReadPartitionRecord(c, word(info, kInfoFirstPartition), entry);
    out.read = entry[kEntryReadCache];
    out.write = entry[kEntryWriteCache];
    return ORV_STS_OK;
}

void fillHeader(uint8_t* record, const CacheStatistics& s) {
    // The statistics header words are copied out in the order kHeaderOrder gives, 18 words in all.
    for (uint32_t i = 0; i < sizeof kHeaderOrder / sizeof kHeaderOrder[0]; ++i)
        put(record, 4 * i, s.header(kHeaderOrder[i]));
    // The entry count is reset here and raised as each entry is written.
    put(record, 4 * kCacheStatsEntryCountWord, 0);
}

ORV_STATUS containerStats(ORVAPI_CONTEXT& c, const ORV_CONTAINER_ID* container, uint32_t clear,
                          uint32_t* size, uint8_t* record) {
    // The battery state is read first, because the write-cache status of an entry needs it.
    if (size == nullptr) return ORV_STS_BAD_PARAMETER;
    ORV_NVRAM_INFO nvram{};
    ORV_STATUS st = OrvNvram(c.handle, kNvramReadState, &nvram);
    if (st != ORV_STS_OK) return st;
    CacheStatistics s(c);
    // A failed read is not returned at once. Its status is returned only after the record has been
    // filled from the buffer.
    const ORV_STATUS read = s.read(c, clear);
    // Bytes needed are counted even when the buffer is too small, and a null record makes the call
    // a pure size query.
    uint32_t used = kCacheStatsHeaderBytes;
    bool tooSmall = used > *size;
    if (!tooSmall && record != nullptr) fillHeader(record, s);
    // An entry is added only for a container number within the adapter's reported range. Any other
    // number yields only the header.
    if (container != nullptr && s.hasEntry(container->number)) {
        const uint32_t n = container->number;
        const uint32_t at = used;
        used += kCacheStatsEntryBytes;
        if (used > *size) {
            tooSmall = true;
        } else if (record != nullptr && !tooSmall) {
            put(record, 4 * kCacheStatsEntryCountWord,
                word(record, 4 * kCacheStatsEntryCountWord) + 1);
            uint8_t* e = record + at;
            put(e, 0, n);
            // Statistics words 2 to 20 go to record words 3 to 21, one word further on.
            for (uint32_t i = 2; i <= 20; ++i) put(e, 4 * (i + 1), s.entry(n, i));
            ORV_DISKSET_INFO cached{};
            const bool caches = (c.generalInformation.featureFlags & kFeatureWriteCache) != 0;
            if (caches) CT_GetCachedContainerInfo(c, n, &cached);
            put(e, 4 * 22,
                WriteCacheStatus(caches, cached.shared == 1, s.entry(n, 5), nvram.battery));
        }
    }
    *size = used;
    // size always ends as the bytes needed, and a buffer that is too small takes precedence over
    // the read's status.
    return tooSmall ? ORV_STS_BUFFER_TOO_SMALL : read;
}

ORV_STATUS setGlobalSizes(ORVAPI_CONTEXT& c, const ORV_GLOBAL_CACHE_SIZES& sizes) {
    CacheStatistics s(c);
    readStatistics(c, s);
    auto h = [&](uint32_t i) { return static_cast<int32_t>(s.header(i)); };
    // Header words 3 and 1 bound the read size, and 4 and 6 bound the write size. The comparisons
    // are signed, so header values with the high bit set act as negative bounds.
    if (sizes.read < h(3)) return ORV_STS_CACHE_READ_BELOW_MIN;
    if (sizes.read > h(1)) return ORV_STS_CACHE_READ_ABOVE_MAX;
    if (sizes.write < h(4)) return ORV_STS_CACHE_WRITE_BELOW_MIN;
    if (sizes.write > h(6)) return ORV_STS_CACHE_WRITE_ABOVE_MAX;
    ORV_STATUS st =
        CT_SetCacheSize(c, static_cast<uint32_t>(sizes.read), static_cast<uint32_t>(sizes.write));
    if (st != ORV_STS_OK) return st;
    uint8_t body[kApiReportBodyBytes] = {};
    try {
        // The report goes out only after the sizes are set, and any ORV_STATUS it throws is
        // swallowed.
        AIF_SendApiReport(c, kCacheSizesReport, body);
    } catch (ORV_STATUS) {
        // Only a notice to the other clients.
    }
    return ORV_STS_OK;
}

}  // namespace

uint32_t WriteCacheStatus(bool adapterCaches, bool sharedChannel, uint32_t writeFlags,
                          uint32_t battery) {
    // An adapter without write caching and a shared channel are checked first and each give their
    // own status before the battery matters.
    if (!adapterCaches) return kWriteCacheNotSupported;
    if (sharedChannel) return kWriteCacheSharedChannel;
    // The cache is active with the protected flag and a normal battery, or with the always flag at
    // any battery state. For example, the protected flag with a low battery gives
    // kWriteCacheOffBatteryLow, while the always flag with a low battery gives
    // kWriteCacheBatteryLow.
    const bool active = ((writeFlags & kWriteProtected) != 0 && battery == kBatteryNormal) ||
                        (writeFlags & kWriteAlways) != 0;
    if (active) {
        switch (battery) {
            case kBatteryNormal:
                return kWriteCacheProtected;
            case kBatteryReconditioning:
                return kWriteCacheReconditioning;
            case kBatteryLow:
                return kWriteCacheBatteryLow;
            case kBatteryNone:
                return kWriteCacheNoBattery;
            default:
                return kWriteCacheUnprotected;
        }
    }
    switch (battery) {
        case kBatteryReconditioning:
            return kWriteCacheOffReconditioning;
        case kBatteryNone:
            return kWriteCacheOffNoBattery;
        case kBatteryLow:
            return kWriteCacheOffBatteryLow;
        default:
            return kWriteCacheDisabled;
    }
}

ORV_STATUS OrvContainerSetCacheParams(ORV_HANDLE handle, const ORV_CONTAINER_ID* container,
                                      const ORV_CACHE_PARAMS* params) {
    return ApiFrame(handle, Gate::ReadWrite, "OrvContainerSetCacheParams",
                    [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
                        if (container == nullptr || params == nullptr) return ORV_STS_BAD_PARAMETER;
                        // A container owned by a partner adapter is set through the partner's
                        // handle instead.
                        if (ORV_HANDLE partner = GetPartnerHandleForContainer(c, *container))
                            return OrvContainerSetCacheParams(partner, container, params);
                        return setParams(c, container->number, *params);
                    });
}

ORV_STATUS OrvContainerGetCacheParams(ORV_HANDLE handle, const ORV_CONTAINER_ID* container,
                                      ORV_CACHE_PARAMS* params) {
    return ApiFrame(
        handle, Gate::ReadOnlyDvnCap, "OrvContainerGetCacheParams",
        [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
            // Remote contexts are refused before the partner check, and the Drovan path below
            // answers success without touching params or checking for null.
            if (c.kind == kContextRemote) return ORV_STS_NOT_IMPLEMENTED;
            if (container != nullptr)
                if (ORV_HANDLE partner = GetPartnerHandleForContainer(c, *container))
                    return OrvContainerGetCacheParams(partner, container, params);
            // The Drovan back end keeps no such settings.
            if (c.drovanAdapter != nullptr) {
                ApiDbgPrint("OrvContainerGetCacheParams - Returning Success for Cobbet");
                return ORV_STS_OK;
            }
            // params is cleared before reading, so containers without settings of their own answer
            // zeros.
            if (container == nullptr || params == nullptr) return ORV_STS_BAD_PARAMETER;
            *params = {};
            return getParams(c, container->number, *params);
        });
}

ORV_STATUS OrvGetCacheSummary(ORV_HANDLE handle, ORV_CACHE_SUMMARY* summary) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        if (summary == nullptr) return ORV_STS_BAD_PARAMETER;
        CacheStatistics s(c);
        readStatistics(c, s);
        *summary = {s.header(19), s.header(5), s.header(8), s.header(1),
                    s.header(6),  s.header(3), s.header(4)};
        return ORV_STS_OK;
    });
}

ORV_STATUS OrvGetContainerCacheStats(ORV_HANDLE handle, const ORV_CONTAINER_ID* container,
                                     uint32_t clear, uint32_t* size, void* record) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) {
        // A null container skips the partner check and yields only the header.
        if (container != nullptr)
            if (ORV_HANDLE partner = GetPartnerHandleForContainer(c, *container))
                return OrvGetContainerCacheStats(partner, container, clear, size, record);
        return containerStats(c, container, clear, size, static_cast<uint8_t*>(record));
    });
}

ORV_STATUS OrvFlushContainerCache(ORV_HANDLE handle, const ORV_CONTAINER_ID* container) {
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        if (container == nullptr) return ORV_STS_BAD_PARAMETER;
        if (ORV_HANDLE partner = GetPartnerHandleForContainer(c, *container))
            return OrvFlushContainerCache(partner, container);
        // Flushes the cache of the container with this number on the adapter the context names.
        return CT_FlushCache(c, container->number);
    });
}

ORV_STATUS OrvSetGlobalCacheSizes(ORV_HANDLE handle, const ORV_GLOBAL_CACHE_SIZES* sizes) {
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        if (sizes == nullptr) return ORV_STS_BAD_PARAMETER;
        // Checks the new sizes against the adapter's limits, sets them, then notifies the other
        // clients.
        return setGlobalSizes(c, *sizes);
    });
}

}  // namespace ubo
