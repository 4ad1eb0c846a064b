// The adapter's whole container configuration: the list of its containers
// at one configuration age, the age itself, and the partitions of one
// container handed to a caller's callback.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_CONFIG_CHANGED = 330;

// The most partitions a container's list holds.
constexpr uint32_t kPartitionListMax = 48;
// Times a walk starts over because the configuration moved, or follows one
// container to another, before it gives up (330 or 11).
constexpr uint32_t kWalkRepeatsMax = 8;

enum PartitionListCode : uint32_t { kPartitionListElement = 1, kPartitionListEnd = 99 };
using PartitionListCallback = ORV_STATUS (*)(uint32_t code, ORV_HANDLE handle,
                                             const ORV_CONTAINER_ID* container,
                                             const ORV_FREE_SPACE* element, void* user);

// The host-visible containers (numbers only) into `ids`, `size` bytes; 5
// when they do not fit (count and age then untouched).
ORV_STATUS OrvGetContainerList(ORV_HANDLE handle, uint32_t* age, uint32_t size, uint32_t* count,
                               ORV_CONTAINER_ID* ids);
ORV_STATUS OrvGetConfigAge(ORV_HANDLE handle, uint32_t* age);
// Each partition of the container (device and size) to `callback` with
// code 1, then code 99 when every call answered 1. 1 whatever the callback
// answered.
ORV_STATUS OrvGetContainerPartitionList(ORV_HANDLE handle, const void* reserved,
                                        const ORV_CONTAINER_ID* container,
                                        PartitionListCallback callback, void* user);

// The device and size of partition `partitionId` into `element` (its start
// left as it was); 330 thrown when the age is no longer `age`.
void EzDescribePartition(ORVAPI_CONTEXT& context, uint32_t partitionId, uint32_t age,
                         ORV_FREE_SPACE& element);

}  // namespace ubo
