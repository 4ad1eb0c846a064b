// The container table of the diagnostic dump: one summary row per
// container, its partitions on disks below it, member containers below a
// multilevel container, each container once.
#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/engine/adapter_commands.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/maintenance/diagnostic_lines.h"

namespace ubo {

namespace {

constexpr size_t kInfoBytes = 840, kRecordBytes = 196;
// Container record: slot count, size in sectors, flags, partition ids.
constexpr size_t kSlots = 0, kSize = 4, kFlags = 12, kPartitionIds = 20, kSnapshotSource = 540,
                 kSnapshotRw = 548, kSnapshotRo = 552;
// At most (540 − 20) / 4 = 130 partition ids fit before the snapshot fields, so the slot count
// read from the controller is capped there.
constexpr uint32_t kMaxSlots = (kSnapshotSource - kPartitionIds) / 4;
constexpr uint32_t kLocked = 1u << 31;
// Partition record.
constexpr size_t kStart = 24, kLength = 28, kSlice = 40, kKind = 48, kOwner = 52, kOnDisk = 56,
                 kUserFlags = 62, kRecordFlags = 84, kCookie = 124, kReadOnly = 128;
// A partition kind of 2 marks a mirror half; flag 0x40 in a RAID-5 partition record marks it as
// initialising.
constexpr uint32_t kKindMirrorHalf = 2, kRaid5Initialising = 0x40;
constexpr uint32_t kTypeRaid5 = 4, kTypeSnapshotRw = 5, kTypeSnapshotRo = 6, kTypePassThrough = 8;

const char* typeText(uint32_t type) {
    static constexpr const char* kTexts[] = {"NONE", "VOLUME", "MIRROR", "STRIPE",  "RAID5",
                                             "SSRW", "SSRO",   "???",    "PASSTHRU"};
    return type < std::size(kTexts) ? kTexts[type] : "???";
}

// Prints one container's rows and recurses into member containers. shown_ keeps a container from
// printing twice and ends any loop of containers naming each other.
class ContainerTable {
  public:
    ContainerTable(ORVAPI_CONTEXT& c, DumpPrinter& print) : c_(c), print_(print) {}
    bool row(uint32_t number, bool header, bool topLevel);

  private:
    ORVAPI_CONTEXT& c_;
    DumpPrinter& print_;
    std::set<uint32_t> shown_;  // each container once per table
};

bool ContainerTable::row(uint32_t number, bool header, bool topLevel) {
    if (header) {
        print_(
            "               TOTAL        ORV         CHUNK  SCSI       PARTI                    "
            "                          SLICE         USER\n");
        print_(
            "CONTR TYPE     SIZE   PROT  LOCK SIZE   SIZE  B:T:L SLICE TION  DATE     TIME     "
            "SERIAL NUMBER       BN   A OFFSET     R5 FLAG\n");
        print_(
            "----- ------  ------- ----  ---- -----  ----- ----- ----- ----- -------- -------- "
            "------------------- ---- - ---------- ---------- -- ----\n");
        // DumpContainerTable asks for the header only for number 0, so shown_ spans one whole
        // table.
        shown_.clear();
    }
    uint8_t info[kInfoBytes] = {};
    uint32_t type = 0;
    // When CT_GetContainerInfo returns 0, nothing prints, and false makes the caller skip the
    // trailing newline.
    if (CT_GetContainerInfo(c_, number, info, &type) == 0) return false;
    uint32_t slots = std::min(Le32(info, kSlots), kMaxSlots);
    bool snapshot = type == kTypeSnapshotRw || type == kTypeSnapshotRo;
    // A container with no slots prints nothing unless it is a snapshot.
    if (slots == 0 && !snapshot) return false;
    // A container already printed, for example as a member of a multilevel container, is skipped
    // at top level.
    if (!shown_.insert(number).second) return false;

    std::vector<std::array<uint8_t, kRecordBytes>> records(slots);
    for (uint32_t i = 0; i < slots; ++i) {
        // A slot whose partition id is 0 keeps an all-zero record.
        records[i].fill(0);
        uint32_t id = Le32(info, kPartitionIds + 4 * i);
        if (id != 0) CT_ReadPartitionRecord(c_, id, records[i].data());
    }
    static const std::array<uint8_t, kRecordBytes> kNone{};
    // kNone stands in for absent records, so the reads below never index past the vector.
    const uint8_t* first = slots > 0 ? records[0].data() : kNone.data();
    const uint8_t* second = slots > 1 ? records[1].data() : kNone.data();
    // A mirror shows the half that lies on a disk.
    const uint8_t* shown = first;
    bool readOnly = Le32(first, kReadOnly) != 0;
    bool secondShown = false;
    // When the first record is a mirror half owned by this container and the second lies on a
    // disk, the row shows the second. A second record that is itself a mirror half counts as
    // read-only.
    if (Le32(first, kKind) == kKindMirrorHalf && Le16(first, kOwner) == number &&
        Le16(second, kOnDisk) != 0) {
        shown = second;
        secondShown = true;
        readOnly = Le32(second, kReadOnly) != 0 || Le32(second, kKind) == kKindMirrorHalf;
    }
    // Member view applies unless the type is pass-through or a shown record lies on a disk at a
    // nonzero start; it lists members instead of partitions.
    bool memberView =
        !(type == kTypePassThrough || (Le16(first, kOnDisk) != 0 && Le32(first, kStart) != 0) ||
          (secondShown && Le32(second, kStart) != 0));
    const char* lock = (Le32(info, kFlags) & kLocked) != 0 ? "YES" : "NO ";
    std::string size = FormatSectorSize(Le32(info, kSize));
    std::string chunk = FormatChunkSize(shown);

    // A snapshot prints its rw, ro and original numbers and no partition lines.
    if (snapshot) {
        print_("%-2d    %6s %7s       %-3s  %s      ", static_cast<int>(number), typeText(type),
               size.c_str(), lock, chunk.c_str());
        print_(" SNAPSHOT(rw:%d ro:%d original:%d)\n", static_cast<int>(Le32(info, kSnapshotRw)),
               static_cast<int>(Le32(info, kSnapshotRo)),
               static_cast<int>(Le32(info, kSnapshotSource)));
        return true;
    }
    if (memberView) {
        print_("%-2d    %6s %7s         %-3s %s\n", static_cast<int>(number), typeText(type),
               size.c_str(), lock, chunk.c_str());
        // Each slot with a nonzero length recurses with its slice field as a container number,
        // with no header and not at top level.
        for (uint32_t i = 0; i < slots; ++i)
            if (Le32(records[i].data(), kLength) != 0)
                row(Le32(records[i].data(), kSlice), false, false);
        return true;
    }
    // A member row is indented three spaces and a top-level row is padded after the number
    // instead, so the columns line up either way.
    print_("%s%-2d%s %-7s%7s  %3s    %s %s", topLevel ? "" : "   ", static_cast<int>(number),
           topLevel ? "   " : "", typeText(type), size.c_str(), readOnly ? "RO" : "RW", lock,
           chunk.c_str());
    bool firstLine = true;
    for (uint32_t i = 0; i < slots; ++i) {
        const uint8_t* r = records[i].data();
        // Only partitions on a disk get a line. The first continues the summary line; later ones
        // are indented 39 spaces.
        if (Le16(r, kOnDisk) == 0) continue;
        ORV_DEVICE_ID device{};
        // The device comes from the low 16 bits of the partition's cookie.
        DevCookieToDeviceId(c_, device, static_cast<uint16_t>(Le32(r, kCookie)));
        print_("%s%6s %d:%x:%d %3d   %3d   ", firstLine ? "  " : std::string(39, ' ').c_str(),
               FormatSectorSize(Le32(r, kLength)), device.bus, device.target, device.lun,
               static_cast<int>(Le32(r, kSlice)),
               static_cast<int>(Le32(info, kPartitionIds + 4 * i)));
        PrintCreation(print_, r);
        // "I" marks a RAID-5 partition whose record flags say it is initialising.
        print_(" 0x%08x %2s %04X\n", Le32(r, kStart),
               type == kTypeRaid5 && (Le32(r, kRecordFlags) & kRaid5Initialising) != 0 ? "I" : " ",
               Le16(r, kUserFlags));
        firstLine = false;
    }
    return true;
}

}  // namespace

void DumpContainerTable(ORVAPI_CONTEXT& c, DumpPrinter& print) {
    uint32_t count = CT_GetContainerCount(c, nullptr, nullptr);
    ContainerTable table(c, print);
    for (uint32_t number = 0; number < count; ++number)
        if (table.row(number, number == 0, true)) print("\n");
    print("\n\n");
}

}  // namespace ubo
