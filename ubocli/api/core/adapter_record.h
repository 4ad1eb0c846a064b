// The record the enumeration hands out per adapter: its identity as the
// adapter reports it (RequestAdapterInfo and, when offered, the
// supplementary information), the host it sits in and whether it can be
// opened read-write.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ubo {

constexpr size_t kAdapterInfoReplyBytes = 88;
constexpr size_t kSupplementReplyBytes = 156;
constexpr size_t kHostNameChars = 52;

struct ORV_ADAPTER_RECORD {
    wchar_t firstText[52];
    wchar_t hostName[52];
    wchar_t deviceName[17];
    wchar_t modelName[17];
    uint32_t modelNameEnd;  // keeps the model name terminated
    uint32_t adapterClass;
    uint32_t availability;
    uint32_t clustered;
    uint32_t adapterWords[2];
    uint32_t softwareMajor;
    uint32_t softwareMinor;
    uint32_t boardOemId;
    uint32_t supplementWord;
    uint8_t reserved[40];
};
static_assert(sizeof(ORV_ADAPTER_RECORD) == 632, "adapter record");

// The class of an adapter type and board OEM id.
uint32_t AdapterClassFromType(uint32_t type, uint32_t boardOemId);
// The model name of a class (at most 17 characters and the terminator).
void ModelNameFromClass(uint32_t adapterClass, uint32_t boardOemId, wchar_t* name);
// Fills the model and identity members from the replies' data areas (either
// may be null: no reply, no supplement).
void BuildAdapterRecord(ORV_ADAPTER_RECORD& record, const uint8_t* info, const uint8_t* supplement);

}  // namespace ubo
