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
};

// The entry at a normalised path under /proc or /sys; false when none.
bool virtualEntry(const Scenario& sc, const std::string& path, VirtualEntry& out);

std::string procDevicesText(const Scenario& sc);

}  // namespace vkemu
