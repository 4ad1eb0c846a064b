// One SAS/SATA phy of a controller, /cN/phyM: its row of the phy table and
// its link speed control. Everything is read when shown; the link speed is
// set directly, without a management-log line.
#pragma once

#include <istream>
#include <string>

#include "vk_cli/access/api/handles.h"
#include "vk_cli/core/object.h"

class Controller;

class Phy : public Object {
  public:
    Phy(Controller* owner, const std::string& name, int number, vk::ApiHandle handle);
    ~Phy() override {}

    int execute(std::istream& args) override;
    // The phy's row, after the table header unless it is already printed.
    void showRow(bool headerPrinted);

    const std::string& getName() const { return name; }
    const std::string& getPath() const { return path; }

    // Texts of the library's codes.
    static std::string deviceTypeText(int type);
    static std::string supportedSpeedText(int value);
    static std::string enabledSpeedText(int value);
    static std::string controlText(int value);

  private:
    int show(std::istream& args);
    int set(std::istream& args);
    void setLinkSpeed(const std::string& value);
    static void showHeader();
    std::string getDeviceTypeText();
    std::string getAttachedDrivePath();
    std::string getSasAddressText();
    void printHelp(const char* topic);

    Controller* owner;
    std::string name;
    int number;
    vk::ApiHandle handle;
    std::string path;
};
