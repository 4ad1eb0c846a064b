/*
 * Builds and sends the Drovan requests that read the controller's pages, device metadata and disk
 * info, and that define logical devices, arrays and spares. Each class passes its data size to
 * LinuxJovennaCommand, fills the request header and command block through build(), cdb() and
 * setTransferLength(), puts any outgoing payload into getData(), and sends with its trace name.
 * The page readers send from their constructors and keep page_, a pointer into the command's own
 * buffer that stays null when the read fails. The define, spare and metadata-write commands send
 * only when their send or write method is called.
 */
#include "ubocli/drovan/transport/jov_config_commands.h"

#include <cstring>

#include "ubocli/drovan/transport/request_header.h"
#include "ubocli/drovan/transport/wire.h"

namespace ubo::drovan {

using header::kBoth;
using header::kIn;
using header::kOut;

namespace {
// Operation codes.
constexpr uint8_t kOpPage = 0x5A;
constexpr uint8_t kOpReadDeviceMeta = 0x98;
constexpr uint8_t kOpWriteMeta = 0x99;
constexpr uint8_t kOpGetDiskInfo = 0xEE;
constexpr uint8_t kOpDefineLogical = 0x55;
constexpr uint8_t kOpDefineArray = 0xBC;
constexpr uint8_t kOpSpare = 0xBD;  // byte 1: 0 change drive, 1 create, 2 delete spare
// Page selectors (byte 2 of 0x5A).
constexpr uint8_t kPageConfig = 0, kPageArrayMeta = 1, kPagePhysDevices = 1,
                  kPageControllerFunc = 3, kPageTrueId = 0x0B;
}  // namespace

// Lays out 60 bytes: the path in bytes 0-51, then firstBlock at 52 and lastBlock at 56.
void MemberExtent::toBytes(uint8_t* out) const {
    path.toBytes(out);
    wire::put32(out + 52, firstBlock);
    wire::put32(out + 56, lastBlock);
}

// Clears all 244 bytes, puts the count in bytes 0-1, then writes all four extents from byte 4, 60
// bytes apart (4 + 4 × 60 = 244), so member 2 starts at 124. Extents past memberCount are still
// written from whatever those members hold.
void ArrayDefinition::toBytes(uint8_t* out) const {
    std::memset(out, 0, kSize);
    wire::put16(out, memberCount);
    for (int i = 0; i < 4; ++i) members[i].toBytes(out + 4 + MemberExtent::kSize * i);
}

JovControllerConfig::JovControllerConfig(int nodeKey, const DevicePath& path)
    : LinuxJovennaCommand(nodeKey, path, kPageDataSize) {
    // The list is read once here; getCount() and getPage() only look at page_ afterwards.
    page_ = readPage(kOpPage, kPageConfig, trace_.name());
}

int JovControllerConfig::getCount() const {
    // The entry count is the first two bytes of the page, clamped by clampConfigCount; a failed
    // read gives 0.
    return page_ ? clampConfigCount(wire::le16(page_)) : 0;
}

JovConfigPage* JovControllerConfig::getPage(int index) const {
    if (index < 0 || index >= getCount()) return nullptr;
    // Entry index starts at kConfigListFirst + kConfigEntrySize × index inside this command's
    // buffer. The caller deletes the reader.
    return new JovConfigPage(page_ + kConfigListFirst + kConfigEntrySize * index);
}

JovControllerFuncPage::JovControllerFuncPage(int nodeKey, const DevicePath& path)
    : LinuxJovennaCommand(nodeKey, path, kPageDataSize) {
    page_ = readPage(kOpPage, kPageControllerFunc, trace_.name());
}

JovDeviceFuncPage::JovDeviceFuncPage(int nodeKey, const DevicePath& path)
    : LinuxJovennaCommand(nodeKey, path, kPageDataSize) {
    // Reads with the same selector as JovControllerConfig, so both read the same page.
    page_ = readPage(kOpPage, kPageConfig, trace_.name());
}

JovAdapterPhysDevicePage::JovAdapterPhysDevicePage(int nodeKey, const DevicePath& path)
    : LinuxJovennaCommand(nodeKey, path, kPageDataSize) {
    page_ = readPage(kOpPage, kPagePhysDevices, trace_.name());
}

int JovAdapterPhysDevicePage::getCount() const {
    return page_ ? clampDeviceCount(wire::le16(page_)) : 0;
}

JovSCSIDeviceDef* JovAdapterPhysDevicePage::getDeviceDef(int index) const {
    if (index < 0 || index >= getCount()) return nullptr;
    // The count check above also covers a failed read, because getCount() is then 0 and no index
    // passes.
    return new JovSCSIDeviceDef(page_ + kDeviceListFirst + kDeviceDefSize * index);
}

JovGetTrueID::JovGetTrueID(int nodeKey, const DevicePath& path, const DevicePath& queried)
    : LinuxJovennaCommand(nodeKey, path, kPageDataSize), queried_(queried) {
    // A two-way request: the queried path goes out in the data area and the reply comes back in
    // the same area.
    build(kBoth, getDataOutLength(), 10);
    cdb()[0] = kOpPage;
    cdb()[2] = kPageTrueId;
    setTransferLength(static_cast<uint16_t>(getDataInLength()));
    // The queried path fills the first 52 data bytes, and the reply byte read by getResultByte()
    // comes at offset 52, right after it.
    queried_.toBytes(getData());
    send(trace_.name());
}

uint8_t JovGetTrueID::getResultByte() {
    return getData()[52];
}

JovGetDiskInfo::JovGetDiskInfo(int nodeKey, const DevicePath& path)
    : LinuxJovennaCommand(nodeKey, path, 32) {
    build(kIn, getDataInLength(), 12);
    cdb()[0] = kOpGetDiskInfo;
    setTransferLength(32);
    send(trace_.name());
    // info_ is copied only on success, so a failed command leaves it all zeros.
    if (succeeded()) std::memcpy(info_.data(), getData(), info_.size());
}

JovReadMetaData::JovReadMetaData(int nodeKey, const DevicePath& path)
    : LinuxJovennaCommand(nodeKey, path, kMetaDataSize) {}

ReturnStructure JovReadMetaData::read(uint8_t opcode, JovMetaData& out) {
    // Both sources share the array-metadata selector in CDB byte 2; only the opcode differs:
    // kOpPage for readFromArray() and kOpReadDeviceMeta for readFromDevice().
    readPage(opcode, kPageArrayMeta, trace_.name());
    // out is filled only on success; after a failure it is left as the caller passed it.
    if (succeeded()) out.load(getData());
    return result_;
}

ReturnStructure JovReadMetaData::readFromArray(JovMetaData& out) {
    return read(kOpPage, out);
}
ReturnStructure JovReadMetaData::readFromDevice(JovMetaData& out) {
    return read(kOpReadDeviceMeta, out);
}

JovWriteMetaData::JovWriteMetaData(int nodeKey, const DevicePath& path)
    : LinuxJovennaCommand(nodeKey, path, 512) {}

ReturnStructure JovWriteMetaData::writeToDevice(const JovMetaData& m) {
    build(kOut, getDataOutLength(), 10);
    cdb()[0] = kOpWriteMeta;
    // One more than the area: the drivers have always been sent 513 here.
    setTransferLength(static_cast<uint16_t>(getDataOutLength() + 1));
    m.copyTo(getData());
    return send(trace_.name());
}

JovDefineLogicalDevice::JovDefineLogicalDevice(int nodeKey, const DevicePath& path)
    : LinuxJovennaCommand(nodeKey, path, kMetaDataSize) {}

ReturnStructure JovDefineLogicalDevice::send(const JovMetaData& m) {
    // Two-way: the metadata goes out and the controller's reply overwrites it in place in the same
    // data area.
    build(kBoth, getDataOutLength(), 10);
    cdb()[0] = kOpDefineLogical;
    setTransferLength(static_cast<uint16_t>(getDataInLength()));
    m.copyTo(getData());
    return LinuxJovennaCommand::send(trace_.name());
}

DevicePath JovDefineLogicalDevice::getNewPath() {
    // Reads the data area as it is, so the path is the new device's only after a successful
    // send(); before that it is the outgoing metadata.
    return DevicePath::fromBytes(getData());
}

JovDefineArray::JovDefineArray(int nodeKey, const DevicePath& path)
    : LinuxJovennaCommand(nodeKey, path, ArrayDefinition::kSize) {}

ReturnStructure JovDefineArray::send(ArrayDefinition definition) {
    // No setTransferLength() call here, so CDB bytes 7-8 stay as build cleared them; only the
    // header's data length carries the 244-byte size.
    build(kOut, getDataOutLength(), 10);
    cdb()[0] = kOpDefineArray;
    // definition is taken by value, and toBytes() writes all 244 bytes of the data area.
    definition.toBytes(getData());
    return LinuxJovennaCommand::send(trace_.name());
}

JovCreateSpare::JovCreateSpare(int nodeKey, const DevicePath& path)
    : LinuxJovennaCommand(nodeKey, path, kMetaDataSize) {}

ReturnStructure JovCreateSpare::send(const JovMetaData& m) {
    build(kOut, getDataOutLength(), 12);
    cdb()[0] = kOpSpare;
    cdb()[1] = 1;
    setTransferLength(static_cast<uint16_t>(getDataInLength()));
    m.copyTo(getData());
    return LinuxJovennaCommand::send(trace_.name());
}

JovDeleteSpare::JovDeleteSpare(int nodeKey, const DevicePath& path)
    : LinuxJovennaCommand(nodeKey, path, kMetaDataSize) {}

ReturnStructure JovDeleteSpare::send() {
    // A data length of -1 makes build() leave the segment count and data length unset, so the
    // request carries no data; the spare is named only by the command's path.
    build(kOut, -1, 12);
    cdb()[0] = kOpSpare;
    cdb()[1] = 2;
    return LinuxJovennaCommand::send(trace_.name());
}

JovChangeDrive::JovChangeDrive(int nodeKey, const DevicePath& path)
    : LinuxJovennaCommand(nodeKey, path, MemberExtent::kSize) {}

ReturnStructure JovChangeDrive::send(const MemberExtent& replacement) {
    build(kOut, getDataOutLength(), 12);
    cdb()[0] = kOpSpare;
    // CDB byte 1 picks the spare operation: 0 here, 1 in JovCreateSpare and 2 in JovDeleteSpare.
    cdb()[1] = 0;
    setTransferLength(static_cast<uint16_t>(getDataInLength()));
    replacement.toBytes(getData());
    return LinuxJovennaCommand::send(trace_.name());
}

}  // namespace ubo::drovan
