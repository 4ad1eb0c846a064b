// Extended adapter events: a group and a subtype in one word, a priority,
// and fields laid out by subtype.
#include <cstring>

#include "ubocli/api/core/call_frame.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/engine/adapter_commands.h"
#include "ubocli/api/events/aif_thread.h"
#include "ubocli/api/events/aif_translate.h"

namespace ubo {

namespace {

// The group number written to word 4 of the translated body, beside the subtype in word 8.
enum Group : uint32_t {
    kFirmware = 1,
    kScsi = 2,
    kContainer = 3,
    kCluster = 4,
    kEnclosure = 5,
    kGeneric = 6
};

uint32_t rd(const uint8_t* p, size_t off) {
    uint32_t v;
    std::memcpy(&v, p + off, 4);
    return v;
}
void put(uint8_t* p, size_t off, uint32_t v) {
    std::memcpy(p + off, &v, 4);
}
void copy(uint8_t* body, size_t to, const uint8_t* ext, size_t from, size_t n) {
    std::memcpy(body + to, ext + from, n);
}
// An 8-byte SCSI address: bus, target, lun, pad, adapter id.
void scsiAddress(uint8_t* body, size_t to, const uint8_t* ext, size_t from, uint32_t adapterId) {
    // Bytes 8-10 of the adapter event become bus, target and lun. The adapter id then fills the
    // second word.
    body[to] = ext[from];
    body[to + 1] = ext[from + 1];
    body[to + 2] = ext[from + 2];
    body[to + 3] = 0;
    put(body, to + 4, adapterId);
}
// Turns the adapter's container number into the library's container id via FillContainerId and
// copies the whole id into the body.
void container(ORVAPI_CONTEXT& c, uint8_t* body, size_t to, uint32_t number) {
    ORV_CONTAINER_ID id{};
    FillContainerId(c, number, id);
    std::memcpy(body + to, &id, sizeof id);
}
// Values outside low..high become 0. For example, keep(5, 1, 4) gives 0 and keep(3, 1, 4) gives 3.
uint32_t keep(uint32_t v, uint32_t low, uint32_t high) {
    return v >= low && v <= high ? v : 0;
}

// Bundles what every field routine needs: the context, the adapter id, the raw event and the body
// being filled.
struct Ext {
    ORVAPI_CONTEXT& c;
    uint32_t adapterId;
    const uint8_t* ext;
    uint8_t* body;
};

// One row per extended type: group, subtype and the routine that lays out the fields.
struct ExtRow {
    // `type` must equal the whole first word of the raw event; no mask is applied.
    uint32_t type, group, subtype;
    void (*fields)(Ext&);
};

void fwGeneric(Ext& e) {
    copy(e.body, 12, e.ext, 8, 12);
    copy(e.body, 28, e.ext, 20, 4);
    // The three copies fill the body from offset 12 up to offset 140.
    copy(e.body, 32, e.ext, 24, 108);
}
void fwDiagnostics(Ext& e) {
    uint32_t r = rd(e.ext, 8), sub = rd(e.ext, 12);
    // Adapter codes 0..3 become 1..4 and anything else becomes 0; for example, 2 becomes 3. The
    // second word maps 0..10 to 1..11 the same way.
    put(e.body, 12, r <= 3 ? r + 1 : 0);
    put(e.body, 16, sub <= 10 ? sub + 1 : 0);
}
void scsiGeneric(Ext& e) {
    scsiAddress(e.body, 12, e.ext, 8, e.adapterId);
    copy(e.body, 20, e.ext, 12, 120);
}
void busReset(Ext& e) {
    e.body[12] = e.ext[8];
    e.body[13] = e.ext[9];
}
void nexusDead(Ext& e) {
    scsiAddress(e.body, 12, e.ext, 8, e.adapterId);
    // The single byte after the address is widened to a full word.
    put(e.body, 20, e.ext[11]);
}
void addressOnly(Ext& e) {
    scsiAddress(e.body, 12, e.ext, 8, e.adapterId);
}
void mediumError(Ext& e) {
    scsiAddress(e.body, 12, e.ext, 8, e.adapterId);
    // Byte 11 values 0..2 become 1..3, and anything higher becomes 0.
    put(e.body, 20, e.ext[11] <= 2 ? e.ext[11] + 1u : 0u);
    copy(e.body, 24, e.ext, 12, 4);
    copy(e.body, 28, e.ext, 16, 4);
}
void badBlock(Ext& e) {
    scsiAddress(e.body, 12, e.ext, 8, e.adapterId);
    put(e.body, 20, keep(rd(e.ext, 12), 1, 3));
}
void invalidIo(Ext& e) {
    scsiAddress(e.body, 12, e.ext, 8, e.adapterId);
    copy(e.body, 20, e.ext, 12, 8);
}
void channelDisabled(Ext& e) {
    e.body[12] = e.ext[8];
    e.body[13] = e.ext[9];
}
void channelTimeout(Ext& e) {
    e.body[12] = e.ext[8];
    copy(e.body, 16, e.ext, 12, 4);
}
void vendorSense(Ext& e) {
    scsiAddress(e.body, 12, e.ext, 8, e.adapterId);
    // The three bytes directly follow the address bytes 8-10 of the raw event.
    copy(e.body, 20, e.ext, 11, 3);
}
void senseWithCdb(Ext& e) {
    scsiAddress(e.body, 12, e.ext, 8, e.adapterId);
    copy(e.body, 20, e.ext, 11, 12);
    copy(e.body, 32, e.ext, 23, 32);
}
void commandTimeout(Ext& e) {
    scsiAddress(e.body, 12, e.ext, 8, e.adapterId);
    copy(e.body, 20, e.ext, 11, 12);
}
void containerText(Ext& e) {
    container(e.c, e.body, 12, rd(e.ext, 8));
    copy(e.body, 24, e.ext, 12, 120);
}
void containerMedium(Ext& e) {
    container(e.c, e.body, 12, rd(e.ext, 8));
    copy(e.body, 24, e.ext, 12, 4);
    uint32_t fix = rd(e.ext, 16);
    // When the upper half is 0x6424, the lower half is passed on. For example, 0x64240001 yields
    // 1. Any other value yields 3.
    put(e.body, 28, (fix >> 16) == 0x6424 ? (fix & 0xFFFF) : 3);
}
void ppiUpdate(Ext& e) {
    copy(e.body, 12, e.ext, 8, 4);
}
void replacedSpare(Ext& e) {
    uint32_t result = rd(e.ext, 8);
    if (result < 1 || result > 3)
        ApiDbgPrint("*** WARNING: Adapter sent UNKNOWN Replaced Hotspare Event to API: %d\n",
                    result);
    // An unknown result is reported in the debug log and then written as 0.
    put(e.body, 12, keep(result, 1, 3));
    scsiAddress(e.body, 16, e.ext, 12, e.adapterId);
    uint32_t uid = rd(e.ext, 16);
    // A nonzero UID marks a dedicated spare: word 36 is set to 1 and its container is looked up.
    bool dedicated = uid != 0;
    put(e.body, 36, dedicated ? 1 : 0);
    if (!dedicated) return;
    // The adapter names the spare's container by its UID only.
    const uint32_t count = CT_GetContainerCount(e.c, nullptr, nullptr);
    for (uint32_t n = 0; n < count; ++n) {
        ORV_CONTAINER_ID id{};
        FillContainerId(e.c, n, id);
        if (id.uid != uid) continue;
        std::memcpy(e.body + 24, &id, sizeof id);
        return;
    }
}
void metadataError(Ext& e) {
    scsiAddress(e.body, 12, e.ext, 8, e.adapterId);
    uint32_t kind = rd(e.ext, 12);
    if (kind < 1 || kind > 2)
        ApiDbgPrint("*** WARNING: Adapter sent UNKNOWN Error In Metadata Event to API: %d\n", kind);
    // Kinds 1 and 2 pass through; anything else becomes 0 after a warning.
    put(e.body, 20, keep(kind, 1, 2));
}
void containerBlock(Ext& e) {
    container(e.c, e.body, 12, rd(e.ext, 8));
    copy(e.body, 24, e.ext, 20, 4);
    // Only bit 0 of the raw word 16 is kept.
    put(e.body, 28, rd(e.ext, 16) & 1);
}
void clusterText(Ext& e) {
    container(e.c, e.body, 12, rd(e.ext, 8));
    copy(e.body, 24, e.ext, 12, 120);
}
// The enclosure row translates with subtype 0 and copies no fields.
void none(Ext&) {}
void generic(Ext& e) {
    copy(e.body, 12, e.ext, 8, 124);
}

// Searched linearly for an exact type match. Two types share addressOnly but keep distinct
// subtypes, 4 and 9.
constexpr ExtRow kRows[] = {
    {0x00000000, kFirmware, 1, fwGeneric},
    {0x00000002, kFirmware, 3, fwDiagnostics},
    {0x00010000, kScsi, 1, scsiGeneric},
    {0x00010001, kScsi, 2, busReset},
    {0x00010002, kScsi, 3, nexusDead},
    {0x00010003, kScsi, 4, addressOnly},
    {0x00010004, kScsi, 5, mediumError},
    {0x00010005, kScsi, 6, badBlock},
    {0x00010008, kScsi, 7, invalidIo},
    {0x00010009, kScsi, 8, channelDisabled},
    {0x0001000A, kScsi, 9, addressOnly},
    {0x0001000B, kScsi, 10, channelTimeout},
    {0x0001000C, kScsi, 11, vendorSense},
    {0x0001000D, kScsi, 12, senseWithCdb},
    {0x0001000E, kScsi, 13, commandTimeout},
    {0x00020000, kContainer, 1, containerText},
    {0x00020001, kContainer, 2, containerMedium},
    {0x00020002, kContainer, 3, ppiUpdate},
    {0x00020003, kContainer, 4, replacedSpare},
    {0x00020004, kContainer, 5, metadataError},
    {0x00020005, kContainer, 6, containerBlock},
    {0x00030000, kCluster, 1, clusterText},
    {0x00040000, kEnclosure, 0, none},
    {0x70000000, kGeneric, 1, generic},
};

// The group of the high 16 bits of a type.
uint32_t groupOf(uint32_t type) {
    // Used only when no row matched, to name at least the group of an unknown type.
    switch (type >> 16) {
        case 0x0000:
            return kFirmware;
        case 0x0001:
            return kScsi;
        case 0x0002:
            return kContainer;
        case 0x0003:
            return kCluster;
        case 0x0004:
            return kEnclosure;
        case 0x7000:
            return kGeneric;
        default:
            return 0;
    }
}

}  // namespace

void AIF_TranslateExtendedEvent(ORVAPI_CONTEXT& context, uint32_t adapterId, const uint8_t* ext,
                                uint8_t* body) {
    uint32_t type = rd(ext, 0), priority = rd(ext, 4);
    if (priority < 1 || priority > 4)
        ApiDbgPrint(
            "*** WARNING: Adapter sent UNKNOWN Extended Event Priority to API, untranslated: %d\n",
            priority);
    // A priority outside 1..4 is logged and then written as 0, so word 0 always holds a value from
    // 0 to 4.
    put(body, 0, keep(priority, 1, 4));
    // The first row with an equal type writes group and subtype, then lets its routine lay out the
    // fields.
    for (const ExtRow& row : kRows) {
        if (row.type != type) continue;
        put(body, 4, row.group);
        put(body, 8, row.subtype);
        Ext e{context, adapterId, ext, body};
        row.fields(e);
        return;
    }
    // With no matching row, only the group is written. The subtype and fields are left untouched.
    uint32_t group = groupOf(type);
    if (group == 0)
        ApiDbgPrint(
            "*** WARNING: Adapter sent UNKNOWN Extended Event Type to API, untranslated: 0x%08x\n",
            type);
    else
        ApiDbgPrint(
            "*** WARNING: Adapter sent UNKNOWN Extended Event Notification to API, "
            "untranslated: 0x%08x\n",
            type);
    // For example, type 0x00010006 has no row: it gets group 2 and the "Notification" warning.
    // Type 0x00090000 gets group 0.
    put(body, 4, group);
}

}  // namespace ubo
