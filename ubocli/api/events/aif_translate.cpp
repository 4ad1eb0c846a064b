/*
 * Turns one adapter event, a run of 32-bit words whose word 0 is the type, into a single class bit
 * and a zeroed 320-byte body filled per class, and offers the pulled form of events.
 * AIF_TranslateEvent picks the case by type and uses the helpers to read words at 4·n, to write
 * container and device ids through FillContainerId and DevCookieToDeviceId, and to remap battery,
 * enclosure and cluster codes. OrvPollForEvent reads one AIF from a second receive channel it
 * opens on first use, dispatches on the AIF kind and writes a 328-byte record: the class at offset
 * 0, the body from offset 8.
 */
#include "ubocli/api/events/aif_translate.h"

#include <cstring>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/container_numbers.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/drovan/drovan_backend.h"
#include "ubocli/api/events/aif_thread.h"
#include "ubocli/api/events/task_list.h"
#include "ubocli/os/adapter_channel.h"

namespace ubo {

namespace {

// Adapter event types.
enum AdapterEvent : uint32_t {
    kAdpText = 1,
    kAdpConfigChange = 3,
    kAdpContainerChange = 4,
    kAdpDiskFailure = 5,
    kAdpContainerEvent = 7,
    kAdpFileSystem = 8,
    kAdpPaused = 9,
    kAdpResumed = 10,
    kAdpFailover = 11,
    kAdpRebuildDone = 12,
    kAdpEnclosure = 13,
    kAdpBattery = 14,
    kAdpContainerAdded = 15,
    kAdpContainerDeleted = 16,
    kAdpEvent18 = 18,
    kAdpPartner = 19,
    kAdpCluster = 20,
    kAdpContainerScsi = 21,
    kAdpEnhancedBattery = 22,
    kAdpExtended = 23,
};

// Class bits for adapter types that have no EventClass name of their own.
constexpr uint32_t kClassEvent18 = 0x80000, kClassFailover = 0x1000, kClassBattery = 0x4000,
                   kClassContainerScsi = 0x4000000, kClassEnhancedBattery = 0x8000000,
                   kClassExtended = 0x10000000;
// The container event code given to rebuild-done events, which the adapter sends as their own type
// rather than as a container event code.
constexpr uint32_t kCodeRebuildDone = 19;

// Container event codes by adapter code (-1: not translated).
int32_t containerEventCode(uint32_t adapterCode) {
    static constexpr struct {
        uint32_t adapter;
        int32_t code;
    } kMap[] = {{1, 0},   {3, 0},   {13, 0},  {14, 0},  {15, 0},  {26, 0},  {27, 0},  {29, 0},
                {30, 0},  {31, 0},  {36, 0},  {39, 0},  {4, 1},   {5, 2},   {6, 3},   {7, 4},
                {8, 5},   {10, 7},  {11, 8},  {12, 9},  {16, 10}, {17, 11}, {18, 12}, {19, 13},
                {20, 14}, {21, 15}, {22, 16}, {23, 17}, {24, 18}};
    for (const auto& row : kMap)
        if (row.adapter == adapterCode) return row.code;
    return -1;
}

// memcpy reads a native-order word at any byte offset, so event data need not be aligned.
uint32_t rd(const uint8_t* p, size_t off) {
    uint32_t v;
    std::memcpy(&v, p + off, 4);
    return v;
}
uint16_t rd16(const uint8_t* p, size_t off) {
    uint16_t v;
    std::memcpy(&v, p + off, 2);
    return v;
}
void put(uint8_t* p, size_t off, uint32_t v) {
    std::memcpy(p + off, &v, 4);
}
// Word n of the event sits at byte 4·n; word 0 is the type, so the first parameter is param(event,
// 1) at byte 4.
uint32_t param(const uint8_t* event, uint32_t n) {
    return rd(event, 4 * n);
}

// Writes sizeof(ORV_CONTAINER_ID) bytes at `off`, built from the adapter's container number by
// FillContainerId on context c.
void putContainer(ORVAPI_CONTEXT& c, uint8_t* body, size_t off, uint32_t number) {
    ORV_CONTAINER_ID id{};
    FillContainerId(c, number, id);
    std::memcpy(body + off, &id, sizeof id);
}

// Only the low 16 bits of the cookie word reach DevCookieToDeviceId.
void putDevice(ORVAPI_CONTEXT& c, uint8_t* body, size_t off, uint32_t cookie) {
    ORV_DEVICE_ID id{};
    DevCookieToDeviceId(c, id, static_cast<uint16_t>(cookie));
    std::memcpy(body + off, &id, sizeof id);
}

// Battery states: adapter value -> API value.
uint32_t batteryState(uint32_t adapter) {
    static constexpr uint32_t kStates[] = {0, 2, 3, 1};
    return adapter < 4 ? kStates[adapter] : 0;
}

// Body words: prior API state at 0, current at 4, and a transition number at 8 chosen from the
// adapter's current (word 2) and prior (word 3) states. Example: current 1 with prior 0 gives 2,
// with prior 3 gives 7, with prior 2 gives 3. An unknown current state leaves the transition at 0;
// an unknown prior still becomes state 0 after its warning.
void battery(const uint8_t* event, uint8_t* body) {
    uint32_t current = param(event, 2), prior = param(event, 3);
    uint32_t transition = 0;
    switch (current) {
        case 0:
            transition = prior == 3 ? 6 : 1;
            break;
        case 1:
            transition = prior == 3 ? 7 : prior == 0 ? 2 : 3;
            break;
        case 2:
            transition = prior == 3 ? 8 : 4;
            break;
        case 3:
            transition = 5;
            break;
        default:
            ApiDbgPrint(
                "*** WARNING: Adapter sent UNKNOWN battery current state event to API, "
                "untranslatpEventDetails: %d.\n",
                current);
    }
    if (prior > 3)
        ApiDbgPrint(
            "*** WARNING: Adapter sent UNKNOWN battery prior state event to API, untranslated: "
            "%d.\n",
            prior);
    put(body, 0, batteryState(prior));
    put(body, 4, batteryState(current));
    put(body, 8, transition);
}

// Word 0 of the body is always 1; word 8 gathers which fields are valid and word 12 the flag bits.
// Each adapter mask bit (event offset 8) sets its own valid bit and either copies a field from the
// event or takes bits of the status word at offset 24. Example: mask 0x9 gives valid 0x21 and
// flags status & 0x1F.
void enhancedBattery(const uint8_t* event, uint8_t* body) {
    uint32_t mask = rd(event, 8), status = rd(event, 24);
    uint32_t valid = 0, bits = 0;
    put(body, 0, 1);
    auto copy16 = [&](size_t from, size_t to) { std::memcpy(body + to, event + from, 2); };
    if (mask & 0x1) valid |= 0x1, bits |= status & 0xF;
    if (mask & 0x2) valid |= 0x2, copy16(12, 24);
    if (mask & 0x4) valid |= 0x4, copy16(14, 22);
    if (mask & 0x8) valid |= 0x20, bits |= status & 0x10;
    if (mask & 0x10) valid |= 0x40, std::memcpy(body + 26, event + 18, 4);
    if (mask & 0x20) valid |= 0x800, copy16(16, 16);
    if (mask & 0x40) valid |= 0x1000, bits |= status & 0x20;
    if (mask & 0x80) valid |= 0x2000, bits |= status & 0x40;
    if (mask & 0x100) valid |= 0x4000, copy16(30, 44);
    if (mask & 0x200) valid |= 0x8000, copy16(28, 46);
    put(body, 8, valid);
    put(body, 12, bits);
}

// Adapter codes 1 to 12 pass through, 13 becomes 15, and every other value, 0 included, becomes
// 100.
uint32_t clusterCode(uint32_t adapter) {
    if (adapter >= 1 && adapter <= 12) return adapter;
    return adapter == 13 ? 15 : 100;
}

// Enclosure events; codes 21 to 25 are about a drive and become device events.
void enclosure(ORVAPI_CONTEXT& c, uint32_t adapterId, const uint8_t* event, uint32_t& cls,
               uint8_t* body) {
    uint32_t code = param(event, 3);
    // Word 3 is the enclosure code; for codes 21 to 25 word 2 is read as a drive cookie, and 21
    // becomes device code 0, 25 becomes 4.
    if (code >= 21 && code <= 25) {
        cls = kEventDevice;
        putDevice(c, body, 0, param(event, 2));
        put(body, 12, code - 21);
        return;
    }
    cls = kEventEnclosure;
    put(body, 0, param(event, 1));
    put(body, 4, param(event, 2));
    // Code 20 and codes above 26 keep class kEventEnclosure with only the two processor words set;
    // the code and adapter id words stay zero.
    if (code == 20 || code > 26) {
        ApiDbgPrint(
            "*** WARNING: Adapter sent UNKNOWN enclosure event to API, untranslatpEventDetails: "
            "%d, enclosure processor ID: %d.\n",
            code, param(event, 1));
        return;
    }
    // Code 26 is reported as 20; codes below 20 pass through unchanged.
    put(body, 8, code == 26 ? 20 : code);
    put(body, 12, adapterId);
}

}  // namespace

uint32_t AIF_TranslateEvent(ORVAPI_CONTEXT& context, ORVAPI_CONTEXT* owner, const uint8_t* event,
                            uint32_t& cls, uint8_t* body) {
    // The owner, when given, supplies the adapter id and the context used to build ids; the
    // failover check below still reads `context`.
    ORVAPI_CONTEXT& c = owner != nullptr ? *owner : context;
    uint32_t adapterId = c.adapterList[0].adapterId;
    cls = 0;
    // Clearing the whole body first means every field a case does not write reads as zero.
    std::memset(body, 0, kEventBodyBytes);
    uint32_t type = param(event, 0);
    switch (type) {
        case kAdpText:
            cls = kEventAdapterText;
            // The text is the 320 bytes that follow the type word, copied as they are.
            std::memcpy(body, event + 4, kEventBodyBytes);
            return 1;
        case kAdpConfigChange:
            cls = kEventConfigChange;
            return 1;
        case kAdpContainerChange:
            cls = kEventContainerChange;
            putContainer(c, body, 0, param(event, 1));
            return 1;
        case kAdpDiskFailure:
            cls = kEventDiskFailure;
            putDevice(c, body, 0, param(event, 1));
            return 1;
        case kAdpContainerEvent: {
            cls = kEventContainer;
            putContainer(c, body, 0, param(event, 1));
            int32_t code = containerEventCode(param(event, 2));
            // An unknown code returns 0 with the class and container id already written.
            if (code < 0) {
                ApiDbgPrint(
                    "*** WARNING: Adapter sent UNKNOWN container event to API, "
                    "untranslatpEventDetails: %d, ctr: %d.\n",
                    param(event, 2), param(event, 1));
                return 0;
            }
            put(body, 12, static_cast<uint32_t>(code));
            return 1;
        }
        case kAdpRebuildDone:
            cls = kEventContainer;
            putContainer(c, body, 0, param(event, 1));
            put(body, 12, kCodeRebuildDone);
            return 1;
        case kAdpFileSystem:
            cls = kEventFileSystem;
            putContainer(c, body, 0, param(event, 1));
            return 1;
        case kAdpPaused:
            cls = kEventPaused;
            return 1;
        case kAdpResumed:
            cls = kEventResumed;
            return 1;
        case kAdpFailover:
            cls = kClassFailover;
            // A parameter that is not a container number of this context drops the event: 0 is
            // returned with the class set and the body still zero.
            if (!IsContainerNumber(context.generalInformation, param(event, 1))) return 0;
            putContainer(c, body, 0, param(event, 1));
            return 1;
        case kAdpEnclosure:
            enclosure(c, adapterId, event, cls, body);
            return 1;
        case kAdpBattery:
            cls = kClassBattery;
            battery(event, body);
            // After the three battery words, word 12 carries the adapter id.
            put(body, 12, adapterId);
            return 1;
        case kAdpContainerAdded:
            cls = kEventContainerAdded;
            putContainer(c, body, 0, param(event, 1));
            return 1;
        case kAdpContainerDeleted:
            cls = kEventContainerDeleted;
            putContainer(c, body, 0, param(event, 1));
            return 1;
        case kAdpEvent18:
            cls = kClassEvent18;
            return 1;
        case kAdpPartner: {
            cls = kEventPartnerState;
            uint32_t p = param(event, 1);
            // Partner values 1 and 2 swap; any other becomes 100.
            put(body, 0, p == 1 ? 2 : p == 2 ? 1 : 100);
            return 1;
        }
        case kAdpCluster:
            // Parameter pairs swap order: words 3, 2, 5, 4 go to offsets 0, 4, 8, 12; the remapped
            // code goes to 32 and the adapter id to 36.
            cls = kEventCluster;
            put(body, 0, param(event, 3));
            put(body, 4, param(event, 2));
            put(body, 8, param(event, 5));
            put(body, 12, param(event, 4));
            put(body, 32, clusterCode(param(event, 1)));
            put(body, 36, adapterId);
            return 1;
        case kAdpContainerScsi:
            cls = kClassContainerScsi;
            putContainer(c, body, 0, param(event, 1));
            putDevice(c, body, 12, param(event, 3));
            return 1;
        case kAdpEnhancedBattery:
            cls = kClassEnhancedBattery;
            enhancedBattery(event, body);
            return 1;
        case kAdpExtended:
            cls = kClassExtended;
            // The extended translator gets the event past its type word.
            AIF_TranslateExtendedEvent(c, adapterId, event + 4, body);
            return 1;
        default:
            // Types 0, 2, 6, 17 and the unknown ones: class 0, which no mask holds.
            ApiDbgPrint("*** WARNING: Adapter sent UNKNOWN notification to API, untranslated: %d\n",
                        type);
            return 1;
    }
}

ORV_STATUS OrvPollForEvent(ORV_HANDLE handle, uint32_t size, void* record) {
    return ApiFrame(handle, Gate::ReadOnlyPauseOkDvnCap, "OrvPollForEvent", [&](ORVAPI_CONTEXT& c) {
        // Drovan adapters answer from their own backend and never use the AIF channel below.
        if (c.drovanAdapter != nullptr) return Drovan_PollForEvent(c.drovanAdapter, size, record);
        // The buffer is checked before an event is taken: a caller whose
        // buffer is too small loses nothing.
        if (size < kEventRecordBytes || record == nullptr) return ORV_STS_BUFFER_TOO_SMALL;
        // The poll channel is opened once and kept in the context; a failed open is tried again on
        // the next call and meanwhile reports no pending events.
        if (c.secondEventChannel == nullptr)
            c.secondEventChannel = faos_OpenAIFReceiveChannel(c.channel, c.partnerKind);
        uint8_t fib[kAifSize] = {};
        if (c.secondEventChannel == nullptr) return ORV_STS_NO_PENDING_EVENTS;
        // A driver error ends with whatever status faos_AIFReadRefused gives; any other result but
        // a received AIF means nothing is waiting.
        const int32_t read = faos_GetAIF(c.channel, c.secondEventChannel, false, fib);
        if (read == kAifDriverError) return faos_AIFReadRefused(c.secondEventChannel);
        if (read != kAifReceived) return ORV_STS_NO_PENDING_EVENTS;
        uint8_t out[kEventRecordBytes] = {};
        // The AIF's data area starts at byte 32 of the FIB; its word 0 is the AIF kind.
        const uint8_t* data = fib + 32;
        uint32_t cls = 0;
        switch (rd(data, 0)) {
            case kAifKindEvent:
                AIF_TranslateEvent(c, nullptr, data + kAifEventOffset, cls, out + 8);
                break;
            case kAifKindJobProgress:
                // The count comes from the FIB's 16-bit Size at byte 8; only the first job report
                // is translated, and with none the record keeps class 0.
                if (AifJobReportCount(rd16(fib, 8)) > 0) {
                    cls = kEventJobProgress;
                    AIF_TranslateJobReport(c, nullptr, data + kAifJobReports, out + 8);
                }
                break;
            case kAifKindApiReport:
                // API reports from other clients already carry a class and an API body, so both
                // are copied as they are.
                cls = rd(data, kAifReportClass);
                std::memcpy(out + 8, data + kAifReportBody, kEventBodyBytes);
                break;
            // Other kinds, driver AIFs included, give a record with class 0 and an empty body.
            default:
                break;
        }
        // The record is built whole in a local buffer and copied out in one step; the result of
        // AIF_TranslateEvent is not looked at, so an event it returned 0 for still yields a record
        // with the class it set.
        put(out, 0, cls);
        std::memcpy(record, out, kEventRecordBytes);
        return ORV_STS_OK;
    });
}

}  // namespace ubo
