// The Drovan adapters, played from the far side of their drivers: the
// /proc/scsi host files and the one ioctl (0xAAAA) that carries a 656-byte
// request header and a data area. An adapter is described in the scenario in
// its own terms (channels with their devices, arrays over the devices, an
// event queue); the emulator derives the configuration pages, the device
// lists and the on-disk metadata of every member from that description, and
// keeps what the library writes (metadata, sector 0, new arrays and spares)
// in the same description.
//
//   "drovan": {"adapters": [{
//       "driver": "moskev", "host": 3, "major": 240, "proc_text": <host file>,
//       "unique_id": 4660, "pci": {"vendor", "device", "sub_vendor", "sub_device",
//                                  "bus", "slot", "function"},
//       "limits": {"logical_drives", "spares_per_array", "global_spares",
//                  "devices_per_array", "channels", "spanned"},
//       "raid_levels": [0, 1, 10], "quick_init", "simple_volumes",
//       "drive_write_cache", "ddf_coercion", "reserved_start", "reserved_end",
//       "channels": [{"type": "sata" | "scsi", "ports", "speed",
//                     "devices": [{"id", "type": "disk" | "tape" | "enclosure" | "cdrom",
//                                  "capacity", "vendor", "model", "revision", "serial",
//                                  "fru", "max_rate", "rate", "width", "pfa",
//                                  "pfa_supported", "cache_off", "not_ready": [key, asc],
//                                  "mbr": true, "metadata": "hex", "sector0": "hex"}]}],
//       "arrays": [{"raid": "raid0" | "raid1" | "raid10" | "single" | "spare",
//                   "members": [{"channel", "id", "start", "blocks", "state"}],
//                   "name", "unique_id", "status", "sub_status", "stripe",
//                   "for": <array index, spares>, "task": {"kind", "total", "done",
//                   "priority", "rebuild": [0, 0, 1, 1], "step", "interval_ms"}}],
//       "task_step": <blocks per second of the tasks the adapter starts>,
//       "events": [{"path": [bytes after the adapter's], "status", "qualifier",
//                   "key", "code", "lba"}],
//       "faults": [{"type": "ioctl", "errno"} | {"type": "status", "status",
//                   "key", "asc", "ascq"} | {"type": "quiet"} (carried out, its
//                   events dropped), with "opcode", "count", "skip"]}]}
//
// Paths, relative to the adapter's path P = {0x00, 0x01} (the root {0x00}
// names the controller list): channel c is c + 1 bytes 0x10 + c, device t on
// it that path and t, logical device n {0x20 + n} and its member i
// {0x20 + n, i}, the event queue {0x00}. P carries the channel numbers past
// its count (byte 3 + c holds c): the library reads a channel's number from
// the byte that follows the channel's path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "emu/common/faults.h"

namespace drovanemu {

using Json = nlohmann::ordered_json;

// The request code and sizes of the Drovan request.
constexpr unsigned long kIoctl = 0xAAAA;
constexpr size_t kHeaderSize = 656;

// The ten names the Drovan drivers go by.
extern const char* const kDriverNames[10];

// The text of /proc/scsi/<driver>/<host> for an adapter.
std::string procHostText(const Json& adapter);

// Throws std::runtime_error ("<where>: <problem>") when the description
// cannot be used.
void checkAdapter(const Json& adapter, const std::string& where);
// Throws emucommon::ScenarioError ("<where>.<field>: <problem>") for a
// number of the description that is no whole number within its field's
// range, and for a device id given twice on one channel.
void checkAdapterNumbers(const Json& adapter, const std::string& where);

// One ioctl 0xAAAA on the adapter's node: `buffer` holds the header and
// the data area (`length` bytes in all). Answers in place; 0, or -1 with
// errno when the driver fails the ioctl. `changed` is set when the adapter's
// description changed, `skipped` when only a fault's skip was spent there
// (a change that waits for a write-back, see emucommon::FaultSpent).
int handleCommand(Json& adapter, uint8_t* buffer, size_t length, bool& changed, bool& skipped);

// Moves the adapter's running tasks on to the emulated time `nowMs`: a task
// with a `step` takes that many blocks per `interval_ms` (1000). A task that
// reaches its total ends as the controller ends it: a rebuilt member is
// whole again and the array healthy, and the completion event is queued.
// Sets `changed` when the description changed.
void advanceTasks(Json& adapter, int64_t nowMs, bool& changed);
// Devices due to fail fail before the request (emu/ubo/drovan_failure.cpp).
void wearDevices(Json& adapter, bool& changed);

// The errno of an "open" fault that fires at the open of the adapter's node
// (counted down in the description, what it spent added to `spent`), or 0.
int openFault(Json& adapter, emucommon::FaultSpent& spent);

}  // namespace drovanemu
