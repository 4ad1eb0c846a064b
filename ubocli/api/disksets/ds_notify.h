// The short messages of the firmware's cluster service: notifications that
// a node changed a disk set, the list of sets to attach, arbitration for a
// set, the name of the host that runs the library, and the reports that tell
// every client of an adapter when a disk-set change begins and ends.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"
#include "ubocli/api/disksets/disk_sets.h"

namespace ubo {

// Notification codes: ownership is being taken (or was forced), or any
// other change.
constexpr uint32_t kDsNotifyOwnership = 1, kDsNotifyChange = 4;
constexpr int32_t kAttachListMax = 16;
// The arbitration operations.
constexpr uint32_t kDsArbitrate = 1, kDsRelease = 2, kDsKeepAlive = 3;
// The cluster events of the disk-set reports.
constexpr uint32_t kDsEventStart = 13, kDsEventFinish = 14;
constexpr uint32_t kClusterEventClass = 0x400000;
constexpr uint32_t kHostNameMax = 51;

enum DsMessageSubCommand : uint32_t {
    DSC_ATTACH_LIST = 19,
};

ORV_STATUS DS_Notify(ORVAPI_CONTEXT& context, uint32_t code);
ORV_STATUS OrvDiskSetNotify(ORV_HANDLE handle, uint32_t code);
// At most 16 sets; their stamps and creators are sent.
ORV_STATUS DS_AttachList(ORVAPI_CONTEXT& context, int32_t count, const ORV_DISKSET_ID* ids);
ORV_STATUS OrvArbitrateDiskSet(ORV_HANDLE handle, const ORV_DISKSET_ID* id);
ORV_STATUS OrvReleaseDiskSet(ORV_HANDLE handle, const ORV_DISKSET_ID* id);
// Always through the synchronous sender, without the adapter mutex.
ORV_STATUS DS_KeepAlive(ORV_HANDLE handle, const ORV_DISKSET_ID* id);
// Tells every adapter of this host the host's name: 1 sent, 0 not.
uint32_t OrvSendHostId();
uint32_t DS_BroadcastHostName(const char* name, uint32_t length);
ORV_STATUS OrvDiskSetStartEvent(ORV_HANDLE handle);
ORV_STATUS OrvDiskSetFinishEvent(ORV_HANDLE handle);

}  // namespace ubo
