/*
 * Builds the channel nodes of the object tree and writes their attributes. Each writeAttributes
 * calls its base first, so a SATA or SCSI channel emits the RaidObject attributes, then channelID,
 * then its type text and its own fields. Constructors and destructors only store fields and print
 * a trace line under the construct or destruct bit.
 */
#include "ubocli/drovan/model/channel.h"

#include "ubocli/drovan/model/debug_flag.h"
#include "ubocli/drovan/model/writer.h"

namespace ubo::drovan {

Channel::Channel(Adapter* adapter, int32_t channelID) : adapter_(adapter), channelID_(channelID) {
    trace(kTraceConstruct, "Constructing Channel\n");
}
Channel::~Channel() {
    trace(kTraceDestruct, "Destructing Channel\n");
}

// True only for an address that names this adapter's controller and this channel number, with
// array, logical drive and device all kUnset. A channel with no adapter never matches. For
// example, an address with this controller and channel 1 but device 0 is rejected, because it
// names a device on the channel rather than the channel itself.
bool Channel::matches(const Addr& a) const {
    return adapter_ && a.getAdapterID() == adapter_->getControllerID() &&
           a.getArrayID() == kUnset && a.getLogicalDriveID() == kUnset &&
           a.getChannelID() == channelID_ && a.getDeviceID() == kUnset;
}

void Channel::writeAttributes(Writer& w) {
    RaidObject::writeAttributes(w);
    w.attrLong("channelID", channelID_);
}

SATAChannel::SATAChannel(Adapter* adapter, int32_t channelID, int32_t transferSpeed, int32_t ports)
    : Channel(adapter, channelID), transferSpeed_(transferSpeed), ports_(ports) {
    trace(kTraceConstruct, "Constructing SATAChannel\n");
}
SATAChannel::~SATAChannel() {
    trace(kTraceDestruct, "Destructing SATAChannel\n");
}
void SATAChannel::writeAttributes(Writer& w) {
    Channel::writeAttributes(w);
    w.attrText("type", "sata");
    w.attrLong("transferSpeed", transferSpeed_);
    w.attrLong("ports", ports_);
}

SCSIChannel::SCSIChannel(Adapter* adapter, int32_t channelID, int32_t initiatorID,
                         int32_t transferSpeed)
    : Channel(adapter, channelID), initiatorID_(initiatorID), transferSpeed_(transferSpeed) {
    trace(kTraceConstruct, "Constructing SCSIChannel\n");
}
SCSIChannel::~SCSIChannel() {
    trace(kTraceDestruct, "Destructing SCSIChannel\n");
}
void SCSIChannel::writeAttributes(Writer& w) {
    Channel::writeAttributes(w);
    // transferSpeed is written even when it still holds kUnset, as it does in a default-built
    // channel.
    w.attrText("type", "scsi");
    w.attrLong("initiatorID", initiatorID_);
    w.attrLong("transferSpeed", transferSpeed_);
}

}  // namespace ubo::drovan
