// The general information of an open adapter: the revisions of every
// component, processor, memory, bus geometry, container and chunk limits,
// serial number, OEM code, model name and feature flags. Filled when the
// adapter is opened and kept in its context for the session.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ubocli/os/wire/orv_driver.h"

namespace ubo {

#pragma pack(push, 4)
struct ORV_GENERAL_INFO {
    wchar_t hostName[52];
    wchar_t machineName[52];  // "." for this host
    wchar_t deviceName[16];
    ORV_VERSION apiVersion;
    ORV_VERSION serviceVersion;
    ORV_VERSION remoteApiVersion;
    ORV_VERSION fileSysDriverVersion;
    ORV_VERSION miniportDriverVersion;
    ORV_VERSION softwareVersion;  // CheckRevision
    ORV_VERSION firmwareVersion;  // RequestAdapterInfo
    ORV_VERSION hardwareVersion;
    uint32_t adapterType;
    uint32_t cpuKind;
    uint32_t cpuSpeed;  // MHz
    uint32_t memorySize;
    uint32_t adapterWord4;
    uint32_t adapterWord5;
    uint32_t busCount;
    uint32_t devicesPerBus;
    uint32_t maxPartitions;
    uint32_t partitionLimits[3];
    uint32_t smallestOptionLimit;
    uint32_t smallestOptionLimitCopy;
    uint32_t maintenanceMode;
    uint32_t recordValid;
    uint32_t minChunkSize;
    uint32_t chunkSizeStep;
    uint32_t maxChunkSize;
    uint32_t optionsChunkWord;
    uint32_t minContainerSize;
    uint32_t highestContainer;
    uint32_t containerCountWord;
    uint32_t dirtyFileSystems;
    uint32_t partitionTableSize;
    uint32_t serialNumber;
    uint32_t serialSignature;
    uint32_t osType;
    uint32_t remoteOsType;
    int16_t pciBus;
    int16_t pciSlot;
    uint32_t ocePresent;
    uint32_t reserved44;
    uint32_t oemCode;
    wchar_t modelName[18];
    ORV_VERSION biosVersion;
    uint32_t partnerMode;
    uint32_t partnerPresent;
    uint32_t accessMode;
    uint32_t adapterWord19;
    uint32_t featureFlags;
    uint32_t alarmState;
    uint32_t oemId;
    uint32_t supplementWord;
    uint32_t supplementFlags;
    int16_t physicalSlot;
    uint8_t reserved[50];
};
#pragma pack(pop)

static_assert(sizeof(wchar_t) == 4, "wide characters are 32 bits");
static_assert(sizeof(ORV_GENERAL_INFO) == 844, "general information");
static_assert(offsetof(ORV_GENERAL_INFO, apiVersion) == 480, "API version");
static_assert(offsetof(ORV_GENERAL_INFO, adapterType) == 544, "adapter type");
static_assert(offsetof(ORV_GENERAL_INFO, highestContainer) == 628, "highest container");
static_assert(offsetof(ORV_GENERAL_INFO, pciBus) == 660, "PCI bus");
static_assert(offsetof(ORV_GENERAL_INFO, modelName) == 676, "model name");
static_assert(offsetof(ORV_GENERAL_INFO, featureFlags) == 772, "feature flags");
static_assert(offsetof(ORV_GENERAL_INFO, physicalSlot) == 792, "physical slot");

}  // namespace ubo
