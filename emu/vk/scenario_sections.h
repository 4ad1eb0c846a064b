// The compilers of a scenario's sections, one per section. Each reads its
// part of the document and throws ScenarioError naming the offending field;
// Scenario::compile runs them in document order.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "emu/vk/scenario.h"

namespace vkemu {

Host compileHost(const Json& doc);

// The drivers given, or the four standard ones, each loaded when one of the
// controllers uses it.
std::vector<Driver> compileDrivers(const Json& doc, const Json& controllers);

// What numbering the controllers carries from one to the next.
struct ControllerNumbering {
    bool descending = false;  // default minors count down from 15
    std::vector<int> cursor;  // next default minor, by driver
    std::set<int> hosts;      // host numbers taken
};

Controller compileController(const Json& controller, size_t index,
                             const std::vector<Driver>& drivers, ControllerNumbering& numbering);

std::map<std::string, Node> compileNodes(const Json& doc);

}  // namespace vkemu
