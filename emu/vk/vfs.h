// The kernel's listings, generated from the scenario: /proc/devices,
// /proc/scsi/<driver>/<host>, /sys/class/scsi_host/host<N>/stats.
#pragma once

#include <string>
#include <vector>

#include "emu/vk/scenario.h"

namespace vkemu {

struct VirtualEntry {
    bool dir = false;
    std::vector<std::string> children;  // dir: entry names in listing order
    std::string text;                   // file: contents
    unsigned mode = 0;                  // permission bits; 0: 0555 (dir) or 0444 (file)
    bool writable = false;              // file: takes writes (writeVirtual)
};

// The entry at a normalised path under /proc or /sys; false when none.
bool virtualEntry(const Scenario& sc, const std::string& path, VirtualEntry& out);

std::string procDevicesText(const Scenario& sc);

// One write(2) to a writable file under /proc or /sys: 0, or -1 with errno.
// `changed` tells whether the scenario changed.
int writeVirtual(Scenario& sc, const std::string& path, const std::string& text, bool& changed);

}  // namespace vkemu
