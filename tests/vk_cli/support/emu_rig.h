// The access library against the emulated controllers: a throw-away sandbox
// with a scenario, the library's controller table rebuilt from it, and ways to
// read back what the hardware became and which commands reached it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "emu/vk/emulator.h"
#include "tests/emu/emu_test_util.h"
#include "vk_cli/access/api/handles.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/driver_manager.h"

namespace vktest {

struct EmuRig {
    emutest::TempRoot root;

    void load(const std::string& json) {
        vkemu::resetForTest(root.path());
        vkemu::loadScenarioText(json);
        vk::os_mgr_reinit();
    }
    std::string text() const { return vkemu::scenarioText(); }
    nlohmann::json doc() const { return nlohmann::json::parse(vkemu::scenarioText()); }
    nlohmann::json& unitsOf(nlohmann::json& d, int ctl = 0) const {
        return d["controllers"][ctl]["units"];
    }
    // How many pass-through commands of an opcode reached the firmware.
    static long sent(uint8_t opcode) {
        std::vector<uint8_t> ops = vkemu::firmwareOpcodes();
        return long(std::count(ops.begin(), ops.end(), opcode));
    }
    // Data bytes of the last command of an opcode (the entries of a create).
    static std::vector<uint8_t> dataOf(uint8_t opcode) {
        std::vector<uint8_t> b = vkemu::lastFirmwareCommand(opcode);
        return b.size() > 1536 ? std::vector<uint8_t>(b.begin() + 1536, b.end())
                               : std::vector<uint8_t>{};
    }
    static std::vector<uint8_t> commandOf(uint8_t opcode) {
        std::vector<uint8_t> b = vkemu::lastFirmwareCommand(opcode);
        return b.size() >= 1536 ? std::vector<uint8_t>(b.begin() + 640, b.begin() + 680)
                                : std::vector<uint8_t>{};
    }
};

inline vk::ApiHandle drive(uint8_t ctl, uint8_t port) {
    vk::ApiHandle h;
    vk::api_make_drive_handle(ctl, port, &h);
    return h;
}

inline vk::ApiHandle unit(uint8_t ctl, uint8_t number) {
    vk::ApiHandle h;
    vk::api_make_unit_handle(ctl, 0xFF, number, 0xFF, 0xFF, &h);
    return h;
}

// Drives of controller 0 by port; 100 + p names port p of controller 1.
inline vk::ApiHandleList128 drives(std::initializer_list<int> ports) {
    vk::ApiHandleList128 l;
    l.clear();
    int32_t n = 0;
    for (int p : ports) l.append(drive(uint8_t(p / 100), uint8_t(p % 100)), n);
    l.count = n;
    return l;
}

inline std::string errText() {
    vk::ApiErrorRecord r;
    vk::api_get_last_error(&r);
    return r.text;
}

inline int32_t apiCode() {
    return vk::err_record().api_code;
}

}  // namespace vktest
