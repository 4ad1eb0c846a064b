/*
 * Reads disk sets from the firmware. Each request is a fixed-size byte record with fields at fixed
 * offsets, which DS_SendReceiveFIB sends and fills with the reply in the same buffer; the reply is
 * then decoded into ORV_DISKSET_INFO or ID lists. The DS_* readers work on a context, and the
 * public Orv* wrappers run them inside ApiFrame with the read-only gate. Listing more than 16 sets
 * needs a page-aligned host buffer mapped for the firmware. The enumerators feed a caller's
 * callback one item at a time and stop as soon as it returns anything but 1.
 */
#include "ubocli/api/disksets/disk_sets.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/disksets/cluster_identity.h"
#include "ubocli/api/disksets/ds_transport.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/os/os_seam.h"
#include "ubocli/os/raw_scsi.h"

namespace ubo {

namespace {

constexpr uint32_t kDscListMembers = 15;
// The disk-set record inside the replies.
constexpr size_t kStamp = 0, kCreator = 8, kLabel = 16, kState = 52, kOwner = 56, kCreated = 64,
                 kAttributes = 72;
// fillCommon maps these to shared 1 (shared bit), 2 (private bit) or 3 (neither).
constexpr uint32_t kStateShared = 0x04, kStatePrivate = 0x08, kStateAttached = 0x20;
constexpr uint32_t kInfoReplyBytes = 384, kInfoMemberCount = 116;
// Device query: 140 bytes that begin with the disk-set record at the offsets above, followed by
// the cookie, a flag and the shared indicator.
constexpr uint32_t kQueryBytes = 140, kQueryCookie = 120, kQueryFlag = 128, kQueryIndicator = 132;
// List reply: up to 16 stamps from offset 8 and 16 creators from 136 (8 + 16 × 8), with the count
// at 264 (136 + 16 × 8).
constexpr uint32_t kListBytes = 284, kListStamps = 8, kListCreators = 136, kListCount = 264,
                   kListWord1 = 268, kListWord2 = 272, kListAddress = 276, kListSize = 280;
constexpr uint32_t kListInline = 16, kHostBufferBytes = 4096;
// Member list: the set ID fills the 16 bytes from 8, the count is at 24, then 32-bit cookies start
// at 28, leaving room for (284 − 28) / 4 = 64 before word1.
constexpr uint32_t kMembersBytes = 292, kMembersId = 8, kMembersCount = 24, kMembers = 28,
                   kMembersWord1 = 284, kMembersWord2 = 288;

// Reads and writes go through memcpy, so offsets need no alignment; values keep host byte order.
uint32_t rd32(const uint8_t* p, size_t off) {
    uint32_t v;
    std::memcpy(&v, p + off, 4);
    return v;
}
uint64_t rd64(const uint8_t* p, size_t off) {
    uint64_t v;
    std::memcpy(&v, p + off, 8);
    return v;
}
void wr32(uint8_t* p, size_t off, uint32_t v) {
    std::memcpy(p + off, &v, 4);
}

// The fields a reply's disk-set record gives every API record.
void fillCommon(const uint8_t* r, ORV_DISKSET_INFO* info) {
    info->stamp = rd64(r, kStamp);
    info->creator = rd64(r, kCreator);
    std::memcpy(info->label, r + kLabel, kLabelBytes);
    info->owner = rd64(r, kOwner);
    uint32_t attributes = rd32(r, kAttributes);
    // Attribute bit 0 is the spare pool and bit 1 is OS managed.
    info->sparePool = attributes & 1;
    info->osManaged = (attributes >> 1) & 1;
    uint32_t state = rd32(r, kState);
    info->shared = (state & kStateShared) ? 1 : (state & kStatePrivate) ? 2 : 3;
}

}  // namespace

// info is zeroed first, so a failure, or a set without the shared state bit, leaves it all zero.
// The latter still returns OK, and OrvEnumDiskSets skips such entries by their zero stamp.
ORV_STATUS DS_GetDiskSetInfoById(ORVAPI_CONTEXT& context, const ORV_DISKSET_ID* id,
                                 ORV_DISKSET_INFO* info) {
    std::memset(info, 0, sizeof *info);
    if (context.kind == kContextRemote) return ORV_STS_NOT_IMPLEMENTED;
    if (id == nullptr) return ORV_STS_BAD_PARAMETER;
    uint8_t r[kInfoReplyBytes] = {};
    std::memcpy(r, id, 16);
    ORV_STATUS st = DS_SendReceiveFIB(context, DSC_READ_BY_ID, r, sizeof r, r, sizeof r);
    if (st != ORV_STS_OK) return st;
    uint32_t state = rd32(r, kState);
    if ((state & kStateShared) == 0) return ORV_STS_OK;
    fillCommon(r, info);
    info->memberCount = rd32(r, kInfoMemberCount);
    // attached is 2 when the set is owned here with the attached bit set, 0 when the partner owns
    // it and more than one adapter is listed, and 1 otherwise.
    if (info->owner == DS_GetLocalHostId(context.handle))
        info->attached = (state & kStateAttached) ? 2 : 1;
    else if (context.adapterListCount > 1 && info->owner == DS_GetPartnerHostId(context.handle, 1))
        info->attached = 0;  // the partner's own record cannot be asked for here
    else
        info->attached = 1;
    DsDate d = DS_DecodeStamp(rd32(r, kCreated), rd32(r, kCreated + 4));
    uint16_t created[8] = {d.year, d.month, d.day, d.hour, d.minute, d.second, 0, 0};
    std::memcpy(info->created, created, sizeof created);
    return ORV_STS_OK;
}

ORV_STATUS OrvGetDiskSetInfoById(ORV_HANDLE handle, const ORV_DISKSET_ID* id,
                                 ORV_DISKSET_INFO* info) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr,
                    [&](ORVAPI_CONTEXT& c) { return DS_GetDiskSetInfoById(c, id, info); });
}

// The cookie and flag go into the caller's 140-byte buffer, which the reply then overwrites.
ORV_STATUS DS_ReadDiskSetOfDevice(ORVAPI_CONTEXT& context, uint32_t cookie, uint8_t* query140) {
    wr32(query140, kQueryCookie, cookie);
    wr32(query140, kQueryFlag, 1);
    return DS_SendReceiveFIB(context, DSC_READ_BY_DEVICE, query140, kQueryBytes, query140,
                             kQueryBytes);
}

ORV_STATUS DS_GetDiskSetInfo(ORVAPI_CONTEXT& context, uint32_t cookie, ORV_DISKSET_INFO* info,
                             uint32_t* sharedIndicator) {
    uint8_t q[kQueryBytes] = {};
    ORV_STATUS st = DS_ReadDiskSetOfDevice(context, cookie, q);
    if (sharedIndicator) *sharedIndicator = rd32(q, kQueryIndicator);
    std::memset(info, 0, sizeof *info);
    uint32_t state = rd32(q, kState);
    // A device on a private set gives DISK_NOT_OWNED. On this path attached is 1 and the rest of
    // info stays zero.
    if (st != ORV_STS_OK || (state & kStatePrivate) != 0) {
        info->attached = 1;
        return (state & kStatePrivate) != 0 ? ORV_STS_DISK_NOT_OWNED : st;
    }
    fillCommon(q, info);
    info->memberCount = 0;
    info->attached =
        (state & kStateAttached) != 0 && info->owner == DS_GetLocalHostId(context.handle) ? 2 : 1;
    return ORV_STS_OK;
}

ORV_STATUS OrvGetDiskSetInfo(ORV_HANDLE handle, uint32_t cookie, ORV_DISKSET_INFO* info,
                             uint32_t* sharedIndicator) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) {
        return DS_GetDiskSetInfo(c, cookie, info, sharedIndicator);
    });
}

// Fills list with the set IDs, or only counts them when list is null, up to kDiskSetListMax.
ORV_STATUS DS_ListDiskSets(ORVAPI_CONTEXT& context, ORV_DISKSET_ID* list, int32_t* count) {
    *count = 0;
    std::unique_ptr<uint8_t, decltype(&std::free)> raw(
        static_cast<uint8_t*>(std::calloc(2, kHostBufferBytes)), &std::free);
    if (!raw) return ORV_STS_OUT_OF_MEMORY;
    auto at = reinterpret_cast<uintptr_t>(raw.get());
    // Two pages are allocated so that one whole aligned 4096-byte page fits inside. For an address
    // with remainder 100 the host buffer starts 3996 bytes in; with remainder 0 the outer modulo
    // keeps the offset at 0.
    uint8_t* host = raw.get() + ((kHostBufferBytes - at % kHostBufferBytes) % kHostBufferBytes);
    uint8_t rec[kListBytes] = {};
    wr32(rec, kListWord1, 1);
    wr32(rec, kListWord2, 1);
    uint32_t address = sys::os().mapHostBuffer(host, kHostBufferBytes);
    wr32(rec, kListAddress, address);
    wr32(rec, kListSize, kHostBufferBytes);
    ORV_STATUS st = DS_SendReceiveFIB(context, DSC_LIST, rec, sizeof rec, rec, sizeof rec);
    // The mapping ends once the reply is in, but the memory stays allocated until raw goes out of
    // scope, so it can still be read below.
    sys::os().unmapHostBuffer(address);
    if (st != ORV_STS_OK) return st;
    uint32_t n = rd32(rec, kListCount);
    // The list keeps at most 64 sets; a firmware count beyond what the host
    // buffer can hold is read only as far as the buffer goes.
    uint32_t listed = n < kDiskSetListMax ? n : kDiskSetListMax;
    uint32_t filled = 0;
    for (; filled < listed; ++filled) {
        uint64_t stamp, creator;
        // Up to 16 sets arrive inside the record; more arrive in the host buffer, all stamps first
        // and then all creators.
        if (n <= kListInline) {
            stamp = rd64(rec, kListStamps + 8 * filled);
            creator = rd64(rec, kListCreators + 8 * filled);
        } else {
            // All stamps, then all creators: a pair whose creator lies past
            // the buffer (more than 256 pairs) is not there.
            size_t creatorAt = 8 * size_t{n} + 8 * size_t{filled};
            // Example: with n = 500 the creators start at 4000, so indices 0 to 11 are read and
            // the loop stops at 12, where 4096 + 8 > 4096.
            if (creatorAt + 8 > kHostBufferBytes) break;
            stamp = rd64(host, 8 * size_t{filled});
            creator = rd64(host, creatorAt);
        }
        if (list != nullptr) {
            list[filled].stamp = stamp;
            list[filled].creator = creator;
        }
    }
    *count = static_cast<int32_t>(filled);
    return ORV_STS_OK;
}

// A failed list and a missing set both give NO_DISK_SETS.
ORV_STATUS DS_DiskSetExists(ORVAPI_CONTEXT& context, const ORV_DISKSET_ID* id) {
    ORV_DISKSET_ID list[kDiskSetListMax] = {};
    int32_t n = 0;
    if (id == nullptr || DS_ListDiskSets(context, list, &n) != ORV_STS_OK)
        return ORV_STS_NO_DISK_SETS;
    for (int32_t i = 0; i < n; ++i)
        if (list[i].stamp == id->stamp && list[i].creator == id->creator) return ORV_STS_OK;
    return ORV_STS_NO_DISK_SETS;
}

ORV_STATUS OrvDiskSetExists(ORV_HANDLE handle, const ORV_DISKSET_ID* id) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr,
                    [&](ORVAPI_CONTEXT& c) { return DS_DiskSetExists(c, id); });
}

// With a filter, only that one ID is read and no list is made. A failed info read reports
// kDsReadFailed and returns its status; entries with a zero stamp are skipped, and NO_DISK_SETS
// comes back when none was reported.
ORV_STATUS OrvEnumDiskSets(ORV_HANDLE handle, const ORV_DISKSET_ID* filter,
                           OrvDiskSetCallback callback, void* data) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) {
        if (c.kind == kContextRemote) return ORV_STS_NOT_IMPLEMENTED;
        if (callback == nullptr) return ORV_STS_BAD_PARAMETER;
        ORV_DISKSET_ID list[kDiskSetListMax] = {};
        int32_t n = 1;
        if (filter != nullptr) {
            list[0] = *filter;
        } else if (DS_ListDiskSets(c, list, &n) != ORV_STS_OK) {
            callback(kDsReadFailed, data, nullptr);
            return ORV_STS_NO_DISK_SETS;
        }
        ORV_STATUS last = ORV_STS_OK;
        bool reported = false;
        for (int32_t i = 0; i < n; ++i) {
            ORV_DISKSET_INFO info;
            last = DS_GetDiskSetInfoById(c, &list[i], &info);
            if (last != ORV_STS_OK) {
                callback(kDsReadFailed, data, nullptr);
                break;
            }
            if (info.stamp == 0) continue;
            reported = true;
            if (callback(kDsItem, data, &info) != 1) break;
        }
        if (last != ORV_STS_OK) return last;
        return reported ? ORV_STS_OK : ORV_STS_NO_DISK_SETS;
    });
}

// kDsMembersEnd comes only after every member was delivered, carrying the last device, or a zeroed
// one when there were none. A callback that stops early gets OK without it. Cookies are narrowed
// to 16 bits.
ORV_STATUS OrvEnumDiskSetMembers(ORV_HANDLE handle, const ORV_DISKSET_ID* id,
                                 OrvMemberCallback callback, void* data) {
    return ApiFrame(handle, Gate::ReadOnly, nullptr, [&](ORVAPI_CONTEXT& c) {
        if (id == nullptr || callback == nullptr) return ORV_STS_BAD_PARAMETER;
        if (c.kind == kContextRemote) return ORV_STS_NOT_IMPLEMENTED;
        uint8_t rec[kMembersBytes] = {};
        std::memcpy(rec + kMembersId, id, 16);
        wr32(rec, kMembersWord1, 8);
        wr32(rec, kMembersWord2, 1);
        if (DS_SendReceiveFIB(c, kDscListMembers, rec, sizeof rec, rec, sizeof rec) != ORV_STS_OK) {
            callback(kDsMembersFailed, data, nullptr);
            return ORV_STS_DEVICE_NOT_FOUND;
        }
        uint32_t n = rd32(rec, kMembersCount);
        if (n > kDiskSetMembersMax) n = kDiskSetMembersMax;
        ORV_DEVICE_ID device{};
        for (uint32_t i = 0; i < n; ++i) {
            DevCookieToDeviceId(c, device, static_cast<uint16_t>(rd32(rec, kMembers + 4 * i)));
            if (callback(kDsItem, data, &device) != 1) return ORV_STS_OK;
        }
        callback(kDsMembersEnd, data, &device);
        return ORV_STS_OK;
    });
}

// A failed read returns 0, the same value as a set nobody owns.
uint64_t DiskSetOwnerOfDevice(ORVAPI_CONTEXT& context, uint16_t cookie) {
    ORV_DISKSET_INFO info;
    uint32_t indicator = 0;
    return OrvGetDiskSetInfo(context.handle, cookie, &info, &indicator) == ORV_STS_OK ? info.owner
                                                                                      : 0;
}

}  // namespace ubo
