// A found unit of type 2: RAID-1; its summary lists the unit's subunits.
#pragma once

#include "vk_cli/objects/logical_disk.h"

class LogicalDiskRaid1 : public LogicalDisk {
  public:
    static constexpr int kTypeCode = 2;

    // A new unit about to be created or migrated to, with the presets of its type.
    explicit LogicalDiskRaid1(Controller* controller)
        : LogicalDisk(controller, kTypeCode, "RAID-1", true, 0) {}
    LogicalDiskRaid1(Controller* controller, const std::string& id, int number,
                     vk::ApiHandle handle)
        : LogicalDisk(controller, id, number, handle, kTypeCode, "RAID-1", true) {}
    void showSummary(bool header) override { showSubunitSummary(header); }
};
