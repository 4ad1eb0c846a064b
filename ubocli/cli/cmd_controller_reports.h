// The controller reports: the adapters of a machine, the details of the open
// adapter and its partners, and the adapter's SCSI channels.
#pragma once

#include <cstdint>

#include "ubocli/api/core/adapter_record.h"
#include "ubocli/api/devices/partition_info.h"

namespace ubo {

class CTreskCmdCLI;

// The details report (also part of the diagnostic text dump); 1.
int PrintControllerDetails(CTreskCmdCLI& cli);
// One row of the adapter table per adapter; `data` is the interpreter.
uint32_t AdapterListCallback(uint32_t code, ORV_ADAPTER_RECORD* record, void* data);
// One row of the channel table per channel; `data` is the interpreter.
void ChannelListCallback(uint32_t busCount, ORV_CHANNEL_INFO* channel, void* data);
// The word of a transfer speed code.
const char* SpeedName(uint32_t code);

}  // namespace ubo
