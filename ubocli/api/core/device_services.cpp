/*
 * Host OS rules answered by testing the build's host id, or a given one, against fixed sets of
 * ids; none of them keeps state or asks the system anything.
 */
#include "ubocli/api/core/device_services.h"

#include "ubocli/api/core/dev_cookie.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/engine/ct_partitions.h"

namespace ubo {

ORV_STATUS OrvValidHostOs() {
    uint32_t os = kHostOsId;
    return os == 2 || os == 7 || os == 8 ? ORV_STS_INVALID_HOST_OS : ORV_STS_OK;
}

bool OrvOsHasDriveLetters(uint32_t osId) {
    return osId == 1 || osId == 8 || osId == 10;
}

uint32_t OrvOsNeedsCtrExposure(uint32_t osId) {
    return osId == 4 || osId == 5 || osId == 9 || osId == 11 || osId == 12 ? 1 : 0;
}

}  // namespace ubo
