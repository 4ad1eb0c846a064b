// The event service's smaller requests: job control by handle, the two
// service requests 108 and 109, tasks on an adapter of the handle's list,
// and the container-change report.
#include <algorithm>
#include <cstring>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/events/aif_thread.h"
#include "ubocli/api/events/task_list.h"

namespace ubo {

namespace {

constexpr size_t kFibHeader = 32;
constexpr uint32_t kFeatureClustering = 0x2;
constexpr uint32_t kRequest108 = 108, kRequest109 = 109, kRequestJobControl = 110;
// Fixed values placed in words 1 and 6 of request 108, around the caller's two words in 3 and 4.
constexpr uint32_t kRequest108Word1 = 120, kRequest108Word6 = 1000;
constexpr uint32_t kContainerChangeClass = 128;

// `word` is an index: word 2 sits at data offset 8.
uint32_t rd(const ORV_FIB& fib, size_t word) {
    uint32_t v;
    std::memcpy(&v, fib.data + 4 * word, 4);
    return v;
}

// An AIF request sent as a raw FIB through the public send.
bool sendRaw(ORV_HANDLE handle, std::initializer_list<std::pair<size_t, uint32_t>> words,
             ORV_FIB& fib) {
    // The FIB is reset so every word not listed goes out as zero, and the size is always the full
    // request length.
    fib = ORV_FIB{};
    fib.Header.XferState = kFibXferStateHost;
    fib.Header.Command = kFibAifRequest;
    fib.Header.StructType = kFibStructTFib;
    fib.Header.Size = kAifRequestBytes;
    for (auto [word, value] : words) std::memcpy(fib.data + 4 * word, &value, 4);
    // The reply overwrites the same FIB, and the callers read it only through `rd` after this
    // returns.
    return OrvSendReceiveFIB(handle, &fib) == ORV_STS_OK;
}

// 1 when reply words 0 and 1 are 0 and 1; else 4 when word 0 is not 0, 3
// when word 1 is 4, else 5.
uint32_t outcome(bool sent, const ORV_FIB& fib) {
    // Traced cases: words 0,1 give 1; a failed send or word 0 of 5 gives 4; words 0,4 give 3;
    // words 0,2 give 5.
    if (sent && rd(fib, 0) == 0 && rd(fib, 1) == 1) return 1;
    if (!sent || rd(fib, 0) != 0) return 4;
    return rd(fib, 1) == 4 ? 3 : 5;
}

}  // namespace

uint32_t AIF_RequestJobControl(ORV_HANDLE handle, uint32_t jobId, uint32_t operation) {
    ORV_FIB fib;
    bool sent = sendRaw(handle, {{0, kRequestJobControl}, {1, jobId}, {2, operation}}, fib);
    return outcome(sent, fib);
}

uint32_t AIF_Request108(ORV_HANDLE handle, uint32_t a, uint32_t b) {
    ORV_FIB fib;
    bool sent = sendRaw(
        handle,
        {{0, kRequest108}, {1, kRequest108Word1}, {2, 0}, {3, a}, {4, b}, {6, kRequest108Word6}},
        fib);
    // Returns reply word 2 on success. A failed request and a reply word of 0 both return 0.
    return sent && rd(fib, 0) == 0 && rd(fib, 1) == 1 ? rd(fib, 2) : 0;
}

uint32_t AIF_Request109(ORV_HANDLE handle, uint32_t a, uint32_t b) {
    ORV_FIB fib;
    bool sent = sendRaw(handle, {{0, kRequest109}, {1, a}, {2, b}}, fib);
    uint32_t r = outcome(sent, fib);
    // Success is split by reply word 2: nonzero gives 2 and zero gives 1. Failures keep the codes
    // from outcome.
    if (r == 1) return rd(fib, 2) != 0 ? 2 : 1;
    return r;
}

ORV_STATUS OrvTaskOnAdapter(ORV_HANDLE handle, uint32_t adapterId, uint32_t taskId,
                            uint32_t operation) {
    ORV_HANDLE target = handle;
    // The frame only chooses the handle. The task itself is requested after the frame returns.
    ORV_STATUS st =
        ApiFrame(handle, Gate::ReadWriteDvnCap, "OrvTaskOnAdapter", [&](ORVAPI_CONTEXT& c) {
            // A cluster seen from another machine is acted on by that machine.
            if (c.kind == kContextRemote &&
                (c.generalInformation.featureFlags & kFeatureClustering) != 0)
                return ORV_STS_NOT_ON_THIS_OS;
            // The count is capped at the list's capacity, so a larger stored count never reads
            // past the array.
            uint32_t n = std::min<uint32_t>(c.adapterListCount, kAdapterListMax);
            for (uint32_t i = 0; i < n; ++i) {
                if (c.adapterList[i].adapterId == adapterId) {
                    target = c.adapterList[i].handle;
                    break;
                }
            }
            return ORV_STS_OK;
        });
    if (st != ORV_STS_OK) return st;
    // Forwarding repeats the lookup in the target's own adapter list. Once that finds no other
    // nonzero handle, the target runs OrvTask itself.
    if (target != handle && target != 0)
        return OrvTaskOnAdapter(target, adapterId, taskId, operation);
    // Reached when no listed adapter matched, when the match's handle was 0, or when it was this
    // handle.
    return OrvTask(handle, taskId, operation);
}

ORV_STATUS OrvNotifyContainerChange(ORV_HANDLE handle, uint32_t container) {
    return ApiFrame(handle, Gate::ReadOnlyDvnCap, nullptr, [&](ORVAPI_CONTEXT& c) {
        // Contexts with a drovanAdapter refuse this report before anything is sent.
        if (c.drovanAdapter != nullptr) return ORV_STS_NOT_SUPPORTED;
        uint8_t body[kEventBodyBytes] = {};
        ORV_CONTAINER_ID id{};
        FillContainerId(c, container, id);
        // The container id fills the start of the body; the rest stays zero. Only the first 60
        // bytes are carried in the report.
        std::memcpy(body, &id, sizeof id);
        // Sent with throwing enabled, so a failed send leaves by exception rather than through the
        // OK return below.
        AIF_SendApiReport(c, kContainerChangeClass, body);
        return ORV_STS_OK;
    });
}

}  // namespace ubo
