// The configuration dump (the adapter's serial number, NVRAM and the first
// 64 KB of every slice in one file for later analysis) and the OS hooks the
// container engine calls around creating and deleting containers.
// The dump's own reads (slice count, serial number, NVRAM, slice data) are
// container commands sent through engine/ct_primitive.h; the file stays in
// core/ with the OS hooks it shares its module with.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_NVRAM_READ = 161;
constexpr ORV_STATUS ORV_STS_DUMP_OPEN = 162;
constexpr ORV_STATUS ORV_STS_DUMP_SEEK = 163;
constexpr ORV_STATUS ORV_STS_DUMP_WRITE = 164;
constexpr ORV_STATUS ORV_STS_DUMP_SLICE_READ = 165;

constexpr uint32_t kDumpHeaderBytes = 512;
constexpr uint32_t kDumpNvramBytes = 8192;
constexpr uint32_t kDumpSliceBytes = 65536;
constexpr uint32_t kNvramImageBytes = 65536;
// More slices than the adapter's buses, targets and luns can address is a
// count that cannot be believed.
constexpr uint32_t kDumpMaxSlices = 4 * 16 * 8;

// Container commands of the dump.
enum DumpCommand : uint32_t {
    CT_GET_SLICE_COUNT = 1,
    CT_READ_SERIAL_NUMBER = 13,
    CT_READ_DATA = 90,
    CT_GET_NVRAM = 95,
};
constexpr uint32_t kCtReplyReadData = 208, kCtReplyNvram = 213;

uint32_t CT_GetSliceCount(ORVAPI_CONTEXT& context);
void CT_ReadSerialNumber(ORVAPI_CONTEXT& context, uint8_t* serial8);
// The 65,536-byte NVRAM image; throws 161 on another reply.
void CT_GetNvram(ORVAPI_CONTEXT& context, uint8_t* image);
// `length` bytes of slice `slice` from `sector`; false when the adapter refuses.
bool CT_ReadData(ORVAPI_CONTEXT& context, uint32_t slice, uint32_t sector, void* out,
                 uint32_t length);

// Writes the dump to `path`; every failure is thrown (91, 161, 162, 163,
// 164, 165 or a container command's status). An existing regular file of
// that name is emptied and replaced; a link or anything else there is 162.
void MSC_DumpConfigData(ORVAPI_CONTEXT& context, const char* path);

uint32_t faos_OpenPnPWindow();
void faos_ClosePnPWindow();
uint32_t faos_WaitForPnPArrival(const char* caller, uint32_t timeoutMs);
uint32_t faos_WaitForPnPRemoval(const char* caller, uint32_t timeoutMs);
// The OS layer's SCSI pass-through on the adapter's channel; a thrown
// status is returned.
ORV_STATUS faos_SendScsiCommand(ORVAPI_CONTEXT& context, const ORV_DEVICE_ID& device,
                                uint32_t cdbLength, const uint8_t* cdb, uint32_t* transferred,
                                void* data, uint32_t dataLength, uint32_t direction,
                                bool senseWanted, uint32_t* senseLength, uint8_t* sense,
                                uint32_t senseSize, uint32_t* srbStatus);
// Whether some thread holds `mutex`; 0 for null.
uint32_t faos_IsMutexLocked(CMutexHandle* mutex);

}  // namespace ubo
