// The library against the emulated firmware of an older (family-3)
// controller: a sandbox of its own, a scenario described in the hardware's
// terms, discovery run again over it, and readers of what the firmware was
// sent and what it now holds.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "emu/vk/emulator.h"
#include "tests/emu/emu_test_util.h"
#include "vk_cli/access/api/handles.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/driver_manager.h"

namespace vktest {

// Controller 0: family 3 with `ports` ports and 1,000,000-block drives on
// ports 0..drives-1 (drive fields merged from `driveExtra` by port), the
// units given, and any further controller fields.
inline std::string tarsisScenario(const std::string& units, int drives = 8, int ports = 8,
                                  const std::string& more = "") {
    std::string d;
    for (int p = 0; p < drives; ++p)
        d += (p ? "," : "") + std::string("{\"port\": ") + std::to_string(p) +
             ", \"model\": \"VKD-P" + std::to_string(p) + "\", \"serial\": \"S" +
             std::to_string(p) + "\", \"firmware\": \"F1\", \"capacity\": 1000000}";
    return R"({"controllers": [{"host": 0, "family": 3, "model": "TR-3008", "ports": )" +
           std::to_string(ports) + R"(, "drives": [)" + d + R"(], "units": [)" + units + "]" +
           (more.empty() ? "" : ", " + more) + "}]}";
}

class TarsisRig : public ::testing::Test {
  protected:
    void load(const std::string& json) {
        vkemu::resetForTest(root_.path());
        vkemu::loadScenarioText(json);
        vk::os_mgr_reinit();
    }
    nlohmann::json controller() {
        return nlohmann::json::parse(vkemu::scenarioText())["controllers"][0];
    }
    // The units of the scenario as "number:type:ports" texts.
    std::vector<std::string> units() {
        std::vector<std::string> out;
        const nlohmann::json c = controller();
        for (const auto& u : c["units"]) {
            std::string s = std::to_string(u["unit"].get<int>()) + ":" + u["type"].dump() + ":";
            for (const auto& p : u["ports"]) s += p.dump() + " ";
            out.push_back(s);
        }
        return out;
    }
    static vk::ApiHandle ctl() {
        vk::ApiHandle h;
        vk::api_make_controller_handle(0, &h);
        return h;
    }
    static vk::ApiHandle unit(uint8_t u, uint8_t l1 = 0xFF, uint8_t l2 = 0xFF) {
        vk::ApiHandle h;
        vk::api_make_unit_handle(0, 0xFF, u, l1, l2, &h);
        return h;
    }
    static vk::ApiHandle drive(uint8_t p) {
        vk::ApiHandle h;
        vk::api_make_drive_handle(0, p, &h);
        return h;
    }
    static vk::ApiHandleList128 drives(std::initializer_list<uint8_t> ports) {
        vk::ApiHandleList128 l;
        l.clear();
        int32_t n = 0;
        for (uint8_t p : ports) l.append(drive(p), n);
        l.count = n;
        return l;
    }
    static int32_t apiError() { return vk::err_get_api_code(); }
    static std::string errorText() {
        vk::ApiErrorRecord r;
        vk::api_get_last_error(&r);
        return r.text;
    }
    // Packets of the requests since `from` (index into recentRequests).
    static std::vector<std::vector<uint8_t>> packets() {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& r : vkemu::recentRequests())
            out.emplace_back(r.buffer.begin() + 512, r.buffer.begin() + 1024);
        return out;
    }
    static std::vector<uint8_t> lastPacketWith(uint8_t opcode) {
        auto all = packets();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if ((*it)[0] == opcode) return *it;
        return {};
    }
    // Descriptors open in this process.
    static int openDescriptors() {
        int n = 0;
        if (DIR* d = opendir("/proc/self/fd")) {
            while (readdir(d)) ++n;
            closedir(d);
        }
        return n;
    }

  private:
    emutest::TempRoot root_;
};

}  // namespace vktest
