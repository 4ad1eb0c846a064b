/*
 * Builds the requests aimed at one device: INQUIRY, one-block READ and WRITE, TEST UNIT READY, raw
 * SCSI pass-through, SAF-TE enclosure READ and WRITE BUFFER, and the controller event list.
 * INQUIRY, READ, TEST UNIT READY and the event read send from their constructors, and their
 * results are read afterwards from the data area or the fields set there. JovSafteCommand carries
 * state across calls: the configuration it reads gives the status and slot lengths, and the status
 * gives the slot used by identify(). Every command fills the header and CDB, copies any payload
 * in, sends through LinuxJovennaCommand::send() and then reads the reply from the same buffer.
 */
#include "ubocli/drovan/transport/jov_device_commands.h"

#include <cstring>

#include "ubocli/drovan/transport/event_records.h"
#include "ubocli/drovan/transport/request_header.h"
#include "ubocli/drovan/transport/wire.h"

namespace ubo::drovan {

using header::kBoth;
using header::kIn;
using header::kOut;

namespace {
// Operation codes.
constexpr uint8_t kOpTestUnitReady = 0x00;
constexpr uint8_t kOpInquiry = 0x12;
constexpr uint8_t kOpRead10 = 0x28;
constexpr uint8_t kOpWrite10 = 0x2A;
constexpr uint8_t kOpWriteBuffer = 0x3B;
constexpr uint8_t kOpReadBuffer = 0x3C;
constexpr uint8_t kOpGetEvents = 0x4D;
constexpr int kBlock = 512;
// SAF-TE buffers.
constexpr uint8_t kSafteConfigBuffer = 0, kSafteStatusBuffer = 1, kSafteSlotBuffer = 4;
constexpr int kSafteConfigLength = 64;
constexpr uint8_t kSafteSlotOperation = 0x12;
constexpr uint8_t kSafteIdentifyOn = 4;

// Sense key and code pairs after which retrying TEST UNIT READY is useless.
struct NotReady {
    uint8_t key, code;
};
constexpr NotReady kFinalNotReady[] = {{5, 0x25}, {2, 0x05}, {2, 0x3A}, {2, 0x04}};

// Header direction of each pass-through type; types 3 and 4 want sense.
uint8_t passthroughDirection(int type) {
    switch (type) {
        case 1:
        case 3:
            return kOut;
        case 2:
            return kBoth;
        default:
            return kIn;
    }
}
}  // namespace

JovInquiry::JovInquiry(int nodeKey, const DevicePath& path, int allocationLength, int lun)
    : LinuxJovennaCommand(nodeKey, path, allocationLength),
      allocationLength_(allocationLength),
      lun_(lun) {
    build(kIn, getDataInLength(), 6);
    cdb()[0] = kOpInquiry;
    // The LUN goes in the top three bits of CDB byte 1, so lun 1 gives 0x20.
    cdb()[1] = static_cast<uint8_t>(lun_ << 5);
    // The allocation length fits in one byte, so a value above 255 keeps only its low 8 bits.
    cdb()[4] = static_cast<uint8_t>(allocationLength_);
    send(trace_.name());
    // reply_ stays null on failure, and then every accessor in the header returns null.
    if (succeeded()) reply_ = getData();
}

JovReadDevice::JovReadDevice(int nodeKey, const DevicePath& path, uint32_t blockAddress)
    : LinuxJovennaCommand(nodeKey, path, kBlock) {
    build(kIn, getDataInLength(), 10);
    cdb()[0] = kOpRead10;
    // The block address goes big-endian into CDB bytes 2-5, and the transfer length of 1 means one
    // 512-byte block.
    wire::putBe32(cdb() + 2, blockAddress);
    setTransferLength(1);
    send(trace_.name());
}

JovWriteDevice::JovWriteDevice(int nodeKey, const DevicePath& path)
    : LinuxJovennaCommand(nodeKey, path, kBlock) {}

ReturnStructure JovWriteDevice::write(const uint8_t* data, uint32_t blockAddress) {
    build(kOut, getDataOutLength(), 10);
    cdb()[0] = kOpWrite10;
    // Clears bit 0 of CDB byte 1 and keeps the other bits.
    cdb()[1] &= 0xFE;
    wire::putBe32(cdb() + 2, blockAddress);
    setTransferLength(1);
    if (data) std::memcpy(getData(), data, kBlock);
    return send(trace_.name());
}

JovTestUnitReady::JovTestUnitReady(int nodeKey, const DevicePath& path)
    : LinuxJovennaCommand(nodeKey, path, kBlock) {
    // Whatever status it ends with says whether the unit is ready.
    statusIsAnswer();
    // attempts_ counts every TEST UNIT READY sent, so it ends between 1 and 5.
    for (attempts_ = 0; attempts_ < 5 && !done_;) {
        build(kOut, -1, 6);
        cdb()[0] = kOpTestUnitReady;
        send(trace_.name());
        ++attempts_;
        // Success sets both flags and ends the loop at once, so isReady() is true only here.
        if (succeeded()) {
            ready_ = done_ = 1;
            break;
        }
        // Any status other than CHECK CONDITION is retried without looking at the sense data.
        if (getStatus() != header::kStatusCheckCondition) continue;
        const uint8_t* sense = getHeader() + header::kSense;
        // The sense key is the low nibble of sense byte 2 and the code is byte 12. A match with a
        // table pair, such as key 2 with code 0x3A, sets done_ while ready_ stays 0, so the loop
        // stops and isReady() is false.
        for (const NotReady& n : kFinalNotReady)
            if ((sense[2] & 0x0F) == n.key && sense[12] == n.code) done_ = 1;
    }
}

JovSCSIPassthrough::JovSCSIPassthrough(int nodeKey, const DevicePath& path, ScsiRequest* request)
    : LinuxJovennaCommand(nodeKey, path, request->getTransferLength()), request_(request) {}

ReturnStructure JovSCSIPassthrough::send() {
    ByteBuffer& block = request_->getCommandBlock();
    // The length check comes before build(), so a refused request leaves the buffer and header as
    // they were.
    if (block.getLength() > header::kCdbMax) {
        result_ = ReturnStructure(kRcCheckFailed);
        return result_;
    }
    const int type = request_->getType();
    const uint8_t direction = passthroughDirection(type);
    const int length = request_->getTransferLength();
    build(getPath(), direction, length, block.getLength(), header::kTimeoutShort);
    if (block.getLength() > 0)
        std::memcpy(cdb(), block.getData(), static_cast<size_t>(block.getLength()));
    // Outgoing data is copied only for the directions that send it, and only up to the request's
    // data-out length.
    if (direction == kOut || direction == kBoth) {
        ByteBuffer& out = request_->getDataOut();
        if (out.getLength() > 0)
            std::memcpy(getData(), out.getData(), static_cast<size_t>(out.getLength()));
    }
    LinuxJovennaCommand::send(trace_.name());
    // Reply data goes back to the caller only after a successful send. The copy uses the length of
    // the caller's data-in buffer, not the transfer length.
    if (succeeded() && (direction == kIn || direction == kBoth)) {
        ByteBuffer& in = request_->getDataIn();
        if (in.getLength() > 0)
            std::memcpy(in.getData(), getData(), static_cast<size_t>(in.getLength()));
    }
    // Sense is copied for the two sense types whether the send succeeded or not, always as 32
    // bytes from the header's sense field.
    if (type == ScsiRequest::kDataOutSense || type == ScsiRequest::kDataInSense)
        request_->setSense(ByteBuffer(32, getHeader() + header::kSense));
    return result_;
}

JovSafteCommand::JovSafteCommand(int nodeKey, const DevicePath& path, int dataLength, bool readAll)
    : LinuxJovennaCommand(nodeKey, path, dataLength) {
    // Without readAll nothing is sent, and config_ and status_ stay null until getSafteConfig() or
    // getSafteStatus() creates them.
    if (!readAll) return;
    config_ = new SafteConfig;
    status_ = new SafteStatus;
    // Status is read only after a good configuration, because the status length comes from that
    // configuration.
    if (getSafteConfig().GetReturnCode() == kRcSuccess) getSafteStatus();
}

// This command owns config_ and status_, whether the constructor or a later read created them.
JovSafteCommand::~JovSafteCommand() {
    delete config_;
    delete status_;
}

ReturnStructure JovSafteCommand::buffer(uint8_t opcode, uint8_t bufferId, int length) {
    // The length must fit in the buffer after the header, from 0 up to getBufferLength() -
    // header::kSize.
    if (length < 0 || length > getBufferLength() - header::kSize) {
        result_ = ReturnStructure(kRcCheckFailed);
        return result_;
    }
    // The in and out lengths are both set to this request's length, so later sends on this object
    // use it too.
    setDataInLength(length);
    setDataOutLength(length);
    build(getPath(), opcode == kOpReadBuffer ? kIn : kOut, length, 10, header::kTimeoutShort);
    cdb()[0] = opcode;
    // Keeps the top five bits of CDB byte 1 and sets its low three bits to 1.
    cdb()[1] = static_cast<uint8_t>((cdb()[1] & 0xF8) | 1);
    cdb()[2] = bufferId;
    // Only one byte carries the length, so a length above 255 keeps only its low 8 bits.
    cdb()[8] = static_cast<uint8_t>(length);
    cdb()[9] = 0;
    return result_;
}

ReturnStructure JovSafteCommand::getSafteConfig() {
    if (buffer(kOpReadBuffer, kSafteConfigBuffer, kSafteConfigLength).GetReturnCode() ==
        kRcCheckFailed)
        return result_;
    send(trace_.name());
    if (succeeded()) {
        // Created here when the constructor was called without readAll.
        if (!config_) config_ = new SafteConfig;
        config_->fill(getData());
    }
    return result_;
}

ReturnStructure JovSafteCommand::getSafteStatus() {
    if (!config_) return result_ = ReturnStructure(kRcCheckFailed);
    // The status length is whatever the stored configuration gives, so getSafteConfig() must have
    // succeeded first.
    const int length = config_->getStatusLength();
    if (buffer(kOpReadBuffer, kSafteStatusBuffer, length).GetReturnCode() == kRcCheckFailed)
        return result_;
    send(trace_.name());
    if (succeeded()) {
        if (!status_) status_ = new SafteStatus;
        status_->fill(getData(), length, *config_);
    }
    return result_;
}

ReturnStructure JovSafteCommand::identify(bool on, int32_t deviceID) {
    // Without a good configuration and status there is no slot to name.
    if (!succeeded()) return result_;
    // The slot operation names the slot that holds the device.
    // Nothing is sent then, and the object keeps the result of its reads.
    const int32_t device = status_ ? status_->findSlot(deviceID) : kUnset;
    if (device == kUnset) return ReturnStructure(kRcCheckFailed);
    // build() inside buffer() clears the data area, so only the first three of the 64 bytes
    // written are non-zero.
    if (buffer(kOpWriteBuffer, 0, kSafteConfigLength).GetReturnCode() == kRcCheckFailed)
        return result_;
    getData()[0] = kSafteSlotOperation;
    getData()[1] = static_cast<uint8_t>(device);
    getData()[2] = on ? kSafteIdentifyOn : 0;
    return send(trace_.name());
}

ReturnStructure JovSafteCommand::writeSlotStatus(const uint8_t* data, int length) {
    if (buffer(kOpWriteBuffer, 0, length).GetReturnCode() == kRcCheckFailed) return result_;
    if (length > 0) std::memcpy(getData(), data, static_cast<size_t>(length));
    return send(trace_.name());
}

ReturnStructure JovSafteCommand::readSlotStatus() {
    if (!config_) return result_ = ReturnStructure(kRcCheckFailed);
    // Each slot has a 4-byte entry, so 8 slots read 32 bytes.
    const int length = 4 * config_->slotCount;
    if (buffer(kOpReadBuffer, kSafteSlotBuffer, length).GetReturnCode() == kRcCheckFailed)
        return result_;
    send(trace_.name());
    if (succeeded()) {
        uint32_t hash = 0;
        // Mixes byte 3 of each slot entry: hash = 101 × hash + byte. With two slots holding 5 and
        // 7 this gives 101 × 5 + 7 = 512. The unsigned value wraps on overflow before the cast.
        for (int i = 0; i < config_->slotCount; ++i) hash = 101 * hash + getData()[4 * i + 3];
        // slotHash_ changes only after a successful read, so getSlotHash() keeps the last good
        // value.
        slotHash_ = static_cast<int32_t>(hash);
    }
    return result_;
}

JovGetEvents::JovGetEvents(int nodeKey, const DevicePath& path)
    : LinuxJovennaCommand(nodeKey, path, kEventListSize) {
    // Sends to the command's path with a 0 appended, not to the path itself.
    build(appendPath(path, DevicePath{0}), kIn, getDataInLength(), 12);
    cdb()[0] = kOpGetEvents;
    cdb()[1] = 0;
    setTransferLength(static_cast<uint16_t>(getDataInLength()));
    send(trace_.name());
}

int JovGetEvents::getCount() {
    return succeeded() ? eventListCount(getData()) : 0;
}

void JovGetEvents::getEvent(int index, uint8_t* entry) {
    if (!succeeded()) {
        // After a failed send the caller's entry comes back as zeros instead of as stale bytes.
        std::memset(entry, 0, kEventEntrySize);
        return;
    }
    eventEntryFromList(getData(), index, entry);
}

bool JovGetEvents::isValid(int index) {
    if (index < 0 || index >= getCount()) return false;
    // A record sits at kEventListFirst + kEventRecordSize × index in the data area; any index
    // outside the count is reported invalid without reading.
    return eventRecordValid(getData() + kEventListFirst + kEventRecordSize * index);
}

}  // namespace ubo::drovan
