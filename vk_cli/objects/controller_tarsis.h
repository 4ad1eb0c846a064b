// Controllers of family 3, the oldest family: no schedules, policies or
// firmware update from here, its own event listing, and the diagnostic
// report alone as its diagnostic output.
#pragma once

#include "vk_cli/objects/controller.h"

class ControllerTarsis : public Controller {
  public:
    static constexpr int kFamily = 3;

    ControllerTarsis(const std::string& name, int number, vk::ApiHandle handle);
    ~ControllerTarsis() override {}

    // The queue delivers its next entry on every request; the listing ends
    // at the first empty answer.
    void showAlarms() override;
    void showAlarmsReverse() override;
    // Units of the six types this family has (controller_create.cpp).
    int createUnitOfType(std::istream& options, const std::string& type,
                         std::string style) override;

    int schedRebuild(std::istream&) override { throwError(kRefused); }
    int schedVerify(std::istream&) override { throwError(kRefused); }
    int schedSelftest(std::istream&) override { throwError(kRefused); }
    int showRebuildSchedule() override { throwError(kRefused); }
    int showVerifySchedule() override { throwError(kRefused); }
    int showSelftestSchedule() override { throwError(kRefused); }
    int addScheduleTask(const std::string&, const std::string&, bool) override {
        throwError(kAddRefused);
    }
    int deleteScheduleTask(int, const std::string&) override { throwError(kAddRefused); }
    int setRebuild(std::istream&, const std::string&) override { throwError(kRefused); }
    int setVerify(std::istream&, const std::string&) override { throwError(kRefused); }
    int setSelftest(std::istream&, const std::string&) override { throwError(kRefused); }
    int setIgnoreFuaWrite(std::istream&, const std::string&) override { throwError(kRefused); }
    std::string getIgnoreFuaWrite() override { return kNotSupported; }
    int setForceDriveCacheOn(std::istream&, const std::string&) override { throwError(kRefused); }
    std::string getForceDriveCacheOn() override { return kNotSupported; }
    int setOnDegrade(const std::string&) override { throwError(kRefused); }
    std::string getOnDegrade() override { return kNotSupported; }
    std::string getAvMode() override { return kNotSupported; }
    int setAvMode(const std::string&) override { throwError(kRefused); }
    std::string getVerifyRate() override { return "-"; }
    int updateFirmware(const std::string&, bool, bool) override { throwError(kRefused); }
    std::string getLbaReorder() override { return kNotSupported; }
    int setLbaReorder(std::istream&, const std::string&) override { throwError(kRefused); }
    void showDiag() override { showDiagReport(); }

    static std::string getSeverityText(int severity);

  private:
    static constexpr int kRefused = 24;     // "Invalid operation(s) for the specified controller."
    static constexpr int kAddRefused = 57;  // "Invalid argument in add command."
    static constexpr const char* kNotSupported = "Not Supported";

    void printEventLine(const char* text, int severity);
};
