// The program on an emulated machine: the input is what a user types (or a
// command file holds), one command per line, each word of it reaching the
// shell and then the `execute` of the object its path names. The answers to
// confirmation questions come from the same input. The first byte picks the
// machine (bit 0: the default one, or one whose older controller has units)
// and whether the library looks for its drivers again as the program does at
// start (bit 1); else it starts from what that search found on the machine
// once, as every machine starts from its state after the search.
#include <cstring>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "emu/vk/emulator.h"
#include "tests/fuzz/emu_sandbox.h"
#include "vk_cli/access/enclosure/enclosure.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/shell/shell.h"

namespace {

constexpr const char* kUnitsMachine = R"json({"controllers": [
  {"host": 0, "family": 3, "model": "TR-3008", "ports": 8,
   "drives": [{"port": 0}, {"port": 1}, {"port": 2}, {"port": 3}, {"port": 4}, {"port": 5},
              {"port": 6}],
   "units": [{"unit": 0, "type": "raid5", "ports": [0, 1, 2], "status": "verifying",
              "progress": 25},
             {"unit": 1, "type": "raid10", "ports": [3, 4, 5, null], "stripe": 16,
              "status": "rebuilding", "mirrors": [255, 223], "progress": [0, 60]}],
   "aens": ["0x0305", "0x0001", "0x020A"]}]})json";

// Swallows what the program prints.
struct NullBuffer : std::streambuf {
    int overflow(int c) override { return c == EOF ? 0 : c; }
};

// A machine as discovery leaves it, its /dev nodes made, kept by the
// emulator, and what the library's driver search found on it.
struct Machine {
    int kept = -1;
    vk::DriverManager found{};
};

Machine prepare(const std::string& scenario) {
    Machine m;
    vkemu::loadScenarioText(vkfuzz::discovered(scenario));
    vk::os_mgr_reinit();
    m.found = vk::os_mgr();
    m.kept = vkemu::keepScenario();
    return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const Machine machines[2] = {prepare(vkemu::defaultScenarioText()),
                                        prepare(kUnitsMachine)};
    // Nothing of the previous input stays: the machine, the library's
    // driver table, its last error and its enclosure records start afresh.
    const Machine& machine = machines[data[0] & 1];
    vkemu::useKeptScenario(machine.kept);
    vk::err_clear();
    std::memset(vk::encl_cache(), 0, sizeof(vk::EnclosureRecord) * vk::kEnclosureRecords);
    if (data[0] & 2)
        vk::os_mgr_reinit();
    else
        vk::os_mgr() = machine.found;

    static NullBuffer sink;
    std::istringstream typed(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    std::streambuf* in = std::cin.rdbuf(typed.rdbuf());
    std::streambuf* out = std::cout.rdbuf(&sink);
    std::streambuf* err = std::cerr.rdbuf(&sink);
    std::cin.clear();
    try {
        g_shell = new Shell();
        g_shell->setInteractive(true);
        g_shell->runInteractive();
    } catch (VK_Exception&) {
        // What main reports with status 1.
    }
    delete g_shell;
    g_shell = nullptr;
    std::cin.rdbuf(in);
    std::cout.rdbuf(out);
    std::cerr.rdbuf(err);
    std::cin.clear();
    // What the input changed and the emulator's request log are let go here,
    // not when the next input starts: an input that kept allocations would
    // look like a leak to libFuzzer, which then runs it twice more.
    vkemu::useKeptScenario(machine.kept);
    return 0;
}
