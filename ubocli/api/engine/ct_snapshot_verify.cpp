// The container commands of snapshots, user flags and the adapter's
// background verification.
#include <cstring>
#include <memory>

#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/engine/ct_limits.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/ct_primitive.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/api/events/task_list.h"

namespace ubo {

namespace {

constexpr uint32_t kReplySnapshot = 232, kReplySnapshotRemoved = 234, kReplySnapshotInfo = 262,
                   kReplyFlagsWritten = 236, kReplyFlags = 237, kReplyOk = 218,
                   kReplyVerifyMode = 152, kReply174Yes = 335, kReply174No = 336;
constexpr uint32_t kReplyVerifyRunning = 194;

// Sends p1 and p2 with a zero third word and no data, and throws on any transport or protocol
// failure. It returns the reply code, and `word3` receives the reply word that follows it.
uint32_t send(ORVAPI_CONTEXT& c, uint32_t code, uint32_t p1, uint32_t p2 = 0,
              uint32_t* word3 = nullptr) {
    uint32_t p3 = 0;
    CT_SendReceiveFIB(c, code, &p1, &p2, &p3, nullptr, 0, nullptr, 0, true);
    if (word3 != nullptr) *word3 = p2;
    return p1;
}

// Declared noreturn, so the switch cases below need no break or return after calling it.
[[noreturn]] void fail(uint32_t reply, ORV_STATUS status) {
    DbgUnexpectedCtReply(reply);
    throw status;
}

void put(uint8_t* p, size_t off, uint32_t v) {
    std::memcpy(p + off, &v, 4);
}

// The verification's task: function 19, running or suspended.
constexpr uint32_t kVerifyFunction = 19;
// Five rounds of 200 ms mean a search sleeps at least one second whenever verification is active.
constexpr uint32_t kJobListRecords = 29, kVerifyRounds = 5, kVerifyRoundPauseMs = 200;

}  // namespace

void CT_MakeSnapshot(ORVAPI_CONTEXT& c, uint32_t source, uint32_t snapshot, uint32_t freeNumber,
                     uint32_t options, uint32_t chunkSectors, uint32_t tag) {
    // The request holds six words at offsets 0 to 20. A zero tag is replaced by CT_DefaultTag.
    CT_CheckPartitionLimit(c, 2);
    uint8_t request[kSnapshotRequestBytes] = {};
    put(request, 0, source);
    put(request, 4, snapshot);
    put(request, 8, freeNumber);
    put(request, 12, options);
    put(request, 16, chunkSectors);
    put(request, 20, tag != 0 ? tag : CT_DefaultTag(c));
    uint32_t p1 = 0, p2 = 0, p3 = 0;
    // The guard lives across the send and every exit, including the throws from `fail`.
    StaleAfter stale(c);
    CT_SendReceiveFIB(c, CT_MAKE_SNAPSHOT, &p1, &p2, &p3, request, sizeof request, nullptr, 0,
                      true);
    // Only 232 is success and triggers OnConfigChanged. Replies 3, 242, 250 and 327 map to their
    // own statuses, and any other reply to SNAPSHOT_FAILED.
    switch (p1) {
        case kReplySnapshot:
            OnConfigChanged(c);
            return;
        case 3:
            fail(p1, ORV_STS_CONTAINER_LOCKED);
        case 242:
            fail(p1, ORV_STS_SNAPSHOT_BAD_CHUNK);
        case 250:
            fail(p1, ORV_STS_SNAPSHOT_NO_MEMORY);
        case 327:
            fail(p1, ORV_STS_SNAPSHOT_NOT_SUPPORTED);
        default:
            fail(p1, ORV_STS_SNAPSHOT_FAILED);
    }
}

void CT_RemoveSnapshot(ORVAPI_CONTEXT& c, uint32_t snapshot) {
    StaleAfter stale(c);
    uint32_t r = send(c, CT_REMOVE_SNAPSHOT, snapshot);
    // Reply 3 is checked first, so a locked container is reported as locked and not as a general
    // removal failure.
    if (r == 3) fail(r, ORV_STS_CONTAINER_LOCKED);
    if (r != kReplySnapshotRemoved) fail(r, ORV_STS_REMOVE_SNAPSHOT_FAILED);
    OnConfigChanged(c);
}

void CT_GetSnapshotInfo(ORVAPI_CONTEXT& c, uint32_t snapshot, void* info68) {
    uint32_t p1 = snapshot, p2 = 0, p3 = 0;
    CT_SendReceiveFIB(c, CT_GET_SNAPSHOT_INFO, &p1, &p2, &p3, nullptr, 0, info68,
                      kSnapshotInfoBytes, true);
    // `info68` has already been filled from the payload when a wrong reply code is thrown.
    if (p1 != kReplySnapshotInfo) fail(p1, ORV_STS_SNAPSHOT_INFO_FAILED);
}

uint16_t CT_ReadUserFlags(ORVAPI_CONTEXT& c, uint32_t container) {
    uint32_t flags = 0;
    uint32_t r = send(c, CT_READ_USER_FLAGS, container, 0, &flags);
    if (r != kReplyFlags) fail(r, ORV_STS_READ_USER_FLAGS_FAILED);
    // The flags come from the word after the reply code, truncated to 16 bits.
    return static_cast<uint16_t>(flags);
}

void CT_WriteUserFlags(ORVAPI_CONTEXT& c, uint32_t container, uint16_t flags) {
    uint32_t r = send(c, CT_WRITE_USER_FLAGS, container, flags);
    if (r != kReplyFlagsWritten) fail(r, ORV_STS_WRITE_USER_FLAGS_FAILED);
}

void CT_SetUserFlag2(ORVAPI_CONTEXT& c, uint32_t container) {
    // This reads and then writes in two commands, so only bit 2 is added to the flags read. A
    // failed read throws before anything is written.
    CT_WriteUserFlags(c, container, static_cast<uint16_t>(CT_ReadUserFlags(c, container) | 2));
}

void CT_SetUserFlag4(ORVAPI_CONTEXT& c, uint32_t container) {
    CT_WriteUserFlags(c, container, static_cast<uint16_t>(CT_ReadUserFlags(c, container) | 4));
}

void CT_HasUnconfiguredSnapshots(ORVAPI_CONTEXT& c, uint32_t* answer) {
    // The reply code is not checked; `answer` receives the word after it.
    send(c, CT_HAS_UNCONFIGURED_SNAPSHOTS, 0, 0, answer);
}

void CT_FreeUnconfiguredSnapshots(ORVAPI_CONTEXT& c) {
    StaleAfter stale(c);
    // The reply code is ignored; only transport or protocol failures throw.
    send(c, CT_FREE_UNCONFIGURED_SNAPSHOTS, 0);
}

uint32_t CT_SendCommand174(ORVAPI_CONTEXT& c, uint32_t word) {
    uint32_t r = send(c, CT_COMMAND_174, word);
    // Reply 335 maps to 1 and 336 to 0; any other reply throws INVALID_CONTAINER.
    if (r == kReply174Yes) return 1;
    if (r == kReply174No) return 0;
    fail(r, ORV_STS_INVALID_CONTAINER);
}

void CT_StartStopContainerVerify(ORVAPI_CONTEXT& c, uint32_t start) {
    // Any nonzero `start` is sent as 1. Reply 194 throws CONTAINER_NOT_FOUND, and any other reply
    // than 218 throws VERIFY_START_FAILED.
    uint32_t r = send(c, CT_VERIFY_START_STOP, start != 0 ? 1 : 0);
    if (r == kReplyOk) return;
    fail(r, r == kReplyVerifyRunning ? ORV_STS_CONTAINER_NOT_FOUND : ORV_STS_VERIFY_START_FAILED);
}

uint32_t CT_IsContainerVerifyActive(ORVAPI_CONTEXT& c) {
    uint32_t word3 = 0;
    uint32_t r = send(c, CT_VERIFY_ACTIVE, 0, 0, &word3);
    if (r != kReplyOk) fail(r, ORV_STS_VERIFY_INFO_FAILED);
    // Only bit 0 of the word after the reply code is returned.
    return word3 & 1u;
}

void CT_SetContainerVerifyMode(ORVAPI_CONTEXT& c, uint32_t mode) {
    // A mode outside 1 to 3 throws without sending anything.
    if (mode < 1 || mode > 3) throw ORV_STATUS{ORV_STS_GENERAL_FAILURE};
    uint32_t p1 = mode, p2 = 0, p3 = 0;
    ORV_STATUS st =
        CT_SendReceiveFIB(c, CT_SET_VERIFY_MODE, &p1, &p2, &p3, nullptr, 0, nullptr, 0, false);
    // A firmware that does not know the command has no modes to set.
    if (st == ORV_STS_CT_BAD_STATUS) return;
    // Any other failure status, or a reply word other than 0, throws a general failure.
    if (st != ORV_STS_OK || p1 != 0) fail(p1, ORV_STS_GENERAL_FAILURE);
}

uint32_t CT_GetContainerVerifyMode(ORVAPI_CONTEXT& c) {
    uint32_t p1 = 0, p2 = 0, p3 = 0;
    ORV_STATUS st =
        CT_SendReceiveFIB(c, CT_GET_VERIFY_MODE, &p1, &p2, &p3, nullptr, 0, nullptr, 0, false);
    // Status 37 reads as "no mode" (0). On success the reply must be 152; a mode word outside 1 to
    // 3 is also returned as 0.
    if (st == ORV_STS_CT_BAD_STATUS) return 0;
    if (st != ORV_STS_OK || p1 != kReplyVerifyMode) fail(p1, ORV_STS_VERIFY_INFO_FAILED);
    return p2 >= 1 && p2 <= 3 ? p2 : 0;
}

// The verification's task takes a moment to show in the job list, so the
// list is read in five rounds, each followed by 200 ms of sleep, all of them
// also after a find: each round takes the first verification task it finds,
// the last find is the one kept. The adapter mutex is held all along.
bool CT_FindContainerVerifyTask(ORVAPI_CONTEXT& c, void* details56) {
    // `details56` is cleared first, so a false result leaves it zeroed. When verification is
    // inactive, the job list is never read.
    std::memset(details56, 0, sizeof(ORV_TASK_DETAILS));
    if (CT_IsContainerVerifyActive(c) == 0) return false;
    // A failed nothrow allocation is turned into a thrown OUT_OF_MEMORY status.
    std::unique_ptr<ORV_TASK_RECORD[]> jobs(new (std::nothrow) ORV_TASK_RECORD[kJobListRecords]);
    if (!jobs) throw ORV_STATUS{ORV_STS_OUT_OF_MEMORY};
    bool found = false;
    for (uint32_t round = 0; round < kVerifyRounds; ++round) {
        // The returned count is capped at 29 in the loop below, so `jobs` is never overrun.
        uint32_t n = AIF_GetJobList(c, jobs.get(), kJobListRecords);
        for (uint32_t i = 0; i < n && i < kJobListRecords; ++i) {
            ORV_TASK_DETAILS d{};
            // A task whose details cannot be read is skipped and does not end the round.
            if (OrvGetTaskDetails(c.handle, jobs[i].taskId, &d) != ORV_STS_OK) continue;
            if (d.function == kVerifyFunction &&
                (d.state == kTaskRunning || d.state == kTaskSuspended)) {
                std::memcpy(details56, &d, sizeof d);
                found = true;
                break;
            }
        }
        // The pause also follows the last round, so every search that reaches the loop takes about
        // a second.
        faos_Sleep(kVerifyRoundPauseMs);
    }
    return found;
}

}  // namespace ubo
