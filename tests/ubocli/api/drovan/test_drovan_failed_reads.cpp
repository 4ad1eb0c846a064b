// Requests the driver or the adapter refuses under the Drovan back end's
// entries: each entry answers the refusal, and none takes a progress read
// that failed for an idle drive (a guarded delete, clear or scrub that went
// on, a running task listed as none).
#include <gtest/gtest.h>

#include <functional>

#include "emu/ubo/emulator.h"
#include "tests/ubocli/api/drovan/drovan_fixture.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/api/drovan/drovan_internal.h"

namespace {

using namespace ubo;
using ubotest::array;
using ubotest::sataChannel;

// Container 0: a mirror being verified; container 1: an idle mirror.
std::string failedReadMachine(const std::string& faults) {
    return R"({"drovan": {"adapters": [{"driver": "moskev", "host": 3, "major": 240, "channels": [)" +
           sataChannel(4) + R"(], "arrays": [)" +
           array("raid1", 11, {0, 1},
                 R"(, "task": {"kind": "verify", "total": 1000, "done": 250})") +
           ", " + array("raid1", 22, {2, 3}) + R"(], "faults": [)" + faults +
           R"(]}]}, "devices": {"/dev/moskev-0": {"type": "char", "major": 240, "minor": 0}}})";
}

class DrovanFailedReads : public ubotest::DrovanApiTest {};

TEST_F(DrovanFailedReads, ARefusedRequestEndsTheEntryWithItsStatusAndChangesNothing) {
    openWith(failedReadMachine(""));
    // Only this thread's requests reach the adapter, so a fault meets the
    // request it names.
    ASSERT_EQ(Drovan_StopEventThread(*HandleToContext(handle_)), ORV_STS_OK);
    load(failedReadMachine(""));
    const std::string untouched = uboemu::scenarioText();
    ORV_CONTAINER_ID busy{0, 11, 0};
    const uint32_t delay = 60;
    std::vector<uint8_t> info(4088);
    ORV_TASK_RECORD tasks[4];
    uint32_t n = 0;
    ORV_TASK_DETAILS details{};
    using Call = std::function<ORV_STATUS()>;
    const Call infoOf = [&] {
        return Drovan_GetContainerInfo(h(), 0, 0, &busy, info.data(), 4088);
    };
    const Call list = [&] {
        return Drovan_GetTaskList(h(), nullptr, nullptr, tasks, &n, sizeof tasks);
    };
    const Call detailsOf = [&] { return Drovan_GetTaskDetails(h(), 100, &details); };
    const Call stop = [&] { return Drovan_Task(h(), 100, 2); };
    const auto op = [&](uint32_t code, const void* parameter = nullptr) {
        return Call([=, this] { return Drovan_Container(h(), &busy, code, parameter); });
    };
    // Refusals of the progress read (MODE SENSE, 90) and of SET PRIORITY (164).
    const std::string check90 =
        R"({"type": "status", "status": 2, "key": 5, "asc": 36, "opcode": 90, "count": 1})";
    const std::string eio90 = R"({"type": "ioctl", "errno": "EIO", "opcode": 90, "count": 1})";
    struct Row {
        const char* what;
        std::string fault;
        Call call;
        ORV_STATUS status;
    } rows[] = {
        {"container info", check90, infoOf, 6},
        {"task list", check90, list, 6},
        {"task details", check90, detailsOf, 6},
        {"task stop", check90, stop, 6},
        {"io delay", check90, op(4, &delay), 6},
        {"delete", check90, op(10), 6},
        {"delete, driver error", eio90, op(10), 58},
        {"delete unconditionally", check90, op(12), 6},
        {"clear", check90, op(5), 6},
        {"scrub", check90, op(21), 6},
        // The priority's own answer, whole: the driver's error, the node that
        // cannot be opened (after the progress read's two opens), a refusal,
        // and the status the driver counts as good.
        {"io delay, driver error",
         R"({"type": "ioctl", "errno": "EIO", "opcode": 164, "count": 1})", op(4, &delay), 58},
        {"io delay, no node", R"({"type": "open", "skip": 2, "count": 1})", op(4, &delay), 91},
        {"io delay, refused",
         R"({"type": "status", "status": 2, "key": 5, "asc": 36, "opcode": 164, "count": 1})",
         op(4, &delay), 6},
        {"io delay, status 12", R"({"type": "status", "status": 12, "opcode": 164, "count": 1})",
         op(4, &delay), ORV_STS_OK},
    };
    for (const Row& r : rows) {
        load(failedReadMachine(r.fault));
        EXPECT_EQ(r.call(), r.status) << r.what;
        // The fault was spent, and nothing else changed: the verify runs on
        // and both mirrors are there.
        EXPECT_EQ(uboemu::scenarioText(), untouched) << r.what;
    }
}

}  // namespace
