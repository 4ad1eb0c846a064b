/*
 * Sends container-configuration requests in FIBs through internalSendReceiveFIB and checks each
 * reply: word 0 must be 0 and word 1 must echo the command. exchange handles one request. When the
 * first reply's code word is 201, pullPieces fetches the result in 432-byte pieces under the
 * adapter's transfer handle and ends the transfer with STOP_DATA. While a read snapshot is active,
 * CT_SendReceiveFIB sends reading commands through recalled, so an identical repeated read is
 * answered from the snapshot without reaching the adapter. A per-thread counter records piece
 * transfers that failed after the adapter accepted the command.
 */
#include "ubocli/api/engine/ct_primitive.h"

#include <cstring>
#include <vector>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/core/read_snapshot.h"

namespace ubo {

namespace {

// Data-area words of a container request and its reply.
constexpr size_t kVmCommand = 0, kCode = 1, kParam1 = 2, kParam2 = 3, kParam3 = 4, kHandle = 5,
                 kPiece = 6, kOutLength = 7;
// The payload starts after words 0 to 7, at byte 32; 32 + 432 gives the 464 of kCtRequestSize.
constexpr size_t kPayload = 32;
constexpr uint32_t kVmNameServe = 1, kVmContainerConfig = 2;
constexpr uint32_t kNameSrvType = 3;
// Three words: the VM command, the type and the argument.
constexpr uint16_t kNameSrvRequestSize = 12;

// Word i lives at byte 4*i and is read with memcpy, so the data area needs no alignment; kHandle
// 5, for example, is bytes 20 to 23.
uint32_t word(const ORV_FIB& fib, size_t i) {
    uint32_t v;
    std::memcpy(&v, fib.data + 4 * i, 4);
    return v;
}
void setWord(ORV_FIB& fib, size_t i, uint32_t v) {
    std::memcpy(fib.data + 4 * i, &v, 4);
}

void header(ORV_FIB& fib, uint16_t size) {
    fib.Header.XferState = kFibXferStateHost;
    fib.Header.Command = kFibContainerCommand;
    fib.Header.StructType = kFibStructTFib;
    fib.Header.Size = size;
}

// Each thread counts only its own transfers. The shown code never resets the count, so callers
// compare its value before and after a call.
thread_local uint64_t brokenTransfers = 0;

// An OK status is always returned, never thrown.
ORV_STATUS finish(ORV_STATUS status, bool throwIt) {
    if (throwIt && status != ORV_STS_OK) throw status;
    return status;
}

// Pulls a 201 reply's pieces into `out` and ends the transfer. The total
// comes from the adapter: pieces beyond the caller's buffer are fetched and
// dropped, never written past it.
ORV_STATUS pullPieces(ORVAPI_CONTEXT& context, ORV_FIB& fib, uint32_t* p1, uint32_t* p2,
                      uint32_t* p3, uint8_t* out, uint32_t outLength) {
    // After a 201 reply, word 3 holds the total byte count and word 4 the reply code handed back
    // on a clean stop. Word 5 holds the handle that every later piece and the stop must carry.
    uint32_t remaining = word(fib, kParam2);
    uint32_t ownReply = word(fib, kParam3);
    uint32_t handle = word(fib, kHandle);
    // Rounds up: a total of 1000 gives 2 + 1 = 3 pieces, of 432, 432 and 136 bytes.
    uint32_t pieces = remaining / kCtPayloadBytes + (remaining % kCtPayloadBytes != 0);
    for (uint32_t i = 0; i < pieces; ++i) {
        // The previous reply overwrote the same FIB, so each piece request rewrites the code,
        // handle, piece index and VM command.
        setWord(fib, kCode, CT_CONTINUE_DATA);
        setWord(fib, kHandle, handle);
        setWord(fib, kPiece, i);
        setWord(fib, kVmCommand, kVmContainerConfig);
        fib.Header.Size = kCtRequestSize;
        // The transport status is not checked here; only the echoed words decide whether the piece
        // is good.
        internalSendReceiveFIB(context, fib, true);
        if (word(fib, kVmCommand) != 0) return ORV_STS_CT_BAD_STATUS;
        if (word(fib, kCode) != CT_CONTINUE_DATA) {
            ApiDbgPrint("Received wrong response2, aborting command\n");
            return ORV_STS_CT_BAD_RESPONSE;
        }
        uint32_t n = remaining < kCtPayloadBytes ? remaining : kCtPayloadBytes;
        uint64_t at = static_cast<uint64_t>(i) * kCtPayloadBytes;
        // The offset is computed in 64 bits so that i*432 cannot wrap. With outLength 500, piece 1
        // at offset 432 copies only 68 bytes, and piece 2 at 864 is fetched and dropped.
        if (out != nullptr && at < outLength) {
            uint32_t room = outLength - static_cast<uint32_t>(at);
            std::memcpy(out + at, fib.data + kPayload, n < room ? n : room);
        }
        remaining -= n;
    }
    // The stop is sent after every piece, even when `out` is null or too small, so the adapter
    // always receives the end of the transfer.
    setWord(fib, kCode, CT_STOP_DATA);
    setWord(fib, kHandle, handle);
    setWord(fib, kVmCommand, kVmContainerConfig);
    fib.Header.Size = kCtRequestSize;
    ORV_STATUS status = internalSendReceiveFIB(context, fib, true);
    if (status != ORV_STS_OK) return status;
    if (word(fib, kVmCommand) != 0) return ORV_STS_CT_BAD_STATUS;
    if (word(fib, kCode) != CT_STOP_DATA) {
        ApiDbgPrint("Received wrong response, aborting command\n");
        return ORV_STS_CT_BAD_RESPONSE;
    }
    // On reply 198 only *p1 changes, taking the code from the first reply; *p2 and *p3 keep the
    // values the caller sent.
    if (word(fib, kParam1) == kCtReplyStopped) {
        if (p1) *p1 = ownReply;
        return ORV_STS_OK;
    }
    // An unexpected end: the caller sees the reply as it came, at most one
    // block of it.
    if (p1) *p1 = word(fib, kParam1);
    if (p2) *p2 = word(fib, kParam2);
    if (p3) *p3 = word(fib, kParam3);
    // This overwrites the start of `out`, which may already hold pieces copied above.
    if (out != nullptr && outLength != 0)
        std::memcpy(out, fib.data + kPayload,
                    outLength < kCtPayloadBytes ? outLength : kCtPayloadBytes);
    return ORV_STS_OK;
}

ORV_STATUS exchange(ORVAPI_CONTEXT& context, uint32_t command, uint32_t* p1, uint32_t* p2,
                    uint32_t* p3, const void* in, uint32_t inLength, void* out, uint32_t outLength,
                    bool throwIt) {
    // In-data that cannot fit is refused before anything is sent.
    if (in != nullptr && inLength > kCtPayloadBytes) {
        ApiDbgPrint("Error: count larger then packet size fcount:%d tcount:%d\n", inLength,
                    outLength);
        return finish(ORV_STS_CT_TOO_LONG, throwIt);
    }
    // The FIB is zero-initialised, so words that are not set and the payload tail go out as zeros.
    ORV_FIB fib{};
    header(fib, kCtRequestSize);
    setWord(fib, kVmCommand, kVmContainerConfig);
    setWord(fib, kCode, command);
    if (in != nullptr && inLength != 0) std::memcpy(fib.data + kPayload, in, inLength);
    // A null parameter pointer sends 0 for that word.
    setWord(fib, kParam1, p1 ? *p1 : 0);
    setWord(fib, kParam2, p2 ? *p2 : 0);
    setWord(fib, kParam3, p3 ? *p3 : 0);
    setWord(fib, kOutLength, outLength);

    ORV_STATUS status = internalSendReceiveFIB(context, fib, false);
    if (status != ORV_STS_OK) return finish(status, throwIt);
    // A nonzero word 0 gives 37. A code word other than `command` gives 38, because the reply
    // belongs to another request.
    if (word(fib, kVmCommand) != 0) return finish(ORV_STS_CT_BAD_STATUS, throwIt);
    if (word(fib, kCode) != command) {
        ApiDbgPrint("Received wrong response, aborting command\n");
        return finish(ORV_STS_CT_BAD_RESPONSE, throwIt);
    }
    // This test comes before the size check below, so an outLength above 432 succeeds only when
    // the adapter answers in pieces.
    if (word(fib, kParam1) == kCtReplyPieces) {
        const ORV_STATUS pulled =
            pullPieces(context, fib, p1, p2, p3, static_cast<uint8_t*>(out), outLength);
        // Any failure after acceptance counts here, including a failed transport status on the
        // stop.
        if (pulled != ORV_STS_OK) ++brokenTransfers;
        return finish(pulled, throwIt);
    }
    // A one-phase reply carries one block at most, so a larger outLength is refused with 110 even
    // though the adapter answered, and nothing is copied.
    if (inLength > kCtPayloadBytes || outLength > kCtPayloadBytes) {
        ApiDbgPrint("Error: count larger then packet size fcount:%d tcount:%d\n", inLength,
                    outLength);
        return finish(ORV_STS_CT_TOO_LONG, throwIt);
    }
    if (p1) *p1 = word(fib, kParam1);
    if (p2) *p2 = word(fib, kParam2);
    if (p3) *p3 = word(fib, kParam3);
    if (out != nullptr && outLength != 0) std::memcpy(out, fib.data + kPayload, outLength);
    return ORV_STS_OK;
}

// Within a read snapshot a reading command asked again with the same words
// and in-data gets the reply words and the result of its first answer.
ORV_STATUS recalled(ORVAPI_CONTEXT& context, uint32_t command, uint32_t* p1, uint32_t* p2,
                    uint32_t* p3, const void* in, uint32_t inLength, void* out, uint32_t outLength,
                    bool throwIt) {
    // The words are copied so that a null pointer becomes 0; the exchange always receives all
    // three pointers.
    uint32_t words[3] = {p1 ? *p1 : 0, p2 ? *p2 : 0, p3 ? *p3 : 0};
    // The key holds the command, the three words, both lengths and then the in-data, so requests
    // that differ in any of these get separate entries.
    const uint32_t head[6] = {command, words[0], words[1], words[2], inLength, outLength};
    std::vector<uint8_t> key(sizeof head + (in != nullptr ? inLength : 0));
    std::memcpy(key.data(), head, sizeof head);
    if (in != nullptr && inLength != 0) std::memcpy(key.data() + sizeof head, in, inLength);
    // The kept answer is the three reply words (12 bytes) followed by outLength bytes of result.
    std::vector<uint8_t> answer(sizeof words + outLength);
    const auto path = snapshot::Path::ContainerCommand;
    // With `out` null but outLength nonzero there is nowhere to replay a result to, so such a call
    // always goes to the adapter and is not kept.
    const bool keepable = out != nullptr || outLength == 0;
    if (keepable && snapshot::Recall(&context, path, key, answer)) {
        std::memcpy(words, answer.data(), sizeof words);
        if (outLength != 0) std::memcpy(out, answer.data() + sizeof words, outLength);
    } else {
        const ORV_STATUS status = exchange(context, command, &words[0], &words[1], &words[2], in,
                                           inLength, out, outLength, throwIt);
        // A failed exchange is not kept, so the next identical request asks the adapter again;
        // with `throwIt` the failure has already been thrown.
        if (status != ORV_STS_OK) return status;
        if (keepable) {
            std::memcpy(answer.data(), words, sizeof words);
            if (outLength != 0) std::memcpy(answer.data() + sizeof words, out, outLength);
            snapshot::Keep(&context, path, key, answer);
        }
    }
    // Both paths leave the reply words in `words`; only non-null pointers receive them.
    if (p1) *p1 = words[0];
    if (p2) *p2 = words[1];
    if (p3) *p3 = words[2];
    return ORV_STS_OK;
}

}  // namespace

ORV_STATUS CT_SendReceiveFIB(ORVAPI_CONTEXT& context, uint32_t command, uint32_t* p1, uint32_t* p2,
                             uint32_t* p3, const void* in, uint32_t inLength, void* out,
                             uint32_t outLength, bool throwIt) {
    // Commands that change the adapter always go straight to exchange, even inside a snapshot.
    if (snapshot::Active() && snapshot::ContainerCommandOnlyReads(command))
        return recalled(context, command, p1, p2, p3, in, inLength, out, outLength, throwIt);
    return exchange(context, command, p1, p2, p3, in, inLength, out, outLength, throwIt);
}

// The reply must carry status 0, echo type 3 and report a nonzero count; then 88 bytes are copied
// from byte 12. The transport status is ignored. On any failed check `object` is left untouched
// and 0 is returned.
int32_t CT_GetNameSrvObj(ORVAPI_CONTEXT& context, uint32_t argument, void* object) {
    ORV_FIB fib{};
    header(fib, kNameSrvRequestSize);
    setWord(fib, 0, kVmNameServe);
    setWord(fib, 1, kNameSrvType);
    setWord(fib, 2, argument);
    internalSendReceiveFIB(context, fib, true);
    if (word(fib, 0) != 0) {
        ApiDbgPrint("CT_GetNameSrvObj: Bad status in response packet\n");
        return 0;
    }
    if (word(fib, 1) != kNameSrvType) {
        ApiDbgPrint("CT_GetNameSrvObj: Requested type = %d, Received type = %d\n", kNameSrvType,
                    word(fib, 1));
        return 0;
    }
    if (word(fib, 2) == 0) {
        ApiDbgPrint("CT_GetNameSrvObj: No objects of type %d returned from adapter\n",
                    kNameSrvType);
        return 0;
    }
    std::memcpy(object, fib.data + 12, kNameSrvObjectSize);
    return 1;
}

uint64_t CT_BrokenTransfers() {
    return brokenTransfers;
}

uint32_t DbgUnexpectedCtReply(uint32_t reply) {
    return reply;
}

// The address goes in word 2. Transport and protocol failures throw. The result is copied into
// `out` before the reply code is checked, so on a reply other than 214 `out` may still hold the
// adapter's payload.
ORV_STATUS CT_GetMemory(ORVAPI_CONTEXT& context, uint32_t address, void* out, uint32_t length) {
    uint32_t p1 = address;
    CT_SendReceiveFIB(context, CT_GET_MEMORY, &p1, nullptr, nullptr, nullptr, 0, out, length, true);
    if (p1 == kCtReplyMemory) return ORV_STS_OK;
    DbgUnexpectedCtReply(p1);
    return ORV_STS_GENERAL_FAILURE;
}

}  // namespace ubo
