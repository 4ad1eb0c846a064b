// The task list's entries and their delivery, and the translation of the
// adapter's job reports into task details.
#include "ubocli/api/events/task_list.h"

#include <cstring>
#include <new>

#include "ubocli/api/core/api_trace.h"
#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/disksets/cluster_identity.h"

namespace ubo {

namespace {

// Which id the job report's object word (offset 8) names for a kind of job.
enum Object { kNone, kDevice, kContainer };
struct JobKind {
    uint32_t description, function;
    Object object;
};
// Job description code to API task function and object kind; for example description 101 is
// function 3 on a container, and 400 is function 19 with no object.
constexpr JobKind kJobKinds[] = {
    {2, 0, kDevice},       {3, 1, kDevice},       {4, 2, kDevice},       {101, 3, kContainer},
    {102, 4, kContainer},  {103, 5, kContainer},  {105, 7, kContainer},  {106, 8, kContainer},
    {107, 9, kContainer},  {5, 12, kDevice},      {108, 14, kContainer}, {300, 15, kContainer},
    {301, 16, kContainer}, {110, 17, kContainer}, {302, 18, kContainer}, {400, 19, kNone},
    {111, 20, kContainer}, {303, 21, kContainer},
};
// The function left on a task whose description code is not in the table.
constexpr uint32_t kFunctionUnknown = 20;

// Job report offsets.
constexpr size_t kJobId = 0, kJobDescription = 4, kJobObject = 8, kJobStatus = 16, kJobTotal = 20,
                 kJobDone = 24, kJobSpecific1 = 28, kJobSpecific2 = 32;

uint32_t rd(const uint8_t* p, size_t off) {
    uint32_t v;
    std::memcpy(&v, p + off, 4);
    return v;
}

// Adapter job status to task state: 1 and 2 both mean finished, 101 suspended, 102 running; any
// other code is logged and gives the unknown state.
uint32_t stateOf(uint32_t status) {
    switch (status) {
        case 1:
        case 2:
            return kTaskFinished;
        case 3:
            return kTaskTerminated;
        case 4:
            return kTaskFailure;
        case 101:
            return kTaskSuspended;
        case 102:
            return kTaskRunning;
        default:
            ApiDbgPrint("Unrecognized AIF job status code.  Code = %d\n", status);
            return kTaskUnknown;
    }
}

// Functions whose object is a device in kJobKinds; with isContainerTask it decides how
// DeliverProgress treats tasks seen through another context. Functions 19 and 20 are in neither
// set.
bool isDeviceTask(uint32_t f) {
    return f == 0 || f == 1 || f == 2 || f == 12;
}
bool isContainerTask(uint32_t f) {
    for (uint32_t c : {3u, 4u, 5u, 7u, 8u, 9u, 14u, 15u, 16u, 17u, 18u, 21u})
        if (c == f) return true;
    return false;
}

}  // namespace

// Defaults come first, function unknown, device kind 1 and container number all ones, so an
// unknown description or an object-less job leaves them in place. The table is scanned to its end
// and the last matching row wins.
void AIF_TranslateJobDescription(ORVAPI_CONTEXT& c, const uint8_t* report, ORV_TASK_DETAILS& d) {
    d.taskId = rd(report, kJobId);
    d.function = kFunctionUnknown;
    d.device.kind = 1;
    d.container.number = 0xFFFFFFFF;
    uint32_t code = rd(report, kJobDescription);
    const JobKind* kind = nullptr;
    for (const JobKind& row : kJobKinds)
        if (row.description == code) kind = &row;
    if (kind == nullptr) {
        ApiDbgPrint("Unrecognized AIF job description code. Code = %d\n", code);
        return;
    }
    d.function = kind->function;
    if (kind->object == kDevice)
        DevCookieToDeviceId(c, d.device, static_cast<uint16_t>(rd(report, kJobObject)));
    if (kind->object == kContainer) FillContainerId(c, rd(report, kJobObject), d.container);
}

void AIF_TranslateJobReport(ORVAPI_CONTEXT& context, ORVAPI_CONTEXT* owner, const uint8_t* report,
                            void* out) {
    ORV_TASK_DETAILS d{};
    // Both counts are widened to 64 bits so done times kProgressComplete cannot overflow; done 50
    // of total 200 gives a quarter of kProgressComplete.
    uint64_t total = rd(report, kJobTotal), done = rd(report, kJobDone);
    // A job without a total has made no measurable progress.
    d.progress = total == 0 ? 0 : static_cast<uint32_t>(done * kProgressComplete / total);
    d.specific1 = rd(report, kJobSpecific1);
    d.specific2 = rd(report, kJobSpecific2);
    d.adapterId = (owner != nullptr ? owner : &context)->adapterList[0].adapterId;
    // State is set after the description, and a finished job reads as complete whatever its counts
    // say.
    AIF_TranslateJobDescription(context, report, d);
    d.state = stateOf(rd(report, kJobStatus));
    if (d.state == kTaskFinished) d.progress = kProgressComplete;
    std::memcpy(out, &d, sizeof d);
}

// The mutex exists before the list is touched; the semaphore serves WaitForTask.
CTaskList::CTaskList() {
    mutex_ = faos_CreateMutex(nullptr);
    {
        CAutoMutex lock(mutex_);
        entries_.clear();
    }
    semaphore_ = faos_CreateSemaphore();
}

// removeAll takes the mutex, so it has to run before the mutex is destroyed.
CTaskList::~CTaskList() {
    removeAll();
    faos_DestroySemaphore(semaphore_);
    faos_DestroyMutex(mutex_);
}

void CTaskList::removeAll() {
    CAutoMutex lock(mutex_);
    entries_.clear();
    entries_.shrink_to_fit();
}

void CTaskList::AddEntry(const Entry& entry) {
    CAutoMutex lock(mutex_);
    try {
        // Capacity grows five entries at a time; an allocation failure becomes a thrown
        // ORV_STS_OUT_OF_MEMORY status.
        if (entries_.size() == entries_.capacity()) entries_.reserve(entries_.size() + 5);
        entries_.push_back(entry);
    } catch (const std::bad_alloc&) {
        throw ORV_STATUS{ORV_STS_OUT_OF_MEMORY};
    }
}

void CTaskList::RemoveEntries(uint32_t taskId) {
    CAutoMutex lock(mutex_);
    // Task id 0 clears every entry and frees the storage.
    if (taskId == 0) {
        entries_.clear();
        entries_.shrink_to_fit();
        return;
    }
    for (size_t i = 0; i < entries_.size();) {
        if (entries_[i].taskId != taskId) {
            ++i;
            continue;
        }
        // The last entry moves into the removed slot, so order is not kept, and i stays put so the
        // moved entry is checked too.
        entries_[i] = entries_.back();
        entries_.pop_back();
    }
    if (entries_.empty()) entries_.shrink_to_fit();
}

bool CTaskList::DeliverProgress(ORVAPI_CONTEXT& context, ORVAPI_CONTEXT* owner,
                                const uint8_t* report, const void* given) {
    // A raw job report is translated; otherwise ready task details are copied; with neither,
    // nothing is delivered.
    ORV_TASK_DETAILS d{};
    if (report != nullptr)
        AIF_TranslateJobReport(context, owner, report, &d);
    else if (given != nullptr)
        std::memcpy(&d, given, sizeof d);
    else
        return false;
    // With an owner the task came through another context: device ids are turned into this
    // context's ids, and container tasks whose container is not in the owner's partition cache are
    // dropped.
    if (owner != nullptr) {
        if (isDeviceTask(d.function)) {
            ORV_DEVICE_ID local;
            if (DS_DeviceIdToLocal(context.handle, d.device, &local) != ORV_STS_OK) return false;
            d.device = local;
        } else if (isContainerTask(d.function) &&
                   !PartitionCacheHasContainer(*owner, d.container.number)) {
            return false;
        }
    }
    bool called = false;
    // The lock is taken only after translation, and callbacks run while it is held.
    CAutoMutex lock(mutex_);
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        // An entry with task id 0 listens to every task; others only to their own.
        if (e.taskId != 0 && e.taskId != d.taskId) continue;
        int32_t code = kProgressReport;
        // An ended task gets kProgressLast only on entries for that very task; catch-all entries
        // still get kProgressReport. An ended task that WaitForTask awaits releases its semaphore.
        if (d.state != kTaskRunning && d.state != kTaskSuspended) {
            if (e.taskId == d.taskId) code = kProgressLast;
            if (d.taskId == awaited_) faos_SetSemaphore(semaphore_);
        }
        // The resolution counts from the progress of the entry's last call.
        if (e.taskId == 0 || code == kProgressLast || e.resolution + e.lastProgress <= d.progress) {
            CApiTrace trace("callback-from-OrvGetTaskProgress");
            e.callback(code, &d, e.data);
            called = true;
            e.lastProgress = d.progress;
        }
        // After a last call every entry of the ended task goes, and the scan stops there, so later
        // entries see nothing of this event.
        if (code == kProgressLast) {
            uint32_t ended = d.taskId;
            for (size_t j = 0; j < entries_.size();) {
                if (entries_[j].taskId == ended) {
                    entries_[j] = entries_.back();
                    entries_.pop_back();
                } else {
                    ++j;
                }
            }
            break;
        }
    }
    return called;
}

void CTaskList::WaitForTask(ORVAPI_CONTEXT& context, uint32_t taskId) {
    // The semaphore is reset before the task id is stored, so an earlier signal cannot end this
    // wait.
    faos_ResetSemaphore(semaphore_);
    awaited_ = taskId;
    // The wait goes in slices and reads the task again after each: an
    // event thread that is gone, or a task that ended unseen, never keeps
    // the caller waiting for good.
    for (bool first = true;; first = false) {
        ORV_TASK_DETAILS d{};
        // On the first pass any error is thrown to the caller; later passes take finished or
        // no-such-task as the end.
        ORV_STATUS st = internalGetTaskDetails(context, taskId, d);
        // A task the adapter no longer reports after the wait began has ended.
        if (!first && (st == ORV_STS_TASK_FINISHED || st == ORV_STS_NO_SUCH_TASK)) return;
        if (st != ORV_STS_OK) throw st;
        if (d.state != kTaskRunning && d.state != kTaskSuspended) return;
        // When the caller holds the adapter mutex it is let go for the slice, so the thread
        // delivering progress and other calls can run; callInProgress is cleared and set again
        // with it.
        bool held = context.adapterMutex != nullptr && context.adapterMutex->heldByCaller();
        if (held) {
            context.callInProgress = 0;
            faos_ReleaseMutex(context.adapterMutex);
        }
        try {
            faos_WaitForSemaphore(semaphore_, kSemaWaitMs);
        } catch (ORV_STATUS) {
            // The slice ran out: look at the task again.
        }
        if (held) {
            faos_WaitForAndGetMutex(context.adapterMutex);
            context.callInProgress = 1;
        }
    }
}

}  // namespace ubo
