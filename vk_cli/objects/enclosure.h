// A drive enclosure with its own enclosure-services processor, attached to a
// controller of family 6, 7 or 8, and the elements it holds. Built anew for
// every command line; it reads its protocol and discovers its elements when
// it is constructed and owns them.
//
// EnclosureFostrel: a top-level enclosure /eK of a family 6 or 7 controller,
// numbered across those controllers by the registry. EnclosureHalvane: an
// enclosure /cN/eM of a family-8 controller, made by that controller. A
// plain Enclosure named /cN/eM: the registry's object for the summary rows.
#pragma once

#include <istream>
#include <map>
#include <optional>
#include <string>

#include "vk_cli/access/api/handles.h"
#include "vk_cli/core/object.h"
#include "vk_cli/core/vk_exception.h"

class Alarm;
class Controller;
class ControllerMgr;
class Fan;
class PowerSupply;
class Slot;
class TempSensor;

// The texts of the status column.
struct EnclosureSummary {
    std::string status;  // empty when not read
    // The error of a status read that failed; "UNKNOWN" stands in status.
    std::optional<VK_Exception> statusError;
    std::string protocol;
};

class Enclosure : public Object {
  public:
    // Reads the protocol (a failure throws the library's text and no
    // enclosure exists) and discovers the elements.
    Enclosure(const std::string& name, int number, vk::ApiHandle handle);
    ~Enclosure() override;

    Enclosure(const Enclosure&) = delete;
    Enclosure& operator=(const Enclosure&) = delete;

    // help, ? or show (enclosure_commands.cpp).
    int execute(std::istream& args) override;
    void showTopLevelSummaryRow(bool withHeader);
    void showSummaryRow(bool withHeader);

    // Element lookups by exact name (enclosure.cpp).
    Slot* getSlot(const std::string& elementName);
    Fan* getFan(const std::string& elementName);
    TempSensor* getTempSensor(const std::string& elementName);
    PowerSupply* getPowerSupply(const std::string& elementName);
    Alarm* getAlarm(const std::string& elementName);
    // No enclosure has door elements: always "Device not found.".
    [[noreturn]] Object* getDoor(const std::string& elementName);

    std::string getPath() const { return path; }
    const std::string& getName() const { return name; }
    int getNumber() const { return number; }
    vk::ApiHandle getHandle() const { return handle; }
    // The protocol read at construction.
    const std::string& getProtocol() const { return protocol; }
    int getControllerNumber() const { return controllerNumber; }
    int getControllerFamily() const { return controllerFamily; }
    bool hasDiscoveryFailed() const { return discoveryFailed; }
    // A new library query: "SAF-TE", "SES" or "Unknown"; a failure throws.
    std::string getProtocolText();

  protected:
    std::string protocol;
    int controllerNumber = -1;
    bool discoveryFailed = false;
    std::string path;
    std::string name;
    int number;
    vk::ApiHandle handle;
    int controllerFamily = 0;
    std::map<std::string, Fan*> fans;
    std::map<std::string, Slot*> slots;
    std::map<std::string, Alarm*> alarms;
    std::map<std::string, TempSensor*> tempSensors;
    std::map<std::string, PowerSupply*> powerSupplies;
    // The error of a part of the enclosure whose elements could not be read
    // (the maps hold those of the other parts): element tables and the
    // summary rows end with it, and a lookup of an element not in the maps
    // answers it.
    std::optional<VK_Exception> unreadElements;
    // False for a kind whose list could not be read whole at discovery (its
    // failure line said so): its map holds no count to show.
    bool fansListed = true;
    bool slotsListed = true;
    bool suppliesListed = true;
    bool sensorsListed = true;

  private:
    void discoverElements();
    bool discoverFans();
    bool discoverSlots();
    bool discoverPowerSupplies();
    bool discoverTempSensors();
    bool discoverAlarms();
    void releaseElements();
    // Throws unreadElements when set.
    void requireAllElements() const;
    // After a summary row: writes unreadElements, when set, to standard
    // error and notes the command as failed (enclosure_commands.cpp).
    void reportAfterRow() const;
    // The element of that name, else missingCode (or unreadElements).
    template <class T>
    T* lookUp(const std::map<std::string, T*>& map, const std::string& name, int missingCode) const;

    // Reports (enclosure_commands.cpp).
    void showHelpPage();
    void show(std::istream& args);
    void showAttribute(const std::string& word);
    void showAll();
    void showStatus();
    void showSlots();
    void showFans();
    void showTempSensors();
    void showPowerSupplies();
    void showAlarms();
    void showHelpText();
    unsigned countDrives();
    std::string getStatusText();
    std::string getLocationText() const;
    std::string getVendor();
    std::string getProductId();
    std::string getProductRevision();
    // The name and the counts of a summary row (the alarms' only in the
    // controller-enclosure summary).
    void showSummaryCells(bool withAlarms);
    void readStatus(EnclosureSummary& summary);
};

class EnclosureFostrel : public Enclosure {
  public:
    // The family is that of the registry's controller "c" + number; a
    // controller the registry does not hold gives code 3.
    EnclosureFostrel(ControllerMgr* registry, const std::string& name, int number,
                     int controllerNumber, vk::ApiHandle handle);
    ~EnclosureFostrel() override {}
};

class EnclosureHalvane : public Enclosure {
  public:
    EnclosureHalvane(Controller* controller, const std::string& name, int number,
                     vk::ApiHandle handle);
    ~EnclosureHalvane() override {}
};
