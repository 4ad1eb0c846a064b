// The configuration entries that describe a new or reconfigured unit to a
// Corvane controller: 20-byte entries in the layout of the unit descriptor
// list, built from a drive list.
#pragma once

#include <cstdint>

#include "vk_cli/access/api/handles.h"
#include "vk_cli/access/corvane/unit_tree.h"

namespace vk {

namespace config {
constexpr uint32_t kEntrySize = 20;
constexpr uint32_t kSlots = 107;                     // entries the area holds
constexpr uint32_t kAreaSize = kEntrySize * kSlots;  // 2140
constexpr uint8_t kVolumeEntry = 0x80;
constexpr uint8_t kStatusGroupEntry = 0x30;
constexpr uint8_t kDiskEntry = desc::kDisk;
constexpr int kRaid6GroupCount = 18;  // unit entry: status groups that follow
}  // namespace config

enum class ConfigLayout { Flat, Grouped, OneEntry, Unknown };

// The layout a type is built in; Unknown for the codes a create refuses.
ConfigLayout unit_config_layout(int32_t type);
// Whether the type carries a stripe code.
bool unit_config_striped(int32_t type);
// Drive-count rule of a type: 0 when a list of `count` drives is accepted,
// else the API error (33 unknown type, 26 wrong count).
int32_t unit_config_check_count(int32_t type, int32_t count);
// Stripe rule: 0, or API error 27.
int32_t unit_config_check_stripe(int32_t type, int32_t stripe);
// Groups of a RAID-50 of `drives` drives with requested group size; 0 when
// the pair has no grouping.
int32_t unit_config_raid50_groups(int32_t drives, int32_t group_size);

// The built entries: `total` entries in `area`, of which the first
// `before_volumes` describe the unit and its drives.
struct UnitConfig {
    uint8_t area[config::kAreaSize];
    uint32_t total;
    uint32_t before_volumes;
};

// Builds the entries of a create (the checks of type, count, stripe and
// drives have passed). 0, or -1 after recording API error 35 (no RAID-50
// grouping) or 26 (more entries than the area holds; nothing written).
int32_t unit_config_build(const ApiHandleList128* drives, int32_t type, int32_t stripe,
                          int32_t group_size, const uint64_t* volumes_kb, int32_t volume_count,
                          UnitConfig* out);

}  // namespace vk
