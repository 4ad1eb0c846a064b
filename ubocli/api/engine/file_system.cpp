/*
 * Carries out the three file-system requests on a container, each inside ApiFrame with a
 * read-write or read-only gate. Every request rejects a null container id, answers a remote
 * context through a stub, and hands the whole request to the partner's handle when
 * GetPartnerHandleForContainer returns one. Only removal changes anything: it checks the
 * container's state, prepares it for removal, zeroes its space, completes the removal and exposes
 * the container to the OS again, throwing any failed status. The command answers with a status
 * only, and the information request always answers ORV_STS_NOT_ON_THIS_OS locally.
 */
#include "ubocli/api/engine/file_system.h"

#include <memory>

#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/ctr_exposure.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/core/orv_status.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/engine/container_checks.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

// Not a member of a multilevel container, not in a fault-tolerant disk set,
// not on dynamic disks.
constexpr uint64_t kFileSystemMask = pck::kNotInMultilevel | pck::kNotFtDiskSet |
                                     pck::kNotDynamicDisk | pck::kDynamicNoFsPartitions |
                                     pck::kNoSpanningVolume;

// CheckContainerState takes the 64-bit mask as two 32-bit words, the low half first and the high
// half second.
void checkContainer(ORVAPI_CONTEXT& c, uint32_t number) {
    CheckContainerState(c, number, static_cast<uint32_t>(kFileSystemMask),
                        static_cast<uint32_t>(kFileSystemMask >> 32));
}

}  // namespace

ORV_STATUS OrvRemoveFileSystem(ORV_HANDLE handle, const ORV_CONTAINER_ID* container) {
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        if (container == nullptr) return ORV_STS_BAD_PARAMETER;
        // Removal answers remote contexts with RemoteStubNotImplemented, while the other two
        // requests use RemoteStub.
        if (c.kind == kContextRemote) return RemoteStubNotImplemented();
        // The same request is repeated on the partner's handle, so the partner's own frame does
        // the checks and the removal.
        if (ORV_HANDLE partner = GetPartnerHandleForContainer(c, *container))
            return OrvRemoveFileSystem(partner, container);
        const uint32_t number = container->number;
        checkContainer(c, number);
        // The unique_ptr destroys the removal token when the lambda exits, including when a later
        // step throws.
        std::unique_ptr<CtrRemovalToken> token(faos_PrepareCtrForRemoval(c, number, 0, 1));
        // The space is zeroed between preparing and completing the removal, while the token is
        // held.
        CT_ZeroContainerSpace(c, number, true);
        faos_CtrRemovalComplete(c, number, 0, token.get());
        ORV_STATUS st = internalExposeCtrToOs(c, number, 0);
        // A failed exposure leaves by throwing the status rather than returning it, after the
        // removal itself has already completed.
        if (st != ORV_STS_OK) throw st;
        return ORV_STS_OK;
    });
}

ORV_STATUS OrvFileSystemCommand(ORV_HANDLE handle, const ORV_CONTAINER_ID* container,
                                uint32_t /*argument*/) {
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        if (container == nullptr) return ORV_STS_BAD_PARAMETER;
        if (c.kind == kContextRemote) return RemoteStub();
        // Any kind other than remote or local is refused here, before the partner lookup.
        if (c.kind != kContextLocal) return ORV_STS_INVALID_PARTNER_KIND;
        if (ORV_HANDLE partner = GetPartnerHandleForContainer(c, *container))
            return OrvFileSystemCommand(partner, container, 0);
        checkContainer(c, container->number);
        // Maintenance mode is tested only after the container state check has passed.
        if (c.generalInformation.maintenanceMode != 0) return ORV_STS_IN_MAINTENANCE_MODE;
        // Only a context marked as partner accepts the command; the others report that the OS does
        // not offer it.
        if (c.isPartner) return ORV_STS_OK;
        return ORV_STS_NOT_ON_THIS_OS;
    });
}

ORV_STATUS OrvGetFileSystemInfo(ORV_HANDLE handle, const ORV_CONTAINER_ID* container, void* first,
                                void* second) {
    // The two output pointers are never touched locally and are only passed on to a partner.
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        if (container == nullptr) return ORV_STS_BAD_PARAMETER;
        if (c.kind == kContextRemote) return RemoteStub();
        if (ORV_HANDLE partner = GetPartnerHandleForContainer(c, *container))
            return OrvGetFileSystemInfo(partner, container, first, second);
        return ORV_STS_NOT_ON_THIS_OS;
    });
}

}  // namespace ubo
