// The snapshot commands other than creation, drive letters, the controller
// rescan, and the wait for a container's tasks that several commands end
// with.
#include <memory>

#include "ubocli/api/core/adapter_queries.h"
#include "ubocli/api/engine/container_info.h"
#include "ubocli/api/engine/container_snapshots.h"
#include "ubocli/api/engine/content_stubs.h"
#include "ubocli/api/events/task_list.h"
#include "ubocli/api/maintenance/pause_resume.h"
#include "ubocli/cli/cli_session.h"
#include "ubocli/cli/cmd_container_common.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/resolution.h"

namespace ubo {

namespace {

// The adapter starts a container's tasks a moment after the request.
constexpr uint32_t kTaskStartMs = 5000;
// A member entry whose container number equals this value is skipped by the task wait, so no wait
// is issued for it.
constexpr uint32_t kNoNumber = 0xFFFFFFFF;
// One usage slot per letter, indexed by offset from 'A', so index 0 is A and index 25 is Z.
constexpr uint32_t kDriveLetters = 26;
// The automatic search starts at this index, so A, B and C are never picked by it; a letter the
// user types is not held to this.
constexpr uint32_t kFirstAssignableLetter = 3;  // D
// Operation codes for OrvDriveLetter; the container number passed alongside is ignored by nothing
// here, and removal passes 0.
enum DriveLetterOperation : int32_t { kDriveLetterAssign = 1, kDriveLetterRemove = 4 };
// The rescan sends the pause value and then the resume value through the same entry.
constexpr int32_t kPauseIo = 1, kResumeIo = 0;

}  // namespace

// Sleeps, reads the container's record, then waits either on the container itself (when its
// partitions are valid) or on each listed member in turn. Only the record query's status is
// reported; the results of the individual waits are dropped, so a failed query means no wait was
// made at all.
int WaitForContainerTasks(CTreskCmdCLI& cli, const ORV_CONTAINER_ID& container) {
    // The full start delay is spent before the query, so the waits look at tasks the adapter has
    // had time to start.
    OrvPHSleep(kTaskStartMs);
    // The record is read into a heap buffer of the list size, released when the function returns.
    auto buffer = std::make_unique<uint8_t[]>(kContainerInfoListBytes);
    auto* info = reinterpret_cast<ORV_CONTAINER_INFO*>(buffer.get());
    const ORV_STATUS st =
        OrvGetContainerInfo(cli.Session->Handle, 0, &container, info, kContainerInfoListBytes);
    if (st == ORV_STS_OK) {
        if (info->partitionsValid != 0) {
            OrvWaitForTask(cli.Session->Handle, 0, &container, nullptr);
        } else {
            // The record holds no more entries than its room.
            const uint32_t room =
                (kContainerInfoListBytes - kContainerInfoHeadBytes) / sizeof(ORV_PARTITION_ENTRY);
            // The count is clamped to what the buffer can hold: with room for 8 entries and a
            // count of 12, only the first 8 are waited on.
            const uint32_t count = info->count < room ? info->count : room;
            for (uint32_t i = 0; i < count; ++i) {
                const ORV_CONTAINER_ID member = info->entries[i].container;
                // Unused slots carry the all-ones number and get no wait.
                if (member.number == kNoNumber) continue;
                OrvWaitForTask(cli.Session->Handle, 0, &member, nullptr);
            }
        }
    }
    return ReportApiStatus(st, cli);
}

// The /unconditional switch, given as true, selects the unconditional removal; otherwise the plain
// removal is sent.
int CmdContainerRemoveSnapshot(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    CParamContainer* container = ResolvedContainerParam(cli, params, 0);
    if (container == nullptr) return 0;
    const uint32_t operation =
        SwitchIsTrue(params, "/unconditional") ? kSnapshotRemoveUnconditionally : kSnapshotRemove;
    return ReportApiStatus(
        OrvSnapshot(cli.Session->Handle, operation, container->GetValuePtr(), nullptr, nullptr, 0),
        cli);
}

// Reads the snapshot state and prints it; the backing-use and compact-I/O lines appear only for a
// compact snapshot.
int CmdContainerShowSnapshot(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    CParamContainer* container = ResolvedContainerParam(cli, params, 0);
    if (container == nullptr) return 0;
    ORV_SNAPSHOT_STATE state{};
    const ORV_STATUS st = OrvSnapshot(cli.Session->Handle, kSnapshotState, container->GetValuePtr(),
                                      nullptr, &state, 0);
    if (st != ORV_STS_OK) return ReportApiStatus(st, cli);
    const bool compact = state.compact != 0;
    cli.Print("\nSnapshot information for container #%d:\n",
              static_cast<int>(container->GetValue().number));
    cli.Print("             Mode: %s\n", compact ? "Compact" : "Non-Compact");
    // Integer division turns thousandths into whole percent, dropping the remainder: 457 prints as
    // 45.
    if (compact) cli.Print("     Backing Used: %d percent\n", state.usedThousandths / 10);
    cli.Print("       Total I/Os: %d\n", static_cast<int>(state.totalIos));
    cli.Print("   Data Copy I/Os: %d\n", static_cast<int>(state.copyIos));
    if (compact) cli.Print("Compact Mode I/Os: %d\n", static_cast<int>(state.compactIos));
    return 1;
}

// The snapshot's own number and its source's number are not taken from the user but read back from
// the state of the resolved container, then handed to the update.
int CmdContainerUpdateSnapshot(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    const bool wait = SwitchIsTrue(params, "/wait");
    CParamContainer* container = ResolvedContainerParam(cli, params, 0);
    if (container == nullptr) return 0;
    ORV_SNAPSHOT_STATE state{};
    ORV_STATUS st = OrvSnapshot(cli.Session->Handle, kSnapshotState, container->GetValuePtr(),
                                nullptr, &state, 0);
    // A failed state read is reported once and ends the command before any update is attempted.
    if (ReportApiStatus(st, cli) == 0) return 0;
    // Words 6 and 8 of the state: the snapshot and the container it was
    // taken of.
    ORV_CONTAINER_ID snapshot{}, source{};
    // Only the number fields are filled; the other parts of both IDs stay zeroed.
    snapshot.number = state.words12to16[1];
    source.number = state.words12to16[3];
    st = OrvUpdateSnapshotContainer(cli.Session->Handle, &snapshot, &source, 0);
    // The wait runs only after a successful update, and only for the snapshot; its own report is
    // not what the command returns.
    if (st == ORV_STS_OK && wait) WaitForContainerTasks(cli, snapshot);
    return ReportApiStatus(st, cli);
}

// Uses the typed letter if there is one, else the first free letter from D on, then asks the
// adapter to assign it and prints the pair on success.
int CmdContainerAssignDriveLetter(CTreskCmdCLI& cli, CParamList& params) {
    CParamContainer* container = ResolvedContainerParam(cli, params, 0);
    if (container == nullptr) return 0;
    CParamValue* given = GivenParam(params, 1);
    char letter = 0;
    // Only the first character is taken, as typed: "Fx" gives 'F'.
    if (given != nullptr && given->Kind() == kParamString && given->GetString().GetLength() > 0) {
        letter = given->GetString().GetValue()[0];
    } else {
        uint32_t usage[kDriveLetters] = {};
        OrvGetDriveLetterUsage(cli.Session->Handle, usage);
        // The loop stops at the first slot reading zero: with D and E in use and F free, i reaches
        // 5 and 'A' + 5 is 'F'.
        for (uint32_t i = kFirstAssignableLetter; i < kDriveLetters && letter == 0; ++i)
            if (usage[i] == 0) letter = static_cast<char>('A' + i);
        // Every letter from D to Z is in use.
        if (letter == 0) {
            cli.PrintCommandError("No more drive letters available.");
            return 0;
        }
    }
    if (!CheckAdapterOpen(cli)) return 0;
    const ORV_STATUS st =
        OrvDriveLetter(cli.Session->Handle, kDriveLetterAssign, container->GetValue().number,
                       static_cast<uint8_t>(letter));
    if (st == ORV_STS_OK)
        cli.Print("Drive Letter %c: assigned to Container %d", letter,
                  static_cast<int>(container->GetValue().number));
    return ReportApiStatus(st, cli);
}

// Only the first character of the given string is sent; a missing or non-string parameter ends the
// command with 0 and no message.
int CmdContainerRemoveDriveLetter(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    CParamValue* given = GivenParam(params, 0);
    if (given == nullptr || given->Kind() != kParamString) return 0;
    const uint8_t letter = static_cast<uint8_t>(given->GetString().GetValue()[0]);
    return ReportApiStatus(OrvDriveLetter(cli.Session->Handle, kDriveLetterRemove, 0, letter), cli);
}

// A failed pause is reported and the resume is then never sent.
int CmdControllerRescan(CTreskCmdCLI& cli, CParamList& /*params*/) {
    if (!CheckAdapterOpen(cli)) return 0;
    if (ReportApiStatus(OrvPauseResumeIo(cli.Session->Handle, kPauseIo), cli) == 0) return 0;
    return ReportApiStatus(OrvPauseResumeIo(cli.Session->Handle, kResumeIo), cli);
}

}  // namespace ubo
