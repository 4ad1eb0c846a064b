// Flash-image (UFI) file sets: one logical image (a 76-byte header, a
// directory of 20-byte entries and the images' data, each image starting at
// a multiple of 4) split over files that each repeat the header and the
// directory. The writer makes a set from the images a save read out of a
// controller; the reader assembles a set in memory for an update or a
// comparison, trusting nothing in the files it has not checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_flash.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_UFI_WRITE = 586;
constexpr ORV_STATUS ORV_STS_FLASH_WRONG_CONTROLLER = 590;
constexpr ORV_STATUS ORV_STS_UFI_MISSING = 591;
constexpr ORV_STATUS ORV_STS_UFI_READ = 592;
constexpr ORV_STATUS ORV_STS_UFI_BUILD = 593;
constexpr ORV_STATUS ORV_STS_UFI_FILE_NUMBER = 594;
constexpr ORV_STATUS ORV_STS_UFI_FORMAT = 595;
constexpr ORV_STATUS ORV_STS_UFI_EXISTS = 596;

constexpr uint32_t kUfiFirstFileBytes = 1000000;  // the first file of a set, whole
constexpr uint32_t kUfiSaveCapacity = 1454080;    // every further file of a saved set
constexpr uint32_t kUfiNoBuild = 9999;            // the image had no flash directory
constexpr uint32_t kUfiImageMax = 8;              // image slots of the writer
constexpr uint8_t kNoOemId = 255;
constexpr char kUfiTitle[] = "Telmora User Flash Image";

// The printable name of an image id ("Unknown Image" for 0, a neutral board
// name for the others; ids beyond the table read as unknown).
const char* UfiImageName(uint32_t imageId);

// `base` without a ".ufi" extension (any case; with two characters more when
// the one two places before it is '0'), then the two-digit file number and
// ".ufi" (lowerCase 1) or ".UFI". False when `out` is too small.
bool MakeUfiFileName(char* out, size_t outSize, const char* base, uint32_t fileNumber,
                     uint32_t lowerCase);

// The 16-bit byte sum.
uint16_t UfiChecksum(const uint8_t* bytes, size_t count);

// The flash directory inside `image` (found by its 32-byte signature) or
// null; a directory that does not fit whole in the image is not one.
const uint8_t* FindFlashDirectory(const uint8_t* image, uint32_t length);
// The OEM id byte of the image's OEM component, 255 when it has none (or
// the component lies outside the image).
uint8_t GetImageOemId(const uint8_t* directory, const uint8_t* image, uint32_t length);

// Bytes of the logical image of `count` images of these lengths.
uint64_t UfiTotalLength(const uint32_t* lengths, uint32_t count);

// The writer's images: process-wide, serving one save at a time (the lock
// is the save's for its whole length).
struct UfiSlot {
    uint32_t imageId = 0;
    std::vector<uint8_t> data;
};
struct UfiWriterState {
    UFI_HEADER header{};
    std::vector<UFI_DIRECTORY_ENTRY> directory;
    std::vector<UfiSlot> slots;
    uint32_t build = 0;
    uint32_t firstFileBytes = kUfiFirstFileBytes;
};
UfiWriterState& UfiWriter();
std::mutex& UfiWriterLock();

// Fills the writer's header and directory from its slots.
void BuildUfiHeader(uint32_t pciVendor, uint32_t pciDevice, uint32_t pciSubVendor,
                    uint32_t pciSubsystem, uint32_t capacity);
// Writes the set; 1, 91, 586 or 596. A file is created only where none
// exists, unless `overwrite` allows emptying a regular file of that name.
ORV_STATUS WriteUfiFiles(const char* base, uint32_t capacity, uint32_t overwrite);

// Reads the set named by `base` into `buffer` (`bufferSize` bytes) as one
// logical image and checks it against the adapter: 1, or 590 to 595. A set
// whose header claims more than the buffer holds is refused with 595
// before anything beyond its header is read.
ORV_STATUS OrvCreateUFIfromFile(ORV_HANDLE handle, const char* base, uint8_t* buffer,
                                uint32_t bufferSize);

// The header and directory of the set the last successful read loaded.
struct UfiLoadedSet {
    UFI_HEADER header{};
    std::vector<UFI_DIRECTORY_ENTRY> directory;
    bool valid = false;
};
UfiLoadedSet UfiLoaded();

}  // namespace ubo
