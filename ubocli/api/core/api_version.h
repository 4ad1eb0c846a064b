// Versions of the family's components and which builds of them work
// together. The open, the OS layer and the enumeration all ask here.
#pragma once

#include <cstdint>

namespace ubo {

// Component ids.
enum OrvComponent : uint32_t {
    kComponentApplication = 1,
    kComponentLibrary = 4,
    kComponentMiniport = 6,
    kComponentAdapterSoftware = 7,
};

constexpr uint32_t kApiVersionWord = 0x04010400;  // major 4, minor 1, type 4, dash 0
constexpr uint32_t kApiBuildNumber = 7420;

// A version word and build.
struct OrvVersionRecord {
    uint32_t version = 0;
    uint32_t build = 0;
};

// Whether this component (`own`) works with build `build` of `peer`.
bool VersionIsCompatible(uint32_t own, uint32_t peer, uint32_t build);
uint32_t GetApiVersion(OrvVersionRecord& out);
uint32_t GetApiBuildNumber();
uint32_t GetApiVersionWord();

}  // namespace ubo
