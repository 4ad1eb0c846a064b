// The creation records of the primary container kinds: each element's slice
// and starting sector in the layout of its kind.
#include <cstring>
#include <memory>
#include <new>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/config_dump.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/engine/adapter_commands.h"
#include "ubocli/api/engine/ct_create.h"
#include "ubocli/api/engine/ct_limits.h"
#include "ubocli/api/engine/ct_partitions.h"

namespace ubo {

namespace {

// Status for a kind that has no row in kLayouts.
constexpr ORV_STATUS ORV_STS_BAD_CREATION_TYPE = 22;
// The host OS type value that IsHostOsId10 compares against.
constexpr uint32_t kHostOsPnp = 10;
// Plug-and-play waits in milliseconds: up to 60 s for an arrival, 15 s to settle after one, and 20
// s when no window could be opened.
constexpr uint32_t kPnpArrivalMs = 60000, kPnpSettleMs = 15000, kNoPnpWindowMs = 20000;
// Chunk in sectors that CT_CreateNewContainer uses for RAID-50 in place of the caller's;
// CT_CreateNewRaid50Container keeps the caller's chunk.
constexpr uint32_t kRaid50DefaultChunk = 128;

// Stores 4 bytes at a byte offset through memcpy, so the offset needs no alignment.
void put(uint8_t* p, size_t off, uint32_t v) {
    std::memcpy(p + off, &v, 4);
}
// Keeps only the low 16 bits; for example, 0x12345 is stored as 0x2345.
void put16(uint8_t* p, size_t off, uint32_t v) {
    auto x = static_cast<uint16_t>(v);
    std::memcpy(p + off, &x, 2);
}

// One row per kind: the record kind, where the stamp goes, how many
// elements the record holds.
struct KindLayout {
    // `recordKind` goes into word 0, `stamp` is the byte offset of the 16-byte creation stamp, and
    // `capacity` is the most elements the record accepts.
    uint32_t kind, recordKind;
    size_t stamp;
    uint32_t capacity;
};
constexpr KindLayout kLayouts[] = {
    {kCreateMirror, 2, 16, 2},  {kCreateStripe, 3, 16, 48},  {kCreateVolume, 1, 12, 32},
    {kCreateRaid5, 4, 20, 48},  {kCreateRaid10, 10, 16, 48}, {kCreateVolumeOfMirrors, 12, 8, 48},
    {kCreateRaid50, 14, 8, 48},
};

// Linear search; an unknown kind gives nullptr, which `create` turns into status 22.
const KindLayout* layoutOf(uint32_t kind) {
    for (const KindLayout& l : kLayouts)
        if (l.kind == kind) return &l;
    return nullptr;
}

struct Element {
    uint32_t slice, start, size;
};

// The start goes through ByteCountToSectors, so all ones stays all ones; the size is shifted by 9
// directly. For example, a start of 1 MiB becomes sector 2048.
Element elementOf(ORVAPI_CONTEXT& c, const ORV_FREE_SPACE& e) {
    int32_t cookie = DeviceIdToDevCookie(c, e.device);
    int32_t slice = CT_GetSliceFromDevt(c, static_cast<uint32_t>(cookie), true, nullptr);
    return {static_cast<uint32_t>(slice), ByteCountToSectors(e.start),
            static_cast<uint32_t>(e.size >> 9)};
}

// RAID-5 groups of 3, 5 or 9 elements, more than one group; a later
// candidate replaces an earlier one. 0 when none fits.
uint32_t raid50GroupSize(uint32_t count) {
    // For 18 elements, 3 fits (6 groups), 5 does not, and 9 fits (2 groups), so 9 wins. For 9
    // elements, 9 would make a single group, so 3 is kept.
    uint32_t size = 0;
    for (uint32_t candidate : {3u, 5u, 9u})
        if (count % candidate == 0 && count / candidate > 1) size = candidate;
    return size;
}

// The element rule of the kind, and the partitions the creation adds.
uint32_t announced(uint32_t kind, uint32_t n, uint32_t groups) {
    // Returns the partition count passed to CT_CheckPartitionLimit. RAID-10 and volume of mirrors
    // add one, and RAID-50 adds one per group plus one; for example, 6 elements in 2 groups give
    // 9.
    switch (kind) {
        case kCreateMirror:
            if (n != 2) throw ORV_STATUS{ORV_STS_MIRROR_NEEDS_TWO};
            return 2;
        case kCreateRaid10:
            if (n % 2 != 0) throw ORV_STATUS{ORV_STS_RAID10_NEEDS_PAIRS};
            return n + 1;
        case kCreateVolumeOfMirrors:
            if (n % 2 != 0) throw ORV_STATUS{ORV_STS_MIRROR_VOLUME_NEEDS_PAIRS};
            return n + 1;
        case kCreateRaid50:
            return n + groups + 1;
        default:
            return n;
    }
}

// Writes the kind and number, the stamp at the layout's offset, then each element's slot, and last
// the size and counts of the kind.
void fill(ORVAPI_CONTEXT& c, uint8_t* r, const KindLayout& l, uint32_t number,
          const ORV_FREE_SPACE* elements, uint32_t n, uint32_t chunk, uint32_t init,
          uint32_t groupSize) {
    put(r, 0, l.recordKind);
    put(r, 4, number);
    CT_BuildCreationInfo(c, r + l.stamp);
    // The striped kinds size the container from the first element alone; with no elements it is 0.
    const uint32_t size0 = n != 0 ? static_cast<uint32_t>(elements[0].size >> 9) : 0;
    uint32_t sum = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const Element e = elementOf(c, elements[i]);
        sum += e.size;
        switch (l.kind) {
            case kCreateVolume:
                // Volume entries are 12 bytes from offset 36 (slice, start, size); element 2 lands
                // at 60.
                put(r, 36 + 12 * i, e.slice);
                put(r, 40 + 12 * i, e.start);
                put(r, 44 + 12 * i, e.size);
                break;
            case kCreateRaid10: {
                // Even elements go to the array at 40 and odd ones to the array at 232, 8 bytes
                // per pair index; element 3 lands at 240.
                size_t at = (i % 2 == 0 ? 40 : 232) + 8 * (i / 2);
                put(r, at, e.slice);
                put(r, at + 4, e.start);
                break;
            }
            case kCreateVolumeOfMirrors: {
                // 16-byte pair slots from offset 32: 16-bit slices at +0 and +2, the size at +4
                // taken from the even element only, and the starts at +8 and +12.
                size_t pair = 32 + 16 * (i / 2);
                if (i % 2 == 0) {
                    put16(r, pair, e.slice);
                    put(r, pair + 4, e.size);
                    put(r, pair + 8, e.start);
                } else {
                    put16(r, pair + 2, e.slice);
                    put(r, pair + 12, e.start);
                }
                break;
            }
            default:  // mirror at 32, the others at 40
                // A mirror's element 1 lands at 40 (slice) and 44 (start).
                put(r, (l.kind == kCreateMirror ? 32 : 40) + 8 * i, e.slice);
                put(r, (l.kind == kCreateMirror ? 36 : 44) + 8 * i, e.start);
        }
    }
    switch (l.kind) {
        case kCreateMirror:
            put(r, 8, size0);
            put(r, 12, init);
            break;
        case kCreateStripe:
            // For example, 3 elements of 1000 sectors give 3000.
            put(r, 8, size0 * n);
            put(r, 12, chunk);
            put(r, 32, n);
            break;
        case kCreateVolume:
            put(r, 8, sum);
            put(r, 28, n);
            break;
        case kCreateRaid5:
            // One element's worth goes to parity: 4 elements of 1000 sectors give 3000.
            put(r, 8, size0 * (n - 1));
            put(r, 12, chunk);
            put(r, 16, init);
            put(r, 36, n);
            break;
        case kCreateRaid10:
            // Half the elements carry data: 4 of 1000 sectors give 2000.
            put(r, 8, size0 * (n / 2));
            put(r, 12, chunk);
            put(r, 32, n / 2);
            put(r, 36, init);
            break;
        case kCreateVolumeOfMirrors:
            put(r, 24, n / 2);
            put(r, 28, init);
            break;
        case kCreateRaid50: {
            uint32_t groups = n / groupSize;
            // For example, 6 elements in groups of 3 with 1000 sectors each give 2 × 2 × 1000 =
            // 4000.
            put(r, 24, (groupSize - 1) * groups * size0);
            put(r, 28, chunk);
            put16(r, 32, groups);
            put16(r, 34, groupSize);
            put(r, 36, init);
            break;
        }
    }
}

// On hosts that announce new disks by plug and play the creation waits for
// the host to see the container. The window is opened before the record
// goes out and closed at the end.
class PnpWindow {
  public:
    // Acts only on hosts where IsHostOsId10 holds; a failure to open the window is only printed,
    // and the later wait falls back to a fixed sleep.
    explicit PnpWindow(ORVAPI_CONTEXT& c) : active_(IsHostOsId10(c)) {
        if (!active_) return;
        open_ = faos_OpenPnPWindow() != 0;
        if (!open_) ApiDbgPrint("OrvContainer DELETE: Failure to open the PnP window\n");
    }
    ~PnpWindow() {
        if (open_) faos_ClosePnPWindow();
    }
    PnpWindow(const PnpWindow&) = delete;
    PnpWindow& operator=(const PnpWindow&) = delete;
    // Waits only when the new number is below the container count the adapter reports.
    void awaitArrival(ORVAPI_CONTEXT& c, uint32_t number) {
        if (!active_) return;
        uint32_t visible = 0;
        CT_GetContainerCount(c, &visible, nullptr);
        if (number >= visible) return;
        if (open_) {
            // A nonzero return from the wait adds a further 15 s pause.
            if (faos_WaitForPnPArrival("CT_CreateNewContainer", kPnpArrivalMs) != 0)
                faos_Sleep(kPnpSettleMs);
            faos_ClosePnPWindow();
        } else {
            faos_Sleep(kNoPnpWindowMs);
        }
    }

  private:
    bool active_;
    bool open_ = false;
};

// The `()` zero-fills the record, so bytes that no layout writes go out as zeros. The window is
// opened before any check, so it is open before the record is sent, and its destructor closes it
// on every path.
void create(ORVAPI_CONTEXT& c, uint32_t number, uint32_t kind, const ORV_FREE_SPACE* elements,
            uint32_t n, uint32_t chunk, bool noInit, uint32_t groupSize) {
    // The record is sent as the 432 bytes command 179 carries.
    std::unique_ptr<uint8_t[]> record(new (std::nothrow) uint8_t[kCreationRecordBytes]());
    if (!record) throw ORV_STATUS{ORV_STS_OUT_OF_MEMORY};
    PnpWindow window(c);
    const KindLayout* l = layoutOf(kind);
    if (l == nullptr) throw ORV_STATUS{ORV_STS_BAD_CREATION_TYPE};
    // The element rule of the kind is checked before the capacity; the partition limit is checked
    // after both.
    uint32_t limit = announced(kind, n, groupSize != 0 ? n / groupSize : 0);
    if (n > l->capacity) throw ORV_STATUS{ORV_STS_TOO_MANY_ELEMENTS};
    if (n != 0 && elements == nullptr) throw ORV_STATUS{ORV_STS_OUT_OF_MEMORY};
    CT_CheckPartitionLimit(c, limit);
    fill(c, record.get(), *l, number, elements, n, chunk, noInit ? kNoInit : 0, groupSize);
    CT_SendCreateContainer(c, record.get());
    // When sending throws, the wait is skipped, but the window is still closed on unwinding.
    window.awaitArrival(c, number);
}

}  // namespace

bool IsHostOsId10(const ORVAPI_CONTEXT& context) {
    const ORV_GENERAL_INFO& g = context.generalInformation;
    // The remote OS type wins whenever it is nonzero.
    return (g.remoteOsType != 0 ? g.remoteOsType : g.osType) == kHostOsPnp;
}

void CT_CreateNewContainer(ORVAPI_CONTEXT& context, uint32_t number, uint32_t kind,
                           const ORV_FREE_SPACE* elements, uint32_t count, uint32_t chunkBytes,
                           bool noInit) {
    // Bytes to sectors; for example, 65536 bytes give a chunk of 128.
    uint32_t groupSize = 0, chunk = chunkBytes / 512;
    if (kind == kCreateRaid50) {
        groupSize = raid50GroupSize(count);
        if (groupSize == 0) throw ORV_STATUS{ORV_STS_RAID50_GROUPS};
        chunk = kRaid50DefaultChunk;
    }
    create(context, number, kind, elements, count, chunk, noInit, groupSize);
}

void CT_CreateNewRaid50Container(const CtRaid50Request& q) {
    // The group size must split the count into more than one group; for example, 6 elements with
    // groups of 3 pass, while 3 with 3 are refused.
    if (q.groupSize == 0 || q.count % q.groupSize != 0 || q.count / q.groupSize <= 1)
        throw ORV_STATUS{ORV_STS_RAID50_GROUPS};
    create(*q.context, q.number, kCreateRaid50, q.elements, q.count, q.chunkBytes / 512, q.noInit,
           q.groupSize);
}

}  // namespace ubo
