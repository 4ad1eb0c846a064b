// ORV_STATUS: the result of every public routine of the storage API and the
// value its internals throw. 1 is success; failures run from 2 to 607.
#pragma once

#include <cstdint>

namespace ubo {

using ORV_STATUS = int32_t;

constexpr ORV_STATUS ORV_STS_OK = 1;
constexpr ORV_STATUS ORV_STS_GENERAL_FAILURE = 6;
constexpr ORV_STATUS ORV_STS_NOT_SUPPORTED = 31;
constexpr ORV_STATUS ORV_STS_NOT_IMPLEMENTED = 66;
constexpr ORV_STATUS ORV_STS_MINIPORT_DRV_TOO_OLD = 84;
constexpr ORV_STATUS ORV_STS_MINIPORT_DRV_TOO_NEW = 87;
constexpr ORV_STATUS ORV_STS_OUT_OF_MEMORY = 91;
constexpr ORV_STATUS ORV_STS_OPENED_READ_WRITE = 134;
constexpr ORV_STATUS ORV_STS_UX_INVALID_ADAPTER_TYPE = 473;
constexpr ORV_STATUS ORV_STS_UX_LOCK_OPEN_FAILED = 475;
constexpr ORV_STATUS ORV_STS_UX_LOCK_CLOSE_FAILED = 476;
constexpr ORV_STATUS ORV_STS_UX_LOCK_CREATE_FAILED = 477;
constexpr ORV_STATUS ORV_STS_UX_LOCK_FCNTL_FAILED = 478;
constexpr ORV_STATUS ORV_STS_UX_IOCTL_FAILED = 479;
constexpr ORV_STATUS ORV_STS_UX_DISK_OPEN = 480;
constexpr ORV_STATUS ORV_STS_UX_AUTH_REQUIRED = 484;
constexpr ORV_STATUS ORV_STS_UX_MUTEX_GET_LOCK = 486;
constexpr ORV_STATUS ORV_STS_UX_MUTEX_RELEASE = 487;
constexpr ORV_STATUS ORV_STS_UX_MUTEX_DESTROY = 488;
constexpr ORV_STATUS ORV_STS_UX_SEMA_CREATE = 489;
constexpr ORV_STATUS ORV_STS_UX_SEMA_WAIT = 490;
constexpr ORV_STATUS ORV_STS_UX_SEMA_POST = 491;
constexpr ORV_STATUS ORV_STS_UX_SEMA_DESTROY = 492;
constexpr ORV_STATUS ORV_STS_UX_THREAD_CREATE = 493;
// Opening the debug log failed; its text is the formatted failure.
constexpr ORV_STATUS ORV_STS_UX_DEBUG_FILE_OPEN_FAILED = 502;

}  // namespace ubo
