/*
 * Builds the context's list of missing drives. It compares the adapter's current PPI age with the
 * age of the copy held in memory and refreshes the copy when they differ. From that copy it takes
 * the entries flagged unreachable and keeps only drive entries. It drops repeated device cookies
 * and drives that answer StorageDeviceAnswers now, then sorts what is left by cookie. On
 * allocation failure the list is emptied and ORV_STS_OUT_OF_MEMORY returned.
 */
#include "ubocli/api/engine/missing_disks.h"

#include <algorithm>
#include <new>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/dev_cookie.h"
#include "ubocli/api/core/device_services.h"

namespace ubo {

namespace {

// The low four bits of an entry's flags hold its kind.
constexpr uint8_t kKindMask = 0x0F;
constexpr uint8_t kKindDrive = 1, kKindLoneDrive = 3;

bool isDrive(const PpiEntry& e) {
    uint8_t kind = e.flags & kKindMask;
    // A drive entry has kind 1 or 3 and a nonzero group; for example flags 0x23 with group 2 is a
    // drive.
    return (kind == kKindDrive || kind == kKindLoneDrive) && e.group != 0;
}

}  // namespace

uint32_t CT_CopyMissingPpiEntries(ORVAPI_CONTEXT& context, PpiEntry* out, uint32_t* count) {
    uint32_t n = 0;
    if (context.ppiTable != nullptr)
        for (const PpiEntry& e : context.ppiTable->entries)
            if ((e.flags & kPpiUnreachable) != 0) out[n++] = e;
    // `count` is optional: callers that only want the return value pass null.
    if (count) *count = n;
    return n;
}

ORV_STATUS CT_GetMissingDiskList(ORVAPI_CONTEXT& context) {
    try {
        // The list is created once and kept on the context; later calls reuse and clear it.
        if (context.missingDrives == nullptr) context.missingDrives = new CMissingDriveList;
        uint32_t header[kPpiHeaderWords] = {};
        CT_GetPpiInfo(context, header);
        // Without a table the in-memory age counts as 0, so any nonzero current age forces a
        // refresh.
        uint32_t cached = context.ppiTable != nullptr ? context.ppiTable->header[kPpiAgeWord] : 0;
        ApiDbgPrint("Current PPI Age: %u, in memory: %u\n", header[kPpiAgeWord], cached);
        if (header[kPpiAgeWord] != cached) CT_RefreshPpiTable(context);
        std::vector<PpiEntry>& list = context.missingDrives->entries;
        list.clear();
        if (context.ppiTable == nullptr || context.ppiTable->entries.empty()) return ORV_STS_OK;
        // The buffer has one slot per table entry, so the copy cannot outrun it.
        std::vector<PpiEntry> flagged(context.ppiTable->entries.size());
        uint32_t n = CT_CopyMissingPpiEntries(context, flagged.data(), nullptr);
        std::vector<PpiEntry> drives;
        for (uint32_t p = 0; p < n;) {
            if (isDrive(flagged[p])) {
                drives.push_back(flagged[p]);
                ++p;
            } else {
                // A non-drive entry skips itself and the following group - 1 flagged entries. For
                // example, an entry with group 3 at p = 0 moves p to 3, passing over entries 1 and
                // 2. A group of 0 steps by one.
                p += flagged[p].group != 0 ? flagged[p].group : 1;
            }
        }
        for (size_t i = 0; i < drives.size(); ++i) {
            const PpiEntry& e = drives[i];
            // Entries without a device cookie cannot be probed and are left out.
            if (e.cookie == kNoDevCookie) continue;
            bool seen = false;
            // Only the first entry with a given cookie is probed and listed; later ones are
            // skipped.
            for (size_t j = 0; j < i; ++j) seen = seen || drives[j].cookie == e.cookie;
            if (seen) continue;
            ORV_DEVICE_ID device{};
            device.bus = static_cast<uint8_t>(BusFromDevCookie(e.cookie));
            device.target = static_cast<uint8_t>(TargetFromDevCookie(e.cookie));
            device.lun = static_cast<uint8_t>(LunFromDevCookie(e.cookie));
            // The probe is addressed through the first adapter in the context's list.
            device.hostAdapterId = context.adapterList[0].adapterId;
            ORV_STATUS answer = StorageDeviceAnswers(context, device);
            ApiDbgPrint(
                "CT_GetMissingDiskList, OrvGetStorageDeviceInfo returns %d for device "
                "%hhd:%hhd:%hhd\n",
                answer, device.bus, device.target, device.lun);
            // Only drives whose probe fails are listed as missing.
            if (answer != ORV_STS_OK) list.push_back(e);
        }
        // Duplicates were removed above, so the order comes from the cookie alone, ascending.
        std::stable_sort(list.begin(), list.end(),
                         [](const PpiEntry& a, const PpiEntry& b) { return a.cookie < b.cookie; });
        list.shrink_to_fit();
        return ORV_STS_OK;
    } catch (const std::bad_alloc&) {
        // A partly built list is emptied so callers never see half a result.
        if (context.missingDrives != nullptr) context.missingDrives->entries.clear();
        return ORV_STS_OUT_OF_MEMORY;
    }
}

}  // namespace ubo
