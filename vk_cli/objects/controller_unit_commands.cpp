// The controller's words that name units: remove or export one unit (or
// the drive of one port), delete one unit, and flush the write cache of all
// units or of a list of them.
#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>

#include "vk_cli/core/api_error.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/command_words.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/logical_disk.h"
#include "vk_cli/objects/port.h"

namespace {

constexpr int kInvalidPort = 9;        // "Invalid port specified."
constexpr int kMaintArgument = 16;     // "Invalid argument in maint command."
constexpr int kTypeSpare = 13;         // spares hold no cache to flush
constexpr size_t kMaxUnitNames = 128;  // pieces of one u<N>:<N>:... word

// A word of the form <letter><digits>, the letter already checked.
bool onlyDigitsAfterFirst(const std::string& word) {
    return word.find_first_not_of("0123456789", 1) == std::string::npos;
}

bool startsWithDigitAfter(const std::string& word, char letter) {
    return word.size() > 1 && word[0] == letter && word[1] >= '0' && word[1] <= '9';
}

// A unit the flush could not act on: its error is printed, the next unit
// follows, and the command ends as failed.
void printError(VK_Exception& error) {
    std::cout << error.getMessage() << std::endl;
    noteFailedStep();
}

}  // namespace

using cmdwords::atEnd;

int Controller::removeCommand(std::istream& args) {
    if (atEnd(args)) throwError(kMaintArgument);
    bool makeOsAware = true;
    std::string word;
    args >> word;
    if (startsWithDigitAfter(word, 'u')) {
        std::string more;
        if (args >> more) {
            if (more != "noscan") throwError(kMaintArgument);
            makeOsAware = false;
        }
        if (!atEnd(args)) throwError(kMaintArgument);
        if (!onlyDigitsAfterFirst(word)) throwError(kMaintArgument);
        return removeUnit(word, makeOsAware, false, true);
    }
    if (startsWithDigitAfter(word, 'p')) {
        if (!atEnd(args)) throwError(kMaintArgument);
        if (!onlyDigitsAfterFirst(word)) throwError(kInvalidPort);
        auto port = ports.find(word);
        if (port == ports.end()) throwError(kInvalidPort);
        port->second->remove(true);
        return 0;
    }
    throwError(kMaintArgument);
}

int Controller::deleteUnitCommand(std::istream& args) {
    bool makeOsAware = true;
    std::string unitName;
    args >> unitName;
    std::string more;
    if (args >> more) {
        if (more != "noscan") throwError(kMaintArgument);
        makeOsAware = false;
    }
    if (args >> more) throwError(kMaintArgument);
    return deleteUnit(unitName, makeOsAware, true);
}

int Controller::flushUnits(std::istream& args) {
    if (atEnd(args)) {
        // Every unit: one of unknown configuration, left out of `units`, is
        // a unit this flush could not act on.
        coverUnits();
        for (auto& [unitName, unit] : units) {
            if (unit == nullptr || unit->getType() == kTypeSpare) continue;
            try {
                unit->flush();
            } catch (VK_Exception& error) {
                printError(error);
            }
        }
        return 0;
    }
    // Every word is checked before the first unit is flushed.
    std::string word;
    while (args >> word) {
        if (word[0] != 'u') throwError(kMaintArgument);
        parseUnitNameList(word);
    }
    for (const std::string& unitName : unitNames) {
        try {
            getUnit(unitName)->flush();
        } catch (VK_Exception& error) {
            printError(error);
        }
    }
    return 0;
}

int Controller::parseUnitNameList(const std::string& word) {
    std::string rest = word.substr(1);
    if (rest.find_first_not_of(":0123456789") != std::string::npos) throwError(kMaintArgument);
    // At most 128 pieces; whatever follows the 128th colon is dropped.
    size_t start = 0;
    for (size_t pieces = 0; pieces < kMaxUnitNames; ++pieces) {
        size_t colon = rest.find(':', start);
        unitNames.push_back("u" + rest.substr(start, colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    unitNames.sort();
    unitNames.unique();
    return 1;
}
