// Container commands about the adapter as a whole, and its bus information.
#pragma once

#include <cstdint>
#include <vector>

#include "emu/ubo/scenario.h"

namespace uboemu {

// One adapter-level container command: the adapter's description in, the
// reply words and result out.
struct AdapterCommand {
    const Json& adapter;
    int host = 0;
    uint32_t p1 = 0, p2 = 0;  // the request's parameters
    uint32_t reply = 0, word3 = 0, word4 = 0;
    std::vector<uint8_t> result;
};

void ctScsiMethod(AdapterCommand& c);
void ctContainerOptions(AdapterCommand& c);
void ctMiscStatus(AdapterCommand& c);
void ctContainerCount(AdapterCommand& c);
void ctAlarmState(AdapterCommand& c);
void ctOpenReadWrite(AdapterCommand& c);
void ctSliceCount(AdapterCommand& c);
void ctReadSerialNumber(AdapterCommand& c);
void ctReadData(AdapterCommand& c);
void ctGetNvram(AdapterCommand& c);

// The adapter's SCSI buses: one more than the highest bus of a disk, unless
// its description names the count.
int64_t adapterBusCount(const Json& adapter);
// Fills the bus record of VM_Ioctl sub-command 12 or 9; false when the
// adapter does not serve that form.
bool busInformation(const Json& adapter, uint32_t sub, uint8_t* payload, size_t room);

}  // namespace uboemu
