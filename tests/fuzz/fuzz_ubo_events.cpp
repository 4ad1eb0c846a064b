// Adapter events (AIFs) as the driver queues them, task progress reports
// among them: each 512-byte piece of the input is one AIF, taken through the
// receive queue (which splits job reports) and the event thread's processing
// of an open adapter, once as its own and once as a partner's, with a client
// callback that reads every translated body whole.
#include <cstdint>
#include <cstring>

#include "tests/fuzz/ubo_fuzz_seam.h"
#include "ubocli/api/core/adapter_open.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/api/events/aif_thread.h"

namespace {

using namespace ubo;

constexpr size_t kAif = 512, kBody = 320;

constexpr const char* kMachine = R"({"ubo": {"adapters": [
  {"host": 0, "disks": [{"bus": 0, "target": 0, "capacity": 100128},
                        {"bus": 0, "target": 1, "capacity": 100128}],
   "containers": [{"number": 1, "type": "mirror",
                   "members": [{"disk": 0, "size": 1000}, {"disk": 1, "size": 1000}]}],
   "tasks": [{"id": 7, "job": "mirror_scrub", "container": 1}]}]}})";

volatile uint8_t g_sink;

int32_t readBody(ORV_HANDLE, uint32_t, void* body, void*) {
    if (body != nullptr) {
        const uint8_t* b = static_cast<const uint8_t*>(body);
        uint8_t x = 0;
        for (size_t i = 0; i < kBody; ++i) x ^= b[i];
        g_sink = x;
    }
    return 1;
}

// The adapter, opened once for the process; opened again should an event
// have ended it.
ORVAPI_CONTEXT* adapter() {
    static ORV_HANDLE h = 0;
    if (h != 0 && HandleToContext(h) != nullptr) return HandleToContext(h);
    ubofuzz::seam();
    uboemu::loadScenarioText(kMachine);
    OrvDisableEventThreads();
    if (OrvOpenAdapterW(L"ubo0", nullptr, 7420, ORV_ACC_READ_ONLY, &h, nullptr) != ORV_STS_OK)
        __builtin_trap();
    OrvRegisterGeneralCallback(h, 0xFFFFFFFF, readBody, nullptr);
    return HandleToContext(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ORVAPI_CONTEXT* c = adapter();
    for (size_t at = 0; at < size && c != nullptr; at += kAif) {
        uint8_t fib[kAif] = {};
        std::memcpy(fib, data + at, size - at < kAif ? size - at : kAif);
        try {
            c->aifQueue.Push(fib);
            uint8_t queued[kAif];
            while (c->aifQueue.Pop(queued)) AIF_FibThreadProcessing(*c, nullptr, queued);
            AIF_FibThreadProcessing(*c, c, fib);
        } catch (ORV_STATUS) {
            // what the event thread would log and go on from
        }
        c = adapter();
    }
    return 0;
}
