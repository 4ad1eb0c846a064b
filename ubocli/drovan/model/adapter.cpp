/*
 * Implements the model classes' constructors, destructors and attribute writers. Each constructor
 * and destructor emits one trace line. The address matchers accept only an address that names
 * exactly their own node. Each writeAttributes lets RaidObject write its attributes first, then
 * appends the class's own fields in a fixed order. Version texts pass through copyText32, so each
 * text field always ends in a zero byte. The adapter's seven limits are reached through one
 * private selector switch that both getLimit and setLimit use.
 */
#include "ubocli/drovan/model/adapter.h"

#include "ubocli/drovan/model/debug_flag.h"
#include "ubocli/drovan/model/writer.h"

namespace ubo::drovan {

// Clearing all 32 bytes first covers strncpy's lack of a terminator on long text: at most 31
// characters are copied and byte 31 stays zero, so a 40-character version keeps its first 31; a
// null text leaves the field empty.
void copyText32(char (&field)[32], const char* text) {
    std::memset(field, 0, sizeof field);
    if (text) std::strncpy(field, text, sizeof field - 1);
}

System::System() {
    trace(kTraceConstruct, "Constructing System\n");
}
System::~System() {
    trace(kTraceDestruct, "Destructing System\n");
}

Adapter::Adapter(int32_t controllerType, int32_t controllerID, int32_t controllerStatus,
                 const char* biosVersion, const char* firmwareVersion, const char* driverVersion,
                 int32_t physicalSlot, bool unattended, int32_t maxLogicalDrives, int32_t maxArrays,
                 int32_t maxSpannedArrays, int32_t maxChannels, int32_t maxID,
                 int32_t maxDevicesPerArray, int32_t maxControllers)
    : controllerType_(controllerType),
      controllerID_(controllerID),
      controllerStatus_(controllerStatus),
      physicalSlot_(physicalSlot),
      unattended_(unattended),
      maxLogicalDrives_(maxLogicalDrives),
      maxArrays_(maxArrays),
      maxSpannedArrays_(maxSpannedArrays),
      maxChannels_(maxChannels),
      maxID_(maxID),
      maxDevicesPerArray_(maxDevicesPerArray),
      maxControllers_(maxControllers) {
    copyText32(biosVersion_, biosVersion);
    copyText32(firmwareVersion_, firmwareVersion);
    copyText32(driverVersion_, driverVersion);
    trace(kTraceConstruct, "Constructing Adapter\n");
}

Adapter::~Adapter() {
    trace(kTraceDestruct, "Destructing Adapter\n");
}

// Matches only the adapter node itself: the adapter ID must equal this controller's ID and every
// lower field must be kUnset, so an address of an array or drive on this adapter does not match;
// the chunk ID is not compared.
bool Adapter::matches(const Addr& a) const {
    return a.getAdapterID() == controllerID_ && a.getArrayID() == kUnset &&
           a.getLogicalDriveID() == kUnset && a.getChannelID() == kUnset &&
           a.getDeviceID() == kUnset;
}

// The order of the attr calls fixes the order of the attributes in the output, base attributes
// first.
void Adapter::writeAttributes(Writer& w) {
    RaidObject::writeAttributes(w);
    w.attrLong("controllerID", controllerID_);
    w.attrLong("controllerType", controllerType_);
    w.attrLong("controllerStatus", controllerStatus_);
    w.attrText("biosVersion", biosVersion_);
    w.attrText("firmwareVersion", firmwareVersion_);
    w.attrText("driverVersion", driverVersion_);
    w.attrLong("physicalSlot", physicalSlot_);
    w.attrBool("unattended", unattended_);
    w.attrLong("maxLogicalDrives", maxLogicalDrives_);
    w.attrLong("maxArrays", maxArrays_);
    w.attrLong("maxSpannedArrays", maxSpannedArrays_);
    w.attrLong("maxChannels", maxChannels_);
    w.attrLong("maxID", maxID_);
    w.attrLong("maxDevicesPerArray", maxDevicesPerArray_);
    w.attrLong("maxControllers", maxControllers_);
}

// Maps selectors 1-7 to the limit fields in declaration order, so selector 4 gives maxChannels_.
// Any other selector gives null, which getLimit turns into 0 and setLimit into no change.
int32_t* Adapter::limit(int32_t selector) {
    switch (selector) {
        case 1:
            return &maxLogicalDrives_;
        case 2:
            return &maxArrays_;
        case 3:
            return &maxSpannedArrays_;
        case 4:
            return &maxChannels_;
        case 5:
            return &maxID_;
        case 6:
            return &maxDevicesPerArray_;
        case 7:
            return &maxControllers_;
        default:
            return nullptr;
    }
}

int32_t Adapter::getLimit(int32_t selector) {
    const int32_t* p = limit(selector);
    return p ? *p : 0;
}

void Adapter::setLimit(int32_t selector, int32_t value) {
    if (int32_t* p = limit(selector)) *p = value;
}

AdapterFeatures::AdapterFeatures() {
    trace(kTraceConstruct, "Constructing AdapterFeatures\n");
}
// The copy builds a fresh RaidObject base and copies nothing from the source; it traces like the
// default constructor.
AdapterFeatures::AdapterFeatures(const AdapterFeatures&) : RaidObject() {
    trace(kTraceConstruct, "Constructing AdapterFeatures\n");
}
AdapterFeatures::~AdapterFeatures() {
    trace(kTraceDestruct, "Destructing AdapterFeatures\n");
}

Config::Config(int32_t configID) : configID_(configID) {
    trace(kTraceConstruct, "Constructing Config\n");
}
Config::~Config() {
    trace(kTraceDestruct, "Destructing Config\n");
}
void Config::writeAttributes(Writer& w) {
    RaidObject::writeAttributes(w);
    w.attrLong("configID", configID_);
}

Array::Array(Adapter* adapter, int32_t arrayID, int32_t size, int32_t freeSpace,
             int32_t nestedLevel)
    : adapter_(adapter),
      arrayID_(arrayID),
      size_(size),
      freeSpace_(freeSpace),
      nestedLevel_(nestedLevel) {
    trace(kTraceConstruct, "Constructing Array\n");
}
Array::~Array() {
    trace(kTraceDestruct, "Destructing Array\n");
}

// Matches only when an adapter is set. The adapter ID is taken from that adapter's current
// controller ID, so changing the ID changes which addresses match this array; all fields below the
// array must be kUnset.
bool Array::matches(const Addr& a) const {
    return adapter_ && a.getAdapterID() == adapter_->getControllerID() &&
           a.getArrayID() == arrayID_ && a.getLogicalDriveID() == kUnset &&
           a.getChannelID() == kUnset && a.getDeviceID() == kUnset;
}

// stripeSize is written even though no constructor takes it; it stays 0 unless setStripeSize was
// called.
void Array::writeAttributes(Writer& w) {
    RaidObject::writeAttributes(w);
    w.attrLong("arrayID", arrayID_);
    w.attrLong("size", size_);
    w.attrLong("freeSpace", freeSpace_);
    w.attrLong("nestedLevel", nestedLevel_);
    w.attrLong("stripeSize", stripeSize_);
}

}  // namespace ubo::drovan
