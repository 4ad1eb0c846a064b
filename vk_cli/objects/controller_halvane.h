// Controllers of family 8: connections instead of ports, and the limits and
// counts of units, drives, phys and enclosure links. Without the
// ignore-FUA-write and cache-on-degrade policies.
#pragma once

#include "vk_cli/objects/controller_rindle.h"

class ControllerHalvane : public ControllerRindle {
  public:
    static constexpr int kFamily = 8;

    ControllerHalvane(const std::string& name, int number, vk::ApiHandle handle);
    ~ControllerHalvane() override {}

    int setIgnoreFuaWrite(std::istream&, const std::string&) override { refusePolicy(); }
    std::string getIgnoreFuaWrite() override { return kNotSupported; }
    int setOnDegrade(const std::string&) override { refusePolicy(); }
    std::string getOnDegrade() override { return kNotSupported; }

    int getMaxConnections() override;
    int getUnitLimit() override;
    int getMaxUnits() override;
    int getMaxDrives() override;
    int getMaxActiveUnits() override;
    int getMaxDrivesPerUnit() override;
    int getPhyCount() override;
    int getActiveDriveCount() override;
    std::string getSasEnclosureLinkLimit() override;
    std::string getSataEnclosureLinkLimit() override;
    // Units that are neither plain disks nor spares; never fails.
    int getActiveUnitCount() override;

    static std::string linkLimitText(uint8_t code);

  private:
    int readCount(int32_t (*call)(vk::ApiHandle, int32_t*));
};
