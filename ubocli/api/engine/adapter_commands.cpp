/*
 * Sends single container commands to the adapter through CT_SendReceiveFIB, each passing pointers
 * to its reply words and, for some, a record buffer of fixed size. Most compare the first reply
 * word with the command's success reply and throw an ORV_STATUS on any other, so a caller gets
 * either a filled record or an exception. CT_OpenReadWrite marks the context once it has sent its
 * command, so later calls on that context send nothing.
 */
#include "ubocli/api/engine/adapter_commands.h"

#include <cstring>

#include "ubocli/api/core/container_numbers.h"
#include "ubocli/api/engine/container_info.h"
#include "ubocli/api/engine/ct_primitive.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

uint32_t CT_GetScsiMethod(ORVAPI_CONTEXT& context) {
    uint32_t method = 0;  // reply word 2
    CT_SendReceiveFIB(context, CT_GET_SCSI_METHOD, &method, nullptr, nullptr, nullptr, 0, nullptr,
                      0, true);
    return method;
}

void CT_ContainerOptions(ORVAPI_CONTEXT& context, void* record) {
    uint32_t p1 = 0;
    CT_SendReceiveFIB(context, CT_CONTAINER_OPTIONS, &p1, nullptr, nullptr, nullptr, 0, record,
                      kContainerOptionsBytes, true);
    if (p1 != kCtReplyOptions) throw ORV_STATUS{ORV_STS_BAD_CONTAINER_OPTIONS};
}

void CT_GetMiscStatus(ORVAPI_CONTEXT& context, void* record) {
    uint32_t p1 = 0;
    CT_SendReceiveFIB(context, CT_GET_MISC_STATUS, &p1, nullptr, nullptr, nullptr, 0, record,
                      kMiscStatusBytes, true);
    if (p1 != kCtReplyMiscStatus) throw ORV_STATUS{ORV_STS_BAD_MISC_STATUS};
}

uint32_t CT_GetContainerCount(ORVAPI_CONTEXT& context, uint32_t* hostVisible, uint32_t* third) {
    uint32_t count = 0;
    // p2 and p3 go out with the caller's values and come back as reply words. The caller's values
    // are written only after the limits pass, so a throw leaves them unchanged.
    uint32_t p2 = hostVisible ? *hostVisible : 0;
    uint32_t p3 = third ? *third : 0;
    CT_SendReceiveFIB(context, CT_GET_CONTAINER_COUNT, &count, &p2, &p3, nullptr, 0, nullptr, 0,
                      true);
    // Numbers beyond the API's limit would size and bound what is read of
    // the adapter by the adapter's own word: its records are invalid.
    if (count > kApiContainerLimit || p2 > kApiContainerLimit)
        throw ORV_STATUS{ORV_STS_UNKNOWN_CONTAINER_TYPE};
    if (hostVisible) *hostVisible = p2;
    if (third) *third = p3;
    return count;
}

void CT_GetAlarmState(ORVAPI_CONTEXT& context, uint32_t code, void* record) {
    // The record is zeroed first, so any bytes the reply does not fill read as zero.
    std::memset(record, 0, kAlarmStateBytes);
    // p1 goes out as 1 and comes back as the reply code.
    uint32_t p1 = 1;
    CT_SendReceiveFIB(context, code, &p1, nullptr, nullptr, nullptr, 0, record, kAlarmStateBytes,
                      true);
    if (p1 == kCtReplyAlarm) return;
    // Reply 2 is a bad parameter and reply 4 means no alarm is present. Any other reply is a
    // general failure.
    if (p1 == 2) throw ORV_STATUS{ORV_STS_BAD_PARAMETER};
    if (p1 == 4) throw ORV_STATUS{ORV_STS_ALARM_NOT_PRESENT};
    throw ORV_STATUS{ORV_STS_GENERAL_FAILURE};
}

}  // namespace ubo

namespace ubo {

void CT_OpenReadWrite(ORVAPI_CONTEXT& context) {
    // The flag is set only after the send returns, so a send that throws leaves it clear and the
    // next call tries again. The reply word is not checked.
    if (context.readWriteOpened != 0) return;
    // Only contexts opened for read-write or with access type 3 send the command. Any other access
    // type returns without sending.
    if (context.accessType != ORV_ACC_READ_WRITE && context.accessType != 3) return;
    uint32_t p1 = 0;
    CT_SendReceiveFIB(context, CT_OPEN_READ_WRITE, &p1, nullptr, nullptr, nullptr, 0, nullptr, 0,
                      true);
    context.readWriteOpened = 1;
}

}  // namespace ubo
