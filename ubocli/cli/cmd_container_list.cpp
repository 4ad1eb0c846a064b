// container list: the table of the open adapter's containers with their
// members, sizes, usage, states and running tasks; the numbers in it are
// what every other container command takes.
#include <cstdio>
#include <cstring>
#include <memory>

#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/read_snapshot.h"
#include "ubocli/api/devices/partition_info.h"
#include "ubocli/api/engine/container_info.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/events/task_list.h"
#include "ubocli/api/maintenance/controller_parameters.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/handler_params.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/process.h"
#include "ubocli/cli/resolution.h"

namespace ubo {

namespace {

// Row options.
constexpr uint32_t kRowBit0 = 0x1, kRowBit1 = 0x2, kRowMember = kRowBit0 | kRowBit1;
constexpr uint32_t kRowWide = 0x10;
// These bits mark a row that stands for a snapshot pair. StateText takes its state names from
// them, and Row prints two numbers joined by '+' or '*'.
constexpr uint32_t kRowSnapped = 0x100, kRowSnapshot = 0x200, kRowPair = kRowSnapped | kRowSnapshot;
// Bits 16 to 23 carry the low 8 bits of the snapshot record's number: number 9 gives 0x090000,
// which prints before the pair's own number.
constexpr uint32_t kRowPairNumberShift = 16, kRowPairNumber = 0xFF0000;
// Number of an empty id: no other container, an empty member slot, no owner or no related
// container.
constexpr uint32_t kNoNumber = 0xFFFFFFFF;
constexpr uint32_t kOemBusChunk = 3;
constexpr uint32_t kClusterBit = 0x2;  // of the feature flags
// Snapped and snapshot records print through the container at their first entry. The legacy type
// prints offset and size even at offset 0.
constexpr uint32_t kTypeSnapped = 5, kTypeSnapshot = 6, kTypeLegacy = 21;
constexpr uint32_t kRoleReconfig = 1;
constexpr uint32_t kPartitionDead = 4;
constexpr uint32_t kTaskRecords = 4;  // 144 bytes of task records

// Each text is 8 characters wide to hold the usage column steady; a kind past the end of the table
// prints question marks.
const char* UsageText(uint32_t kind) {
    static const char* const kTexts[] = {
        "None    ", "??????  ", "MultPart", "UnCfged ", "Unknown ", "??????  ",
        "DeadSnp ", "NTFS    ", "FAT     ", "??????  ", "Busy    ", "Netware ",
        "Valid   ", "Open    ", "Deleted ", "FAT32   ", "UnMap'd ", "Unknown ",
    };
    return kind < sizeof kTexts / sizeof kTexts[0] ? kTexts[kind] : "??????  ";
}

// Names are 7 wide. A code not in the table gives an empty string, so no name is printed.
const char* TaskName(uint32_t code) {
    struct Row {
        uint32_t code;
        const char* name;
    };
    static const Row kRows[] = {
        {0, "Zero   "},  {1, "Verify "},  {2, "Exer   "},  {3, "Clear  "},
        {4, "Copy   "},  {5, "Create "},  {7, "Bld/Vfy"},  {8, "Rebuild"},
        {9, "Bld/Vfy"},  {12, "VfyRepl"}, {14, "Reconfg"}, {15, "FmtNTFS"},
        {16, "FmtFAT "}, {17, "Rebuild"}, {18, "SS updt"}, {20, "Unknown"},
    };
    for (const Row& r : kRows)
        if (r.code == code) return r.name;
    return "";
}

// The checks run in this order: pair options, reconfiguration role, unprotected, secondary, then
// mirror state, and the first that holds wins. A row with role 3 shows "Dest" even when its mirror
// state is 4.
const char* StateText(const ORV_CONTAINER_INFO& r, uint32_t options) {
    if (options & kRowSnapped) return r.mirrorState == 1 ? "SnpdCrt" : "Snapped";
    if (options & kRowSnapshot) return r.mirrorState == 1 ? "SnpCrt " : "SnpShot";
    switch (r.reconfigRole) {
        case 3:
            return "Dest   ";
        case 2:
            return "Source ";
        case 4:
            return "Copy   ";
        case 5:
            return "Raid5  ";
        case 7:
            return "Temp   ";
        default:
            break;
    }
    if (r.unprotected) return "UnProt ";
    if (r.secondary) return "MirSnap";  // the word at 176: a mirror of a snapshot
    switch (r.mirrorState) {
        case 1:
            return "Create ";
        case 2:
            return "Broken ";
        case 3:
            return "Merge  ";
        case 4:
            return "Normal ";
        default:
            return "       ";
    }
}

// What the host and the adapter decide about the table's columns.
struct Layout {
    bool driveLetters;
    bool clustered;
    bool bootColumns;
    bool exposes;
    bool busChunk;
};

// Read once per printer from the host OS id and the session's general info, so the header and
// every row decide their optional columns alike.
Layout LayoutOf(CTreskCmdCLI& cli) {
    const uint32_t os = OrvGetHostOsId();
    Layout l{};
    l.driveLetters = OrvOsHasDriveLetters(os);
    l.clustered = (cli.Session->GeneralInfo.featureFlags & kClusterBit) != 0;
    l.bootColumns = HostShowsBootColumns();
    l.exposes = OrvOsNeedsCtrExposure(os) != 0;
    l.busChunk = cli.Session->GeneralInfo.oemCode == kOemBusChunk;
    return l;
}

class ListPrinter {
  public:
    ListPrinter(CTreskCmdCLI& cli, bool full) : cli_(cli), full_(full), l_(LayoutOf(cli)) {}

    void Header();
    void Row(const ORV_CONTAINER_INFO& r, uint32_t options, bool showLabel);
    // Related and Members return false after a reported read failure, and the command then ends
    // with 0.
    bool Related(const ORV_CONTAINER_ID& id, uint32_t role, uint32_t options);
    bool Members(const ORV_CONTAINER_INFO& r, uint32_t options, uint32_t groupRole);

  private:
    // Fills 13 characters: a task name and its progress, or blanks.
    void TaskColumns(const ORV_CONTAINER_INFO& r);
    // The continuation text of a primary row: the OS device name and the
    // label, cut and padded.
    void LabelText(const ORV_CONTAINER_INFO& r, bool showLabel, char* out, size_t size);

    CTreskCmdCLI& cli_;
    bool full_;
    Layout l_;
};

// The pieces of the three header lines, in order; the optional ones stand
// only when their condition holds.
struct HeaderPieces {
    const char* driveLetter;
    const char* cluster;
    const char* busChunk;  // OEM code 3
    const char* other;
    const char* full;
    const char* boot;
    const char* system;
};
// These are the title, subtitle and dash lines. busChunk replaces other rather than adding to it.
// Row prints its columns in this order under the same conditions, so a column changed here needs
// its Print in Row changed too.
constexpr HeaderPieces kHeader[] = {
    {"   ", "Cluster ", "Num          Total  Oth Chunk          Scsi   Partition    ",
     "Num          Total  Oth Stripe          Scsi   Partition    ",
     "                                  Creation       ", " Boot  ", " System"},
    {"Dr ", "Partner ", "Label Type   Size   Ctr Size   Usage   B:ID:L Offset:Size  ",
     "Label Type   Size   Ctr Size   Usage   C:ID:L Offset:Size  ",
     " State   RO Lk Task    Done%%  Ent Date   Time    ", " Device", "  Files"},
    {"-- ", "------- ", "----- ------ ------ --- ------ ------- ------ -------------",
     "----- ------ ------ --- ------ ------- ------ -------------",
     " ------- -- -- ------- ------ --- ------ --------", " ------", " ------"},
};

void ListPrinter::Header() {
    // Each line is printed with itself as the format: "%%" prints as "%".
    char line[200];
    // The cluster column needs drive letters as well, which is the same test Row makes.
    const bool cl = l_.clustered && l_.driveLetters;
    const bool boot = full_ && l_.bootColumns;
    for (const HeaderPieces& h : kHeader) {
        std::snprintf(line, sizeof line, "%s%s%s%s%s%s\n", l_.driveLetters ? h.driveLetter : "",
                      cl ? h.cluster : "", l_.busChunk ? h.busChunk : h.other, full_ ? h.full : "",
                      boot ? h.boot : "", boot ? h.system : "");
        cli_.Print(line);
    }
}

void ListPrinter::LabelText(const ORV_CONTAINER_INFO& r, bool showLabel, char* out, size_t size) {
    // snprintf returns the length it would have written, so the n checks stop adding pieces once
    // the room is full. With drive letters the text starts with 4 characters, the device name adds
    // 21, and the label follows.
    int n = std::snprintf(out, size, " %s", l_.driveLetters ? "   " : "");
    if (l_.exposes && r.deviceName[0] != 0 && n >= 0 && static_cast<size_t>(n) < size)
        n += std::snprintf(out + n, size - n, "%-20.20s ", r.deviceName);
    if (showLabel && n >= 0 && static_cast<size_t>(n) < size)
        std::snprintf(out + n, size - n, "%s%.16s",
                      l_.clustered && l_.driveLetters ? "       " : "", r.name);
}

void ListPrinter::TaskColumns(const ORV_CONTAINER_INFO& r) {
    if (r.taskRunning == 0) {
        cli_.Print("             ");
        return;
    }
    const uint32_t role = r.reconfigRole;
    // For roles 2, 3, 4 and 7, the task list is read for reconfigContainer instead of the row's
    // own id.
    const ORV_CONTAINER_ID& whose =
        (role == 2 || role == 3 || role == 4 || role == 7) ? r.reconfigContainer : r.id;
    ORV_TASK_RECORD tasks[kTaskRecords]{};
    uint32_t count = 0;
    if (OrvGetTaskList(cli_.Session->Handle, nullptr, &whose, tasks, &count, sizeof tasks) !=
            ORV_STS_OK ||
        count == 0) {
        cli_.Print("             ");
        return;
    }
    cli_.Print("%s", TaskName(tasks[0].function));
    ORV_TASK_DETAILS details{};
    // Only the first task is shown. The details status is not checked, and details start zeroed,
    // so a failed read prints 0%. Progress is divided by 10, so 455 prints 45%.
    OrvGetTaskDetails(cli_.Session->Handle, tasks[0].taskId, &details);
    cli_.Print(" %3d%% ", static_cast<int>(details.progress / 10));
}

void ListPrinter::Row(const ORV_CONTAINER_INFO& r, uint32_t options, bool showLabel) {
    // A member row needs both bits; kRowBit0 alone, as used for related containers, does not make
    // one.
    const bool member = (options & kRowMember) == kRowMember;
    const bool primary = r.partitionsValid != 0;
    // The label waits for a continuation or trailing line. A device name overrides this: the text
    // is then pending only when the host exposes containers and QA mode is off.
    bool pending = r.name[0] != 0 && showLabel;
    if (r.deviceName[0] != 0) pending = l_.exposes && !IsQaMode();
    if (l_.driveLetters) {
        if (r.driveLetter != 0)
            cli_.Print("%c: ", r.driveLetter);
        else
            cli_.Print("   ");
    }
    if (l_.clustered && l_.driveLetters) {
        uint32_t i = 0;
        while (i < cli_.AdapterCount && cli_.AdapterIds[i] != r.id.ownerAdapterId) ++i;
        if (i < cli_.AdapterCount)
            cli_.Print("  %2d    ", i);
        else
            cli_.Print("unknown ");
    }
    const bool star = r.bootDevice != 0 || r.systemDevice != 0;
    // Pair rows print the number from the option bits and then the pair's own number: bits 9 and
    // number 5 print " 9+ 5 ", or " 9* 5 " for a boot or system device.
    if (options & kRowPair) {
        const int first = static_cast<int>((options & kRowPairNumber) >> kRowPairNumberShift);
        cli_.Print(star ? "%2d*%2d " : "%2d+%2d ", first, static_cast<int>(r.id.number));
    } else if (member) {
        cli_.Print("  %2d  ", static_cast<int>(r.id.number));
    } else {
        cli_.Print(star ? "%2d*   " : "%2d    ", static_cast<int>(r.id.number));
    }
    PrintContainerType(cli_, r.type);
    char text[kSizeTextRoom], text2[kSizeTextRoom];
    for (uint32_t i = 0; i < r.count; ++i) {
        const ORV_PARTITION_ENTRY& e = r.entries[i];
        if (i > 0) {
            // Only a primary record, one with partitions of its own, gets continuation lines, one
            // for each further entry.
            if (!primary) break;
            char prefix[128] = {};
            if (pending)
                LabelText(r, showLabel, prefix, sizeof prefix);
            else
                std::snprintf(prefix, sizeof prefix, " %s", l_.driveLetters ? "   " : "");
            pending = false;
            // The prefix is padded and cut to this fixed width, so continuation lines keep the
            // device column in one place.
            const int width = l_.driveLetters ? 42 : 39;
            cli_.Print("%-*.*s", width, width, prefix);
        } else {
            cli_.Print(" %6s ", FormatSize(r.size, text, sizeof text, 1));
            if (member || r.otherContainer.number == kNoNumber)
                cli_.Print("    ");
            else
                cli_.Print("%2d  ", static_cast<int>(r.otherContainer.number));
            if (r.chunkSize != 0)
                cli_.Print("%6s ", FormatSize(r.chunkSize, text, sizeof text, 0));
            else
                cli_.Print("       ");
            // Hosts with drive letters would also tell dynamic disks here;
            // this host has none.
            cli_.Print("%s", member ? "        " : UsageText(r.usage));
        }
        // A record without its own partitions stops after the usage column and prints no newline.
        if (!primary) break;
        const ORV_DEVICE_ID& d = e.device;
        // A value of 0xFF in bus, target or lun prints question marks.
        if (d.bus == 0xFF)
            cli_.Print("?:");
        else
            cli_.Print("%1d:", d.bus);
        if (d.target == 0xFF)
            cli_.Print("??:");
        else
            cli_.Print("%02d:", d.target);
        if (d.lun == 0xFF)
            cli_.Print("? ");
        else
            cli_.Print("%1d ", d.lun);
        // Offset 0 shows as Missing, except for the legacy type.
        if (e.offset != 0 || r.type == kTypeLegacy) {
            ORV_PARTITION_INFO where{}, part{};
            where.device = e.device;
            where.offset = e.offset;
            where.length = e.length;
            // A failed partition query prints ':', as for a partition that is not dead.
            const bool dead =
                OrvGetOrvPartitionInfo(cli_.Session->Handle, 0, &where, &part) == ORV_STS_OK &&
                part.state == kPartitionDead;
            cli_.Print("%6s%c%6s ", FormatSize(e.offset, text, sizeof text, 1), dead ? '!' : ':',
                       FormatSize(e.length, text2, sizeof text2, 1));
        } else {
            cli_.Print(" - Missing -  ");
        }
        if (full_) {
            cli_.Print("%s ", StateText(r, options));
            cli_.Print("%s ", member ? "  " : r.readOnly ? "RO" : "  ");
            cli_.Print("%s ", r.locked ? "L " : "  ");
            TaskColumns(r);
            cli_.Print("  %2d ", static_cast<int>(i));
            cli_.Print(" %02d%02d%02d %02d:%02d:%02d", r.creationMonth, r.creationDay,
                       r.creationYear % 100, r.creationHour, r.creationMinute, r.creationSecond);
            if (l_.bootColumns) {
                cli_.Print(r.bootDevice ? "   X   " : "       ");
                cli_.Print(r.systemDevice ? "    X   " : "        ");
            }
        }
        cli_.Print("\n");
    }
    // Label text that was not used as a continuation prefix prints here. Without partitions it
    // starts a new line and leaves it open; with partitions it is ended here.
    if (pending) {
        if (!primary) cli_.Print("\n");
        char line[128] = {};
        LabelText(r, showLabel, line, sizeof line);
        cli_.Print("%s", line);
        if (primary) cli_.Print("\n");
    }
}

// The records of one command: a list of containers prints at most three at
// once (the row, a member or related container, and a snapshot's side).
using InfoBuffer = std::unique_ptr<uint8_t[]>;
ORV_CONTAINER_INFO* NewInfo(InfoBuffer& buffer) {
    // Each call replaces the buffer's block with a zero-filled one. The pointer stays valid while
    // buffer lives and until the next call on it.
    buffer.reset(new uint8_t[kContainerInfoListBytes]());
    return reinterpret_cast<ORV_CONTAINER_INFO*>(buffer.get());
}

ORV_STATUS ReadInfo(CTreskCmdCLI& cli, const ORV_CONTAINER_ID& id, ORV_CONTAINER_INFO* r) {
    return OrvGetContainerInfo(cli.Session->Handle, 0, &id, r, kContainerInfoListBytes);
}

const char* const kEmptySlot = "     --  No primary container available (unconfigured container)\n";

// One buffer is reused for every member, so each record is printed before the next read overwrites
// it.
bool ListPrinter::Members(const ORV_CONTAINER_INFO& r, uint32_t options, uint32_t groupRole) {
    InfoBuffer buffer;
    ORV_CONTAINER_INFO* m = NewInfo(buffer);
    for (uint32_t i = 0; i < r.count; ++i) {
        if (r.entries[i].container.number == kNoNumber) {
            cli_.Print(kEmptySlot);
            continue;
        }
        if (ReportApiStatus(ReadInfo(cli_, r.entries[i].container, m), cli_) == 0) return false;
        // A member without a role of its own takes the group's, so StateText names it like its
        // parent.
        if (groupRole != 0 && m->reconfigRole == 0) m->reconfigRole = groupRole;
        // Members with no role print as member rows with the pair bits cleared; those with a role
        // keep the caller's options plus kRowBit0.
        const uint32_t memberOptions = (options | kRowMember) & ~kRowPair;
        Row(*m, m->reconfigRole == 0 ? memberOptions : (options | kRowBit0), false);
    }
    return true;
}

bool ListPrinter::Related(const ORV_CONTAINER_ID& id, uint32_t role, uint32_t options) {
    // An empty related slot prints nothing and counts as success.
    if (id.number == kNoNumber) return true;
    InfoBuffer buffer;
    ORV_CONTAINER_INFO* r = NewInfo(buffer);
    if (ReportApiStatus(ReadInfo(cli_, id, r), cli_) == 0) return false;
    // The role passed in overwrites the record's and so chooses the State text.
    r->reconfigRole = role;
    Row(*r, options | kRowBit0, false);
    // A related container without partitions of its own is followed by its members, which take its
    // role.
    if (r->partitionsValid == 0) {
        cli_.Print("\n");
        return Members(*r, options, role);
    }
    return true;
}

}  // namespace

int CmdContainerList(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    // The table reads each container's record, its members' and their
    // partitions' from several sides: one snapshot of the adapter answers
    // them, so that each is asked for once and all rows show one state.
    ReadSnapshot snapshot;
    const bool all = SwitchIsTrue(params, "/all");
    const bool full = SwitchIsTrue(params, "/full");
    CParamValue* given = GivenParam(params, 0);
    // /all lists everything even when a container is given.
    const bool single = given != nullptr && !all;
    ORV_CONTAINER_ID wanted{};
    if (single) {
        CParamContainer& container = given->GetContainer();
        // The number is looked for on every adapter of the cluster.
        if (!ResolveContainer(cli, container)) return 0;
        wanted = container.GetValue();
    }
    ListPrinter printer(cli, full);
    // options carries over from one row to the next; only the pair bits are cleared after a pair
    // row.
    uint32_t options = full ? kRowWide : 0;
    InfoBuffer buffer, pairBuffer;
    ORV_CONTAINER_INFO* r = NewInfo(buffer);
    ORV_CONTAINER_INFO* pair = NewInfo(pairBuffer);
    bool header = false, first = true;
    ORV_CONTAINER_ID next{};
    for (;;) {
        // One container is read by id. The list walks with mode 1, first from a null id and then
        // from the id in next.
        ORV_STATUS st = single
                            ? ReadInfo(cli, wanted, r)
                            : OrvGetContainerInfo(cli.Session->Handle, 1, first ? nullptr : &next,
                                                  r, kContainerInfoListBytes);
        first = false;
        if (st != ORV_STS_OK) {
            // Only the adapter's own answer that there is no (further)
            // container ends the list as done; a failed read is reported, so
            // that an adapter that cannot be read never looks empty.
            if (st != (single ? ORV_STS_CONTAINER_NOT_FOUND : ORV_STS_END_OF_CONTAINERS))
                return ReportApiStatus(st, cli);
            // header is still false only when no row was printed, so an empty result gets a
            // message.
            if (!header) cli.Print(single ? "Container not found.\n" : "No containers found.\n");
            return 1;
        }
        if (!header) {
            printer.Header();
            header = true;
        }
        ORV_CONTAINER_INFO* row = r;
        // Reads the container at the record's first entry and prints it in the record's place.
        // Usage, drive letter and read-only carry over from the record, and its snapshot container
        // becomes the other container.
        if (r->type == kTypeSnapped || r->type == kTypeSnapshot) {
            // A snapshot's two sides print as one row of the container they
            // stand for.
            ORV_CONTAINER_ID other = r->entries[0].container;
            if (ReportApiStatus(ReadInfo(cli, other, pair), cli) == 0) return 0;
            pair->usage = r->usage;
            pair->driveLetter = r->driveLetter;
            pair->readOnly = r->readOnly;
            pair->otherContainer = r->snapshotContainer;
            // Marks the row as a pair and stores the record's number: a snapped record with number
            // 9 adds 0x100 and 0x090000.
            options |= (r->type == kTypeSnapped ? kRowSnapped : kRowSnapshot) |
                       ((r->id.number & 0xFF) << kRowPairNumberShift);
            // Cleared so that the pair passes the top-level test below.
            pair->ownerContainer.number = kNoNumber;
            row = pair;
        }
        // Prints the row and then the destination. With /full it also prints the source,
        // temporary, copy and RAID5 containers, under the roles 2, 7, 4 and 5 that StateText
        // names.
        if (row->reconfigRole == kRoleReconfig) {
            printer.Row(*row, options | kRowBit0, true);
            cli.Print("\n");
            if (!printer.Related(row->destinationContainer, 3, options)) return 0;
            if (full) {
                if (!printer.Related(row->sourceContainer, 2, options) ||
                    !printer.Related(row->temporaryContainer, 7, options) ||
                    !printer.Related(row->copyContainer, 4, options) ||
                    !printer.Related(row->raid5Container, 5, options))
                    return 0;
            }
            cli.Print("\n");
        } else if (row->ownerContainer.number == kNoNumber && row->reconfigRole == 0) {
            if (row->partitionsValid != 0) {
                printer.Row(*row, options | kRowBit1, true);
                cli.Print("\n");
            } else {
                // A container built from others is checked at its first non-empty member only, and
                // the row is skipped when that member has a source container. If every slot is
                // empty, the container is listed.
                bool listed = true;
                for (uint32_t i = 0; i < row->count; ++i) {
                    if (row->entries[i].container.number == kNoNumber) continue;
                    InfoBuffer memberBuffer;
                    ORV_CONTAINER_INFO* m = NewInfo(memberBuffer);
                    if (ReportApiStatus(ReadInfo(cli, row->entries[i].container, m), cli) == 0)
                        return 0;
                    listed = m->sourceContainer.number == kNoNumber;
                    break;
                }
                if (listed) {
                    printer.Row(*row, options | kRowBit0, true);
                    cli.Print("\n");
                    if (!printer.Members(*row, options, 0)) return 0;
                    cli.Print("\n");
                }
            }
        }
        if (single) return 1;
        if (options & kRowPair) {
            next = r->id;
            // The walk resumes from the record read from the adapter, with its number taken back
            // from the option bits. The pair bits are then cleared.
            next.number = (options & kRowPairNumber) >> kRowPairNumberShift;
            options &= ~(kRowPair | kRowPairNumber);
        } else {
            next = row->id;
        }
    }
}

}  // namespace ubo
