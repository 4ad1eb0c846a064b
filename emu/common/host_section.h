// The scenario's `host`: the machine both emulators run on, one section in a
// sandbox's scenario that both programs read. It is read by one rule in both:
// each field either family uses is checked by both, as its kind and range
// are, and named by its path ("host.hostname: at most 64 characters"), so a
// host loads in both programs or in neither. Each family takes what it uses.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "emu/common/json_fields.h"

namespace emucommon {

struct HostSection {
    // uname's texts, at most 64 characters each.
    std::string sysname, kernel, version, machine, hostname;
    uint32_t uid = 0;
    long utcOffset = 0;                // seconds east of UTC
    std::optional<int64_t> fixedTime;  // seconds since the epoch; none: the real clock
    bool clockHeld = false;            // "clock": "held"
    std::string style;                 // how the kernel lists SCSI hosts: procfs, sysfs or none
    struct ScsiHost {
        int host = 0;
        std::optional<std::string> stats;  // none: no stats file
    };
    std::vector<ScsiHost> scsiHosts;                       // SCSI hosts of other drivers
    std::vector<std::pair<int, std::string>> charDevices;  // extra /proc/devices lines
    // The SCSI devices the kernel knows (host, channel, target, lun), sorted.
    std::vector<std::array<int, 4>> scsiDevices;
};

// The `host` of the scenario `doc`; `hostname` is the default host name (each
// family has its own). Throws ScenarioError naming the field.
HostSection readHostSection(const Json& doc, const std::string& hostname);

// A SCSI device's name "host:channel:target:lun", four numbers of at least 0
// written as they are printed back.
bool scsiAddressText(const std::string& text, std::array<int, 4>& out);

}  // namespace emucommon
