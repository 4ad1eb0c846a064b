// Event records: the walks a user runs over the controller's event queue
// (oldest first, newest first) and a single look-up.
#include "tests/fuzz/fuzz_driver.h"
#include "vk_cli/access/api/events.h"

namespace {

using namespace vk;
using FDP = FuzzedDataProvider;

// This bound ends each walk after 64 steps, even on a queue that never yields a code of 0.
constexpr int kMaxEvents = 64;

// Each step asks for the event after the last one's sequence_id. The walk stops at a code of 0, at
// an error, or at the bound.
void forward(FDP& in) {
    ApiHandle c = vkfuzz::anyController(in);
    ApiEvent e;
    if (api_get_first_event(c, &e) != 0) return;
    for (int i = 0; i < kMaxEvents && e.code != 0; ++i)
        if (api_get_next_event(c, e.sequence_id, &e) != 0) return;
}

// This is the mirror of forward: it starts from the last event and steps to the previous one by
// sequence_id.
void backward(FDP& in) {
    ApiHandle c = vkfuzz::anyController(in);
    ApiEvent e;
    if (api_get_last_event(c, &e) != 0) return;
    for (int i = 0; i < kMaxEvents && e.code != 0; ++i)
        if (api_get_previous_event(c, e.sequence_id, &e) != 0) return;
}

// The sequence id is any 32-bit value, so ids that are not in the queue are asked for too.
void lookUp(FDP& in) {
    ApiHandle c = vkfuzz::anyController(in);
    ApiEvent e;
    api_get_next_event(c, in.ConsumeIntegral<uint32_t>(), &e);
}

const vkfuzz::Op kOps[] = {
    {"oldest first", forward},
    {"newest first", backward},
    {"one event", lookUp},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vkfuzz::runOne(kOps, data, size);
}
