// A tiny Corvane firmware behind the fake seam: parameters by (table, id).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "tests/vk_cli/support/fake_seam.h"

namespace vktest {

// Little-endian reads; the top byte is widened to uint32_t before the shift, so a set high bit
// does not pass through signed int.
inline uint32_t rd16(const uint8_t* p) {
    return p[0] | p[1] << 8;
}
inline uint32_t rd32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

struct FakeCorvane {
    std::map<std::pair<unsigned, unsigned>, std::vector<uint8_t>> params;
    std::vector<std::vector<uint8_t>> sent;  // every buffer as it arrived
    // Lock requests (0x106) still to be answered with "Already locked" before one goes through.
    int lockRefusals = 0;

    void set32(unsigned table, unsigned id, uint32_t v) {
        params[{table, id}] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    }

    // Installs itself as the seam's ioctl handler for Corvane nodes.
    void attach(FakeSeam& seam) {
        seam.onIoctl = [this](const std::string&, unsigned long request, uint8_t* buf) {
            // The data length sits at byte 20, and each logged buffer is the 1536-byte header area
            // plus that many data bytes.
            uint32_t len = rd32(buf + 20);
            sent.emplace_back(buf, buf + 1536 + len);
            uint8_t* cmd = buf + 512 + 128;
            uint8_t* data = buf + 1536;
            if (request == 0x106 && lockRefusals > 0) {
                --lockRefusals;
                buf[4] = 0x02, buf[5] = 0x10;  // "Already locked"
                return 0;
            }
            if (request != 0x108) return 0;
            // Bit 15 of the table is masked off, so a table sent with that bit set finds the same
            // entry.
            unsigned table = rd16(data) & 0x7FFF, id = rd16(data + 2), size = rd16(data + 4);
            auto it = params.find({table, id});
            if (it == params.end()) {
                // An unknown parameter gets the status byte, error word 0x010C (low byte first)
                // and its text.
                cmd[4] = 1;
                buf[512 + 22] = 0x0C;
                buf[512 + 23] = 0x01;
                std::strcpy(reinterpret_cast<char*>(buf + 512 + 26),
                            "Parameter index does not exist");
                return 0;
            }
            // Opcode 0x52 reads into the data at offset 8, copying no more than both sizes allow;
            // any other opcode stores the sent bytes as the new value.
            if (cmd[0] == 0x52)
                std::memcpy(data + 8, it->second.data(), std::min<size_t>(size, it->second.size()));
            else
                it->second.assign(data + 8, data + 8 + size);
            return 0;
        };
    }
};

}  // namespace vktest
