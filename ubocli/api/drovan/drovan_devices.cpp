// The devices of a Drovan adapter as the storage API reports them: the
// channel, storage-device, SMART and partition records, the PCI ids, the
// disk-usage test, the single-drive check of disk initialisation, the
// per-device write cache, SCSI pass-through and the rescan behind a resume
// of I/O. A device id's bus is the channel id of the object tree and its
// target the device id.
#include "ubocli/api/drovan/drovan_internal.h"
#include "ubocli/drovan/library/quon_adapter.h"
#include "ubocli/drovan/library/quon_hard_drive.h"
#include "ubocli/drovan/library/quon_lib.h"
#include "ubocli/drovan/library/quon_logical_drive.h"
#include "ubocli/drovan/transport/scsi_request.h"

namespace ubo {

using namespace drovan;

namespace {

constexpr uint64_t kPartitionOffset = 65536;
constexpr uint64_t kMegabyte = 1048576;
// The walk in storageDevice tries targets 0 to 15 and no higher.
constexpr uint32_t kHighestTarget = 15;
constexpr uint32_t kCdbMax = 12;

bool isStorageDevice(RaidObject* n) {
    return n != nullptr &&
           (n->isA("QuonHardDrive") || n->isA("QuonCDROMDrive") || n->isA("QuonTapeDrive"));
}

// The next hard drive of the walk: without a cursor the first; with one, the
// first on the cursor's bus with a greater target.
ORV_STATUS nextHardDrive(QuonAdapter* adapter, const ORV_DEVICE_ID* cursor, QuonHardDrive** out,
                         ORV_STATUS none) {
    // Drives are taken in collection order, so with a cursor the answer is the first greater
    // target met, not the smallest: on bus 0 with targets met as 5, 2, 7 and a cursor at target 1,
    // the answer is 5. A cursor never moves the walk to another bus, and a null entry ends it with
    // kDvnNoDevice.
    for (RaidObject* n : DrovanAll(adapter, "QuonHardDrive")) {
        if (n == nullptr) return kDvnNoDevice;
        auto* d = static_cast<QuonHardDrive*>(n);
        if (cursor != nullptr) {
            Channel* ch = d->getChannel();
            if (ch == nullptr || static_cast<uint32_t>(ch->getChannelID()) != cursor->bus ||
                static_cast<uint32_t>(d->getDeviceID()) <= cursor->target)
                continue;
        }
        *out = d;
        return ORV_STS_OK;
    }
    // `none` lets each caller name the end of its own walk.
    return none;
}

// Kind at 0, bus at 4, target at 5 and lun 0 at 6; a device without a channel is put on bus 0.
void writeDeviceId(uint8_t* r, uint32_t kind, PhysicalDevice* d) {
    put32(r, 0, kind);
    Channel* ch = d->getChannel();
    r[4] = ch ? static_cast<uint8_t>(ch->getChannelID()) : 0;
    r[5] = static_cast<uint8_t>(d->getDeviceID());
    r[6] = 0;
}

// A global spare counts as free, so its partition record shows no container.
uint32_t usageOf(int32_t state) {
    switch (state) {
        case kDriveFree:
        case kDriveSpare:
            return 0;  // free
        case kDriveOnline:
            return 1;  // a container's
        case kDriveFailed:
            return 4;  // dead
        case kDriveRebuilding:
            return 3;  // rebuilding
        default:
            return 7;  // unknown
    }
}

// Every drive first gets one partition of its whole size: 65536 from the start, and its size in
// sectors times 512.
void fillPartition(const DROVAN_HANDLE& h, QuonAdapter* adapter, QuonHardDrive* d, uint8_t* r) {
    std::memset(r, 0, kDrovanPartitionBytes);
    writeDeviceId(r, DrovanDeviceKind(DrovanBusKind(adapter)), d);
    put64(r, 12, kPartitionOffset);
    put64(r, 20, static_cast<uint64_t>(static_cast<uint32_t>(d->getSize())) * 512);
    const uint32_t usage = usageOf(d->getState());
    put32(r, 28, usage);
    // Only a drive in a container (usage 1) or rebuilding (3) looks further.
    if (usage != 1 && usage != 3) return;
    // The container the drive belongs to, found by the member's device id
    // alone (a Drovan adapter numbers its devices across its channels); the
    // last one found wins. The size comes from the container's data space,
    // halved for a stripe.
    for (QuonBasicLogicalDrive* ld : DrovanLogicalDrives(adapter))
        for (Chunk* c : DrovanChunks(ld)) {
            if (c->getDeviceID() != d->getDeviceID()) continue;
            // Example: a stripe with 1000 MB of data space gives 500 MB, written as 524288000
            // bytes.
            uint64_t megabytes = static_cast<uint32_t>(ld->getDataSpace());
            if (ld->getRaidLevel() == kLevelStripe) megabytes /= 2;
            put32(r, 32, DrovanContainerType(ld->getRaidLevel()));
            // A container without a number is written as UINT32_MAX.
            put32(r, 36, static_cast<uint32_t>(DrovanContainerNumber(h, ld)));
            put32(r, 40, DrovanDriveKey(ld));
            put64(r, 12, kPartitionOffset);
            put64(r, 20, megabytes * kMegabyte);
        }
}

ORV_STATUS storageDevice(const DROVAN_HANDLE& h, QuonAdapter* adapter, uint32_t next,
                         const ORV_DEVICE_ID* device, uint8_t* r) {
    // With `next`, targets 0 to 15 of the cursor's bus (bus 0 without a cursor) are tried in order
    // and the first storage device with a greater device id is taken; without it, the exact bus
    // and target, at lun 0.
    RaidObject* found = nullptr;
    if (next) {
        const uint32_t bus = device ? device->bus : 0;
        for (uint32_t id = 0; id <= kHighestTarget && found == nullptr; ++id) {
            RaidObject* n =
                DrovanObjectAt(h, kUnset, static_cast<int32_t>(bus), static_cast<int32_t>(id));
            if (isStorageDevice(n) &&
                (device == nullptr || static_cast<PhysicalDevice*>(n)->getDeviceID() >
                                          static_cast<int32_t>(device->target)))
                found = n;
        }
        if (found == nullptr) return kDvnNoMoreDevices;
    } else {
        if (device == nullptr) return kDvnBadParameter;
        found = DrovanObjectAt(h, kUnset, device->bus, device->target);
        if (device->lun != 0 || !isStorageDevice(found)) return kDvnNoDevice;
    }
    auto* d = static_cast<PhysicalDevice*>(found);
    const uint32_t busKind = DrovanBusKind(adapter);
    std::memset(r, 0, kDrovanStorageDeviceBytes);
    writeDeviceId(r, DrovanDeviceKind(busKind), d);
    const int32_t type = d->getDeviceType();
    // Device type 0 gives 0, 1 gives 1, 2 to 9 give 2, and anything else 3; a type outside 0 to 9
    // is peripheral 0. Example: type 5 gives 2, peripheral 5 and a 1 at 40.
    put32(r, 12, type == 0 ? 0 : type == 1 ? 1 : type >= 2 && type <= 9 ? 2 : 3);
    const uint32_t peripheral = type >= 0 && type <= 9 ? static_cast<uint32_t>(type) : 0;
    put32(r, 32, peripheral);
    put32(r, 40, type == 2 || (type >= 4 && type <= 9) ? 1 : 0);
    // Fixed-width copies without a terminator: 8 vendor, 16 model and 4 firmware bytes.
    std::memcpy(r + 44, d->getVendor(), 8);
    std::memcpy(r + 52, d->getModel(), 16);
    std::memcpy(r + 68, d->getFirmwareLevel(), 4);
    put32(r, 104, busKind);
    if (peripheral == 0 && d->isA("QuonHardDrive")) {
        auto* hd = static_cast<QuonHardDrive*>(d);
        put32(r, 16, 1);
        put32(r, 24, hd->getState() == kDriveSpare ? 1 : 0);
        // The total adds the adapter's reserved sectors at both ends to the raw size: 1000000 raw
        // with 64 reserved at each end gives 1000128, while 112 keeps the raw size alone and 116
        // holds getSize().
        put32(r, 92,
              hd->getRawSize() + adapter->getReservedSectorsAtStart() +
                  adapter->getReservedSectorsAtEnd());
        put32(r, 96, 512);
        put32(r, 108, static_cast<uint32_t>(hd->getNegotiatedRate()));
        put32(r, 112, hd->getRawSize());
        put32(r, 116, static_cast<uint32_t>(hd->getSize()));
    }
    return ORV_STS_OK;
}

}  // namespace

// When `count` is given it is set to 1, and the port count at 36 is written before any channel
// check, so a rejected index still leaves it in the record.
ORV_STATUS Drovan_EnumChannels(DROVAN_HANDLE* h, uint32_t index, uint32_t* count, void* record) {
    if (h == nullptr) return ORV_STS_NOT_FOUND;
    DrovanLock lock;
    QuonAdapter* adapter = DrovanFindAdapter(*h);
    if (adapter == nullptr) return DrovanMissing(h, ORV_STS_NOT_FOUND);
    auto* r = static_cast<uint8_t*>(record);
    if (count != nullptr) *count = 1;
    put32(r, 36, DrovanPortCount(adapter));
    const uint32_t busKind = DrovanBusKind(adapter);
    // With a bus kind, the index must name a channel object; with bus kind 0, only index 0 is
    // accepted.
    if (busKind != 0) {
        if (DrovanObjectAt(*h, kUnset, static_cast<int32_t>(index), kUnset) == nullptr)
            return kDvnNoChannel;
        put32(r, 12, busKind);
        put32(r, 16, 0);
    } else if (index > 0) {
        return kDvnNoChannel;
    }
    put32(r, 0, 0);
    put32(r, 4, 7);
    put32(r, 8, 15);
    put32(r, 20, 0);
    put32(r, 24, 0);
    put32(r, 32, 0);
    return ORV_STS_OK;
}

ORV_STATUS Drovan_GetSmartDeviceInfo(DROVAN_HANDLE* h, uint32_t next, const ORV_DEVICE_ID* device,
                                     void* record) {
    if (h == nullptr) return ORV_STS_NOT_FOUND;
    // With `next`, a null device starts from the first hard drive.
    if (!next && device == nullptr) return kDvnBadParameter;
    DrovanLock lock;
    QuonAdapter* adapter = DrovanFindAdapter(*h);
    if (adapter == nullptr) return DrovanMissing(h, ORV_STS_NOT_FOUND);
    PhysicalDevice* d = nullptr;
    if (next) {
        QuonHardDrive* hd = nullptr;
        // The walk visits hard drives only, while a direct lookup takes any PhysicalDevice at lun
        // 0.
        const ORV_STATUS st = nextHardDrive(adapter, device, &hd, kDvnNoMoreDevices);
        if (st != ORV_STS_OK) return st;
        d = hd;
    } else {
        RaidObject* n = DrovanObjectAt(*h, kUnset, device->bus, device->target);
        if (n == nullptr || device->lun != 0 || !n->isA("PhysicalDevice")) return kDvnNoDevice;
        d = static_cast<PhysicalDevice*>(n);
    }
    auto* r = static_cast<uint8_t*>(record);
    std::memset(r, 0, kDrovanSmartBytes);
    // Only hard drives report failure prediction.
    put32(r, 0, d->isA("HardDrive") && static_cast<HardDrive*>(d)->getPfaSupported() ? 1 : 0);
    put32(r, 4, DrovanDeviceKind(DrovanBusKind(adapter)));
    // The same id layout as writeDeviceId, shifted by 4 bytes.
    r[8] = d->getChannel() ? static_cast<uint8_t>(d->getChannel()->getChannelID()) : 0;
    r[9] = static_cast<uint8_t>(d->getDeviceID());
    r[10] = 0;
    return ORV_STS_OK;
}

ORV_STATUS Drovan_GetStorageDeviceInfo(DROVAN_HANDLE* h, uint32_t next, const ORV_DEVICE_ID* device,
                                       void* record) {
    if (h == nullptr) return ORV_STS_NOT_FOUND;
    if (!next && device == nullptr) return kDvnBadParameter;
    DrovanLock lock;
    QuonAdapter* adapter = DrovanFindAdapter(*h);
    if (adapter == nullptr) return DrovanMissing(h, ORV_STS_NOT_FOUND);
    return storageDevice(*h, adapter, next, device, static_cast<uint8_t*>(record));
}

ORV_STATUS Drovan_GetPartitionInfo(DROVAN_HANDLE* h, uint32_t next, const void* cursor,
                                   void* record) {
    if (h == nullptr) return ORV_STS_NOT_FOUND;
    if (cursor == nullptr && !next) return kDvnBadParameter;
    DrovanLock lock;
    QuonAdapter* adapter = DrovanFindAdapter(*h);
    if (adapter == nullptr) return DrovanMissing(h, ORV_STS_NOT_FOUND);
    ORV_DEVICE_ID at{};
    // The cursor is a partition record: its first bytes are read as the device id, and its offset
    // word at 12 decides the step. A record from fillPartition carries offset 65536, so passing it
    // back moves to the next drive; a cursor with offset 0 returns the drive it names, or the next
    // one when none is there.
    if (cursor != nullptr) std::memcpy(&at, cursor, sizeof at);
    QuonHardDrive* d = nullptr;
    if (next) {
        // A cursor at the head of a drive (offset 0) names that drive itself.
        if (cursor != nullptr && get64(cursor, 12) == 0)
            d = DrovanHardDriveAt(*h, at.bus, at.target);
        if (d == nullptr) {
            const ORV_STATUS st =
                nextHardDrive(adapter, cursor ? &at : nullptr, &d, kDvnNoMorePartitions);
            if (st != ORV_STS_OK) return st;
        }
    } else {
        d = DrovanHardDriveAt(*h, at.bus, at.target);
        if (d == nullptr) return kDvnNoDevice;
    }
    fillPartition(*h, adapter, d, static_cast<uint8_t*>(record));
    return ORV_STS_OK;
}

ORV_STATUS Drovan_GetPCIIds(DROVAN_HANDLE* h, uint16_t* ids) {
    if (h == nullptr) return ORV_STS_NOT_FOUND;
    DrovanLock lock;
    QuonAdapter* adapter = DrovanFindAdapter(*h);
    if (adapter == nullptr) return DrovanMissing(h, ORV_STS_NOT_FOUND);
    // Each id is cut to 16 bits; `ids` must hold four.
    ids[0] = static_cast<uint16_t>(adapter->getPciVendorID());
    ids[1] = static_cast<uint16_t>(adapter->getPciDeviceID());
    ids[2] = static_cast<uint16_t>(adapter->getPciSubVendorID());
    ids[3] = static_cast<uint16_t>(adapter->getPciSubDeviceID());
    return ORV_STS_OK;
}

ORV_STATUS Drovan_FindNumberOfCtrPartitionsOnDisk(DROVAN_HANDLE* h, const uint8_t* busTarget,
                                                  uint32_t* result) {
    if (h == nullptr) return ORV_STS_NOT_FOUND;
    DrovanLock lock;
    *result = 0;
    // The result is zeroed before the lookup, so a missing drive still answers 0; otherwise it is
    // only 0 or 1, with 1 for an online or rebuilding drive.
    QuonHardDrive* d = DrovanHardDriveAt(*h, busTarget[0], busTarget[1]);
    if (d == nullptr) return DrovanMissing(h, kDvnNoDevice);
    *result = d->getState() == kDriveOnline || d->getState() == kDriveRebuilding ? 1 : 0;
    return ORV_STS_OK;
}

ORV_STATUS Drovan_InitStorageDevice(DROVAN_HANDLE* h, const ORV_DEVICE_ID* device) {
    if (h == nullptr) return ORV_STS_NOT_FOUND;
    if (device == nullptr) return kDvnBadParameter;
    DrovanLock lock;
    QuonAdapter* adapter = DrovanFindAdapter(*h);
    if (adapter == nullptr) return DrovanMissing(h, ORV_STS_NOT_FOUND);
    // The first drive with the id's target; the bus is not compared.
    QuonHardDrive* d = nullptr;
    // The loop runs to the end but keeps the first drive in collection order.
    for (QuonHardDrive* drive : DrovanHardDrives(adapter))
        if (d == nullptr && static_cast<uint32_t>(drive->getDeviceID()) == device->target)
            d = drive;
    if (d == nullptr) return kDvnNoDriveAtTarget;
    // A free drive and a global spare can be initialised; a drive of a
    // logical drive cannot.
    const ORV_STATUS st = DrovanDriveUseStatus(d->getState());
    // Only a check: nothing is sent to the drive. In use becomes not supported, a global spare is
    // accepted, and every other status passes through.
    return st == kDvnDriveInUse ? ORV_STS_NOT_SUPPORTED : st == kDvnIsGlobalSpare ? ORV_STS_OK : st;
}

ORV_STATUS Drovan_StorageDevice(DROVAN_HANDLE* h, const ORV_DEVICE_ID* device, uint32_t operation,
                                const uint32_t* parameters) {
    constexpr uint32_t kWriteCache = 8;
    if (h == nullptr) return ORV_STS_NOT_FOUND;
    // Only operation 8, the write cache, is handled; every other operation is refused before the
    // lock.
    if (operation != kWriteCache) return ORV_STS_NOT_SUPPORTED;
    if (device == nullptr) return kDvnBadParameter;
    DrovanLock lock;
    QuonHardDrive* d = DrovanHardDriveAt(*h, device->bus, device->target);
    if (d == nullptr) return DrovanMissing(h, kDvnNoDevice);
    if (!d->getWriteCacheEnableSupported()) return ORV_STS_NOT_SUPPORTED;
    // The third parameter turns the cache on when non-zero; null parameters turn it off.
    const bool on = parameters != nullptr && parameters[2] != 0;
    return DrovanTranslateReturn(d->setWriteCache(on ? 1 : 0));
}

ORV_STATUS Drovan_SendScsiCommand(DROVAN_HANDLE* h, const ORV_DEVICE_ID* device, uint32_t cdbLength,
                                  const uint8_t* cdb, uint32_t* dataLength, uint8_t* data,
                                  uint32_t dataSize, uint32_t direction, uint32_t senseWanted,
                                  uint32_t* senseLength, uint8_t* sense, uint32_t senseSize,
                                  uint32_t* scsiStatus) {
    if (h == nullptr) return ORV_STS_NOT_FOUND;
    if (device == nullptr || cdb == nullptr) return kDvnBadParameter;
    DrovanLock lock;
    RaidObject* node = DrovanObjectAt(*h, kUnset, device->bus, device->target);
    if (node == nullptr) return DrovanMissing(h, kDvnNoDevice);
    int type;
    // Direction 0 sends no data, 1 reads and 2 writes; `senseWanted` picks the request kinds that
    // also return sense.
    switch (direction) {
        case 0:
            type = ScsiRequest::kNoData;
            break;
        case 1:
            type = senseWanted ? ScsiRequest::kDataInSense : ScsiRequest::kDataIn;
            break;
        case 2:
            type = senseWanted ? ScsiRequest::kDataOutSense : ScsiRequest::kDataOut;
            break;
        default:
            return ORV_STS_GENERAL_FAILURE;
    }
    // The request header holds a 12-byte command block.
    if (cdbLength > kCdbMax) return ORV_STS_GENERAL_FAILURE;
    ScsiRequest request(ByteBuffer(static_cast<int32_t>(cdbLength), cdb), type);
    // A data-in buffer of dataSize bytes is made only when `data` is given; a data-out buffer
    // copies dataSize bytes from `data`.
    if (direction == 1 && data != nullptr)
        request.setDataIn(ByteBuffer(static_cast<int32_t>(dataSize)));
    if (direction == 2 && data != nullptr)
        request.setDataOut(ByteBuffer(static_cast<int32_t>(dataSize), data));
    const Addr a(static_cast<int32_t>(h->adapterNumber), kUnset, kUnset, device->bus,
                 device->target);
    const ReturnStructure r = DrovanLibrary()->scsiPassthrough(a, &request);
    const int32_t api = r.GetAPIReturnCode();
    // API codes 2 and 128 go on even when the return code is not success, so they still get a
    // status, and their data and sense are copied.
    if (r.GetReturnCode() != kRcSuccess && api != 2 && api != 128) return ORV_STS_GENERAL_FAILURE;
    if (scsiStatus != nullptr) {
        // API codes not listed leave *scsiStatus as the caller set it.
        switch (api) {
            case 0:
            case 4:
            case 16:
            case 20:
                *scsiStatus = 1;
                break;
            case 2:
            case 24:
            case 128:
                *scsiStatus = 4;
                break;
            case 8:
                *scsiStatus = 5;
                break;
            case 12:
                *scsiStatus = 18;
                break;
            case 34:
            case 40:
                *scsiStatus = 2;
                break;
            default:
                break;
        }
    }
    // Zero for no data; a read reports the bytes copied, and a write the length of its data-out
    // buffer.
    if (dataLength != nullptr) {
        *dataLength = 0;
        if (direction == 1) {
            // The copy is clamped to the caller's buffer: 512 bytes returned into a 256-byte
            // buffer give 256, and *dataLength says 256.
            const uint32_t n = std::min<uint32_t>(
                static_cast<uint32_t>(request.getDataIn().getLength()), dataSize);
            if (n > 0 && data != nullptr) std::memcpy(data, request.getDataIn().getData(), n);
            *dataLength = n;
        } else if (direction == 2) {
            *dataLength = static_cast<uint32_t>(request.getDataOut().getLength());
        }
    }
    if (senseWanted && senseLength != nullptr) {
        // Sense is clamped to senseSize in the same way, and is only copied when asked for.
        const uint32_t n =
            std::min<uint32_t>(static_cast<uint32_t>(request.getSense().getLength()), senseSize);
        if (n > 0 && sense != nullptr) std::memcpy(sense, request.getSense().getData(), n);
        *senseLength = n;
    }
    // Also reached by API codes 2 and 128, so the caller reads the outcome from *scsiStatus and
    // the sense.
    return ORV_STS_OK;
}

ORV_STATUS Drovan_PauseResumeIo(DROVAN_HANDLE* h) {
    if (h == nullptr) return ORV_STS_NOT_FOUND;
    DrovanLock lock;
    // The adapter must exist; the rescan is started and not waited for here.
    if (DrovanFindAdapter(*h) == nullptr) return DrovanMissing(h, ORV_STS_NOT_FOUND);
    // The library's own result: the caller waits for the rescan only when it
    // was started, and a refused rescan must not read as done.
    return DrovanTranslateReturn(
        DrovanLibrary()->asyncRescan(Addr(static_cast<int32_t>(h->adapterNumber))));
}

}  // namespace ubo
