#include "emu/ubo/handlers.h"

#include <atomic>

namespace uboemu {

namespace {

// The driver's requests. Each feature that sends a request adds its row
// here, with its handler in a file of its own.
std::span<const Handler> driverTable() {
    return {};
}

std::atomic<const Handler*> testBegin{nullptr};
std::atomic<size_t> testSize{0};

}  // namespace

std::span<const Handler> requestTable() {
    const Handler* b = testBegin.load();
    return b ? std::span<const Handler>(b, testSize.load()) : driverTable();
}

const Handler* findHandler(uint32_t code) {
    for (const Handler& h : requestTable())
        if (h.code == code) return &h;
    return nullptr;
}

void setRequestTableForTest(std::span<const Handler> table) {
    testSize = table.size();
    testBegin = table.empty() ? nullptr : table.data();
}

}  // namespace uboemu
