// The test set's probes of one library routine each: the battery record,
// the disk-cache and fingerprint fields of every storage device, the drive
// self-tests, the online controller diagnostic, an enclosure's identify
// light and the clearing of the PPI record; and the SCSI pass-through probe.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ubo {

class CTreskCmdCLI;
struct ORV_BATTERY_INFO;

// The battery record under a title, each line only when the record's mask
// says the field is valid.
void PrintBatteryInfo(CTreskCmdCLI& cli, const char* title, const ORV_BATTERY_INFO& info);

// Lines of at most 8 bytes: the bytes in hex, then each as a letter or
// digit (a blank for anything else).
void PrintHexDump(CTreskCmdCLI& cli, const uint8_t* bytes, uint32_t length);

// The name of a request-block status ("UNKNOWN" outside the table).
const char* SrbStatusName(uint32_t status);

// A code and the name the test set prints for it.
struct Named {
    uint32_t value;
    const char* name;
};
// The name of `value` in the table, "UNKNOWN" when it has none.
template <size_t N>
const char* nameOf(const Named (&table)[N], uint32_t value) {
    for (const Named& n : table)
        if (n.value == value) return n.name;
    return "UNKNOWN";
}

}  // namespace ubo
