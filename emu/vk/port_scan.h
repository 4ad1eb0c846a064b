// Firmware command 0x06: scan ports / switch their automatic detection.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vkemu {

struct CorvaneCall;

// The controller's "auto_detect_off": ports whose automatic detection is off.
std::vector<int> compileAutoDetect(const nlohmann::json& controller, const std::string& where,
                                   int ports);

void portScan(CorvaneCall& call);

}  // namespace vkemu
