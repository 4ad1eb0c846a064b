// The adapter-level container commands the open reads: the SCSI method,
// the container options, the miscellaneous status, the container count and
// the alarm state. Each checks its own success reply and maps the others.
// They are container commands, and so stand in engine/; their first caller
// is the open (core/adapter_open.cpp).
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_BAD_CONTAINER_OPTIONS = 117;
constexpr ORV_STATUS ORV_STS_BAD_MISC_STATUS = 118;
constexpr ORV_STATUS ORV_STS_ALARM_NOT_PRESENT = 604;
constexpr ORV_STATUS ORV_STS_ALARM_DISABLED = 605;

// Container command codes and the replies that mean success.
enum AdapterCommandCode : uint32_t {
    CT_GET_CONTAINER_COUNT = 4,
    CT_GET_SCSI_METHOD = 64,
    CT_CONTAINER_OPTIONS = 73,
    CT_GET_MISC_STATUS = 87,
    CT_GET_ALARM_STATE = 190,
};
constexpr uint32_t kCtReplyOptions = 192;
constexpr uint32_t kCtReplyMiscStatus = 205;
constexpr uint32_t kCtReplyAlarm = 1;

constexpr uint32_t kContainerOptionsBytes = 288;
constexpr uint32_t kMiscStatusBytes = 40;
constexpr uint32_t kAlarmStateBytes = 8;

// The adapter's SCSI method id (reply word 2; the reply code is not checked).
uint32_t CT_GetScsiMethod(ORVAPI_CONTEXT& context);
// 288 bytes into `record`; throws 117 on another reply.
void CT_ContainerOptions(ORVAPI_CONTEXT& context, void* record);
// 40 bytes into `record`; throws 118 on another reply.
void CT_GetMiscStatus(ORVAPI_CONTEXT& context, void* record);
// The number of container numbers; `hostVisible` (optional) receives how
// many of them the host can reach, `third` (optional) reply word 4.
uint32_t CT_GetContainerCount(ORVAPI_CONTEXT& context, uint32_t* hostVisible, uint32_t* third);
// The 8-byte alarm record of `code` (190); throws 7, 604 or 6 by reply.
void CT_GetAlarmState(ORVAPI_CONTEXT& context, uint32_t code, void* record);

}  // namespace ubo

namespace ubo {

constexpr uint32_t CT_OPEN_READ_WRITE = 155;
// Tells the adapter once per context that this client writes (access types
// 1 and 3 only).
void CT_OpenReadWrite(ORVAPI_CONTEXT& context);

}  // namespace ubo
