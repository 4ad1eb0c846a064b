// Which of a controller's injected faults a request meets, and where on its
// way: at the open, at the ioctl, in the driver or in the firmware.
#pragma once

#include <cstdint>
#include <optional>

#include "emu/common/faults.h"
#include "emu/vk/scenario.h"

namespace vkemu {

// What a request is about, for matching fault entries.
struct RequestView {
    uint32_t code = 0;
    std::optional<uint8_t> opcode;
    bool param = false;  // a parameter get or set
    uint16_t table = 0, id = 0;
    Fault::Op op = Fault::Op::Any;
};

enum class Stage { Open, Ioctl, Driver, Firmware, Reply };

// Decodes the request's control code, opcode and parameter (table, id).
RequestView viewRequest(const Controller& c, unsigned long request, const uint8_t* buf,
                        uint32_t length);

// The first fault entry that applies to this request at this stage; counts it
// (or one of its skips) in the scenario and adds what it spent to `spent`.
std::optional<Fault> takeFault(Scenario& sc, Controller& c, Stage stage, const RequestView& rv,
                               emucommon::FaultSpent& spent);

}  // namespace vkemu
