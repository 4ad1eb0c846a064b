// One container command (FIB 500, VM_ContainerConfig) as its handler sees
// it: the parameters, the out length and the in-data, and the answer (reply
// words 2 to 4 and the result data). The tables of handlers live by topic.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "emu/ubo/fib.h"

namespace uboemu {

struct CtCommand {
    explicit CtCommand(FibRequest& request) : f(request) {}
    FibRequest& f;
    uint32_t p1 = 0, p2 = 0, p3 = 0;
    uint32_t outLength = 0;
    const uint8_t* in = nullptr;  // in-data, 432 bytes
    // The answer: reply words 2 to 4 and the result data.
    uint32_t reply = 0, word3 = 0, word4 = 0;
    std::vector<uint8_t> result;
    // False: the firmware does not know the command (a bad reply status).
    bool known = true;
};

using CtFn = void (*)(CtCommand&);

struct CtHandler {
    uint32_t code;
    const char* name;
    CtFn fn;
};

// The configuration's commands (slices, partitions, containers), the
// adapter's settings and logs, and the commands about one drive.
std::span<const CtHandler> configCommands();
std::span<const CtHandler> settingCommands();
std::span<const CtHandler> deviceCommands();
// The adapter's maintenance: pausing and releasing I/O.
std::span<const CtHandler> maintenanceCommands();
std::span<const CtHandler> cacheCommands();
// GET_TASK_COUNT (70).
void taskCount(CtCommand& c);
std::span<const CtHandler> snapshotCommands();
std::span<const CtHandler> cacheSettingCommands();
// Failover disks and the automatic-failover option.
std::span<const CtHandler> failoverCommands();
// The header and per-container settings of the cache statistics.
void cacheStatisticsWords(const Json& adapter, std::vector<uint8_t>& result);
// The snapshot words of a container's information record (its `snapshot`).
void snapshotInfoWords(const Json& container, std::vector<uint8_t>& record);

}  // namespace uboemu
