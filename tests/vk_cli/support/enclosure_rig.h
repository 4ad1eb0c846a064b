// The access library against the emulator: a throw-away sandbox holding a
// machine whose controllers carry the enclosures a test describes, and a
// fresh enclosure cache, as in a new process.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "emu/vk/emulator.h"
#include "tests/emu/emu_test_util.h"
#include "vk_cli/access/api/enclosures.h"
#include "vk_cli/access/enclosure/enclosure.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/driver_manager.h"

namespace vktest {

// One controller: its host number (= controller number), family, drives on
// ports 0..drives-1 and the JSON of its "enclosures" array.
struct RigController {
    RigController(int h, int f, std::string e, int d = 4, std::string x = {})
        : host(h), family(f), enclosures(std::move(e)), drives(d), extra(std::move(x)) {}
    int host;
    int family;
    std::string enclosures;
    int drives;
    std::string extra;  // further fields, ", "-prefixed
};

inline std::string rigScenario(const std::vector<RigController>& ctls) {
    std::string s = R"({"host": {"machine": "i686"}, "controllers": [)";
    for (size_t i = 0; i < ctls.size(); ++i) {
        const RigController& c = ctls[i];
        s += (i ? ", " : "") + std::string("{\"host\": ") + std::to_string(c.host) +
             ", \"prefix\": \"" + (c.family == 3 ? "vke" : "vka") +
             "\", \"family\": " + std::to_string(c.family) +
             ", \"srl\": 36, \"ports\": 16, \"drives\": [";
        for (int p = 0; p < c.drives; ++p)
            s += (p ? ", " : "") + std::string("{\"port\": ") + std::to_string(p) + "}";
        s += "], \"enclosures\": " + c.enclosures + c.extra + "}";
    }
    return s + "]}";
}

class EnclosureRig {
  public:
    explicit EnclosureRig(const std::vector<RigController>& ctls) { load(ctls); }
    void load(const std::vector<RigController>& ctls) {
        vkemu::resetForTest(root.path());
        vkemu::loadScenarioText(rigScenario(ctls));
        vk::os_mgr_reinit();
        forget();
    }
    // A new process: nothing listed yet.
    static void forget() {
        std::memset(vk::encl_cache(), 0, sizeof(vk::EnclosureRecord) * vk::kEnclosureRecords);
    }
    static vk::ApiHandle controller(uint8_t c) {
        vk::ApiHandle h;
        vk::api_make_controller_handle(c, &h);
        return h;
    }
    // The listed enclosure at a position of a controller (fails the test when absent).
    static vk::ApiHandle enclosure(uint8_t c, uint8_t position) {
        vk::ApiHandleList16 list;
        EXPECT_EQ(0, vk::api_get_enclosure_list(controller(c), &list));
        for (int i = 0; i < list.count; ++i)
            if (list.handles[i].b[4] == position + 64) return list.handles[i];
        ADD_FAILURE() << "no enclosure at position " << int(position);
        return vk::ApiHandle::blank();
    }
    static int32_t apiCode() { return vk::err_record().api_code; }
    static std::string lastText() { return vk::err_record().text; }
    static nlohmann::json scenario() { return nlohmann::json::parse(vkemu::scenarioText()); }
    // The SCSI commands (CDB opcodes) the controllers received since `from`.
    static std::vector<uint8_t> cdbsSince(uint64_t from) {
        std::vector<uint8_t> out;
        auto recent = vkemu::recentRequests();
        uint64_t n = vkemu::ioctlCount() - from;
        for (size_t i = recent.size() > n ? recent.size() - n : 0; i < recent.size(); ++i) {
            const auto& b = recent[i].buffer;
            if (b.size() > 648 && b[640] == 0x10) out.push_back(b[648]);
        }
        return out;
    }

  private:
    emutest::TempRoot root;
};

}  // namespace vktest
