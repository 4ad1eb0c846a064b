/*
 * Wraps the adapter's container commands, each one FIB exchange through CT_SendReceiveFIB with up
 * to three in-out parameter words, an optional buffer sent and one received, and a closing flag
 * that is false only for trace start and stop, clearing the dump flag and the panic setting. The
 * adapter's reply word 2 comes back in the first word. Each wrapper either returns that word, or
 * checks it against an expected reply and throws an ORV_STATUS on a mismatch, or returns the
 * exchange's status. The helpers replyWord, expectOk and logEntry hold those patterns, and the two
 * NV log counts are process-wide state that CT_GetNvLogCounts overwrites.
 */
#include "ubocli/api/engine/ct_adapter.h"

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/engine/ct_primitive.h"

namespace ubo {

// Process-wide and shared by every context; each CT_GetNvLogCounts call overwrites both in place.
uint32_t g_nvLogCurrentCount = 0;
uint32_t g_nvLogLastRunCount = 0;

namespace {

// A command whose result is its reply word 2.
uint32_t replyWord(ORVAPI_CONTEXT& c, uint32_t code, uint32_t p1 = 0) {
    // `p1` goes out as the first parameter and comes back as reply word 2; the exchange's status
    // is not looked at.
    CT_SendReceiveFIB(c, code, &p1, nullptr, nullptr, nullptr, 0, nullptr, 0, true);
    return p1;
}

// A command whose reply must be 218; `failure` is thrown otherwise.
void expectOk(ORVAPI_CONTEXT& c, uint32_t code, ORV_STATUS failure) {
    // Commit, core dump and stop-dumps all expect 218. For example, a commit answered with any
    // other word throws ORV_STS_CT_BAD_STATUS.
    if (replyWord(c, code) != kCtReplyOk) throw failure;
}

// `delivered`, when given, goes out as the third parameter and receives the
// length the adapter answers with.
void logEntry(ORVAPI_CONTEXT& c, uint32_t p1, uint32_t* word, void* out, uint32_t length,
              uint32_t* delivered = nullptr) {
    uint32_t p2 = word ? *word : 0;
    CT_SendReceiveFIB(c, CT_GET_NVLOG_ENTRY, &p1, &p2, delivered, nullptr, 0, out, length, true);
    // `*word` is updated before the reply is checked, so it changes even when the call then
    // throws.
    if (word) *word = p2;
    if (p1 == kCtReplyLogEntry) return;
    // A reply of 150 means the entry came back. 151 maps to ORV_STS_NVLOG_NOT_FOUND (168), and any
    // other reply to ORV_STS_NVLOG_FAILED (169).
    throw ORV_STATUS{p1 == kCtReplyNoLogEntry ? ORV_STS_NVLOG_NOT_FOUND : ORV_STS_NVLOG_FAILED};
}

}  // namespace

void CT_CommitConfig(ORVAPI_CONTEXT& context) {
    expectOk(context, CT_COMMIT_CONFIG, ORV_STS_CT_BAD_STATUS);
}

uint32_t CT_ReadConfigAge(ORVAPI_CONTEXT& context) {
    return replyWord(context, CT_READ_CONFIG_AGE);
}

ORV_STATUS CT_WriteConfigAge(ORVAPI_CONTEXT& context, uint32_t age) {
    return CT_SendReceiveFIB(context, CT_WRITE_CONFIG_AGE, &age, nullptr, nullptr, nullptr, 0,
                             nullptr, 0, true);
}

uint32_t CT_GetConfigAge(ORVAPI_CONTEXT& context, uint32_t* age) {
    *age = CT_ReadConfigAge(context);
    return *age;
}

uint32_t CT_IsConfigAgeCurrent(ORVAPI_CONTEXT& context, const uint32_t* remembered) {
    uint32_t age = 0;
    // The age is read from the adapter afresh on each call; `remembered` must not be null.
    return CT_GetConfigAge(context, &age) == *remembered ? 1 : 0;
}

ORV_STATUS CT_SetSerialNumber(ORVAPI_CONTEXT& context, const uint8_t* serial8) {
    // The selector 226 goes out as the first word, with the 8 serial bytes as the sent buffer.
    uint32_t p1 = kCtSerialSelector;
    return CT_SendReceiveFIB(context, CT_SET_SERIAL_NUMBER, &p1, nullptr, nullptr, serial8, 8,
                             nullptr, 0, true);
}

ORV_STATUS CT_ResetSerialNumber(ORVAPI_CONTEXT& context, uint8_t* serial8) {
    uint32_t p1 = kCtSerialSelector;
    return CT_SendReceiveFIB(context, CT_RESET_SERIAL_NUMBER, &p1, nullptr, nullptr, nullptr, 0,
                             serial8, 8, true);
}

ORV_STATUS CT_GetProfileStruct(ORVAPI_CONTEXT& context, void* profile24) {
    uint32_t p1 = 0;
    return CT_SendReceiveFIB(context, CT_GET_PROFILE_STRUCT, &p1, nullptr, nullptr, nullptr, 0,
                             profile24, kProfileBytes, true);
}

ORV_STATUS CT_SetValue(ORVAPI_CONTEXT& context, uint32_t p1, uint32_t p2) {
    return CT_SendReceiveFIB(context, CT_SET, &p1, &p2, nullptr, nullptr, 0, nullptr, 0, true);
}

ORV_STATUS CT_GetValue(ORVAPI_CONTEXT& context, uint32_t selector, uint32_t* value) {
    // The old `*value` is sent as the second word, so it must hold a defined value before the
    // call.
    uint32_t p2 = *value;
    ORV_STATUS st =
        CT_SendReceiveFIB(context, CT_GET, &selector, &p2, nullptr, nullptr, 0, nullptr, 0, true);
    *value = p2;
    return st;
}

uint32_t CT_NvParamSize(ORVAPI_CONTEXT& context) {
    return replyWord(context, CT_NV_PARAM_SIZE);
}

uint32_t CT_CommonParamSize(ORVAPI_CONTEXT& context) {
    return replyWord(context, CT_COMMON_PARAM_SIZE, kCtSerialSelector);
}

uint32_t CT_PlatformParamSize(ORVAPI_CONTEXT& context) {
    return replyWord(context, CT_PLATFORM_PARAM_SIZE, kCtSerialSelector);
}

// Returns reply word 2, not the exchange status; `*word`, when given, goes out as the second word
// and is overwritten by the reply.
uint32_t CT_GetParam(ORVAPI_CONTEXT& context, uint32_t index, uint32_t* word, void* record100) {
    uint32_t p2 = word ? *word : 0;
    CT_SendReceiveFIB(context, CT_GET_PARAM, &index, &p2, nullptr, nullptr, 0, record100,
                      kParamRecordBytes, true);
    if (word) *word = p2;
    return index;
}

void CT_SetNvParam(ORVAPI_CONTEXT& context, uint32_t index, const void* value8) {
    CT_SendReceiveFIB(context, CT_SET_NV_PARAM, &index, nullptr, nullptr, value8, kNvParamBytes,
                      nullptr, 0, true);
    if (index != kCtReplyNvParam) throw ORV_STATUS{ORV_STS_NV_PARAM_FAILED};
}

uint32_t CT_GetNvParam(ORVAPI_CONTEXT& context, uint32_t index, void* value8) {
    CT_SendReceiveFIB(context, CT_GET_NV_PARAM, &index, nullptr, nullptr, nullptr, 0, value8,
                      kNvParamBytes, true);
    // Returns reply word 2; the caller judges success from it.
    return index;
}

ORV_STATUS CT_GetNvLogCounts(ORVAPI_CONTEXT& context) {
    return CT_SendReceiveFIB(context, CT_GET_NVLOG_INFO, &g_nvLogCurrentCount, &g_nvLogLastRunCount,
                             nullptr, nullptr, 0, nullptr, 0, true);
}

ORV_STATUS CT_GetNvLogInfo(ORVAPI_CONTEXT& context, uint32_t* w1, uint32_t* w2, uint32_t* w3) {
    return CT_SendReceiveFIB(context, CT_GET_NVLOG_INFO, w1, w2, w3, nullptr, 0, nullptr, 0, true);
}

void CT_GetNvLogEntry(ORVAPI_CONTEXT& context, uint32_t index, uint32_t* word, void* out101) {
    logEntry(context, index, word, out101, kNvLogEntryBytes);
}

void CT_GetNvLogLastRunEntry(ORVAPI_CONTEXT& context, uint32_t index, uint32_t* word, void* out61) {
    logEntry(context, index, word, out61, kNvLogLastRunEntryBytes);
}

void CT_GetNvLogData(ORVAPI_CONTEXT& context, uint32_t* word, uint32_t* length, void* out) {
    // The log text uses selector 151 as its first word. `*length` is both the size asked and,
    // through the third word, the size delivered.
    logEntry(context, kCtLogDataSelector, word, out, *length, length);
}

ORV_STATUS CT_TraceStart(ORVAPI_CONTEXT& context, uint32_t word) {
    ORV_STATUS st = CT_SendReceiveFIB(context, CT_TRACE_START, &word, nullptr, nullptr, nullptr, 0,
                                      nullptr, 0, false);
    // The reply word is checked before the status, so a bad reply throws 292 even when the
    // exchange also failed.
    if (word != kCtReplyOk) throw ORV_STATUS{ORV_STS_SET_DUMP_FAILED};
    if (st != ORV_STS_OK) throw st;
    return ORV_STS_OK;
}

uint32_t CT_TraceStop(ORVAPI_CONTEXT& context, uint8_t* buffer16) {
    uint32_t p1 = 0;
    // `buffer16` is both sent and received, so its 16 bytes are overwritten by the reply.
    ORV_STATUS st = CT_SendReceiveFIB(context, CT_TRACE_STOP, &p1, nullptr, nullptr, buffer16, 16,
                                      buffer16, 16, false);
    if (st != ORV_STS_OK) throw st;
    return p1;
}

void CT_ForceCoreDump(ORVAPI_CONTEXT& context) {
    expectOk(context, CT_FORCE_CORE_DUMP, ORV_STS_FORCE_DUMP_FAILED);
}

void CT_ClearValidDumpFlag(ORVAPI_CONTEXT& context) {
    uint32_t p1 = 0;
    ORV_STATUS st = CT_SendReceiveFIB(context, CT_CLEAR_VALID_DUMP_FLAG, &p1, nullptr, nullptr,
                                      nullptr, 0, nullptr, 0, false);
    if (st != ORV_STS_OK) throw st;
}

uint32_t CT_GetCoreSize(ORVAPI_CONTEXT& context) {
    constexpr uint32_t kRound = 0x10000;  // 64 KiB
    uint32_t bytes = replyWord(context, CT_GET_CORE_SIZE);
    // Clears the low 16 bits and adds 64 KiB, so even an aligned size grows. For example, 0x12345
    // becomes 0x20000, and 0x10000 also becomes 0x20000, which is 256 blocks. The 64-bit sum keeps
    // 0xFFFF0000 plus 64 KiB from wrapping.
    uint64_t rounded = uint64_t{bytes & ~(kRound - 1)} + kRound;
    return static_cast<uint32_t>(rounded / 512);
}

void CT_StopDumps(ORVAPI_CONTEXT& context) {
    expectOk(context, CT_STOP_DUMPS, ORV_STS_STOP_DUMPS_FAILED);
}

ORV_STATUS CT_PanicOnTakeABreak(ORVAPI_CONTEXT& context, bool flag) {
    uint32_t p1 = flag ? 1 : 0;
    return CT_SendReceiveFIB(context, CT_PANIC_ON_TAKE_A_BREAK, &p1, nullptr, nullptr, nullptr, 0,
                             nullptr, 0, false);
}

// Builds the FIB header directly instead of sending a container command: host transfer state, the
// break command, and no payload. The exchange's outcome is not inspected; ORV_STS_OK follows
// whenever internalSendReceiveFIB returns.
ORV_STATUS SendTakeABreakPt(ORVAPI_CONTEXT& context) {
    ApiDbgPrint("Break Time!\n");
    ORV_FIB fib{};
    fib.Header.XferState = kFibXferStateHost;
    fib.Header.Command = kFibTakeABreakPt;
    fib.Header.StructType = kFibStructTFib;
    fib.Header.Size = 0;
    internalSendReceiveFIB(context, fib, true);
    return ORV_STS_OK;
}

}  // namespace ubo
