// Rescans over the registry: every controller, or the ones a line names.
// The first failure ends the command.
#include <cctype>
#include <string>
#include <vector>

#include "vk_cli/core/failure_ledger.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/shell/controller_mgr.h"

namespace {

constexpr int kMaintArgument = 16;    // "Invalid argument in maint command."
constexpr int kNoSuchController = 3;  // "Specified controller does not exist."

}  // namespace

void ControllerMgr::lowerCase(std::string& text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// As with flush and commit of every controller, the first failed rescan ends
// the command: the controllers after it wait until the user has seen why.
int ControllerMgr::rescanAll(bool scan) {
    // Every controller: one that could not be built fails the rescan.
    failures::cover("/c*");
    for (auto& entry : controllers) entry.second->rescan(scan);
    return 0;
}

int ControllerMgr::rescanCommand(std::istream& rest) {
    bool scan = true;
    std::vector<std::string> names;
    // Every word is checked before any controller is asked.
    std::string word;
    while (rest >> word) {
        lowerCase(word);
        if (word[0] == 'c')
            names.push_back(word);
        else if (word == "noscan")
            scan = false;
        else
            throw VK_Exception(kMaintArgument);
    }
    if (names.empty()) return rescanAll(scan);
    // Named controllers in the order given, repeats included; an unknown
    // name ends the command after the ones before it.
    for (const std::string& name : names) {
        auto it = controllers.find(name);
        if (it == controllers.end()) throw VK_Exception(kNoSuchController);
        failures::cover("/" + name);
        it->second->rescan(scan);
    }
    return 0;
}
