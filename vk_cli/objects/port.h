// The drive port object /cN/pM: one per port index of a controller, with or
// without a drive. It keeps no drive data: every value is read when shown.
#pragma once

#include <cstdint>
#include <istream>
#include <string>

#include "vk_cli/access/api/handles.h"
#include "vk_cli/access/api/statistics.h"
#include "vk_cli/core/object.h"

class Controller;

class Port : public Object {
  public:
    Port(Controller* owner, const std::string& name, int number, vk::ApiHandle handle);
    ~Port() override {}

    // The /cN/pM command verbs arrive with the port command table.
    int execute(std::istream& args) override;

    // The port's row of the drive table, after the header when asked; false
    // when the table has no row for it (an empty virtual port).
    bool showRow(bool header);
    // Drive status 0, or the status query failed.
    bool isEmpty();
    void getUnitInfo(std::string& unitText, std::string& unitStatusText);
    std::string getUnitName();
    // 0: drive type ("SATA", "SAS", "None"); 1: interface ("Direct", ...).
    std::string getInterfaceText(int which);

    // The port's row under the iostat header, with its I/O count.
    void showIostatRow(int count);

    // Attribute lines (port_attributes.cpp): one word, one or two lines.
    void showAttribute(const std::string& word);
    // One attribute word of showAttribute; a failed read throws.
    void showAttributeLine(const std::string& word);
    // The words "show all" lists for this family and drive type.
    void writeAllAttributeNames(std::string& out);
    void showStatus();
    void showModel();
    void showSerial();
    void showCapacity();
    void showSmart();
    void showUnit();
    void showFirmware();
    void showDriveInterface();
    void showDrivePorts();
    void showConnections();
    void showWwn();
    void showReallocatedSectors();
    void showPowerOnHours();
    void showTemperature();
    void showSpindleSpeed();
    void showQueuing();
    void showLinkSpeed();

    // Enclosure slot, phy, identify light, I/O counter and removal
    // (port_slot.cpp).
    // The port is cabled to an enclosure drive slot.
    bool hasSlot();
    // The Encl-Slot text of the virtual-port row.
    void getEnclosureSlotText(std::string& text);
    // The phy the drive is attached to; a failed query throws.
    int getPhyNumber();
    // identify=on|off: the slot's identify light; "N/A" without a slot.
    void setIdentify(std::istream& rest, const std::string& word);
    void showIdentify();
    void showIostat();
    // Takes the drive out of the configuration; unless quiet, asks first.
    int remove(bool quiet);

    // The port verbs (port_commands.cpp).
    int showCommand(std::istream& args);
    int setCommand(std::istream& args);
    int removeCommand(std::istream& args);

    // Drive performance statistics (port_stats.cpp, port_stats_commands.cpp).
    void showStatsCommand(std::istream& args);
    void showStats(const std::string& type, bool header);
    void showInstantaneousStats(bool header);
    void showRunningAverageStats(bool header, int copy);
    void showHistogram(bool header, int copy);
    void showLongCommandTimes(bool header, int copy);
    void showExtendedStats(bool header);
    // The leading columns of a statistics row; whether the statistics follow.
    bool showStatsLead(bool full);
    void clearStatsCommand(std::istream& args);
    void clearStats(const std::string& type);
    static void printStatsHeader();
    static void printPortLeadHeader();
    static void printLongCommandHeader();
    static void printHistogramHeader();
    static void printExtendedHeader();

    const std::string& getName() const { return name; }
    const std::string& getPath() const { return path; }
    int getNumber() const { return number; }
    vk::ApiHandle getHandle() const { return handle; }

    [[noreturn]] static void throwError(int code);
    [[noreturn]] static void throwApiError();

  private:
    // The drive status for the printers that read it themselves: a failed
    // query throws, an empty port is code 20.
    uint8_t requireDrive();
    // Printers whose failure is shown in place and does not end the command.
    void showCount(const char* label, int32_t (*call)(vk::ApiHandle, uint32_t*), const char* unit);
    // The unit column of a row: "u<N>", "u?" or "-"; the unit's status byte.
    std::string rowUnitText(int* unitStatus);
    // The cells of a drive's row after its name.
    bool showRowCells(uint8_t status, std::string statusText);
    // The instantaneous or running-average row over the record read.
    void showSummaryRow(bool header, int32_t (*read)(vk::ApiHandle, vk::ApiDriveStatsSummary*, int),
                        int copy);

    Controller* owner;
    std::string name;
    int number;
    vk::ApiHandle handle;
    std::string path;
};
