// A found unit of type 8: RAID-50; its summary lists each subunit with its members.
#pragma once

#include "vk_cli/objects/logical_disk.h"

class LogicalDiskRaid50 : public LogicalDisk {
  public:
    static constexpr int kTypeCode = 8;

    LogicalDiskRaid50(Controller* controller, const std::string& id, int number,
                      vk::ApiHandle handle)
        : LogicalDisk(controller, id, number, handle, kTypeCode, "RAID-50", true) {}
    void showSummary(bool header) override { showNestedSummary(header); }
};
