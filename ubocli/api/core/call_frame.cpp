/*
 * Decides whether a public call may proceed, and holds the adapter mutex around it. PassGate finds
 * the routine's row in kGates and resolves the handle. It then tests Drovan support, access type,
 * pause and partner arrival in that order, returning the first refusal. ApiFrame asks FrameLocks
 * whether CApiMutexGuard should take the mutex, and the guard marks callInProgress for the call's
 * duration.
 */
#include "ubocli/api/core/call_frame.h"

namespace ubo {

namespace {

// Sets bit t for each access type t; for example {1, 3, 6} gives 2 + 8 + 64 = 0x4A.
constexpr uint32_t types(std::initializer_list<uint32_t> list) {
    uint32_t mask = 0;
    for (uint32_t t : list) mask |= 1u << t;
    return mask;
}

constexpr uint32_t kReadTypes = types({0, 1, 2, 3, 4, 5, 6, 8, 9});
constexpr uint32_t kWriteTypes = types({1, 3, 6});
constexpr uint32_t kClusterTypes = types({1, 3, 6, 8, 9});
constexpr uint32_t kRawFibTypes = types({1, 2, 3, 6, 8, 9});

using enum Gate;
using enum PauseTest;

constexpr GateRow kGates[] = {
    {ReadOnlyDvnCap, "START_READ_ONLY_DVN_CAP_ROUTINE", kReadTypes, 123, BeforeLock, true},
    {ReadOnlyPauseOkDvnCap, "START_READ_ONLY_PAUSE_OK_DVN_CAP_ROUTINE", kReadTypes, 123, Allowed,
     true},
    {ReadWriteDvnCap, "START_READ_WRITE_DVN_CAP_ROUTINE", kWriteTypes, 122, AfterLock, true},
    {RwPauseOkDvnCap, "START_RW_PAUSE_OK_DVN_CAP_ROUTINE", kWriteTypes, 122, Allowed, true},
    {ClusterAccessDvnCap, "START_CLUSTER_ACCESS_DVN_CAP_ROUTINE", kClusterTypes, 122, Allowed,
     true},
    {RawFib, "START_RAW_FIB_ROUTINE", kRawFibTypes, 124, BeforeLock, true},
    {ReadOnly, "START_READ_ONLY_ROUTINE", kReadTypes, 123, BeforeLock, false},
    {ReadOnlyPauseOk, "START_READ_ONLY_PAUSE_OK_ROUTINE", kReadTypes, 123, Allowed, false},
    {ReadWrite, "START_READ_WRITE_ROUTINE", kWriteTypes, 122, AfterLock, false},
    {ClusterAccess, "START_CLUSTER_ACCESS_ROUTINE", kClusterTypes, 122, Allowed, false},
};

}  // namespace

const GateRow& GateOf(Gate gate) {
    for (const GateRow& row : kGates)
        if (row.gate == gate) return row;
    // A gate absent from the table falls back to the first row, ReadOnlyDvnCap.
    return kGates[0];
}

const char* ApiDbgPrint(const char* format, ...) {
    return format;
}

// Remote contexts and the low-level read-only and utility access types run without the adapter
// mutex.
bool FrameLocks(const ORVAPI_CONTEXT& context) {
    return context.kind != kContextRemote && context.accessType != ORV_ACC_LL_READ_ONLY &&
           context.accessType != ORV_ACC_UTILITY;
}

ORVAPI_CONTEXT* PassGate(ORV_HANDLE handle, Gate gate, ORV_STATUS& status) {
    const GateRow& row = GateOf(gate);
    ApiDbgPrint(row.drovanCapable ? "%s - Supported: File: %s, Line: %d\n"
                                  : "%s - Not Supported: File: %s, Line: %d\n",
                row.name);
    ORVAPI_CONTEXT* context = HandleToContext(handle);
    if (context == nullptr) {
        status = ORV_STS_INVALID_HANDLE;
        return nullptr;
    }
    if (!row.drovanCapable) {
        if (context->drovanAdapter != nullptr) {
            status = ORV_STS_NOT_SUPPORTED;
            return nullptr;
        }
        // These classes look the handle up again before the access gate.
        context = HandleToContext(handle);
        if (context == nullptr) {
            status = ORV_STS_INVALID_HANDLE;
            return nullptr;
        }
    }
    // Access types beyond the table's are admitted by no class.
    bool admitted = context->accessType < 32 && (row.admitted >> context->accessType & 1u) != 0;
    if (!admitted) {
        status = row.refusal;
        return nullptr;
    }
    // BeforeLock classes refuse a paused adapter here, before any mutex wait; AfterLock classes
    // are tested in ApiFrame once the guard holds the mutex.
    if (row.pause == PauseTest::BeforeLock && context->pausedNow()) {
        status = ORV_STS_ADAPTER_PAUSED;
        return nullptr;
    }
    // Only the two cluster-manager access types get past a partner arrival, and the test applies
    // only to contexts with more than one listed adapter.
    bool clusterManager = context->accessType == ORV_QAZ_CLUSTER_MANAGER ||
                          context->accessType == ORV_QAZ_LL_CLUSTER_MANAGER;
    if (!clusterManager && context->adapterListCount > 1 && context->partnerArrived != 0) {
        status = ORV_STS_PARTNER_ARRIVED;
        return nullptr;
    }
    return context;
}

// Without a lock, *held becomes 1 and no mutex is touched. With a lock, only the call that
// actually takes the mutex sets *held and becomes owner, so a nested call leaves the outer call's
// marking alone.
CApiMutexGuard::CApiMutexGuard(CMutexHandle* mutex, uint32_t* held, bool lockWanted)
    : lockWanted_(lockWanted), held_(held) {
    if (!lockWanted_) {
        *held_ = 1;
        return;
    }
    mutex_ = mutex;
    // This thread's enclosing call holds the mutex already: nothing to take.
    if (mutex_->heldByCaller()) return;
    faos_WaitForAndGetMutex(mutex_);
    owner_ = true;
    *held_ = 1;
}

CApiMutexGuard::~CApiMutexGuard() {
    if (!lockWanted_) {
        *held_ = 0;
        return;
    }
    // A non-owner does nothing; the owner clears *held while it still holds the mutex, then
    // releases it.
    if (owner_) {
        *held_ = 0;
        faos_ReleaseMutex(mutex_);
    }
}

}  // namespace ubo
