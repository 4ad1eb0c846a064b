/*
 * Holds one zeroed buffer per command, sized as the request header plus the data area.
 * LinuxJovennaCommand lays out the header at its start, the CDB inside it and the data right
 * after. A request is filled by build() and the CDB setters, then sent by send(). send() traces
 * and calls sendReceive(), which runs the OS-level exchange and then decodes the status and sense
 * bytes from the header into result_. Every call to build() clears the whole buffer, so data from
 * an earlier reply is gone once the next request is built.
 */
#include "ubocli/drovan/transport/linux_command.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "ubocli/drovan/model/debug_flag.h"
#include "ubocli/drovan/transport/request_header.h"
#include "ubocli/drovan/transport/wire.h"

namespace ubo::drovan {

LinuxCommand::LinuxCommand(int nodeKey, int bufferLength)
    : buffer_(new uint8_t[bufferLength]()), nodeKey_(nodeKey), bufferLength_(bufferLength) {
    trace(kTraceConstruct, "Constructing LinuxCommand\n");
}

LinuxCommand::~LinuxCommand() {
    delete[] buffer_;
    trace(kTraceDestruct, "Destructing LinuxCommand\n");
}

LinuxJovennaCommand::LinuxJovennaCommand(int nodeKey, const DevicePath& path, int dataLength)
    : LinuxCommand(nodeKey, header::kSize + dataLength),
      path_(path),
      dataInLength_(dataLength),
      dataOutLength_(dataLength) {
    trace(kTraceConstruct, "Constructing LinuxJovennaCommand command\n");
}

LinuxJovennaCommand::~LinuxJovennaCommand() {
    trace(kTraceDestruct, "Destructing LinuxJovennaCommand command\n");
}

ReturnStructure LinuxJovennaCommand::sendReceive() {
    result_ = LinuxCommand::sendReceive();
    // Taken before decodeStatus() overwrites the return code, so only a request that reached the
    // device is passed to FailedRequests.
    const bool reached = result_.GetReturnCode() == kRcSuccess;
    decodeStatus();
    // Commands that called statusIsAnswer(), such as TEST UNIT READY, do not have their answers
    // noted as failures.
    if (reached && !statusIsAnswer_) {
        const uint8_t* sense = buffer_ + header::kSense;
        FailedRequests::noteAnswer(result_, sense[2] & 0x0F, sense[12]);
    }
    return result_;
}

void LinuxJovennaCommand::clearBuffer() {
    std::memset(buffer_, 0, static_cast<size_t>(bufferLength_));
}

uint16_t LinuxJovennaCommand::getStatus() const {
    return wire::le16(buffer_ + header::kStatus);
}

void LinuxJovennaCommand::decodeStatus() {
    const uint16_t status = getStatus();
    result_.SetAPIReturnCode(status);
    // Both good statuses keep the OS-level return code; any other status replaces it with
    // kRcBadStatus.
    if (status != header::kStatusGood && status != header::kStatusGoodToo)
        result_.SetReturnCode(kRcBadStatus);
    const uint8_t* sense = buffer_ + header::kSense;
    // Sense fields are copied only for these two statuses and only when the sense key, the low
    // nibble of byte 2, is non-zero; the code and qualifier come from bytes 12 and 13.
    if ((status == header::kStatusCheckCondition || status == header::kStatusControllerGenerated) &&
        (sense[2] & 0x0F) != 0) {
        result_.setSenseDataError(sense[0] & 0x7F);
        result_.setSenseKey(sense[2] & 0x0F);
        result_.setSenseCode(sense[12]);
        result_.setSenseCodeQualifier(sense[13]);
    }
}

void LinuxJovennaCommand::build(const DevicePath& target, uint8_t direction, int dataLength,
                                int cdbLength, int timeout, int senseLength) {
    clearBuffer();
    target.toBytes(buffer_ + header::kPath);
    buffer_[header::kDirection] = direction;
    buffer_[header::kConstant] = header::kConstantValue;
    wire::put16(buffer_ + header::kCdbLength, static_cast<uint16_t>(cdbLength));
    wire::put16(buffer_ + header::kTimeout, static_cast<uint16_t>(timeout));
    wire::put16(buffer_ + header::kSenseLength, static_cast<uint16_t>(senseLength));
    // A negative length gives a request with no data: the segment count and data length stay zero
    // from the clear.
    if (dataLength >= 0) {
        wire::put16(buffer_ + header::kSegments, 1);
        wire::put32(buffer_ + header::kDataLength, static_cast<uint32_t>(dataLength));
    }
    // The data address (offset 88) is the OS layer's to fill at the send:
    // the driver reads it as a 32-bit pointer to the area behind the header.
}

void LinuxJovennaCommand::setTransferLength(uint16_t n) {
    // Big-endian in CDB bytes 7-8, so 512 is written as 0x02 then 0x00.
    wire::putBe16(cdb() + 7, n);
}

const uint8_t* LinuxJovennaCommand::readPage(uint8_t opcode, uint8_t selector, const char* name) {
    build(header::kIn, getDataInLength(), 10);
    cdb()[0] = opcode;
    cdb()[2] = selector;
    setTransferLength(static_cast<uint16_t>(getDataInLength()));
    send(name);
    // The pointer is into this command's buffer, so it lasts only as long as the command and only
    // until the next build() clears it.
    return succeeded() ? getData() : nullptr;
}

namespace {

void dumpBuffer(const char* title, const uint8_t* p, int n) {
    std::fprintf(stderr, "%s", title);
    // Prints each 4-byte group as one word with its highest byte first, after the offset in hex; a
    // final group of fewer than 4 bytes is not printed.
    for (int i = 0; i + 4 <= n; i += 4)
        std::fprintf(stderr, "%2x: %02x%02x%02x%02x\n", i, p[i + 3], p[i + 2], p[i + 1], p[i]);
}

}  // namespace

ReturnStructure LinuxJovennaCommand::send(const char* name) {
    if (universalDebugFlag & kTraceRequest) {
        const std::string title = std::string(name) + " input buffer\n";
        dumpBuffer(title.c_str(), buffer_, bufferLength_);
    }
    sendReceive();
    // The reply is dumped only on success, while the request dump above covers every send.
    if ((universalDebugFlag & kTraceReply) && succeeded()) {
        const std::string title = std::string(name) + " output buffer\n";
        dumpBuffer(title.c_str(), buffer_, bufferLength_);
    }
    tracef(kTraceCommand, "Result of %s command = %d\n", name, result_.GetIOCTLReturnCode());
    return result_;
}

CommandTrace::CommandTrace(const char* name) : name_(name) {
    tracef(kTraceConstruct, "Constructing %s command\n", name);
}

CommandTrace::~CommandTrace() {
    tracef(kTraceDestruct, "Destructing %s command\n", name_);
}

}  // namespace ubo::drovan
