// Another process deleting a unit of the older controller 0 at one exact
// moment: just before this process's first read of one parameter of that
// unit's table (0x300 + unit), such as the descriptor length (5) that
// follows its status read.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "emu/vk/emulator.h"
#include "tests/vk_cli/support/forwarding_seam.h"

namespace vktest {

class TarsisUnitThief : public ForwardingSeam {
  public:
    TarsisUnitThief(int unit, uint8_t parameter) : unit_(unit), parameter_(parameter) {}

    int ioctl(int fd, unsigned long request, void* arg) override {
        const uint8_t* b = static_cast<const uint8_t*>(arg);
        constexpr unsigned long kCommand = 0x1F;
        constexpr uint8_t kGetParam = 0x52;
        // A parameter read carries its block (table, id, size) at 1024.
        if (!done_ && request == kCommand && b[512] == kGetParam &&
            unsigned(b[1024] | b[1025] << 8) == 0x300u + unsigned(unit_) && b[1026] == parameter_) {
            done_ = true;
            deleteUnit();
        }
        return ForwardingSeam::ioctl(fd, request, arg);
    }
    bool struck() const { return done_; }

  private:
    void deleteUnit() {
        nlohmann::json doc = nlohmann::json::parse(vkemu::scenarioText());
        nlohmann::json& units = doc["controllers"][0]["units"];
        for (auto it = units.begin(); it != units.end(); ++it)
            if ((*it)["unit"] == unit_) {
                units.erase(it);
                break;
            }
        vkemu::loadScenarioText(doc.dump());
    }

    int unit_;
    uint8_t parameter_;
    bool done_ = false;
};

}  // namespace vktest
