/*
 * Checks the split mode, flushes the system's buffers twice, and then has the adapter split the
 * mirror. A mode other than primary or secondary throws before anything is flushed.
 */
#include "ubocli/api/engine/ctr_split.h"

#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/os/debug_log.h"
#include "ubocli/os/os_seam.h"

namespace ubo {

void faux_snapshot(ORVAPI_CONTEXT& c, uint32_t mode, const void*, uint32_t a, uint32_t b) {
    OrvUxDbgPrint(kDbgDriver, 3, "-> faux_snapshot");
    if (mode != FA_SPLIT_PRIMARY && mode != FA_SPLIT_SECONDARY) {
        OrvUxDbgPrint(kDbgDriver, 3, "-- faux_snapshot: throw ORV_STS_NOT_SUPPORTED");
        throw ORV_STATUS{ORV_STS_NOT_SUPPORTED};
    }
    sys::os().sync();
    sys::os().sync();
    try {
        if (mode == FA_SPLIT_PRIMARY) {
            OrvUxDbgPrint(kDbgDriver, 3, "-- faux_snapshot: FA_SPLIT_PRIMARY");
            CT_Split(c, a, b);
        } else {
            OrvUxDbgPrint(kDbgDriver, 3, "-- faux_snapshot: FA_SPLIT_SECONDARY");
            CT_Split2(c, a, b);
        }
    } catch (ORV_STATUS st) {
        OrvUxDbgPrint(kDbgDriver, 3, "-- faux_snapshot: throw=%d", st);
        // The same status is rethrown after logging; exceptions of other types pass through
        // without the log.
        throw;
    }
    OrvUxDbgPrint(kDbgDriver, 2, "<- faux_snapshot");
}

}  // namespace ubo
