// The sandbox of the fuzz targets that run the emulator: $VK_EMU_ROOT when the
// caller set one, else a fresh directory of the process.
#pragma once

#include <stdlib.h>

#include <string>

#include "emu/vk/emulator.h"
#include "vk_cli/access/os/driver_manager.h"

namespace vkfuzz {

inline const std::string& sandbox() {
    static const std::string root = [] {
        if (const char* set = std::getenv("VK_EMU_ROOT"); set && *set) return std::string(set);
        char dir[] = "/tmp/vk-fuzz-XXXXXX";
        return std::string(::mkdtemp(dir) ? dir : "/tmp");
    }();
    return root;
}

// The scenario after the program's discovery ran on it once, on a machine
// kept in memory (see vkemu::keepInMemory).
inline std::string discovered(const std::string& scenario) {
    static const bool ready = [] {
        vkemu::resetForTest(sandbox());
        vkemu::keepInMemory();
        return true;
    }();
    (void)ready;
    vkemu::loadScenarioText(scenario);
    vk::os_mgr_reinit();
    return vkemu::scenarioText();
}

}  // namespace vkfuzz
