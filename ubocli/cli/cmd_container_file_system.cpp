// The host file system of a container: its table, growing it over new
// space, formatting a drive letter and removing it. This host has no file
// system of its own on containers, so most of these end with the library's
// answer that the operating system lacks them.
#include <cstring>
#include <memory>

#include "ubocli/api/engine/container_info.h"
#include "ubocli/api/engine/content_stubs.h"
#include "ubocli/api/engine/file_system.h"
#include "ubocli/api/events/task_list.h"
#include "ubocli/cli/cli_session.h"
#include "ubocli/cli/cmd_container_common.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/resolution.h"

namespace ubo {

namespace {

// What the file-system query gives back about one container.
struct FileSystemSummary {
    // Filled by OrvGetFileSystemInfo next to the raw record. The byte counts and the inode density
    // print through FormatSize, and the block and fragment sizes print as plain integers.
    ORV_CONTAINER_ID container;
    uint64_t totalBytes;
    uint64_t freeBytes;
    uint32_t blockBytes;
    uint32_t fragmentBytes;
    uint64_t inodeDensity;  // bytes of file per inode
    uint64_t maxExtensionBytes;
};
// The query's detailed record; only its room matters here.
constexpr size_t kFileSystemRecordBytes = 512;

// File-system kinds of the format request.
struct FormatKind {
    const char* name;  // compared exactly
    uint32_t code;
};
// The lookup is a case-exact strcmp, so only these spellings match; a mixed spelling such as "Fat"
// matches no entry and the command refuses it.
constexpr FormatKind kFormatKinds[] = {
    {"ntfs", 2}, {"NTFS", 2}, {"fat", 3}, {"FAT", 3}, {"fat32", 8}, {"FAT32", 8},
};
// OR-ed together from /compressed and /quick: both given make 0x3, and neither makes 0.
constexpr uint32_t kFormatCompressed = 0x1, kFormatQuick = 0x2;
// Room of the task list read after a waited format; a larger count from the adapter is cut to this
// before the loop.
constexpr uint32_t kFormatTaskRecords = 10;  // 360 bytes
// The only task functions the wait loop stops at; the list printer names the same codes FmtNTFS
// and FmtFAT.
constexpr uint32_t kTaskFormatNtfs = 15, kTaskFormatFat = 16;
// The drive-format query answers a raw 24-byte record, and the container id is copied out of it
// from byte 8.
constexpr uint32_t kDriveFormatRecordBytes = 24, kDriveFormatContainerAt = 8;

void PrintFileSystemRow(CTreskCmdCLI& cli, const FileSystemSummary& s) {
    char total[kSizeTextRoom], free[kSizeTextRoom], inode[kSizeTextRoom], extend[kSizeTextRoom];
    cli.Print("%2d ", static_cast<int>(s.container.number));
    cli.Print(" %6s", FormatSize(s.totalBytes, total, sizeof total, 1));
    cli.Print(" %6s", FormatSize(s.freeBytes, free, sizeof free, 1));
    cli.Print(" %6d", static_cast<int>(s.blockBytes));
    cli.Print(" %6d", static_cast<int>(s.fragmentBytes));
    cli.Print(" %6s", FormatSize(s.inodeDensity, inode, sizeof inode, 1));
    cli.Print(" %11s", FormatSize(s.maxExtensionBytes, extend, sizeof extend, 1));
    cli.Print("\n");
}

// Prints the container's row when its file system answers; the query's
// status.
ORV_STATUS ShowFileSystemOf(CTreskCmdCLI& cli, const ORV_CONTAINER_ID& id) {
    uint8_t record[kFileSystemRecordBytes] = {};
    FileSystemSummary summary{};
    // Only an OK answer prints a row. The status goes back unreported, so the walk over all
    // containers passes over a failing container with no row, while the single-container path
    // reports it.
    ORV_STATUS st = OrvGetFileSystemInfo(cli.Session->Handle, &id, record, &summary);
    if (st == ORV_STS_OK) PrintFileSystemRow(cli, summary);
    return st;
}

}  // namespace

// Gives the first positional parameter only when it is given, is of container kind and
// ResolveContainer finds it; otherwise null. The pointer refers into params.
CParamContainer* ResolvedContainerParam(CTreskCmdCLI& cli, CParamList& params, int i) {
    CParamValue* value = GivenParam(params, i);
    if (value == nullptr || value->Kind() != kParamContainer) return nullptr;
    CParamContainer& container = value->GetContainer();
    return ResolveContainer(cli, container) ? &container : nullptr;
}

int ExtendFileSystemAndReport(CTreskCmdCLI& cli, const ORV_CONTAINER_ID& container) {
    // Only the minimum room: the record is never read, because the call only proves that the
    // container is there.
    auto head = std::make_unique<uint8_t[]>(kContainerInfoMinBytes);
    ORV_STATUS st = OrvGetContainerInfo(cli.Session->Handle, 0, &container,
                                        reinterpret_cast<ORV_CONTAINER_INFO*>(head.get()),
                                        kContainerInfoMinBytes);
    // A record too small still says that the container is there.
    if (st != ORV_STS_BUFFER_TOO_SMALL && ReportApiStatus(st, cli) == 0) return 0;
    // The adapter only marks the extension; the messages tell that it takes effect at the next
    // reboot. This is the only path that returns 1.
    if (ReportApiStatus(OrvExtendFileSystem(cli.Session->Handle, &container), cli) == 0) return 0;
    cli.Print("The system has been marked to expand the file system on the next reboot.\n");
    cli.Print("Reboot the system to get the file system to expand to show the new space.\n");
    return 1;
}

int CmdContainerShowFileSystem(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    CParamContainer* given = nullptr;
    // No parameter lists every container; a given one that cannot be resolved ends the command
    // with 0 before the header prints.
    if (GivenParam(params, 0) != nullptr) {
        given = ResolvedContainerParam(cli, params, 0);
        if (given == nullptr) return 0;
    }
    cli.Print("\n    Total  Free   Block Frag   Inode  Max Extend\n");
    cli.Print("Ctr Size   Space  Size  Size  Density    Size\n");
    cli.Print("--- ------ ------ ----- ----- ------- -----------\n");
    // A single container returns the reported status of its query, so a container without a file
    // system shows the library's error.
    if (given != nullptr) return ReportApiStatus(ShowFileSystemOf(cli, given->GetValue()), cli);
    auto buffer = std::make_unique<uint8_t[]>(kContainerInfoListBytes);
    auto* info = reinterpret_cast<ORV_CONTAINER_INFO*>(buffer.get());
    ORV_CONTAINER_ID next{};
    bool first = true;
    // Mode 1 walks the containers: a null id asks for the first, then each call passes the id last
    // returned. Any non-OK status ends the walk, and the command still returns 1.
    while (OrvGetContainerInfo(cli.Session->Handle, 1, first ? nullptr : &next, info,
                               kContainerInfoListBytes) == ORV_STS_OK) {
        first = false;
        next = info->id;
        ShowFileSystemOf(cli, next);
    }
    return 1;
}

int CmdContainerExtendFileSystem(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    CParamContainer* container = ResolvedContainerParam(cli, params, 0);
    if (container == nullptr) return 0;
    return ExtendFileSystemAndReport(cli, container->GetValue());
}

int CmdContainerRemoveFileSystem(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    CParamValue* container = GivenParam(params, 0);
    if (container == nullptr) return 0;
    // The container as typed: it is not looked for on the cluster partners.
    return ReportApiStatus(
        OrvRemoveFileSystem(cli.Session->Handle, container->GetContainer().GetValuePtr()), cli);
}

int CmdContainerFormat(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    uint32_t allocation = 0;
    // If TakeWord refuses the /allocation_size value, the command ends; otherwise the value goes
    // to the format request unchanged.
    if (!TakeWord(cli, GivenSwitch(params, "/allocation_size"), allocation)) return 0;
    const bool compressed = SwitchIsTrue(params, "/compressed");
    const char* fileSystem = StringSwitch(params, "/file_system", "NTFS");
    const char* label = StringSwitch(params, "/label", "");
    const bool quick = SwitchIsTrue(params, "/quick");
    const bool wait = SwitchIsTrue(params, "/wait");
    CParamValue* drive = GivenParam(params, 0);
    if (drive == nullptr || drive->Kind() != kParamString) return 0;

    // 0 marks "not found", since no table entry has code 0.
    uint32_t kind = 0;
    for (const FormatKind& k : kFormatKinds)
        if (std::strcmp(k.name, fileSystem) == 0) kind = k.code;
    if (kind == 0) {
        cli.PrintCommandError("The file system type specified is not valid.");
        return 0;
    }
    const uint32_t flags = (compressed ? kFormatCompressed : 0) | (quick ? kFormatQuick : 0);
    const char* text = drive->GetString().GetValue();
    const size_t length = std::strlen(text);
    // Accepts "E" or "E:" and refuses an empty text or "E:\". Only the length and the colon are
    // tested, and the first character goes to the adapter as typed.
    if (length != 1 && !(length == 2 && text[1] == ':')) {
        cli.PrintCommandError("The drive letter specified is invalid.");
        return 0;
    }
    const char letter = text[0];
    ORV_STATUS st = OrvFormatDriveA(cli.Session->Handle, letter, kind, label, allocation, flags);
    if (ReportApiStatus(st, cli) == 0) return 0;
    if (!wait) return 1;

    uint8_t format[kDriveFormatRecordBytes] = {};
    // Without the answer there is no container whose task could be waited
    // for.
    st = OrvQueryDriveFormat(cli.Session->Handle, letter, kDriveFormatRecordBytes, format);
    if (ReportApiStatus(st, cli) == 0) return 0;
    ORV_CONTAINER_ID container{};
    // Copied byte by byte because the record is a plain byte array with no alignment for the id.
    std::memcpy(&container, format + kDriveFormatContainerAt, sizeof container);
    ORV_TASK_RECORD tasks[kFormatTaskRecords] = {};
    uint32_t count = 0;
    st = OrvGetTaskList(cli.Session->Handle, nullptr, &container, tasks, &count, sizeof tasks);
    if (ReportApiStatus(st, cli) == 0) return 0;
    if (count > kFormatTaskRecords) count = kFormatTaskRecords;
    for (uint32_t i = 0; i < count; ++i) {
        // Only the first format task found is waited for, and the function returns from inside the
        // loop either way. TASK_FINISHED counts as success, like OK.
        if (tasks[i].function != kTaskFormatNtfs && tasks[i].function != kTaskFormatFat) continue;
        st = WaitForTaskAndReport(cli, kTaskTypeFormat, tasks[i].taskId, &container, nullptr);
        if (st == ORV_STS_OK || st == ORV_STS_TASK_FINISHED) return 1;
        return ReportApiStatus(st, cli);
    }
    return 1;
}

}  // namespace ubo
