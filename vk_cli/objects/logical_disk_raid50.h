// A found unit of type 8: RAID-50; its summary lists each subunit with its members.
#pragma once

#include "vk_cli/objects/logical_disk.h"

class LogicalDiskRaid50 : public LogicalDisk {
  public:
    static constexpr int kTypeCode = 8;

    // A new unit about to be created or migrated to, with the presets of its type.
    explicit LogicalDiskRaid50(Controller* controller)
        : LogicalDisk(controller, kTypeCode, "RAID-50", true, 9) {}
    LogicalDiskRaid50(Controller* controller, const std::string& id, int number,
                      vk::ApiHandle handle)
        : LogicalDisk(controller, id, number, handle, kTypeCode, "RAID-50", true) {}
    void showSummary(bool header) override { showNestedSummary(header); }
    // The controller is not asked: a found unit counts as groups of three.
    int getGroupSize(bool useCached) override { return useCached ? groupSize : 3; }
};
