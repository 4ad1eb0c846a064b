// One container command sent straight to the session's adapter through the
// raw FIB routine, and the reply read back: in the FIB itself, or, when the
// adapter announces a long reply, in pieces of 432 bytes fetched with
// CONTINUE_DATA (83) and ended with STOP_DATA (84).
#include <algorithm>
#include <cstring>

#include "ubocli/api/core/fib_transport.h"
#include "ubocli/cli/cli_session.h"
#include "ubocli/cli/interpreter.h"

namespace ubo {
namespace {

constexpr uint32_t kVmContainerConfig = 2;
constexpr uint16_t kRequestSize = 464;
constexpr uint32_t kPieceBytes = 432;
constexpr uint32_t kContinueData = 83, kStopData = 84;
constexpr uint32_t kReplyPiecesFollow = 201, kReplyTransferEnded = 198;
constexpr ORV_STATUS kStsReplyStatus = 37, kStsWrongEcho = 38, kStsTooLong = 110;

// Request words (data-area offsets).
namespace req {
constexpr size_t kKind = 0, kCommand = 4, kParam1 = 8, kParam2 = 12, kParam3 = 16, kTransferId = 20,
                 kPiece = 24, kOutLength = 28, kData = 32;
}  // namespace req
// Reply words.
namespace rep {
constexpr size_t kStatus = 0, kEcho = 4, kCode = 8, kWord2 = 12, kWord3 = 16, kTransferId = 20,
                 kData = 32;
}  // namespace rep

uint32_t rd(const ORV_FIB& fib, size_t at) {
    uint32_t v;
    std::memcpy(&v, fib.data + at, 4);
    return v;
}
void wr(ORV_FIB& fib, size_t at, uint32_t v) {
    std::memcpy(fib.data + at, &v, 4);
}

void prepare(ORV_FIB& fib, uint32_t command) {
    std::memset(&fib, 0, sizeof fib);
    fib.Header.XferState = kFibXferStateHost;
    fib.Header.Command = kFibContainerCommand;
    fib.Header.StructType = kFibStructTFib;
    fib.Header.Size = kRequestSize;
    wr(fib, req::kKind, kVmContainerConfig);
    wr(fib, req::kCommand, command);
}

// Reply words 2-4 into the parameter words the caller gave.
void storeWords(const ORV_FIB& fib, uint32_t* p1, uint32_t* p2, uint32_t* p3) {
    if (p1 != nullptr) *p1 = rd(fib, rep::kCode);
    if (p2 != nullptr) *p2 = rd(fib, rep::kWord2);
    if (p3 != nullptr) *p3 = rd(fib, rep::kWord3);
}

}  // namespace

ORV_STATUS CTreskCmdCLI::SendRawContainerCommand(uint32_t command, uint32_t* param1,
                                                 uint32_t* param2, uint32_t* param3,
                                                 const void* data, uint32_t dataLength, void* reply,
                                                 uint32_t replyLength, int raise) {
    auto fail = [&](ORV_STATUS status) {
        if (raise != 0) throw status;
        return status;
    };
    const ORV_HANDLE handle = Session != nullptr ? Session->Handle : 0;
    auto* out = static_cast<uint8_t*>(reply);
    if (out == nullptr) replyLength = 0;
    // Input beyond one FIB's room is never copied past it: refused unsent.
    if (dataLength > kPieceBytes) {
        Print("Error: count larger then packet size fcount:%d tcount:%d\n", dataLength,
              replyLength);
        return fail(kStsTooLong);
    }

    ORV_FIB fib;
    prepare(fib, command);
    if (param1 != nullptr) wr(fib, req::kParam1, *param1);
    if (param2 != nullptr) wr(fib, req::kParam2, *param2);
    if (param3 != nullptr) wr(fib, req::kParam3, *param3);
    wr(fib, req::kOutLength, replyLength);
    if (data != nullptr && dataLength != 0) std::memcpy(fib.data + req::kData, data, dataLength);
    // The reply is judged by its data area alone: a FIB the library did not
    // send comes back with the request's words and fails the status test.
    OrvSendReceiveFIB(handle, &fib);
    if (rd(fib, rep::kStatus) != 0) return fail(kStsReplyStatus);
    if (rd(fib, rep::kEcho) != command) {
        Print("Received wrong response, aborting command\n");
        return fail(kStsWrongEcho);
    }
    if (rd(fib, rep::kCode) != kReplyPiecesFollow) {
        if (replyLength > kPieceBytes) {
            Print("Error: count larger then packet size fcount:%d tcount:%d\n", dataLength,
                  replyLength);
            return fail(kStsTooLong);
        }
        storeWords(fib, param1, param2, param3);
        if (replyLength != 0) std::memcpy(out, fib.data + rep::kData, replyLength);
        return ORV_STS_OK;
    }

    const uint32_t total = rd(fib, rep::kWord2);
    const uint32_t kept = rd(fib, rep::kWord3);
    const uint32_t transfer = rd(fib, rep::kTransferId);
    const uint32_t pieces = total / kPieceBytes + (total % kPieceBytes != 0 ? 1 : 0);
    for (uint32_t i = 0; i < pieces; ++i) {
        prepare(fib, kContinueData);
        wr(fib, req::kTransferId, transfer);
        wr(fib, req::kPiece, i);
        OrvSendReceiveFIB(handle, &fib);
        if (rd(fib, rep::kStatus) != 0) return fail(kStsReplyStatus);
        if (rd(fib, rep::kEcho) != kContinueData) {
            Print("Received wrong response2, aborting command\n");
            return fail(kStsWrongEcho);
        }
        // Never past the caller's buffer, whatever total the adapter named.
        const uint64_t at = static_cast<uint64_t>(i) * kPieceBytes;
        const uint32_t missing = total - static_cast<uint32_t>(at);
        uint32_t n = std::min(kPieceBytes, missing);
        if (at >= replyLength) continue;
        n = static_cast<uint32_t>(std::min<uint64_t>(n, replyLength - at));
        std::memcpy(out + at, fib.data + rep::kData, n);
    }
    prepare(fib, kStopData);
    wr(fib, req::kTransferId, transfer);
    OrvSendReceiveFIB(handle, &fib);
    if (rd(fib, rep::kStatus) != 0) return fail(kStsReplyStatus);
    if (rd(fib, rep::kEcho) != kStopData) {
        Print("Received wrong response, aborting command\n");
        return fail(kStsWrongEcho);
    }
    if (rd(fib, rep::kCode) == kReplyTransferEnded) {
        if (param1 != nullptr) *param1 = kept;
        return ORV_STS_OK;
    }
    storeWords(fib, param1, param2, param3);
    if (replyLength != 0)
        std::memcpy(out, fib.data + rep::kData, std::min(replyLength, kPieceBytes));
    return ORV_STS_OK;
}

}  // namespace ubo
