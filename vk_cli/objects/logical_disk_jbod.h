// A found unit of type 15: JBOD; its summary is the unit's row alone.
#pragma once

#include "vk_cli/objects/logical_disk.h"

class LogicalDiskJBOD : public LogicalDisk {
  public:
    static constexpr int kTypeCode = 15;

    // A new unit about to be created or migrated to, with the presets of its type.
    explicit LogicalDiskJBOD(Controller* controller)
        : LogicalDisk(controller, kTypeCode, "JBOD", false, 0) {}
    LogicalDiskJBOD(Controller* controller, const std::string& id, int number, vk::ApiHandle handle)
        : LogicalDisk(controller, id, number, handle, kTypeCode, "JBOD", false) {}
};
