// Cache statistics, the discarding of cached data and the orphan search.
#include "ubocli/api/maintenance/container_cache.h"

#include <cstring>
#include <vector>

#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/container_numbers.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/ct_primitive.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

ORV_STATUS OrvReleaseContainerCache(ORV_HANDLE handle, const ORV_CONTAINER_ID* container,
                                    uint32_t* word) {
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        if (container == nullptr) return ORV_STS_BAD_PARAMETER;
        // When a partner handle owns the container, the whole call repeats through that handle
        // with the same arguments.
        if (ORV_HANDLE partner = GetPartnerHandleForContainer(c, *container))
            return OrvReleaseContainerCache(partner, container, word);
        uint32_t second = 0;
        ORV_STATUS status = CT_TossCache(c, container->number, &second);
        // The controller's second word is passed back even when the status reports failure.
        if (word != nullptr) *word = second;
        return status;
    });
}

// Takes its own gate, context scope and lock instead of using ApiFrame. This lets it return a
// found flag rather than a status, with a gate refusal returned as its status value.
uint32_t OrvCheckOrphanedCacheData(ORV_HANDLE handle, uint32_t release) {
    ORV_STATUS refusal = ORV_STS_OK;
    ORVAPI_CONTEXT* context = PassGate(handle, Gate::ReadOnly, refusal);
    if (context == nullptr) return static_cast<uint32_t>(refusal);
    ORVAPI_CONTEXT& c = *context;
    CApiContextScope scope(context);
    CApiMutexGuard guard(c.adapterMutex, &c.callInProgress, FrameLocks(c));
    // An adapter without container numbers has none to examine.
    const uint32_t numbers = ContainerNumbers(c.generalInformation);
    const uint32_t highest = numbers == 0 ? 0 : numbers - 1;
    // For example, 4 container numbers give highest 3 and a buffer of 3 × 92 + 264 = 540 bytes.
    std::vector<uint8_t> stats(static_cast<size_t>(highest) * kCacheStatEntryBytes +
                               kCacheStatSlackBytes);
    const ORV_STATUS status = CT_CacheStat(c, 0, stats.data(), static_cast<uint32_t>(stats.size()));
    // A failed statistics read is thrown, not returned.
    if (status != ORV_STS_OK) throw status;
    uint32_t found = 0;
    // Entries 0 to N - 1: the highest number itself is not examined.
    for (uint32_t n = 0; n < highest; ++n) {
        uint32_t cached = 0;
        // Word 2 of entry n sits at 80 + n × 92 + 8; for n = 2 that is offset 272.
        std::memcpy(&cached, stats.data() + kCacheStatHeaderBytes + n * kCacheStatEntryBytes + 8,
                    4);
        // Only cached data whose container no longer exists counts; a nonzero CT_ContainerExists
        // skips the entry.
        if (cached == 0 || CT_ContainerExists(c, n) != 0) continue;
        found = 1;
        if (release != 0) {
            ORV_CONTAINER_ID id{};
            FillContainerId(c, n, id);
            // The release goes back through the public entry point, and its status is ignored, so
            // a failed release still leaves found at 1.
            OrvReleaseContainerCache(handle, &id, nullptr);
        }
    }
    return found;
}

}  // namespace ubo
