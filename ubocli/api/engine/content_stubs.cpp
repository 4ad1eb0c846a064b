// The host-system content routines: each passes its gate, answers a remote
// context, hands a container the cluster partner owns to the partner, and
// ends in the host stub.
#include "ubocli/api/engine/content_stubs.h"

#include <cstdlib>
#include <cstring>

#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/maintenance/controller_parameters.h"
#include "ubocli/os/access_type.h"

namespace ubo {

namespace {

// A context of kind kContextRemote gets a remote answer before any partner lookup or host stub is
// tried.
bool isRemote(const ORVAPI_CONTEXT& c) {
    return c.kind == kContextRemote;
}

// The routines whose only local answer is the host's refusal.
template <Gate G>
ORV_STATUS refused(ORV_HANDLE handle) {
    // The remote test comes first, so a remote context never reaches LocalFileSystemStub. Nothing
    // follows that stub in the lambda; its refusal is the local answer.
    return ApiFrame(handle, G, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        if (isRemote(c)) return RemoteStub();
        LocalFileSystemStub();
    });
}

// The same for a container: one the cluster partner owns is asked of the
// partner, by `again` with the partner's handle.
template <Gate G, typename Again>
ORV_STATUS refusedFor(ORV_HANDLE handle, const ORV_CONTAINER_ID* container, Again again) {
    // The partner lookup runs only for a non-null `container`, and acts only when it yields a
    // nonzero handle. `again` then reissues the whole public routine, so the partner's handle
    // passes its own gate and its own remote and partner checks.
    return ApiFrame(handle, G, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        if (isRemote(c)) return RemoteStub();
        if (container != nullptr)
            if (const ORV_HANDLE partner = GetPartnerHandleForContainer(c, *container))
                return again(partner);
        LocalFileSystemStub();
    });
}

}  // namespace

ORV_STATUS OrvContainerContentOp1(ORV_HANDLE handle, const ORV_CONTAINER_ID* container, uint32_t a,
                                  uint32_t b, uint32_t d, uint32_t e, uint32_t f, uint32_t g) {
    // Every argument goes to the partner unchanged; only the handle differs.
    return refusedFor<Gate::ReadWrite>(handle, container, [&](ORV_HANDLE partner) {
        return OrvContainerContentOp1(partner, container, a, b, d, e, f, g);
    });
}
ORV_STATUS OrvContainerContentOp2(ORV_HANDLE handle, const ORV_CONTAINER_ID* container, uint32_t a,
                                  uint32_t b) {
    return refusedFor<Gate::ReadWrite>(handle, container, [&](ORV_HANDLE partner) {
        return OrvContainerContentOp2(partner, container, a, b);
    });
}
ORV_STATUS OrvContainerContentOp3(ORV_HANDLE handle, const ORV_CONTAINER_ID* container,
                                  uint32_t a) {
    return refusedFor<Gate::ReadWrite>(handle, container, [&](ORV_HANDLE partner) {
        return OrvContainerContentOp3(partner, container, a);
    });
}
ORV_STATUS OrvClusterContentOp(ORV_HANDLE handle, char letter, const ORV_CONTAINER_ID* container,
                               uint32_t a) {
    // Uses the cluster-access gate, where the other container routines use read-write or
    // read-only.
    return refusedFor<Gate::ClusterAccess>(handle, container, [&](ORV_HANDLE partner) {
        return OrvClusterContentOp(partner, letter, container, a);
    });
}
ORV_STATUS OrvAdapterContentOp(ORV_HANDLE handle, uint32_t) {
    // Takes no container, so there is no partner to hand the call to; the unnamed word is ignored.
    return refused<Gate::ReadWrite>(handle);
}
ORV_STATUS OrvContainerContentOp4(ORV_HANDLE handle, const ORV_CONTAINER_ID* container,
                                  uint32_t a) {
    return refusedFor<Gate::ReadWrite>(handle, container, [&](ORV_HANDLE partner) {
        return OrvContainerContentOp4(partner, container, a);
    });
}
ORV_STATUS OrvGetContainerFileSystems(ORV_HANDLE handle, const ORV_CONTAINER_ID* container,
                                      uint32_t size, void* list) {
    // A read-only gate. `size` and `list` are only passed on to a partner and are not touched
    // locally.
    return refusedFor<Gate::ReadOnly>(handle, container, [&](ORV_HANDLE partner) {
        return OrvGetContainerFileSystems(partner, container, size, list);
    });
}
ORV_STATUS OrvExtendFileSystem(ORV_HANDLE handle, const ORV_CONTAINER_ID* container) {
    // Written out instead of using refusedFor, because the local answer is the value
    // faos_ExtendFileSystem returns.
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT& c) {
        if (isRemote(c)) return RemoteStub();
        if (container != nullptr)
            if (const ORV_HANDLE partner = GetPartnerHandleForContainer(c, *container))
                return OrvExtendFileSystem(partner, container);
        return faos_ExtendFileSystem();
    });
}

// Not traced and without the adapter mutex: only the handle, the access
// type and the adapter family are checked.
ORV_STATUS OrvQueryDriveFormat(ORV_HANDLE handle, char letter, uint32_t, void*) {
    // Without ApiFrame, the handle is resolved here; an unknown handle gives
    // ORV_STS_INVALID_HANDLE.
    ORVAPI_CONTEXT* c = HandleToContext(handle);
    if (c == nullptr) return ORV_STS_INVALID_HANDLE;
    // Five access types pass: the two read-write kinds, utility, and the two cluster-manager
    // kinds. Any other gives ORV_STS_NOT_OPEN_READ_WRITE.
    switch (c->accessType) {
        case ORV_ACC_READ_WRITE:
        case ORV_ACC_LL_READ_WRITE:
        case ORV_ACC_UTILITY:
        case ORV_QAZ_CLUSTER_MANAGER:
        case ORV_QAZ_LL_CLUSTER_MANAGER:
            break;
        default:
            return ORV_STS_NOT_OPEN_READ_WRITE;
    }
    // The Drovan test comes before the remote one, so a Drovan adapter answers
    // ORV_STS_NOT_SUPPORTED even from a remote context.
    if (c->drovanAdapter != nullptr) return ORV_STS_NOT_SUPPORTED;
    if (isRemote(*c)) return RemoteStub();
    // A status thrown by faos_QueryDriveFormat is caught and returned as the result.
    try {
        faos_QueryDriveFormat(handle, static_cast<uint8_t>(letter));
    } catch (ORV_STATUS st) {
        return st;
    }
}

ORV_STATUS OrvGetContainerFtDiskState(ORV_HANDLE handle, const ORV_CONTAINER_ID* container,
                                      uint32_t* member) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        if (isRemote(c)) return RemoteStub();
        if (container != nullptr)
            if (const ORV_HANDLE partner = GetPartnerHandleForContainer(c, *container))
                return OrvGetContainerFtDiskState(partner, container, member);
        // With no container, number 0 is queried. `member` is optional, and the state is dropped
        // when it is null.
        uint32_t state = faos_GetFtDiskState(handle, container != nullptr ? container->number : 0);
        if (member != nullptr) *member = state;
        return ORV_STS_OK;
    });
}

ORV_STATUS OrvGetContainerDynamicDiskInfo(ORV_HANDLE handle, const ORV_CONTAINER_ID* container,
                                          uint32_t* detail1, uint32_t* dynamic, uint32_t* detail2,
                                          uint32_t* detail3) {
    // Zeroed before the gate, so that a refused call leaves them 0 too.
    for (uint32_t* w : {detail1, dynamic, detail2, detail3})
        if (w != nullptr) *w = 0;
    // The gate or a remote context can end the call here, with the four words already 0.
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        // A remote context gets RemoteStubNotImplemented, rather than the RemoteStub the other
        // routines use.
        if (isRemote(c)) return RemoteStubNotImplemented();
        // Only `dynamic` is written, from CtrIsDynamicDisk; a null container queries number 0.
        uint32_t flag = CtrIsDynamicDisk(handle, container != nullptr ? container->number : 0);
        if (dynamic != nullptr) *dynamic = flag;
        // A host with dynamic disks would fill the details here; this one
        // never reports one.
        return ORV_STS_OK;
    });
}

ORV_STATUS OrvFormatDriveA(ORV_HANDLE handle, char letter, uint32_t fileSystem, const char* label,
                           uint32_t allocation, uint32_t flags) {
    if (label == nullptr)
        return OrvFormatDriveW(handle, letter, fileSystem, nullptr, allocation, flags);
    // A label of exactly 256 bytes is still accepted. A label of 257 bytes or more gives
    // ORV_STS_BUFFER_TOO_SMALL without reaching the gate.
    if (std::strlen(label) > kFormatLabelMax) return ORV_STS_BUFFER_TOO_SMALL;
    wchar_t wide[kFormatLabelMax + 1] = {};
    // mbstowcs returns (size_t)-1 on an invalid multibyte sequence. The label then becomes empty,
    // and the format still goes on.
    if (std::mbstowcs(wide, label, kFormatLabelMax + 1) == static_cast<size_t>(-1)) wide[0] = 0;
    // Forces the terminator even if the conversion filled the buffer up to its last slot.
    wide[kFormatLabelMax] = 0;
    return OrvFormatDriveW(handle, letter, fileSystem, wide, allocation, flags);
}

ORV_STATUS OrvFormatDriveW(ORV_HANDLE handle, char, uint32_t, const wchar_t*, uint32_t, uint32_t) {
    // Only the handle is used. Letter, file system, label, allocation and flags are ignored, so a
    // converted label goes nowhere.
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT& c) {
        return isRemote(c) ? RemoteStub() : faos_FormatDrive();
    });
}

ORV_STATUS OrvUpdateSnapshotContainer2(ORV_HANDLE handle, const ORV_CONTAINER_ID*,
                                       const ORV_CONTAINER_ID*, uint32_t) {
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT& c) {
        return isRemote(c) ? RemoteStub() : faos_UpdateSnapshotContainer();
    });
}

ORV_STATUS OrvUpdateSnapshotContainer(ORV_HANDLE handle, const ORV_CONTAINER_ID* snapshot,
                                      const ORV_CONTAINER_ID* source, uint32_t word) {
    // Takes the same arguments and gives the same answer as the numbered routine.
    return OrvUpdateSnapshotContainer2(handle, snapshot, source, word);
}

ORV_STATUS OrvSetBenchmark(ORV_HANDLE handle, uint32_t) {
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT& c) {
        // A remote context gets ORV_STS_BAD_OPERATION here instead of RemoteStub. A local one gets
        // faos_SetBenchmark's answer, whatever `enable` was.
        return isRemote(c) ? ORV_STATUS{ORV_STS_BAD_OPERATION} : faos_SetBenchmark();
    });
}

}  // namespace ubo
