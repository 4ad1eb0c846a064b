/*
 * Turns one adapter configuration page into a SATA or parallel SCSI channel node and hangs the
 * controller's listed devices under it. The channel's path is the adapter's path with the page's
 * path appended. The physical-device page read for that path yields one definition per device, and
 * buildChannelDevice turns each into a node by its peripheral type. The SATA build also sets the
 * adapter's highest-id limit; the SCSI build sets the adapter's speed feature flags. A channel is
 * returned even when its device page cannot be read, and then has no children.
 */
#include "ubocli/drovan/library/quon_channels.h"

#include <cstdio>
#include <memory>

#include "ubocli/drovan/library/quon_adapter.h"
#include "ubocli/drovan/library/quon_devices.h"
#include "ubocli/drovan/library/quon_enclosure.h"
#include "ubocli/drovan/library/quon_hard_drive.h"
#include "ubocli/drovan/model/debug_flag.h"
#include "ubocli/drovan/transport/jov_config_commands.h"

namespace ubo::drovan {

namespace {

// SCSI peripheral device types of a device definition.
constexpr uint16_t kDisk = 0, kTape = 1, kProcessor = 3, kCdrom = 5, kNoDevice = 7;
// Transfer speed every SATA channel is built with; setTransferSpeed does not change it.
constexpr int32_t kSataSpeed = 300;
constexpr int32_t kInitiatorID = 7;
// Transfer speeds of a parallel SCSI channel.
constexpr int32_t kUltra160 = 6, kUltra320 = 7;
// Limit selector that buildSATAChannel sets from the page's highest SATA id.
constexpr int32_t kLimitMaxID = 5;

// The channel's number is the byte of the combined path right behind its
// used part, which the controller fills in.
int32_t channelNumber(const DevicePath& channelPath) {
    // A full path has no byte behind it, so its channel is 0; with count 3 the number is path[3].
    return channelPath.count < DevicePath::kMaxBytes ? channelPath.path[channelPath.count] : 0;
}

}  // namespace

RaidObject* buildChannelDevice(const JovSCSIDeviceDef& def, QuonAdapter* adapter, Channel* channel,
                               const DevicePath& channelPath, bool* unknownType) {
    *unknownType = false;
    // Type 7 returns null without setting unknownType; any type not listed, such as 2, sets it.
    switch (def.getDeviceType()) {
        case kDisk:
            return QuonHardDrive::build(def, adapter, channel, channelPath);
        case kTape:
            return QuonTapeDrive::build(def, adapter, channel, channelPath);
        case kProcessor:
            return QuonEnclosure::build(def, adapter, channel, channelPath);
        case kCdrom:
            return QuonCDROMDrive::build(def, adapter, channel, channelPath);
        case kNoDevice:
            return nullptr;
        default:
            *unknownType = true;
            return nullptr;
    }
}

QuonSATAChannel::QuonSATAChannel(Adapter* adapter, int32_t channelID, int32_t transferSpeed,
                                 int32_t ports, const DevicePath& devicePath)
    : SATAChannel(adapter, channelID, transferSpeed, ports), devicePath_(devicePath) {
    trace(kTraceConstruct, "Constructing QuonSATAChannel\n");
}

QuonSATAChannel::~QuonSATAChannel() {
    trace(kTraceDestruct, "Destructing QuonSATAChannel\n");
}

// Reports the call on stderr and refuses, so a SATA channel's speed stays as built.
ReturnStructure QuonSATAChannel::setTransferSpeed(int32_t) {
    std::fputs("QuonSATAChannel::setTransferSpeed()\n", stderr);
    return ReturnStructure(kRcNotProvided);
}

QuonSATAChannel* QuonSATAChannel::buildSATAChannel(QuonAdapter* adapter,
                                                   const JovAdapterConfigPage& page) {
    const DevicePath path = appendPath(adapter->getDevicePath(), page.getPath());
    trace(kTraceBuild, "new QuonSATAChannel\n");
    auto* channel =
        new QuonSATAChannel(adapter, channelNumber(path), kSataSpeed, page.getSataPorts(), path);
    JovAdapterPhysDevicePage devices(adapter->getControllerID(), path);
    if (!devices.succeeded()) return channel;
    // The cast comes before the subtraction so that a reported 0 gives -1; a page reporting 8
    // gives a highest id of 7. It is set only after the device page was read.
    adapter->setLimit(kLimitMaxID, static_cast<int32_t>(page.getSataHighestIdPlusOne()) - 1);
    for (int i = 0; i < devices.getCount(); ++i) {
        // Each definition is owned here and deleted at the end of its iteration.
        std::unique_ptr<JovSCSIDeviceDef> def(devices.getDeviceDef(i));
        bool unknown = false;
        RaidObject* device = buildChannelDevice(*def, adapter, channel, path, &unknown);
        if (unknown)
            std::fprintf(stderr, "QuonSATAChannel:build, unknown type: %d\n", def->getDeviceType());
        // Type 7 and unknown types also reach the failure message, since their build returns null.
        if (device)
            channel->addChild(device);
        else
            std::fputs("QuonSATAChannel failed to build a device\n", stderr);
    }
    return channel;
}

QuonSCSIChannel::QuonSCSIChannel(Adapter* adapter, int32_t channelID, int32_t initiatorID,
                                 int32_t transferSpeed, const DevicePath& devicePath)
    : SCSIChannel(adapter, channelID, initiatorID, transferSpeed), devicePath_(devicePath) {
    trace(kTraceConstruct, "Constructing QuonSCSIChannel\n");
}

QuonSCSIChannel::~QuonSCSIChannel() {
    trace(kTraceDestruct, "Destructing QuonSCSIChannel\n");
}

QuonSCSIChannel* QuonSCSIChannel::buildSCSIChannel(QuonAdapter* adapter,
                                                   const JovAdapterConfigPage& page) {
    const DevicePath path = appendPath(adapter->getDevicePath(), page.getPath());
    int32_t speed = kUltra160;
    // Every SCSI channel sets the Ultra160 flag, and an Ultra320 page also sets Ultra320. The
    // flags sit on the adapter and are never cleared here, so one Ultra320 channel marks the whole
    // adapter.
    if (page.getScsiSpeed() == JovAdapterConfigPage::kSpeedUltra320) {
        speed = kUltra320;
        adapter->setFeature(QuonAdapterFeatures::kUltra320Scsi, 1);
    }
    adapter->setFeature(QuonAdapterFeatures::kUltra160Scsi, 1);
    trace(kTraceBuild, "new QuonSCSIChannel\n");
    auto* channel = new QuonSCSIChannel(adapter, channelNumber(path), kInitiatorID, speed, path);
    JovAdapterPhysDevicePage devices(adapter->getControllerID(), path);
    if (!devices.succeeded()) return channel;
    for (int i = 0; i < devices.getCount(); ++i) {
        std::unique_ptr<JovSCSIDeviceDef> def(devices.getDeviceDef(i));
        bool unknown = false;
        // Unlike the SATA build, unknown types and failed builds are dropped without a message.
        if (RaidObject* device = buildChannelDevice(*def, adapter, channel, path, &unknown))
            channel->addChild(device);
    }
    return channel;
}

}  // namespace ubo::drovan
