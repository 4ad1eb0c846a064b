// What a container holds as the host sees it: file systems, formatting,
// fault-tolerant and dynamic disks, snapshot updates and the benchmark
// driver. This host offers none of these services: the routines pass the
// call frame and give the host's fixed answers (514 for all but the two
// queries that answer "not a member" and "not dynamic").
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

// The longest narrow label a format converts (bytes, without the end).
constexpr uint32_t kFormatLabelMax = 256;

ORV_STATUS OrvContainerContentOp1(ORV_HANDLE handle, const ORV_CONTAINER_ID* container, uint32_t w1,
                                  uint32_t w2, uint32_t w3, uint32_t w4, uint32_t w5, uint32_t w6);
ORV_STATUS OrvContainerContentOp2(ORV_HANDLE handle, const ORV_CONTAINER_ID* container, uint32_t w1,
                                  uint32_t w2);
ORV_STATUS OrvContainerContentOp3(ORV_HANDLE handle, const ORV_CONTAINER_ID* container,
                                  uint32_t w1);
ORV_STATUS OrvClusterContentOp(ORV_HANDLE handle, char letter, const ORV_CONTAINER_ID* container,
                               uint32_t w1);
ORV_STATUS OrvAdapterContentOp(ORV_HANDLE handle, uint32_t w1);
ORV_STATUS OrvContainerContentOp4(ORV_HANDLE handle, const ORV_CONTAINER_ID* container,
                                  uint32_t w1);
ORV_STATUS OrvGetContainerFileSystems(ORV_HANDLE handle, const ORV_CONTAINER_ID* container,
                                      uint32_t size, void* list);
ORV_STATUS OrvQueryDriveFormat(ORV_HANDLE handle, char letter, uint32_t word, void* pointer);
ORV_STATUS OrvGetContainerFtDiskState(ORV_HANDLE handle, const ORV_CONTAINER_ID* container,
                                      uint32_t* member);
// `detail1`, `dynamic`, `detail2`, `detail3` are 0 on every answer here.
ORV_STATUS OrvGetContainerDynamicDiskInfo(ORV_HANDLE handle, const ORV_CONTAINER_ID* container,
                                          uint32_t* detail1, uint32_t* dynamic, uint32_t* detail2,
                                          uint32_t* detail3);
ORV_STATUS OrvFormatDriveA(ORV_HANDLE handle, char letter, uint32_t fileSystem, const char* label,
                           uint32_t allocation, uint32_t flags);
ORV_STATUS OrvFormatDriveW(ORV_HANDLE handle, char letter, uint32_t fileSystem,
                           const wchar_t* label, uint32_t allocation, uint32_t flags);
ORV_STATUS OrvUpdateSnapshotContainer2(ORV_HANDLE handle, const ORV_CONTAINER_ID* snapshot,
                                       const ORV_CONTAINER_ID* source, uint32_t word);
ORV_STATUS OrvUpdateSnapshotContainer(ORV_HANDLE handle, const ORV_CONTAINER_ID* snapshot,
                                      const ORV_CONTAINER_ID* source, uint32_t word);
ORV_STATUS OrvExtendFileSystem(ORV_HANDLE handle, const ORV_CONTAINER_ID* container);
ORV_STATUS OrvSetBenchmark(ORV_HANDLE handle, uint32_t enable);

}  // namespace ubo
