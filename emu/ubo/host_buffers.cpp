// Host memory named by a 32-bit address inside a FIB. A 64-bit process
// cannot put its pointers there, so the emulated seam maps each buffer to an
// address of its own for the length of one exchange.
#include <map>
#include <mutex>

#include "emu/ubo/emulator.h"

namespace uboemu {

namespace {

struct Mapped {
    uint8_t* buffer;
    size_t length;
};

std::mutex g_mu;
std::map<uint32_t, Mapped> g_buffers;
constexpr uint32_t kFirstAddress = 0x40000000;
uint32_t g_next = kFirstAddress;

}  // namespace

uint32_t mapHostBuffer(void* buffer, size_t length) {
    std::lock_guard<std::mutex> lock(g_mu);
    uint32_t address = g_next;
    g_next += 0x10000;  // page-aligned and never reused within a run
    g_buffers[address] = {static_cast<uint8_t*>(buffer), length};
    return address;
}

void unmapHostBuffer(uint32_t address) {
    std::lock_guard<std::mutex> lock(g_mu);
    g_buffers.erase(address);
}

void restartHostBufferAddresses() {
    std::lock_guard<std::mutex> lock(g_mu);
    if (g_buffers.empty()) g_next = kFirstAddress;
}

uint8_t* hostBuffer(uint32_t address, size_t& length) {
    std::lock_guard<std::mutex> lock(g_mu);
    auto it = g_buffers.find(address);
    length = it == g_buffers.end() ? 0 : it->second.length;
    return it == g_buffers.end() ? nullptr : it->second.buffer;
}

}  // namespace uboemu
