/*
 * Copies a range of adapter memory into a newly created file, reading it through CT_GetMemory in
 * pieces of at most kMemoryDumpPiece bytes inside a read-only ApiFrame call. The file is opened
 * before any read, and each piece is written as soon as it arrives, so a failure stops the copy at
 * that piece.
 */
#include "ubocli/api/maintenance/memory_dump.h"

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/output_file.h"
#include "ubocli/api/engine/ct_primitive.h"
#include "ubocli/os/os_seam.h"

namespace ubo {

namespace {

// A new file is created exclusively, readable by its owner only: adapter
// memory is no other user's to read.
ORV_STATUS openDumpFile(const char* path, bool overwrite, int& fd) {
    switch (CreateOutputFile(path, overwrite, 0600, fd)) {
        case OutputFile::Opened:
            return ORV_STS_OK;
        case OutputFile::Exists:
            return ORV_STS_DUMP_FILE_EXISTS;
        default:
            return ORV_STS_DUMP_FILE_CREATE;
    }
}

}  // namespace

ORV_STATUS OrvDumpAdapterMemory(ORV_HANDLE handle, int32_t start, int32_t length, bool overwrite,
                                const char* path) {
    // Declared outside the lambda so the descriptor is closed below on every return of it; -1
    // means nothing was opened.
    int fd = -1;
    ORV_STATUS status = ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) {
        ORV_STATUS st = openDumpFile(path, overwrite, fd);
        if (st != ORV_STS_OK) return st;
        uint8_t piece[kMemoryDumpPiece];
        uint32_t address = static_cast<uint32_t>(start);
        // A length of zero or less skips the loop and leaves an empty file; 1300 bytes go as 512,
        // 512 and 276.
        for (int32_t remaining = length; remaining > 0;) {
            uint32_t n = remaining < static_cast<int32_t>(kMemoryDumpPiece)
                             ? static_cast<uint32_t>(remaining)
                             : kMemoryDumpPiece;
            st = CT_GetMemory(c, address, piece, n);
            if (st != ORV_STS_OK) return st;
            if (sys::os().write(fd, piece, n) != static_cast<ssize_t>(n))
                return ORV_STS_DUMP_FILE_WRITE;
            address += n;
            remaining -= static_cast<int32_t>(n);
        }
        return ORV_STS_OK;
    });
    if (fd >= 0) sys::os().close(fd);
    return status;
}

}  // namespace ubo
