// The driver's own requests: the revision check, the adapter's PCI position,
// the adapter-event registrations and the raw SCSI request.
#include <cerrno>
#include <deque>
#include <map>

#include "emu/ubo/core.h"
#include "emu/ubo/fib.h"

namespace uboemu {

namespace {

// Adapter-event registrations: each has its own queue of 512-byte FIBs.
struct Registration {
    int host;
    std::deque<std::vector<uint8_t>> queue;
};
std::map<uint32_t, Registration> g_registrations;
uint32_t g_nextChannel = 0x100;

}  // namespace

int revisionCheck(Request& r) {
    // Request: component, version word, build. Reply: acceptance, the
    // driver's version word and build.
    const Driver& d = r.sc.driver();
    wr32(r.record + 0, d.acceptsLibrary ? 1 : 0);
    wr32(r.record + 4, d.version);
    wr32(r.record + 8, d.build);
    return 0;
}

int pciInfo(Request& r) {
    const Json& a = r.sc.adapterDoc(r.adapter);
    wr32(r.record + 0, static_cast<uint32_t>(adapterField(a, "pci", "bus", 2)));
    wr32(r.record + 4, static_cast<uint32_t>(adapterField(a, "pci", "slot", 4 + r.adapter.host)));
    return 0;
}

int openAdapterFib(Request& r) {
    uint32_t channel = g_nextChannel++;
    g_registrations[channel] = Registration{r.adapter.host, {}};
    wr32(r.record, channel);
    return 0;
}

int nextAdapterFib(Request& r) {
    auto it = g_registrations.find(r.channel);
    if (it == g_registrations.end() || it->second.host != r.adapter.host)
        return (errno = EINVAL, -1);
    adapterEventsDue(r);
    if (it->second.queue.empty()) return (errno = EAGAIN, -1);  // never blocks
    std::memcpy(r.record, it->second.queue.front().data(), fib::kBytes);
    it->second.queue.pop_front();
    return 0;
}

int closeAdapterFib(Request& r) {
    auto it = g_registrations.find(static_cast<uint32_t>(r.value));
    if (it == g_registrations.end() || it->second.host != r.adapter.host)
        return (errno = EINVAL, -1);
    g_registrations.erase(it);
    return 0;
}

void postAdapterEvent(int host, const uint8_t* fib512) {
    Core& core = Core::get();
    Core::Session s(core);
    for (auto& [id, reg] : g_registrations)
        if (reg.host == host) reg.queue.emplace_back(fib512, fib512 + fib::kBytes);
}

size_t adapterEventRegistrations(int host) {
    Core& core = Core::get();
    Core::Session s(core);
    size_t n = 0;
    for (auto& [id, reg] : g_registrations) n += reg.host == host ? 1 : 0;
    return n;
}

}  // namespace uboemu
