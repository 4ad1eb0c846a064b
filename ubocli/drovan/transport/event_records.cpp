/*
 * Turns raw event records into text. eventListCount bounds a reply's count, and eventEntryFromList
 * copies one 88-byte record into a 104-byte entry. eventDescription and appendEventXml then read
 * that entry rather than the list. Values missing from the tables below are shown as an Unknown
 * text with the raw number in hex.
 */
#include "ubocli/drovan/transport/event_records.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ubocli/drovan/model/debug_flag.h"
#include "ubocli/drovan/transport/device_path.h"
#include "ubocli/drovan/transport/wire.h"

namespace ubo::drovan {

namespace {

// Event classes (qualifiers 0-10).
const char* const kQualifierTexts[] = {
    "SetRecoveredError,",      "SetHardError,",         "SetNonFatalDiskFail,",
    "SetFatalDiskFail,",       "SetFatalBlockFailure,", "SetNonFatalBlockFailure,",
    "SetFatalArrayFail,",      "SetInformationEvent,",  "SetErrorLog,",
    "SetNonFatalDiskMissing,", "SetUserFailedDisk,",
};

// Sense keys of controller-generated events (1-10).
const char* const kSenseKeyTexts[] = {
    nullptr,       "MgtUpdate,", "SpareMgt,",   "DeviceEvent,", "InvalidIoctl,",   "DeviceMgt,",
    "ArrayEvent,", "CodeMgt,",   "BatteryMgt,", "SpareEvent,",  "CacheMgtUpdate,",
};

// Pairs an additional sense code with its name. The table below has gaps, so eventDescription
// scans it instead of indexing it.
struct CodeText {
    uint8_t code;
    const char* text;
};

// Additional sense codes of controller-generated events.
constexpr CodeText kCodeTexts[] = {
    {0, "UpgradeSuccess"},
    {1, "VerifyAborted"},
    {2, "NowSingle"},
    {3, "NowSpare"},
    {4, "FailedMove"},
    {5, "NowMember"},
    {6, "SpareUnfit"},
    {7, "NowConfiguredSingle"},
    {8, "NowUnconfiguredSingle"},
    {9, "Failed"},
    {10, "ActionAt"},
    {11, "ActionFailedAt"},
    {12, "DataUnderrunOverrun"},
    {13, "InvalidTarget"},
    {14, "RecreateAborted"},
    {15, "ZeroDeviceAborted"},
    {16, "RecreateStarted"},
    {17, "RecreateCompleted"},
    {18, "RecreateFailed"},
    {19, "VerifyStarted"},
    {20, "VerifyCompleted"},
    {21, "VerifyFailed"},
    {22, "VerifyFailedAt"},
    {23, "VerifyFixedAt"},
    {24, "VerifyFixFailedAt"},
    {25, "ZeroDeviceStarted"},
    {26, "ZeroDeviceCompleted"},
    {27, "ZeroDeviceFailed"},
    {28, "FormatStarted"},
    {29, "FormatCompleted"},
    {30, "FormatFailed"},
    {31, "WriteCompleted"},
    {32, "StateDirty"},
    {33, "UpgradeFailed"},
    {34, "RevertFailed"},
    {35, "RevertSuccess"},
    {36, "OutOfResources"},
    {37, "MovedMember"},
    {38, "DeviceAdded"},
    {39, "DeviceRemoved"},
    {40, "RescanCompleted"},
    {41, "ReactivateFailed"},
    {48, "ReactivateStarted"},
    {49, "ReactivateCompleted"},
    {50, "CacheAllocationFailed"},
    {51, "FlushFailed"},
    {52, "FlushStarted"},
    {53, "FlushCompleted"},
    {64, "InvalidCommandOpcode"},
    {65, "InvalidField"},
    {81, "ArrayNeedsInitialize"},
    {82, "ArrayNeedsVerify"},
    {83, "ArrayNeedsRebuild"},
    {84, "BackgroundOpsAborted"},
    {85, "ArrayNeedsVerifyWithAutofix"},
    {86, "StateDirtyNoVerify"},
    {87, "ArrayNeedsVerifyWithAutofixNoNotification"},
    {88, "ArrayNeedsVerifyNoNotification"},
    {93, "PFAEvent"},
    {128, "BadBlockRepaired"},
    {129, "BadBlockFailed"},
    {130, "DeviceFailed"},
    {131, "DeviceConfigFailed"},
    {132, "DeviceInRecovery"},
    {133, "BatteryFailed"},
    {134, "WriteCacheDisabled"},
    {135, "PauseUnpauseCompleted"},
    {136, "MediumError"},
    {137, "HotSwapRecreateStarted"},
};

// Codes whose text is followed by the block address.
bool codeCarriesLba(uint8_t code) {
    // These are the codes the table names ActionAt, ActionFailedAt, VerifyFailedAt, VerifyFixedAt,
    // VerifyFixFailedAt, BadBlockRepaired and BadBlockFailed.
    switch (code) {
        case 10:
        case 11:
        case 22:
        case 23:
        case 24:
        case 128:
        case 129:
            return true;
        default:
            return false;
    }
}

void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// vsnprintf cuts off output beyond 255 characters.
void appendf(std::string& out, const char* format, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    out += buf;
}

}  // namespace

// The count is capped at 16 records: 4 + 16 × 88 = 1412 bytes, the size of the list.
int eventListCount(const uint8_t* list) {
    const uint16_t n = wire::le16(list);
    return n < kEventListMax ? n : kEventListMax;
}

// The entry is zeroed first, so an index outside the count leaves an all-zero entry with present
// 0. Otherwise the record is copied from 4 + 88 × index to offset 16, filling the entry exactly
// (16 + 88 = 104). The sequence field at 8 stays zero here.
void eventEntryFromList(const uint8_t* list, int index, uint8_t* entry) {
    std::memset(entry, 0, kEventEntrySize);
    if (index < 0 || index >= eventListCount(list)) return;
    wire::put32(entry + kEntPresent, 1);
    wire::put32(entry + kEntSize, kEventEntrySize);
    std::memcpy(entry + kEntRecord, list + kEventListFirst + kEventRecordSize * index,
                kEventRecordSize);
}

bool eventRecordValid(const uint8_t* record) {
    return wire::le16(record + kEvPath) <= DevicePath::kMaxBytes &&
           record[kEvStatus] <= kEventGenerated;
}

// Example: qualifier 7, status 0x80, key 6 and code 20 give
// "SetInformationEvent,ScsiStatGenerated,ArrayEvent,VerifyCompleted". For any other status, the
// key and code are only printed in hex.
std::string eventDescription(const uint8_t* entry) {
    const uint8_t* r = entry + kEntRecord;
    const uint8_t qualifier = r[kEvQualifier], status = r[kEvStatus];
    const uint8_t* sense = r + kEvSense;
    const uint8_t key = sense[2], code = sense[12];
    std::string d;
    if (qualifier <= 10)
        d += kQualifierTexts[qualifier];
    else
        appendf(d, "UnknownEvent(0x%02x),", qualifier);
    if (status == kEventCheckCondition)
        d += "ScsiCheckCondition,";
    else if (status == kEventGenerated)
        d += "ScsiStatGenerated,";
    else
        appendf(d, "UnknownStatus(0x%02x),", status);
    if (status == kEventGenerated) {
        if (key >= 1 && key <= 10)
            d += kSenseKeyTexts[key];
        else
            appendf(d, "UnknownSenseKey(0x%02x),", key);
        const char* text = nullptr;
        // A code not in the table, such as 42, gives UnknownCode(0x2a).
        for (const CodeText& c : kCodeTexts)
            if (c.code == code) text = c.text;
        if (text)
            d += text;
        else
            appendf(d, "UnknownCode(0x%02x)", code);
        // The address is sense bytes 3-6 read big-endian; for example 00 00 12 34 prints LBA
        // 0x00001234.
        if (codeCarriesLba(code)) appendf(d, " LBA 0x%08X", wire::be32(sense + 3));
    } else {
        appendf(d, "SenseKey(0x%02x),", key);
        appendf(d, "ASC(0x%02x)", code);
    }
    // Qualifiers 0 and 1, and check-condition statuses, also get the 17 sense bytes 15-31 in hex.
    if (qualifier <= 1 || status == kEventCheckCondition) {
        d += " SenseData( ";
        for (int i = 15; i <= 31; ++i) appendf(d, "%02X ", sense[i]);
        d += ")";
    }
    tracef(kTraceEventText, "%s\n", d.c_str());
    return d;
}

void appendEventXml(std::string& out, const uint8_t* entry) {
    const uint8_t* r = entry + kEntRecord;
    out += "<Event ";
    // The sequence is printed as a signed number, so values of 2^31 and above appear negative.
    appendf(out, "Sequence=\"%d\" ", static_cast<int32_t>(wire::le32(entry + kEntSequence)));
    appendf(out, "Qual=\"%x\" ", r[kEvQualifier]);
    out += "LDPath=\"";
    const DevicePath path = DevicePath::fromBytes(r + kEvPath);
    for (int i = 0; i < path.used(); ++i) appendf(out, "%x", path.path[i]);
    out += "\" ";
    appendf(out, "Status=\"%x\" ", r[kEvStatus]);
    appendf(out, "SenseKey=\"%x\" ", r[kEvSense + 2]);
    appendf(out, "AdditionalSenseCode=\"%x\" ", r[kEvSense + 12]);
    // The description holds only table names, hex digits, commas, spaces and parentheses, so it
    // goes into the attribute unescaped.
    out += "Description=\"" + eventDescription(entry) + "\">";
    out += "</Event>";
}

}  // namespace ubo::drovan
