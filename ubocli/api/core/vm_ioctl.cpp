/*
 * Builds a ContainerCommand FIB that carries a VM_Ioctl request, sends it through
 * internalSendReceiveFIB and copies the adapter's answer back over the caller's buffer.
 */
#include "ubocli/api/core/vm_ioctl.h"

#include <cstring>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/fib_transport.h"

namespace ubo {

namespace {

// Data-area offsets of a VM_Ioctl request.
constexpr size_t kVmCommand = 0, kConstant = 4, kMethod = 8, kObject = 12, kSubCommand = 16,
                 kPayload = 20;
constexpr uint32_t kVmIoctl = 3, kVmIoctlConstant = 9;

void put(ORV_FIB& fib, size_t off, uint32_t v) {
    std::memcpy(fib.data + off, &v, 4);
}

}  // namespace

ORV_STATUS SCSI_sendfib(ORVAPI_CONTEXT& context, uint32_t objectId, uint32_t subCommand,
                        void* buffer, uint32_t length, bool raise) {
    ORV_STATUS status;
    if (length > kVmIoctlPayloadMax) {
        ApiDbgPrint("Unable to send scsi command, command is too large");
        status = ORV_STS_SCSI_PACKET_TOO_LARGE;
    } else {
        ORV_FIB fib{};
        fib.Header.XferState = kFibXferStateHost;
        fib.Header.Command = kFibContainerCommand;
        fib.Header.StructType = kFibStructTFib;
        // The size counts the 20-byte request header ahead of the payload: a 156-byte payload
        // gives 176.
        fib.Header.Size = static_cast<uint16_t>(length + kPayload);
        fib.Header.SenderData = objectId;
        put(fib, kVmCommand, kVmIoctl);
        put(fib, kConstant, kVmIoctlConstant);
        put(fib, kMethod, context.scsiMethodId);
        put(fib, kObject, objectId);
        put(fib, kSubCommand, subCommand);
        if (buffer != nullptr && length != 0) std::memcpy(fib.data + kPayload, buffer, length);
        status = internalSendReceiveFIB(context, fib, false);
        if (status == ORV_STS_OK) {
            // The answer is copied back before the reply word is checked, so on status 72 the
            // buffer already holds what the adapter sent.
            if (buffer != nullptr && length != 0) std::memcpy(buffer, fib.data + kPayload, length);
            uint32_t reply;
            // The adapter overwrites the command word at offset 0 with its reply; any nonzero
            // value is a bad status.
            std::memcpy(&reply, fib.data + kVmCommand, 4);
            if (reply != 0) status = ORV_STS_SCSI_PACKET_BAD_STATUS;
        }
    }
    // With `raise` set, every failure is thrown, including the too-large case where nothing was
    // sent.
    if (raise && status != ORV_STS_OK) throw status;
    return status;
}

}  // namespace ubo
