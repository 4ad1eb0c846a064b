// The policy setters of a unit: write and read cache, ignore-ECC,
// auto-verify, Pellum, command queuing, name, write DPO and Tavrel. Every
// change but the write DPO policy goes through the management log.
#include <cstring>
#include <iostream>
#include <sstream>

#include "vk_cli/access/api/predicates.h"
#include "vk_cli/access/api/unit_maintenance.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/core/api_error.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/bbu.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/logical_disk.h"
#include "vk_cli/shell/action_log.h"
#include "vk_cli/shell/shell.h"

namespace {

using vk::kFamilyTarsis;
constexpr int kFamilyNoPellum = 5;  // families up to this one have no Pellum or queuing

constexpr int kInvalidQueuePolicy = 106;  // "Invalid unit set queuing policy command."
constexpr int kInvalidPellum = 108;       // "Invalid unit set pellum policy command."
constexpr int kInvalidSetName = 100;      // "Invalid unit set name command."
constexpr int kNameTooLong = 101;         // "Specified unit name is too long."
constexpr int kNotSupported = 149;        // "Feature not supported."

constexpr size_t kMaxNameLength = 20;  // the library's name field holds 21 bytes
constexpr int kTypeSpare = 13;

// Tavrel codes of the set verb and the library values they stand for.
constexpr int kTavrelAll = 2;
constexpr int kTavrelRebuild = 3;
constexpr int kTavrelDisable = 4;
constexpr uint8_t kLibraryTavrelDisabled = 0;
constexpr uint8_t kLibraryTavrelRebuild = 1;
constexpr uint8_t kLibraryTavrelAll = 3;

bool isQuiet(const std::string& word) {
    return word == "q" || word == "quiet" || word == "quiet_no_message";
}

bool supports(int32_t (*query)(vk::ApiHandle, int32_t*), vk::ApiHandle c) {
    int32_t supported = 0;
    return query(c, &supported) == 0 && supported == 1;
}

// The unit types whose Tavrel setting can change: RAID-1 (1, 2), RAID-5,
// RAID-10, RAID-6 and RAID-50.
bool hasTavrel(int type) {
    return type == 1 || type == 2 || type == 5 || type == 6 || type == 7 || type == 8;
}

void throwUnless(int result) {
    if (result != 0) LogicalDisk::throwLastApiError();
}

}  // namespace

// Only enabling on a family newer than kFamilyTarsis, without a quiet word, asks about the
// battery; declining returns 0 and changes nothing. "q" and "quiet" skip the question but still
// print progress, while "quiet_no_message" also silences the progress lines. Every path that does
// not throw returns 0.
int LogicalDisk::setWriteCache(bool on, const std::string& confirmation) {
    bool silent = confirmation == "quiet_no_message";
    const char* word = on ? "on" : "off";
    if (on && controller->getFamily() > kFamilyTarsis && !isQuiet(confirmation)) {
        BBU* bbu = controller->getBbu();
        std::string online = bbu->getOnlineState();
        // The battery counts as missing if its online state reads "Off" or "-", or if it is not
        // present; any one of the three is enough to ask.
        bool missing = online == "Off" || online == "-" || !bbu->isPresent(false);
        if (missing) {
            std::stringstream question;
            question << "You do not have a battery backup unit installed, enabling write cache on\n"
                     << prefix() << " may cause loss of data in the event of power failure.";
            if (!g_shell->confirm(question)) return 0;
        }
    }
    if (!silent)
        std::cout << "Setting Write Cache Policy on " << prefix() << " to [" << word << "] ... "
                  << std::flush;
    // On failure this throws before "Done." is printed; applyWriteCache then adds "Failed." to the
    // open line.
    throwUnless(on ? g_actionLog->enableWriteCache(handle)
                   : g_actionLog->disableWriteCache(handle));
    if (!silent) std::cout << "Done." << std::endl;
    return 0;
}

// For a new unit, missing read-cache support skips the setting silently. For an existing unit it
// throws kNotSupported before anything is printed.
void LogicalDisk::setReadCache(const std::string& value, bool newUnit) {
    bool supported = supports(vk::api_is_read_cache_supported, controller->getHandle());
    if (newUnit) {
        if (!supported) return;
        std::cout << "Setting read cache = " << value << " for the new unit ...";
    } else {
        if (!supported) throwCatalogError(kNotSupported);
        std::cout << "Setting Read Cache Policy on " << prefix() << " to [" << value << "] ...";
    }
    std::cout << std::flush;
    // Both "off" and "OFF" disable the cache. setCommand only lets "basic", "off" or "intelligent"
    // through.
    if (value == "off" || value == "OFF")
        throwUnless(g_actionLog->disableReadCache(handle));
    else if (value == "basic")
        throwUnless(g_actionLog->enableBasicReadCache(handle));
    else if (value == "intelligent")
        throwUnless(g_actionLog->enableIntelligentReadCache(handle));
    std::cout << " Done." << std::endl;
}

int LogicalDisk::setIgnoreEcc(bool on) {
    // The type check runs first, so a plain type such as a spare fails with the invalid-operation
    // code. Only then do a family-Tarsis controller or a non-redundant unit get kNotSupported.
    requireTypeFeature(TypeFeature::IgnoreEcc);
    if (controller->getFamily() == kFamilyTarsis || !redundant) throwCatalogError(kNotSupported);
    throwUnless(on ? g_actionLog->continueOnEccErrors(handle)
                   : g_actionLog->haltOnEccErrors(handle));
    return 1;
}

int LogicalDisk::setAutoVerify(bool on) {
    // Auto-verify is refused on kFamilyTarsis and on every family below it.
    if (controller->getFamily() <= kFamilyTarsis) throwCatalogError(kNotSupported);
    throwUnless(on ? g_actionLog->enableAutoVerify(handle)
                   : g_actionLog->disableAutoVerify(handle));
    return 1;
}

int LogicalDisk::setPellumPolicy(const std::string& value) {
    // A spare unit fails the Cache feature check. Family 5 or lower fails with kInvalidPellum, the
    // same code as an unknown word.
    requireTypeFeature(TypeFeature::Cache);
    if (controller->getFamily() <= kFamilyNoPellum) throwCatalogError(kInvalidPellum);
    uint8_t mode;
    // Each mode has a short and a long spelling: "protect"/"protection" gives 0, "balance" gives
    // 1, and "perform"/"performance" gives 2.
    if (value == "protect" || value == "protection")
        mode = 0;
    else if (value == "balance")
        mode = 1;
    else if (value == "perform" || value == "performance")
        mode = 2;
    else
        throwCatalogError(kInvalidPellum);
    throwUnless(g_actionLog->setPellumMode(handle, mode));
    return 1;
}

int LogicalDisk::setQueuePolicy(const std::string& value) {
    // An old family, a spare unit and a word other than on/off all give the same
    // kInvalidQueuePolicy code.
    if (controller->getFamily() <= kFamilyNoPellum || typeCode == kTypeSpare)
        throwCatalogError(kInvalidQueuePolicy);
    if (value == "on")
        throwUnless(g_actionLog->enableUnitQueuing(handle));
    else if (value == "off")
        throwUnless(g_actionLog->disableUnitQueuing(handle));
    else
        throwCatalogError(kInvalidQueuePolicy);
    return 1;
}

int LogicalDisk::checkNameLength(const std::string& text) {
    // The check allows exactly 20 characters and throws at 21; an empty name passes and returns 0.
    if (text.size() > kMaxNameLength) throwCatalogError(kNameTooLong);
    return static_cast<int>(text.size());
}

int LogicalDisk::setName(const std::string& text) {
    if (controller->getFamily() == kFamilyTarsis) throwCatalogError(kInvalidSetName);
    // This length check must come before the memcpy, or a longer name would write past the 21-byte
    // field.
    checkNameLength(text);
    // The zero-filled field keeps at least one trailing zero after at most 20 copied bytes, so the
    // library always receives a terminated name.
    char field[kMaxNameLength + 1] = {};
    memcpy(field, text.data(), text.size());
    throwUnless(g_actionLog->setUnitName(handle, field));
    return 1;
}

void LogicalDisk::nameUnit(const std::string& text) {
    std::cout << "Naming unit " << prefix() << " to [" << text << "] ... " << std::flush;
    // Only a VK_Exception prints "Failed."; it is rethrown so the caller still sees the error.
    try {
        setName(text);
    } catch (VK_Exception&) {
        std::cout << "Failed." << std::endl;
        throw;
    }
    std::cout << "Done." << std::endl;
}

void LogicalDisk::setWriteDpoPolicy(const std::string& value) {
    if (!supports(vk::api_is_dpo_policy_supported, controller->getHandle()))
        throwCatalogError(kNotSupported);
    // "ignore" maps to 0 and "force" to 1; every other word maps to 2. setCommand only lets
    // "ignore", "force" or "honor" through.
    int32_t policy = value == "ignore" ? 0 : value == "force" ? 1 : 2;  // honor 2
    std::cout << "Setting Write DPO policy on " << prefix() << " to [" << value << "] ... "
              << std::flush;
    // The write DPO policy is not a logged operation.
    throwUnless(vk::api_set_unit_dpo_policy(handle, policy));
    std::cout << "Done." << std::endl;
}

void LogicalDisk::setTavrel(int code, const std::string& confirmation) {
    if (!supports(vk::api_is_tavrel_supported, controller->getHandle()))
        throwCatalogError(kNotSupported);
    // A type without Tavrel only gets a message and returns normally, unlike missing controller
    // support, which throws.
    if (!hasTavrel(typeCode)) {
        std::cout << "The Tavrel setting cannot be changed "
                  << "for this array type." << std::endl;
        return;
    }
    uint8_t current = 0xFF;
    // A read that fails on the way is no answer that the unit lacks the setting.
    if (!readIfSupported(vk::api_get_unit_tavrel(handle, &current)))
        throwCatalogError(kNotSupported);
    // Disabling is final: the controller keeps a disabled Tavrel disabled.
    if (current == kLibraryTavrelDisabled) {
        // Once the library reports the disabled value, every later change is refused here, before
        // any confirmation.
        std::cout << "Current Tavrel state is not changable." << std::endl;
        return;
    }
    uint8_t value;
    const char* word;
    // The verb codes map to library values as follows: 3 becomes 1, 2 becomes 3, and 4 becomes 0.
    if (code == kTavrelRebuild) {
        value = kLibraryTavrelRebuild;
        word = "rebuild";
    } else if (code == kTavrelAll) {
        value = kLibraryTavrelAll;
        word = "all";
    } else if (code == kTavrelDisable) {
        // Only "quiet" and "q" skip the question here; "quiet_no_message" still asks. Declining
        // returns without a change.
        if (confirmation != "quiet" && confirmation != "q") {
            std::stringstream question;
            question << "Setting Tavrel to disable is permanent for " << prefix()
                     << "\nand CANNOT be changed at a later time.";
            if (!g_shell->confirm(question)) return;
        }
        value = kLibraryTavrelDisabled;
        word = "disable";
    } else {
        return;  // the callers pass only the three codes
    }
    std::cout << "Setting Tavrel policy on " << prefix() << " to [" << word << "] ... "
              << std::flush;
    throwUnless(g_actionLog->setTavrel(handle, value));
    std::cout << "Done." << std::endl;
}
