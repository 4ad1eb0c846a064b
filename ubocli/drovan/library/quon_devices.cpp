/*
 * Reads a device's INQUIRY texts and builds CD-ROM and tape nodes from a channel's device
 * definitions. readInquiry fills an InquiryTexts from the reply, and readIdentity adds serial and
 * FRU numbers for IBM devices. setRates turns the definition's rates into MB/s and speed codes,
 * and devicePathOf gives the device's path under its channel. buildRemovable chains these in that
 * order: no node is made when INQUIRY fails, and rates are set only once the node exists.
 */
#include "ubocli/drovan/library/quon_devices.h"

#include <cstring>

#include "ubocli/drovan/library/quon_adapter.h"
#include "ubocli/drovan/library/quon_hard_drive.h"
#include "ubocli/drovan/model/debug_flag.h"
#include "ubocli/drovan/transport/jov_device_commands.h"

namespace ubo::drovan {

namespace {

// INQUIRY length for CD-ROM and tape builds; it covers every field InquiryTexts takes, the SAF-TE
// marker at 44-49 included.
constexpr int kDeviceInquiryLength = 54;
constexpr int kIdentityInquiryLength = 164;
constexpr int kMarkerAt = 44;  // "SAF-TE" in an enclosure's reply

// A bounded copy of width bytes into a zero-filled field one byte longer.
template <size_t N>
void take(char (&field)[N], const uint8_t* from) {
    // The field is zeroed first so its last byte stays the terminator; vendor[9] gets 8 bytes. A
    // null source leaves the field empty, which also wipes a preset "none".
    std::memset(field, 0, N);
    if (from) std::memcpy(field, from, N - 1);
}

}  // namespace

bool readInquiry(int nodeKey, const DevicePath& path, int allocationLength, int lun,
                 InquiryTexts& out) {
    // The device's own answer that it is not there leaves it out.
    PresenceRead presence;
    JovInquiry inquiry(nodeKey, path, allocationLength, lun);
    if (!inquiry.succeeded()) return false;
    take(out.vendor, inquiry.getVendor());
    take(out.model, inquiry.getProduct());
    take(out.firmwareLevel, inquiry.getRevision());
    // The length test keeps the marker compare inside the reply: a length below 50 gives false
    // without reading.
    out.safte = allocationLength >= kMarkerAt + 6 &&
                std::memcmp(inquiry.getReply() + kMarkerAt, "SAF-TE", 6) == 0;
    return true;
}

void readIdentity(int nodeKey, const DevicePath& path, int lun, InquiryTexts& out) {
    // Only the first three characters count, so "IBM" followed by blanks or more letters
    // qualifies; any other vendor keeps "none".
    if (std::strncmp(out.vendor, "IBM", 3) != 0) return;
    // An identity the device does not give leaves the texts "none".
    DetailRead detail;
    JovInquiry identity(nodeKey, path, kIdentityInquiryLength, lun);
    if (!identity.succeeded()) return;
    // take copies 8 bytes of serial and 12 of FRU, the widths of their fields less the terminator.
    take(out.serialNumber, identity.getVendorSpecific());
    take(out.fruNumber, identity.getByte114());
}

void setRates(PhysicalDevice* device, const JovSCSIDeviceDef& def, Channel* channel) {
    // Both speed codes depend on the channel type as well as the rate; a QuonSATAChannel reports
    // type 1.
    const int32_t type = channel->getChannelType();
    const int32_t maxRate = QuonHardDrive::rateToMBps(def.getMaxRate(), def.getBusWidth());
    const int32_t rate = QuonHardDrive::rateToMBps(def.getNegotiatedRate(), def.getBusWidth());
    device->setMaxRate(maxRate);
    device->setNegotiatedRate(rate);
    device->setMaxSpeed(QuonHardDrive::speedCode(maxRate, type));
    device->setNegotiatedSpeed(QuonHardDrive::speedCode(rate, type));
}

DevicePath devicePathOf(const DevicePath& channelPath, const JovSCSIDeviceDef& def) {
    // Only the target's low byte is appended: target 0x105 gives byte 0x05, the same as target 5.
    return appendPath(channelPath, DevicePath{static_cast<uint8_t>(def.getTarget() & 0xFF)});
}

namespace {

// A CD-ROM or tape drive: INQUIRY, for a tape the identity page, then the
// node with its rates.
template <class Drive>
Drive* buildRemovable(const JovSCSIDeviceDef& def, QuonAdapter* adapter, Channel* channel,
                      const DevicePath& channelPath, bool identity, const char* traceLine) {
    const DevicePath path = devicePathOf(channelPath, def);
    InquiryTexts t;
    const int key = adapter->getControllerID();
    // A failed INQUIRY means no node, and buildChannelDevice passes the null on to the channel
    // build.
    if (!readInquiry(key, path, kDeviceInquiryLength, def.getLun(), t)) return nullptr;
    // The identity page is asked of logical unit 0, whatever the device's.
    if (identity) readIdentity(key, path, 0, t);
    trace(kTraceBuild, traceLine);
    // The node's device id is the full target, not the byte in its path.
    auto* drive = new Drive(adapter, channel, def.getTarget(), t.vendor, t.model, t.serialNumber,
                            t.firmwareLevel, t.fruNumber, path);
    setRates(drive, def, channel);
    return drive;
}

}  // namespace

QuonCDROMDrive::QuonCDROMDrive(Adapter* adapter, Channel* channel, int32_t deviceID,
                               const char* vendor, const char* model, const char* serialNumber,
                               const char* firmwareLevel, const char* fruNumber,
                               const DevicePath& path)
    : CDROMDrive(adapter, channel, deviceID, vendor, model, serialNumber, firmwareLevel, fruNumber),
      path_(path) {
    trace(kTraceConstruct, "Constructing QuonCDROMDrive\n");
}

QuonCDROMDrive::~QuonCDROMDrive() {
    trace(kTraceDestruct, "Destructing QuonCDROMDrive\n");
}

QuonCDROMDrive* QuonCDROMDrive::build(const JovSCSIDeviceDef& def, QuonAdapter* adapter,
                                      Channel* channel, const DevicePath& channelPath) {
    // No identity page, so a CD-ROM's serial and FRU numbers stay "none".
    return buildRemovable<QuonCDROMDrive>(def, adapter, channel, channelPath, false,
                                          "new QuonCDROMDrive\n");
}

QuonTapeDrive::QuonTapeDrive(Adapter* adapter, Channel* channel, int32_t deviceID,
                             const char* vendor, const char* model, const char* serialNumber,
                             const char* firmwareLevel, const char* fruNumber,
                             const DevicePath& path)
    : TapeDrive(adapter, channel, deviceID, vendor, model, serialNumber, firmwareLevel, fruNumber),
      path_(path) {
    trace(kTraceConstruct, "Constructing QuonTapeDrive\n");
}

QuonTapeDrive::~QuonTapeDrive() {
    trace(kTraceDestruct, "Destructing QuonTapeDrive\n");
}

QuonTapeDrive* QuonTapeDrive::build(const JovSCSIDeviceDef& def, QuonAdapter* adapter,
                                    Channel* channel, const DevicePath& channelPath) {
    // Tapes ask for the identity page, so an IBM tape gets its serial and FRU numbers.
    return buildRemovable<QuonTapeDrive>(def, adapter, channel, channelPath, true,
                                         "new QuonTapeDrive\n");
}

}  // namespace ubo::drovan
