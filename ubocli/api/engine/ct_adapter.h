// The adapter-level container commands beyond those the open reads: the
// configuration age and its commit, the serial number, the profile, the
// parameters and their NVRAM copies, the NVRAM history log, the core-dump
// controls and the two ways into the adapter's debugger.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_NV_PARAM_FAILED = 161;
constexpr ORV_STATUS ORV_STS_NVLOG_NOT_FOUND = 168;
constexpr ORV_STATUS ORV_STS_NVLOG_FAILED = 169;
constexpr ORV_STATUS ORV_STS_FORCE_DUMP_FAILED = 291;
constexpr ORV_STATUS ORV_STS_SET_DUMP_FAILED = 292;
constexpr ORV_STATUS ORV_STS_STOP_DUMPS_FAILED = 295;

enum CtAdapterCommand : uint32_t {
    CT_READ_CONFIG_AGE = 11,
    CT_WRITE_CONFIG_AGE = 12,
    CT_SET = 55,
    CT_GET = 56,
    CT_GET_NVLOG_ENTRY = 57,
    CT_GET_NV_PARAM = 74,
    CT_GET_PARAM = 75,
    CT_NV_PARAM_SIZE = 76,
    CT_COMMON_PARAM_SIZE = 77,
    CT_PLATFORM_PARAM_SIZE = 78,
    CT_SET_NV_PARAM = 79,
    CT_TRACE_START = 113,
    CT_TRACE_STOP = 114,
    CT_FORCE_CORE_DUMP = 117,
    CT_SET_SERIAL_NUMBER = 118,
    CT_RESET_SERIAL_NUMBER = 119,
    CT_CLEAR_VALID_DUMP_FLAG = 121,
    CT_GET_CORE_SIZE = 123,
    CT_STOP_DUMPS = 125,
    CT_PANIC_ON_TAKE_A_BREAK = 126,
    CT_COMMIT_CONFIG = 152,
    CT_GET_PROFILE_STRUCT = 159,
    CT_GET_NVLOG_INFO = 189,
};
constexpr uint32_t kCtReplyOk = 218;
constexpr uint32_t kCtReplyNvParam = 192;
constexpr uint32_t kCtReplyLogEntry = 150, kCtReplyNoLogEntry = 151;
constexpr uint32_t kCtSerialSelector = 226;
constexpr uint32_t kCtLogDataSelector = 151;
constexpr uint32_t kNvLogEntryBytes = 101, kNvLogLastRunEntryBytes = 61;
constexpr uint32_t kParamRecordBytes = 100, kNvParamBytes = 8, kProfileBytes = 24;

// Throws 37 on another reply than 218.
void CT_CommitConfig(ORVAPI_CONTEXT& context);

uint32_t CT_ReadConfigAge(ORVAPI_CONTEXT& context);
ORV_STATUS CT_WriteConfigAge(ORVAPI_CONTEXT& context, uint32_t age);
uint32_t CT_GetConfigAge(ORVAPI_CONTEXT& context, uint32_t* age);
// 1 when the adapter's age is still `*remembered`, else 0.
uint32_t CT_IsConfigAgeCurrent(ORVAPI_CONTEXT& context, const uint32_t* remembered);

ORV_STATUS CT_SetSerialNumber(ORVAPI_CONTEXT& context, const uint8_t* serial8);
ORV_STATUS CT_ResetSerialNumber(ORVAPI_CONTEXT& context, uint8_t* serial8);
ORV_STATUS CT_GetProfileStruct(ORVAPI_CONTEXT& context, void* profile24);

ORV_STATUS CT_SetValue(ORVAPI_CONTEXT& context, uint32_t p1, uint32_t p2);
// `*value` receives reply word 3.
ORV_STATUS CT_GetValue(ORVAPI_CONTEXT& context, uint32_t selector, uint32_t* value);
uint32_t CT_NvParamSize(ORVAPI_CONTEXT& context);
uint32_t CT_CommonParamSize(ORVAPI_CONTEXT& context);
uint32_t CT_PlatformParamSize(ORVAPI_CONTEXT& context);
uint32_t CT_GetParam(ORVAPI_CONTEXT& context, uint32_t index, uint32_t* word, void* record100);
// Throws 161 on another reply than 192.
void CT_SetNvParam(ORVAPI_CONTEXT& context, uint32_t index, const void* value8);
uint32_t CT_GetNvParam(ORVAPI_CONTEXT& context, uint32_t index, void* value8);

// The two process-wide history counts that CT_GetNvLogCounts fills.
extern uint32_t g_nvLogCurrentCount;
extern uint32_t g_nvLogLastRunCount;
ORV_STATUS CT_GetNvLogCounts(ORVAPI_CONTEXT& context);
ORV_STATUS CT_GetNvLogInfo(ORVAPI_CONTEXT& context, uint32_t* w1, uint32_t* w2, uint32_t* w3);
// An entry of the current run (101 bytes) or the last run (61 bytes); the
// history text into `out` (`*length` bytes asked; `*length` then holds the
// length the adapter delivered, which may differ). 168 when it is not there,
// 169 on another reply.
void CT_GetNvLogEntry(ORVAPI_CONTEXT& context, uint32_t index, uint32_t* word, void* out101);
void CT_GetNvLogLastRunEntry(ORVAPI_CONTEXT& context, uint32_t index, uint32_t* word, void* out61);
void CT_GetNvLogData(ORVAPI_CONTEXT& context, uint32_t* word, uint32_t* length, void* out);

ORV_STATUS CT_TraceStart(ORVAPI_CONTEXT& context, uint32_t word);
uint32_t CT_TraceStop(ORVAPI_CONTEXT& context, uint8_t* buffer16);
void CT_ForceCoreDump(ORVAPI_CONTEXT& context);
void CT_ClearValidDumpFlag(ORVAPI_CONTEXT& context);
// The core's size in 512-byte blocks, rounded up past the next 64 KiB.
uint32_t CT_GetCoreSize(ORVAPI_CONTEXT& context);
void CT_StopDumps(ORVAPI_CONTEXT& context);
ORV_STATUS CT_PanicOnTakeABreak(ORVAPI_CONTEXT& context, bool flag);
ORV_STATUS SendTakeABreakPt(ORVAPI_CONTEXT& context);

}  // namespace ubo
