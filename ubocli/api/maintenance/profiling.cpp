/*
 * Drives the firmware profiler and the interrupt moderation through plain FIB commands; each
 * operation runs in a read-write ApiFrame call and returns the exchange's status. Saving reads a
 * six-word profile record, then count times size bytes of adapter memory from the record's
 * address. Both go into a temporary file beside the target, which is renamed over the target only
 * after everything was written, so a failed save leaves any earlier file as it was.
 */
#include "ubocli/api/maintenance/profiling.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/core/output_file.h"
#include "ubocli/api/engine/ct_adapter.h"
#include "ubocli/api/engine/ct_primitive.h"
#include "ubocli/api/maintenance/memory_dump.h"
#include "ubocli/os/os_seam.h"
#include "ubocli/os/process.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

// Fills the FIB header for an exchange sent from the host with `size` bytes of data, and returns
// the exchange's status to the caller.
ORV_STATUS sendPlain(ORVAPI_CONTEXT& c, uint16_t command, uint16_t size, ORV_FIB& fib) {
    fib.Header.XferState = kFibXferStateHost;
    fib.Header.Command = command;
    fib.Header.StructType = kFibStructTFib;
    fib.Header.Size = size;
    return internalSendReceiveFIB(c, fib, false);
}

// Sends a 4-byte value in host byte order as the whole data of the request.
ORV_STATUS sendValue(ORVAPI_CONTEXT& c, uint16_t command, uint32_t value) {
    ORV_FIB fib{};
    std::memcpy(fib.data, &value, 4);
    return sendPlain(c, command, 4, fib);
}

// A temporary file next to the target, made exclusively and without
// following links, so that nobody can plant a name for it.
int makeTemporary(const std::string& target, std::string& name) {
    // The directory comes from the target: "out.bin" gives ".", "/out.bin" gives "/", and
    // "a/b/out.bin" gives "a/b". For the root the prefix is left empty so the name has no double
    // slash.
    std::string dir = ".";
    if (size_t slash = target.rfind('/'); slash != std::string::npos)
        dir = slash == 0 ? "/" : target.substr(0, slash);
    // The seed mixes time, process id and a stack address, then steps a 64-bit linear congruential
    // generator; each attempt formats bits 16 and up as 12 hex digits. Only an existing name
    // (EEXIST) leads to another try, up to 100. Any other open error returns -1 at once.
    uint64_t seed = sys::os().monotonicMs() ^ (static_cast<uint64_t>(sys::processId()) << 20) ^
                    reinterpret_cast<uintptr_t>(&name);
    for (int attempt = 0; attempt < 100; ++attempt) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "/.profile.%012llx",
                      static_cast<unsigned long long>(seed >> 16));
        name = (dir == "/" ? std::string() : dir) + suffix;
        int fd = sys::os().open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The record, then the data read from adapter memory piece by piece, into
// the temporary file; renamed over the target only when all of it is there.
ORV_STATUS saveProfile(ORVAPI_CONTEXT& c, const char* path) {
    uint32_t record[6] = {};
    ORV_STATUS st = CT_GetProfileStruct(c, record);
    if (st != ORV_STS_OK) throw st;
    // Words 1 to 3 of the record give the count, size and address. A zero in any of them means
    // there is nothing to save: success, with no file touched.
    uint32_t count = record[1], size = record[2], address = record[3];
    if (count == 0 || size == 0 || address == 0) return ORV_STS_OK;
    if (path == nullptr || *path == '\0') return ORV_STS_DUMP_FILE_CREATE;
    // Kept in 64 bits so count times size cannot wrap; 65536 times 65536 is 2^32, which would be 0
    // in 32 bits.
    uint64_t length = static_cast<uint64_t>(count) * size;
    std::string temporary;
    int fd = makeTemporary(path, temporary);
    if (fd < 0) return ORV_STS_DUMP_FILE_CREATE;
    st = WriteAll(fd, record, sizeof record) ? ORV_STS_OK : ORV_STS_DUMP_FILE_WRITE;
    uint8_t piece[kMemoryDumpPiece];
    // Stops at the first failed read or write; the partial temporary is removed below.
    for (uint64_t done = 0; st == ORV_STS_OK && done < length;) {
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(length - done, kMemoryDumpPiece));
        st = CT_GetMemory(c, address + static_cast<uint32_t>(done), piece, n);
        if (st == ORV_STS_OK && !WriteAll(fd, piece, n)) st = ORV_STS_DUMP_FILE_WRITE;
        done += n;
    }
    sys::os().close(fd);
    if (st == ORV_STS_OK) {
        sys::os().sync();
        // Only a regular file (or nothing) is replaced at the target.
        struct ::stat at {};
        if (sys::os().lstat(path, &at) == 0 && !S_ISREG(at.st_mode))
            st = ORV_STS_DUMP_FILE_CREATE;
        else if (sys::os().rename(temporary.c_str(), path) != 0)
            st = ORV_STS_DUMP_FILE_CREATE;
    }
    // On any failure the temporary is removed, so the target is never left half-written.
    if (st != ORV_STS_OK) sys::os().unlink(temporary.c_str());
    return st;
}

}  // namespace

// Every operation answers the exchange's own status: answering success for a
// request the adapter refused would hide the failure from the caller.
ORV_STATUS OrvProfile(ORV_HANDLE handle, uint32_t operation, const char* path) {
    // Start and stop send no data (size 0) and pass on the exchange's status unchanged.
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        ORV_FIB fib{};
        switch (operation) {
            case kProfileStart:
                return sendPlain(c, kFibStartProfile, 0, fib);
            case kProfileStop:
                return sendPlain(c, kFibTermProfile, 0, fib);
            case kProfileSave:
                return saveProfile(c, path);
            default:
                return ORV_STS_PROFILE_OP_UNKNOWN;
        }
    });
}

// As for profiling, a refused exchange is the answer, never a plain success.
ORV_STATUS OrvModeration(ORV_HANDLE handle, uint32_t operation, uint32_t* value) {
    return ApiFrame(handle, Gate::ReadWrite, nullptr, [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
        // Checked before the switch, for the set operations too, so a null pointer never sends
        // anything.
        if (value == nullptr) return ORV_STS_BAD_PARAMETER;
        switch (operation) {
            case kModerationSetTimer:
                return sendValue(c, kFibSetInterruptDefTimer, *value);
            case kModerationSetCount:
                return sendValue(c, kFibSetInterruptDefCount, *value);
            case kModerationGetTimer:
            case kModerationGetCount: {
                ORV_FIB fib{};
                // The status reply carries the timer word at byte 4 and the count word at byte 8
                // of its data. Only the word asked for is copied out.
                ORV_STATUS st = sendPlain(c, kFibGetInterruptDefStatus, 12, fib);
                if (st != ORV_STS_OK) return st;
                size_t at = operation == kModerationGetTimer ? 4 : 8;
                std::memcpy(value, fib.data + at, 4);
                return st;
            }
            default:
                return ORV_STS_UNKNOWN_OPERATION;
        }
    });
}

}  // namespace ubo
