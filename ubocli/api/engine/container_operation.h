// The one entry for the actions on an existing container: lock and unlock,
// read-only and read-write, I/O delay, clear, promote, delete, move, add
// level, user flags, scrubs, label, restart of an interrupted
// reconfiguration and restoring a RAID-5 set. Each action checks the
// container's state first, then sends its container commands and keeps the
// host's view of the container in step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubo {

enum ContainerOperation : uint32_t {
    kCtrLock = 0,
    kCtrUnlock = 1,
    kCtrMakeReadOnly = 2,
    kCtrMakeReadWrite = 3,
    kCtrSetIoDelay = 4,
    kCtrClearUnused = 5,  // refuses a container the host uses
    kCtrClearAny = 6,
    kCtrClear = 7,
    kCtrClear8 = 8,
    kCtrPromote = 9,
    kCtrDelete = 10,
    kCtrDelete11 = 11,
    kCtrDeleteOnDevice = 12,
    kCtrForcedDelete = 13,
    kCtrMove = 14,
    kCtrOp15 = 15,
    kCtrOp16 = 16,
    kCtrOp17 = 17,
    kCtrAddLevel = 18,
    kCtrSetUserFlags = 19,
    kCtrClearUserFlags = 20,
    kCtrScrub = 21,
    kCtrSetLabel = 22,
    kCtrScrubNoFix = 23,
    kCtrRestartMorph = 25,
    kCtrRestoreRaid5 = 26,
    kCtrOp27 = 27,
    kCtrOp28 = 28,
    kCtrClearWhole = 29,
};

constexpr ORV_STATUS ORV_STS_NUMBER_IN_USE = 23;           // move destination taken
constexpr ORV_STATUS ORV_STS_CONTAINER_IN_USE = 93;        // the host uses it
constexpr ORV_STATUS ORV_STS_DELAY_TOO_LONG = 226;         // more than 100
constexpr ORV_STATUS ORV_STS_IS_FTDISK = 315;              // part of a host fault-tolerant set
constexpr ORV_STATUS ORV_STS_RECONFIG_PARTNER = 402;       // delete the reconfiguration instead
constexpr ORV_STATUS ORV_STS_SCRUB_DEAD_PARTITIONS = 526;  // scrub of a container with dead members
constexpr uint32_t kMostIoDelay = 100;
constexpr uint32_t kIoDelayReportClass = 0x200000;
constexpr uint32_t kPartitionsDeletedReportClass = 0x40000;

// Container usage codes of the host's file systems.
enum ContainerUsageCode : uint32_t {
    ORV_CU_NOT_AVAILABLE = 3,
    ORV_CU_UNKNOWN = 4,
    ORV_CU_NTFS = 7,
    ORV_CU_FAT = 8,
    ORV_CU_HPFS = 9,
    ORV_CU_NETWARE = 11,
};

// The number and UID words of a container id.
inline uint32_t GetContainerNumber(const ORV_CONTAINER_ID& id) {
    return id.number;
}
inline uint32_t GetContainerUid(const ORV_CONTAINER_ID& id) {
    return id.uid;
}
// Whether the container lies on a channel shared with a cluster partner.
bool IsContainerOnSharedChannel(ORVAPI_CONTEXT& context, const ORV_CONTAINER_ID& id);
// The partner's view of the adapter inside a local context.
bool IsPartnerContext(const ORVAPI_CONTEXT& context);
// Whether the container passes the rules of `mask`, without throwing.
bool ContainerStateHolds(ORVAPI_CONTEXT& context, uint32_t number, uint64_t mask);
// Whether the host uses the container (a file system, or the disk open).
bool IsContainerUsageInUse(uint32_t usage);

// `parameter`: the delay (4, 32 bits), the destination id (14, 15), the
// flag mask (19, 20, 16 bits) or the 16-byte label (22).
ORV_STATUS OrvContainer(ORV_HANDLE handle, const ORV_CONTAINER_ID* id, uint32_t operation,
                        const void* parameter);
// What the last OrvContainer of this thread did although it answers a
// failure, as a line for the user (a container deleted whose member kept
// its metadata: "Deleted; metadata not wiped on: 0:1"); empty when it did
// nothing of the kind. A failure is thus never taken for a change that was
// not made.
const std::string& OrvContainerNote();
// Set by the back end that made such a change.
void SetContainerNote(const std::string& text);

// The member containers of `number` that exist, then `number` itself,
// appended to `out`; the count appended.
uint32_t ListMemberContainers(ORVAPI_CONTEXT& context, uint32_t number, std::vector<uint32_t>& out);
// Reads the container's record (its failure is thrown); with `stop`, stops
// the format and snapshot tasks of the container and its related
// containers and waits for each to end.
void StopContainerTasks(ORVAPI_CONTEXT& context, uint32_t number, bool stop);
// Operations 10 to 13 on a context that passed the entry's prologue.
void DeleteContainer(ORVAPI_CONTEXT& context, const ORV_CONTAINER_ID& id, uint32_t operation);

}  // namespace ubo
