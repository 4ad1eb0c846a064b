// The one-command wrappers that change or query a container on the adapter:
// structure and state, mirrors and copies, scrubs, I/O pause, snapshots and
// user flags, cache and label, spares, and the background verification.
// Each sends one container command and turns the adapter's reply code into
// a status; a wrapper that changes the configuration marks the partition
// cache stale after success.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"

namespace ubo {

enum CtOperationCommand : uint32_t {
    CT_DESTROY_CONTAINER = 17,
    CT_MOVE_CONTAINER = 21,
    CT_UNMIRROR = 24,
    CT_MIRROR_DELAY = 25,
    CT_GEN_MIRROR = 26,
    CT_GEN_MIRROR2 = 27,
    CT_SPLIT = 30,
    CT_SPLIT2 = 31,
    CT_SPLIT_BROKEN = 32,
    CT_SPLIT_BROKEN2 = 33,
    CT_ASSIGN_FAILOVER = 41,
    CT_CLEAR_FAILOVER = 42,
    CT_GET_FAILOVER_DATA = 43,
    CT_VOLUME_ADD = 44,
    CT_VOLUME_ADD2 = 45,
    CT_MIRROR_STATUS = 46,
    CT_COPY = 48,
    CT_UNLOCK_CONTAINER = 49,
    CT_LOCK_CONTAINER = 50,
    CT_MAKE_READ_ONLY = 51,
    CT_MAKE_READ_WRITE = 52,
    CT_ABORT_MIRROR_COMMAND = 54,
    CT_GET_DELAY = 58,
    CT_ZERO_CONTAINER_SPACE = 59,
    CT_SCRUB = 61,
    CT_PAUSE_IO = 65,
    CT_RELEASE_IO = 66,
    CT_SCRUB2 = 67,
    CT_PROMOTE = 71,
    CT_ADD_LEVEL = 98,
    CT_MAKE_SNAPSHOT = 104,
    CT_REMOVE_SNAPSHOT = 105,
    CT_WRITE_USER_FLAGS = 106,
    CT_READ_USER_FLAGS = 107,
    CT_GET_SNAPSHOT_INFO = 110,
    CT_CACHE_SET = 111,
    CT_CACHE_STAT = 112,
    CT_ENABLE_RAID5 = 120,
    CT_FLUSH_CACHE = 129,
    CT_READ_NAME = 130,
    CT_WRITE_NAME = 131,
    CT_TOSS_CACHE = 132,
    CT_LOCK_DRAINIO = 133,
    CT_CONTAINER_OFFLINE = 134,
    CT_SET_CACHE_SIZE = 135,
    CT_SCRUB_NOFIX = 141,
    CT_SCRUB2_NOFIX = 142,
    CT_FLUSH = 143,
    CT_RESTART_MORPH = 149,
    CT_SET_FAILOVER_OPTION = 168,
    CT_GET_FAILOVER_OPTION = 169,
    CT_VERIFY_START_STOP = 173,
    CT_COMMAND_174 = 174,
    CT_VERIFY_ACTIVE = 175,
    CT_HAS_UNCONFIGURED_SNAPSHOTS = 176,
    CT_FREE_UNCONFIGURED_SNAPSHOTS = 177,
    CT_CLEAR_FAILOVER_BY_DEVICE = 197,
    CT_SET_VERIFY_MODE = 205,
    CT_GET_VERIFY_MODE = 206,
};

// Statuses of the container operations.
constexpr ORV_STATUS ORV_STS_CONTAINER_LOCKED = 42;
constexpr ORV_STATUS ORV_STS_MOVE_FAILED = 43;
constexpr ORV_STATUS ORV_STS_DESTROY_FAILED = 44;
constexpr ORV_STATUS ORV_STS_ZERO_FAILED = 45;
constexpr ORV_STATUS ORV_STS_VOLUME_ADD_FAILED = 46;
constexpr ORV_STATUS ORV_STS_MIRROR_FAILED = 47;
constexpr ORV_STATUS ORV_STS_MIRROR_STATUS_FAILED = 48;
constexpr ORV_STATUS ORV_STS_FAILOVER_FAILED = 49;
constexpr ORV_STATUS ORV_STS_FAILOVER_DATA_FAILED = 50;
constexpr ORV_STATUS ORV_STS_UNMIRROR_FAILED = 51;
constexpr ORV_STATUS ORV_STS_SPLIT_FAILED = 54;
constexpr ORV_STATUS ORV_STS_ABORT_MIRROR_FAILED = 55;
constexpr ORV_STATUS ORV_STS_LOCK_FAILED = 56;
constexpr ORV_STATUS ORV_STS_UNLOCK_FAILED = 57;
constexpr ORV_STATUS ORV_STS_INVALID_CONTAINER = 41;
constexpr ORV_STATUS ORV_STS_VOLUME_ADD2_NOT_SECONDARY = 80;
constexpr ORV_STATUS ORV_STS_SCRUB_NOT_REDUNDANT = 96;
constexpr ORV_STATUS ORV_STS_SCRUB_BUSY = 97;
constexpr ORV_STATUS ORV_STS_SCRUB_FAILED = 98;
constexpr ORV_STATUS ORV_STS_COPY_BUSY = 101;
constexpr ORV_STATUS ORV_STS_COPY_FAILED = 102;
constexpr ORV_STATUS ORV_STS_READ_ONLY_FAILED = 104;
constexpr ORV_STATUS ORV_STS_READ_WRITE_FAILED = 105;
constexpr ORV_STATUS ORV_STS_CLEAR_FAILED = 106;
constexpr ORV_STATUS ORV_STS_PROMOTE_FAILED = 108;
constexpr ORV_STATUS ORV_STS_PAUSE_IO_FAILED = 115;
constexpr ORV_STATUS ORV_STS_RELEASE_IO_FAILED = 116;
constexpr ORV_STATUS ORV_STS_ADD_LEVEL_FAILED = 127;
constexpr ORV_STATUS ORV_STS_READ_USER_FLAGS_FAILED = 181;
constexpr ORV_STATUS ORV_STS_WRITE_USER_FLAGS_FAILED = 182;
constexpr ORV_STATUS ORV_STS_SNAPSHOT_FAILED = 183;
constexpr ORV_STATUS ORV_STS_REMOVE_SNAPSHOT_FAILED = 184;
constexpr ORV_STATUS ORV_STS_SNAPSHOT_NO_MEMORY = 190;
constexpr ORV_STATUS ORV_STS_SNAPSHOT_INFO_FAILED = 219;
constexpr ORV_STATUS ORV_STS_SNAPSHOT_BAD_CHUNK = 245;
constexpr ORV_STATUS ORV_STS_MORPH_FAILED = 323;
constexpr ORV_STATUS ORV_STS_CACHE_SET_FAILED = 321;
constexpr ORV_STATUS ORV_STS_TOSS_CACHE_FAILED = 328;
constexpr ORV_STATUS ORV_STS_CACHE_STAT_FAILED = 329;
constexpr ORV_STATUS ORV_STS_CACHE_SIZE_FAILED = 339;
constexpr ORV_STATUS ORV_STS_WRITE_NAME_FAILED = 348;
constexpr ORV_STATUS ORV_STS_READ_NAME_FAILED = 349;
constexpr ORV_STATUS ORV_STS_FLUSH_CACHE_FAILED = 352;
constexpr ORV_STATUS ORV_STS_SCRUB_NOFIX_NOT_REDUNDANT = 364;
constexpr ORV_STATUS ORV_STS_SCRUB_NOFIX_BUSY = 365;  // also: taking a container offline
constexpr ORV_STATUS ORV_STS_SCRUB_NOFIX_FAILED = 366;
constexpr ORV_STATUS ORV_STS_ENABLE_RAID5_FAILED = 404;
constexpr ORV_STATUS ORV_STS_FAILOVER_OPTION_SET_FAILED = 469;
constexpr ORV_STATUS ORV_STS_FAILOVER_OPTION_GET_FAILED = 470;
constexpr ORV_STATUS ORV_STS_SNAPSHOT_NOT_SUPPORTED = 472;
constexpr ORV_STATUS ORV_STS_VERIFY_START_FAILED = 504;
constexpr ORV_STATUS ORV_STS_VERIFY_INFO_FAILED = 520;

// The tag the adapter knows the library's splits and snapshots by.
constexpr uint32_t kCtFixedTag = 0x12346789;
constexpr uint32_t kGlobalSpare = 99, kClearSpareByDevice = 100;
constexpr uint32_t kMirrorStatusBytes = 44, kSnapshotInfoBytes = 68, kFailoverDataBytes = 260,
                   kCacheSettingsBytes = 28, kMirrorRequestBytes = 136, kSnapshotRequestBytes = 40,
                   kContainerNameBytes = 16;

uint32_t CT_DefaultTag(ORVAPI_CONTEXT& context);

// Structure and state.
void CT_DestroyContainer(ORVAPI_CONTEXT& context, uint32_t container, uint32_t forced,
                         uint32_t byUid);
void CT_MoveContainer(ORVAPI_CONTEXT& context, uint32_t container, uint32_t destination);
void CT_AddLevel(ORVAPI_CONTEXT& context, uint32_t container);
void CT_Promote(ORVAPI_CONTEXT& context, uint32_t container);
void CT_VolumeAdd(ORVAPI_CONTEXT& context, uint32_t container, uint32_t slice, uint32_t sectors);
void CT_VolumeAdd2(ORVAPI_CONTEXT& context, uint32_t container, uint32_t added);
void CT_MakeReadOnly(ORVAPI_CONTEXT& context, uint32_t container);
void CT_MakeReadWrite(ORVAPI_CONTEXT& context, uint32_t container);
void CT_LockContainer(ORVAPI_CONTEXT& context, uint32_t container);
void CT_UnlockContainer(ORVAPI_CONTEXT& context, uint32_t container);
// Zeroes the start of the container (the adapter's first 64 sectors).
void CT_ZeroContainerSpace(ORVAPI_CONTEXT& context, uint32_t container, bool notify);
// Zeroes the whole container.
void CT_ClearContainer(ORVAPI_CONTEXT& context, uint32_t container);
// 1, or 404 (returned).
ORV_STATUS CT_EnableRaid5(ORVAPI_CONTEXT& context, uint32_t container, uint32_t uid);
void CT_LockDrainIo(ORVAPI_CONTEXT& context, uint32_t container);
void CT_ContainerOffline(ORVAPI_CONTEXT& context, uint32_t container);
void CT_Flush(ORVAPI_CONTEXT& context, uint32_t container);
void CT_RestartMorph(ORVAPI_CONTEXT& context, uint32_t container);
// The status a reconfiguration reply other than 253 stands for.
ORV_STATUS CT_MorphReplyStatus(uint32_t reply);

// Mirrors and copies.
void CT_GenMirror(ORVAPI_CONTEXT& context, uint32_t container, uint32_t second);
// `request` is the 136-byte mirror request: 16-bit container, 16-bit member
// count, then one slice per member.
void CT_GenMirror2(ORVAPI_CONTEXT& context, const void* request136);
void CT_Unmirror(ORVAPI_CONTEXT& context, uint32_t container);
void CT_Split(ORVAPI_CONTEXT& context, uint32_t mirror, uint32_t second);
void CT_Split2(ORVAPI_CONTEXT& context, uint32_t mirror, uint32_t second);
void CT_SplitBroken(ORVAPI_CONTEXT& context, uint32_t mirror);
void CT_SplitBroken2(ORVAPI_CONTEXT& context, uint32_t mirror);
void CT_MirrorDelay(ORVAPI_CONTEXT& context, uint32_t container, uint32_t delay);
void CT_GetDelay(ORVAPI_CONTEXT& context, uint32_t container, uint32_t* delay);
void CT_MirrorStatus(ORVAPI_CONTEXT& context, uint32_t container, void* status44);
// The adapter's reply code (24) on success.
uint32_t CT_Copy(ORVAPI_CONTEXT& context, uint32_t p1, uint32_t p2);
// The adapter's reply code (146 or 147) on success.
uint32_t CT_AbortMirrorCommand(ORVAPI_CONTEXT& context, uint32_t container);

// Scrubs: with repair, and only reporting.
void CT_Scrub(ORVAPI_CONTEXT& context, uint32_t container);
void CT_Scrub2(ORVAPI_CONTEXT& context, uint32_t container);
void CT_ScrubNoFix(ORVAPI_CONTEXT& context, uint32_t container);
void CT_Scrub2NoFix(ORVAPI_CONTEXT& context, uint32_t container);

// I/O pause.
void CT_PauseIo(ORVAPI_CONTEXT& context, uint32_t p1, uint32_t p2, uint32_t p3);
void CT_ReleaseIo(ORVAPI_CONTEXT& context);

// Snapshots and user flags.
void CT_MakeSnapshot(ORVAPI_CONTEXT& context, uint32_t source, uint32_t snapshot,
                     uint32_t freeNumber, uint32_t options, uint32_t chunkSectors, uint32_t tag);
void CT_RemoveSnapshot(ORVAPI_CONTEXT& context, uint32_t snapshot);
void CT_GetSnapshotInfo(ORVAPI_CONTEXT& context, uint32_t snapshot, void* info68);
uint16_t CT_ReadUserFlags(ORVAPI_CONTEXT& context, uint32_t container);
void CT_WriteUserFlags(ORVAPI_CONTEXT& context, uint32_t container, uint16_t flags);
void CT_SetUserFlag2(ORVAPI_CONTEXT& context, uint32_t container);
void CT_SetUserFlag4(ORVAPI_CONTEXT& context, uint32_t container);
void CT_HasUnconfiguredSnapshots(ORVAPI_CONTEXT& context, uint32_t* answer);
void CT_FreeUnconfiguredSnapshots(ORVAPI_CONTEXT& context);
// 1 (reply 335) or 0 (reply 336).
uint32_t CT_SendCommand174(ORVAPI_CONTEXT& context, uint32_t word);

// Cache and label: failures are returned.
ORV_STATUS CT_SetCacheSize(ORVAPI_CONTEXT& context, uint32_t p1, uint32_t p2);
ORV_STATUS CT_CacheSet(ORVAPI_CONTEXT& context, const void* settings28);
ORV_STATUS CT_CacheStat(ORVAPI_CONTEXT& context, uint32_t selector, void* out, uint32_t length);
ORV_STATUS CT_FlushCache(ORVAPI_CONTEXT& context, uint32_t container);
ORV_STATUS CT_TossCache(ORVAPI_CONTEXT& context, uint32_t container, uint32_t* word);
ORV_STATUS CT_WriteName(ORVAPI_CONTEXT& context, uint32_t container, const void* name16);
ORV_STATUS CT_ReadName(ORVAPI_CONTEXT& context, uint32_t container, void* name16);

// Spares: `target` a container (its dedicated spare), 99 (a global spare)
// or, for the clear, 100 (the spare named by the device alone).
void CT_AssignFailover(ORVAPI_CONTEXT& context, uint32_t target, uint32_t cookie);
void CT_ClearFailover(ORVAPI_CONTEXT& context, uint32_t target, uint32_t cookie);
void CT_GetFailoverData(ORVAPI_CONTEXT& context, uint32_t target, void* data260);
void CT_SetFailoverOption(ORVAPI_CONTEXT& context, uint32_t option);
void CT_GetFailoverOption(ORVAPI_CONTEXT& context, uint32_t* option);

// The adapter's background verification of all containers.
void CT_StartStopContainerVerify(ORVAPI_CONTEXT& context, uint32_t start);
uint32_t CT_IsContainerVerifyActive(ORVAPI_CONTEXT& context);
void CT_SetContainerVerifyMode(ORVAPI_CONTEXT& context, uint32_t mode);
uint32_t CT_GetContainerVerifyMode(ORVAPI_CONTEXT& context);
// True when the verification runs and its task was found; its 56-byte
// details in `details`.
bool CT_FindContainerVerifyTask(ORVAPI_CONTEXT& context, void* details56);

}  // namespace ubo
