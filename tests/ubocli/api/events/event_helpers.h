// Adapter events for the tests: FIBs as the adapter sends them, a wait
// for what the event thread does with them, and a recording callback.
#pragma once

#include <chrono>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <vector>

#include "emu/ubo/emulator.h"
#include "ubocli/api/core/orv_context.h"

namespace ubotest {

// An AIF of `kind` whose data words from 8 on are `words`.
inline std::vector<uint8_t> aif(uint32_t kind, std::initializer_list<uint32_t> words,
                                uint16_t size = 0) {
    std::vector<uint8_t> f(512, 0);
    f[6] = 1;
    uint16_t s = size ? size : static_cast<uint16_t>(32 + 8 + 4 * words.size());
    std::memcpy(f.data() + 8, &s, 2);
    std::memcpy(f.data() + 32, &kind, 4);
    size_t off = 40;
    for (uint32_t w : words) {
        std::memcpy(f.data() + off, &w, 4);
        off += 4;
    }
    return f;
}

inline void post(int host, const std::vector<uint8_t>& f) {
    uboemu::postAdapterEvent(host, f.data());
}

// Waits until `done()` holds: what another thread does is awaited itself.
// The bound only keeps a broken test from hanging; no run that works, however
// loaded the machine, comes near it.
template <class Done>
bool eventually(Done done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= giveUp) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// What a general callback received, from any thread.
struct Received {
    struct Event {
        uint32_t eventClass;
        bool hasBody;
        std::vector<uint8_t> body;
    };
    std::mutex mu;
    std::vector<Event> events;
    uint32_t refuse = 0;  // classes answered with 0

    size_t count() {
        std::lock_guard<std::mutex> l(mu);
        return events.size();
    }
    size_t count(uint32_t cls) {
        std::lock_guard<std::mutex> l(mu);
        size_t n = 0;
        for (auto& e : events) n += e.eventClass == cls;
        return n;
    }
    static int32_t callback(ubo::ORV_HANDLE, uint32_t cls, void* body, void* data) {
        auto* r = static_cast<Received*>(data);
        std::lock_guard<std::mutex> l(r->mu);
        Event e{cls, body != nullptr, {}};
        if (body) e.body.assign(static_cast<uint8_t*>(body), static_cast<uint8_t*>(body) + 320);
        r->events.push_back(e);
        return (cls & r->refuse) ? 0 : 1;
    }
};

}  // namespace ubotest
