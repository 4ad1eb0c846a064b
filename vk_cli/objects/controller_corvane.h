// Controllers of family 4: the only newer family with the ignore-FUA-write
// and cache-on-degrade policies.
#pragma once

#include "vk_cli/objects/controller_rindle.h"

class ControllerCorvane : public ControllerRindle {
  public:
    static constexpr int kFamily = 4;

    ControllerCorvane(const std::string& name, int number, vk::ApiHandle handle);
    ~ControllerCorvane() override {}

    int setIgnoreFuaWrite(std::istream& rest, const std::string& word) override;
    std::string getIgnoreFuaWrite() override;
    int setOnDegrade(const std::string& word) override;
    std::string getOnDegrade() override;
};
