// The battery backup unit: parameter table 0x8006 derived from the scenario's
// "battery", and the firmware commands 0x1E (capacity test) and 0x1F.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace vkemu {

class Scenario;
struct Controller;
struct CorvaneCall;

struct Battery {
    bool module = false;            // status word bit 31; false when the controller has none
    bool pack = true;               // bit 30: a battery sits in the module
    bool ready = true;              // bit 3
    bool online = true;             // parameter 64
    uint8_t voltage = 0;            // bits 4-6: 0 OK, 1 low, 2 high, 3 too low, 4 too high
    uint8_t temperatureStatus = 0;  // bits 8-10, same scale
    uint32_t extraBits = 0;         // further status word bits as written
    int8_t celsius = 25;            // parameter 18
    uint8_t status = 0;             // parameter 65: 0 OK ... 8 failed, 9 unknown
    uint8_t pcb = 0;                // parameter 6
    uint8_t hours = 0;              // parameter 10: estimated backup time
    std::string serial, firmware, bootloader, description, installed, lastTest;

    uint32_t statusWord() const;
};

// The "battery" object of a controller's document; absent: no module.
Battery compileBattery(const nlohmann::json& controller, const std::string& where);

// Table 0x8006 as the battery describes it; false for ids it does not derive.
bool batteryParam(const Battery& b, uint16_t id, uint8_t* out, size_t size);

// 0x1E: start the capacity test (bytes 6-7 = 1) or the request that differs
// from it only there (0); 0x1F: BBU request 24.
void batteryTest(CorvaneCall& call);
void batteryRequest(CorvaneCall& call);

}  // namespace vkemu
