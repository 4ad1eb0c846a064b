// A found unit of type 0: RAID-0; its summary lists the unit's subunits.
#pragma once

#include "vk_cli/objects/logical_disk.h"

class LogicalDiskRaid0 : public LogicalDisk {
  public:
    static constexpr int kTypeCode = 0;

    // A new unit about to be created or migrated to, with the presets of its type.
    explicit LogicalDiskRaid0(Controller* controller)
        : LogicalDisk(controller, kTypeCode, "RAID-0", false, 9) {}
    LogicalDiskRaid0(Controller* controller, const std::string& id, int number,
                     vk::ApiHandle handle)
        : LogicalDisk(controller, id, number, handle, kTypeCode, "RAID-0", false) {}
    void showSummary(bool header) override { showSubunitSummary(header); }
};
