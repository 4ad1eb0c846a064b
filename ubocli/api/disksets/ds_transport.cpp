/*
 * Wraps each disk-set request in one ClusterCommand FIB and turns the firmware's answer into a
 * library status. build puts the sub-command in the first data word and the request from byte 8.
 * After the transport returns, firmwareStatus copies the reply from byte 8 and reads the firmware
 * status back from the first word. The two senders share this path but differ in the transport
 * call and in which firmware statuses they map. DS_MakeStamp and DS_DecodeStamp pack and unpack
 * the date part of a set's stamp.
 */
#include "ubocli/api/disksets/ds_transport.h"

#include <cstring>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/device_nodes.h"
#include "ubocli/api/core/fib_transport.h"

namespace ubo {

namespace {

// 480 less the 8-byte payload offset leaves the 472 bytes of kDsPayloadMax.
constexpr uint16_t kDsFibSize = 480;
constexpr size_t kDsPayload = 8;  // data offset of request and reply

// Firmware status -> library status.
constexpr uint32_t kDsStatusMap[][2] = {
    {1, 1},    {7, 12},   {12, 426}, {19, 536}, {21, 537},
    {22, 538}, {23, 539}, {24, 550}, {9, 582},  {17, 459},
};
// The synchronous service never answers 24, 9 or 17; it maps only these.
constexpr uint32_t kSynchStatuses[] = {1, 7, 12, 19, 21, 22, 23};

ORV_FIB build(uint32_t subCommand, const void* request, uint32_t requestLength) {
    ORV_FIB fib{};
    fib.Header.XferState = kFibXferStateHost;
    fib.Header.Command = kFibClusterCommand;
    fib.Header.StructType = kFibStructTFib;
    fib.Header.Size = kDsFibSize;
    std::memcpy(fib.data, &subCommand, 4);
    // Bytes 4-7 stay zero, and a null request or zero length leaves the payload zeroed.
    if (request != nullptr && requestLength != 0)
        std::memcpy(fib.data + kDsPayload, request, requestLength);
    return fib;
}

uint32_t firmwareStatus(const ORV_FIB& fib, void* reply, uint32_t replyLength) {
    // The reply is copied even when the firmware reports a failure.
    if (reply != nullptr && replyLength != 0)
        std::memcpy(reply, fib.data + kDsPayload, replyLength);
    uint32_t fw;
    // The status is read from the same first word that carried the sub-command.
    std::memcpy(&fw, fib.data, 4);
    return fw;
}

}  // namespace

ORV_STATUS DsStatusFromFirmware(uint32_t firmware) {
    // A linear search of the pairs; for example, firmware 12 gives 426 (ORV_STS_DISK_NOT_OWNED). A
    // value missing from the table is logged and becomes 427.
    for (const auto& row : kDsStatusMap)
        if (row[0] == firmware) return static_cast<ORV_STATUS>(row[1]);
    ApiDbgPrint("DS_SendReceiveFIB failed. status = %d\n", firmware);
    return ORV_STS_DS_FAILED;
}

ORV_STATUS DS_SendReceiveFIB(ORVAPI_CONTEXT& context, uint32_t subCommand, const void* request,
                             uint32_t requestLength, void* reply, uint32_t replyLength) {
    // Oversized lengths return 423 before any FIB is built or sent.
    if (requestLength > kDsPayloadMax || replyLength > kDsPayloadMax)
        return ORV_STS_DS_COMMUNICATION;
    ORV_FIB fib = build(subCommand, request, requestLength);
    ORV_STATUS status = internalSendReceiveFIB(context, fib, false);
    // A transport failure is returned unchanged, and the reply buffer is left untouched.
    if (status != ORV_STS_OK) return status;
    return DsStatusFromFirmware(firmwareStatus(fib, reply, replyLength));
}

ORV_STATUS DS_SendReceiveSynchFIB(ORVAPI_CONTEXT& context, uint32_t subCommand, const void* request,
                                  uint32_t requestLength, void* reply, uint32_t replyLength) {
    if (requestLength > kDsPayloadMax || replyLength > kDsPayloadMax)
        return ORV_STS_DS_COMMUNICATION;
    ORV_FIB fib = build(subCommand, request, requestLength);
    try {
        // This transport signals failure by throwing a status, which becomes the result.
        internalSendReceiveSynchFIB(context, fib);
    } catch (ORV_STATUS s) {
        return s;
    }
    uint32_t fw = firmwareStatus(fib, reply, replyLength);
    // A firmware status outside the seven listed becomes 427 with this sender's own log line, even
    // one the map knows, such as 24.
    for (uint32_t known : kSynchStatuses)
        if (known == fw) return DsStatusFromFirmware(fw);
    ApiDbgPrint("DS_SendReceiveSynchFIB failed. Status = %d\n", fw);
    return ORV_STS_DS_FAILED;
}

uint64_t DS_MakeStamp() {
    OrvSystemTime t{};
    faos_GetSystemTime(false, t);
    uint8_t b[8] = {};
    // The first two bytes tag the OEM edition; byte 2 stays zero.
    switch (faos_GetOEMWithNoContext()) {
        case ORV_OEM_GENERIC:
            b[0] = 0xC0, b[1] = 0xAA;
            break;
        case ORV_OEM_BRANNIC:
            b[0] = 0x0A, b[1] = 0xAF;
            break;
        default:
            b[0] = 0x01, b[1] = 0xF0;
    }
    // Byte 3 holds the year less 1900, modulo 256.
    b[3] = static_cast<uint8_t>((t.year - 1900) % 256);
    // The month takes bits 0-3, day 4-9, hour 10-15, minute 16-21 and second 22-27. For example,
    // 3/15 10:30:45 gives 3 + 240 + 10240 + 1966080 + 188743680 = 190720243.
    uint32_t packed = (t.month & 0xFu) | (uint32_t{t.day} << 4) | (uint32_t{t.hour} << 10) |
                      (uint32_t{t.minute} << 16) | (uint32_t{t.second} << 22);
    std::memcpy(b + 4, &packed, 4);
    faos_Sleep(1000);
    uint64_t stamp;
    std::memcpy(&stamp, b, 8);
    return stamp;
}

DsDate DS_DecodeStamp(uint32_t first, uint32_t second) {
    DsDate d{};
    // The top byte of `first` is the year less 1900, so 124 gives 2024. Values of 96 or less move
    // on a century, so 5 gives 2005 rather than 1905.
    uint32_t year = (first >> 24) + 1900;
    if (year <= 1996) year += 100;
    d.year = static_cast<uint16_t>(year);
    // Reverses the packing of DS_MakeStamp: 190720243 gives month 3, day 15, hour 10, minute 30
    // and second 45.
    d.month = static_cast<uint16_t>(second & 0xF);
    d.day = static_cast<uint16_t>((second >> 4) & 0x3F);
    d.hour = static_cast<uint16_t>((second >> 10) & 0x3F);
    d.minute = static_cast<uint16_t>((second >> 16) & 0x3F);
    d.second = static_cast<uint16_t>((second >> 22) & 0x3F);
    return d;
}

}  // namespace ubo
