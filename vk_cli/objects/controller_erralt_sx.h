// Controllers of families 6 and 7, told apart by the library: without the
// ignore-FUA-write and cache-on-degrade policies.
#pragma once

#include "vk_cli/objects/controller_rindle.h"

class ControllerErraltSX : public ControllerRindle {
  public:
    static constexpr int kFamily = 6;
    static constexpr int kFamilyBus = 7;

    // Asks the library for the family; a failure leaves as VK_Exception.
    ControllerErraltSX(const std::string& name, int number, vk::ApiHandle handle);
    ~ControllerErraltSX() override {}

    int setIgnoreFuaWrite(std::istream&, const std::string&) override { refusePolicy(); }
    std::string getIgnoreFuaWrite() override { return kNotSupported; }
    int setOnDegrade(const std::string&) override { refusePolicy(); }
    std::string getOnDegrade() override { return kNotSupported; }
};
