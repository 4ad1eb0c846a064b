// A found unit of type 7: RAID-6; its summary lists the unit's subunits.
#pragma once

#include "vk_cli/objects/logical_disk.h"

class LogicalDiskRaid6 : public LogicalDisk {
  public:
    static constexpr int kTypeCode = 7;

    // A new unit about to be created or migrated to, with the presets of its type.
    explicit LogicalDiskRaid6(Controller* controller)
        : LogicalDisk(controller, kTypeCode, "RAID-6", true, 9) {}
    LogicalDiskRaid6(Controller* controller, const std::string& id, int number,
                     vk::ApiHandle handle)
        : LogicalDisk(controller, id, number, handle, kTypeCode, "RAID-6", true) {}
    void showSummary(bool header) override { showSubunitSummary(header); }
    // The number of parity groups the controller reports; stored.
    int getParityNumber() override;
    int validateConfig() override;

  private:
    int32_t parityNumber = 2;
};
