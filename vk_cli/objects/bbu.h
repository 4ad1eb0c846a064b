// The battery backup unit of a controller, /cN/bbu. Every text is read from
// the library when it is shown; enable, disable and the capacity test go
// through the management log.
#pragma once

#include <istream>
#include <optional>
#include <string>

#include "vk_cli/core/object.h"
#include "vk_cli/core/vk_exception.h"

class Controller;

class BBU : public Object {
  public:
    explicit BBU(Controller* owner);
    ~BBU() override {}

    int execute(std::istream& args) override;

    bool isPresent(bool useCached);
    bool hasBattery(bool useCached);
    std::string getOnlineState();
    std::string getReadyText();
    std::string getStatusText();
    // The BBU column of the controller list.
    std::string getSummary();
    void showTable();

    int getVoltageStatus();
    std::string getVoltageText();
    int getTemperatureStatus();
    std::string getTemperatureText();
    int getTemperature();
    int getBackupCapacity();
    std::string getBackupCapacityText();
    std::string getInstallDateText();
    std::string getLastCapacityTestText();
    std::string getSerialNumberText();
    std::string getFirmwareVersionText();
    std::string getBootloaderVersionText();
    std::string getPcbRevisionText();

    // Texts of the library's codes.
    static std::string readyText(int ready);
    static std::string statusText(int status);
    static std::string levelText(int level);  // voltage and temperature

  private:
    int show(std::istream& args);
    int test(std::istream& args);
    int disable(std::istream& args);
    int enable(std::istream& args);
    void showAttribute(const std::string& word);
    // Asks until yes or no; false (after the abort text) for no.
    bool confirm(const std::string& warning, const std::string& abortText);
    // True when the verb's help was printed (a help word was the only word).
    bool helpWord(const std::string& word, std::istream& args, const char* topic);
    void printHelp(const char* topic);
    // Refuses a verb that needs the battery while `present` is false: with
    // the error of a set-up read that failed, else catalog 59.
    [[noreturn]] void throwAbsent() const;

    Controller* owner;
    std::string onlineState;
    bool present = false;
    bool batteryPresent = false;
    // The error of a set-up read that failed, which leaves `present` false.
    std::optional<VK_Exception> setupFailure;
};
