// Helpers for the emulator's tests: a throw-away sandbox and request buffers
// built by byte offset, the way a driver receives them.
#pragma once

#include <gtest/gtest.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "emu/vk/emulator.h"
#include "emu/vk/scenario.h"

namespace emutest {

using Buf = std::vector<uint8_t>;

inline uint16_t u16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A fresh sandbox directory, removed again at the end of the test.
class TempRoot {
  public:
    TempRoot() {
        std::string tmpl = std::filesystem::temp_directory_path().string() + "/vk-emu-test-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        path_ = ::mkdtemp(buf.data());
    }
    ~TempRoot() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// The default machine's hosts: 0 and 1 are Corvane controllers, 2 a Tarsis.
constexpr int kCorvaneHost = 0, kTarsisHost = 2;

// The event queue's requests (code of the Corvane control request).
constexpr uint32_t kNewest = 0x102, kOldest = 0x103, kNext = 0x104, kPrevious = 0x105,
                   kLock = 0x106;

// Corvane buffer: header (code at 0, driver status at 4, L at 20), command
// region at 512 (error word at 22, texts at 26, header size at 124, firmware
// command at 128 with its status at 132), data at 1536.
struct Corvane {
    Buf b;
    Corvane(uint32_t code, uint32_t length) : b(1536 + length, 0) {
        put32(&b[0], code);
        put32(&b[20], length);
        b[512 + 124] = 128;
    }
    uint8_t* data() { return &b[1536]; }
    uint32_t driverStatus() const { return u32(&b[4]); }
    uint8_t firmwareStatus() const { return b[512 + 132]; }
    uint16_t errorWord() const { return u16(&b[512 + 22]); }
    std::string description() const { return reinterpret_cast<const char*>(&b[512 + 26]); }
    std::string secondText() const {
        const char* d = reinterpret_cast<const char*>(&b[512 + 26]);
        return d + std::char_traits<char>::length(d) + 1;
    }
    int send(int host) { return vkemu::ioctlHost(host, u32(&b[0]), b.data()); }
};

// GET_PARAM (0x52) or SET_PARAM (0x53) of one parameter; byte 1 = 4 (i686).
inline Corvane corvaneParam(uint8_t opcode, uint16_t table, uint16_t id, uint16_t size,
                            uint8_t byte1 = 4) {
    Corvane c(0x108, 8u + size);
    c.b[512 + 128] = opcode;
    c.b[512 + 129] = byte1;
    put16(&c.b[512 + 134], 1);
    put16(c.data(), static_cast<uint16_t>(table | 0x8000));
    put16(c.data() + 2, id);
    put16(c.data() + 4, size);
    return c;
}

// Tarsis buffer: L at 0, packet at 512 (status at 516, flags at 517), data at 1024.
struct Tarsis {
    Buf b;
    unsigned long request;
    Tarsis(unsigned long req, uint8_t opcode, uint32_t length) : b(1024 + length, 0), request(req) {
        put32(&b[0], length);
        b[512] = opcode;
    }
    uint8_t* data() { return &b[1024]; }
    uint16_t error() const { return static_cast<uint16_t>(b[517] << 8 | b[516]); }
    int send(int host) { return vkemu::ioctlHost(host, request, b.data()); }
};

inline Tarsis tarsisParam(uint8_t opcode, uint16_t table, uint8_t id, uint8_t size) {
    Tarsis t(0x1F, opcode, 4u + size);
    t.b[513] = 4;
    put16(&t.b[518], 1);
    put16(t.data(), table);
    t.data()[2] = id;
    t.data()[3] = size;
    return t;
}

inline std::string text(const uint8_t* p, size_t n) {
    std::string s(reinterpret_cast<const char*>(p), n);
    return s.substr(0, s.find('\0'));
}

// A test with its own sandbox, started from a given scenario (or the default).
class EmuTest : public ::testing::Test {
  protected:
    void SetUp() override { vkemu::resetForTest(root.path()); }
    void load(const std::string& json) { vkemu::loadScenarioText(json); }
    nlohmann::json scenario() { return nlohmann::json::parse(vkemu::scenarioText()); }
    TempRoot root;
};

}  // namespace emutest
