// A found unit of type 7: RAID-6; its summary lists the unit's subunits.
#pragma once

#include "vk_cli/objects/logical_disk.h"

class LogicalDiskRaid6 : public LogicalDisk {
  public:
    static constexpr int kTypeCode = 7;

    LogicalDiskRaid6(Controller* controller, const std::string& id, int number,
                     vk::ApiHandle handle)
        : LogicalDisk(controller, id, number, handle, kTypeCode, "RAID-6", true) {}
    void showSummary(bool header) override { showSubunitSummary(header); }
};
