// The registry of controller objects, built anew from the drivers for every
// command line and deleted when the line is done.
#pragma once

#include <istream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vk_cli/access/api/handles.h"
#include "vk_cli/core/vk_exception.h"

class Controller;
class Enclosure;
class EnclosureFostrel;

class ControllerMgr {
  public:
    // The class a controller family is built as.
    struct ControllerClass {
        int family;
        Controller* (*make)(const std::string& name, int number, vk::ApiHandle handle);
    };
    // The family classes of this program.
    static const std::vector<ControllerClass>& familyClasses();

    // Lists the controllers and builds one object per controller of a known
    // family; a controller that cannot be built is reported on standard
    // error and left out, a failure about it (failure_ledger.h). An
    // unreadable controller list throws.
    ControllerMgr();
    // The same with another family table (for tests).
    explicit ControllerMgr(const std::vector<ControllerClass>& classes);
    virtual ~ControllerMgr();

    ControllerMgr(const ControllerMgr&) = delete;
    ControllerMgr& operator=(const ControllerMgr&) = delete;

    // Exact, case-sensitive lookup of a controller the command names (it
    // covers it, failure_ledger.h); code 3 when absent.
    Controller* getController(const std::string& name);
    // The top-level enclosure eK; code 112 when absent.
    EnclosureFostrel* getEnclosure(const std::string& name);
    int getControllerCount() const { return static_cast<int>(controllers.size()); }
    // In byte-wise name order: c0, c1, c10, c11, ..., c2.
    const std::map<std::string, Controller*>& getControllers() const { return controllers; }

    // Work over every controller, in name order (controller_mgr_all.cpp).
    void showControllerList();
    // The controller-enclosure rows, then the top-level ones; one header.
    void showEnclosureSummary();
    void showDiagAll();
    void showRebuildSchedules();
    void showVerifySchedules();
    void showSelftestSchedules();
    void showAlarms();
    void showAlarmsReverse(const std::string& word);
    void alarmsCommand(std::istream& rest);
    int schedCommand(std::istream& rest);
    // Hands the firmware words to every controller above family 3; a
    // controller's failure is reported and the next one follows.
    int updateAll(std::istream& words);
    int commitAll();
    int flushAll();
    // Rescans (controller_mgr_rescan.cpp): every controller, or the
    // controllers a line names with its noscan word.
    int rescanAll(bool scan);
    int rescanCommand(std::istream& rest);
    static void lowerCase(std::string& text);
    // The old-style set: rebuild and verify rates, and a unit's write cache,
    // auto-verify and overwrite-ECC policies.
    int setCommand(std::istream& rest);
    int setUnitPolicy(const std::string& what, const std::string& name, std::istream& rest);

  private:
    void build(const std::vector<ControllerClass>& classes);
    // Enclosures of the listed controllers (controller_mgr_enclosures.cpp).
    void discoverEnclosures(const vk::ApiHandleList16& list);
    void release();

    std::map<std::string, Controller*> controllers;
    // Controllers that are there but could not be set up (a read failed).
    int setupFailures = 0;
    // Family 8 and above, "/cN/eM": the summary rows only.
    std::map<std::string, Enclosure*> controllerEnclosures;
    // Families 6 and 7, "eK", K counted across those controllers.
    std::map<std::string, EnclosureFostrel*> topLevelEnclosures;
    // Errors of enclosure lists that failed and of enclosures that could not
    // be built, in discovery order (the summary ends with the first), and by
    // name those of top-level enclosures that could not be built. Lookups
    // answer these in place of "does not exist".
    std::vector<VK_Exception> summaryFailures;
    std::map<std::string, VK_Exception> topLevelFailures;
    // The first list of a family 6 or 7 controller that could not be read,
    // or the first controller whose family could not be read: how many
    // enclosures it holds is not known, so no top-level number from the
    // first it would hold on is given to an enclosure; a name from there on
    // answers that read's error.
    struct UndecidedNames {
        int from;
        VK_Exception error;
    };
    std::optional<UndecidedNames> undecidedNames;
};
