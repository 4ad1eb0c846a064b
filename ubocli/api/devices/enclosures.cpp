/*
 * Enclosure management over container FIBs. OrvEnclosureMgt checks a request, uses the
 * subcommand's mode bits to decide where request and reply bytes live, and sends the request
 * through ENC_SendReceiveFIB. ENC_SendReceiveFIB builds one enclosure FIB and checks the echoed
 * command word through exchange. When the adapter announces a reply in pieces, it pulls them with
 * fetchPieces and then stops the transfer. When adapters share channels, an enclosure is matched
 * across adapters by shared channel, target and lun: slot preparation is redirected to the adapter
 * that owns the slot's disk set, and two settings are repeated on the partner adapters. Failures
 * inside the frame are thrown as ORV_STATUS values.
 */
#include "ubocli/api/devices/enclosures.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/disksets/cluster_identity.h"
#include "ubocli/api/disksets/disk_sets.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

// Data-area offsets of the enclosure FIB.
constexpr size_t kType = 0, kWord = 4, kParam1 = 8, kParam2 = 12, kParam3 = 16, kTransfer = 20,
                 kPiece = 24, kWanted = 28, kPayload = 32;
// FIB type words: 12 for enclosure requests, and 2 for the continue and stop packets of a piece
// transfer.
constexpr uint32_t kVmEnclosureMgt = 12, kVmContainerConfig = 2;
// Command words of the piece transfer; the adapter echoes each one back.
constexpr uint32_t kContinueData = 83, kStopData = 84;
// A parameter 1 of 201 in a reply announces a reply in pieces. A parameter 1 of 198 in the stop
// reply confirms that the transfer ended.
constexpr uint32_t kReplyInPieces = 201, kTransferDone = 198;
// Header size given on every enclosure FIB.
constexpr uint16_t kEncFibSize = 464;
// The enclosure information reply: the processor's bus, target and lun.
constexpr size_t kInfoBus = 32, kInfoTarget = 33, kInfoLun = 34;
constexpr uint32_t kInfoBytes = 132;
// The slot list: 8-byte entries from byte 108, bus, target and lun first.
constexpr size_t kSlotEntries = 108, kSlotEntryBytes = 8;
// Record offset 72 of an information reply carries the adapter's serial.
constexpr size_t kInfoSerial = 36;

// 4-byte reads and writes of the data area at a byte offset, done with memcpy so no alignment is
// assumed.
uint32_t get(const ORV_FIB& fib, size_t off) {
    uint32_t v;
    std::memcpy(&v, fib.data + off, 4);
    return v;
}
void put(ORV_FIB& fib, size_t off, uint32_t v) {
    std::memcpy(fib.data + off, &v, 4);
}

// Every packet gets the same header; callers zero the FIB first, so all other fields start at 0.
void header(ORV_FIB& fib) {
    fib.Header.XferState = kFibXferStateHost;
    fib.Header.Command = kFibContainerCommand;
    fib.Header.StructType = kFibStructTFib;
    fib.Header.Size = kEncFibSize;
}

// Sends and checks one packet: the mapped error type (thrown) and the echo.
void exchange(ORVAPI_CONTEXT& c, ORV_FIB& fib, uint32_t echo, const char* wrongEcho) {
    // A transport failure, a nonzero error type in the reply (mapped and thrown by ENC_MapStatus)
    // and a wrong echo all end the request by throwing.
    ORV_STATUS st = internalSendReceiveFIB(c, fib, false);
    if (st != ORV_STS_OK) throw st;
    ENC_MapStatus(get(fib, kType), true);
    if (get(fib, kWord) != echo) {
        ApiDbgPrint(wrongEcho);
        throw ORV_STS_ENC_FAILED;
    }
}

// A reply of `total` bytes announced in pieces: each piece fetched by its
// index, then the transfer stopped. True when the stop confirmed the end;
// otherwise `stop` holds the stop's reply, which stands as a reply of its own.
bool fetchPieces(ORVAPI_CONTEXT& c, uint32_t transfer, uint32_t total, uint8_t* reply,
                 uint32_t replyLength, ORV_FIB& stop) {
    // The total is divided by the packet payload and rounded up. A total of 0 sends no continue
    // packets and goes straight to the stop.
    uint32_t pieces = (total + kEncPacketBytes - 1) / kEncPacketBytes;
    for (uint32_t i = 0; i < pieces; ++i) {
        ORV_FIB fib{};
        header(fib);
        put(fib, kType, kVmContainerConfig);
        put(fib, kWord, kContinueData);
        put(fib, kTransfer, transfer);
        put(fib, kPiece, i);
        exchange(c, fib, kContinueData, "Received wrong response2, aborting command\n");
        // The offset is 64-bit so that index times packet size cannot wrap. The last piece covers
        // only total minus offset bytes, and each copy is clipped again to replyLength.
        uint64_t at = static_cast<uint64_t>(kEncPacketBytes) * i;
        uint64_t n = std::min<uint64_t>(kEncPacketBytes, total - at);
        if (reply != nullptr && at < replyLength)
            std::memcpy(reply + at, fib.data + kPayload, std::min<uint64_t>(n, replyLength - at));
    }
    // The stop is sent even when reply is null, so the adapter's transfer is always ended.
    stop = ORV_FIB{};
    header(stop);
    put(stop, kType, kVmContainerConfig);
    put(stop, kWord, kStopData);
    put(stop, kTransfer, transfer);
    exchange(c, stop, kStopData, "Received wrong response2, aborting command\n");
    // Any value other than 198 returns false, and the caller then reads stop as an ordinary single
    // reply.
    return get(stop, kParam1) == kTransferDone;
}

// The enclosure request `(command, sub)` with parameter 1 on `handle`.
void simpleRequest(ORV_HANDLE handle, uint32_t command, uint32_t sub, uint32_t p1, uint32_t p2,
                   uint8_t* reply, uint32_t length) {
    // The command goes in the high 16 bits and the subcommand in the low 16 bits. throwIt is true,
    // so any failure is thrown to the caller.
    ENC_SendReceiveFIB(handle, command << 16 | sub, &p1, &p2, nullptr, nullptr, 0, reply, length,
                       true);
}

// Maps the processor's bus byte of an information reply to the shared-channel id that this handle
// reports for that bus.
uint8_t sharedChannelOf(ORV_HANDLE handle, const uint8_t* info) {
    return DS_GetSharedChannelId(handle, info[kInfoBus]);
}

// Write access means the read-write, low-level read-write or utility access type.
bool writeAccess(const ORVAPI_CONTEXT& c) {
    return c.accessType == ORV_ACC_READ_WRITE || c.accessType == ORV_ACC_LL_READ_WRITE ||
           c.accessType == ORV_ACC_UTILITY;
}

// Settings that every node's view of a shared enclosure carries alike.
bool copiedToPartners(int32_t command, int32_t sub) {
    return (command == kEncCmdTemperature && sub == kEncSubThreshold) ||
           (command == kEncCmdEnclosure && sub == kEncSubInterval);
}

// The request again on `handle`, naming that adapter's number of the enclosure.
ORV_STATUS onOtherAdapter(ORV_HANDLE handle, const ORV_ENCLOSURE_REQUEST& request,
                          int32_t enclosure) {
    // The copy leaves the caller's request untouched while param1 is renumbered for the other
    // adapter. The copy then passes through OrvEnclosureMgt's own checks on that handle.
    std::unique_ptr<ORV_ENCLOSURE_REQUEST> copy(new (std::nothrow) ORV_ENCLOSURE_REQUEST(request));
    if (!copy) throw ORV_STS_OUT_OF_MEMORY;
    copy->param1 = static_cast<uint32_t>(enclosure);
    return OrvEnclosureMgt(handle, copy.get());
}

}  // namespace

// In the buffer modes, the request's data area holds a raw pointer. memcpy avoids any alignment
// assumption about the byte array.
void EncSetBuffer(ORV_ENCLOSURE_REQUEST& request, void* buffer) {
    std::memcpy(request.data, &buffer, sizeof buffer);
}

void* EncGetBuffer(const ORV_ENCLOSURE_REQUEST& request) {
    void* buffer;
    std::memcpy(&buffer, request.data, sizeof buffer);
    return buffer;
}

// Error type 0 is success and never throws. Types 16-20, 22 and 23 map to their own codes, and
// every other type maps to ORV_STS_ENC_FAILED. With throwIt, the mapped status is thrown instead
// of returned.
ORV_STATUS ENC_MapStatus(uint32_t errorType, bool throwIt) {
    struct Row {
        uint32_t type;
        ORV_STATUS status;
    };
    static constexpr Row kRows[] = {
        {16, ORV_STS_ENC_NO_PROCESSOR},  {17, ORV_STS_ENC_OPERATION_FAILED},
        {18, ORV_STS_ENC_BAD_COMMAND},   {19, ORV_STS_ENC_BAD_SUBCOMMAND},
        {20, ORV_STS_ENC_BAD_PARAMETER}, {22, ORV_STS_ENC_NOT_SUPPORTED},
        {23, ORV_STS_ENC_OFFLINE},
    };
    if (errorType == 0) return 0;
    ORV_STATUS status = ORV_STS_ENC_FAILED;  // 21 and any other
    for (const Row& r : kRows)
        if (r.type == errorType) status = r.status;
    if (throwIt) throw status;
    return status;
}

ORV_STATUS ENC_SendReceiveFIB(ORV_HANDLE handle, uint32_t commandWord, uint32_t* param1,
                              uint32_t* param2, uint32_t* param3, const void* request,
                              uint32_t requestLength, void* reply, uint32_t replyLength,
                              bool throwIt) {
    ORV_STATUS status = ApiFrame(handle, Gate::ReadOnlyPauseOk, nullptr, [&](ORVAPI_CONTEXT& c) {
        // The request must fit in one packet's payload; a larger one fails before anything is
        // sent.
        if (requestLength > kEncPacketBytes) return ORV_STS_ENC_FAILED;
        ORV_FIB fib{};
        header(fib);
        put(fib, kType, kVmEnclosureMgt);
        put(fib, kWord, commandWord);
        if (param1 != nullptr) put(fib, kParam1, *param1);
        if (param2 != nullptr) put(fib, kParam2, *param2);
        if (param3 != nullptr) put(fib, kParam3, *param3);
        // Tells the adapter how many reply bytes the caller can take.
        put(fib, kWanted, replyLength);
        if (request != nullptr && requestLength != 0)
            std::memcpy(fib.data + kPayload, request, requestLength);
        exchange(c, fib, commandWord, "Received wrong response, aborting command\n");
        auto* out = static_cast<uint8_t*>(reply);
        // A reply in pieces carries its total in param 2 and its transfer id in the transfer
        // field. After a confirmed stop, the first reply's param 3 becomes the caller's param1,
        // and param2 and param3 are left as the caller gave them.
        if (get(fib, kParam1) == kReplyInPieces) {
            uint32_t final1 = get(fib, kParam3), total = get(fib, kParam2);
            uint32_t transfer = get(fib, kTransfer);
            ORV_FIB stop;
            if (fetchPieces(c, transfer, total, out, replyLength, stop)) {
                if (param1 != nullptr) *param1 = final1;
                return ORV_STS_OK;
            }
            // The stop's reply replaces the FIB, so its parameters and payload are what the code
            // below hands back.
            fib = stop;  // read as a single reply below
        }
        // A single reply fits in one packet, so a replyLength larger than a packet fails here even
        // though the adapter has answered.
        if (requestLength > kEncPacketBytes || replyLength > kEncPacketBytes) {
            ApiDbgPrint("Error: count larger then packet size fcount:%d tcount:%d\n", requestLength,
                        replyLength);
            return ORV_STS_ENC_FAILED;
        }
        if (param1 != nullptr) *param1 = get(fib, kParam1);
        if (param2 != nullptr) *param2 = get(fib, kParam2);
        if (param3 != nullptr) *param3 = get(fib, kParam3);
        // Copies exactly replyLength bytes from the payload.
        if (out != nullptr && replyLength != 0) std::memcpy(out, fib.data + kPayload, replyLength);
        return ORV_STS_OK;
    });
    // With throwIt, a failure that the frame returned is thrown again to the caller.
    if (throwIt && status != ORV_STS_OK) throw status;
    return status;
}

// Returns the other adapter's index for the same physical enclosure, or -1 when this enclosure is
// on no shared channel or no match is found. It sends one information request per enclosure of the
// other adapter.
int32_t ENC_FindPartnerEnclosure(ORVAPI_CONTEXT& context, ORV_HANDLE other, uint32_t enclosure) {
    uint8_t info[kInfoBytes] = {};
    simpleRequest(context.handle, kEncCmdEnclosure, kEncSubInformation, enclosure, 0, info,
                  kInfoBytes);
    uint8_t shared = sharedChannelOf(context.handle, info);
    if (shared == kNoSharedChannel) return -1;
    uint32_t count = 0;
    // The count arrives as a 4-byte word copied directly into count.
    simpleRequest(other, kEncCmdCount, 0, 0, 0, reinterpret_cast<uint8_t*>(&count), 4);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t theirs[kInfoBytes] = {};
        simpleRequest(other, kEncCmdEnclosure, kEncSubInformation, i, 0, theirs, kInfoBytes);
        // Each adapter numbers its buses its own way: the enclosure is the
        // same when both place it on one shared channel at one address.
        if (sharedChannelOf(other, theirs) == shared && theirs[kInfoTarget] == info[kInfoTarget] &&
            theirs[kInfoLun] == info[kInfoLun])
            return static_cast<int32_t>(i);
    }
    return -1;
}

ORV_HANDLE ENC_FindSlotOwner(ORVAPI_CONTEXT& context, uint32_t enclosure, uint32_t slot) {
    uint8_t info[kInfoBytes] = {};
    simpleRequest(context.handle, kEncCmdEnclosure, kEncSubInformation, enclosure, 0, info,
                  kInfoBytes);
    // An enclosure on no shared channel belongs only to this adapter, so its slots are this
    // handle's.
    if (sharedChannelOf(context.handle, info) == kNoSharedChannel) return context.handle;
    uint8_t slots[kEncDataBytes] = {};
    uint32_t p1 = enclosure, p2 = slot;
    if (ENC_SendReceiveFIB(context.handle, kEncCmdSlot << 16 | kEncSubSlotList, &p1, &p2, nullptr,
                           nullptr, 0, slots, kEncDataBytes, false) != ORV_STS_OK)
        return context.handle;
    // A slot beyond the list's room has no entry to name its disk.
    if (kSlotEntries + kSlotEntryBytes * (static_cast<uint64_t>(slot) + 1) > kEncDataBytes)
        return context.handle;
    // For example, slot 3's entry starts at 108 + 8 * 3 = 132, with bus, target and lun in bytes
    // 132 to 134.
    const uint8_t* entry = slots + kSlotEntries + kSlotEntryBytes * slot;
    ORV_DEVICE_ID device{};
    device.bus = entry[0];
    device.target = entry[1];
    device.lun = entry[2];
    ORV_DISKSET_INFO set{};
    uint32_t indicator = 0;
    int32_t cookie = DeviceIdToDevCookie(context, device);
    if (OrvGetDiskSetInfo(context.handle, static_cast<uint32_t>(cookie), &set, &indicator) !=
        ORV_STS_OK)
        return context.handle;
    // A disk in no disk set, or in a set with no owner, stays with this adapter.
    if (indicator == 0 || set.owner == 0) return context.handle;
    // The owner is a host id. The adapter whose local host id matches it is returned, and the loop
    // is bounded by both the list count and kAdapterListMax.
    for (uint32_t i = 0; i < context.adapterListCount && i < kAdapterListMax; ++i)
        if (DS_GetLocalHostId(context.adapterList[i].handle) == set.owner)
            return context.adapterList[i].handle;
    return context.handle;
}

ORV_STATUS OrvEnclosureMgt(ORV_HANDLE handle, ORV_ENCLOSURE_REQUEST* request) {
    return ApiFrame(handle, Gate::ReadOnlyPauseOk, "OrvEnclosureMgt", [&](ORVAPI_CONTEXT& c) {
        if (request == nullptr) return ORV_STS_BAD_PARAMETER;
        ORV_ENCLOSURE_REQUEST& r = *request;
        // Command and subcommand are both range-checked before the mode bits are read.
        if (r.command > kEncCommandMax) return ORV_STS_ENC_BAD_COMMAND;
        if (r.subCommand > kEncSubCommandMax) return ORV_STS_ENC_BAD_SUBCOMMAND;
        uint32_t sub = static_cast<uint32_t>(r.subCommand);
        // The mode bits decide where the data goes. The reply can go into r.data with a fixed
        // length (4, 132 or kEncDataBytes bytes) or into the caller's buffer, whose pointer is
        // kept in r.data. The request data can also come from that buffer.
        uint32_t mode = sub & kEncModeMask;
        const void* in = nullptr;
        uint32_t inLength = 0, outLength = 0;
        void* out = nullptr;
        switch (mode) {
            case kEncModeWord:
            case kEncModeShort:
            case kEncModeLong:
                out = r.data;
                outLength = mode == kEncModeWord    ? 4
                            : mode == kEncModeShort ? kInfoBytes
                                                    : kEncDataBytes;
                r.dataMode = mode;
                break;
            case kEncModeReadBuffer:
                out = EncGetBuffer(r);
                outLength = r.dataLength;
                r.dataMode = mode;
                break;
            case kEncModeWriteBuffer:
                in = EncGetBuffer(r);
                inLength = r.dataLength;
                r.dataMode = mode;
                break;
            // Other modes send no payload and take no reply bytes.
            default:
                break;
        }
        // Preparing a slot runs on the adapter that owns the slot's disk set, using that adapter's
        // number for the enclosure. When no matching enclosure is found there, the call reports no
        // processor.
        if (r.command == kEncCmdSlot && r.subCommand == kEncSubPrepareSlot) {
            ORV_HANDLE owner = ENC_FindSlotOwner(c, r.param1, r.param2);
            if (owner != c.handle) {
                int32_t theirs = ENC_FindPartnerEnclosure(c, owner, r.param1);
                if (theirs < 0) return ORV_STS_ENC_NO_PROCESSOR;
                return onOtherAdapter(owner, r, theirs);
            }
        }
        // Count requests, and subcommands with any read bit set, are allowed under any access
        // type. All other requests need write access.
        bool readOnly = r.command == kEncCmdCount || (sub & kEncReadBits) != 0;
        if (!readOnly && !writeAccess(c)) return ORV_STS_NOT_OPEN_READ_WRITE;
        uint32_t p1 = r.param1, p2 = r.param2, p3 = r.param3;
        // The request is sent with throwIt set, so an adapter error leaves through the frame
        // instead of reaching the return below.
        ENC_SendReceiveFIB(c.handle, static_cast<uint32_t>(r.command) << 16 | sub, &p1, &p2, &p3,
                           in, inLength, out, outLength, true);
        // For short replies, this adapter's serial number is written at byte 36 of r.data, over
        // whatever the adapter returned there.
        if (mode == kEncModeShort)
            std::memcpy(r.data + kInfoSerial, &c.generalInformation.serialNumber, 4);
        // The temperature threshold and the enclosure interval are repeated on every other adapter
        // in the list, from index 1, that sees the same enclosure. Adapters with no match are
        // skipped, and the first failure is returned.
        if (copiedToPartners(r.command, r.subCommand)) {
            for (uint32_t i = 1; i < c.adapterListCount && i < kAdapterListMax; ++i) {
                ORV_HANDLE other = c.adapterList[i].handle;
                int32_t theirs = ENC_FindPartnerEnclosure(c, other, r.param1);
                if (theirs < 0) continue;
                ORV_STATUS st = onOtherAdapter(other, r, theirs);
                if (st != ORV_STS_OK) return st;
            }
        }
        return ORV_STS_OK;
    });
}

}  // namespace ubo
