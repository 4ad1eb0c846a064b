/*
 * Builds and drives one disk behind a Drovan controller. build turns a device definition into a
 * QuonHardDrive after an inquiry, a readiness test and a read of block 0, and chooses the drive's
 * starting state and write-cache value from them. setState, setWriteCache and identify then act on
 * the drive: the first two send single commands addressed by commandPath(), so a drive listed in
 * the controller's configuration is reached through its configuration path, and identify hands the
 * drive to the SAF-TE manager, which lights its enclosure slot.
 */
#include "ubocli/drovan/library/quon_hard_drive.h"

#include <climits>
#include <cmath>
#include <memory>

#include "ubocli/drovan/library/quon_adapter.h"
#include "ubocli/drovan/library/quon_devices.h"
#include "ubocli/drovan/library/quon_enclosure.h"
#include "ubocli/drovan/model/debug_flag.h"
#include "ubocli/drovan/model/writer.h"
#include "ubocli/drovan/transport/jov_array_commands.h"
#include "ubocli/drovan/transport/jov_device_commands.h"

namespace ubo::drovan {

namespace {

// Bytes asked of the inquiry that supplies the identity texts; the sector size converts sector
// counts to bytes in coerceSize.
constexpr int kDriveInquiryLength = 36;
constexpr int kSectorSize = 512;
// Write-cache values of a drive.
constexpr int32_t kCacheOff = 0, kCacheOn = 1, kCacheNoControl = 4;
// Modes of the drive cache command.
constexpr int kCacheModeDisable = 1, kCacheModeEnable = 2;
constexpr double kCoercionBytes = 100000000.0;

// One row of kSpeeds: speedCode answers the code only for an exact match of both channel type and
// MB/s.
struct SpeedRow {
    int32_t channelType, mbps, code;
};
// Speed codes by channel type (0 parallel SCSI, 1 SATA, 4 a further serial
// kind) and MB/s.
constexpr SpeedRow kSpeeds[] = {
    {0, 5, 1},     {0, 10, 2},    {0, 20, 3},    {0, 40, 4},    {0, 80, 5},
    {0, 160, 6},   {0, 320, 7},   {1, 150, 300}, {1, 300, 301}, {1, 600, 302},
    {4, 150, 400}, {4, 300, 401}, {4, 600, 402},
};

}  // namespace

QuonHardDrive::QuonHardDrive(Adapter* adapter, Channel* channel, int32_t deviceID, int32_t size,
                             int32_t state, const char* vendor, const char* model,
                             const char* serialNumber, const char* firmwareLevel, bool pfaError,
                             int32_t writeCacheEnable, bool writeCacheEnableSupported,
                             bool selfTestSupported, bool OSPartition, const char* fruNumber,
                             const DevicePath& devicePath, bool configuredSingle, bool pfaSupported)
    : HardDrive(adapter, channel, deviceID, size, state, vendor, model, serialNumber, firmwareLevel,
                pfaError, writeCacheEnable, writeCacheEnableSupported, selfTestSupported,
                OSPartition, fruNumber, pfaSupported),
      devicePath_(devicePath),
      configuredSingle_(configuredSingle),
      rawSize_(static_cast<uint32_t>(size)) {
    trace(kTraceConstruct, "Constructing QuonHardDrive\n");
}

QuonHardDrive::~QuonHardDrive() {
    trace(kTraceDestruct, "Destructing QuonHardDrive\n");
}

// Null when the drive has no adapter or its adapter is of another class, so callers must test it,
// as writeAttributes does.
QuonAdapter* QuonHardDrive::quonAdapter() const {
    Adapter* a = getAdapter();
    return a && a->isA("QuonAdapter") ? static_cast<QuonAdapter*>(a) : nullptr;
}

// Divides the rate by ten and doubles it for a 16-bit bus: rate 800 on width 16 gives 80 * 2 =
// 160, and on any other width stays 80.
int32_t QuonHardDrive::rateToMBps(uint32_t rate, uint8_t busWidth) {
    const int32_t mbps = static_cast<int32_t>(rate / 10);
    return busWidth == 16 ? mbps * 2 : mbps;
}

// INT_MAX marks a pair with no row, such as 150 MB/s on channel type 0; there is no nearest match.
int32_t QuonHardDrive::speedCode(int32_t mbps, int32_t channelType) {
    for (const SpeedRow& row : kSpeeds)
        if (row.channelType == channelType && row.mbps == mbps) return row.code;
    return INT_MAX;
}

// Reads a 512-byte block 0 as an MBR: it must end in the 0x55 0xAA signature, and a nonzero type
// byte in any of the four partition entries counts as a partition, so a signed block with four
// empty entries answers false.
bool QuonHardDrive::hasOSPartition(const uint8_t* s) {
    if (s[510] != 0x55 || s[511] != 0xAA) return false;
    for (int type : {450, 466, 482, 498})
        if (s[type] != 0) return true;
    return false;
}

QuonHardDrive* QuonHardDrive::build(const JovSCSIDeviceDef& def, QuonAdapter* adapter,
                                    Channel* channel, const DevicePath& channelPath) {
    // The controller id is the key every command below is sent with.
    const int key = adapter->getControllerID();
    const DevicePath path = devicePathOf(channelPath, def);
    const bool configuredSingle = def.configuredSingle();
    // Without the adapter's cache feature the drive gets kCacheNoControl and is marked as not
    // supporting cache changes, so setWriteCache later answers not provided.
    const bool cacheControl = adapter->getFeature(QuonAdapterFeatures::kEnableHDDCache) > 0;
    const int32_t cache =
        !cacheControl ? kCacheNoControl : (def.writeCacheOff() ? kCacheOff : kCacheOn);
    InquiryTexts t;
    // A drive that fails the inquiry is not built; the caller gets null.
    if (!readInquiry(key, path, kDriveInquiryLength, def.getLun(), t)) return nullptr;
    bool osPartition = false;
    {
        // Block 0 is read only from a drive that reports ready, so a drive that is not ready is
        // built as having no partition rather than failing the build.
        JovTestUnitReady ready(key, path);
        if (ready.isReady()) {
            // A block 0 the drive cannot read holds no partition table.
            DetailRead detail;
            JovReadDevice read(key, path, 0);
            if (read.succeeded()) osPartition = hasOSPartition(read.getData());
        }
    }
    // A configured single drive is online whatever block 0 holds; otherwise a partitioned drive is
    // kFreeWithPartition and any other kFree.
    const int32_t state = osPartition && !configuredSingle ? kFreeWithPartition
                          : configuredSingle               ? kOnline
                                                           : kFree;
    readIdentity(key, path, def.getLun(), t);
    trace(kTraceBuild, "new QuonHardDrive\n");
    auto* drive = new QuonHardDrive(
        adapter, channel, def.getTarget(), static_cast<int32_t>(def.getCapacity()), state, t.vendor,
        t.model, t.serialNumber, t.firmwareLevel, def.pfaReported(), cache, cacheControl, false,
        osPartition, t.fruNumber, path, configuredSingle, def.pfaSupported());
    // Rates are set on the built object, from the definition and the channel.
    setRates(drive, def, channel);
    return drive;
}

void QuonHardDrive::coerceSize() {
    if (getState() == kFreeWithPartition) return;
    // The size goes through uint32_t so counts above INT_MAX stay positive. Example: 1,000,000
    // sectors is 512,000,000 bytes, floored to 500,000,000 bytes, which is 976,562.5 sectors,
    // floored to 976,562.
    const double bytes = static_cast<double>(static_cast<uint32_t>(getSize())) * kSectorSize;
    const double coerced =
        std::floor(std::floor(bytes / kCoercionBytes) * kCoercionBytes / kSectorSize);
    setSize(static_cast<int32_t>(static_cast<uint32_t>(coerced)));
}

ReturnStructure QuonHardDrive::clearFirstSector() {
    JovWriteDevice write(getAdapter()->getControllerID(), devicePath_);
    return write.write(nullptr, 0);
}

// Only these transitions are sent: hot spare to free, free, online, hot spare or rebuilding to
// failed (never for a configured single drive), free with no array to hot spare, and failed to
// rebuilding. A disallowed one answers check-failed without a command; any other target answers
// not provided.
ReturnStructure QuonHardDrive::setState(int32_t requested) {
    const int32_t s = getState();
    // -1 when the drive has no adapter.
    const int key = getAdapter() ? getAdapter()->getControllerID() : -1;
    switch (requested) {
        case kFree:
            if (s != kHotSpare) return ReturnStructure(kRcCheckFailed);
            // An array id other than 0 and -1 marks a dedicated spare; 0 and -1 both go to the
            // global-spare delete.
            return arrayUniqueID_ != 0 && arrayUniqueID_ != -1 ? deleteDedicatedSpare()
                                                               : deleteGlobalSpare();
        case kFailed: {
            if (configuredSingle_) return ReturnStructure(kRcCheckFailed);
            if (s != kFree && s != kOnline && s != kHotSpare && s != kRebuilding)
                return ReturnStructure(kRcCheckFailed);
            JovFailDrive fail(key, commandPath());
            return fail.send();
        }
        case kHotSpare:
            if (s != kFree || arrayUniqueID_ != 0) return ReturnStructure(kRcCheckFailed);
            return createGlobalSpare();
        case kRebuilding: {
            if (s != kFailed) return ReturnStructure(kRcCheckFailed);
            JovRecreateDevice recreate(key, commandPath());
            return recreate.send();
        }
        default:
            return ReturnStructure(kRcNotProvided);
    }
}

ReturnStructure QuonHardDrive::setWriteCache(int32_t enable) {
    if (!getWriteCacheEnableSupported()) return ReturnStructure(kRcNotProvided);
    // Only the low byte counts: 1 enables, while 0x100 disables.
    const int mode = (enable & 0xFF) ? kCacheModeEnable : kCacheModeDisable;
    JovDriveCacheSettings settings(getAdapter()->getControllerID(), commandPath(), mode);
    return settings.send();
}

ReturnStructure QuonHardDrive::identify(bool on) {
    return QuonSafteManager::identify(this, on);
}

void QuonHardDrive::writeAttributes(Writer& w) {
    HardDrive::writeAttributes(w);
    const QuonAdapter* a = quonAdapter();
    w.attrLong("arrayUniqueID", arrayUniqueID_);
    // Reserved sectors are written as 0 when the adapter is not a QuonAdapter.
    w.attrLong("reservedSectorsAtStart", a ? static_cast<long>(a->getReservedSectorsAtStart()) : 0);
    w.attrLong("reservedSectorsAtEnd", a ? static_cast<long>(a->getReservedSectorsAtEnd()) : 0);
    w.attrBool("configuredSingle", configuredSingle_);
    w.attrBool("rebuildCandidate", rebuildCandidate_);
}

}  // namespace ubo::drovan
