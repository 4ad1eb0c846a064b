// What the container information record learns from below a container's
// own members: the drive a missing member had (the adapter's PPI table
// remembers it), and, for a stripe of mirrors or of RAID-5 sets, whether a
// member needs attention or has lost its redundancy.
#include <algorithm>
#include <vector>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/dev_cookie.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/engine/container_info_build.h"
#include "ubocli/api/engine/ct_devices.h"

namespace ubo::cinfo {

namespace {

// The adapter's PPI entries, reloaded first when the adapter's table has
// moved on since the context's copy was made.
std::vector<PpiEntry> currentPpi(ORVAPI_CONTEXT& c) {
    uint32_t header[kPpiHeaderWords] = {};
    CT_GetPpiInfo(c, header);
    if (c.ppiTable == nullptr || c.ppiTable->header[kPpiAgeWord] != header[kPpiAgeWord])
        CT_RefreshPpiTable(c);
    if (c.ppiTable == nullptr) return {};
    CAutoMutex lock(c.ppiTable->mutex());
    return c.ppiTable->valid ? c.ppiTable->entries : std::vector<PpiEntry>{};
}

constexpr uint32_t kAttentionBit = 0x80;

}  // namespace

// The container's PPI entry (its UID) opens a group with one entry per
// member drive, level by level: the member's entry lies its place past it.
void AddressFromPpi(ORVAPI_CONTEXT& c, const Partition& ref, uint32_t position,
                    ORV_DEVICE_ID& device) {
    const std::vector<PpiEntry> ppi = currentPpi(c);
    const uint32_t uid = rd32(ref.raw, kPUid);
    for (size_t k = 0; k < ppi.size(); ++k) {
        if (ppi[k].uid != uid) continue;
        ApiDbgPrint("OrvGetMostContainerInfo2: Found match in PPI Table for uid 0x%08x\n", uid);
        const uint64_t at =
            uint64_t{rd16(ref.raw, kPLocation1)} * rd16(ref.raw, kPLocation3) + position + k + 1;
        if (at >= ppi.size() || ppi[at].cookie == kNoDevCookie) return;
        const uint16_t cookie = ppi[at].cookie;
        device.bus = static_cast<uint8_t>(BusFromDevCookie(cookie));
        device.target = static_cast<uint8_t>(TargetFromDevCookie(cookie));
        device.lun = static_cast<uint8_t>(LunFromDevCookie(cookie));
        ApiDbgPrint("OrvGetMostContainerInfo2: Missing Drive %hhd:%hhd:%hhd\n", device.bus,
                    device.target, device.lun);
        return;
    }
}

void CheckStripeMembers(ORVAPI_CONTEXT& c, const uint8_t* rec, uint32_t slots, bool ofMirrors,
                        ORV_CONTAINER_HEAD& r) {
    for (uint32_t i = 0; i < slots; ++i) {
        const uint32_t pid = rd32(rec, kMemberIds + 4 * i);
        if (pid == 0) {
            r.unprotected |= ofMirrors;
            continue;
        }
        const Partition p = readPartition(c, pid);
        uint8_t sub[kContainerInfoBytes];
        uint32_t engine = 0;
        if (!p.isContainer() ||
            CT_GetContainerInfo(c, static_cast<uint32_t>(p.drive()), sub, &engine) == 0) {
            r.unprotected |= ofMirrors;
            continue;
        }
        if (engine != kEngMirror) r.unprotected |= ofMirrors;
        const uint32_t count = std::min(rd32(sub, kSlots), kMaxSlots);
        for (uint32_t j = 0; j < count; ++j) {
            const uint32_t leafId = rd32(sub, kMemberIds + 4 * j);
            if (leafId == 0) {
                r.unprotected |= ofMirrors;
                continue;
            }
            const Partition leaf = readPartition(c, leafId);
            if (((rd32(leaf.raw, kPState) | leaf.flags()) & kAttentionBit) != 0)
                r.needsAttention = 1;
            if (leaf.drive() == -1 || leaf.flags() != 0) r.unprotected |= ofMirrors;
        }
    }
}

}  // namespace ubo::cinfo
