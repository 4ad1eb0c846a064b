/*
 * Implements the Drovan adapter model: its named feature flags, its config object, and the adapter
 * itself with its limits, attributes and controller-wide commands. Feature flags are written as
 * attributes in table order. The PCI ids, board name and driver name that writeAttributes reports
 * are filled in by takeAdapterPage from an adapter config page entry. The board and driver names
 * are looked up in the chip table through findChip. Progress and identify act on the logical
 * drives or hard drives found in the adapter's own tree through FilterCollection.
 */
#include "ubocli/drovan/library/quon_adapter.h"

#include <cstdio>

#include "ubocli/drovan/library/quon_hard_drive.h"
#include "ubocli/drovan/library/quon_logical_drive.h"
#include "ubocli/drovan/model/debug_flag.h"
#include "ubocli/drovan/model/filter_collection.h"
#include "ubocli/drovan/model/writer.h"
#include "ubocli/drovan/transport/config_pages.h"
#include "ubocli/drovan/transport/jov_array_commands.h"

namespace ubo::drovan {

namespace {

// The flags in the order of their attributes, with the attribute names.
struct FeatureAttribute {
    // This is the flag's index into flags_.
    int index;
    const char* name;
};
// The order of this table is the order the attributes are written in.
constexpr FeatureAttribute kFeatureAttributes[] = {
    {QuonAdapterFeatures::kRaid0, "featRaid0"},
    {QuonAdapterFeatures::kRaid1, "featRaid1"},
    {QuonAdapterFeatures::kRaid10, "featRaid10"},
    {QuonAdapterFeatures::kUltra160Scsi, "featUltra160Scsi"},
    {QuonAdapterFeatures::kUltra320Scsi, "featUltra320Scsi"},
    {QuonAdapterFeatures::kSATA150, "featSATA150"},
    {QuonAdapterFeatures::kSimpleVolume, "featSimpleVolume"},
    {QuonAdapterFeatures::kQuickInit, "featQuickInit"},
    {QuonAdapterFeatures::kEnableHDDCache, "featEnableHDDCache"},
    {QuonAdapterFeatures::kDDFCoercion, "featDDFCoercion"},
    {QuonAdapterFeatures::kDataScrubbing, "featDataScrubbing"},
};

// Limit selectors of a Drovan adapter.
constexpr int32_t kLimitConfiguredDrives = 9, kLimitGlobalSpares = 10, kLimitSparesPerArray = 11;

}  // namespace

QuonAdapterFeatures::QuonAdapterFeatures() {
    trace(kTraceConstruct, "Constructing QuonAdapterFeatures\n");
}

// Every flag is copied one by one, on top of the copy made by the base class.
QuonAdapterFeatures::QuonAdapterFeatures(const QuonAdapterFeatures& other)
    : AdapterFeatures(other) {
    for (int i = 0; i < kCount; ++i) flags_[i] = other.flags_[i];
    trace(kTraceConstruct, "Constructing QuonAdapterFeatures\n");
}

QuonAdapterFeatures::~QuonAdapterFeatures() {
    trace(kTraceDestruct, "Destructing QuonAdapterFeatures\n");
}

// The base class attributes come first, then each flag as a long under its table name.
void QuonAdapterFeatures::writeAttributes(Writer& w) {
    AdapterFeatures::writeAttributes(w);
    for (const FeatureAttribute& a : kFeatureAttributes) w.attrLong(a.name, flags_[a.index]);
}

// An index outside 0 to kCount − 1 reads as 0, and setFeature ignores it.
int32_t QuonAdapterFeatures::getFeature(int index) const {
    return index >= 0 && index < kCount ? flags_[index] : 0;
}

void QuonAdapterFeatures::setFeature(int index, int32_t value) {
    if (index >= 0 && index < kCount) flags_[index] = value;
}

QuonConfig::QuonConfig(int32_t configID) : Config(configID) {
    trace(kTraceConstruct, "Constructing QuonConfig\n");
}

QuonConfig::~QuonConfig() {
    trace(kTraceDestruct, "Destructing QuonConfig\n");
}

QuonAdapter::QuonAdapter(int32_t controllerType, int32_t controllerID, int32_t controllerStatus,
                         const char* biosVersion, const char* firmwareVersion,
                         const char* driverVersion, int32_t physicalSlot, bool unattended,
                         int32_t maxLogicalDrives, int32_t maxArrays, int32_t maxSpannedArrays,
                         int32_t maxChannels, int32_t maxID, int32_t maxDevicesPerArray,
                         int32_t maxControllers, int32_t maxConfiguredDrives,
                         int32_t maxGlobalSpares, int32_t maxAssignedSparesPerArray,
                         uint16_t hostNumber, uint32_t uniqueID, const DevicePath& devicePath,
                         QuonAdapterFeatures* features, uint32_t reservedSectorsAtStart,
                         uint32_t reservedSectorsAtEnd)
    : Adapter(controllerType, controllerID, controllerStatus, biosVersion, firmwareVersion,
              driverVersion, physicalSlot, unattended, maxLogicalDrives, maxArrays,
              maxSpannedArrays, maxChannels, maxID, maxDevicesPerArray, maxControllers),
      hostNumber_(hostNumber),
      uniqueID_(uniqueID),
      devicePath_(devicePath),
      maxConfiguredDrives_(maxConfiguredDrives),
      maxGlobalSpares_(maxGlobalSpares),
      maxAssignedSparesPerArray_(maxAssignedSparesPerArray),
      features_(features),
      reservedSectorsAtStart_(reservedSectorsAtStart),
      reservedSectorsAtEnd_(reservedSectorsAtEnd) {
    // The event log name ends with the controller id; for example, controller 2 gives "-2-evt".
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "-%d-evt", controllerID);
    eventLog_ = std::make_unique<StorShMem>(512, suffix);
    trace(kTraceConstruct, "Constructing QuonAdapter\n");
}

QuonAdapter::~QuonAdapter() {
    trace(kTraceDestruct, "Destructing QuonAdapter\n");
}

// The PCI fields are the ones takeAdapterPage set. LDPath is the device path's hex text, built in
// a 48-character buffer.
void QuonAdapter::writeAttributes(Writer& w) {
    Adapter::writeAttributes(w);
    w.attrUInt("UniqueID", uniqueID_);
    w.attrLong("maxConfiguredDrives", maxConfiguredDrives_);
    w.attrLong("maxGlobalSpares", maxGlobalSpares_);
    w.attrLong("maxAssignedSparesPerArray", maxAssignedSparesPerArray_);
    w.attrLong("pciVendorID", pciVendorID_);
    w.attrLong("pciDeviceID", pciDeviceID_);
    w.attrLong("pciSubVendorID", pciSubVendorID_);
    w.attrLong("pciSubDeviceID", pciSubDeviceID_);
    w.attrLong("pciBus", pciBus_);
    w.attrLong("pciDevice", pciDevice_);
    w.attrLong("pciFunction", pciFunction_);
    w.attrText("driverName", driverName_.c_str());
    w.attrText("deviceName", deviceName_.c_str());
    char path[48];
    w.attrText("LDPath", pathToHex(devicePath_, path, sizeof path));
}

// Only selectors 9, 10 and 11 are answered here; every other selector goes to Adapter::getLimit.
int32_t QuonAdapter::getLimit(int32_t selector) {
    switch (selector) {
        case kLimitConfiguredDrives:
            return maxConfiguredDrives_;
        case kLimitGlobalSpares:
            return maxGlobalSpares_;
        case kLimitSparesPerArray:
            return maxAssignedSparesPerArray_;
        default:
            return Adapter::getLimit(selector);
    }
}

ReturnStructure QuonAdapter::rescan(bool asynchronous) {
    JovRescan command(getControllerID(), devicePath_, asynchronous);
    return command.getResult();
}

// Every hard drive in the tree is told to switch identification on or off. Their results are not
// checked, so this always reports success.
ReturnStructure QuonAdapter::identify(bool on) {
    FilterCollection* drives = (new FilterCollection(this))->apply("QuonHardDrive", false);
    for (int i = 0; i < drives->size(); ++i)
        static_cast<QuonHardDrive*>(drives->elementAt(i))->identify(on);
    delete drives;
    return ReturnStructure(kRcSuccess);
}

// The adapter's progress is that of the first logical drive, in tree order,
// with a task running.
ReturnStructure QuonAdapter::getProgress(Progress* p) {
    // The progress is zeroed first, so a caller sees type and status 0 when no drive has a task
    // running.
    p->setType(0);
    p->setStatus(0);
    FilterCollection* lds = (new FilterCollection(this))->apply("QuonBasicLogicalDrive", false);
    for (int i = 0; i < lds->size(); ++i) {
        auto* ld = static_cast<QuonBasicLogicalDrive*>(lds->elementAt(i));
        const ReturnStructure r = ld->getProgress(p);
        // The first drive that answers successfully with a nonzero status wins; a drive whose
        // query fails is passed over.
        if (r.GetReturnCode() == kRcSuccess && p->getStatus() != 0) {
            delete lds;
            return r;
        }
    }
    delete lds;
    // The progress is zeroed again, because a drive's getProgress may have written into it without
    // counting as running.
    p->setType(0);
    p->setStatus(0);
    return ReturnStructure(kRcSuccess);
}

void QuonAdapter::takeAdapterPage(const uint8_t* entry) {
    const JovAdapterConfigPage page(entry);
    pciVendorID_ = page.getPciVendorId();
    pciDeviceID_ = page.getPciDeviceId();
    pciBus_ = page.getPciBus();
    pciDevice_ = page.getPciDevice();
    pciFunction_ = page.getPciFunction();
    pciSubVendorID_ = page.getPciSubsystemVendorId();
    pciSubDeviceID_ = page.getPciSubsystemId();
    // The physical slot is taken to be the PCI device number.
    setPhysicalSlot(page.getPciDevice());
    // The names are cleared first, so an unknown board leaves them empty rather than keeping a
    // previous board's names.
    deviceName_.clear();
    driverName_.clear();
    if (const ChipRow* row = findChip(
            static_cast<uint32_t>(pciVendorID_), static_cast<uint32_t>(pciDeviceID_),
            static_cast<uint32_t>(pciSubVendorID_), static_cast<uint32_t>(pciSubDeviceID_))) {
        deviceName_ = row->boardName;
        driverName_ = row->driverName;
    }
}

}  // namespace ubo::drovan
