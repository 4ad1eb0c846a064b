/*
 * Reads, saves, writes and verifies the controller's flash images. Every exchange is an
 * ORV_FLASH_REQUEST sent to the flash object, and the reply comes back in the same struct. Images
 * move in pieces of at most kFlashPieceBytes, and each piece carries its offset. Saving picks the
 * images from the adapter-type table, fills the shared UfiWriter slots under UfiWriterLock and
 * writes the set's files. Updating takes the set that UfiLoaded holds, checks its PCI ids and
 * build against the controller, and then starts, sends and reads back each image it knows.
 */
#include "ubocli/api/maintenance/flash_update.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/vm_ioctl.h"
#include "ubocli/api/drovan/drovan_backend.h"
#include "ubocli/api/maintenance/ufi_format.h"
#include "ubocli/os/debug_log.h"
#include "ubocli/os/wire/orv_flash.h"

namespace ubo {

namespace {

// Read size of the BIOS image on adapters with two images.
constexpr uint32_t kBiosBytes = 65536;
// Read size of the firmware image on adapters with two images. Single-image adapters read up to
// kFlashLargestImage instead.
constexpr uint32_t kFirmwareBytes = 2097152;
// When this flag is set, handlingOf treats an image id it does not list as firmware instead of
// skipping it.
constexpr uint32_t kFeatureUcc = 0x10000;  // the adapter takes the newer image ids

struct PciIds {
    uint32_t word0 = 0;  // vendor | device << 16
    uint32_t word1 = 0;  // subsystem vendor | subsystem << 16
};

// The reply is written back into `request`, and callers read their answer from its fields.
void flashRequest(ORVAPI_CONTEXT& c, ORV_FLASH_REQUEST& request) {
    SCSI_sendfib(c, kFlashObjectId, kVmFlashRequest, &request, sizeof request, true);
}

PciIds readPciIds(ORVAPI_CONTEXT& c) {
    ORV_FLASH_REQUEST r{};
    r.operation = kFlashPciIds;
    flashRequest(c, r);
    // The PCI ids come back in the offset and count fields.
    return {r.offset, r.count};
}

// For example, a length of 65536 takes 293 requests: 292 pieces of 224 bytes and a last one of
// 128.
uint32_t readImage(ORVAPI_CONTEXT& c, uint32_t operation, uint8_t* buffer, uint32_t length) {
    uint32_t done = 0;
    while (done < length) {
        ORV_FLASH_REQUEST r{};
        r.offset = done;
        r.count = std::min(length - done, kFlashPieceBytes);
        r.operation = operation;
        flashRequest(c, r);
        // Copies as many bytes as the count field holds after the reply.
        std::memcpy(buffer + done, r.data, r.count);
        done += r.count;
    }
    return done;
}

// The images a save reads, by adapter type; image id 0 ends the list.
struct SaveLayout {
    uint32_t adapterType;
    uint32_t biosId;  // 0: the adapter has one flash image
    uint32_t flashId;
};
// The search in saveFirmware keeps the last match. Types not listed save nothing.
constexpr SaveLayout kSaveLayouts[] = {
    {7, 2, 1},   {8, 2, 1},  {10, 6, 5}, {11, 6, 5}, {12, 6, 5},  {9, 0, 4},
    {13, 0, 11}, {14, 0, 7}, {15, 0, 8}, {16, 0, 9}, {17, 0, 10}, {18, 0, 12},
};

// Type 14 boards carry their model in the PCI subsystem id.
uint32_t type14ImageId(uint32_t subsystem) {
    // Subsystems not listed fall back to image id 7.
    switch (subsystem) {
        case 209:
            return 14;
        case 217:
            return 15;
        case 262:
            return 16;
        default:
            return 7;
    }
}

// The lowest file build an adapter type may be written with (exclusive).
uint32_t minimumBuild(uint32_t adapterType) {
    // Comparison is `<=`, so type 12 rejects build 4526 and accepts 4527. Types not listed accept
    // any build above 0.
    switch (adapterType) {
        case 12:
            return 4526;
        case 8:
        case 10:
            return 3060;
        case 9:
        case 13:
        case 14:
            return 2971;
        default:
            return 0;
    }
}

// `start` is the operation that opens a write, and `readBack` is the read that verifies the image.
// Both are meaningless when `known` is false.
struct ImageHandling {
    bool known;
    uint32_t start;
    uint32_t readBack;
};

// Ids 2 and 6 use the BIOS operations, and the listed ids use the firmware ones. Other ids depend
// on the adapter's feature flag.
ImageHandling handlingOf(uint32_t imageId, uint32_t featureFlags) {
    switch (imageId) {
        case 2:
        case 6:
            return {true, kFlashStartBios, kFlashReadBios};
        case 1:
        case 4:
        case 5:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 14:
        case 15:
        case 16:
        case 22:
        case 23:
        case 24:
        case 25:
        case 26:
            return {true, kFlashStartFirmware, kFlashReadFirmware};
        default:
            break;
    }
    if ((featureFlags & kFeatureUcc) != 0) {
        OrvUxDbgPrint(kDbgDebug, 1, "Handling a UCC Controller with ImageID %d!!!\n",
                      static_cast<int>(imageId));
        return {true, kFlashStartFirmware, kFlashReadFirmware};
    }
    OrvUxDbgPrint(kDbgDebug, 1, "Unknown ImageID %d.  Skipping...\n", static_cast<int>(imageId));
    return {false, 0, 0};
}

// Reads one image into a writer slot; 91 or 585 on failure.
ORV_STATUS saveImage(ORVAPI_CONTEXT& c, uint32_t imageId, uint32_t operation, uint32_t length,
                     const char* noSpace) {
    // The caller must hold UfiWriterLock, since the slot is appended to the shared writer.
    UfiSlot slot;
    slot.imageId = imageId;
    try {
        slot.data.resize(length);
    } catch (const std::bad_alloc&) {
        OrvUxDbgPrint(kDbgDebug, 1, "%s", noSpace);
        return ORV_STS_OUT_OF_MEMORY;
    }
    uint32_t n = readImage(c, operation, slot.data.data(), length);
    if (n == 0) return ORV_STS_FLASH_READ_NOTHING;
    // Shrinks the slot to the bytes actually read.
    slot.data.resize(n);
    UfiWriter().slots.push_back(std::move(slot));
    return ORV_STS_OK;
}

// The PCI ids are read before the layout lookup, so they are fetched even when nothing is saved.
ORV_STATUS saveFirmware(ORVAPI_CONTEXT& c, const char* base, uint32_t overwrite) {
    PciIds ids = readPciIds(c);
    OrvUxDbgPrint(kDbgDebug, 1, "Reading flash image from controller...");
    uint32_t type = c.generalInformation.adapterType;
    const SaveLayout* layout = nullptr;
    for (const SaveLayout& l : kSaveLayouts)
        if (l.adapterType == type) layout = &l;
    // An adapter type without a layout returns OK with no files written.
    if (layout == nullptr) return ORV_STS_OK;

    // `release` is declared after `lock`, so it is destroyed first. The slots are cleared while
    // the lock is still held, on return or on a throw.
    std::lock_guard<std::mutex> lock(UfiWriterLock());
    UfiWriterState& w = UfiWriter();
    // The images' buffers go before the status is returned, or thrown.
    struct Release {
        ~Release() { UfiWriter().slots.clear(); }
    } release;
    // Drops any slots left by an earlier save.
    w.slots.clear();
    ORV_STATUS st = ORV_STS_OK;
    // Two-image layout: the BIOS image is read first, and the firmware image only if the BIOS read
    // succeeded.
    if (layout->biosId != 0) {
        st = saveImage(c, layout->biosId, kFlashReadBios, kBiosBytes,
                       "Firmware Save: Error, cannot allocate space for BIOS read (64K)\n");
        if (st == ORV_STS_OK)
            st = saveImage(c, layout->flashId, kFlashReadFirmware, kFirmwareBytes,
                           "Firmware Save: Error, cannot allocate space for KERNEL read (2MB)\n");
    } else {
        // For type 14 the image id comes from the PCI subsystem id, the upper half of the second
        // word.
        uint32_t id = type == 14 ? type14ImageId(ids.word1 >> 16) : layout->flashId;
        st = saveImage(c, id, kFlashReadFirmware, kFlashLargestImage,
                       "Firmware Save: Error, cannot allocate space for KERNEL read!\n");
    }
    if (st == ORV_STS_OK) {
        // In both layouts the last slot is the firmware image, and its flash directory supplies
        // the build. Without a directory the build stays kUfiNoBuild.
        const std::vector<uint8_t>& last = w.slots.back().data;
        const uint8_t* dir = FindFlashDirectory(last.data(), static_cast<uint32_t>(last.size()));
        uint32_t build = kUfiNoBuild;
        if (dir != nullptr) std::memcpy(&build, dir + FLASH_DIR_BUILD, 4);
        w.build = build;
        // Passes the four 16-bit halves of the two PCI words.
        BuildUfiHeader(ids.word0 & 0xFFFF, ids.word0 >> 16, ids.word1 & 0xFFFF, ids.word1 >> 16,
                       kUfiSaveCapacity);
        st = WriteUfiFiles(base, kUfiSaveCapacity, overwrite);
    }
    return st;
}

ORV_STATUS updateFlash(ORVAPI_CONTEXT& c, const uint8_t* image, uint32_t mode) {
    UfiLoadedSet set = UfiLoaded();
    if (!set.valid) return ORV_STS_UFI_FORMAT;
    const UFI_HEADER& h = set.header;
    bool writing = (mode & kFlashWrite) != 0;
    PciIds ids = readPciIds(c);
    // The header's ids are packed the same way as the controller's words. A mismatch stops a write
    // but only warns during a compare.
    if (ids.word0 != (h.pciDevice << 16 | h.pciVendor) ||
        ids.word1 != (h.pciSubsystem << 16 | h.pciSubVendor)) {
        if (writing) {
            OrvUxDbgPrint(kDbgDebug, 1,
                          "Firmware Update: Error file does not match controller type:\n");
            return ORV_STS_FLASH_WRONG_CONTROLLER;
        }
        OrvUxDbgPrint(kDbgDebug, 1,
                      "Firmware Update: Warning file does not match controller type:\n");
    }
    // The build floor applies only when writing.
    if (writing && h.build <= minimumBuild(c.generalInformation.adapterType))
        return ORV_STS_FLASH_BUILD_TOO_OLD;

    for (const UFI_DIRECTORY_ENTRY& e : set.directory) {
        ImageHandling how = handlingOf(e.imageId, c.generalInformation.featureFlags);
        if (!how.known) continue;
        // The entry's offset counts from the start of the caller's image buffer.
        const uint8_t* data = image + e.offset;
        int64_t left = 0;
        if (writing) {
            OrvUxDbgPrint(kDbgDebug, 1, "Writing %s: \n", UfiImageName(e.imageId));
            // Announces the image length with the start operation. The image is read back only
            // when every byte was sent.
            ORV_FLASH_REQUEST start{};
            start.count = e.length;
            start.operation = how.start;
            flashRequest(c, start);
            left = SendFlashImage(data, e.length, c);
            if (left == 0) left = CompareFlashImage(data, e.length, how.readBack, c);
        } else {
            left = CompareFlashImage(data, e.length, how.readBack, c);
        }
        if (left == 0) continue;
        // Stops at the first failing entry when mode is exactly kFlashWrite or kFlashCompare. With
        // any other mode the loop goes on to the next entry.
        if (mode == kFlashWrite) return ORV_STS_FLASH_VERIFY_FAILED;
        if (mode == kFlashCompare) return ORV_STS_FLASH_MISMATCH;
    }
    return ORV_STS_OK;
}

}  // namespace

uint32_t ReadBiosImage(ORVAPI_CONTEXT& context, uint8_t* buffer, uint32_t length) {
    return readImage(context, kFlashReadBios, buffer, length);
}

uint32_t ReadFlashImage(ORVAPI_CONTEXT& context, uint8_t* buffer, uint32_t length) {
    return readImage(context, kFlashReadFirmware, buffer, length);
}

// Sends the pieces with kFlashWritePiece, then a kFlashComplete request that closes the transfer.
// An empty image sends only the completion.
uint32_t SendFlashImage(const uint8_t* data, uint32_t length, ORVAPI_CONTEXT& context) {
    OrvUxDbgPrint(kDbgDebug, 1, "Sending: \n");
    uint32_t sent = 0;
    while (sent < length) {
        ORV_FLASH_REQUEST r{};
        r.offset = sent;
        r.count = std::min(length - sent, kFlashPieceBytes);
        r.operation = kFlashWritePiece;
        std::memcpy(r.data, data + sent, r.count);
        flashRequest(context, r);
        sent += r.count;
    }
    ORV_FLASH_REQUEST done{};
    done.operation = kFlashComplete;
    flashRequest(context, done);
    return length - sent;
}

// Reads each piece back with `readOperation` and compares it byte for byte. At the first
// difference it logs the offset and returns -1.
int32_t CompareFlashImage(const uint8_t* data, uint32_t length, uint32_t readOperation,
                          ORVAPI_CONTEXT& context) {
    OrvUxDbgPrint(kDbgDebug, 1, "Comparing: \n");
    uint32_t compared = 0;
    while (compared < length) {
        ORV_FLASH_REQUEST r{};
        r.offset = compared;
        r.count = std::min(length - compared, kFlashPieceBytes);
        r.operation = readOperation;
        flashRequest(context, r);
        if (std::memcmp(r.data, data + compared, r.count) != 0) {
            OrvUxDbgPrint(kDbgDebug, 1, "Compare Error in block starting at offset: %d (%#x)\n",
                          static_cast<int>(compared), compared);
            return -1;
        }
        compared += r.count;
    }
    return static_cast<int32_t>(length - compared);
}

ORV_STATUS OrvGetPCIIds(ORV_HANDLE handle, uint16_t* vendor, uint16_t* device, uint16_t* subVendor,
                        uint16_t* subsystem) {
    return ApiFrame(handle, Gate::ReadOnlyDvnCap, "OrvGetPCIIds", [&](ORVAPI_CONTEXT& c) {
        // A Drovan adapter answers through its own backend call, and a failure there is returned
        // before any output is written.
        if (c.drovanAdapter != nullptr) {
            uint16_t ids[4] = {};
            const ORV_STATUS st = Drovan_GetPCIIds(c.drovanAdapter, ids);
            if (st != ORV_STS_OK) return st;
            *vendor = ids[0];
            *device = ids[1];
            *subVendor = ids[2];
            *subsystem = ids[3];
            return ORV_STATUS{ORV_STS_OK};
        }
        // Otherwise the ids come from the flash object, split into 16-bit halves.
        PciIds ids = readPciIds(c);
        *vendor = static_cast<uint16_t>(ids.word0);
        *device = static_cast<uint16_t>(ids.word0 >> 16);
        *subVendor = static_cast<uint16_t>(ids.word1);
        *subsystem = static_cast<uint16_t>(ids.word1 >> 16);
        return ORV_STATUS{ORV_STS_OK};
    });
}

// The save runs under the read-only gate and does not write to the adapter.
ORV_STATUS OrvSaveFirmwareImage(ORV_HANDLE handle, const char* base, uint32_t overwrite) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr,
                    [&](ORVAPI_CONTEXT& c) { return saveFirmware(c, base, overwrite); });
}

// `image` must hold the set that UfiLoaded describes, since each entry's offset is read from that
// buffer.
ORV_STATUS OrvUpdateFlash(const uint8_t* image, uint32_t mode, ORV_HANDLE handle) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr,
                    [&](ORVAPI_CONTEXT& c) { return updateFlash(c, image, mode); });
}

}  // namespace ubo
