/*
 * Sends one SCSI command through the driver's raw request. faux_SendScsiCommand sizes the request
 * by data direction, has build fill a local ORV_RAW_SRB and check the arguments, copies the
 * request into a zeroed block with room for the reply behind it, and hands the block to the seam's
 * sendRawSrb. The result of the ioctl and the reply's status are then mapped to an ORV_STATUS, and
 * the transfer length, SRB status and sense bytes are copied out.
 */
#include "ubocli/os/raw_scsi.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ubocli/api/core/catalog_format.h"
#include "ubocli/os/debug_log.h"
#include "ubocli/os/os_seam.h"
#include "ubocli/os/wire/orv_driver.h"

namespace ubo {

namespace {

constexpr uint32_t kMaxCdb = 16;
// This is the reply's sense field size, and sense copies are clamped to it.
constexpr uint32_t kSenseField = 30;

ORV_STATUS build(ORV_RAW_SRB& q, const ORV_DEVICE_ID& device, uint32_t cdbLength,
                 const uint8_t* cdb, void* data, uint32_t dataLength, uint32_t direction,
                 bool senseWanted, const uint8_t* sense, uint32_t senseSize) {
    q.channel = device.bus;
    q.id = device.target;
    q.lun = device.lun;
    // A CDB longer than 16 bytes is refused before any byte is copied.
    if (cdbLength > kMaxCdb) return ORV_STS_BAD_PARAMETER;
    q.cdbLength = cdbLength;
    if (cdb != nullptr && cdbLength != 0) std::memcpy(q.cdb, cdb, cdbLength);
    if (senseWanted && (sense == nullptr || senseSize == 0)) return ORV_STS_BAD_PARAMETER;
    // For a data phase, both a buffer and a nonzero length are required. A direction that is
    // neither in nor out gets flags 0, but still gets one scatter-gather entry.
    if (direction != kScsiNoData) {
        if (data == nullptr || dataLength == 0) return ORV_STS_BAD_PARAMETER;
        q.flags = direction == kScsiDataIn    ? ORV_RAW_SRB_DATA_IN
                  : direction == kScsiDataOut ? ORV_RAW_SRB_DATA_OUT
                                              : 0;
        q.sgCount = 1;
        q.sgLength = dataLength;
    }
    return ORV_STS_OK;
}

}  // namespace

ORV_STATUS faux_SendScsiCommand(int fd, const ORV_DEVICE_ID& device, uint32_t cdbLength,
                                const uint8_t* cdb, uint32_t* transferred, void* data,
                                uint32_t dataLength, uint32_t direction, bool senseWanted,
                                uint32_t* senseLength, uint8_t* sense, uint32_t senseSize,
                                uint32_t* srbStatus) {
    OrvUxDbgPrint(kDbgMisc, 3, "->faux_SendScsiCommand\n");
    // The no-data size is shorter, and the reply is read right behind whichever size is used here.
    uint32_t requestSize =
        direction == kScsiNoData ? ORV_RAW_SRB_NO_DATA_SIZE : sizeof(ORV_RAW_SRB);
    // calloc zeroes the whole block, so the bytes past requestSize and the reply area start
    // cleared.
    std::unique_ptr<uint8_t, decltype(&std::free)> block(
        static_cast<uint8_t*>(std::calloc(1, sizeof(ORV_RAW_SRB) + sizeof(ORV_RAW_SRB_REPLY))),
        std::free);
    if (!block) return ORV_STS_OUT_OF_MEMORY;
    ORV_RAW_SRB q{};
    q.count = requestSize;
    ORV_STATUS status = build(q, device, cdbLength, cdb, data, dataLength, direction, senseWanted,
                              sense, senseSize);
    if (status == ORV_STS_OK) {
        std::memcpy(block.get(), &q, requestSize);
        // The reply lies right behind the request, cleared.
        if (sys::os().sendRawSrb(fd, block.get(), direction == kScsiNoData ? nullptr : data,
                                 direction == kScsiNoData ? 0 : dataLength) != 0) {
            // errno is saved at once, before the trace and message calls can change it.
            int err = errno;
            OrvUxDbgPrint(
                kDbgIoctl, 3,
                "-- faux_SendScsiCommand, Failed ioctl:ORVCTL_SEND_RAW_SRB, errno=%d:%s\n", err,
                errnoText(err));
            FormatCatalogMessage(kMsgIoctlFormat, kMsgIoctlTemplate, "ORVCTL_SEND_RAW_SRB", err,
                                 errnoText(err));
            status = ORV_STS_UX_IOCTL_FAILED;
        } else {
            ORV_RAW_SRB_REPLY reply;
            std::memcpy(&reply, block.get() + requestSize, sizeof reply);
            // A nonzero firmware status means the command was not carried out, so none of the
            // outputs are written.
            if (reply.status != 0) {
                OrvUxDbgPrint(kDbgMisc, 3,
                              "-- faux_SendScsiCommand, SCSI command not sent, Firmware Status: "
                              "%d\n",
                              static_cast<int>(reply.status));
                status = ORV_STS_GENERAL_FAILURE;
            } else {
                *transferred = reply.dataTransferLength;
                *srbStatus = reply.srbStatus;
                if (senseWanted) {
                    // The copy is the smallest of the caller's buffer, the reply's sense length
                    // and the field size. For example, a 96-byte buffer with a reply length of 18
                    // copies 18 bytes, and a 64-byte buffer with a reply length of 40 copies 30.
                    uint32_t n = senseSize < reply.senseLength ? senseSize : reply.senseLength;
                    if (n > kSenseField) n = kSenseField;
                    *senseLength = n;
                    std::memcpy(sense, reply.sense, n);
                }
            }
        }
    }
    OrvUxDbgPrint(kDbgMisc, 3, "<-faux_SendScsiCommand, status :%d\n", static_cast<int>(status));
    return status;
}

}  // namespace ubo
