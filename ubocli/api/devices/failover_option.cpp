// The adapter-wide automatic-failover option, and failing a drive's
// partitions so that the controller starts failover.
#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/dev_cookie.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/devices/failover.h"
#include "ubocli/api/devices/failover_internal.h"
#include "ubocli/api/engine/ct_analyses.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/api/engine/operation_checks.h"

namespace ubo {
namespace {

// Partition offsets and lengths arrive in bytes and are passed on as 512-byte sector numbers; for
// example, offset 51200 becomes sector 100, and any remainder is dropped.
constexpr uint64_t kSectorBytes = 512;

}  // namespace

ORV_STATUS OrvSetFailoverOption(ORV_HANDLE handle, uint32_t option) {
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT& c) {
        // Whatever went wrong on the way, the option was not set.
        try {
            CT_SetFailoverOption(c, option);
        } catch (ORV_STATUS) {
            return ORV_STS_FAILOVER_OPTION_SET_FAILED;
        }
        return ORV_STS_OK;
    });
}

ORV_STATUS OrvGetFailoverOption(ORV_HANDLE handle, uint32_t* option) {
    // The output is zeroed before the frame runs, so a caller still reads 0 when the frame fails
    // before the controller is asked.
    if (option == nullptr) return ORV_STS_BAD_PARAMETER;
    *option = 0;
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) {
        try {
            CT_GetFailoverOption(c, option);
        } catch (ORV_STATUS) {
            *option = 0;
            // Reset again so that, on this failure, the caller reads 0 whatever the failed call
            // may have written.
            return ORV_STS_FAILOVER_OPTION_GET_FAILED;
        }
        return ORV_STS_OK;
    });
}

ORV_STATUS OrvSetFailoverOptionByIndex(ORV_HANDLE handle, uint32_t index, uint32_t option) {
    ORV_HANDLE target = 0;
    // The index is first resolved to a handle inside a frame on the given handle; the plain setter
    // then runs on that handle in its own frame. On a remote context only index 0 gets through.
    ORV_STATUS st = ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT& c) {
        if (index != 0 && c.kind == kContextRemote) return RemoteStubNotImplemented();
        return OrvGetHandleByIndex(handle, index, &target);
    });
    return st == ORV_STS_OK ? OrvSetFailoverOption(target, option) : st;
}

ORV_STATUS OrvGetFailoverOptionByIndex(ORV_HANDLE handle, uint32_t index, uint32_t* option) {
    ORV_HANDLE target = 0;
    ORV_STATUS st = ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT&) {
        return OrvGetHandleByIndex(handle, index, &target);
    });
    // A failed lookup returns its own status, and the option is not read.
    return st == ORV_STS_OK ? OrvGetFailoverOption(target, option) : st;
}

ORV_STATUS OrvFailDevice(ORV_HANDLE handle, uint32_t /*ignored*/,
                         const ORV_PARTITION_ENTRY* entry) {
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT& c) {
        if (entry == nullptr) return ORV_STS_BAD_PARAMETER;
        const ORV_DEVICE_ID& d = entry->device;
        PCK_ValidateDeviceList(&c, kBusKindOrdinary, &d, 1);
        const uint16_t cookie = DevCookieFromBusTargetLun(d.bus, d.target, d.lun);
        // Either value nonzero picks one partition, converted to 32-bit sector numbers; both zero
        // fail every data partition of the drive.
        if (entry->offset != 0 || entry->length != 0) {
            CT_SetPartitionDead(c, cookie, static_cast<uint32_t>(entry->offset / kSectorBytes),
                                static_cast<uint32_t>(entry->length / kSectorBytes));
        } else {
            CT_SetDevicePartitionsDead(c, cookie);
        }
        return ORV_STS_OK;
    });
}

}  // namespace ubo
