// A drive's own self-test, driven through SCSI pass-through: start the short,
// extended or default test in the background, abort it, read its progress
// from REQUEST SENSE and its outcome from the self-test results log page.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

enum OrvDiskSelfTestOp : uint32_t {
    ORV_ABORT_DISK_SELF_TEST = 1,
    ORV_EXECUTE_SHORT_DISK_SELF_TEST = 2,
    ORV_EXECUTE_LONG_DISK_SELF_TEST = 3,
    ORV_GET_DISK_SELF_TEST_PROGRESS = 4,
    ORV_GET_DISK_SELF_TEST_RESULTS = 5,
    ORV_EXECUTE_DEFAULT_DISK_SELF_TEST = 6,
};

enum OrvDiagRequestState : uint32_t {
    ORV_DIAG_REQ_NOT_SENT = 0,
    ORV_DIAG_REQ_SENT = 1,
    ORV_DIAG_REQ_UNKNOWN = 2,
    ORV_DIAG_REQ_RUNNING = 3,
    ORV_DIAG_REQ_NOT_RUNNING = 4,
    ORV_DIAG_REQ_SUCCESS = 5,
    ORV_DIAG_REQ_FAILURE = 6,
    ORV_DIAG_REQ_ABORTED = 7,
    ORV_DIAG_REQ_CANCELED = 8,
};

// The caller's result record; the call clears all of it.
struct ORV_DISK_DIAG_RESULT {
    uint32_t state;     // OrvDiagRequestState
    uint32_t progress;  // tenths of a per cent (progress requests only)
    uint8_t senseKey;
    uint8_t asc;
    uint8_t ascq;
    uint8_t reserved[121];
};
static_assert(sizeof(ORV_DISK_DIAG_RESULT) == 132, "self-test result record");

// 7 for no device, no record or an unknown operation; 31 when the drive
// rejects the command as an illegal request; otherwise the pass-through's
// status (with the record left in state 0 when the command was not sent).
ORV_STATUS OrvOnlineDiskDiagnostic(ORV_HANDLE handle, const ORV_DEVICE_ID* device,
                                   uint32_t operation, ORV_DISK_DIAG_RESULT* result);

}  // namespace ubo
