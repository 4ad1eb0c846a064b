// The checks of a request that names drives, free space or a chunk size,
// before a container is built or a drive is changed, and the clean-up that
// frees a drive of its containers.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_BAD_CHUNK_SIZE = 26;
constexpr ORV_STATUS ORV_STS_BUS_OUT_OF_RANGE = 36;
constexpr ORV_STATUS ORV_STS_DISK_HAS_CONTAINERS = 137;
constexpr ORV_STATUS ORV_STS_DEVICE_TASK_RUNNING = 270;
constexpr ORV_STATUS ORV_STS_TOO_MANY_DISK_PARTITIONS = 581;

// Free-space statuses.
namespace freespace {
constexpr ORV_STATUS kTooSmall = 146, kNotAligned = 147, kNotFree = 148, kNotFound = 149,
                     kOverlap = 150;
}  // namespace freespace

// With bit 0 of `flags`: whether a task runs on the drive; then true when
// `quiet`, else 270 is thrown. False otherwise.
bool PCK_CheckDeviceTasks(ORVAPI_CONTEXT& context, uint16_t cookie, uint32_t flags, bool quiet);

// Throws 26 unless the chunk lies in the adapter's range, is a multiple of
// its step and divides the container's size.
void PCK_ValidateChunkSize(ORVAPI_CONTEXT& context, uint32_t chunkBytes, uint64_t containerBytes);
// The chunk as the user gave it: 8, 16, 32 and 64 are kilobytes (the value
// becomes bytes in place), other values bytes; it must be the minimum times
// a power of two up to the maximum (8 KB also on adapter types 8, 9, 13 and
// 14). 0 keeps the adapter's default. Throws 26.
void PCK_CheckChunkSize(ORVAPI_CONTEXT& context, uint32_t& chunk);
// Throws 7 for a null context or list, 36 for a drive beyond the adapter's
// buses, 28 for a drive on a bus of another kind.
void PCK_ValidateDeviceList(ORVAPI_CONTEXT* context, uint32_t busKind, const ORV_DEVICE_ID* devices,
                            uint32_t count);
// Throws 581, 147, 7, 36, 28, 148, 149, 150 or 146 for free-space elements
// that cannot make a container.
void PCK_ValidateFreeSpace(ORVAPI_CONTEXT& context, const ORV_FREE_SPACE* elements, uint32_t count,
                           bool noMinimum);

// Deletes one container (operation 12, or 13 for the variant) on the
// adapter's own handle: the container operation of the container engine
// (OrvContainer), unless a test puts another routine in its place; null
// puts the container operation back.
using ContainerDeleteRoutine = ORV_STATUS (*)(ORV_HANDLE handle, const ORV_CONTAINER_ID& id,
                                              uint32_t operation);
void SetContainerDeleteRoutine(ContainerDeleteRoutine routine);
// The container operation `operation` through that routine.
ORV_STATUS DeleteContainerOnHandle(ORV_HANDLE handle, const ORV_CONTAINER_ID& id,
                                   uint32_t operation);
// Without `deleteThem`, 137 is thrown while containers use the drive; with
// it, they are deleted one after the other.
void DeleteContainersOnDevice(ORVAPI_CONTEXT& context, uint16_t cookie, bool deleteThem,
                              bool variant);

}  // namespace ubo
