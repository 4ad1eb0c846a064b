// What the disk and enclosure handlers share: the address heading of their
// tables, the completed device parameter of a command line, and the walk
// over the adapter's devices.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/cli/cli_session.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

class CParamList;

// Adapters of this OEM number their channels as buses.
constexpr uint32_t kOemBusAddresses = 3;

// "B:ID:L" on adapters that number buses, "C:ID:L" (channel) on the others.
inline const char* AddressHeading(CTreskCmdCLI& cli) {
    return cli.Session->GeneralInfo.oemCode == kOemBusAddresses ? "B:ID:L" : "C:ID:L";
}

// The device of positional parameter `index`, completed from the default
// device (and so made the last device); null when the line gave none.
const ORV_DEVICE_ID* GivenDevice(CTreskCmdCLI& cli, CParamList& params, int index);

// One device query of a walk: `enumerate` 1 with `from` null for the first
// device, 1 with a device for the one after it, 0 for that device itself.
template <typename Record>
using DeviceQuery = ORV_STATUS (*)(ORV_HANDLE, uint32_t enumerate, const ORV_DEVICE_ID* from,
                                   Record* record);

// Calls `row` for every record a device walk answers: the whole adapter
// when `one` is null, else `one` device once. Returns the status that ended
// the walk (1 after a single device answered).
template <typename Record, typename Row>
ORV_STATUS WalkDevices(CTreskCmdCLI& cli, DeviceQuery<Record> query, const ORV_DEVICE_ID* one,
                       Row row) {
    const bool enumerate = one == nullptr;
    ORV_DEVICE_ID cursor{};
    const ORV_DEVICE_ID* from = one;
    ORV_STATUS st;
    do {
        Record record{};
        st = query(cli.Session->Handle, enumerate ? 1 : 0, from, &record);
        if (st != ORV_STS_OK) break;
        cursor = record.device;
        from = &cursor;
        row(record);
    } while (enumerate);
    return st;
}

}  // namespace ubo
