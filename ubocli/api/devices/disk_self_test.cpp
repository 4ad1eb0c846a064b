/*
 * Runs a drive's self-test operations through SCSI pass-through and turns each outcome into the
 * caller's result record. OrvOnlineDiskDiagnostic takes a fixed CDB for the operation from
 * commandOf and sends it with a 32-byte sense buffer. It then hands the SRB status, the data and
 * the sense to judge. judge reads the answer differently for each operation: from the SRB status
 * alone, from returned sense, from the REQUEST SENSE data itself, or from the self-test results
 * log page. An illegal-request sense key turns the call's status into ORV_STS_NOT_SUPPORTED.
 */
#include "ubocli/api/devices/disk_self_test.h"

#include <cstring>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/devices/scsi_device.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

constexpr uint32_t kDirNone = 0, kDirIn = 1;
// SRB status 1 is success. A data overrun (0x12) still counts as data having arrived for the
// progress and results reads.
constexpr uint32_t kSrbSuccess = 1, kSrbDataOverrun = 0x12;
constexpr uint32_t kSenseBytes = 32, kProgressBytes = 32, kResultsBytes = 256;

// Sense keys and codes of the self-test.
constexpr uint8_t kKeyNotReady = 2, kKeyHardwareError = 4, kKeyIllegalRequest = 5,
                  kKeyAborted = 0xB;
constexpr uint8_t kAscLunNotReady = 0x04, kAscqSelfTestInProgress = 0x09;
constexpr uint8_t kAscSelfTestFailed = 0x3E, kAscqSelfTestFailed = 0x03;
// Sense-key-specific bytes 15-17: the progress indication when byte 15 is
// exactly "valid" (0x80), a fraction of 65,536.
constexpr uint8_t kProgressValid = 0x80;
// The self-test results log page and its first entry.
constexpr uint8_t kResultsPage = 0x10;
// Byte offsets in the log page of the first entry's result-code nibble, two-byte time stamp, sense
// key, ASC and ASCQ.
constexpr size_t kResultCode = 8, kTimeStamp = 10, kResultKey = 20, kResultAsc = 21,
                 kResultAscq = 22;

// One pass-through command: the CDB bytes, how many of them are sent, and the data-in length,
// where 0 means no data phase.
struct Command {
    uint8_t cdb[10];
    uint32_t cdbLength;
    uint32_t dataLength;
};

const Command* commandOf(uint32_t op) {
    // The SEND DIAGNOSTIC (0x1D) variants differ only in byte 1: the self-test code field selects
    // abort, background short or background extended, and 0x04 sets the SelfTest bit for the
    // default test.
    static const Command kAbort{{0x1D, 0x80, 0, 0, 0, 0}, 6, 0};
    static const Command kShort{{0x1D, 0x20, 0, 0, 0, 0}, 6, 0};
    static const Command kLong{{0x1D, 0x40, 0, 0, 0, 0}, 6, 0};
    // REQUEST SENSE with a 32-byte allocation length, read for the progress indication.
    static const Command kProgress{{0x03, 0, 0, 0, 0x20, 0}, 6, kProgressBytes};
    // LOG SENSE of page 0x10 with page control 01 (0x40 + 0x10 = 0x50) and allocation length
    // 0x0100 = 256 in bytes 7-8.
    static const Command kResults{{0x4D, 0, 0x50, 0, 0, 0, 0, 0x01, 0x00, 0}, 10, kResultsBytes};
    static const Command kDefault{{0x1D, 0x04, 0, 0, 0, 0}, 6, 0};
    switch (op) {
        case ORV_ABORT_DISK_SELF_TEST:
            return &kAbort;
        case ORV_EXECUTE_SHORT_DISK_SELF_TEST:
            return &kShort;
        case ORV_EXECUTE_LONG_DISK_SELF_TEST:
            return &kLong;
        case ORV_GET_DISK_SELF_TEST_PROGRESS:
            return &kProgress;
        case ORV_GET_DISK_SELF_TEST_RESULTS:
            return &kResults;
        case ORV_EXECUTE_DEFAULT_DISK_SELF_TEST:
            return &kDefault;
        default:
            return nullptr;
    }
}

// Key, ASC and ASCQ of fixed-format sense data, when there is any.
void takeSense(ORV_DISK_DIAG_RESULT& r, const uint8_t* sense, uint32_t length) {
    // With no sense, the record keeps the zeros it was cleared to.
    if (length == 0) return;
    // Fixed-format sense has the key in the low nibble of byte 2, ASC in byte 12 and ASCQ in byte
    // 13. Shorter sense leaves ASC and ASCQ at 0.
    r.senseKey = sense[2] & 0x0F;
    r.asc = length > 12 ? sense[12] : 0;
    r.ascq = length > 13 ? sense[13] : 0;
}

// Result codes 8 to 14 have no case, so they fall through to unknown, as do any values above 15.
uint32_t resultState(uint8_t code) {
    switch (code) {
        case 0:
            return ORV_DIAG_REQ_SUCCESS;
        case 1:
        case 2:
            return ORV_DIAG_REQ_ABORTED;
        case 3:
            return ORV_DIAG_REQ_CANCELED;
        case 4:
        case 5:
        case 6:
        case 7:
            return ORV_DIAG_REQ_FAILURE;
        case 15:
            return ORV_DIAG_REQ_RUNNING;
        default:
            return ORV_DIAG_REQ_UNKNOWN;
    }
}

void judge(uint32_t op, ORV_DISK_DIAG_RESULT& r, uint32_t srb, const uint8_t* data,
           uint32_t transferred, const uint8_t* sense, uint32_t senseLength) {
    // Starting at unknown means any path that only records sense, or an operation without a case,
    // leaves the state unknown.
    r.state = ORV_DIAG_REQ_UNKNOWN;
    bool good = srb == kSrbSuccess;
    bool arrived = good || srb == kSrbDataOverrun;
    switch (op) {
        case ORV_ABORT_DISK_SELF_TEST:
            // Abort and start requests are judged by the SRB status alone. Success means the drive
            // took the command, not that a test has ended.
            if (good)
                r.state = ORV_DIAG_REQ_ABORTED;
            else
                takeSense(r, sense, senseLength);
            break;
        case ORV_EXECUTE_SHORT_DISK_SELF_TEST:
        case ORV_EXECUTE_LONG_DISK_SELF_TEST:
            if (good)
                r.state = ORV_DIAG_REQ_SENT;
            else
                takeSense(r, sense, senseLength);
            break;
        case ORV_EXECUTE_DEFAULT_DISK_SELF_TEST:
            if (good) {
                r.state = ORV_DIAG_REQ_SUCCESS;
            } else {
                takeSense(r, sense, senseLength);
                // For the default test, a hardware-error sense key is read as a failed test. Any
                // other sense leaves the state unknown.
                if (r.senseKey == kKeyHardwareError) r.state = ORV_DIAG_REQ_FAILURE;
            }
            break;
        case ORV_GET_DISK_SELF_TEST_PROGRESS:
            if (!arrived) {
                takeSense(r, sense, senseLength);
                break;
            }
            // The REQUEST SENSE data itself is the answer.
            r.senseKey = data[2] & 0x0F;
            // The 32-byte data buffer always holds bytes 12 to 17, so no length check is made
            // here.
            r.asc = data[12];
            r.ascq = data[13];
            r.state = ORV_DIAG_REQ_NOT_RUNNING;
            // Not ready with 04/09 means a self-test is in progress. Aborted command with 3E/03
            // means the self-test failed, and it is recorded as aborted.
            if (r.senseKey == kKeyNotReady && r.asc == kAscLunNotReady &&
                r.ascq == kAscqSelfTestInProgress)
                r.state = ORV_DIAG_REQ_RUNNING;
            else if (r.senseKey == kKeyAborted && r.asc == kAscSelfTestFailed &&
                     r.ascq == kAscqSelfTestFailed)
                r.state = ORV_DIAG_REQ_ABORTED;
            // For example, bytes 16-17 of 0x80 0x00 give 32768 * 1000 / 65536 = 500, which is 50.0
            // per cent in tenths.
            if (data[15] == kProgressValid)
                r.progress = (static_cast<uint32_t>(data[16]) * 256 + data[17]) * 1000 / 65536;
            break;
        case ORV_GET_DISK_SELF_TEST_RESULTS:
            // A nonzero time stamp marks the first log entry as a recorded test. A zero stamp, or
            // a page that did not arrive, leaves only sense to take.
            if (arrived && data[0] == kResultsPage &&
                (data[kTimeStamp] != 0 || data[kTimeStamp + 1] != 0)) {
                r.state = resultState(data[kResultCode] & 0x0F);
                r.senseKey = data[kResultKey] & 0x0F;
                r.asc = data[kResultAsc];
                r.ascq = data[kResultAscq];
            } else {
                takeSense(r, sense, senseLength);
            }
            break;
    }
    (void)transferred;
}

}  // namespace

ORV_STATUS OrvOnlineDiskDiagnostic(ORV_HANDLE handle, const ORV_DEVICE_ID* device,
                                   uint32_t operation, ORV_DISK_DIAG_RESULT* result) {
    return ApiFrame(handle, Gate::ReadWriteDvnCap, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        // A paused adapter is refused before the parameters are checked.
        if (c.pausedNow()) return ORV_STS_ADAPTER_PAUSED;
        if (device == nullptr || result == nullptr) return ORV_STS_BAD_PARAMETER;
        if (c.kind == kContextRemote) return RemoteStubNotImplemented();
        // The record is cleared before the operation is validated, so even an unknown operation
        // returns with state 0.
        std::memset(result, 0, sizeof *result);
        const Command* cmd = commandOf(operation);
        if (cmd == nullptr) return ORV_STS_BAD_PARAMETER;
        uint8_t data[kResultsBytes] = {};
        uint8_t sense[kSenseBytes] = {};
        uint32_t transferred = 0, senseLength = 0, srb = 0;
        ORV_STATUS st = OrvSendScsiCommand(handle, device, cmd->cdbLength, cmd->cdb, &transferred,
                                           cmd->dataLength ? data : nullptr, cmd->dataLength,
                                           cmd->dataLength ? kDirIn : kDirNone, 1, &senseLength,
                                           sense, kSenseBytes, &srb);
        ApiDbgPrint(
            "OrvOnlineDiskDiagnostic - operation %u returns status %d, scsi status 0x%02X\n",
            operation, st, srb);
        // When the pass-through itself fails, its status is returned and the record stays cleared,
        // in state NOT_SENT.
        if (st != ORV_STS_OK) return st;
        judge(operation, *result, srb, data, transferred, sense, senseLength);
        // This check runs after judge, so the record still carries the sense key and codes even
        // when the call reports not supported.
        if (senseLength != 0 && result->senseKey == kKeyIllegalRequest)
            return ORV_STS_NOT_SUPPORTED;
        return st;
    });
}

}  // namespace ubo
