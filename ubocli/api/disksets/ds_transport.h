// The disk-set service of the adapter firmware: one ClusterCommand FIB whose
// first data word is the sub-command, the firmware's status mapped to a
// status of the library, and the stamp that names a disk set.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_DS_COMMUNICATION = 423;
constexpr ORV_STATUS ORV_STS_DS_FAILED = 427;
constexpr uint32_t kDsPayloadMax = 472;

enum DsSubCommand : uint32_t {
    DSC_NOTIFY = 2,
    DSC_READ_BY_ID = 11,
    DSC_READ_BY_DEVICE = 12,
    DSC_LIST = 14,
    DSC_HOST_NAME = 256,
    DSC_NODE_INFO = 258,
    DSC_ARBITRATION = 768,
};

// 1 or the mapped firmware status; 423 for a payload above 472 bytes
// (nothing sent); a transport failure unchanged. The reply payload is copied
// back whatever the firmware's status.
ORV_STATUS DS_SendReceiveFIB(ORVAPI_CONTEXT& context, uint32_t subCommand, const void* request,
                             uint32_t requestLength, void* reply, uint32_t replyLength);
ORV_STATUS DS_SendReceiveSynchFIB(ORVAPI_CONTEXT& context, uint32_t subCommand, const void* request,
                                  uint32_t requestLength, void* reply, uint32_t replyLength);
// The library status of a firmware status.
ORV_STATUS DsStatusFromFirmware(uint32_t firmware);

// An 8-byte disk-set stamp: the edition's tag and the local time to the
// second. Sleeps a second so that two stamps never share one.
uint64_t DS_MakeStamp();
struct DsDate {
    uint16_t year, month, day, hour, minute, second, zero1, zero2;
};
DsDate DS_DecodeStamp(uint32_t first, uint32_t second);

}  // namespace ubo
