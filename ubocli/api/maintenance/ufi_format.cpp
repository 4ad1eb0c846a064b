/*
 * Builds and inspects UFI flash-image sets: it names the files of a set, sums bytes into 16-bit
 * checksums, finds a flash directory inside an image by its two-half signature, reads the OEM id
 * that directory points to, and lays out a set's header and directory. BuildUfiHeader reads the
 * slots of the process-wide UfiWriter state and derives the total length with UfiTotalLength. It
 * then splits that length into files by capacity and gives each slot a 4-aligned offset, its
 * checksum and the build from its own flash directory. That state is one shared object, and
 * UfiWriterLock is the mutex kept beside it.
 */
#include "ubocli/api/maintenance/ufi_format.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ubocli/os/debug_log.h"

namespace ubo {

namespace {

// Image names by id, as an update announces the image it writes.
constexpr const char* kImageNames[] = {
    "Unknown Image",        "Board 01 Flash Image", "Board 02 Flash Image", "Board 03 Flash Image",
    "Board 04 Flash Image", "Board 05 Flash Image", "Board 06 Flash Image", "Board 07 Flash Image",
    "Board 08 Flash Image", "Board 09 Flash Image", "Board 10 Flash Image", "Board 11 Flash Image",
    "Board 12 Flash Image", "Board 13 Flash Image", "Board 14 Flash Image", "Board 15 Flash Image",
    "Board 16 Flash Image", "Board 17 Flash Image", "Board 18 Flash Image", "Board 19 Flash Image",
    "Board 20 Flash Image", "Board 21 Flash Image", "Board 22 Flash Image", "Board 23 Flash Image",
    "Board 24 Flash Image", "Board 25 Flash Image", "Board 26 Flash Image", "Board 27 Flash Image",
    "Board 28 Flash Image", "Board 29 Flash Image", "Board 30 Flash Image", "Board 31 Flash Image",
    "Board 32 Flash Image", "Board 33 Flash Image", "Board 34 Flash Image", "Board 35 Flash Image",
    "Board 36 Flash Image", "Board 37 Flash Image", "Board 38 Flash Image", "Board 39 Flash Image",
    "Board 40 Flash Image", "Board 41 Flash Image", "Board 42 Flash Image", "Board 43 Flash Image",
    "TBD Flash Image",
};
// The table covers ids 0 to 44, and id 44 is the TBD entry; adding a name without updating this
// count stops the build.
static_assert(std::size(kImageNames) == 45, "image-name table");

// The signature is kept in two halves and joined where it is compared, so
// that the program's own binary never holds it whole and a search through a
// file that contains the program finds no directory there.
constexpr char kSignatureFirst[] = "*** TELMORA FLAS";
constexpr char kSignatureSecond[] = "H DIRECTORY *** ";
// Matched against bits 12 to 15 of a component entry's first word in GetImageOemId.
constexpr uint32_t kComponentKindOem = 5;

// memcpy reads the four bytes at any alignment and keeps host byte order.
uint32_t word(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Rounds up to the next multiple of 4, so 5 becomes 8 and 8 stays 8; the result is cut to 32 bits.
uint32_t roundUp4(uint64_t n) {
    return static_cast<uint32_t>((n + 3) & ~uint64_t{3});
}

}  // namespace

const char* UfiImageName(uint32_t imageId) {
    return imageId < std::size(kImageNames) ? kImageNames[imageId] : kImageNames[0];
}

bool MakeUfiFileName(char* out, size_t outSize, const char* base, uint32_t fileNumber,
                     uint32_t lowerCase) {
    size_t length = std::strlen(base);
    constexpr size_t kExtension = 4;  // ".ufi"
    // The length of at least 6 guarantees base[length - 2] exists after stripping. "fw01.ufi" and
    // "fw05.ufi" both become "fw", but "fw15.ufi" keeps "fw15" because its digit two places back
    // is '1'.
    if (length >= kExtension + 2 && strcasecmp(base + length - kExtension, ".ufi") == 0) {
        length -= kExtension;
        // "fw01.ufi" names the set "fw": its first file's number goes too.
        if (base[length - 2] == '0') length -= 2;
    }
    // %.*s prints only the kept prefix of base; only lowerCase == 1 picks the lower-case
    // extension.
    int n = std::snprintf(out, outSize, "%.*s%02u%s", static_cast<int>(length), base, fileNumber,
                          lowerCase == 1 ? ".ufi" : ".UFI");
    // snprintf returns the length it wanted, so a value at or above outSize means the name was cut
    // short.
    return n > 0 && static_cast<size_t>(n) < outSize;
}

// Bytes are summed in 32 bits and only the low 16 bits are kept: 300 bytes of 0xFF sum to 76500
// (0x12AD4), giving 0x2AD4.
uint16_t UfiChecksum(const uint8_t* bytes, size_t count) {
    uint32_t sum = 0;
    for (size_t i = 0; i < count; ++i) sum += bytes[i];
    return static_cast<uint16_t>(sum);
}

const uint8_t* FindFlashDirectory(const uint8_t* image, uint32_t length) {
    if (image == nullptr || length < FLASH_DIR_BYTES) return nullptr;
    // Only offsets where a whole directory still fits are tried. Checking the first byte alone
    // skips most offsets cheaply, and the first match wins.
    for (uint32_t at = 0; at + FLASH_DIR_BYTES <= length; ++at) {
        if (image[at] != static_cast<uint8_t>(kSignatureFirst[0])) continue;
        if (std::memcmp(image + at, kSignatureFirst, 16) == 0 &&
            std::memcmp(image + at + 16, kSignatureSecond, 16) == 0)
            return image + at;
    }
    return nullptr;
}

uint8_t GetImageOemId(const uint8_t* directory, const uint8_t* image, uint32_t length) {
    if (directory == nullptr) return kNoOemId;
    uint32_t present = word(directory + FLASH_DIR_PRESENT_MASK);
    for (uint32_t i = 0; i < FLASH_DIR_COMPONENT_COUNT; ++i) {
        // Bit i of the present mask marks component slot i as filled.
        if ((present & (1u << i)) == 0) continue;
        const uint8_t* entry = directory + FLASH_DIR_COMPONENTS + i * FLASH_DIR_COMPONENT_BYTES;
        if (((word(entry) >> 12) & 0xF) != kComponentKindOem) continue;
        // The component offset plus the field offset is summed in 64 bits, so a large offset
        // cannot wrap back inside the image. Only the first present OEM-kind component is
        // consulted.
        uint64_t at = uint64_t{word(entry + 4)} + FLASH_COMPONENT_OEM_ID;
        return at < length ? image[at] : kNoOemId;
    }
    return kNoOemId;
}

uint64_t UfiTotalLength(const uint32_t* lengths, uint32_t count) {
    // Header, one directory entry per image, then each image padded to 4; images of 5 and 8 bytes
    // add 8 + 8.
    uint64_t total = sizeof(UFI_HEADER) + uint64_t{count} * sizeof(UFI_DIRECTORY_ENTRY);
    for (uint32_t i = 0; i < count; ++i) total += roundUp4(lengths[i]);
    return total;
}

UfiWriterState& UfiWriter() {
    // Created on the first call and shared by every caller for the rest of the process.
    static UfiWriterState state;
    return state;
}

std::mutex& UfiWriterLock() {
    static std::mutex lock;
    return lock;
}

void BuildUfiHeader(uint32_t pciVendor, uint32_t pciDevice, uint32_t pciSubVendor,
                    uint32_t pciSubsystem, uint32_t capacity) {
    UfiWriterState& w = UfiWriter();
    UFI_HEADER& h = w.header;
    // Clears every field a previous build left behind.
    h = UFI_HEADER{};
    // The title is kUfiTitle, " B", the build in four digits and a 0x1A byte, cut to fit the
    // field.
    std::snprintf(h.title, sizeof h.title, "%s B%04u%c", kUfiTitle, w.build, 0x1A);
    h.checksum = 0;
    h.checksumComplement = 0xFFFFFFFF;
    h.pciVendor = pciVendor;
    h.pciDevice = pciDevice;
    h.pciSubVendor = pciSubVendor;
    h.pciSubsystem = pciSubsystem;
    uint32_t n = static_cast<uint32_t>(w.slots.size());
    std::vector<uint32_t> lengths;
    for (const UfiSlot& s : w.slots) lengths.push_back(static_cast<uint32_t>(s.data.size()));
    h.totalLength = static_cast<uint32_t>(UfiTotalLength(lengths.data(), n));
    h.fileNumber = 1;
    // Header plus directory, which every file of the set repeats; the first image starts right
    // after it.
    uint32_t lead = static_cast<uint32_t>(sizeof(UFI_HEADER) + n * sizeof(UFI_DIRECTORY_ENTRY));
    h.fileCount = 1;
    // The first file takes firstFileBytes of the logical image, and each further file carries
    // capacity - lead bytes of it. With a total of 3000000, a first file of 1000000, a capacity of
    // 1454080 and a lead of 116, the remaining 2000000 bytes need 2 more files, so fileCount is 3.
    // A capacity not above lead leaves a single file.
    if (capacity > lead && h.totalLength > w.firstFileBytes) {
        uint32_t rest = h.totalLength - w.firstFileBytes;
        uint32_t perFile = capacity - lead;
        h.fileCount += (rest + perFile - 1) / perFile;
    }
    h.imageCount = n;
    h.build = w.build;

    // Resizes the directory to n zeroed entries, one per slot.
    w.directory.assign(n, UFI_DIRECTORY_ENTRY{});
    uint32_t offset = lead;
    for (uint32_t i = 0; i < n; ++i) {
        const UfiSlot& s = w.slots[i];
        UFI_DIRECTORY_ENTRY& e = w.directory[i];
        e.imageId = s.imageId;
        e.offset = offset;
        e.length = lengths[i];
        e.checksum = UfiChecksum(s.data.data(), s.data.size());
        // Searches the slot's own bytes; a slot without a directory gets build 0.
        const uint8_t* dir = FindFlashDirectory(s.data.data(), lengths[i]);
        e.build = dir != nullptr ? word(dir + FLASH_DIR_BUILD) : 0;
        // A mismatch is only logged, and the entry keeps the checksum computed here.
        if (dir != nullptr && word(dir + FLASH_DIR_CHECKSUM) != e.checksum)
            OrvUxDbgPrint(kDbgDebug, 1,
                          " WARNING:Image %s calculates to checksum %04X,\nflash dir contains %04X",
                          UfiImageName(e.imageId), e.checksum, word(dir + FLASH_DIR_CHECKSUM));
        // The next image starts 4-aligned: with offset 116 and length 5, 121 rounds to 124.
        offset = roundUp4(uint64_t{offset} + lengths[i]);
    }
}

}  // namespace ubo
