// The common part of the newer controller families (4, 6, 7 and 8): the
// event listing with dates, the weekly task schedules, the force-drive-cache
// and AV-mode policies and the schedule set keywords. The ignore-FUA and
// cache-on-degrade policies differ by family and stay with the family
// classes.
#pragma once

#include <cstdint>

#include "vk_cli/access/api/schedules.h"
#include "vk_cli/access/firmware/firmware_image.h"
#include "vk_cli/objects/controller.h"

class ControllerRindle : public Controller {
  public:
    // The family code every newer controller starts with; the family
    // classes store their own over it.
    static constexpr int kFamily = 4;

    ~ControllerRindle() override {}

    // Event listing (controller_rindle.cpp).
    void showAlarms() override;
    void showAlarmsReverse() override;
    static std::string getSeverityText(int severity);

    // Task schedules (controller_rindle_schedule.cpp, _tasks.cpp).
    int schedRebuild(std::istream& args) override;
    int schedVerify(std::istream& args) override;
    int schedSelftest(std::istream& args) override;
    int showRebuildSchedule() override;
    int showVerifySchedule() override;
    int showSelftestSchedule() override;
    int addScheduleTask(const std::string& when, const std::string& kind, bool flag) override;
    int deleteScheduleTask(int slot, const std::string& kind) override;

    // Schedule set keywords (controller_rindle_set.cpp).
    int setRebuild(std::istream& rest, const std::string& word) override;
    int setVerify(std::istream& rest, const std::string& word) override;
    int setSelftest(std::istream& rest, const std::string& word) override;

    // Force drive cache on and AV mode (controller_rindle.cpp).
    int setForceDriveCacheOn(std::istream& rest, const std::string& word) override;
    std::string getForceDriveCacheOn() override;
    std::string getAvMode() override;
    int setAvMode(const std::string& word) override;

    // Settings read and written one by one (controller_rindle.cpp).
    std::string getVerifyRate() override;
    std::string getLbaReorder() override;
    int setLbaReorder(std::istream& rest, const std::string& word) override;

    // Controller policies (controller_rindle_policies.cpp).
    void setAutoRebuild(const std::string& word) override;
    std::string getAutoRebuild(const std::string& showMessage) override;
    void showControllerBus() override;
    std::string getCarveSize(const std::string& showMessage) override;
    void setCarveSize(const std::string& word) override;
    void showModePageControl(std::istream& rest) override;
    void setModePageControl(std::istream& rest, const std::string& word) override;
    void showAutoExport(std::istream& rest) override;
    void setAutoExport(std::istream& rest, const std::string& word) override;
    void showForceHaltTimer(std::istream& rest) override;
    void setForceHaltTimer(std::istream& rest, const std::string& word) override;
    void showForcePeerRead(std::istream& rest) override;
    void setForcePeerRead(std::istream& rest, const std::string& word) override;
    void showPciReset(std::istream& rest) override;
    void setPciReset(std::istream& rest, const std::string& word) override;
    // The host bus word as its type, width and speed texts.
    struct BusText {
        std::string type, width, speed;
    };
    static BusText decodeBusInfo(uint32_t bus);
    // The text after the first '=' of a set word; the whole word without one.
    static std::string settingValue(const std::string& word);

    // Background tasks and the controller log (controller_rindle_tasks.cpp).
    void setRebuildBackgroundTask(std::istream& rest, const std::string& word, int rate) override;
    void setVerifyBackgroundTask(std::istream& rest, const std::string& word, int rate) override;
    void showBackgroundTask(int kind, int item, bool shortForm) override;
    void showDiag() override;
    void showControllerLog();

    // Firmware update (controller_rindle_firmware.cpp).
    int updateFirmware(const std::string& file, bool force, bool warning) override;
    int checkFirmwareImage(const std::string& file, vk::ApiFirmwareCompat& record);
    int showFirmwareCompatibility(const std::string& file);

    // Units of every type the newer families have (controller_create.cpp).
    int createUnitOfType(std::istream& options, const std::string& type,
                         std::string style) override;

    // The text after the first '=' of a set word ("" without one).
    static std::string valueOf(const std::string& word);
    // Skips blanks; true when no word follows.
    static bool atEnd(std::istream& rest);

    // Day word "sun".."sat" (any case) to 0..6; code 61 otherwise.
    int parseDay(std::string word);

  protected:
    ControllerRindle(const std::string& name, int number, vk::ApiHandle handle);

    // Ends a change announced on the current line: "Done." on success, else
    // "Failed." and the library's error.
    int finishCall(int32_t rc, const char* done = "Done.");
    // A failed policy read prints "Failed." and raises the library's error.
    void finishRead(int32_t rc);

    // The policies a family does not have: setting one is refused (code 24)
    // without a look at the words, showing one says so.
    [[noreturn]] static void refusePolicy() { throwError(kRefused); }

    // An on/off policy: "on" or "off" as the last word of the command (code
    // 62 otherwise), announced as "Enabling controller /cN <policy> policy".
    int switchPolicy(std::istream& rest, const std::string& word, const char* policy,
                     int32_t (*enable)(vk::ApiHandle), int32_t (*disable)(vk::ApiHandle));
    static constexpr const char* kNotSupported = "Not Supported";
    static constexpr int kRefused = 24;  // "Invalid operation(s) for the specified controller."

  private:
    // Policy helpers: one library call each, failures raised.
    uint8_t readAutoRebuild();
    void writeAutoRebuild(uint8_t policy);
    uint64_t readLunSize();
    void writeLunSize(uint64_t sectors);
    // Auto export, the halt timer, peer read and PCI reset: families 7 and 8.
    bool hasLatePolicies() const;
    void checkShow(std::istream& rest, bool late);
    std::string checkSet(std::istream& rest, const std::string& word, bool late);
    void finishShow(int32_t rc, const std::string& text);
    void checkModePageControl();
    // Background tasks: code 149 without task modes, the low-latency warning.
    void checkTaskMode(int mode, const std::string& task);
    void setBackgroundTask(std::istream& rest, const std::string& word, int rate, bool verify);

    // Timed tasks.
    int addRebuildTask(int day, int hour, int hours);
    int addVerifyTask(int day, int hour, int hours);
    int addSelftestTask(int day, int hour);
    int removeRebuildTask(int slot);
    int removeVerifyTask(int slot);
    int removeSelftestTask(int slot);
    int enableRebuildSchedule(std::istream& rest);
    int disableRebuildSchedule(std::istream& rest);
    int enableVerifySchedule(std::istream& rest);
    int disableVerifySchedule(std::istream& rest);
    int enableSelftestTasks(std::istream& rest, uint16_t bits);
    int disableSelftestTasks(std::istream& rest, uint16_t bits);
    int setBasicVerify(std::istream& rest);

    // The old-style sched sub-commands.
    int schedAddRebuildTask(std::istream& args);
    int schedAddVerifyTask(std::istream& args);
    int schedAddSelftestTask(std::istream& args);
    int schedRemoveRebuildTask(std::istream& args);
    int schedRemoveVerifyTask(std::istream& args);
    int schedRemoveSelftestTask(std::istream& args);
    int schedEnableSelftest(std::istream& args);
    int schedDisableSelftest(std::istream& args);

    vk::ApiSchedule readSchedule();
    uint8_t readVerifyState();
    bool verifyIsBasic();
    void printBasicVerifyWarning(const char* change);
    void walkEvents(bool newestFirst);
    uint32_t otherEnd(bool newestFirst, uint32_t start);
};
