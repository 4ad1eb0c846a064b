// The channels of a Drovan adapter, each built from an adapter page, with
// the devices the controller lists on it.
#pragma once

#include "ubocli/drovan/model/channel.h"
#include "ubocli/drovan/transport/config_pages.h"
#include "ubocli/drovan/transport/device_path.h"

namespace ubo::drovan {

class QuonAdapter;

class QuonSATAChannel : public SATAChannel {
  public:
    QuonSATAChannel(Adapter* adapter, int32_t channelID, int32_t transferSpeed, int32_t ports,
                    const DevicePath& devicePath);
    ~QuonSATAChannel() override;
    DROVAN_NODE_NAMES("QuonSATAChannel", "Channel", SATAChannel)
    int32_t getChannelType() override { return 1; }
    ReturnStructure setTransferSpeed(int32_t) override;
    DevicePath getDevicePath() const { return devicePath_; }

    static QuonSATAChannel* buildSATAChannel(QuonAdapter* adapter,
                                             const JovAdapterConfigPage& page);

  private:
    DevicePath devicePath_;
};

class QuonSCSIChannel : public SCSIChannel {
  public:
    QuonSCSIChannel(Adapter* adapter, int32_t channelID, int32_t initiatorID, int32_t transferSpeed,
                    const DevicePath& devicePath);
    ~QuonSCSIChannel() override;
    DROVAN_NODE_NAMES("QuonSCSIChannel", "Channel", SCSIChannel)
    DevicePath getDevicePath() const { return devicePath_; }

    static QuonSCSIChannel* buildSCSIChannel(QuonAdapter* adapter,
                                             const JovAdapterConfigPage& page);

  private:
    DevicePath devicePath_;
};

// The node for one device definition of a channel's device list, by its
// SCSI peripheral type; null for other types and for devices whose build
// fails. unknownType is set for a type no build exists for (7 excepted).
RaidObject* buildChannelDevice(const JovSCSIDeviceDef& def, QuonAdapter* adapter, Channel* channel,
                               const DevicePath& channelPath, bool* unknownType);

}  // namespace ubo::drovan
