// task list, stop, resume and suspend: the controller's long-running jobs on
// the open adapter or one of its cluster partners.
#include <cstdint>
#include <vector>

#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/events/task_list.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/handler_params.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/resolution.h"

namespace ubo {

namespace {

// The records one command reads of a task list.
constexpr uint32_t kTaskRecords = 32;
// A record that stands for no task.
constexpr uint32_t kNoTaskFunction = 19;
constexpr uint32_t kNoContainer = 0xFFFFFFFF;

struct FunctionWord {
    uint32_t code;
    const char* word;  // seven characters
};
constexpr FunctionWord kFunctionWords[] = {
    {0, "Zero   "},  {1, "Verify "},  {2, "Exer   "},  {3, "Clear  "},
    {4, "Copy   "},  {5, "Create "},  {7, "Bld/Vfy"},  {8, "Rebuild"},
    {9, "Bld/Vfy"},  {12, "Verify "}, {14, "Reconfg"}, {15, "NTFSfmt"},
    {16, "FATfmt "}, {17, "Rebuild"}, {18, "SS updt"}, {20, "Unknown"},
};

// Any other code prints no word: the rest of its row moves to the left.
const char* FunctionWord(uint32_t code) {
    for (const auto& row : kFunctionWords) {
        if (row.code == code) return row.word;
    }
    return "";
}

struct TaskList {
    ORV_TASK_RECORD records[kTaskRecords]{};
    uint32_t count = 0;

    // 1, or the status of a list that could not be read (no tasks then);
    // a list longer than the records is read as far as they go.
    ORV_STATUS Read(ORV_HANDLE handle) {
        count = 0;
        ORV_STATUS st = OrvGetTaskList(handle, nullptr, nullptr, records, &count, sizeof records);
        if (st == ORV_STS_BUFFER_TOO_SMALL) st = ORV_STS_OK;
        if (st != ORV_STS_OK) count = 0;
        if (count > kTaskRecords) count = kTaskRecords;
        return st;
    }
};

// The optional task id: `given` tells whether the line gave one; false,
// after the command error, for a number its word cannot hold.
bool TaskIdParam(CTreskCmdCLI& cli, CParamList& params, uint32_t& id, bool& given) {
    CParamValue* value = GivenParam(params, 0);
    given = value != nullptr && value->Kind() == kParamInt;
    return TakeWord(cli, value, id);
}

void PrintNoTasks(CTreskCmdCLI& cli, uint32_t pass) {
    if (cli.AdapterCount == 1) {
        cli.Print("\nNo tasks currently running on controller\n");
    } else {
        cli.Print("\nNo tasks currently running on clustered partner controller %u.\n", pass);
    }
}

void PrintTaskRow(CTreskCmdCLI& cli, const ORV_TASK_DETAILS& d) {
    cli.Print("  %3u   ", d.taskId);
    cli.Print("%s", FunctionWord(d.function));
    cli.Print(" %5.1f%% ", d.progress / 10.0);
    if (d.container.number == kNoContainer) {
        cli.Print("           ");
    } else {
        cli.Print("    %2u     ", d.container.number);
    }
    cli.Print(" %s  ", TaskStateWord(d.state));
    cli.Print(" %08X ", d.specific1);
    cli.Print(" %08X ", d.specific2);
    cli.Print("\n");
}

// One adapter's table; false after a details read failed (reported).
bool ListTasks(CTreskCmdCLI& cli, ORV_HANDLE handle, uint32_t pass, bool idGiven, uint32_t id,
               ORV_STATUS& status) {
    TaskList list;
    const ORV_STATUS read = list.Read(handle);
    if (cli.AdapterCount == 1) {
        cli.Print("\nController Tasks\n");
    } else {
        cli.Print("\nClustered Partner Controller %u Tasks\n", pass);
    }
    cli.Print("\nTaskId Function  Done%%  Container State Specific1 Specific2\n");
    cli.Print("------ -------- ------- --------- ----- --------- ---------\n");
    if (read != ORV_STS_OK) {
        status = read;
        ReportApiStatus(status, cli);
        return false;
    }
    if (list.count == 0) {
        PrintNoTasks(cli, pass);
        return true;
    }
    for (uint32_t i = 0; i < list.count; ++i) {
        ORV_TASK_DETAILS details{};
        status = OrvGetTaskDetails(handle, list.records[i].taskId, &details);
        if (status != ORV_STS_OK) {
            ReportApiStatus(status, cli);
            return false;
        }
        if (details.function == kNoTaskFunction) {
            if (list.count == 1) PrintNoTasks(cli, pass);
            continue;
        }
        if (!idGiven || details.taskId == id) PrintTaskRow(cli, details);
    }
    return true;
}

// Reports a failed operation of an /all loop at once, so that a later
// success does not hide it; true when every operation succeeded.
bool Note(CTreskCmdCLI& cli, ORV_STATUS status, bool& allDone) {
    if (status != ORV_STS_OK) {
        ReportApiStatus(status, cli);
        allDone = false;
    }
    return allDone;
}

// stop, resume and suspend.
int ActOnTasks(CTreskCmdCLI& cli, CParamList& params, uint32_t operation) {
    if (!CheckAdapterOpen(cli)) return 0;
    uint32_t id = 0;
    bool idGiven = false;
    if (!TaskIdParam(cli, params, id, idGiven)) return 0;
    const bool all = SwitchIsTrue(params, "/all");
    const ORV_HANDLE partner = ResolvePartnerAdapter(cli, GivenSwitch(params, "/cluster_partner"));
    if (partner == 0) return 0;
    const ORV_HANDLE own = cli.Session->Handle;
    TaskList list;
    if (!all) {
        if (!idGiven) {
            cli.PrintCommandError("Bad parameter, expecting to find task ID.");
            return 0;
        }
        if (const ORV_STATUS st = list.Read(partner); st != ORV_STS_OK)
            return ReportApiStatus(st, cli);
        const uint32_t adapterId = list.count > 0 ? list.records[0].adapterId : 0;
        return ReportApiStatus(OrvTaskOnAdapter(own, adapterId, id, operation), cli);
    }
    if (const ORV_STATUS st = list.Read(partner); st != ORV_STS_OK) return ReportApiStatus(st, cli);
    bool allDone = true;
    for (uint32_t i = 0; i < list.count; ++i) {
        const ORV_TASK_RECORD& record = list.records[i];
        if (operation == kTaskSuspend) {
            ORV_TASK_DETAILS details{};
            const ORV_STATUS status = OrvGetTaskDetails(partner, record.taskId, &details);
            if (status != ORV_STS_OK) return ReportApiStatus(status, cli);
            if (details.state == kTaskSuspended) continue;
        }
        Note(cli, OrvTaskOnAdapter(own, record.adapterId, record.taskId, operation), allDone);
    }
    return allDone ? 1 : 0;
}

}  // namespace

int CmdTaskList(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    uint32_t id = 0;
    bool idGiven = false;
    if (!TaskIdParam(cli, params, id, idGiven)) return 0;
    CParamValue* partnerSwitch = GivenSwitch(params, "/cluster_partner");
    ORV_STATUS status = ORV_STS_OK;
    if (partnerSwitch != nullptr) {
        const ORV_HANDLE partner = ResolvePartnerAdapter(cli, partnerSwitch);
        if (partner == 0) return 0;
        const auto pass = static_cast<uint32_t>(partnerSwitch->GetInt().GetValue());
        if (!ListTasks(cli, partner, pass, idGiven, id, status)) return 0;
        return ReportApiStatus(status, cli);
    }
    for (uint32_t i = 0; i < cli.AdapterCount; ++i) {
        ORV_HANDLE handle = 0;
        if (OrvGetHandleByIndex(cli.Session->Handle, i, &handle) != ORV_STS_OK) continue;
        if (!ListTasks(cli, handle, i, idGiven, id, status)) return 0;
    }
    return ReportApiStatus(status, cli);
}

int CmdTaskStop(CTreskCmdCLI& cli, CParamList& params) {
    return ActOnTasks(cli, params, kTaskStop);
}

int CmdTaskResume(CTreskCmdCLI& cli, CParamList& params) {
    return ActOnTasks(cli, params, kTaskResume);
}

int CmdTaskSuspend(CTreskCmdCLI& cli, CParamList& params) {
    return ActOnTasks(cli, params, kTaskSuspend);
}

}  // namespace ubo
