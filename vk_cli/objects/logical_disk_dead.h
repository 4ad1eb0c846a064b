// A found unit of type 64: UNKNOWN; its summary is the unit's row alone.
#pragma once

#include "vk_cli/objects/logical_disk.h"

class LogicalDiskDead : public LogicalDisk {
  public:
    static constexpr int kTypeCode = 64;

    LogicalDiskDead(Controller* controller, const std::string& id, int number, vk::ApiHandle handle)
        : LogicalDisk(controller, id, number, handle, kTypeCode, "UNKNOWN", false) {}
};
