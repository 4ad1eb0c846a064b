/*
 * Checks the rules for a new unit and builds the 20-byte configuration entries that describe it.
 * unit_config_check_count, unit_config_check_stripe and unit_config_raid50_groups validate a
 * type's drive count, stripe code and RAID-50 grouping against static tables. unit_config_layout
 * picks one of three shapes for a type. unit_config_build then writes a unit entry, any group or
 * status-group entries, one entry per drive and one per volume into the caller's UnitConfig. The
 * build relies on the count and stripe checks having passed.
 */
#include "vk_cli/access/corvane/unit_config.h"

#include <cstring>

#include "vk_cli/access/errors/api_errors.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/facade.h"

namespace vk {

namespace {

using namespace config;

// Drive-count rule per type: at least `min` drives, at most `max`, even when asked.
struct CountRule {
    int32_t type;
    int32_t min, max;
    bool even;
};
// Stands for no upper bound on the count.
constexpr int32_t kAny = 0x7FFFFFFF;
// Types not listed fail the count check as a bad configuration. For example, RAID-10 with 5 drives
// fails the even rule, and RAID-6 with 4 fails the minimum.
const CountRule kCountRules[] = {
    {desc::kRaid0, 2, kAny, false}, {desc::kRaid1b, 2, 2, false},   {desc::kRaid5, 3, kAny, false},
    {desc::kRaid10, 4, kAny, true}, {desc::kRaid6, 5, kAny, false}, {desc::kRaid50, 6, kAny, false},
    {desc::kSingle, 1, 1, false},   {desc::kDisk, 1, 1, false},     {desc::kSpare, 1, 1, false},
    {desc::kJbod, 1, 1, false},
};

// RAID-50 groupings: drives, then the group sizes accepted. A row with
// `fixed` takes its one group size whatever was asked.
struct Grouping {
    int32_t drives;
    bool fixed;
    int32_t sizes[3];
};
// Drive counts not listed have no grouping. For example, 16 drives with group size 8 give 2
// groups, 16 with size 6 give 0, and 9 drives give 3 groups whatever size was asked.
const Grouping kRaid50Groupings[] = {
    {6, true, {3}},          {8, true, {4}},       {9, true, {3}},   {10, true, {5}},
    {12, false, {3, 4, 6}},  {14, false, {7}},     {15, false, {5}}, {16, false, {4, 8}},
    {18, false, {6, 9}},     {20, false, {5, 10}}, {21, false, {7}}, {22, false, {11}},
    {24, false, {6, 8, 12}}, {26, false, {13}},    {27, false, {9}}, {28, false, {7, 14}},
    {30, false, {10, 15}},   {32, false, {8, 16}},
};

// Byte offset of entry index, at 20 bytes each; the build keeps index below kSlots through its
// total check.
uint8_t* entry(UnitConfig* c, uint32_t index) {
    return c->area + index * kEntrySize;
}

// A drive entry holds the disk type code in byte 1 and the port in byte 3; its other bytes stay
// zero from the clearing in unit_config_build.
void driveEntry(uint8_t* e, const ApiHandle& drive) {
    e[1] = kDiskEntry;
    e[3] = drive.port();
}

}  // namespace

ConfigLayout unit_config_layout(int32_t type) {
    switch (type) {
        case desc::kRaid0:
        case desc::kRaid1b:
        case desc::kRaid5:
        case desc::kRaid6:
            return ConfigLayout::Flat;
        case desc::kRaid10:
        case desc::kRaid50:
            return ConfigLayout::Grouped;
        case desc::kSingle:
        case desc::kDisk:
        case desc::kSpare:
        case desc::kJbod:
            return ConfigLayout::OneEntry;
    }
    return ConfigLayout::Unknown;
}

bool unit_config_striped(int32_t type) {
    return type == desc::kRaid0 || type == desc::kRaid5 || type == desc::kRaid10 ||
           type == desc::kRaid6 || type == desc::kRaid50;
}

int32_t unit_config_check_count(int32_t type, int32_t count) {
    for (const CountRule& r : kCountRules) {
        if (r.type != type) continue;
        // Only the first rule for the type decides.
        if (count < r.min || count > r.max || (r.even && count % 2 != 0)) return kApiDriveCount;
        return 0;
    }
    return kApiBadConfiguration;
}

int32_t unit_config_check_stripe(int32_t type, int32_t stripe) {
    // Types without stripes accept any stripe value; RAID-6 also refuses code 5.
    if (!unit_config_striped(type)) return 0;
    bool known = stripe == 5 || stripe == 7 || stripe == 9;  // 16, 64 and 256 KiB
    if (!known || (type == desc::kRaid6 && stripe == 5)) return kApiStripeSize;
    return 0;
}

int32_t unit_config_raid50_groups(int32_t drives, int32_t group_size) {
    for (const Grouping& g : kRaid50Groupings) {
        if (g.drives != drives) continue;
        if (g.fixed) return drives / g.sizes[0];
        for (int32_t s : g.sizes)
            if (s != 0 && s == group_size) return drives / s;
        return 0;
    }
    return 0;
}

// A single-entry type takes one entry. A grouped type takes 1 unit entry + groups + drives. A flat
// type takes 1 unit entry, one status-group entry for RAID-6, then the drives. Volumes follow
// except for single-entry types. For example, RAID-50 of 12 drives in groups of 4 gives 1 + 3 + 12
// = 16 entries before volumes, and 18 with 2 volumes.
int32_t unit_config_build(const ApiHandleList128* drives, int32_t type, int32_t stripe,
                          int32_t group_size, const uint64_t* volumes_kb, int32_t volume_count,
                          UnitConfig* out) {
    ConfigLayout layout = unit_config_layout(type);
    uint32_t n = uint32_t(drives->count);
    // A null volume list or a count that is not positive means no volume entries.
    uint32_t volumes = volume_count > 0 && volumes_kb ? uint32_t(volume_count) : 0;
    uint32_t groups = 0, per_group = 0;
    if (type == desc::kRaid10) {
        groups = n / 2, per_group = 2;
    } else if (type == desc::kRaid50) {
        int32_t g = unit_config_raid50_groups(int32_t(n), group_size);
        if (g == 0) return err_api(kApiBadGrouping);
        groups = uint32_t(g), per_group = n / groups;
    }
    uint32_t before = layout == ConfigLayout::OneEntry  ? 1
                      : layout == ConfigLayout::Grouped ? 1 + groups + n
                                                        : 1 + (type == desc::kRaid6 ? 1 : 0) + n;
    uint32_t total = layout == ConfigLayout::OneEntry ? 1 : before + volumes;
    // The area holds 107 entries; a longer request is refused before it is written.
    if (total > kSlots) return err_api(kApiDriveCount);

    // Cleared first, so unused slots and any byte not set below stay zero.
    std::memset(out->area, 0, sizeof out->area);
    uint8_t* unit = entry(out, 0);
    uint32_t next = 1;
    switch (layout) {
        case ConfigLayout::OneEntry:
            unit[1] = uint8_t(type);
            unit[3] = drives->handles[0].port();
            break;
        case ConfigLayout::Grouped:
            unit[0] = uint8_t(groups);
            // RAID-10 carries the stripe on the unit entry; RAID-50 carries it on each RAID-5
            // group entry instead.
            unit[2] = type == desc::kRaid10 ? uint8_t(stripe) : 0;
            for (uint32_t g = 0; g < groups; ++g) {
                uint8_t* ge = entry(out, next++);
                ge[0] = uint8_t(per_group);
                ge[1] = type == desc::kRaid10 ? 2 : 5;  // RAID-1 or RAID-5 groups
                ge[2] = type == desc::kRaid50 ? uint8_t(stripe) : 0;
                for (uint32_t k = 0; k < per_group; ++k)
                    driveEntry(entry(out, next++), drives->handles[g * per_group + k]);
            }
            break;
        default:
            unit[0] = uint8_t(n);
            unit[1] = uint8_t(type);
            unit[2] = type == desc::kRaid1b ? 0 : uint8_t(stripe);
            if (type == desc::kRaid6) {
                // RAID-6 records one status group in the unit entry and places that entry right
                // after it, before the drives.
                unit[kRaid6GroupCount] = 1;
                entry(out, next++)[1] = kStatusGroupEntry;
            }
            for (uint32_t i = 0; i < n; ++i) driveEntry(entry(out, next++), drives->handles[i]);
            break;
    }
    if (layout != ConfigLayout::OneEntry) {
        uint64_t start = 0;
        for (uint32_t j = 0; j < volumes; ++j) {
            uint8_t* v = entry(out, next++);
            // Doubling turns KiB into 512-byte blocks. Each volume starts where the previous one
            // ended, written as low and high 32-bit words. For example, 1024 and 2048 KiB give
            // start 0 with length 2048, then start 2048 with length 4096.
            uint64_t blocks = volumes_kb[j] * 2;
            v[1] = kVolumeEntry;
            v[2] = uint8_t(j);
            put32(v + 4, uint32_t(start));
            put32(v + 8, uint32_t(start >> 32));
            put32(v + 12, uint32_t(blocks));
            put32(v + 16, uint32_t(blocks >> 32));
            start += blocks;
        }
    }
    out->total = total;
    out->before_volumes = before;
    return 0;
}

}  // namespace vk
