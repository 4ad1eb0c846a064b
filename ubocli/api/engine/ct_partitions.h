// The container commands that read and change the adapter's view of disks
// and partitions: slices and their information, the disks' partition
// headers, the controller's and the disks' partition tables, container
// existence and information, container UIDs, and the changes of partition
// entries.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_partition.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_CONTAINER_NOT_FOUND = 11;
constexpr ORV_STATUS ORV_STS_DEVICE_NOT_FOUND = 12;
constexpr ORV_STATUS ORV_STS_TABLE_READ_FAILED = 39;
constexpr ORV_STATUS ORV_STS_SET_DEAD_FAILED = 351;

enum CtPartitionCommand : uint32_t {
    CT_GET_PARTITION_COUNT = 2,
    CT_GET_CONTAINER_INFO_OLD = 5,
    CT_WRITE_MBR = 6,
    CT_CONFIG_SINGLE_PRIMARY = 10,
    CT_ZERO_PAR_ENTRY = 14,
    CT_READ_MBR = 15,
    CT_SLICE_SIZE = 19,
    CT_READ_LAST_DRIVE = 22,
    CT_WRITE_LAST_DRIVE = 23,
    CT_RECONFIG = 34,
    CT_GET_SLICE_INFO = 63,
    CT_SET_DEAD = 72,
    CT_CONTAINER_EXISTS = 153,
    CT_GET_SLICE_FROM_DEVT = 154,
    CT_CID_TO_32BITS_UID = 165,
    CT_PAR_TO_32BITS_UID = 167,
    CT_GET_CONTAINER_INFO = 178,
    CT_READ_PARTITION_TABLE = 198,
    CT_READ_PARTITION_ENTRY = 199,
    CT_READ_SLICE_PARTITIONS = 200,
};
constexpr uint32_t kCtReplyMbr = 132, kCtReplyTable = 202, kCtReplyEntry = 68,
                   kCtReplySliceTable = 204, kCtReplyDead = 190;
constexpr uint32_t kDiskTableSignature = 0x21956;
constexpr uint32_t kPartitionEntryBytes = 196;
constexpr uint32_t kPartitionRecordSlot = 432;  // what the record loaders place each entry in
constexpr uint32_t kMbrBytes = 28, kSliceInfoBytes = 32;
constexpr uint32_t kContainerInfoBytes = 840, kOldContainerInfoBytes = 452;
constexpr uint32_t kSliceUsable = 6, kSliceSeparate = 7;
constexpr uint32_t kUidPrimary = 0, kUidSecondary = 1, kUidReconfigured = 2;

uint32_t CT_GetPartitionCount(ORVAPI_CONTEXT& context);
// The disk's 28-byte partition header (cleared first); true on reply 132.
bool CT_ReadMbr(ORVAPI_CONTEXT& context, uint32_t slice, void* header28);
// 1 initialized for containers, 0 not, 2 the header could not be read.
uint32_t CT_IsDiskInitialized(ORVAPI_CONTEXT& context, uint32_t slice);
uint32_t CT_SliceSize(ORVAPI_CONTEXT& context, uint32_t slice);
uint32_t CT_ReadLastDrive(ORVAPI_CONTEXT& context);

// The words of a slice's information the callers read.
struct CtSliceInfo {
    uint32_t word4 = 0, scsiMethod = 0, devCookie = 0, state = 0, usable = 0, word28 = 0;
};
CtSliceInfo CT_GetSliceInfo(ORVAPI_CONTEXT& context, uint32_t slice);
// The entries of sector 2 that are partition signatures; 0 when it cannot be read.
uint32_t CT_CountPartitionSignatures(ORVAPI_CONTEXT& context, uint32_t slice);
uint32_t CT_ContainerExists(ORVAPI_CONTEXT& context, uint32_t container);
// The slice of the drive at `cookie`; -1 (or 12 thrown, with `throwIt`)
// when it has none. `separate` (optional) tells a slice in state 7 of this
// adapter.
int32_t CT_GetSliceFromDevt(ORVAPI_CONTEXT& context, uint32_t cookie, bool throwIt,
                            uint32_t* separate);

// `count` entries of the controller's table / of a disk's own table, 196
// bytes each, into `out`; 39 is thrown on another reply.
void CT_ReadPartitionRecords(ORVAPI_CONTEXT& context, void* out, uint32_t count);
void CT_ReadPartitionRecord(ORVAPI_CONTEXT& context, uint32_t id, void* out196);
void CT_ReadSlicePartitionRecords(ORVAPI_CONTEXT& context, uint32_t slice, void* out,
                                  uint32_t count);
// Each entry at the start of its own 432-byte record, the rest zero.
void CT_LoadPartitionRecords(ORVAPI_CONTEXT& context, uint8_t* records432, uint32_t count);
void CT_LoadSlicePartitionRecords(ORVAPI_CONTEXT& context, uint32_t slice, uint8_t* records432,
                                  uint32_t count);

// 1 when the container exists, its 840-byte record in `record` and its kind
// in `*kind`; an adapter without command 178 answers with the older record.
uint32_t CT_GetContainerInfo(ORVAPI_CONTEXT& context, uint32_t container, void* record840,
                             uint32_t* kind);
uint64_t CT_GetContainerSizeBytes(ORVAPI_CONTEXT& context, uint32_t container);
ORV_STATUS CT_CidTo32BitsUid(ORV_HANDLE handle, uint32_t container, uint32_t* uid);
ORV_STATUS CT_ParTo32BitsUid(ORVAPI_CONTEXT& context, const CT_PARTITION& record, uint32_t* uid,
                             uint32_t selector);
uint32_t CT_GetContainerUid(ORVAPI_CONTEXT& context, uint32_t container, uint32_t* uid);

ORV_STATUS CT_WriteMbr(ORVAPI_CONTEXT& context, uint32_t slice);
ORV_STATUS CT_ConfigSinglePrimary(ORVAPI_CONTEXT& context, uint32_t word);
ORV_STATUS CT_ZeroParEntry(ORVAPI_CONTEXT& context, uint32_t partitionId);
ORV_STATUS CT_WriteLastDrive(ORVAPI_CONTEXT& context, uint32_t word);
ORV_STATUS CT_Reconfig(ORVAPI_CONTEXT& context, uint32_t word);
// Throws 351 on another reply than 190.
void CT_SetDead(ORVAPI_CONTEXT& context, uint32_t container, uint32_t diskEntry);

inline bool CT_IsPartitionCommitted(const CT_PARTITION& p) {
    return (p.flags & 1u) != 0;
}

}  // namespace ubo
