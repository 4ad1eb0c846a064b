// A host with several controllers of different families behind the fake
// seam, each with its own parameter store, event queue, driver lock and log
// of firmware commands. Controllers are told apart by their device node.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/vk_cli/support/fake_seam.h"
#include "vk_cli/access/api/handles.h"
#include "vk_cli/access/os/driver_manager.h"

namespace vktest {

using ParamKey = std::pair<unsigned, unsigned>;

// Tables travel with bit 15 set, so 0x840C and 0x040C are one table.
inline ParamKey key(unsigned table, unsigned id) {
    return {table & 0x7FFF, id};
}

struct ParamWrite {
    unsigned table, id;
    std::vector<uint8_t> value;
};

// One controller's firmware state and the logs of what reached it; FakeFirmwareCtl::answer reads
// and updates it.
struct FakeController {
    int family = 4;  // 3 Tarsis; 4, 6, 7, 8, 9 Corvane
    bool vm = false;
    std::map<ParamKey, std::vector<uint8_t>> params;
    // Parameters whose access the firmware refuses, with the error word.
    std::map<ParamKey, uint16_t> failing;
    std::vector<std::vector<uint8_t>> events;  // 112-byte driver records, oldest first
    bool locked = false;
    // Kept by lock (0x106) and unlock (0x107) requests.
    int locks = 0, unlocks = 0;
    bool unlockRefused = false;  // the release answers "Not locked" and keeps the lock
    std::vector<ParamWrite> writes;
    std::vector<ParamKey> reads;
    // Parallel to reads: one entry per read, in the same order.
    std::vector<unsigned> readSizes;  // size asked for by each read
    // Firmware commands other than GET/SET_PARAM: the 64 command bytes, then the data.
    std::vector<std::vector<uint8_t>> commands;
    std::vector<std::vector<uint8_t>> commandData;
    std::vector<uint32_t> controlCodes;  // every request, in order
    std::vector<uint8_t> compat;  // driver compatibility record; empty: zeros and the kind letter
    std::vector<uint32_t> lockTimeouts;  // the time-out of every lock request
    // Error word for the n-th firmware command other than GET/SET_PARAM (0: success).
    std::function<uint16_t(size_t n)> commandError;

    void setBytes(unsigned t, unsigned id, std::vector<uint8_t> v) { params[key(t, id)] = v; }
    void set8(unsigned t, unsigned id, uint8_t v) { params[key(t, id)] = {v}; }
    void set16(unsigned t, unsigned id, uint16_t v) {
        params[key(t, id)] = {uint8_t(v), uint8_t(v >> 8)};
    }
    void set32(unsigned t, unsigned id, uint32_t v) {
        params[key(t, id)] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    }
    void set64(unsigned t, unsigned id, uint64_t v) {
        std::vector<uint8_t> b(8);
        for (int i = 0; i < 8; ++i) b[i] = uint8_t(v >> (8 * i));
        params[key(t, id)] = b;
    }
    // Zero-padded to size, or cut to size when the text is longer.
    void setText(unsigned t, unsigned id, const std::string& s, size_t size) {
        std::vector<uint8_t> v(size, 0);
        std::memcpy(v.data(), s.data(), std::min(size, s.size()));
        params[key(t, id)] = v;
    }
    // Little-endian value of the first eight stored bytes at most, or 0 when the parameter is
    // absent; for example {0x34, 0x12} gives 0x1234.
    uint64_t value(unsigned t, unsigned id) const {
        auto it = params.find(key(t, id));
        uint64_t v = 0;
        if (it == params.end()) return v;
        for (size_t i = 0; i < it->second.size() && i < 8; ++i)
            v |= uint64_t(it->second[i]) << (8 * i);
        return v;
    }
    // A driver event: sequence id, time, code, severity, parameter text and
    // an optional description after its terminator.
    void addEvent(uint32_t seq, uint32_t time, uint16_t code, uint8_t severity,
                  const std::string& parameter, const std::string& description = "") {
        // Layout: sequence id at 0-3, time at 4-7, code at 8-9, severity at 10, and the parameter
        // from 14, cut at 98 bytes.
        std::vector<uint8_t> e(112, 0);
        for (int i = 0; i < 4; ++i)
            e[i] = uint8_t(seq >> (8 * i)), e[4 + i] = uint8_t(time >> (8 * i));
        e[8] = uint8_t(code), e[9] = uint8_t(code >> 8), e[10] = severity;
        std::memcpy(e.data() + 14, parameter.data(), std::min<size_t>(parameter.size(), 98));
        // The description goes just after the parameter's zero terminator. at counts the
        // parameter's full length, so a parameter of 97 bytes or more leaves no room and no
        // description is written.
        size_t at = 14 + parameter.size() + 1;
        if (at < 112)
            std::memcpy(e.data() + at, description.data(), std::min(description.size(), 112 - at));
        events.push_back(e);
    }
    void erase(unsigned t, unsigned id) { params.erase(key(t, id)); }
    void fail(unsigned t, unsigned id, uint16_t code) { failing[key(t, id)] = code; }
    // Goes through key, so a write logged with bit 15 set in its table still counts.
    size_t writesTo(unsigned t, unsigned id) const {
        return size_t(std::count_if(writes.begin(), writes.end(), [&](const ParamWrite& w) {
            return key(w.table, w.id) == key(t, id);
        }));
    }
};

class FakeFirmwareCtl {
  public:
    // Indexed by slot, which is also the controller number given to handle().
    FakeController ctl[vk::kMaxControllers];
    // Counts every request, including those for nodes that match no slot.
    int ioctls = 0;

    // Controller slots and their families; Tarsis controllers get vke nodes.
    void install(FakeSeam& seam, std::initializer_list<std::pair<int, int>> slots) {
        // Registers the vka and vke majors and their nodes. Corvane slots are then listed under
        // vn-kxxx and Tarsis slots under vn-xxxx.
        seam.files["/proc/devices"] = "Character devices:\n254 vka\n  7 vke\n";
        seam.addNodes("vka", 254);
        seam.addNodes("vke", 7);
        std::vector<std::string> corvane, tarsis;
        for (auto [slot, family] : slots) {
            FakeController& c = ctl[slot];
            c.family = family;
            (family == 3 ? tarsis : corvane).push_back(std::to_string(slot));
            static const std::map<int, uint32_t> arch = {{4, 4}, {6, 6}, {7, 6}, {8, 8}, {9, 9}};
            // Non-Tarsis families get parameter (0x402, 14) from the map, where family 7 shares
            // family 6's value. Families 6 and 7 also get (0x403, 26): 0x100 for 7 and 0 for 6.
            if (family != 3) c.set32(0x402, 14, arch.at(family));
            if (family == 6 || family == 7) c.set32(0x403, 26, family == 7 ? 0x100 : 0);
        }
        seam.dirs["/proc/scsi/vn-kxxx"] = corvane;
        seam.dirs["/proc/scsi/vn-xxxx"] = tarsis;
        seam.onIoctl = [this](const std::string& node, unsigned long request, uint8_t* buf) {
            return answer(node, request, buf);
        };
        // Called last, once files, directories and handler are in place, so the node table that
        // slotOf reads is rebuilt from them.
        vk::os_mgr_reinit();
    }

    static vk::ApiHandle handle(int slot) {
        vk::ApiHandle h;
        vk::api_make_controller_handle(uint8_t(slot), &h);
        return h;
    }

  private:
    static uint32_t rd16(const uint8_t* p) { return p[0] | p[1] << 8; }
    static uint32_t rd32(const uint8_t* p) {
        return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
    }
    static void wr32(uint8_t* p, uint32_t v) {
        for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
    }

    int slotOf(const std::string& node) const {
        for (int s = 0; s < vk::kMaxControllers; ++s)
            if (node == vk::os_mgr().nodes[s]) return s;
        // A node of no slot makes answer return 0 without logging anything.
        return -1;
    }

    // Marks a failed command: status byte 1 at command offset 4, the error word low byte first at
    // 22, and the text from 26.
    static void firmwareError(uint8_t* buf, uint16_t code, const char* text) {
        uint8_t* region = buf + 512;
        region[128 + 4] = 1;
        region[22] = uint8_t(code), region[23] = uint8_t(code >> 8);
        std::strcpy(reinterpret_cast<char*>(region + 26), text);
    }

    int answer(const std::string& node, unsigned long request, uint8_t* buf) {
        ++ioctls;
        int slot = slotOf(node);
        if (slot < 0) return 0;
        FakeController& c = ctl[slot];
        c.controlCodes.push_back(uint32_t(request));
        uint32_t len = rd32(buf + 20);
        uint8_t* cmd = buf + 512 + 128;
        uint8_t* data = buf + 1536;
        switch (request) {
            // Without a compatibility record only byte 11 is set, to v for a vm controller and k
            // otherwise, and only when at least 12 bytes were asked for.
            case 0x101:
                if (!c.compat.empty())
                    std::memcpy(data, c.compat.data(), std::min<size_t>(len, c.compat.size()));
                else if (len >= 12)
                    data[11] = c.vm ? 'v' : 'k';
                return 0;
            case 0x102:
            case 0x103:
            case 0x104:
            case 0x105:
                return event(c, request, buf, data);
            // The time-out is logged first. A second lock while the controller is held answers
            // 0x1002 and leaves the counters as they were.
            case 0x106:
                c.lockTimeouts.push_back(rd32(data));
                if (c.locked)
                    wr32(buf + 4, 0x1002);
                else
                    c.locked = true, ++c.locks;
                return 0;
            case 0x107:
                // Refused with 0x1001 when nothing is held or unlockRefused is set, and the lock
                // state is kept.
                if (!c.locked || c.unlockRefused)
                    wr32(buf + 4, 0x1001);
                else
                    c.locked = false, ++c.unlocks;
                return 0;
            case 0x108:
                break;
            default:
                return 0;
        }
        // Anything other than a parameter read (0x52) or write (0x53) is logged as a plain
        // command. commandError gets its zero-based index, so the first such command is asked
        // about n = 0.
        if (cmd[0] != 0x52 && cmd[0] != 0x53) {
            c.commands.emplace_back(cmd, cmd + 64);
            c.commandData.emplace_back(data, data + len);
            if (uint16_t e = c.commandError ? c.commandError(c.commands.size() - 1) : 0)
                firmwareError(buf, e, "Firmware command refused");
            return 0;
        }
        unsigned table = rd16(data) & 0x7FFF, id = rd16(data + 2), size = rd16(data + 4);
        ParamKey k = key(table, id);
        // A failing entry is checked before existence, so it refuses both reads and writes even
        // when a value is stored.
        if (auto f = c.failing.find(k); f != c.failing.end()) {
            firmwareError(buf, f->second, "Parameter refused");
            return 0;
        }
        auto it = c.params.find(k);
        // A read logs its key and size before the lookup, so refused reads of absent parameters
        // are counted too.
        if (cmd[0] == 0x52) {
            c.reads.push_back(k);
            c.readSizes.push_back(size);
            if (it == c.params.end()) {
                firmwareError(buf, 0x010C, "Parameter index does not exist");
                return 0;
            }
            std::memcpy(data + 8, it->second.data(), std::min<size_t>(size, it->second.size()));
            return 0;
        }
        // A write is logged and then stored, creating the entry if it is absent, with the length
        // the request gave.
        c.writes.push_back({table, id, std::vector<uint8_t>(data + 8, data + 8 + size)});
        c.params[k].assign(data + 8, data + 8 + size);
        return 0;
    }

    // 0x103 returns the oldest event and 0x102 the newest. 0x104 returns the first event whose
    // sequence id is above ref, and 0x105 the last in order below it. With ids 5, 7, 9 and ref 7,
    // 0x104 gives 9 and 0x105 gives 5. Finding nothing answers 0x1003.
    int event(FakeController& c, unsigned long request, uint8_t* buf, uint8_t* data) {
        const std::vector<uint8_t>* found = nullptr;
        // ref is the sequence id in the first four data bytes.
        uint32_t ref = rd32(data);
        if (!c.events.empty()) {
            if (request == 0x103) found = &c.events.front();
            if (request == 0x102) found = &c.events.back();
            for (const auto& e : c.events) {
                if (request == 0x104 && rd32(e.data()) > ref) {
                    found = &e;
                    break;
                }
                if (request == 0x105 && rd32(e.data()) < ref) found = &e;
            }
        }
        if (!found) {
            wr32(buf + 4, 0x1003);  // no more events
            return 0;
        }
        // The whole 112-byte record is copied over the data.
        std::memcpy(data, found->data(), 112);
        return 0;
    }
};

}  // namespace vktest
