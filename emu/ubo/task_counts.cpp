// GET_TASK_COUNT: the firmware's 12 counters of running controller tasks,
// from the adapter's "task_counts" (a list of up to 12 numbers; absent: all
// 0). "task_counts_invalid" makes the reply code say the counts are not
// valid.
#include "emu/ubo/ct_command.h"

namespace uboemu {

namespace {
constexpr uint32_t kReplyCountsValid = 183, kReplyCountsInvalid = 184;
constexpr size_t kCounters = 12;
}  // namespace

void taskCount(CtCommand& c) {
    c.result.assign(kCounters * 4, 0);
    const Json& a = c.f.adapter();
    auto counts = a.find("task_counts");
    if (counts != a.end() && counts->is_array())
        for (size_t i = 0; i < counts->size() && i < kCounters; ++i)
            wr32(c.result.data() + 4 * i, static_cast<uint32_t>(emucommon::integer(
                                              (*counts)[i], "task_counts[]", 0, UINT32_MAX)));
    c.reply = a.value("task_counts_invalid", false) ? kReplyCountsInvalid : kReplyCountsValid;
}

}  // namespace uboemu
