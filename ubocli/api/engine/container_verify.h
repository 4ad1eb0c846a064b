// The adapter-wide routines of the container module: the controller's
// background verification of all containers (start, stop, mode, state), the
// commit of the drive configuration, the partition limit and count of a
// disk, the containers on a set of devices, and the broadcast of a report
// about one container.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_VERIFY_RUNNING = 505;
constexpr ORV_STATUS ORV_STS_VERIFY_NOT_RUNNING = 506;

// The verification's parameters and its status: the mode (1 to 3) first.
struct ORV_CONTAINER_VERIFY {
    uint32_t mode;
    uint8_t reserved[128];
};
static_assert(sizeof(ORV_CONTAINER_VERIFY) == 132, "verification record");

// Whether the verification's task runs, and the two words it reports.
struct ORV_CONTAINER_VERIFY_TASK {
    uint32_t found;
    uint32_t specific1;
    uint32_t specific2;
};

enum VerifyOperation : int32_t { kVerifyStart = 0, kVerifyStop = 1, kVerifySetMode = 2 };

ORV_STATUS OrvSetContainerVerify(ORV_HANDLE handle, int32_t operation,
                                 const ORV_CONTAINER_VERIFY* parameters);
ORV_STATUS OrvEnableContainerVerify(ORV_HANDLE handle, uint32_t enable);
ORV_STATUS OrvGetContainerVerify(ORV_HANDLE handle, ORV_CONTAINER_VERIFY_TASK* task,
                                 ORV_CONTAINER_VERIFY* status);
ORV_STATUS OrvGetContainerVerifyTask(ORV_HANDLE handle, ORV_CONTAINER_VERIFY_TASK* task);

ORV_STATUS OrvCommitDriveConfiguration(ORV_HANDLE handle);
ORV_STATUS OrvGetMaxPartitionsPerDisk(ORV_HANDLE handle, uint32_t* count);
ORV_STATUS OrvFindNumberOfCtrPartitionsonDisk(ORV_HANDLE handle, const uint8_t* bus,
                                              const uint8_t* target, const uint8_t* lun,
                                              uint32_t* count);
// The containers on the devices, as CT_GetContainersOnDevices lists them.
ORV_STATUS OrvGetContainersOnDevices(ORV_HANDLE handle, const ORV_DEVICE_ID* devices,
                                     uint32_t deviceCount, ORV_CONTAINER_ID* first,
                                     uint32_t firstSize, uint32_t* firstCount,
                                     ORV_CONTAINER_ID* second, uint32_t secondSize,
                                     uint32_t* secondCount);
ORV_STATUS OrvSendContainerReport(ORV_HANDLE handle, const ORV_CONTAINER_ID* container,
                                  uint32_t eventKind);

}  // namespace ubo
