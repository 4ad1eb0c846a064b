// The per-device operations of the storage API: verify, zero, dead
// partitions, blink, write cache, kill and enable, and the device switch.
#include <cstring>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/core/service_sessions.h"
#include "ubocli/api/core/vm_ioctl.h"
#include "ubocli/api/devices/identify_list.h"
#include "ubocli/api/devices/scsi_device.h"
#include "ubocli/api/drovan/drovan_backend.h"
#include "ubocli/api/engine/ct_analyses.h"
#include "ubocli/api/engine/ct_devices.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/operation_checks.h"
#include "ubocli/api/maintenance/controller_parameters.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

// Statuses raised here rather than by the adapter: the first refuses a conditional zero of an
// initialized disk, the second replaces a bad-status reply to a verify job.
constexpr ORV_STATUS kStsDiskInitialized = 20, kStsVerifyNotStarted = 518;
constexpr uint32_t kJobVerify = 4, kJobZero = 6;
constexpr uint32_t kKill = 6, kEnable = 5;
constexpr uint32_t kSwitchQuery = 0, kSwitchOn = 1, kSwitchOff = 2;
constexpr uint32_t kSwitchAnswerOn = 1, kSwitchNoDevice = 2;
// The job request is 40 bytes, ten words, of which deviceJob fills only the first four and leaves
// the rest zero.
constexpr uint32_t kJobRequestBytes = 40;
constexpr uint32_t kCheckTasks = 1;

// Modifying operations need one of these three access types; blink is handled before this check,
// so a read-only handle can still blink a device.
bool readWrite(const ORVAPI_CONTEXT& c) {
    return c.accessType == ORV_ACC_READ_WRITE || c.accessType == ORV_ACC_LL_READ_WRITE ||
           c.accessType == ORV_ACC_UTILITY;
}

// The request words are job, 0, repair flag, device cookie. It is sent with cookie 0, so the
// device is named only by the fourth word. Failures arrive as a thrown ORV_STATUS.
void deviceJob(ORVAPI_CONTEXT& c, uint32_t job, uint32_t repair, uint16_t cookie) {
    uint32_t q[kJobRequestBytes / 4] = {job, 0, repair, cookie, 0, 0};
    try {
        SCSI_sendfib(c, 0, kVmDeviceJob, q, sizeof q, true);
    } catch (ORV_STATUS st) {
        // Only a verify's bad-status reply is renamed; a zero job's failures and any other status
        // are rethrown unchanged.
        if (job == kJobVerify && st == ORV_STS_SCSI_PACKET_BAD_STATUS) throw kStsVerifyNotStarted;
        throw;
    }
}

ORV_STATUS killOrEnable(ORVAPI_CONTEXT& c, uint16_t cookie, uint32_t what) {
    uint32_t q[2] = {what, 0};
    return SCSI_sendfib(c, cookie, kVmKillEnable, q, sizeof q, false);
}

// The answer is read back from the second word of the same buffer after the send. Answer 2 means
// no device for every op. A query accepts only 0 or 1 and copies it to out. On and off both
// succeed only when the answer is 1.
ORV_STATUS deviceSwitch(ORVAPI_CONTEXT& c, uint16_t cookie, uint32_t op, uint32_t* out) {
    if (op == kSwitchQuery && out == nullptr) return ORV_STS_BAD_PARAMETER;
    uint32_t q[2] = {op, 0};
    ORV_STATUS st = SCSI_sendfib(c, cookie, kVmDeviceSwitch, q, sizeof q, false);
    if (st == ORV_STS_SCSI_PACKET_BAD_STATUS) return ORV_STS_NOT_SUPPORTED;
    if (st != ORV_STS_OK) return st;
    if (q[1] == kSwitchNoDevice) return ORV_STS_DEVICE_NOT_FOUND;
    if (op == kSwitchQuery) {
        if (q[1] > 1) return ORV_STS_GENERAL_FAILURE;
        *out = q[1];
        return ORV_STS_OK;
    }
    return q[1] == kSwitchAnswerOn ? ORV_STS_OK : ORV_STS_GENERAL_FAILURE;
}

// The device's tasks are checked and its containers deleted before the zero job is queued.
// `forced` reaches only the container deletion.
void zero(ORVAPI_CONTEXT& c, uint16_t cookie, bool forced) {
    PCK_CheckDeviceTasks(c, cookie, kCheckTasks, false);
    DeleteContainersOnDevice(c, cookie, forced, false);
    deviceJob(c, kJobZero, 0, cookie);
}

// A negative slice, meaning none was found or none was looked up, counts as not initialized, so a
// conditional zero goes ahead.
bool initialized(ORVAPI_CONTEXT& c, int32_t slice) {
    return slice >= 0 && CT_IsDiskInitialized(c, static_cast<uint32_t>(slice)) != 0;
}

ORV_STATUS operate(ORVAPI_CONTEXT& c, const ORV_DEVICE_ID* device, uint32_t op,
                   const ORV_STORAGE_DEVICE_PARAM* param, uint32_t* out) {
    // Ops numbered from kOpSwitchOn through kOpDeviceCommand may run while the adapter is paused.
    bool switchOp = op >= kOpSwitchOn && op <= kOpDeviceCommand;
    if (c.pausedNow() && !switchOp) return ORV_STS_ADAPTER_PAUSED;
    if (device == nullptr) return ORV_STS_BAD_PARAMETER;
    ORV_DEVICE_ID translated{};
    // A nonzero handle means the device is reached through the partner. The call repeats on that
    // handle with the translated id, which opens a fresh frame there.
    ORV_HANDLE partner = GetPartnerDeviceHandle(c, *device, &translated);
    if (partner != 0) {
        if (c.kind == kContextRemote) return RemoteStubNotImplemented();
        return OrvStorageDevice2(partner, &translated, op, param, out);
    }
    if (c.drovanAdapter != nullptr) {
        if (param == nullptr) return Drovan_StorageDevice(c.drovanAdapter, device, op, nullptr);
        // The drovan backend takes the parameter as three words, in this order.
        const uint32_t words[] = {param->unused, param->blinkCycles, param->writeCachePolicy};
        return Drovan_StorageDevice(c.drovanAdapter, device, op, words);
    }
    int32_t cookieOr = DeviceIdToDevCookie(c, *device);
    if (cookieOr < 0) return ORV_STS_DEVICE_NOT_FOUND;
    uint16_t cookie = static_cast<uint16_t>(cookieOr);
    bool needsSlice =
        op != kOpEnable && op != kOpSwitchOn && op != kOpSwitchOff && op != kOpDeviceCommand;
    // The slice is looked up only for ops that may use it; otherwise it is -1.
    int32_t slice = needsSlice ? CT_GetSliceFromDevt(c, cookie, false, nullptr) : -1;
    if (op == kOpBlink) {
        if (c.kind == kContextRemote) RemoteStubThrow();
        return IdentifyStorageDevice(c, *device, param != nullptr ? param->blinkCycles : 0);
    }
    if (!readWrite(c)) return ORV_STS_NOT_OPEN_READ_WRITE;
    switch (op) {
        case kOpVerify:
        case kOpVerifyRepair:
            PCK_CheckDeviceTasks(c, cookie, kCheckTasks, false);
            deviceJob(c, kJobVerify, op == kOpVerifyRepair ? 1 : 0, cookie);
            return ORV_STS_OK;
        case kOpZeroUnlessForeign:
            // Refused when the slice is in state three or initialized. kOpZeroUnlessInitialized
            // below checks only initialization.
            if (IsSliceStateThree(c, slice) || initialized(c, slice)) return kStsDiskInitialized;
            zero(c, cookie, false);
            return ORV_STS_OK;
        case kOpZeroUnlessInitialized:
            if (initialized(c, slice)) return kStsDiskInitialized;
            zero(c, cookie, false);
            return ORV_STS_OK;
        case kOpZero:
        case kOpZeroForced:
            zero(c, cookie, op == kOpZeroForced);
            return ORV_STS_OK;
        case kOpRemoveDeadPartitions:
            // The single device is validated on the adapter's own channel first. A null param
            // passes a null range.
            PCK_ValidateDeviceList(&c, kChannelOwn, device, 1);
            CT_RemoveDeadPartitions(c, cookie, param != nullptr ? &param->range : nullptr);
            return ORV_STS_OK;
        case kOpWriteCache:
            if ((c.generalInformation.supplementFlags & kSupplementCachePolicy) == 0)
                return ORV_STS_NOT_SUPPORTED;
            if (param == nullptr) return ORV_STS_BAD_PARAMETER;
            CT_SetDeviceCachePolicy(c, cookie, param->writeCachePolicy);
            return ORV_STS_OK;
        // kOpKill deletes the device's containers, unforced, before the kill. kOpKillOnly sends
        // the kill alone.
        case kOpKill:
            DeleteContainersOnDevice(c, cookie, false, false);
            return killOrEnable(c, cookie, kKill);
        case kOpKillOnly:
            return killOrEnable(c, cookie, kKill);
        case kOpEnable:
            return killOrEnable(c, cookie, kEnable);
        case kOpSwitchOn:
            return deviceSwitch(c, cookie, kSwitchOn, out);
        case kOpSwitchOff:
            return deviceSwitch(c, cookie, kSwitchOff, out);
        case kOpSwitchQuery:
            return deviceSwitch(c, cookie, kSwitchQuery, out);
        case kOpDeviceCommand:
            CT_SendDeviceCommand207(c, cookie);
            return ORV_STS_OK;
        default:
            return ORV_STS_BAD_OPERATION;
    }
}

}  // namespace

ORV_STATUS OrvStorageDevice2(ORV_HANDLE handle, const ORV_DEVICE_ID* device, uint32_t op,
                             const ORV_STORAGE_DEVICE_PARAM* param, uint32_t* out) {
    // The lambda captures by reference, so the pointers are used within this call only.
    return ApiFrame(handle, Gate::ReadOnlyPauseOkDvnCap, "OrvStorageDevice2",
                    [&](ORVAPI_CONTEXT& c) { return operate(c, device, op, param, out); });
}

ORV_STATUS OrvStorageDevice(ORV_HANDLE handle, const ORV_DEVICE_ID* device, uint32_t op,
                            const ORV_STORAGE_DEVICE_PARAM* param) {
    CApiTrace trace("OrvStorageDevice");
    // Every op numbered from kOpSwitchOn up is refused here. out stays null, so a switch query
    // could not be answered anyway.
    if (op >= kOpSwitchOn) return ORV_STS_NOT_SUPPORTED;
    return OrvStorageDevice2(handle, device, op, param, nullptr);
}

}  // namespace ubo
