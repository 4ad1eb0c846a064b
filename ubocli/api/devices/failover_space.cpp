// The public failover routine: the container's unique id on its owning
// adapter, the drives sorted by the disk set they belong to, the free-space
// proof of a checked assignment, the software-sector spare flags, and the
// listings that add the global spares the adapter can no longer reach.
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/dev_cookie.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/devices/failover.h"
#include "ubocli/api/devices/failover_internal.h"
#include "ubocli/api/disksets/cluster_identity.h"
#include "ubocli/api/disksets/disk_sets.h"
#include "ubocli/api/drovan/drovan_backend.h"
#include "ubocli/api/engine/container_checks.h"
#include "ubocli/api/engine/container_info.h"
#include "ubocli/api/engine/ct_devices.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/missing_disks.h"
#include "ubocli/api/engine/operation_checks.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/api/engine/partition_list.h"

namespace ubo {
namespace {

constexpr uint64_t kMaskNotSnapshot = 0x4000;
constexpr uint32_t kDiskSetShared = 1, kDiskSetMixed = 3;
constexpr uint32_t kSectorBytes = 512;
constexpr uint32_t kNoMemberContainer = 0xFFFFFFFF;
constexpr uint8_t kRoleMask = 0x0F;

bool hasPartner(const ORVAPI_CONTEXT& c) {
    return c.adapterListCount > 1;
}

// The container's 32-bit unique id on the adapter that owns it.
uint32_t containerUid(ORVAPI_CONTEXT& c, const ORV_CONTAINER_ID& container) {
    if (GetPartnerHandleForContainer(c, container) != 0) {
        // Its record would come from the partner over the network, which
        // this host does not offer.
        PartnerStubThrow();
    }
    PCK_ValidateContainerState(c, container.number, kMaskNotSnapshot, false);
    ORV_HANDLE owner = 0;
    ORV_STATUS st = OrvGetHandleForAdapterId(c.handle, container.ownerAdapterId, &owner);
    if (st != ORV_STS_OK) throw st;
    uint32_t uid = 0;
    st = CT_CidTo32BitsUid(owner, container.number, &uid);
    if (st != ORV_STS_OK) throw st;
    return uid;
}

// The drives that belong to this adapter; those of a partner's disk set
// go to `partner` in the shared numbering, those of a set nobody here owns
// are dropped.
void sortByDiskSet(ORVAPI_CONTEXT& c, const ORV_DEVICE_ID* devices, uint32_t n,
                   std::vector<ORV_DEVICE_ID>& local, std::vector<ORV_DEVICE_ID>& partner) {
    const uint64_t self = DS_GetLocalHostId(c.handle);
    for (uint32_t i = 0; i < n; ++i) {
        ORV_DISKSET_INFO info{};
        uint32_t shared = 0;
        OrvGetDiskSetInfo(c.handle, cookieOf(devices[i]), &info, &shared);
        if (shared == kDiskSetMixed) throw ORV_STATUS{ORV_STS_MIXED_SHARED_CHANNELS};
        if (shared != kDiskSetShared || info.owner == self) {
            local.push_back(devices[i]);
            continue;
        }
        bool partnerOwns = false;
        for (uint32_t p = 1; p < c.adapterListCount && !partnerOwns; ++p)
            partnerOwns = DS_GetPartnerHostId(c.handle, p) == info.owner;
        if (!partnerOwns) continue;
        ORV_DEVICE_ID sharedId{};
        if (DS_DeviceIdToShared(c.handle, devices[i], &sharedId) == ORV_STS_OK)
            partner.push_back(sharedId);
    }
}

// The cached PPI table brought up to the adapter's age.
void refreshPpi(ORVAPI_CONTEXT& c) {
    uint32_t header[kPpiHeaderWords] = {};
    CT_GetPpiInfo(c, header);
    const uint32_t cached = c.ppiTable != nullptr ? c.ppiTable->header[kPpiAgeWord] : 0;
    if (c.ppiTable == nullptr || header[kPpiAgeWord] != cached) CT_RefreshPpiTable(c);
}

// The hot spares among the unreachable PPI entries, as missing devices.
std::vector<ORV_DEVICE_ID> missingSpares(ORVAPI_CONTEXT& c) {
    std::vector<ORV_DEVICE_ID> out;
    if (c.ppiTable == nullptr) return out;
    std::unique_ptr<PpiEntry[]> flagged(new (std::nothrow)
                                            PpiEntry[c.ppiTable->entries.size() + 1]);
    if (!flagged) throw ORV_STATUS{ORV_STS_OUT_OF_MEMORY};
    const uint32_t n = CT_CopyMissingPpiEntries(c, flagged.get(), nullptr);
    for (uint32_t i = 0; i < n; ++i) {
        const PpiEntry& e = flagged[i];
        if ((e.flags & kRoleMask) != kPpiRoleHotSpare || e.group == 0 || e.cookie == kNoDevCookie)
            continue;
        ORV_DEVICE_ID d{};
        d.kind = 1;
        d.bus = static_cast<uint8_t>(BusFromDevCookie(e.cookie));
        d.target = static_cast<uint8_t>(TargetFromDevCookie(e.cookie));
        d.lun = static_cast<uint8_t>(LunFromDevCookie(e.cookie));
        d.hostAdapterId = c.adapterList[0].adapterId;
        out.push_back(d);
    }
    return out;
}

ORV_STATUS changeSpares(ORVAPI_CONTEXT& c, const ORV_CONTAINER_ID* container, uint32_t uid,
                        uint32_t op, bool checkSpace, const ORV_DEVICE_ID* devices, uint32_t n) {
    std::vector<ORV_DEVICE_ID> local, partner;
    sortByDiskSet(c, devices, n, local, partner);
    ORV_STATUS st = ORV_STS_OK;
    if (!local.empty()) {
        if (checkSpace && container != nullptr)
            CheckFailoverFreeSpace(c, *container, static_cast<uint32_t>(local.size()),
                                   local.data());
        uint32_t count = static_cast<uint32_t>(local.size());
        st = FailoverSpaceOnAdapter(c.handle, uid, op, &count, local.data());
    }
    // Spares on a partner's disks are the partner's to change.
    if (!partner.empty()) st = RemoteStubNotImplemented();
    return st;
}

ORV_STATUS changeSpareFlags(ORVAPI_CONTEXT& c, uint32_t op, const ORV_DEVICE_ID* devices,
                            uint32_t count, uint32_t n) {
    if (!FailoverSwSectors(c)) throw ORV_STATUS{ORV_STS_NOT_SUPPORTED};
    if (!FailoverWrites(c)) throw ORV_STATUS{ORV_STS_NOT_OPEN_READ_WRITE};
    PCK_ValidateDeviceList(&c, kBusKindOrdinary, devices, count);
    for (uint32_t i = 0; i < n; ++i) {
        if (op == kFailoverSetSpareFlag)
            CT_SetSwSectorSpareFlag(c, cookieOf(devices[i]));
        else
            CT_ClearSwSectorSpareFlag(c, cookieOf(devices[i]));
    }
    return ORV_STS_OK;
}

ORV_STATUS listSpares(ORVAPI_CONTEXT& c, uint32_t uid, uint32_t op, uint32_t* count,
                      ORV_DEVICE_ID* devices, uint32_t n) {
    std::vector<ORV_DEVICE_ID> missing;
    if (op == kFailoverListGlobal) missing = missingSpares(c);
    std::vector<ORV_DEVICE_ID> local(n);
    uint32_t localCount = n;
    ORV_STATUS st = FailoverSpaceOnAdapter(c.handle, uid, op, &localCount, local.data());
    // The partner's spares would come from the partner itself.
    if (hasPartner(c)) st = RemoteStubNotImplemented();
    const uint32_t total = localCount + static_cast<uint32_t>(missing.size());
    const uint32_t room = *count;
    *count = total;
    if (devices == nullptr) return ORV_STS_OK;
    if (room < total) return ORV_STS_BUFFER_TOO_SMALL;
    const uint32_t copied = std::min(localCount, n);
    std::copy(local.begin(), local.begin() + copied, devices);
    std::copy(missing.begin(), missing.end(), devices + copied);
    return st;
}

}  // namespace

ORV_STATUS OrvFailoverSpace(ORV_HANDLE handle, const ORV_CONTAINER_ID* container,
                            uint32_t operation, uint32_t* count, ORV_DEVICE_ID* devices) {
    return ApiFrame(
        handle, Gate::ReadOnlyDvnCap, "OrvFailoverSpace", [&](ORVAPI_CONTEXT& c) -> ORV_STATUS {
            if (c.drovanAdapter != nullptr)
                return Drovan_FailoverSpace(c.drovanAdapter, container, operation, count, devices);
            if (c.kind == kContextRemote) return RemoteStubNotImplemented();
            if (count == nullptr) return ORV_STS_BAD_PARAMETER;
            const bool checkSpace = operation == kFailoverAssignChecked;
            const uint32_t op = checkSpace ? uint32_t{kFailoverAssign} : operation;
            // A change with no drives (or no list) has nothing to work on.
            if (changesSpares(op) && (*count == 0 || devices == nullptr))
                return ORV_STS_BAD_PARAMETER;
            const uint32_t uid = container != nullptr ? containerUid(c, *container) : 0;
            const uint32_t n = std::clamp<uint32_t>(*count, 1, kFailoverMaxDrives);
            if (op == kFailoverRemoveGlobal || op == kFailoverListGlobal) refreshPpi(c);
            if (changesSpares(op))
                return changeSpares(c, container, uid, op, checkSpace, devices, n);
            if (op == kFailoverSetSpareFlag || op == kFailoverClearSpareFlag)
                return changeSpareFlags(c, op, devices, *count, std::min(*count, n));
            return listSpares(c, uid, op, count, devices, n);
        });
}

void GetLargestMemberLength(ORVAPI_CONTEXT& context, const ORV_CONTAINER_ID& container,
                            uint64_t* length) {
    std::vector<uint8_t> buffer(kContainerInfoListBytes);
    auto* info = reinterpret_cast<ORV_CONTAINER_INFO*>(buffer.data());
    ORV_STATUS st = OrvGetContainerInfo(context.handle, 0, &container, info,
                                        static_cast<uint32_t>(buffer.size()));
    if (st != ORV_STS_OK) throw st;
    const uint32_t room = static_cast<uint32_t>((buffer.size() - kContainerInfoHeadBytes) /
                                                sizeof(ORV_PARTITION_ENTRY));
    const uint32_t n = std::min(info->count, room);
    std::vector<ORV_PARTITION_ENTRY> entries(info->entries, info->entries + n);
    for (const ORV_PARTITION_ENTRY& e : entries) {
        if (info->partitionsValid != 0) {
            const uint64_t member = e.length;  // the record is packed
            if (member > *length) *length = member;
        } else if (e.container.number != kNoMemberContainer) {
            GetLargestMemberLength(context, e.container, length);
        }
    }
}

void CheckFailoverFreeSpace(ORVAPI_CONTEXT& context, const ORV_CONTAINER_ID& container,
                            uint32_t count, const ORV_DEVICE_ID* devices) {
    uint64_t need = 0;
    GetLargestMemberLength(context, container, &need);
    CT_LoadPartitionCache(context);
    // The cache's mutex is given back however the scan ends.
    CPartitionCacheLock lock(context);
    CPartitionCache& cache = lock.cache();
    for (uint32_t i = 0; i < count; ++i) {
        // A drive the adapter does not know fails here.
        const uint16_t cookie = cookieOf(devices[i]);
        CT_GetSliceFromDevt(context, cookie, true, nullptr);
        uint64_t longest = 0;
        for (uint32_t p = 0; p < cache.listCount; ++p) {
            // The cache holds the drive's device cookie where the adapter's
            // entry had the slice number: the two agree only for drives
            // whose slice number happens to equal their cookie.
            const CT_PARTITION& r = cache.records[p];
            if (!IsPartitionDevicePresent(r) || r.devCookie != cookie || r.startingSector == 0 ||
                r.kind != kPartSpace)
                continue;
            longest = std::max<uint64_t>(longest, uint64_t{r.sectorCount} * kSectorBytes);
        }
        if (longest < need) throw ORV_STATUS{ORV_STS_FAILOVER_NO_SPACE};
    }
}

}  // namespace ubo
