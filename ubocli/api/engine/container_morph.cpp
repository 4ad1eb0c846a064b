// Reconfiguration of a container by the controller (its morph).
#include "ubocli/api/engine/container_morph.h"

#include <vector>

#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/disksets/cluster_identity.h"
#include "ubocli/api/engine/ct_limits.h"
#include "ubocli/api/engine/ct_morph.h"
#include "ubocli/api/engine/operation_checks.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

constexpr uint32_t kKindMirror = 1, kKindVolume = 3;

}  // namespace

ORV_STATUS OrvMorphContainer(ORV_HANDLE handle, const ORV_CONTAINER_ID* container, uint32_t kind,
                             uint32_t count, const ORV_DEVICE_ID* devices, uint32_t chunkBytes,
                             uint64_t newBytes, uint32_t add) {
    return ApiFrame(
        handle, Gate::ReadWrite, "OrvMorphContainer", [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
            // `devices` may be null only when `count` is 0.
            if (container == nullptr || (count != 0 && devices == nullptr))
                return ORV_STS_BAD_PARAMETER;
            // Volumes and mirrors have no stripe to size.
            if (chunkBytes != 0 && (kind == kKindVolume || kind == kKindMirror))
                return ORV_STS_CHUNK_NOT_ALLOWED;
            // The check takes this copy. The local morph uses the copy, while forwarding passes
            // the caller's original value, so the partner runs the check again itself.
            uint32_t chunk = chunkBytes;
            PCK_CheckChunkSize(c, chunk);
            // Chunk rules are checked before a remote context is turned away.
            if (c.kind == kContextRemote) return RemoteStub();
            // Each drive's bus is translated to the partner's number for that shared channel
            // before the call is forwarded.
            if (ORV_HANDLE partner = GetPartnerHandleForContainer(c, *container)) {
                // The partner names the shared buses by its own numbers.
                std::vector<ORV_DEVICE_ID> there(devices, devices + count);
                for (ORV_DEVICE_ID& d : there) {
                    const uint8_t bus = DS_GetSharedChannelId(handle, d.bus);
                    // One drive on a bus the partner cannot see fails the whole call before any
                    // reconfiguration is requested.
                    if (bus == kNoSharedChannel) return ORV_STS_DISK_SETS_SPANNED;
                    d.bus = bus;
                }
                return OrvMorphContainer(partner, container, kind, count, there.data(), chunkBytes,
                                         newBytes, add);
            }
            // Any nonzero `add` counts as adding drives; the container id is passed as given.
            CT_MorphContainer(c, *container, kind, count, devices, chunk, newBytes, add != 0);
            return ORV_STS_OK;
        });
}

}  // namespace ubo
