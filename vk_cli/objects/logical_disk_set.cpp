// The set verb of a unit path: its keyword table, the quiet words, and the
// appliers that put a progress line around a policy setter.
#include <functional>
#include <iostream>
#include <sstream>
#include <vector>

#include "vk_cli/access/api/enclosure_elements.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/logical_disk.h"
#include "vk_cli/shell/help.h"
#include "vk_cli/shell/shell.h"

namespace {

constexpr int kInvalidUnitSet = 80;        // "Invalid unit set command."
constexpr int kInvalidSetCache = 81;       // "Invalid unit set cache command."
constexpr int kInvalidAutoVerify = 82;     // "Invalid unit set autoverify command."
constexpr int kInvalidIgnoreEcc = 83;      // "Invalid unit set ignoreECC command."
constexpr int kInvalidIdentify = 105;      // "Invalid unit set identify command."
constexpr int kInvalidQueuePolicy = 106;   // "Invalid unit set queuing policy command."
constexpr int kInvalidPellum = 108;        // "Invalid unit set pellum policy command."
constexpr int kInvalidReadCache = 160;     // "Invalid set read cache command [valid: ...]."
constexpr int kFamilyWithoutIdentify = 5;  // families up to this one have no unit identify

bool isOnOff(const std::string& value) {
    return value == "on" || value == "off";
}

bool isOneOf(const std::string& value, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (value == w) return true;
    return false;
}

std::string valueOf(const std::string& word) {
    size_t eq = word.find('=');
    return eq == std::string::npos ? std::string() : word.substr(eq + 1);
}

bool contains(const std::string& word, const char* key) {
    return word.find(key) != std::string::npos;
}

}  // namespace

// Words are matched by substring, so the tests run in order. "rdcache=" must come before "cache=",
// which it contains, or a read-cache word would set the write cache. An empty line throws
// kInvalidUnitSet, and "help" returns 0 at once, ignoring any later words.
int LogicalDisk::setCommand(std::istream& args) {
    args >> std::ws;
    if (args.peek() == std::char_traits<char>::eof()) throwCatalogError(kInvalidUnitSet);
    // A quiet word given once reaches the later keywords of the same line.
    std::string confirmation = "confirm";
    // Only a quiet word or the end of the line may follow the keyword. For example, "wrcache=on
    // autoverify=on" reads "autoverify=on" as the quiet word and throws the given refusal code.
    auto readQuietWord = [&](int refusal) {
        args >> std::ws;
        if (args.peek() == std::char_traits<char>::eof()) return;
        std::string next;
        args >> next;
        if (next != "q" && next != "quiet") throwCatalogError(refusal);
        confirmation = next;
    };
    // On a family-Tarsis controller the keywords from autoverify to identify skip their branches.
    // They fall through to the final else and throw kInvalidUnitSet.
    bool tarsis = controller->getFamily() == vk::kFamilyTarsis;
    std::string word;
    while (args >> word) {
        // The value is the text after the first '='. "name=a=b" gives "a=b", and a word without
        // '=' gives an empty value.
        std::string value = valueOf(word);
        if (contains(word, "rdcache=")) {
            if (!isOneOf(value, {"basic", "off", "intelligent"}))
                throwCatalogError(kInvalidReadCache);
            setReadCache(value, false);
        } else if (contains(word, "cache=") || contains(word, "wrcache=")) {
            readQuietWord(kInvalidSetCache);
            applyWriteCache(value, confirmation);
        } else if (contains(word, "writedpo=")) {
            // The writedpo keyword must be the last word of the line; anything after it throws
            // before the value is checked.
            args >> std::ws;
            if (args.peek() != std::char_traits<char>::eof()) throwCatalogError(kInvalidUnitSet);
            if (!isOneOf(value, {"ignore", "force", "honor"})) throwCatalogError(kInvalidUnitSet);
            setWriteDpoPolicy(value);
        } else if (!tarsis && contains(word, "autoverify=")) {
            applyAutoVerify(value);
        } else if (!tarsis && contains(word, "ignoreecc=")) {
            applyIgnoreEcc(value);
        } else if (!tarsis && contains(word, "name=")) {
            nameUnit(value);
        } else if (!tarsis && contains(word, "qpolicy=")) {
            applyQueuePolicy(value);
        } else if (!tarsis && contains(word, "pellum=")) {
            // A bad word after pellum= reports the cache code, not kInvalidPellum.
            readQuietWord(kInvalidSetCache);
            applyPellumPolicy(value, confirmation);
        } else if (!tarsis && contains(word, "identify=")) {
            setIdentify(value);
        } else if (contains(word, "tavrel=") || contains(word, "tvr=")) {
            readQuietWord(kInvalidUnitSet);
            applyTavrel(value, confirmation);
        } else if (word == "help" || word == "?") {
            g_shell->getHelp()->printUnitSetUsage();
            return 0;
        } else {
            throwCatalogError(kInvalidUnitSet);
        }
    }
    return 0;
}

namespace {

// The announcement, the setter and the result word on one line.
void applyWithProgress(const std::string& announcement, const std::function<void()>& setter) {
    // The announcement is flushed first, so "Done." or "Failed." ends the same line even while the
    // setter waits on the controller.
    std::cout << announcement << std::flush;
    try {
        // Only a VK_Exception prints "Failed."; it is rethrown so setCommand stops at the failing
        // keyword.
        setter();
    } catch (VK_Exception&) {
        std::cout << "Failed." << std::endl;
        throw;
    }
    std::cout << "Done." << std::endl;
}

}  // namespace

void LogicalDisk::applyQueuePolicy(const std::string& value) {
    // The value is checked before anything is printed, so a bad word throws without a half-written
    // progress line.
    if (!isOnOff(value)) throwCatalogError(kInvalidQueuePolicy);
    applyWithProgress(
        "Setting Command Queuing Policy for unit " + prefix() + " to [" + value + "] ... ",
        [&] { setQueuePolicy(value); });
}

void LogicalDisk::applyIgnoreEcc(const std::string& value) {
    if (!isOnOff(value)) throwCatalogError(kInvalidIgnoreEcc);
    applyWithProgress("Setting Ignore ECC Policy on " + prefix() + " to [" + value + "] ... ",
                      [&] { setIgnoreEcc(value == "on"); });
}

void LogicalDisk::applyAutoVerify(const std::string& value) {
    if (!isOnOff(value)) throwCatalogError(kInvalidAutoVerify);
    applyWithProgress("Setting Auto-Verify Policy on " + prefix() + " to [" + value + "] ... ",
                      [&] { setAutoVerify(value == "on"); });
}

void LogicalDisk::applyPellumPolicy(const std::string& value, const std::string& confirmation) {
    if (!isOneOf(value, {"protect", "perform", "balance", "protection", "performance"}))
        throwCatalogError(kInvalidPellum);
    // Unlike setTavrel, here "quiet_no_message" also skips the warning.
    bool quiet = isOneOf(confirmation, {"q", "quiet", "quiet_no_message"});
    if ((value == "perform" || value == "performance") && !quiet) {
        std::stringstream warning;
        warning << "Warning: Unit " << prefix() << " pellum policy is set to Performance"
                << " which may cause data loss in the event of power failure.";
        // Declining the warning returns with no output, no exception and no change.
        if (!g_shell->confirm(warning)) return;
    }
    applyWithProgress(
        "Setting Command Pellum Policy for unit " + prefix() + " to [" + value + "] ... ",
        [&] { setPellumPolicy(value); });
}

void LogicalDisk::applyWriteCache(const std::string& value, const std::string& confirmation) {
    if (!isOnOff(value)) throwCatalogError(kInvalidSetCache);
    // setWriteCache prints its own announcement and "Done.", so this wrapper adds only "Failed."
    // on an exception.
    try {
        setWriteCache(value == "on", confirmation);
    } catch (VK_Exception&) {
        std::cout << "Failed." << std::endl;
        throw;
    }
}

void LogicalDisk::applyTavrel(const std::string& value, const std::string& confirmation) {
    // The words map to the verb codes used by setTavrel: "all" becomes 2, "rebuild" becomes 3 and
    // "disable" becomes 4. The code is stored in tavrelSetting before the call, even if setTavrel
    // then refuses or the question is declined.
    if (value == "all")
        tavrelSetting = 2;
    else if (value == "rebuild")
        tavrelSetting = 3;
    else if (value == "disable")
        tavrelSetting = 4;
    else
        throwCatalogError(kInvalidUnitSet);
    setTavrel(tavrelSetting, confirmation);
}

void LogicalDisk::setIdentify(const std::string& value) {
    // An old family and a word other than on/off both throw kInvalidIdentify before anything is
    // printed.
    if (controller->getFamily() <= kFamilyWithoutIdentify || !isOnOff(value))
        throwCatalogError(kInvalidIdentify);
    std::cout << "Setting unit Identify on " << prefix() << " to [" << value << "] ... "
              << std::flush;
    // The light is a courtesy: a unit whose drives sit in no slot says N/A.
    bool done = vk::api_set_unit_identify(handle, value == "on" ? 1 : 0) == 0;
    // A failed library call is never thrown here; it only prints "N/A" in place of "Done.".
    std::cout << (done ? "Done." : "N/A") << std::endl;
}
