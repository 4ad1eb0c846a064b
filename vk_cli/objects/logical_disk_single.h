// A found unit of type 11: SINGLE; its summary is the unit's row alone.
#pragma once

#include "vk_cli/objects/logical_disk.h"

class LogicalDiskSingle : public LogicalDisk {
  public:
    static constexpr int kTypeCode = 11;

    // A new unit about to be created or migrated to, with the presets of its type.
    explicit LogicalDiskSingle(Controller* controller)
        : LogicalDisk(controller, kTypeCode, "SINGLE", false, 0) {}
    LogicalDiskSingle(Controller* controller, const std::string& id, int number,
                      vk::ApiHandle handle)
        : LogicalDisk(controller, id, number, handle, kTypeCode, "SINGLE", false) {}
};
