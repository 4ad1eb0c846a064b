#include "emu/vk/port_scan.h"

#include <algorithm>

#include "emu/vk/field_reader.h"
#include "emu/vk/handlers.h"
#include "emu/vk/unit_commands.h"

namespace vkemu {

using namespace fields;

std::vector<int> compileAutoDetect(const Json& controller, const std::string& where, int ports) {
    std::vector<int> out;
    const Json* list = member(controller, "auto_detect_off");
    if (!list) return out;
    std::string w = at(where, "auto_detect_off");
    if (!list->is_array()) fail(w, "expected an array of ports");
    for (size_t i = 0; i < list->size(); ++i)
        out.push_back(static_cast<int>(integer((*list)[i], at(w, i), 0, std::max(0, ports - 1))));
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// 0x06: byte 1 = 6 from firmware SRL 35 on, else 3; byte 6 = 0 (scan the
// ports and detect them automatically) or 1 (stop detecting them); bytes
// 8..39 the port bitmap, bit (port & 7) of byte port / 8; no data.
void portScan(CorvaneCall& call) {
    const uint8_t* cmd = call.command();
    uint8_t srl[4] = {};
    readParam(call.sc, call.ctl, 0x402, 11, srl, sizeof srl);
    uint8_t want = getU32(srl) >= 35 ? 6 : 3;
    if (cmd[1] != want || call.length != 0) return call.firmwareError(kErrSizeMismatch);
    uint8_t mode = cmd[6];
    if (mode > 1) return call.firmwareError(kErrInvalidField);
    std::vector<int> named;
    for (int port = 0; port < 256; ++port) {
        if (!(cmd[8 + port / 8] & (1u << (port & 7)))) continue;
        if (port >= call.ctl.ports) return call.firmwareError(kErrInvalidPort);
        named.push_back(port);
    }
    std::vector<int>& off = call.ctl.autoDetectOff;
    std::vector<int> next;
    if (mode == 0) {
        std::set_difference(off.begin(), off.end(), named.begin(), named.end(),
                            std::back_inserter(next));
    } else {
        std::set_union(off.begin(), off.end(), named.begin(), named.end(),
                       std::back_inserter(next));
    }
    if (next != off) {
        off = std::move(next);
        Json& cj = call.sc.docOf(call.ctl);
        if (off.empty()) {
            cj.erase("auto_detect_off");
        } else {
            cj["auto_detect_off"] = off;
        }
        call.changed = true;
    }
    // Scanning finds the drives on the ports that the controller did not know.
    if (mode == 0) detectDrives(call, named);
}

}  // namespace vkemu
