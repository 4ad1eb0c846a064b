// Operations over every controller of the registry. The controller list
// goes on past a row whose read failed; other listings stop at the first
// failure; schedule listings pass over a controller that has none;
// the firmware update reports a controller's failure and goes on.
#include <iostream>
#include <sstream>
#include <string>

#include "vk_cli/core/api_error.h"
#include "vk_cli/core/failure_ledger.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/logical_disk.h"
#include "vk_cli/shell/controller_mgr.h"
#include "vk_cli/shell/shell.h"

namespace {

constexpr int kSetArgument = 14;     // "Invalid argument in set command."
constexpr int kAlarmsArgument = 15;  // "Invalid argument in alarms command."
constexpr int kSchedArgument = 17;   // "Invalid argument in sched command."
constexpr int kNoController = 23;    // "No controller detected."
constexpr int kRefusedFamily = 24;   // "Invalid operation(s) for the specified controller."
constexpr int kShowArgument = 56;    // "Invalid argument in show command."
constexpr int kTarsisFamily = 3;

// The work over every controller covers every controller (failure_ledger.h):
// one that could not be built fails it.
void coverEveryController() {
    failures::cover("/c*");
}

}  // namespace

void ControllerMgr::showControllerList() {
    coverEveryController();
    // A controller that could not be set up was reported: it is not "none".
    if (controllers.empty() && setupFailures > 0) return;
    if (controllers.empty()) {
        std::cout << "\nNo controller found.\n"
                  << "Make sure appropriate Ostrane/Varnok device driver(s) are loaded."
                  << std::endl;
        return;
    }
    if (g_shell->isNewStyle()) {
        std::cout << "\nCtl   Model        (V)Ports  Drives   Units   NotOpt  RRate   VRate  BBU\n"
                  << std::string(72, '-') << std::endl;
        // A row whose read fails ends there with its error; the other
        // controllers' rows are still listed.
        for (auto& entry : controllers) {
            try {
                entry.second->showListRow();
            } catch (VK_Exception& e) {
                reportFailedRow(e);
            }
        }
        return;
    }
    std::cout << "List of controllers\n" << std::string(19, '-') << std::endl;
    for (auto& entry : controllers) {
        Controller* c = entry.second;
        try {
            std::cout << "Controller " << c->getNumber() << ": " << c->getModel() << " ("
                      << c->getPortCount() << ")" << std::endl;
        } catch (VK_Exception& e) {
            std::cout << std::endl;
            reportFailedRow(e);
        }
    }
}

void ControllerMgr::showDiagAll() {
    coverEveryController();
    for (auto& entry : controllers) entry.second->showDiag();
}

void ControllerMgr::showRebuildSchedules() {
    coverEveryController();
    for (auto& entry : controllers) {
        try {
            entry.second->showRebuildSchedule();
        } catch (VK_Exception&) {
        }
    }
}

void ControllerMgr::showVerifySchedules() {
    coverEveryController();
    for (auto& entry : controllers) {
        try {
            entry.second->showVerifySchedule();
        } catch (VK_Exception&) {
        }
    }
}

void ControllerMgr::showSelftestSchedules() {
    coverEveryController();
    for (auto& entry : controllers) {
        try {
            entry.second->showSelftestSchedule();
        } catch (VK_Exception&) {
        }
    }
}

void ControllerMgr::showAlarms() {
    coverEveryController();
    for (auto& entry : controllers) entry.second->showAlarms();
}

void ControllerMgr::showAlarmsReverse(const std::string& word) {
    std::cout << "\nCtl  Date                        Severity  Alarm Message\n"
              << std::string(78, '-') << std::endl;
    for (auto& entry : controllers) {
        if (word == "reverse") {
            coverEveryController();
            entry.second->showAlarmsReverse();
        } else if (word == "help" || word == "?") {
            g_shell->getHelp()->showShellCommandHelp("show");
            return;
        } else {
            throw VK_Exception(kShowArgument);
        }
    }
}

void ControllerMgr::alarmsCommand(std::istream& rest) {
    rest >> std::ws;
    if (!rest.eof()) throw VK_Exception(kAlarmsArgument);
    showAlarms();
}

int ControllerMgr::schedCommand(std::istream& rest) {
    std::string kind;
    std::string name;
    rest >> kind >> name;
    if (kind == "rebuild") return getController(name)->schedRebuild(rest);
    if (kind == "verify") return getController(name)->schedVerify(rest);
    if (kind == "selftest") return getController(name)->schedSelftest(rest);
    throw VK_Exception(kSchedArgument);
}

int ControllerMgr::updateAll(std::istream& words) {
    if (controllers.empty()) throw VK_Exception(kNoController);
    coverEveryController();
    std::string text;
    std::string word;
    while (words >> word) text += word + " ";
    bool first = true;
    for (auto& entry : controllers) {
        if (entry.second->getFamily() <= kTarsisFamily) continue;
        std::stringstream command(text);
        try {
            entry.second->updateCommand(command, first);
        } catch (VK_Exception& e) {
            // Reported, and the next controller is still updated; the
            // command ends as failed.
            std::cout << e.getMessage() << "\n" << std::endl;
            noteFailedStep();
        }
        first = false;
    }
    return 0;
}

int ControllerMgr::commitAll() {
    coverEveryController();
    for (auto& entry : controllers) entry.second->commit();
    return 0;
}

int ControllerMgr::flushAll() {
    coverEveryController();
    // One empty stream: with no word each controller flushes all its units.
    std::stringstream none;
    for (auto& entry : controllers) entry.second->flushUnits(none);
    return 0;
}

namespace {

// "on" or "off" as the fourth word of a unit setting, and nothing after it.
bool unitSettingValue(std::istream& rest, std::string& unitName, std::string& value) {
    rest >> unitName >> value;
    if (value != "on" && value != "off") throw VK_Exception(kSetArgument);
    rest >> std::ws;
    if (!rest.eof()) throw VK_Exception(kSetArgument);
    return value == "on";
}

// The part of a unit setting that talks to the controller: its failure
// ends the progress line with "Failed." before the error goes on.
template <typename Action>
void guarded(Action action) {
    try {
        action();
    } catch (VK_Exception&) {
        std::cout << "Failed." << std::endl;
        throw;
    }
}

}  // namespace

int ControllerMgr::setUnitPolicy(const std::string& what, const std::string& name,
                                 std::istream& rest) {
    std::string unitName;
    std::string value;
    if (what == "cache") {
        bool on = unitSettingValue(rest, unitName, value);
        // The unit prints its own progress; quiet keeps it from asking about
        // the battery.
        guarded([&] { getController(name)->getUnit(unitName)->setWriteCache(on, "quiet"); });
        return 0;
    }
    if (getController(name)->getFamily() == kTarsisFamily) throw VK_Exception(kRefusedFamily);
    bool on = unitSettingValue(rest, unitName, value);
    bool autoVerify = what == "autoverify";
    std::cout << (autoVerify ? "Setting AutoVerify Policy on /"
                             : "Setting Overwrite ECC Policy on /")
              << name << "/" << unitName << " to " << value << " ... " << std::flush;
    guarded([&] {
        LogicalDisk* unit = getController(name)->getUnit(unitName);
        if (autoVerify)
            unit->setAutoVerify(on);
        else
            unit->setIgnoreEcc(on);
    });
    std::cout << "Done." << std::endl;
    return 0;
}

int ControllerMgr::setCommand(std::istream& rest) {
    std::string what;
    rest >> what;
    if (what == "?") {
        g_shell->getHelp()->showSetHelp();
        return 0;
    }
    std::string name;
    rest >> name;
    rest >> std::ws;
    if (rest.eof()) throw VK_Exception(kSetArgument);
    if (what == "rebuild")
        getController(name)->setRebuildRate(rest);
    else if (what == "verify")
        getController(name)->setVerifyRate(rest);
    else if (what == "cache" || what == "autoverify" || what == "overwriteecc")
        setUnitPolicy(what, name, rest);
    else
        throw VK_Exception(kSetArgument);
    return 0;
}
