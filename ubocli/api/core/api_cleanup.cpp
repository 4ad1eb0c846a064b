/*
 * Frees the handle table through FreeHandleTable and always reports OK.
 */
#include "ubocli/api/core/api_cleanup.h"

#include "ubocli/api/core/handle_table.h"

namespace ubo {

ORV_STATUS OrvApiCleanup() {
    FreeHandleTable();
    return ORV_STS_OK;
}

}  // namespace ubo
