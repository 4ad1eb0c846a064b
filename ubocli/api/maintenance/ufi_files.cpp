// Writing and reading flash-image file sets.
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "ubocli/api/core/adapter_queries.h"
#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/output_file.h"
#include "ubocli/api/maintenance/ufi_format.h"
#include "ubocli/os/debug_log.h"
#include "ubocli/os/os_seam.h"

namespace ubo {

namespace {

// Reads go in 1 KB pieces, and set file names get a 4096-byte buffer. The two case forms make
// MakeUfiFileName produce the lower-case or upper-case extension.
constexpr uint32_t kReadPiece = 1024;
constexpr size_t kNameBytes = 4096;
constexpr uint32_t kLowerCase = 1, kUpperCase = 2;

// The bytes before the data area of a logical image: the header plus one directory entry per
// image. Directory offsets count from the image's start, so the writer places an entry's data at
// offset minus this lead. The sum is computed in 32 bits.
uint32_t leadBytes(uint32_t imageCount) {
    return static_cast<uint32_t>(sizeof(UFI_HEADER) + imageCount * sizeof(UFI_DIRECTORY_ENTRY));
}

// Closes a descriptor on every path.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    // Closes the descriptor held, if any, before taking `fd`; reset() with no argument just
    // closes.
    void reset(int fd = -1) {
        if (fd_ >= 0) sys::os().close(fd_);
        fd_ = fd;
    }
    int get() const { return fd_; }
    // Lets CreateOutputFile store a new descriptor straight into the member. It is meant for an
    // empty Fd, since the value there is overwritten without being closed.
    int* out() { return &fd_; }

  private:
    int fd_ = -1;
};

// Reads exactly `n` bytes; false on an error or a short read.
bool readExactly(int fd, void* out, size_t n) {
    auto* p = static_cast<uint8_t*>(out);
    while (n > 0) {
        // An end of file before `n` bytes counts as failure, like an error; partial reads are
        // continued until the count is met.
        ssize_t r = sys::os().read(fd, p, n);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

// Opens file `number` of the set: ".ufi" first, then ".UFI". 592 when
// neither name exists; 591 when one exists but cannot be opened.
ORV_STATUS openSetFile(const char* base, uint32_t number, Fd& fd, char* name) {
    // The lower-case name is tried first, and the upper-case one only when the first does not
    // exist (ENOENT). A name that exists but fails to open returns ORV_STS_UFI_MISSING at once;
    // both names absent give ORV_STS_UFI_READ. `name` keeps the last name tried, for the caller's
    // messages.
    for (uint32_t form : {kLowerCase, kUpperCase}) {
        if (!MakeUfiFileName(name, kNameBytes, base, number, form)) return ORV_STS_UFI_READ;
        int d = sys::os().open(name, O_RDONLY | O_CLOEXEC);
        if (d >= 0) {
            fd.reset(d);
            return ORV_STS_OK;
        }
        if (errno != ENOENT) return ORV_STS_UFI_MISSING;
    }
    return ORV_STS_UFI_READ;
}

// The reader: one set into the caller's buffer, with every length the
// files claim checked against the buffer before it is used.
class SetReader {
  public:
    // The caller's buffer receives the whole logical image: the header, the directory, then the
    // data of each file in order. That way directory offsets index the buffer directly.
    SetReader(const char* base, uint8_t* buffer, uint32_t size)
        : base_(base), buffer_(buffer), size_(size) {}

    ORV_STATUS read();
    const UFI_HEADER& header() const { return header_; }
    const std::vector<UFI_DIRECTORY_ENTRY>& directory() const { return directory_; }

  private:
    ORV_STATUS readFirst();
    ORV_STATUS readFurther(uint32_t number);
    ORV_STATUS appendData(int fd);
    ORV_STATUS check();

    const char* base_;
    uint8_t* buffer_;
    uint32_t size_;
    UFI_HEADER header_{};
    std::vector<UFI_DIRECTORY_ENTRY> directory_;
    uint32_t collected_ = 0;  // bytes of the logical image in the buffer
    uint32_t filesRead_ = 0;
    char name_[kNameBytes] = {};
};

// File 1 gives the header and directory. Later files are read in number order until fileCount is
// reached or the total length is collected, then check() confirms that both counts agree. For
// example, a fileCount of 3 whose data all arrived by file 2 stops there, and check() fails with 2
// of 3 files.
ORV_STATUS SetReader::read() {
    ORV_STATUS st = readFirst();
    for (uint32_t n = 2;
         st == ORV_STS_OK && n <= header_.fileCount && collected_ < header_.totalLength; ++n)
        st = readFurther(n);
    return st == ORV_STS_OK ? check() : st;
}

ORV_STATUS SetReader::readFirst() {
    Fd fd;
    ORV_STATUS st = openSetFile(base_, 1, fd, name_);
    if (st == ORV_STS_UFI_MISSING)
        OrvUxDbgPrint(kDbgDebug, 1,
                      "\n  Unable to find file %s in current directory.\n  Please try again with "
                      "different directory\n\n",
                      name_);
    if (st != ORV_STS_OK) return st;
    // Only the first file's header is kept; the later files' headers are compared with it.
    if (!readExactly(fd.get(), &header_, sizeof header_)) return ORV_STS_UFI_READ;
    // The header decides how much the buffer must take: a set that claims
    // more than it holds, or a directory longer than the image, is refused
    // before anything else is read.
    uint64_t lead = sizeof(UFI_HEADER) + uint64_t{header_.imageCount} * sizeof(UFI_DIRECTORY_ENTRY);
    // The lead is computed in 64 bits, so a huge imageCount cannot wrap past this check. A
    // totalLength of 4096 fits a 4096-byte buffer; 4097 does not.
    if (header_.totalLength > size_ || lead > header_.totalLength) {
        OrvUxDbgPrint(
            kDbgDebug, 1, "File Size Error: Expected %lu bytes of data, the buffer holds %lu\n",
            static_cast<unsigned long>(header_.totalLength), static_cast<unsigned long>(size_));
        return ORV_STS_UFI_FORMAT;
    }
    std::memcpy(buffer_, &header_, sizeof header_);
    collected_ = sizeof header_;
    // Each entry is copied both into directory_ and into the buffer right after the header. A
    // short directory answers ORV_STS_UFI_FILE_NUMBER.
    directory_.assign(header_.imageCount, UFI_DIRECTORY_ENTRY{});
    for (UFI_DIRECTORY_ENTRY& e : directory_) {
        if (!readExactly(fd.get(), &e, sizeof e)) return ORV_STS_UFI_FILE_NUMBER;
        std::memcpy(buffer_ + collected_, &e, sizeof e);
        collected_ += sizeof e;
    }
    OrvUxDbgPrint(kDbgDebug, 1, "Reading flash image file (Build %4u)\n\n", header_.build);
    filesRead_ = 1;
    return appendData(fd.get());
}

ORV_STATUS SetReader::readFurther(uint32_t number) {
    Fd fd;
    ORV_STATUS st = openSetFile(base_, number, fd, name_);
    if (st == ORV_STS_UFI_MISSING)
        OrvUxDbgPrint(kDbgDebug, 1,
                      "\nUnable to find file %s in current directory\n. Please try again with "
                      "different directory\n",
                      name_);
    if (st != ORV_STS_OK) return st;
    UFI_HEADER h{};
    if (!readExactly(fd.get(), &h, sizeof h)) return ORV_STS_UFI_READ;
    // Later files repeat the header and directory. Their directory is read and dropped, sized by
    // the first file's imageCount.
    std::vector<UFI_DIRECTORY_ENTRY> skipped(header_.imageCount);
    if (!skipped.empty() &&
        !readExactly(fd.get(), skipped.data(), skipped.size() * sizeof(UFI_DIRECTORY_ENTRY)))
        return ORV_STS_UFI_READ;
    // Checked in order: the title prefix, then the build against file 1's, then the file's own
    // number against the one asked for. The first mismatch stops the read.
    if (std::strncmp(h.title, kUfiTitle, std::strlen(kUfiTitle)) != 0) {
        OrvUxDbgPrint(kDbgDebug, 1,
                      "Invalid UFI data file in current directory\n. Please try again with "
                      "different directory\n");
        return ORV_STS_UFI_MISSING;
    }
    if (h.build != header_.build) {
        OrvUxDbgPrint(kDbgDebug, 1, "This file is from build B%4ld, expecting B%4ld.\n",
                      static_cast<long>(h.build), static_cast<long>(header_.build));
        OrvUxDbgPrint(kDbgDebug, 1, "Please try again with different directory\n");
        return ORV_STS_UFI_BUILD;
    }
    if (h.fileNumber != number) {
        OrvUxDbgPrint(kDbgDebug, 1, "This file is disk %ld, looking for file on disk %ld.\n",
                      static_cast<long>(h.fileNumber), static_cast<long>(number));
        OrvUxDbgPrint(kDbgDebug, 1, "Please try again with different directory\n");
        return ORV_STS_UFI_FILE_NUMBER;
    }
    ++filesRead_;
    return appendData(fd.get());
}

// The rest of a file goes behind what was collected, never beyond the
// image's total length.
ORV_STATUS SetReader::appendData(int fd) {
    // A read error fails, and end of file ends this file's part. A piece that would carry
    // collected_ past totalLength fails before it is copied; readFirst already limited totalLength
    // to the buffer size, so the buffer is not overrun.
    uint8_t piece[kReadPiece];
    for (;;) {
        ssize_t r = sys::os().read(fd, piece, sizeof piece);
        if (r < 0) return ORV_STS_UFI_READ;
        if (r == 0) return ORV_STS_OK;
        if (static_cast<uint64_t>(collected_) + static_cast<uint64_t>(r) > header_.totalLength) {
            OrvUxDbgPrint(kDbgDebug, 1, "File Size Error: Expected %ld bytes of data, found more\n",
                          static_cast<long>(header_.totalLength));
            return ORV_STS_UFI_FORMAT;
        }
        std::memcpy(buffer_ + collected_, piece, static_cast<size_t>(r));
        collected_ += static_cast<uint32_t>(r);
    }
}

ORV_STATUS SetReader::check() {
    // The checks go from cheap to costly: the file count, the collected length, the whole-image
    // checksum, then each image's bounds and own checksum.
    if (filesRead_ != header_.fileCount) {
        OrvUxDbgPrint(kDbgDebug, 1, "File Format Error: Expected %d file chunks, found only %d\n",
                      static_cast<int>(header_.fileCount), static_cast<int>(filesRead_));
        return ORV_STS_UFI_FORMAT;
    }
    if (collected_ != header_.totalLength) {
        OrvUxDbgPrint(kDbgDebug, 1, "File Size Error: Expected %ld bytes of data, found %ld\n",
                      static_cast<long>(header_.totalLength), static_cast<long>(collected_));
        return ORV_STS_UFI_FORMAT;
    }
    uint16_t sum = UfiChecksum(buffer_, collected_);
    if (sum != header_.checksum) {
        OrvUxDbgPrint(kDbgDebug, 1,
                      "Checksum Error: Expected checksum %04X, data checksums to %04X\n",
                      header_.checksum, sum);
        return ORV_STS_UFI_FORMAT;
    }
    uint32_t lead = leadBytes(header_.imageCount);
    // Each image must start after the header and directory and end within the total length. The
    // end is computed in 64 bits, so offset plus length cannot wrap around and pass.
    for (uint32_t i = 0; i < directory_.size(); ++i) {
        const UFI_DIRECTORY_ENTRY& e = directory_[i];
        // An image lies in the data area, or the set is not one.
        if (e.offset < lead || uint64_t{e.offset} + e.length > header_.totalLength) {
            OrvUxDbgPrint(kDbgDebug, 1, "File Format Error: Image %i lies outside the data\n",
                          static_cast<int>(i));
            return ORV_STS_UFI_FORMAT;
        }
        uint16_t own = UfiChecksum(buffer_ + e.offset, e.length);
        if (own != e.checksum) {
            OrvUxDbgPrint(kDbgDebug, 1,
                          "Checksum Error: Image %i checksum %04X expected, %04X found\n",
                          static_cast<int>(i), e.checksum, own);
            return ORV_STS_UFI_FORMAT;
        }
    }
    return ORV_STS_OK;
}

// Function-local statics built on first use. loadedLock guards every read and write of loaded(),
// which records the last set read successfully.
std::mutex& loadedLock() {
    static std::mutex lock;
    return lock;
}

UfiLoadedSet& loaded() {
    static UfiLoadedSet set;
    return set;
}

}  // namespace

ORV_STATUS WriteUfiFiles(const char* base, uint32_t capacity, uint32_t overwrite) {
    // The writer state supplies the header, directory and slot data. The header is copied so that
    // its file number can advance per file while w.header keeps the starting number.
    UfiWriterState& w = UfiWriter();
    UFI_HEADER header = w.header;
    uint32_t lead = leadBytes(header.imageCount);
    uint32_t dataBytes = header.totalLength - lead;
    std::vector<uint8_t> data;
    try {
        // A failed allocation is reported and answered with ORV_STS_OUT_OF_MEMORY; the exception
        // is not passed on.
        data.assign(dataBytes, 0);
    } catch (const std::bad_alloc&) {
        std::printf("Failed to allocate %d bytes for output buffer\n",
                    static_cast<int>(header.totalLength + 4));
        return ORV_STS_OUT_OF_MEMORY;
    }
    // Each slot's data goes to its directory offset minus the lead. Only indexes present in both
    // the directory and the slots are copied; the rest of the data stays zero.
    for (uint32_t i = 0; i < w.directory.size() && i < w.slots.size(); ++i)
        std::memcpy(data.data() + (w.directory[i].offset - lead), w.slots[i].data.data(),
                    w.slots[i].data.size());

    // The header checksum is the sum of three checksums (the header as it stands, the directory,
    // the data) kept to 16 bits. Its bitwise complement is stored beside it, and the result is
    // written back to the writer state.
    uint32_t sum = UfiChecksum(reinterpret_cast<const uint8_t*>(&header), sizeof header) +
                   UfiChecksum(reinterpret_cast<const uint8_t*>(w.directory.data()),
                               w.directory.size() * sizeof(UFI_DIRECTORY_ENTRY)) +
                   UfiChecksum(data.data(), data.size());
    header.checksum = sum & 0xFFFF;
    header.checksumComplement = ~header.checksum;
    w.header = header;

    uint32_t written = 0;
    // A do-while, so zero data bytes still writes one file holding the header and directory. Each
    // file repeats the header, with its own file number, and the directory, then carries its share
    // of the data.
    do {
        char name[kNameBytes];
        if (!MakeUfiFileName(name, sizeof name, base, header.fileNumber, kLowerCase))
            return ORV_STS_UFI_WRITE;
        Fd fd;
        // Created with mode 0644. Without overwrite, an existing file stops the write, and files
        // already written stay in place.
        switch (CreateOutputFile(name, overwrite != 0, 0644, *fd.out())) {
            case OutputFile::Exists:
                OrvUxDbgPrint(kDbgDebug, 1,
                              "Error: File %s already exists and will not be overwritten. Please "
                              "try again with another directory.\n",
                              name);
                return ORV_STS_UFI_EXISTS;
            case OutputFile::Failed:
                OrvUxDbgPrint(kDbgDebug, 1, "Error: Unable to open %s for output\n", name);
                return ORV_STS_UFI_WRITE;
            case OutputFile::Opened:
                break;
        }
        // The first file is limited to its own size, every further one to
        // the capacity; no capacity puts everything into one file.
        uint32_t room = dataBytes - written;
        // Example with a lead of 100, a first-file size of 600, a capacity of 1000 and 2000 data
        // bytes: file 1 takes 500, file 2 takes 900, and file 3 takes the last 600. A limit no
        // larger than the lead leaves no room, which fails while data remains.
        if (capacity > lead) {
            uint32_t limit = header.fileNumber == 1 ? w.firstFileBytes : capacity;
            room = std::min(room, limit > lead ? limit - lead : 0u);
            if (room == 0 && written < dataBytes) return ORV_STS_UFI_WRITE;
        }
        if (!WriteAll(fd.get(), &header, sizeof header) ||
            !WriteAll(fd.get(), w.directory.data(),
                      w.directory.size() * sizeof(UFI_DIRECTORY_ENTRY)) ||
            !WriteAll(fd.get(), data.data() + written, room))
            return ORV_STS_UFI_WRITE;
        written += room;
        ++header.fileNumber;
    } while (written < dataBytes);
    return ORV_STS_OK;
}

ORV_STATUS OrvCreateUFIfromFile(ORV_HANDLE handle, const char* base, uint8_t* buffer,
                                uint32_t bufferSize) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT&) {
        // The buffer is overwritten from here on: the set it held is gone.
        {
            std::lock_guard<std::mutex> lock(loadedLock());
            loaded().valid = false;
        }
        if (base == nullptr || buffer == nullptr) return ORV_STATUS{ORV_STS_UFI_READ};
        SetReader reader(base, buffer, bufferSize);
        ORV_STATUS st = reader.read();
        if (st != ORV_STS_OK) return st;
        // The OEM the firmware was built for, from the first image that
        // carries a flash directory.
        for (const UFI_DIRECTORY_ENTRY& e : reader.directory()) {
            const uint8_t* image = buffer + e.offset;
            const uint8_t* dir = FindFlashDirectory(image, e.length);
            if (dir == nullptr) continue;
            uint8_t fromFile = GetImageOemId(dir, image, e.length);
            uint32_t fromAdapter = 0;
            // An image without an OEM id, or an adapter whose id cannot be read, passes unchecked.
            // Either way only the first image with a flash directory is examined, because the loop
            // breaks after it.
            if (fromFile != kNoOemId && OrvGetAdapterOemId(handle, &fromAdapter) == ORV_STS_OK) {
                OrvUxDbgPrint(
                    kDbgDebug, 1,
                    "OrvCreateUFIfromFile: OemIdFromFile 0x%02X OemIdFromAdapter: 0x%02X\n",
                    fromFile, fromAdapter);
                if (fromFile != fromAdapter) return ORV_STATUS{ORV_STS_FLASH_WRONG_CONTROLLER};
            }
            break;
        }
        std::lock_guard<std::mutex> lock(loadedLock());
        // The set is recorded only after every check passed, under the same lock that cleared it.
        loaded() = UfiLoadedSet{reader.header(), reader.directory(), true};
        return ORV_STATUS{ORV_STS_OK};
    });
}

// Returns a copy taken under the lock, so a later load does not change what the caller holds.
UfiLoadedSet UfiLoaded() {
    std::lock_guard<std::mutex> lock(loadedLock());
    return loaded();
}

}  // namespace ubo
