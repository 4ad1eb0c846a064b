// The tasks of a Drovan adapter, read from its logical drives' progress
// records: the task list, one task's details and stopping a task; and the
// API's two waits on the event thread's counters.
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/drovan/drovan_internal.h"
#include "ubocli/drovan/library/quon_adapter.h"
#include "ubocli/drovan/library/quon_lib.h"
#include "ubocli/drovan/library/quon_logical_drive.h"
#include "ubocli/drovan/model/progress.h"

namespace ubo {

using namespace drovan;

namespace {

// Task ids and container numbers convert through this offset both ways: container 3 is listed as
// task 103, and task 103 finds container 3 again.
constexpr uint32_t kTaskIdBase = 100;  // task id of a container: its number + 100
constexpr uint32_t kOperationStop = 2;
// The state word of the task details: 0 for a running progress record and 5 for any other status.
constexpr uint32_t kStateRunning = 0, kStateOther = 5;

// Ids below the base name no container and give null. Other ids look up the container numbered id
// minus the base, so the lookup decides whether a drive exists.
QuonBasicLogicalDrive* driveOfTask(const DROVAN_HANDLE& h, uint32_t taskId) {
    if (taskId < kTaskIdBase) return nullptr;
    return DrovanFindContainer(h, taskId - kTaskIdBase);
}

}  // namespace

// Reads the drive's progress record through the library and turns the library's return structure
// into an API status, so callers can test against ORV_STS_OK.
ORV_STATUS DrovanReadProgress(QuonBasicLogicalDrive* ld, Progress& p) {
    return DrovanTranslateReturn(ld->getProgress(&p));
}

// Walks the adapter's logical drives in order and lists each one whose progress type is nonzero.
// The device and container arguments are not read. The handle must name an adapter the library
// still finds.
ORV_STATUS Drovan_GetTaskList(DROVAN_HANDLE* h, const ORV_DEVICE_ID* /*device*/,
                              const ORV_CONTAINER_ID* /*container*/, ORV_TASK_RECORD* records,
                              uint32_t* count, uint32_t size) {
    if (h == nullptr) return ORV_STS_NOT_FOUND;
    DrovanLock lock;
    QuonAdapter* adapter = DrovanFindAdapter(*h);
    if (adapter == nullptr) return DrovanMissing(h, ORV_STS_NOT_FOUND);
    uint32_t n = 0;
    if (count != nullptr) *count = 0;
    // Room is counted in whole records, with any remainder of size dropped. A null buffer gives no
    // room, so any task at all makes the call answer buffer too small with a count of 0.
    const uint32_t room = records != nullptr ? size / sizeof(ORV_TASK_RECORD) : 0;
    bool overflow = false;
    for (QuonBasicLogicalDrive* ld : DrovanLogicalDrives(adapter)) {
        Progress p;
        const ORV_STATUS st = DrovanReadProgress(ld, p);
        // A failed progress read ends the walk with its own status. Records already written stay,
        // and count says how many.
        if (st != ORV_STS_OK) return st;
        if (p.getType() == 0) continue;
        // Tasks past the room are not written, but the walk goes on. A later progress read failure
        // therefore still takes precedence over the buffer-too-small answer.
        if (n >= room) {
            overflow = true;
            continue;
        }
        ORV_TASK_RECORD& r = records[n++];
        r = ORV_TASK_RECORD{};
        r.taskId = DrovanTaskIdOfDrive(*h, ld);
        r.function = DrovanListFunctionCode(p.getType());
        DrovanFillContainerId(*h, ld, r.container);
        // Count tracks the records written so far, not the tasks found.
        if (count != nullptr) *count = n;
    }
    return overflow ? ORV_STS_BUFFER_TOO_SMALL : ORV_STS_OK;
}

ORV_STATUS Drovan_GetTaskDetails(DROVAN_HANDLE* h, uint32_t taskId, ORV_TASK_DETAILS* d) {
    if (h == nullptr) return ORV_STS_NOT_FOUND;
    DrovanLock lock;
    *d = ORV_TASK_DETAILS{};
    // The record is cleared before the lookup, so a missing drive or a failed read leaves an
    // all-zero record.
    QuonBasicLogicalDrive* ld = driveOfTask(*h, taskId);
    if (ld == nullptr) return DrovanMissing(h, kDvnNoContainer);
    Progress p;
    const ORV_STATUS st = DrovanReadProgress(ld, p);
    if (st != ORV_STS_OK) return st;
    d->taskId = taskId;
    d->function = DrovanTaskFunctionCode(p.getType(), ld->getRaidLevel());
    DrovanFillContainerId(*h, ld, d->container);
    d->container.ownerAdapterId = 0;
    d->state = p.getStatus() == kProgressRunning ? kStateRunning : kStateOther;
    // The percentage is reported in tenths, so 42 percent reads as 420.
    d->progress = static_cast<uint32_t>(p.getPercent()) * 10;
    d->specific1 = 0;
    d->specific2 = p.getType() == 5 ? 2 : 0;
    return ORV_STS_OK;
}

// Expects the caller to hold DrovanLock. The operation is not read. Only a task whose progress is
// running is aborted; any other status answers kDvnNoTask without calling the library.
ORV_STATUS DrovanTaskControl(DROVAN_HANDLE& h, uint32_t taskId, uint32_t /*operation*/) {
    QuonBasicLogicalDrive* ld = driveOfTask(h, taskId);
    if (ld == nullptr) return DrovanMissing(h, kDvnNoContainer);
    Progress p;
    const ORV_STATUS st = DrovanReadProgress(ld, p);
    if (st != ORV_STS_OK) return st;
    if (p.getStatus() != kProgressRunning) return kDvnNoTask;
    // The abort addresses the logical drive by adapter number and drive id, with every other part
    // of the address unset.
    const Addr a(static_cast<int32_t>(h.adapterNumber), kUnset, ld->getLogicalDriveID(), kUnset,
                 kUnset);
    return DrovanTranslateReturn(DrovanLibrary()->abortTask(a, 0));
}

ORV_STATUS Drovan_Task(DROVAN_HANDLE* h, uint32_t taskId, uint32_t operation) {
    // Drovan tasks can only be stopped.
    if (operation != kOperationStop) return ORV_STS_NOT_SUPPORTED;
    if (h == nullptr) return ORV_STS_NOT_FOUND;
    DrovanLock lock;
    return DrovanTaskControl(*h, taskId, operation);
}

ORV_STATUS DrovanPauseResumeIo(ORVAPI_CONTEXT& c, uint32_t seconds) {
    constexpr uint32_t kBudgetMs = 240000, kStepMs = 2500;
    // One second is accepted and nothing is done. Only 0 starts the rescan; any other count is not
    // supported.
    if (seconds == 1) return ORV_STS_OK;
    if (seconds != 0) return ORV_STS_NOT_SUPPORTED;
    // The event count is taken before the rescan starts, so an event raised at once still counts
    // as a change.
    const uint32_t before = Drovan_GetEventCount(c.drovanAdapter);
    const ORV_STATUS st = Drovan_PauseResumeIo(c.drovanAdapter);
    // A rescan that was not started has nothing to wait for.
    if (st != ORV_STS_OK) return st;
    bool seen = false;
    // Waits at most 240 s in 2.5 s sleeps, 96 of them, for the event thread's counter to move. The
    // returned status is that of the start, whether or not the counter moved.
    for (uint32_t budget = kBudgetMs; budget > 0 && !seen; budget -= kStepMs) {
        faos_Sleep(kStepMs);
        seen = Drovan_GetEventCount(c.drovanAdapter) != before;
    }
    return st;
}

void DrovanAwaitProgress(ORVAPI_CONTEXT& c) {
    constexpr uint32_t kPolls = 20, kPollMs = 500, kRecords = 32;
    // The count is taken before the task list is read, so a report that arrives in between ends
    // the wait at once.
    const uint32_t before = Drovan_GetProgressReportCount(c.drovanAdapter);
    ORV_TASK_RECORD records[kRecords];
    uint32_t n = 0;
    // Only the first 32 tasks fit, and the status is ignored. n still holds the records written
    // when the list is too long or fails partway.
    Drovan_GetTaskList(c.drovanAdapter, nullptr, nullptr, records, &n, sizeof records);
    if (n == 0) return;
    // Polls up to 20 times, 500 ms apart, so it waits about 10 s at most.
    for (uint32_t i = 0; i < kPolls; ++i) {
        if (Drovan_GetProgressReportCount(c.drovanAdapter) != before) return;
        faos_Sleep(kPollMs);
    }
}

}  // namespace ubo
