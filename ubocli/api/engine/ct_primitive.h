// The container-command primitive: one container-configuration request in a
// ContainerCommand FIB, the adapter's reply checked, and results that do not
// fit one block pulled in further exchanges (the adapter answers 201 with the
// total; CONTINUE_DATA fetches each 432-byte piece, STOP_DATA ends it).
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_CT_BAD_STATUS = 37;
constexpr ORV_STATUS ORV_STS_CT_BAD_RESPONSE = 38;
constexpr ORV_STATUS ORV_STS_CT_TOO_LONG = 110;

constexpr uint32_t kCtPayloadBytes = 432;
constexpr uint16_t kCtRequestSize = 464;  // eight words and the payload

// Container command codes this layer names.
enum CtCommandCode : uint32_t {
    CT_GET_MEMORY = 96,
    CT_CONTINUE_DATA = 83,
    CT_STOP_DATA = 84,
};

// Reply codes of the transfer.
constexpr uint32_t kCtReplyPieces = 201;
constexpr uint32_t kCtReplyStopped = 198;

// Sends `command` with the words behind p1 to p3 (each may be null), the
// in-data (at most 432 bytes) and a result buffer of `outLength` bytes. After
// a one-phase reply the parameters receive reply words 2 to 4 (the reply
// code first). 1 on success; with `throwIt` any other status is thrown.
ORV_STATUS CT_SendReceiveFIB(ORVAPI_CONTEXT& context, uint32_t command, uint32_t* p1, uint32_t* p2,
                             uint32_t* p3, const void* in, uint32_t inLength, void* out,
                             uint32_t outLength, bool throwIt);

// How many transfers in pieces this thread has seen break off after the
// adapter accepted the command (a piece or the stop answered with a bad
// status or another command's echo). A caller that compares the count before
// and after a call tells a result that failed part-way from the adapter's
// refusal of the command itself: both answer 37 or 38.
uint64_t CT_BrokenTransfers();

constexpr size_t kNameSrvObjectSize = 88;
// The adapter's name-server object of type 3; 1 when one was returned, else 0.
int32_t CT_GetNameSrvObj(ORVAPI_CONTEXT& context, uint32_t argument, void* object);

// Returns its argument: the place where a wrapper notes a reply it did not expect.
uint32_t DbgUnexpectedCtReply(uint32_t reply);

// `length` bytes of adapter memory from `address`: 1, or 6 when the adapter
// refuses the read.
constexpr uint32_t kCtReplyMemory = 214;
ORV_STATUS CT_GetMemory(ORVAPI_CONTEXT& context, uint32_t address, void* out, uint32_t length);

}  // namespace ubo
