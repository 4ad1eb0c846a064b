// A found unit of type 13: SPARE; its summary is the unit's row alone.
#pragma once

#include "vk_cli/objects/logical_disk.h"

class LogicalDiskSpare : public LogicalDisk {
  public:
    static constexpr int kTypeCode = 13;

    // A new unit about to be created or migrated to, with the presets of its type.
    explicit LogicalDiskSpare(Controller* controller)
        : LogicalDisk(controller, kTypeCode, "SPARE", false, 0) {}
    LogicalDiskSpare(Controller* controller, const std::string& id, int number,
                     vk::ApiHandle handle)
        : LogicalDisk(controller, id, number, handle, kTypeCode, "SPARE", false) {}
    // A spare has no stripe to tell.
    int getStripeCode(bool) override { throwCatalogError(25); }
};
