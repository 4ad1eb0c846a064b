/*
 * Maps each library unit type code to its legacy-shell text, action-log text and stripe flag by
 * scanning a fixed table.
 */
#include "vk_cli/shell/unit_type_texts.h"

#include "vk_cli/access/corvane/unit_tree.h"

namespace shell_text {

namespace {

using namespace vk::desc;

// The two disk codes share the log text DISK but differ in the legacy column.
const UnitTypeRow kRows[] = {
    {kRaid0, "RAID 0", "RAID 0", true},      {kRaid1, "RAID 1", "RAID 1", false},
    {kRaid1b, "RAID 1", "RAID 1", false},    {kRaid5, "RAID 5", "RAID 5", true},
    {kRaid10, "RAID 10", "RAID 10", true},   {kRaid6, "RAID 6", "RAID 6", true},
    {kRaid50, "RAID 50", "RAID 50", true},   {kSingle, "Single Disk", "SINGLE DISK", false},
    {kDisk, "CBOD", "DISK", false},          {kSpare, "SPARE", "SPARE", false},
    {kDisk2, "RAID SUBUNIT", "DISK", false}, {kJbod, "JBOD", "JBOD", false},
};

}  // namespace

const UnitTypeRow* unitTypeRow(long type) {
    // Each uint8_t type is widened to long for the comparison, so a code outside 0 to 255 never
    // matches.
    for (const UnitTypeRow& row : kRows)
        if (row.type == type) return &row;
    return nullptr;
}

}  // namespace shell_text
