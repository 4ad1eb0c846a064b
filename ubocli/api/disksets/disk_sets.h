// Disk sets as the firmware keeps them, handed to callers as API records:
// one set by its id, the set that holds a disk, the list of all sets and the
// members of one, the containers on a set, the adapter that holds a set, and
// the checks and defaults of their labels.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_ids.h"
#include "ubocli/os/wire/orv_partition.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_NO_MORE_DISK_SETS = 424;
constexpr ORV_STATUS ORV_STS_NO_DISK_SETS = 425;
constexpr ORV_STATUS ORV_STS_DISK_NOT_OWNED = 426;
constexpr ORV_STATUS ORV_STS_LABEL_NOT_UNIQUE = 511;
constexpr ORV_STATUS ORV_STS_SET_ON_MANY_ADAPTERS = 545;

// The callback codes.
constexpr int32_t kDsItem = 1, kDsMembersEnd = 10, kDsMembersFailed = 12, kDsReadFailed = 424;
// The list keeps at most this many sets.
constexpr uint32_t kDiskSetListMax = 64;
constexpr uint32_t kDiskSetMembersMax = 64;
constexpr uint32_t kDiskSetContainersMax = 64;
constexpr uint32_t kLabelBytes = 32;

struct ORV_DISKSET_ID {
    uint64_t stamp;
    uint64_t creator;
    uint8_t zero[16];
};
static_assert(sizeof(ORV_DISKSET_ID) == 32, "disk-set id");

using OrvDiskSetCallback = int32_t (*)(int32_t code, void* data, const ORV_DISKSET_INFO* info);
using OrvMemberCallback = int32_t (*)(int32_t code, void* data, const ORV_DEVICE_ID* device);

ORV_STATUS DS_GetDiskSetInfoById(ORVAPI_CONTEXT& context, const ORV_DISKSET_ID* id,
                                 ORV_DISKSET_INFO* info);
ORV_STATUS OrvGetDiskSetInfoById(ORV_HANDLE handle, const ORV_DISKSET_ID* id,
                                 ORV_DISKSET_INFO* info);
// The 140-byte device query, read for the drive at `cookie`.
ORV_STATUS DS_ReadDiskSetOfDevice(ORVAPI_CONTEXT& context, uint32_t cookie, uint8_t* query140);
// 426 for a disk in no set (the record cleared, attached 1).
ORV_STATUS DS_GetDiskSetInfo(ORVAPI_CONTEXT& context, uint32_t cookie, ORV_DISKSET_INFO* info,
                             uint32_t* sharedIndicator);
ORV_STATUS OrvGetDiskSetInfo(ORV_HANDLE handle, uint32_t cookie, ORV_DISKSET_INFO* info,
                             uint32_t* sharedIndicator);
// Up to 64 entries of 32 bytes (stamp, creator, 16 bytes untouched) into
// `list` (may be null); `*count` the number of sets listed.
ORV_STATUS DS_ListDiskSets(ORVAPI_CONTEXT& context, ORV_DISKSET_ID* list, int32_t* count);
ORV_STATUS DS_DiskSetExists(ORVAPI_CONTEXT& context, const ORV_DISKSET_ID* id);
ORV_STATUS OrvDiskSetExists(ORV_HANDLE handle, const ORV_DISKSET_ID* id);
ORV_STATUS OrvEnumDiskSets(ORV_HANDLE handle, const ORV_DISKSET_ID* filter,
                           OrvDiskSetCallback callback, void* data);
ORV_STATUS OrvEnumDiskSetMembers(ORV_HANDLE handle, const ORV_DISKSET_ID* id,
                                 OrvMemberCallback callback, void* data);
// The containers on the set: at most 64 into `ids`.
ORV_STATUS DS_GetContainersByDiskSet(ORVAPI_CONTEXT& context, const ORV_DISKSET_ID* id,
                                     uint32_t* count, ORV_CONTAINER_ID* ids, uint32_t wide);
ORV_STATUS DS_CheckLabelUnique(ORVAPI_CONTEXT& context, const char* label32);
ORV_STATUS OrvCheckDiskSetLabel(ORV_HANDLE handle, const char* label32);
ORV_STATUS OrvGetDefaultDiskSetLabel(ORV_HANDLE handle, uint32_t* size, char* buffer);
ORV_STATUS OrvGetAdapterByDiskSet(const ORV_DISKSET_ID* id, ORV_HANDLE* handle, char* name16);

}  // namespace ubo
