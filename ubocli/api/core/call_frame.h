// The frame every public routine runs in: the optional trace, the handle
// lookup, the access gate of the routine's class, the scoped hold on the
// context and the adapter-mutex guard, then the routine's own work. A status
// thrown anywhere inside becomes the routine's result; none leaves it as an
// exception.
#pragma once

#include "ubocli/api/core/api_trace.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/api/core/orv_context.h"

namespace ubo {

// The access classes of the public routines. The *DvnCap classes serve
// Drovan adapters too (the routine hands the call to its Drovan counterpart
// once the guard is taken); the others refuse them.
enum class Gate {
    ReadOnlyDvnCap,
    ReadOnlyPauseOkDvnCap,
    ReadWriteDvnCap,
    RwPauseOkDvnCap,
    ClusterAccessDvnCap,
    RawFib,  // OrvSendReceiveFIB and OrvUnsupportedOsRequest
    ReadOnly,
    ReadOnlyPauseOk,
    ReadWrite,
    ClusterAccess,
};

enum class PauseTest { Allowed, BeforeLock, AfterLock };

struct GateRow {
    Gate gate;
    const char* name;
    uint32_t admitted;  // bit n: access type n
    ORV_STATUS refusal;
    PauseTest pause;
    bool drovanCapable;
};

const GateRow& GateOf(Gate gate);

// Returns its format and prints nothing: the hook where a debug build would
// report which class a routine runs in.
const char* ApiDbgPrint(const char* format, ...);

// Empties the context's scratch slot when the call ends.
class CApiContextScope {
  public:
    explicit CApiContextScope(ORVAPI_CONTEXT* context) : context_(context) {}
    ~CApiContextScope() { context_->scratch.empty(); }
    CApiContextScope(const CApiContextScope&) = delete;
    CApiContextScope& operator=(const CApiContextScope&) = delete;

  private:
    ORVAPI_CONTEXT* context_;
};

// Holds the adapter mutex for one public call. Nesting is decided by the
// mutex's owner: a call made from inside another call on the same thread
// neither takes nor releases the mutex, while every other thread waits for
// it, even when the outer call gave it up for a while (a task wait).
class CApiMutexGuard {
  public:
    CApiMutexGuard(CMutexHandle* mutex, uint32_t* held, bool lockWanted);
    ~CApiMutexGuard();
    CApiMutexGuard(const CApiMutexGuard&) = delete;
    CApiMutexGuard& operator=(const CApiMutexGuard&) = delete;

  private:
    CMutexHandle* mutex_ = nullptr;
    bool owner_ = false;
    bool lockWanted_;
    uint32_t* held_;
};

// Whether the frame takes the adapter mutex for calls on `context`.
bool FrameLocks(const ORVAPI_CONTEXT& context);

// Steps 3 to 7 of the frame: the context of `handle` when the gate admits
// the call, else the refusal (in `status`) and null.
ORVAPI_CONTEXT* PassGate(ORV_HANDLE handle, Gate gate, ORV_STATUS& status);

// Runs `work(context)` (which returns a status) in the frame of a routine of
// class `gate`; `traceName` null for routines that do not trace.
template <class Work>
ORV_STATUS ApiFrame(ORV_HANDLE handle, Gate gate, const char* traceName, Work work) {
    auto run = [&]() -> ORV_STATUS {
        try {
            ORV_STATUS status = ORV_STS_OK;
            ORVAPI_CONTEXT* context = PassGate(handle, gate, status);
            if (context == nullptr) return status;
            CApiContextScope scope(context);
            CApiMutexGuard guard(context->adapterMutex, &context->callInProgress,
                                 FrameLocks(*context));
            if (GateOf(gate).pause == PauseTest::AfterLock && context->pausedNow())
                return ORV_STS_ADAPTER_PAUSED;
            return work(*context);
        } catch (ORV_STATUS thrown) {
            return thrown;
        }
    };
    if (traceName == nullptr) return run();
    CApiTrace trace(traceName);
    return run();
}

}  // namespace ubo
