/*
 * Wraps the container commands that address a single drive or the adapter's drive table. Each
 * command goes through CT_SendReceiveFIB with the drive cookie in the first parameter word, and
 * the adapter's reply comes back in that same word. Most wrappers turn any reply other than
 * kCtReplyDeviceOk into a thrown ORV_STATUS. The software-sector spare flag is changed by reading
 * the 384-byte sector, editing it and writing it back. CT_RefreshPpiTable fills the PPI table that
 * the context allocates once, and it does so under both the adapter mutex and the table's own
 * mutex.
 */
#include "ubocli/api/engine/ct_devices.h"

#include <cstring>
#include <new>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/engine/adapter_commands.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/ct_primitive.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

// Eleven characters plus the terminating NUL, so sizeof is 12 and InitSwSector's copy exactly
// fills the 12-byte signature field.
constexpr char kSwSignature[] = "OrVaPiFuN:)";
constexpr uint32_t kSwFormat1 = 1, kSwFormat2 = 4;
// 384, as the header's static_assert fixes it; used both as the transfer length and as the second
// parameter word of each sector command.
constexpr uint32_t kSwSectorBytes = sizeof(ORV_SW_SECTOR);
constexpr uint32_t kAlarmBytes = 8;

// The replies of the device commands that name a drive.
ORV_STATUS deviceFailure(uint32_t reply) {
    switch (reply) {
        case kCtReplyNoDevice:
            return ORV_STS_DEVICE_NOT_FOUND;
        case kCtReplyUnsupported:
            return ORV_STS_NOT_SUPPORTED;
        case 350:
        case 351:
            return ORV_STS_GENERAL_FAILURE;
        // Any other reply, including an unknown one, becomes the generic bad-status code.
        default:
            return ORV_STS_CT_BAD_STATUS;
    }
}

// Both conditions must hold: the adapter reports the software-sector supplement bit, and the
// context has no drovanAdapter.
bool swSectorsSupported(const ORVAPI_CONTEXT& c) {
    return (c.generalInformation.supplementFlags & kSupplementSwSector) != 0 &&
           c.drovanAdapter == nullptr;
}

// The direction follows from which buffer is non-null: a read passes only `out`, a write only
// `in`. The unused side is sent with length 0.
void swSector(ORVAPI_CONTEXT& c, uint32_t code, uint32_t cookie, const void* in, void* out) {
    if (!swSectorsSupported(c)) throw ORV_STATUS{ORV_STS_NOT_SUPPORTED};
    uint32_t p1 = cookie, p2 = kSwSectorBytes;
    CT_SendReceiveFIB(c, code, &p1, &p2, nullptr, in, in ? kSwSectorBytes : 0, out,
                      out ? kSwSectorBytes : 0, true);
    ApiDbgPrint(code == CT_READ_SW_SECTOR ? "CT_READ_SW_SECTOR returns %d\n"
                                          : "CT_WRITE_SW_SECTOR returns %d\n",
                p1);
    // p1 went out as the cookie and comes back as the drive reply, so it is tested only after the
    // call.
    if (p1 != kCtReplyDeviceOk) throw deviceFailure(p1);
}

// This is a read-modify-write. If the read throws, nothing is written. A sector whose signature
// does not match is reset to a fresh one before the flag is set, so the other 372 bytes of an
// unsigned sector are not preserved.
void changeSpareFlag(ORVAPI_CONTEXT& c, uint32_t cookie, bool set) {
    ORV_SW_SECTOR sector;
    CT_ReadSwSector(c, cookie, &sector);
    if (!IsSwSectorSignatureValid(&sector)) InitSwSector(&sector);
    if (set)
        SetSwSectorSpareFlag(&sector);
    else
        ClearSwSectorSpareFlag(&sector);
    CT_WriteSwSector(c, cookie, &sector);
}

}  // namespace

void CT_SetDeviceCachePolicy(ORVAPI_CONTEXT& context, uint32_t cookie, uint32_t policy) {
    // Any nonzero policy is sent as 1. For example, policy 5 becomes p2 = 1.
    uint32_t p1 = cookie, p2 = policy != 0 ? 1 : 0;
    CT_SendReceiveFIB(context, CT_SET_DEVICE_CACHE_POLICY, &p1, &p2, nullptr, nullptr, 0, nullptr,
                      0, true);
    ApiDbgPrint("CT_SetDeviceCachePolicy returns %d\n", p1);
    if (p1 != kCtReplyDeviceOk) throw deviceFailure(p1);
}

uint32_t CT_GetDeviceCachePolicy(ORVAPI_CONTEXT& context, uint32_t cookie) {
    uint32_t p1 = cookie, p2 = 0;
    CT_SendReceiveFIB(context, CT_GET_DEVICE_CACHE_POLICY, &p1, &p2, nullptr, nullptr, 0, nullptr,
                      0, true);
    ApiDbgPrint("CT_GetDeviceCachePolicy returns p0: %d p1: %d\n", p1, p2);
    // On success the adapter returns the policy in p2, and only 0 or 1 are accepted. A reply of OK
    // with p2 = 2 falls through to the bad-status throw on the next line.
    if (p1 == kCtReplyDeviceOk && p2 <= 1) return p2;
    if (p1 == kCtReplyDeviceOk) throw ORV_STATUS{ORV_STS_CT_BAD_STATUS};
    throw p1 == kCtReplyNoDevice ? ORV_STATUS{ORV_STS_DEVICE_NOT_FOUND}
    : p1 == kCtReplyUnsupported  ? ORV_STATUS{ORV_STS_NOT_SUPPORTED}
                                 : ORV_STATUS{ORV_STS_CT_BAD_STATUS};
}

void CT_SendDeviceCommand207(ORVAPI_CONTEXT& context, uint32_t cookie) {
    uint32_t p1 = cookie;
    CT_SendReceiveFIB(context, CT_DEVICE_COMMAND_207, &p1, nullptr, nullptr, nullptr, 0, nullptr, 0,
                      true);
    // Unlike deviceFailure, every reply other than OK, including no-device, is reported as not
    // supported.
    if (p1 != kCtReplyDeviceOk) throw ORV_STATUS{ORV_STS_NOT_SUPPORTED};
}

void CT_ReadSwSector(ORVAPI_CONTEXT& context, uint32_t cookie, ORV_SW_SECTOR* sector) {
    swSector(context, CT_READ_SW_SECTOR, cookie, nullptr, sector);
}

void CT_WriteSwSector(ORVAPI_CONTEXT& context, uint32_t cookie, const ORV_SW_SECTOR* sector) {
    swSector(context, CT_WRITE_SW_SECTOR, cookie, sector, nullptr);
}

void InitSwSector(ORV_SW_SECTOR* sector) {
    std::memset(sector, 0, sizeof *sector);
    std::memcpy(sector->signature, kSwSignature, sizeof kSwSignature);
    sector->format1 = kSwFormat1;
    sector->format2 = kSwFormat2;
}

bool IsSwSectorSignatureValid(const ORV_SW_SECTOR* sector) {
    // The comparison is bounded to the 12-byte field, so a signature without a NUL is still
    // compared safely.
    return std::strncmp(sector->signature, kSwSignature, sizeof sector->signature) == 0;
}

void SetSwSectorSpareFlag(ORV_SW_SECTOR* sector) {
    sector->spare = 1;
}

void ClearSwSectorSpareFlag(ORV_SW_SECTOR* sector) {
    sector->spare = 0;
}

uint32_t GetSwSectorSpareFlag(const ORV_SW_SECTOR* sector) {
    return sector->spare;
}

void CT_SetSwSectorSpareFlag(ORVAPI_CONTEXT& context, uint32_t cookie) {
    changeSpareFlag(context, cookie, true);
}

void CT_ClearSwSectorSpareFlag(ORVAPI_CONTEXT& context, uint32_t cookie) {
    changeSpareFlag(context, cookie, false);
}

// Never throws. It yields 0 when the sectors are not supported, when the read fails, or when the
// sector is unsigned, so 0 does not tell these cases apart from a cleared flag.
uint32_t CT_GetSwSectorSpareFlag(ORVAPI_CONTEXT& context, uint32_t cookie) {
    if (!swSectorsSupported(context)) return 0;
    try {
        ORV_SW_SECTOR sector;
        CT_ReadSwSector(context, cookie, &sector);
        return IsSwSectorSignatureValid(&sector) ? GetSwSectorSpareFlag(&sector) : 0;
    } catch (ORV_STATUS) {
        return 0;
    }
}

void CT_AlarmCommand(ORVAPI_CONTEXT& context, uint32_t code, const void* record8) {
    // p1 goes out as 1, and the reply comes back in it. kCtReplyAlarm is the only success reply.
    uint32_t p1 = 1;
    CT_SendReceiveFIB(context, code, &p1, nullptr, nullptr, record8, kAlarmBytes, nullptr, 0, true);
    switch (p1) {
        case kCtReplyAlarm:
            return;
        case 2:
            throw ORV_STATUS{ORV_STS_BAD_PARAMETER};
        case 3:
            throw ORV_STATUS{ORV_STS_ALARM_DISABLED};
        case 4:
            throw ORV_STATUS{ORV_STS_ALARM_NOT_PRESENT};
        default:
            throw ORV_STATUS{ORV_STS_GENERAL_FAILURE};
    }
}

void CT_GetPpiInfo(ORVAPI_CONTEXT& context, uint32_t* header) {
    uint32_t words[kPpiHeaderWords] = {};
    uint32_t p1 = 0;
    ORV_STATUS st = CT_SendReceiveFIB(context, CT_GET_PPI_INFO, &p1, nullptr, nullptr, nullptr, 0,
                                      words, sizeof words, false);
    // header is written only when both the transport status and the reply are OK. Otherwise the
    // caller's buffer is left untouched.
    if (st == ORV_STS_OK && p1 == kCtReplyDeviceOk) std::memcpy(header, words, sizeof words);
}

ORV_STATUS CT_RefreshPpiTable(ORVAPI_CONTEXT& context) {
    bool manager = context.accessType == ORV_QAZ_CLUSTER_MANAGER ||
                   context.accessType == ORV_QAZ_LL_CLUSTER_MANAGER;
    // A caller that is not a cluster manager is refused while a partner has arrived on a
    // multi-adapter context. In that case neither lock is taken.
    if (!manager && context.adapterListCount > 1 && context.partnerArrived != 0)
        return ORV_STS_PARTNER_ARRIVED;
    CApiContextScope scope(&context);
    CApiMutexGuard guard(context.adapterMutex, &context.callInProgress, FrameLocks(context));
    if (context.ppiTable == nullptr) {
        // The table is allocated on first use and kept on the context. Later refreshes reuse it
        // and its mutex.
        context.ppiTable = new (std::nothrow) CPpiTable;
        if (context.ppiTable == nullptr) return ORV_STS_OUT_OF_MEMORY;
    }
    CPpiTable& t = *context.ppiTable;
    CAutoMutex lock(t.mutex());
    // The header is zero-filled, so a failed CT_GetPpiInfo leaves count 0, and the refresh then
    // returns general failure.
    uint32_t header[kPpiHeaderWords] = {};
    CT_GetPpiInfo(context, header);
    // The header is copied before the count is checked. A rejected count therefore still updates
    // t.header, while entries and valid keep their earlier values.
    std::memcpy(t.header, header, sizeof header);
    uint32_t count = header[kPpiCountWord];
    // A count no adapter can have is not read (it would size the transfer).
    if (count == 0 || count > kPpiMaxEntries) return ORV_STS_GENERAL_FAILURE;
    std::vector<PpiEntry> entries(count);
    uint32_t p1 = kCtReplyNoDevice;  // the selector of the whole table
    CT_SendReceiveFIB(context, CT_GET_PPI_TABLE, &p1, nullptr, nullptr, nullptr, 0, entries.data(),
                      count * static_cast<uint32_t>(sizeof(PpiEntry)), true);
    if (p1 != kCtReplyDeviceOk) return ORV_STS_GENERAL_FAILURE;
    // Entries and valid change only after an OK reply, so a failed transfer keeps the previous
    // table.
    t.entries = std::move(entries);
    t.valid = true;
    return ORV_STS_OK;
}

}  // namespace ubo
