// Object paths (/cN, /cN/uM, /cN/pM, /cN/phyM, /cN/bbu, /cN/eM, /eK and the
// enclosure elements below them, //host/...) and the focus
// that relative commands start from.
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/alarm.h"
#include "vk_cli/objects/bbu.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/enclosure.h"
#include "vk_cli/objects/fan.h"
#include "vk_cli/objects/logical_disk.h"
#include "vk_cli/objects/phy.h"
#include "vk_cli/objects/port.h"
#include "vk_cli/objects/power_supply.h"
#include "vk_cli/objects/slot.h"
#include "vk_cli/objects/temp_sensor.h"
#include "vk_cli/shell/controller_mgr.h"
#include "vk_cli/shell/shell.h"

namespace {

constexpr int kSyntaxError = 2;           // "Syntax Error."
constexpr int kFailedToInstantiate = 21;  // "Failed to instantiate an object."
constexpr int kInvalidUri = 42;           // "Invalid shell command URI specified."
constexpr int kInvalidSyntax = 43;        // "Invalid shell command syntax."
constexpr int kInvalidValue = 44;         // "Invalid shell command value."
constexpr int kRemoteHost = 54;           // "Remote services are not supported with this software."
constexpr int kNeedsNewInput = 55;  // "Invalid feature, only available with VK_CLI_INPUT_STYLE=new"

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// The drive table names a slot sltK; typed back, that is slotK.
std::string slotName(const std::string& word) {
    return startsWith(word, "slt") ? "slot" + word.substr(3) : word;
}

// The element an element word names, by the first kind it contains; the
// enclosure looks the word itself up.
Object* elementOf(Enclosure& enclosure, const std::string& word) {
    if (contains(word, "slot") || contains(word, "slt")) return enclosure.getSlot(slotName(word));
    if (contains(word, "fan")) return enclosure.getFan(word);
    if (contains(word, "temp")) return enclosure.getTempSensor(word);
    if (contains(word, "pwrs")) return enclosure.getPowerSupply(word);
    if (contains(word, "alm")) return enclosure.getAlarm(word);
    if (contains(word, "door")) enclosure.getDoor(word);
    throw VK_Exception(kSyntaxError);
}

}  // namespace

Object* Shell::resolvePath(ControllerMgr& mgr, const std::string& path) {
    std::string spaced = path;
    replaceWithBlanks(spaced, '/');
    std::istringstream in(spaced);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty()) throw VK_Exception(kInvalidSyntax);

    size_t at = 0;
    if (startsWith(path, "//")) {
        std::string host = words[at++];
        std::string shortName = getHostName(true);
        std::string fullName = getHostName(false);
        lowerCaseWord(host);
        lowerCaseWord(shortName);
        lowerCaseWord(fullName);
        if (host != shortName && host != fullName) throw VK_Exception(kRemoteHost);
        if (at == words.size()) return this;
    }
    const std::string& top = words[at++];
    if (top[0] != 'c' && top[0] != 'e') throw VK_Exception(kSyntaxError);
    const size_t left = words.size() - at;
    if (top[0] == 'e') {
        if (left > 1) throw VK_Exception(kSyntaxError);
        Enclosure* enclosure = mgr.getEnclosure(top);
        return left == 0 ? enclosure : elementOf(*enclosure, words[at]);
    }
    if (left == 0) return mgr.getController(top);
    // The words are checked before the controller is looked up: a path that
    // cannot name anything is a syntax error whether or not its controller
    // exists.
    const std::string& child = words[at];
    if (child == "bbu") return mgr.getController(top)->getBbu();
    if (child[0] == 'e') {
        if (left > 2) throw VK_Exception(kSyntaxError);
        Enclosure* enclosure = mgr.getController(top)->getEnclosure(child);
        return left == 1 ? enclosure : elementOf(*enclosure, words[at + 1]);
    }
    if (left > 1 || (child[0] != 'u' && child[0] != 'p')) throw VK_Exception(kSyntaxError);
    Controller* controller = mgr.getController(top);
    if (child[0] == 'u') return controller->getUnit(child);
    if (startsWith(child, "phy")) return controller->getPhy(child);
    return controller->getPort(child);
}

void Shell::applyFocus(std::string& line) const {
    if (!newInputStyle || startsWith(line, "/")) return;
    if (startsWith(line, "./"))
        line = focus + line.substr(1);
    else
        line = focus + " " + line;
}

int Shell::focusCommand(std::istream& args) {
    if (!newInputStyle) throw VK_Exception(kNeedsNewInput);
    std::string target;
    args >> target;
    args >> std::ws;
    if (target.empty() || !args.eof()) throw VK_Exception(kInvalidUri);

    std::unique_ptr<ControllerMgr> checker;
    try {
        checker = std::make_unique<ControllerMgr>();
    } catch (const std::bad_alloc&) {
        throw VK_Exception(kFailedToInstantiate);
    }
    const std::string hostPart = focus.substr(0, focus.find('/', 2));
    std::string next;
    if (startsWith(target, "//")) {
        if (target.size() <= 2) throw VK_Exception(kInvalidValue);
        const std::string host = target.substr(2, target.find('/', 2) - 2);
        if (host != getHostName(true) && host != getHostName(false))
            throw VK_Exception(kRemoteHost);
        next = target;
    } else if (target == "..") {
        const size_t last = focus.rfind('/');
        next = last != std::string::npos && last >= 2 ? focus.substr(0, last) : focus;
    } else if (target == "/") {
        next = hostPart;
    } else if (startsWith(target, "/c") || startsWith(target, "/e")) {
        next = hostPart + target;
    } else if (startsWith(target, "/")) {
        throw VK_Exception(kInvalidValue);
    } else {
        next = focus + "/" + target;
    }
    if (target != ".." && target != "/") resolvePath(*checker, next);
    focus = next;
    return 0;
}
