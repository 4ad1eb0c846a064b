// The controller's named boot-time parameters (a common and a platform
// table, with overrides kept in NVRAM slots), its serial number, its
// firmware debugger break, and the facts about the host system that the
// interpreter and the library ask before they show drive letters or expose
// containers.
// The host facts stand here with the parameters; the container and device
// routines of engine/ and devices/ ask them too.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"

namespace ubo {

constexpr ORV_STATUS ORV_STS_NO_BOOT_PARAMETER = 312;
constexpr ORV_STATUS ORV_STS_NO_NVRAM_SLOT = 313;
constexpr ORV_STATUS ORV_STS_BAD_OPERATION = 92;

enum BootParameterOperation : uint32_t {
    kBootParameterSet = 0,
    kBootParameterShow = 1,
    kBootParameterReserved = 2,  // needs read-write access, then not implemented
    kBootParameterUnused = 3,
    kBootParameterClearAll = 4,
};

// The first parameter of that name, common table first: its current value
// and its index (0x80 | j for platform parameter j).
bool FindBootParameter(ORVAPI_CONTEXT& context, const char* name, uint32_t* value, uint32_t* index);
// 312 when there is no such parameter; 313 when no slot is free or holds it.
ORV_STATUS SetBootParameter(ORVAPI_CONTEXT& context, const char* name, uint32_t value);
// The NVRAM override of the parameter when a slot holds one, else its value.
ORV_STATUS GetBootParameter(ORVAPI_CONTEXT& context, const char* name, uint32_t* value);
ORV_STATUS ClearBootParameters(ORVAPI_CONTEXT& context);
ORV_STATUS OrvBootParameter(ORV_HANDLE handle, uint32_t operation, const char* name,
                            uint32_t* value);

// 1 sets the serial number to the two words, 2 restores the factory one
// into them; other operations 66.
ORV_STATUS OrvSerialNumber(ORV_HANDLE handle, uint32_t operation, uint32_t* word0, uint32_t* word1);
// 3 stops the controller in its debugger; other operations set (nonzero) or
// clear (0) its panic-on-break option.
ORV_STATUS OrvTakeABreakPoint(ORV_HANDLE handle, uint32_t operation);

// The OS id of the host the library serves: the local record's remote OS
// type when set, else its OS type.
uint32_t OrvGetHostOsId();
ORV_STATUS OrvExposeExtendedContainer(ORV_HANDLE handle, uint32_t container);
// Keeps the three words in the context of the adapter and of every further
// adapter of its list.
ORV_STATUS OrvStoreAdapterWords(ORV_HANDLE handle, const uint32_t words[3]);

}  // namespace ubo
