// Name tables of the FIB and container commands, as the debug log prints them.
#include <cstdint>
#include <iterator>

#include "ubocli/os/debug_texts.h"

namespace ubo {

namespace {

// One code-to-name pair. Both tables list codes in ascending order with no duplicates, but lookup
// scans linearly and does not depend on the order. Codes absent from a table have no name: 106,
// 705 and 706 in the FIB table, and 5, 124 and 173 to 177 in the container table.
struct NameRow {
    // Signed, matching both the int32_t code that CtCommandName receives and the masked FIB
    // command that FibCommandText casts to int32_t.
    int32_t code;
    // Always a string literal, so a returned name stays valid for the whole run and the caller
    // must never free it.
    const char* name;
};

// clang-format off
// The FIB commands (706, RequestSupplementAdapterInfo, is sent but has no
// name here: the dump shows it as unknown).
constexpr NameRow kFibCommands[] = {
    {1, "TestCommandResponse"}, {2, "TestAdapterCommand"}, {100, "LastTestCommand"},
    {101, "ReinitHostNormCommandQueue"}, {102, "ReinitHostHighCommandQueue"}, {103, "ReinitHostHighRespQueue"},
    {104, "ReinitHostNormRespQueue"}, {105, "ReinitAdapNormCommandQueue"}, {107, "ReinitAdapHighCommandQueue"},
    {108, "ReinitAdapHighRespQueue"}, {109, "ReinitAdapNormRespQueue"}, {110, "InterfaceShutdown"},
    {120, "DmaCommandFib"}, {121, "StartProfile"}, {122, "TermProfile"},
    {123, "SpeedTest"}, {124, "TakeABreakPt"}, {125, "RequestPerfData"},
    {126, "SetInterruptDefTimer"}, {127, "SetInterruptDefCount"}, {128, "GetInterruptDefStatus"},
    {129, "LastCommCommand"}, {300, "NuFileSystem"}, {301, "UFS"},
    {302, "HostFileSystem"}, {303, "LastFileSystemCommand"}, {500, "ContainerCommand"},
    {550, "ClusterCommand"}, {600, "ScsiPortCommand"}, {700, "AifRequest"},
    {701, "CheckRevision"}, {702, "OrvHostShutdown"}, {703, "RequestAdapterInfo"},
    {704, "IsAdapterPaused"}, {707, "LastMiscCommand"},
};

// The container commands, by the code in data word 1 of a container FIB.
constexpr NameRow kCtCommands[] = {
    {0, "Null"}, {1, "GET_SLICE_COUNT"}, {2, "GET_PARTITION_COUNT"}, {3, "GET_PARTITION_INFO"},
    {4, "GET_CONTAINER_COUNT"}, {6, "WRITE_MBR"}, {7, "WRITE_PARTITION"}, {8, "UPDATE_PARTITION"},
    {9, "UNLOAD_CONTAINER"}, {10, "CONFIG_SINGLE_PRIMARY"}, {11, "READ_CONFIG_AGE"}, {12, "WRITE_CONFIG_AGE"},
    {13, "READ_SERIAL_NUMBER"}, {14, "ZERO_PAR_ENTRY"}, {15, "READ_MBR"}, {16, "READ_PARTITION"},
    {17, "DESTROY_CONTAINER"}, {18, "DESTROY2_CONTAINER"}, {19, "SLICE_SIZE"}, {20, "CHECK_CONFLICTS"},
    {21, "MOVE_CONTAINER"}, {22, "READ_LAST_DRIVE"}, {23, "WRITE_LAST_DRIVE"}, {24, "UNMIRROR"},
    {25, "MIRROR_DELAY"}, {26, "GEN_MIRROR"}, {27, "GEN_MIRROR2"}, {28, "TEST_CONTAINER"},
    {29, "MOVE2"}, {30, "SPLIT"}, {31, "SPLIT2"}, {32, "SPLIT_BROKEN"},
    {33, "SPLIT_BROKEN2"}, {34, "RECONFIG"}, {35, "BREAK2"}, {36, "BREAK"},
    {37, "MERGE2"}, {38, "MERGE"}, {39, "FORCE_ERROR"}, {40, "CLEAR_ERROR"},
    {41, "ASSIGN_FAILOVER"}, {42, "CLEAR_FAILOVER"}, {43, "GET_FAILOVER_DATA"}, {44, "VOLUME_ADD"},
    {45, "VOLUME_ADD2"}, {46, "MIRROR_STATUS"}, {47, "COPY_STATUS"}, {48, "COPY"},
    {49, "UNLOCK_CONTAINER"}, {50, "LOCK_CONTAINER"}, {51, "MAKE_READ_ONLY"}, {52, "MAKE_READ_WRITE"},
    {53, "CLEAN_DEAD"}, {54, "ABORT_MIRROR_COMMAND"}, {55, "SET"}, {56, "GET"},
    {57, "GET_NVLOG_ENTRY"}, {58, "GET_DELAY"}, {59, "ZERO_CONTAINER_SPACE"}, {60, "GET_ZERO_STATUS"},
    {61, "SCRUB"}, {62, "GET_SCRUB_STATUS"}, {63, "GET_SLICE_INFO"}, {64, "GET_SCSI_METHOD"},
    {65, "PAUSE_IO"}, {66, "RELEASE_IO"}, {67, "SCRUB2"}, {68, "MCHECK"},
    {69, "CORRUPT"}, {70, "GET_TASK_COUNT"}, {71, "PROMOTE"}, {72, "SET_DEAD"},
    {73, "CONTAINER_OPTIONS"}, {74, "GET_NV_PARAM"}, {75, "GET_PARAM"}, {76, "NV_PARAM_SIZE"},
    {77, "COMMON_PARAM_SIZE"}, {78, "PLATFORM_PARAM_SIZE"}, {79, "SET_NV_PARAM"}, {80, "ABORT_SCRUB"},
    {81, "GET_SCRUB_ERROR"}, {82, "LABEL_CONTAINER"}, {83, "CONTINUE_DATA"}, {84, "STOP_DATA"},
    {85, "GET_PARTITION_TABLE"}, {86, "GET_DISK_PARTITIONS"}, {87, "GET_MISC_STATUS"}, {88, "GET_CONTAINER_PERF_INFO"},
    {89, "GET_TIME"}, {90, "READ_DATA"}, {91, "CTR"}, {92, "CTL"},
    {93, "DRAINIO"}, {94, "RELEASEIO"}, {95, "GET_NVRAM"}, {96, "GET_MEMORY"},
    {97, "PRINT_CT_LOG"}, {98, "ADD_LEVEL"}, {99, "NV_ZERO"}, {100, "READ_SIGNATURE"},
    {101, "THROTTLE_ON"}, {102, "THROTTLE_OFF"}, {103, "GET_THROTTLE_STATS"}, {104, "MAKE_SNAPSHOT"},
    {105, "REMOVE_SNAPSHOT"}, {106, "WRITE_USER_FLAGS"}, {107, "READ_USER_FLAGS"}, {108, "MONITOR"},
    {109, "GEN_MORPH"}, {110, "GET_SNAPSHOT_INFO"}, {111, "CACHE_SET"}, {112, "CACHE_STAT"},
    {113, "TRACE_START"}, {114, "TRACE_STOP"}, {115, "TRACE_ENABLE"}, {116, "TRACE_DISABLE"},
    {117, "FORCE_CORE_DUMP"}, {118, "SET_SERIAL_NUMBER"}, {119, "RESET_SERIAL_NUMBER"}, {120, "ENABLE_RAID5"},
    {121, "CLEAR_VALID_DUMP_FLAG"}, {122, "GET_MEM_STATS"}, {123, "GET_CORE_SIZE"}, {125, "STOP_DUMPS"},
    {126, "PANIC_ON_TAKE_A_BREAK"}, {127, "GET_CACHE_STATS"}, {128, "MOVE_PARTITION"}, {129, "FLUSH_CACHE"},
    {130, "READ_NAME"}, {131, "WRITE_NAME"}, {132, "TOSS_CACHE"}, {133, "LOCK_DRAINIO"},
    {134, "CONTAINER_OFFLINE"}, {135, "SET_CACHE_SIZE"}, {136, "CLEAN_SHUTDOWN_STATUS"}, {137, "CLEAR_DISKLOG_ON_DISK"},
    {138, "CLEAR_ALL_DISKLOG"}, {139, "CACHE_FAVOR"}, {140, "READ_PASSTHRU_MBR"}, {141, "SCRUB_NOFIX"},
    {142, "SCRUB2_NOFIX"}, {143, "FLUSH"}, {144, "REBUILD"}, {145, "FLUSH_CONTAINER"},
    {146, "RESTART"}, {147, "GET_CONFIG_STATUS"}, {148, "TRACE_FLAG"}, {149, "RESTART_MORPH"},
    {150, "GET_TRACE_INFO"}, {151, "GET_TRACE_ITEM"}, {152, "COMMIT_CONFIG"}, {153, "CONTAINER_EXISTS"},
    {154, "GET_SLICE_FROM_DEVT"}, {155, "OPEN_READ_WRITE"}, {156, "WRITE_MEMORY_BLOCK"}, {157, "GET_CACHE_PARAMS"},
    {158, "CRAZY_CACHE"}, {159, "GET_PROFILE_STRUCT"}, {160, "SET_IO_TRACE_FLAG"}, {161, "GET_IO_TRACE_STRUCT"},
    {162, "CID_TO_64BITS_UID"}, {163, "64BITS_UID_TO_CID"}, {164, "PAR_TO_64BITS_UID"}, {165, "CID_TO_32BITS_UID"},
    {166, "32BITS_UID_TO_CID"}, {167, "PAR_TO_32BITS_UID"}, {168, "SET_FAILOVER_OPTION"}, {169, "GET_FAILOVER_OPTION"},
    {170, "STRIPE_ADD2"}, {171, "CREATE_VOLUME_SET"}, {172, "CREATE_STRIPE_SET"}, {178, "GET_CONTAINER_INFO"},
    {179, "CREATE_CONTAINER"}, {212, "LAST_COMMAND"},
};
// clang-format on

const char* lookup(const NameRow* begin, const NameRow* end, int32_t code) {
    // Scans [begin, end) and returns the first row whose code is equal. The FIB table has 35 rows
    // and the container table 174, so a miss costs a full pass over the table.
    for (const NameRow* r = begin; r != end; ++r)
        if (r->code == code) return r->name;
    // Returns nullptr rather than a text, so each caller chooses its own fallback. FibCommandText
    // substitutes a fixed string, and CtCommandName hands the null on.
    return nullptr;
}

}  // namespace

// Only the low 16 bits of the command select the name; higher bits are ignored. Example:
// 0x000101F4 masks to 0x01F4, which is 500 and prints ContainerCommand. Example: 706 masks to
// itself but has no row, so it prints "unknown FIB_COMMAND".
const char* FibCommandText(uint32_t command) {
    const char* n = lookup(std::begin(kFibCommands), std::end(kFibCommands),
                           static_cast<int32_t>(command & 0xFFFF));
    return n ? n : "unknown FIB_COMMAND";
}

// Returns nullptr for a code with no row, such as 5, 124 or any negative code. FibDetailText tests
// for that and formats the number itself, so a caller must check the result before printing it.
const char* CtCommandName(int32_t code) {
    return lookup(std::begin(kCtCommands), std::end(kCtCommands), code);
}

}  // namespace ubo
