// clitest event: empties the adapter's pending events as the pull client
// sees them and prints each one in words.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "ubocli/api/events/aif_thread.h"
#include "ubocli/api/events/aif_translate.h"
#include "ubocli/api/maintenance/alarm_battery.h"
#include "ubocli/cli/cli_session.h"
#include "ubocli/cli/cmd_test_probes.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/resolution.h"

namespace ubo {
namespace {

// Size of the buffer handed to OrvPollForEvent on each poll; the event class is read from its
// first four bytes.
constexpr uint32_t kEventBufferBytes = 10240;
// Each event body starts 8 bytes into the poll buffer, after the class word at byte 0; Body reads
// are clamped to 320 bytes, so they end at buffer byte 328, well inside the 10240-byte buffer.
constexpr size_t kBody = 8, kBodyBytes = 320;

// Names for the code at body offset 12 of a class 0x100 event; code 6 has no entry here.
constexpr Named kContainerEvents[] = {
    {0, "ORV_CE_GENERAL_ERROR"},
    {1, "ORV_CE_M_NOT_MIRRORING"},
    {2, "ORV_CE_M_NO_SPACE"},
    {3, "ORV_CE_M_NO_UNMIRROR"},
    {4, "ORV_CE_M_FAILOVER_STARTED"},
    {5, "ORV_CE_M_FAILOVER_FAILED"},
    {7, "ORV_CE_M_NO_ADP_MEM_FOR_CREATE"},
    {8, "ORV_CE_M_NO_FAILOVER_ASSIGNED"},
    {9, "ORV_CE_M_DRIVE_FAILURE"},
    {10, "ORV_CE_R5_REBUILD_START"},
    {11, "ORV_CE_R5_REBUILD_RESTART"},
    {12, "ORV_CE_R5_DRIVE_FAILURE"},
    {13, "ORV_CE_R5_NO_ADP_MEM_FOR_REBLD"},
    {14, "ORV_CE_R5_NO_ADP_MEM_FOR_SCRUB"},
    {15, "ORV_CE_R5_NO_FAILOVER_ASSIGNED"},
    {16, "ORV_CE_R5_NO_SPACE"},
    {17, "ORV_CE_SS_80_PERCENT_FULL"},
    {18, "ORV_CE_SS_BACKING_FULL"},
    {19, "ORV_CE_R5_REBUILD_DONE"},
    {20, "ORV_CE_INTERNAL_DL_CHANGE"},
};
// Names for the enclosure event code read from body offset 8 of a class 0x2000 event.
constexpr Named kEnclosureEvents[] = {
    {0, "ORV_ECM_GENERAL_ERROR"},
    {1, "ORV_ECM_FAN_FAILURE"},
    {2, "ORV_ECM_POWER_SUPPLY_FAILURE"},
    {3, "ORV_ECM_TEMPERATURE_ABNORMAL"},
    {4, "ORV_ECM_TEMPERATURE_OVER_THRESHOLD"},
    {5, "ORV_ECM_TEMPERATURE_CHANGE_THRESHOLD"},
    {6, "ORV_ECM_TEMPERATURE_CHANGED"},
    {7, "ORV_ECM_FAN_SWITCH_ON"},
    {8, "ORV_ECM_FAN_SWITCH_OFF"},
    {9, "ORV_ECM_FAN_CHANGE_SPEED"},
    {10, "ORV_ECM_POWER_SUPPLY_SWITCH_ON"},
    {11, "ORV_ECM_POWER_SUPPLY_SWITCH_OFF"},
    {12, "ORV_ECM_DOOR_LOCKED"},
    {13, "ORV_ECM_DOOR_UNLOCKED"},
    {14, "ORV_ECM_SPEAKER_SWITCH_ON"},
    {15, "ORV_ECM_SPEAKER_SWITCH_OFF"},
    {16, "ORV_ECM_SCSIID_CHANGE"},
    {17, "ORV_ECM_SLOT_STATUS_CHANGE"},
    {18, "ORV_ECM_FAN_STATUS_CHANGE"},
    {19, "ORV_ECM_POWER_SUPPLY_STATUS_CHANGE"},
    {20, "ORV_ECM_OFFLINE"},
};
// Looked up with extended-event body word 0; a priority of 0 or above 4 has no entry.
constexpr Named kPriorities[] = {{1, "ORV_EXE_INFO_PRIORITY"},
                                 {2, "ORV_EXE_MEDIUM_PRIORITY"},
                                 {3, "ORV_EXE_HIGH_PRIORITY"},
                                 {4, "ORV_EXE_DEBUG_PRIORITY"}};
// Looked up with extended-event body word 4; only groups 1, 2 and 3 get further decoding in
// extendedEvent.
constexpr Named kGroups[] = {{1, "ORV_EXE_FIRMWARE_GROUP"},  {2, "ORV_EXE_SCSI_GROUP"},
                             {3, "ORV_EXE_CONTAINER_GROUP"}, {4, "ORV_EXE_CLUSTER_GROUP"},
                             {5, "ORV_EXE_ENCLOSURE_GROUP"}, {6, "ORV_EXE_GENERIC_GROUP"}};
// Looked up with body word 12, and kDiagSubCodes with word 16, only for group 1 subtype 3.
constexpr Named kDiagCodes[] = {
    {1, "ORV_DIAG_ACTIVE"}, {2, "ORV_DIAG_PASS"}, {3, "ORV_DIAG_FAIL"}, {4, "ORV_DIAG_UNUSUAL"}};
constexpr Named kDiagSubCodes[] = {
    {1, "ORV_NO_MEMORY_AVAILABLE"},
    {2, "ORV_DRAM_PATTERN_TEST_FAILURE"},
    {3, "ORV_DRAM_STUCK0_TEST_FAILURE"},
    {4, "ORV_DRAM_STUCK1_TEST_FAILURE"},
    {5, "ORV_NVSRAM_PATTERN_TEST_FAILURE"},
    {6, "ORV_NVSRAM_STUCK0_TEST_FAILURE"},
    {7, "ORV_NVSRAM_STUCK1_TEST_FAILURE"},
    {8, "ORV_TIMER_TEST_FAILURE"},
    {9, "ORV_PARITY_TEST_FAILURE"},
    {10, "ORV_INTERRUPT_TEST_FAILURE"},
    {11, "ORV_TEST_ABORTED"},
};

// Job-progress task types: text, and whether the container line follows
// (2: the scrub line instead).
struct TaskType {
    // Compared with the task type word at body offset 4.
    uint32_t code;
    const char* text;
    // 0 prints no container line, 1 prints the container from offset 20, 2 prints the scrub line
    // with the container at 20, the error count at 44 and the flags at 48.
    int container;
};
// Codes 6, 10, 11 and 13 are absent, so those types print "Some Bogus task type." and no container
// line.
constexpr TaskType kTaskTypes[] = {
    {0, "Device Zero\n", 0},      {1, "Verify\n", 1},          {2, "Exercise\n", 0},
    {3, "Container Clear\n", 1},  {4, "Container Copy \n", 1}, {5, "Mirror Create\n", 1},
    {7, "Mirror Scrub\n", 2},     {8, "Raid5 Rebuild\n", 1},   {9, "Raid5 Scrub\n", 2},
    {12, "Device Replace \n", 1}, {14, "Morph\n", 1},          {15, "Format to NTFS\n", 1},
    {16, "Format to FAT\n", 1},   {17, "Mirror Rebuild\n", 1}, {18, "Snapshot Update\n", 1},
};
// Indexed directly by the state word at body offset 36, so order matters: 0 is RUNNING and 4 is
// TERMINATED; 5 and above print UNKNOWN.
constexpr const char* kTaskStates[] = {"RUNNING\n", "SUSPENDED\n", "FINISHED\n", "FAILURE\n",
                                       "TERMINATED\n"};

// A body as the printer reads it: words and bytes at body offsets, never
// past the 320 bytes.
struct Body {
    // Points into the poll buffer at the start of the body; Body does not own it, and it is only
    // valid until the next poll overwrites the buffer.
    const uint8_t* b;
    uint32_t u(size_t at) const {
        uint32_t v = 0;
        // memcpy avoids unaligned word access; a word that would cross byte 320 reads as 0, e.g.
        // at 318 gives 322 > 320, so the result is 0.
        if (at + 4 <= kBodyBytes) std::memcpy(&v, b + at, 4);
        return v;
    }
    // Same four bytes as u, reinterpreted as signed, so 0xFFFFFFFF prints as -1.
    int32_t i(size_t at) const { return static_cast<int32_t>(u(at)); }
    // Bytes at or past offset 320 read as 0.
    uint8_t byte(size_t at) const { return at < kBodyBytes ? b[at] : 0; }
    // Text of at most `n` bytes, terminated inside the body.
    std::string text(size_t at, size_t n) const {
        const char* p = reinterpret_cast<const char*>(b + at);
        // Stops at the first NUL or after min(n, 320 - at) bytes, so text without a terminator is
        // cut at the limit; at must not exceed 320, and callers pass 20 or 24 with n = 120.
        return std::string(p, strnlen(p, std::min(n, kBodyBytes - at)));
    }
};

void containerLine(CTreskCmdCLI& cli, const Body& b) {
    // The container number is the signed word at body offset 0 for every class that prints this
    // line.
    cli.Print(" Container : %d\n", b.i(0));
}

void containerIdLine(CTreskCmdCLI& cli, const char* format, const Body& b, size_t at) {
    // Reads a signed number at `at`, then unsigned words at at+4 and at+8, so the format must take
    // int, unsigned, unsigned in that order.
    cli.Print(format, b.i(at), b.u(at + 4), b.u(at + 8));
}

void scrubLine(CTreskCmdCLI& cli, const char* format, int32_t container, int32_t errors,
               uint32_t flags) {
    // Bit 0 set prints Fixed "No" and bit 1 set prints "With No"; for example flags 3 gives
    // "Fixed? No Scrub With No Fix (0x00000003)".
    cli.Print(format, container, errors, (flags & 1) != 0 ? "No" : "Yes",
              (flags & 2) != 0 ? "With No" : "With", flags);
}

// "bus:target:lun, card: 0x........" of the SCSI address at `at`.
void address(CTreskCmdCLI& cli, const char* before, const Body& b, size_t at) {
    // Bus, target and lun are the bytes at at, at+1 and at+2; byte at+3 is skipped and the card
    // word follows at at+4.
    cli.Print("%s%hhd:%hhd:%hhd, card: 0x%08X\n", before, b.byte(at), b.byte(at + 1),
              b.byte(at + 2), b.u(at + 4));
}

// "\n" before byte 0 and every 16th byte, each byte "%02hhX ", then "\n".
void byteDump(CTreskCmdCLI& cli, const char* title, const Body& b, size_t at, int n) {
    // The title is itself a format whose %d receives n.
    cli.Print(title, n);
    for (int k = 0; k < n; ++k) {
        // Starts a new line every 16 bytes: n = 12 gives one line, n = 32 gives two lines of 16.
        if (k % 16 == 0) cli.Print("\n");
        cli.Print("%02hhX ", b.byte(at + k));
    }
    cli.Print("\n");
}

void jobProgress(CTreskCmdCLI& cli, const Body& b) {
    cli.Print("Received a job progress event.\n");
    cli.Print(" Task Type : ");
    const uint32_t type = b.u(4);
    const TaskType* t = nullptr;
    // A linear scan with no early exit; codes in kTaskTypes are unique, so at most one entry
    // matches.
    for (const TaskType& k : kTaskTypes)
        if (k.code == type) t = &k;
    cli.Print("%s", t != nullptr ? t->text : "Some Bogus task type.\n");
    // A type code that matched nothing leaves t null, so neither the container line nor the scrub
    // line is printed.
    if (t != nullptr && t->container == 1) cli.Print(" Container : %d\n", b.i(20));
    if (t != nullptr && t->container == 2)
        scrubLine(cli, " Container : %d, Error Count %d, Fixed? %s Scrub %s Fix (0x%08x)\n",
                  b.i(20), b.i(44), b.u(48));
    const uint32_t state = b.u(36);
    cli.Print("  TaskState : %s",
              state < std::size(kTaskStates) ? kTaskStates[state] : "UNKNOWN\n");
    const uint32_t done = b.u(40);
    // The value is in tenths of a percent, e.g. 457 prints "45.7".
    cli.Print("  Percent Done : %d.%d\n", done / 10, done % 10);
}

void scsiEvent(CTreskCmdCLI& cli, const Body& b, uint32_t subtype) {
    // The subtype is extended-event word 8; subtypes that use address() all read the SCSI address
    // at body offset 12.
    switch (subtype) {
        case 1:
            address(cli, "SCSI Generic Event on ", b, 12);
            cli.Print("Text: %s\n", b.text(20, 120).c_str());
            break;
        case 2:
            // The bus number is the byte at 12, and any nonzero byte at 13 means an inbound
            // request.
            cli.Print("SCSI Bus #%d Reset, inBound request? %s\n", b.byte(12),
                      b.byte(13) != 0 ? "Yes" : "No");
            break;
        case 3:
            address(cli, "SCSI Nexus is Dead on ", b, 12);
            cli.Print("Status: 0x%08X\n", b.u(20));
            break;
        case 4:
            address(cli, "SCSI Spinup Failed on Drive ", b, 12);
            break;
        case 5: {
            address(cli, "SCSI Medium Error on ", b, 12);
            cli.Print("    LBA Start: 0x%08X End: 0x%08X\n", b.u(24), b.u(28));
            static const char* kRecovery[] = {"Not Set", "Not Possible", "Possible", "Unknown"};
            // Values above 3 fall back to index 0, so they print the same "Not Set" as 0.
            uint32_t r = b.u(20);
            cli.Print("    Block Recovery Possible? %s\n", kRecovery[r <= 3 ? r : 0]);
            break;
        }
        case 6: {
            address(cli, "SCSI Bad Block Recovery on ", b, 12);
            static const char* kKinds[] = {"Not Set", "Starting", "Completing",
                                           "Conflicting Actions"};
            uint32_t r = b.u(20);
            cli.Print("    Block Recovery Type? %s\n", kKinds[r <= 3 ? r : 0]);
            break;
        }
        case 7:
            address(cli, "SCSI Invalid IO on Drive ", b, 12);
            // Reads the expected count from offset 24 and the actual count from 20, the reverse of
            // their printed order.
            cli.Print("Expected Byte Count: %d, Actual Byte Count: %d\n", b.i(24), b.i(20));
            break;
        case 8:
            cli.Print("SCSI Disabling Channel %hhd, error %hhd\n", b.byte(12), b.byte(13));
            break;
        case 9:
            address(cli, "SCSI Cannot ready device ", b, 12);
            break;
        case 10:
            cli.Print("SCSI Channel %hhd timeout with command: 0x%08X\n", b.byte(12), b.u(16));
            break;
        case 11:
            address(cli, "Vendor specific Sense Data on device ", b, 12);
            // Sense key, ASC and ASCQ are the single bytes at body offsets 20, 21 and 22.
            cli.Print("key: 0x%02hhX, asc: 0x%02hhX, ascq: 0x%02hhX\n", b.byte(20), b.byte(21),
                      b.byte(22));
            break;
        case 12:
            address(cli, "Vendor specific Sense Data on device ", b, 12);
            // The 12-byte CDB at offset 20 is followed by 32 sense bytes at 32, ending at offset
            // 64.
            byteDump(cli, "CDB[%d] (hex): ", b, 20, 12);
            byteDump(cli, "Sense Data[%d] (hex): ", b, 32, 32);
            break;
        case 13:
            address(cli, "Command Timeout on device ", b, 12);
            byteDump(cli, "CDB[%d] (hex): ", b, 20, 12);
            break;
        default:
            cli.Print("Additional information not decoded\n");
    }
}

void containerEvent(CTreskCmdCLI& cli, const Body& b, uint32_t subtype) {
    // Subtypes 1 and 2 share the container identity triple at offsets 12, 16 and 20.
    switch (subtype) {
        case 1:
            containerIdLine(cli, "Container Generic Event on no.: %d uid: 0x%08X, card: 0x%08X\n",
                            b, 12);
            cli.Print("Text: %s\n", b.text(24, 120).c_str());
            break;
        case 2:
            containerIdLine(cli, "Container Medium Error on no.: %d uid: 0x%08X, card: 0x%08X\n", b,
                            12);
            // The flag word at 28 is decoded like scrubLine: bit 0 set means not fixed, bit 1 set
            // means scrub without fix.
            cli.Print("   Error Count: %d, Fixed? %s Scrub %s Fix (0x%08x)\n", b.i(24),
                      (b.u(28) & 1) != 0 ? "No" : "Yes", (b.u(28) & 2) != 0 ? "With No" : "With",
                      b.u(28));
            break;
        case 3:
            cli.Print("PPI Update: age = 0x%8x\n", b.u(12));
            break;
        case 4: {
            cli.Print("Replaced Hotspare Event: ");
            static const char* kResults[] = {"    Unknown Replaced Hotspare Event\n",
                                             "    Replacement Successful\n",
                                             "    Replacement Drive Too Small\n",
                                             "    Array Spare Is Dedicated To Does Not Exist\n"};
            // The result code at offset 12 indexes kResults for 0 to 3; other values are printed
            // raw.
            uint32_t r = b.u(12);
            if (r <= 3)
                cli.Print("%s", kResults[r]);
            else
                cli.Print("    Unexpected Replaced Hotspare Event Type: %d\n", static_cast<int>(r));
            cli.Print("   Target: %hhd : %hhd : %hhd \n", b.byte(16), b.byte(17), b.byte(18));
            // A nonzero word at 36 marks a dedicated spare, whose container triple is read from
            // offsets 24, 28 and 32.
            if (b.u(36) != 0)
                containerIdLine(
                    cli, "Spare is dedicated to container: no.: %d, uid: 0x%8x, card: 0x%08x\n", b,
                    24);
            else
                cli.Print("Global Spare\n");
            break;
        }
        case 5: {
            cli.Print("A Metadata Error Event Has Occurred At ");
            cli.Print("Target: %hhd : %hhd : %hhd \n", b.byte(12), b.byte(13), b.byte(14));
            static const char* kKinds[] = {"Unknown Metadata Error Event\n",
                                           "    Metadata Read Error\n", "    Metadata CRC Error\n"};
            // The error type at offset 20 indexes kKinds for 0 to 2; other values are printed raw.
            uint32_t r = b.u(20);
            if (r <= 2)
                cli.Print("%s", kKinds[r]);
            else
                cli.Print("    Unexpected Metadata Error Type: %d\n", static_cast<int>(r));
            break;
        }
        case 6:
            cli.Print(
                "Container Medium Error on no.: %d uid: 0x%08X, card: 0x%08X, blkNum: %d, "
                "details: 0x%08x\n",
                b.i(12), b.u(16), b.u(20), b.i(24), b.u(28));
            break;
        default:
            cli.Print("Additional information not decoded\n");
    }
}

void extendedEvent(CTreskCmdCLI& cli, const Body& b) {
    cli.Print("Received Expanded Event\n");
    // Priority and group are printed both raw and as names.
    cli.Print("       Priority: %d - %s\n", b.i(0), nameOf(kPriorities, b.u(0)));
    cli.Print("     Group Type: %d - %s\n", b.i(4), nameOf(kGroups, b.u(4)));
    const uint32_t group = b.u(4), subtype = b.u(8);
    // For group 1 only subtype 3 is decoded; any other group-1 subtype falls through to "not
    // decoded".
    if (group == 1 && subtype == 3) {
        cli.Print("Online Controller Diagnostics Completed.\n");
        cli.Print("      Code: %s, SubCode: %s\n", nameOf(kDiagCodes, b.u(12)),
                  nameOf(kDiagSubCodes, b.u(16)));
    } else if (group == 2) {
        scsiEvent(cli, b, subtype);
    } else if (group == 3) {
        containerEvent(cli, b, subtype);
    } else {
        cli.Print("Additional information not decoded\n");
    }
}

void printEvent(CTreskCmdCLI& cli, uint32_t eventClass, const Body& b) {
    // Each case is a single bit value; a class word with several bits set, other than all bits,
    // matches no case and prints nothing beyond the preceding blank line.
    switch (eventClass) {
        case 0x1:
            cli.Print("Received an acknowledge event.\n");
            break;
        case 0x2:
            cli.Print("Received a close event.\n");
            break;
        case 0x4:
            cli.Print("Received a config change event.\n");
            break;
        case 0x8:
            cli.Print("Received a disk failure event.\n");
            break;
        case 0x10:
            cli.Print("Received an adapter text event.\n");
            break;
        case 0x20:
            cli.Print("Received a container change event.\n");
            containerLine(cli, b);
            break;
        case 0x40:
            cli.Print("Received a drive letter change.\n");
            containerLine(cli, b);
            break;
        case 0x80:
            cli.Print("Received a file system change event.\n");
            containerLine(cli, b);
            break;
        case 0x100:
            cli.Print("Received a container event %s (%d).\n", nameOf(kContainerEvents, b.u(12)),
                      b.i(12));
            containerLine(cli, b);
            // The device address bytes are at 24 to 26 and the card word at 28, after the
            // container code word at 12.
            cli.Print(" Device: %hhd:%hhd:%hhd, card: 0x%08X\n", b.byte(24), b.byte(25), b.byte(26),
                      b.u(28));
            break;
        case 0x200:
            cli.Print("Received a network failure event.\n");
            break;
        case 0x400:
            // Printed without a newline here and in the next case; the blank line printed before
            // the following event ends the line.
            cli.Print("Received an adapter paused event.");
            break;
        case 0x800:
            cli.Print("Received an adapter resumed event.");
            break;
        case 0x1000:
            cli.Print("Received a failover change event.\n");
            break;
        case 0x2000:
            cli.Print("Received an enclosure event (%d - %s).\n", b.i(8),
                      nameOf(kEnclosureEvents, b.u(8)));
            cli.Print("   Enclosure Processor ID: %d, Component: %d, Adapter Serial No.: %08X\n",
                      b.i(0), b.i(4), b.u(12));
            break;
        case 0x4000:
            cli.Print("Received a battery change event.\n");
            break;
        case 0x8000:
            jobProgress(cli, b);
            break;
        case 0x10000:
            cli.Print("Received a Global Cache change event.\n");
            break;
        case 0x20000:
            cli.Print("Received a container add event.\n");
            containerLine(cli, b);
            break;
        case 0x40000:
            cli.Print("Received a container delete event.\n");
            containerLine(cli, b);
            break;
        case 0x8000000:
            cli.Print(" Got Enhanced Battery Change Event\n");
            // Word 0 equal to 1 means a battery record follows at body offset 4; it is copied into
            // a zero-initialised struct before printing.
            if (b.u(0) == 1) {
                ORV_BATTERY_INFO info{};
                std::memcpy(&info, b.b + 4, sizeof info);
                PrintBatteryInfo(cli, "Battery Information Changed", info);
            } else {
                cli.Print(" Details not provided\n");
            }
            break;
        case 0x10000000:
            extendedEvent(cli, b);
            break;
        case 0xFFFFFFFF:
            cli.Print("Got all events.  This is broken. \n");
            break;
        default:
            break;
    }
}

}  // namespace

int CmdClitestEvent(CTreskCmdCLI& cli, CParamList& /*params*/) {
    // Without an open adapter the command returns 0 and polls nothing.
    if (!CheckAdapterOpen(cli)) return 0;
    // The allocation uses nothrow; if it fails the command returns 0 without printing.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kEventBufferBytes]);
    if (!buffer) return 0;
    bool seen = false;
    ORV_STATUS status;
    // Each successful poll overwrites the buffer with the next pending event; the loop stops at
    // the first status other than ORV_STS_OK.
    while ((status = OrvPollForEvent(cli.Session->Handle, kEventBufferBytes, buffer.get())) ==
           ORV_STS_OK) {
        seen = true;
        uint32_t eventClass;
        // Copied out with memcpy because the class word sits at byte 0 of a byte buffer.
        std::memcpy(&eventClass, buffer.get(), 4);
        cli.Print("\n");
        printEvent(cli, eventClass, Body{buffer.get() + kBody});
    }
    // A poll that failed is not the end of the queue: the events behind it
    // were never read.
    if (status != ORV_STS_NO_PENDING_EVENTS) return ReportApiStatus(status, cli);
    // Only a queue that was empty from the first poll prints "No Events"; any events printed
    // suppress it.
    if (!seen) cli.Print("No Events\n");
    return 1;
}

}  // namespace ubo
