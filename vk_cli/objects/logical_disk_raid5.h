// A found unit of type 5: RAID-5; its summary lists the unit's subunits.
#pragma once

#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/logical_disk.h"

class LogicalDiskRaid5 : public LogicalDisk {
  public:
    static constexpr int kTypeCode = 5;

    // A new unit: stripe 64 KB on a family-3 controller, 256 KB elsewhere.
    explicit LogicalDiskRaid5(Controller* controller)
        : LogicalDisk(controller, kTypeCode, "RAID-5", true,
                      controller->getFamily() == vk::kFamilyTarsis ? 7 : 9) {}
    LogicalDiskRaid5(Controller* controller, const std::string& id, int number,
                     vk::ApiHandle handle)
        : LogicalDisk(controller, id, number, handle, kTypeCode, "RAID-5", true) {}
    void showSummary(bool header) override { showSubunitSummary(header); }
};
