// A found unit of type 6: RAID-10; its summary lists each subunit with its members.
#pragma once

#include "vk_cli/objects/logical_disk.h"

class LogicalDiskRaid10 : public LogicalDisk {
  public:
    static constexpr int kTypeCode = 6;

    // A new unit about to be created or migrated to, with the presets of its type.
    explicit LogicalDiskRaid10(Controller* controller)
        : LogicalDisk(controller, kTypeCode, "RAID-10", true, 9) {}
    LogicalDiskRaid10(Controller* controller, const std::string& id, int number,
                      vk::ApiHandle handle)
        : LogicalDisk(controller, id, number, handle, kTypeCode, "RAID-10", true) {}
    void showSummary(bool header) override { showNestedSummary(header); }
};
