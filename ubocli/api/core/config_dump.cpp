/*
 * Writes a configuration dump: a header with the slice count and serial number, part of the NVRAM
 * image, and a fixed-size area read from sector 0 of every slice. MSC_DumpConfigData sizes one
 * zeroed buffer and writes it to reserve the file. It then fills the buffer from the adapter,
 * rewinds and writes it again; every failure is thrown as an ORV_STATUS. The faos_ routines below
 * are fixed-answer PnP hooks, a SCSI pass-through and a mutex lock query.
 */
#include "ubocli/api/core/config_dump.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "ubocli/api/core/output_file.h"
#include "ubocli/api/engine/ct_primitive.h"
#include "ubocli/os/adapter_channel.h"
#include "ubocli/os/os_seam.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

// The dump's file: opened once, never through a link, a regular file of the
// name emptied and replaced, and closed on every path.
class DumpFile {
  public:
    explicit DumpFile(const char* path) {
        if (CreateOutputFile(path, true, 0600, fd_) != OutputFile::Opened) fd_ = -1;
    }
    ~DumpFile() {
        if (fd_ >= 0) sys::os().close(fd_);
    }
    DumpFile(const DumpFile&) = delete;
    DumpFile& operator=(const DumpFile&) = delete;
    bool open() const { return fd_ >= 0; }
    bool writeAll(const uint8_t* data, size_t n) { return WriteAll(fd_, data, n); }
    bool rewind() { return sys::os().lseek(fd_, 0, SEEK_SET) == 0; }

  private:
    int fd_ = -1;
};

}  // namespace

uint32_t CT_GetSliceCount(ORVAPI_CONTEXT& context) {
    uint32_t count = 0;  // reply word 2
    CT_SendReceiveFIB(context, CT_GET_SLICE_COUNT, &count, nullptr, nullptr, nullptr, 0, nullptr, 0,
                      true);
    return count;
}

void CT_ReadSerialNumber(ORVAPI_CONTEXT& context, uint8_t* serial8) {
    uint32_t p1 = 0;
    CT_SendReceiveFIB(context, CT_READ_SERIAL_NUMBER, &p1, nullptr, nullptr, nullptr, 0, serial8, 8,
                      true);
}

void CT_GetNvram(ORVAPI_CONTEXT& context, uint8_t* image) {
    uint32_t p1 = 0;
    CT_SendReceiveFIB(context, CT_GET_NVRAM, &p1, nullptr, nullptr, nullptr, 0, image,
                      kNvramImageBytes, true);
    // Any reply code other than kCtReplyNvram is reported as an NVRAM read failure.
    if (p1 != kCtReplyNvram) throw ORV_STATUS{ORV_STS_NVRAM_READ};
}

bool CT_ReadData(ORVAPI_CONTEXT& context, uint32_t slice, uint32_t sector, void* out,
                 uint32_t length) {
    uint32_t p1 = slice, p2 = sector;
    CT_SendReceiveFIB(context, CT_READ_DATA, &p1, &p2, nullptr, nullptr, 0, out, length, true);
    // Any other reply code goes to DbgUnexpectedCtReply and yields false, which the dump turns
    // into ORV_STS_DUMP_SLICE_READ.
    if (p1 == kCtReplyReadData) return true;
    DbgUnexpectedCtReply(p1);
    return false;
}

void MSC_DumpConfigData(ORVAPI_CONTEXT& context, const char* path) {
    uint32_t slices = CT_GetSliceCount(context);
    // The size is computed only for a count the adapter can have.
    if (slices > kDumpMaxSlices) throw ORV_STATUS{ORV_STS_DUMP_SLICE_READ};
    // The header comes first, then kDumpNvramBytes of NVRAM, then one kDumpSliceBytes area per
    // slice; with 0 slices, only the header and the NVRAM part remain.
    size_t size = size_t{kDumpHeaderBytes} + kDumpNvramBytes + size_t{kDumpSliceBytes} * slices;
    // The trailing () zero-fills the buffer, and these zeros are what the first write puts on
    // disk.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size]());
    if (!buffer) throw ORV_STATUS{ORV_STS_OUT_OF_MEMORY};

    // One descriptor for the zero fill, the seek and the final write: the
    // path is looked up once and never through a link.
    DumpFile file(path);
    // The zero write happens before any adapter command, so an unusable path fails before the
    // adapter is read.
    if (!file.open() || !file.writeAll(buffer.get(), size)) throw ORV_STATUS{ORV_STS_DUMP_OPEN};

    // The slice count fills the first four bytes, and the 8-byte serial number follows it.
    std::memcpy(buffer.get(), &slices, 4);
    CT_ReadSerialNumber(context, buffer.get() + 4);
    {
        // The whole image is read, but only its first kDumpNvramBytes are copied into the dump.
        std::unique_ptr<uint8_t[]> nvram(new (std::nothrow) uint8_t[kNvramImageBytes]());
        if (!nvram) throw ORV_STATUS{ORV_STS_OUT_OF_MEMORY};
        CT_GetNvram(context, nvram.get());
        std::memcpy(buffer.get() + kDumpHeaderBytes, nvram.get(), kDumpNvramBytes);
    }
    uint8_t* slice = buffer.get() + kDumpHeaderBytes + kDumpNvramBytes;
    for (uint32_t i = 0; i < slices; ++i, slice += kDumpSliceBytes)
        if (!CT_ReadData(context, i, 0, slice, kDumpSliceBytes))
            throw ORV_STATUS{ORV_STS_DUMP_SLICE_READ};
    // The filled buffer overwrites the zeros at the same offsets.
    if (!file.rewind()) {
        std::printf("MSC_DumpConfigData: can't seek %s\n", path);
        throw ORV_STATUS{ORV_STS_DUMP_SEEK};
    }
    if (!file.writeAll(buffer.get(), size)) {
        std::printf("MSC_DumpConfigData: can't write\n");
        throw ORV_STATUS{ORV_STS_DUMP_WRITE};
    }
}

// These PnP hooks do nothing and answer 1 whatever the caller or timeout.
uint32_t faos_OpenPnPWindow() {
    return 1;
}

void faos_ClosePnPWindow() {}

uint32_t faos_WaitForPnPArrival(const char* /*caller*/, uint32_t /*timeoutMs*/) {
    return 1;
}

uint32_t faos_WaitForPnPRemoval(const char* /*caller*/, uint32_t /*timeoutMs*/) {
    return 1;
}

ORV_STATUS faos_SendScsiCommand(ORVAPI_CONTEXT& context, const ORV_DEVICE_ID& device,
                                uint32_t cdbLength, const uint8_t* cdb, uint32_t* transferred,
                                void* data, uint32_t dataLength, uint32_t direction,
                                bool senseWanted, uint32_t* senseLength, uint8_t* sense,
                                uint32_t senseSize, uint32_t* srbStatus) {
    try {
        // A context without a channel passes descriptor -1; a thrown status becomes the result.
        return faux_SendScsiCommand(context.channel ? context.channel->fd : -1, device, cdbLength,
                                    cdb, transferred, data, dataLength, direction, senseWanted,
                                    senseLength, sense, senseSize, srbStatus);
    } catch (ORV_STATUS thrown) {
        return thrown;
    }
}

uint32_t faos_IsMutexLocked(CMutexHandle* mutex) {
    // A null mutex counts as unlocked.
    return mutex != nullptr && mutex->locked() ? 1 : 0;
}

}  // namespace ubo
