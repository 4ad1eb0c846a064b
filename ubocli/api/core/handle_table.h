// The process-wide table that maps adapter handles to their contexts.
// Handles count up from 0x1000 and are never given out twice in one run of
// the process, so a stale handle can never reach another adapter's context.
#pragma once

#include "ubocli/api/core/orv_context.h"
#include "ubocli/api/core/orv_status.h"

namespace ubo {

constexpr ORV_HANDLE kFirstAdapterHandle = 0x1000;
constexpr uint32_t kHandleTableGrowth = 10;

// The new handle of `context`; 0 when the table cannot grow.
ORV_HANDLE NewAdapterHandle(ORVAPI_CONTEXT* context);
ORVAPI_CONTEXT* HandleToContext(ORV_HANDLE handle);
// Runs `f(context)` for an open handle; ORV_STS_INVALID_HANDLE (9) otherwise.
template <class F>
ORV_STATUS WithContext(ORV_HANDLE handle, F f) {
    ORVAPI_CONTEXT* context = HandleToContext(handle);
    if (context == nullptr) return ORV_STS_INVALID_HANDLE;
    return f(*context);
}
bool RemoveAdapterHandle(ORV_HANDLE handle);
ORVAPI_CONTEXT* RemoveAdapterHandleGetContext(ORV_HANDLE handle);
void HandleInvalidatePartitionCache(ORV_HANDLE handle);
// Empties the table and starts the numbering again (library shutdown).
void FreeHandleTable();
void HandleTableLock();
void HandleTableUnlock();
// Every context in the table, in table order (a copy taken under the lock).
std::vector<ORVAPI_CONTEXT*> HandleTableContexts();

}  // namespace ubo
