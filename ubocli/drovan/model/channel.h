// A channel of an adapter, parallel SCSI or SATA.
#pragma once

#include "ubocli/drovan/model/adapter.h"

namespace ubo::drovan {

// Base node for an adapter's channel. It holds only the adapter pointer and channel number that
// matches compares against an address.
class Channel : public RaidObject {
  public:
    // Both arguments have defaults, so the subclasses' defaulted constructors build a channel with
    // no adapter and channel 0. Such a channel matches no address until setAdapter is called.
    Channel(Adapter* adapter = nullptr, int32_t channelID = 0);
    ~Channel() override;
    DROVAN_NODE_NAMES("Channel", "Channel", RaidObject)
    bool matches(const Addr& a) const override;
    void writeAttributes(Writer& w) override;
    // 0 parallel SCSI, 1 SATA.
    virtual int32_t getChannelType() { return 0; }

    Adapter* getAdapter() const { return adapter_; }
    void setAdapter(Adapter* a) { adapter_ = a; }
    int32_t getChannelID() const { return channelID_; }
    // Changing the number changes which address matches accepts and where the channel sorts in a
    // filtered collection.
    void setChannelID(int32_t v) { channelID_ = v; }

  private:
    Adapter* adapter_;
    int32_t channelID_;
};

class SATAChannel : public Channel {
  public:
    SATAChannel() = default;
    SATAChannel(Adapter* adapter, int32_t channelID, int32_t transferSpeed, int32_t ports);
    ~SATAChannel() override;
    DROVAN_NODE_NAMES("SATAChannel", "Channel", Channel)
    void writeAttributes(Writer& w) override;
    // Virtual hook for changing the speed on the controller. This class answers kRcNotProvided,
    // while setTransferSpeedValue only stores the field.
    virtual ReturnStructure setTransferSpeed(int32_t) { return ReturnStructure(kRcNotProvided); }

    int32_t getTransferSpeed() const { return transferSpeed_; }
    void setTransferSpeedValue(int32_t v) { transferSpeed_ = v; }
    int32_t getPorts() const { return ports_; }
    void setPorts(int32_t v) { ports_ = v; }

  private:
    // Stays kUnset until it is set, and is written as is.
    int32_t transferSpeed_ = kUnset;
    int32_t ports_ = 0;
};

class SCSIChannel : public Channel {
  public:
    SCSIChannel() = default;
    SCSIChannel(Adapter* adapter, int32_t channelID, int32_t initiatorID, int32_t transferSpeed);
    ~SCSIChannel() override;
    DROVAN_NODE_NAMES("SCSIChannel", "Channel", Channel)
    void writeAttributes(Writer& w) override;

    int32_t getInitiatorID() const { return initiatorID_; }
    void setInitiatorID(int32_t v) { initiatorID_ = v; }
    int32_t getTransferSpeed() const { return transferSpeed_; }
    void setTransferSpeedValue(int32_t v) { transferSpeed_ = v; }

  private:
    int32_t initiatorID_ = 0;
    int32_t transferSpeed_ = kUnset;
};

}  // namespace ubo::drovan
