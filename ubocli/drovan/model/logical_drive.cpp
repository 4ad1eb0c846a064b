/*
 * Implements the logical-drive and chunk nodes. Constructors store their arguments,
 * writeAttributes emits the RaidObject attributes and then each field, and matches tests an
 * address. getPhysicalDevices ties these together: it collects the Chunk nodes under a drive and
 * asks the adapter for the device each one names.
 */
#include "ubocli/drovan/model/logical_drive.h"

#include "ubocli/drovan/model/debug_flag.h"
#include "ubocli/drovan/model/filter_collection.h"
#include "ubocli/drovan/model/writer.h"

namespace ubo::drovan {

LogicalDrive::LogicalDrive(Adapter* adapter, Array* array, int32_t logicalDriveID, int32_t state,
                           int32_t raidLevel, int32_t dataSpace, int32_t paritySpace,
                           bool blockedAccess, int32_t writeCacheMode, bool lastDriveInArray,
                           bool OSPartition)
    : adapter_(adapter),
      array_(array),
      logicalDriveID_(logicalDriveID),
      state_(state),
      raidLevel_(raidLevel),
      dataSpace_(dataSpace),
      paritySpace_(paritySpace),
      blockedAccess_(blockedAccess),
      writeCacheMode_(writeCacheMode),
      lastDriveInArray_(lastDriveInArray),
      OSPartition_(OSPartition) {
    trace(kTraceConstruct, "Constructing LogicalDrive\n");
}
LogicalDrive::~LogicalDrive() {
    trace(kTraceDestruct, "Destructing LogicalDrive\n");
}

// The address must name this drive's adapter, array and drive ID, with channel and device kUnset.
// A drive with no array matches only an address whose array is kUnset, and a drive with no adapter
// never matches.
bool LogicalDrive::matches(const Addr& a) const {
    const int32_t arrayID = array_ ? array_->getArrayID() : kUnset;
    return adapter_ && a.getAdapterID() == adapter_->getControllerID() &&
           a.getArrayID() == arrayID && a.getLogicalDriveID() == logicalDriveID_ &&
           a.getChannelID() == kUnset && a.getDeviceID() == kUnset;
}

void LogicalDrive::writeAttributes(Writer& w) {
    RaidObject::writeAttributes(w);
    w.attrLong("logicalDriveID", logicalDriveID_);
    w.attrLong("state", state_);
    w.attrLong("raidLevel", raidLevel_);
    w.attrLong("dataSpace", dataSpace_);
    w.attrLong("paritySpace", paritySpace_);
    w.attrBool("blockedAccess", blockedAccess_);
    w.attrLong("writeCacheMode", writeCacheMode_);
    w.attrBool("lastDriveInArray", lastDriveInArray_);
    w.attrBool("OSPartition", OSPartition_);
    // stripeSize is not a constructor argument, so it reads 0 unless setStripeSize was called.
    w.attrLong("stripeSize", stripeSize_);
}

void LogicalDrive::getPhysicalDevices(std::vector<RaidObject*>& out) {
    if (!adapter_) return;
    // The collection starts at this drive, so only chunks in its own subtree are found. They come
    // in breadth-first order because no sort is asked.
    FilterCollection* chunks = (new FilterCollection(this))->apply("Chunk", false);
    for (int i = 0; i < chunks->size(); ++i) {
        auto* chunk = dynamic_cast<Chunk*>(chunks->elementAt(i));
        if (!chunk) continue;
        // Array and logical drive are passed as kUnset, the shape of address a PhysicalDevice
        // matches, so the lookup finds the device on the chunk's channel and ID. Two chunks on one
        // device append that device twice.
        RaidObject* device = adapter_->getObject(adapter_->getControllerID(), kUnset, kUnset,
                                                 chunk->getChannelID(), chunk->getDeviceID());
        if (device) out.push_back(device);
    }
    // Deleting the collection frees only its lists; the nodes stay in the tree.
    delete chunks;
}

BasicLogicalDrive::BasicLogicalDrive(Adapter* adapter, Array* array, int32_t logicalDriveID,
                                     int32_t state, int32_t raidLevel, int32_t dataSpace,
                                     int32_t paritySpace, bool blockedAccess,
                                     int32_t writeCacheMode, bool lastDriveInArray,
                                     bool OSPartition)
    : LogicalDrive(adapter, array, logicalDriveID, state, raidLevel, dataSpace, paritySpace,
                   blockedAccess, writeCacheMode, lastDriveInArray, OSPartition) {
    trace(kTraceConstruct, "Constructing BasicLogicalDrive\n");
}
BasicLogicalDrive::~BasicLogicalDrive() {
    trace(kTraceDestruct, "Destructing BasicLogicalDrive\n");
}

Chunk::Chunk(int32_t channelID, int32_t deviceID, int32_t startSector, int32_t numSectors,
             int32_t reserved, int32_t group)
    : channelID_(channelID),
      deviceID_(deviceID),
      startSector_(startSector),
      numSectors_(numSectors),
      reserved_(reserved),
      group_(group) {
    trace(kTraceConstruct, "Constructing Chunk\n");
}
Chunk::~Chunk() {
    trace(kTraceDestruct, "Destructing Chunk\n");
}

void Chunk::writeAttributes(Writer& w) {
    RaidObject::writeAttributes(w);
    w.attrLong("channelID", channelID_);
    w.attrLong("deviceID", deviceID_);
    w.attrLong("startSector", startSector_);
    w.attrLong("numSectors", numSectors_);
    w.attrLong("reserved", reserved_);
    w.attrLong("group", group_);
}

}  // namespace ubo::drovan
