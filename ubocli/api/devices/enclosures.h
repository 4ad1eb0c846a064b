// Disk enclosures (slots, fans, power supplies, temperature sensors, doors
// and alarms) as the adapter firmware manages them: one request record per
// operation, carried by the enclosure FIB and fetched piece by piece when the
// reply is long. In a cluster a slot request goes to the node that owns the
// disk in the slot, and the interval and temperature settings are copied to
// the partner's view of the same enclosure.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_ENC_NO_PROCESSOR = 262;
constexpr ORV_STATUS ORV_STS_ENC_OPERATION_FAILED = 263;
constexpr ORV_STATUS ORV_STS_ENC_BAD_COMMAND = 264;
constexpr ORV_STATUS ORV_STS_ENC_BAD_SUBCOMMAND = 265;
constexpr ORV_STATUS ORV_STS_ENC_BAD_PARAMETER = 266;
constexpr ORV_STATUS ORV_STS_ENC_FAILED = 257;
constexpr ORV_STATUS ORV_STS_ENC_NOT_SUPPORTED = 369;
constexpr ORV_STATUS ORV_STS_ENC_OFFLINE = 515;

constexpr int32_t kEncCommandMax = 101;
constexpr int32_t kEncSubCommandMax = 0x8002;
constexpr uint32_t kEncPacketBytes = 432;
constexpr uint32_t kEncDataBytes = 332;

// Data modes: the sub-command's bits 0xC0C0.
constexpr uint32_t kEncModeMask = 0xC0C0;
constexpr uint32_t kEncModeWord = 0x0000, kEncModeShort = 0x0040, kEncModeLong = 0x0080,
                   kEncModeReadBuffer = 0x4000, kEncModeWriteBuffer = 0x8000;
// Requests with any of these bits only read.
constexpr uint32_t kEncReadBits = 0x40E0;

// The requests the library itself sends.
constexpr int32_t kEncCmdCount = 1, kEncCmdEnclosure = 2, kEncCmdSlot = 3, kEncCmdFan = 4,
                  kEncCmdPower = 5, kEncCmdTemperature = 6;
constexpr int32_t kEncSubInformation = 0x240, kEncSubInterval = 0x117, kEncSubPrepareSlot = 0x401,
                  kEncSubSlotList = 0x483, kEncSubThreshold = 0x1000;

#pragma pack(push, 4)
// The request and reply record of OrvEnclosureMgt (368 bytes). In the
// buffer modes the data area begins with the caller's buffer (EncSetBuffer)
// and `dataLength` gives its size.
struct ORV_ENCLOSURE_REQUEST {
    int32_t command;
    int32_t subCommand;
    uint32_t param1;  // the enclosure number
    uint32_t param2;  // the element; 0xFFFFFFFF every element
    uint32_t param3;  // a value to set
    uint32_t unused20;
    uint32_t unused24;
    uint32_t dataLength;
    uint32_t dataMode;  // written by the library
    uint8_t data[kEncDataBytes];
};
#pragma pack(pop)
static_assert(sizeof(ORV_ENCLOSURE_REQUEST) == 368, "enclosure request");

void EncSetBuffer(ORV_ENCLOSURE_REQUEST& request, void* buffer);
void* EncGetBuffer(const ORV_ENCLOSURE_REQUEST& request);

// 0 for error type 0, else the status (thrown with `throwIt`).
ORV_STATUS ENC_MapStatus(uint32_t errorType, bool throwIt);
// One enclosure exchange; any parameter pointer may be null.
ORV_STATUS ENC_SendReceiveFIB(ORV_HANDLE handle, uint32_t commandWord, uint32_t* param1,
                              uint32_t* param2, uint32_t* param3, const void* request,
                              uint32_t requestLength, void* reply, uint32_t replyLength,
                              bool throwIt);
// The number `other` gives the enclosure `enclosure` of this adapter, or -1.
int32_t ENC_FindPartnerEnclosure(ORVAPI_CONTEXT& context, ORV_HANDLE other, uint32_t enclosure);
// The adapter that owns the disk in the slot (the own one when no other does).
ORV_HANDLE ENC_FindSlotOwner(ORVAPI_CONTEXT& context, uint32_t enclosure, uint32_t slot);
ORV_STATUS OrvEnclosureMgt(ORV_HANDLE handle, ORV_ENCLOSURE_REQUEST* request);

}  // namespace ubo
