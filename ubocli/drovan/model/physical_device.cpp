/*
 * Implements the device nodes that sit on a channel. The base constructor stores the links and
 * numbers and passes each of the five texts through copyText32. Each subclass fixes the device
 * type, and CD-ROM and tape drives also fix the state to kStatePresent. Each subclass's
 * writeAttributes first writes its base's attributes. Enclosure owns its SAF-TE configuration and
 * status objects, freeing them when they are replaced and on destruction.
 */
#include "ubocli/drovan/model/physical_device.h"

#include "ubocli/drovan/model/debug_flag.h"
#include "ubocli/drovan/model/writer.h"

namespace ubo::drovan {

// SCSI peripheral device types.
constexpr int32_t kTypeDisk = 0, kTypeTape = 1, kTypeEnclosure = 3, kTypeCdrom = 5;
// Used for the drive types whose constructor takes no state argument.
constexpr int32_t kStatePresent = 3;

PhysicalDevice::PhysicalDevice(Adapter* adapter, Channel* channel, int32_t deviceID,
                               int32_t deviceType, const char* vendor, const char* model,
                               const char* serialNumber, const char* firmwareLevel, int32_t state,
                               const char* fruNumber)
    : adapter_(adapter),
      channel_(channel),
      deviceID_(deviceID),
      deviceType_(deviceType),
      state_(state) {
    // Each text goes through copyText32 into a 32-byte array of this node.
    copyText32(vendor_, vendor);
    copyText32(model_, model);
    copyText32(serialNumber_, serialNumber);
    copyText32(firmwareLevel_, firmwareLevel);
    copyText32(fruNumber_, fruNumber);
    trace(kTraceConstruct, "Constructing Physical Device\n");
}
PhysicalDevice::~PhysicalDevice() {
    trace(kTraceDestruct, "Destructing PhysicalDevice\n");
}

// Needs both an adapter and a channel. The channel number is read from the channel node at each
// call, so renumbering the channel changes what this device matches. Array and logical drive must
// be kUnset, as in the lookup that getPhysicalDevices makes.
bool PhysicalDevice::matches(const Addr& a) const {
    return adapter_ && channel_ && a.getAdapterID() == adapter_->getControllerID() &&
           a.getArrayID() == kUnset && a.getLogicalDriveID() == kUnset &&
           a.getChannelID() == channel_->getChannelID() && a.getDeviceID() == deviceID_;
}

void PhysicalDevice::writeAttributes(Writer& w) {
    RaidObject::writeAttributes(w);
    w.attrLong("deviceID", deviceID_);
    w.attrLong("deviceType", deviceType_);
    w.attrText7("vendor", vendor_);
    w.attrText7("model", model_);
    w.attrText7("serialNumber", serialNumber_);
    w.attrText7("firmwareLevel", firmwareLevel_);
    w.attrText7("fruNumber", fruNumber_);
    w.attrLong("state", state_);
    // maxSpeed and negotiatedSpeed are written, but maxRate and negotiatedRate are not; both
    // speeds start as kUnset.
    w.attrLong("maxSpeed", maxSpeed_);
    w.attrLong("negotiatedSpeed", negotiatedSpeed_);
}

// Passes kTypeDisk as the type, so a hard drive's type is fixed by its class, while its state
// comes from the caller.
HardDrive::HardDrive(Adapter* adapter, Channel* channel, int32_t deviceID, int32_t size,
                     int32_t state, const char* vendor, const char* model, const char* serialNumber,
                     const char* firmwareLevel, bool pfaError, int32_t writeCacheEnable,
                     bool writeCacheEnableSupported, bool selfTestSupported, bool OSPartition,
                     const char* fruNumber, bool pfaSupported)
    : PhysicalDevice(adapter, channel, deviceID, kTypeDisk, vendor, model, serialNumber,
                     firmwareLevel, state, fruNumber),
      size_(size),
      pfaError_(pfaError),
      writeCacheEnable_(writeCacheEnable),
      writeCacheEnableSupported_(writeCacheEnableSupported),
      selfTestSupported_(selfTestSupported),
      OSPartition_(OSPartition),
      pfaSupported_(pfaSupported) {
    trace(kTraceConstruct, "Constructing HardDrive\n");
}
HardDrive::~HardDrive() {
    trace(kTraceDestruct, "Destructing HardDrive\n");
}

void HardDrive::writeAttributes(Writer& w) {
    PhysicalDevice::writeAttributes(w);
    w.attrLong("size", size_);
    w.attrBool("pfaError", pfaError_);
    w.attrBool("pfaSupported", pfaSupported_);
    w.attrLong("writeCacheEnable", writeCacheEnable_);
    w.attrBool("writeCacheEnableSupported", writeCacheEnableSupported_);
    w.attrBool("selfTestSupported", selfTestSupported_);
    w.attrBool("OSPartition", OSPartition_);
}

// Unlike the other device constructors, this one and the tape one print nothing under the
// construct bit.
CDROMDrive::CDROMDrive(Adapter* adapter, Channel* channel, int32_t deviceID, const char* vendor,
                       const char* model, const char* serialNumber, const char* firmwareLevel,
                       const char* fruNumber)
    : PhysicalDevice(adapter, channel, deviceID, kTypeCdrom, vendor, model, serialNumber,
                     firmwareLevel, kStatePresent, fruNumber) {}

TapeDrive::TapeDrive(Adapter* adapter, Channel* channel, int32_t deviceID, const char* vendor,
                     const char* model, const char* serialNumber, const char* firmwareLevel,
                     const char* fruNumber)
    : PhysicalDevice(adapter, channel, deviceID, kTypeTape, vendor, model, serialNumber,
                     firmwareLevel, kStatePresent, fruNumber) {}

Enclosure::Enclosure(Adapter* adapter, Channel* channel, int32_t deviceID, const char* vendor,
                     const char* model, const char* serialNumber, const char* firmwareLevel,
                     int32_t state, const char* fruNumber)
    : PhysicalDevice(adapter, channel, deviceID, kTypeEnclosure, vendor, model, serialNumber,
                     firmwareLevel, state, fruNumber) {
    trace(kTraceConstruct, "Constructing Enclosure\n");
}

// Either pointer may be null; deleting null does nothing.
Enclosure::~Enclosure() {
    delete safteConfig_;
    delete safteStatus_;
    trace(kTraceDestruct, "Destructing Enclosure\n");
}

void Enclosure::writeAttributes(Writer& w) {
    PhysicalDevice::writeAttributes(w);
    // Only the validity flag is written; the configuration and status objects are not.
    w.attrBool("safteDataValid", safteDataValid_);
}

void Enclosure::setSafteConfig(SafteConfig* c) {
    // The guard keeps a repeated set of the same pointer from deleting the object it installs.
    // Passing null deletes the current object and leaves none. Example: setting config A and then
    // B deletes A, and setting B again keeps B.
    if (c != safteConfig_) delete safteConfig_;
    safteConfig_ = c;
}

void Enclosure::setSafteStatus(SafteStatus* s) {
    if (s != safteStatus_) delete safteStatus_;
    safteStatus_ = s;
}

}  // namespace ubo::drovan
