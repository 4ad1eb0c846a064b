// Creating a unit: the presets of a new unit object, the value parsers of the
// create options, the request to the controller and the settings applied to
// the new unit one by one afterwards.
#include <algorithm>
#include <cctype>
#include <iostream>

#include "vk_cli/access/api/predicates.h"
#include "vk_cli/access/api/schedules.h"
#include "vk_cli/access/api/unit_create.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/core/api_error.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/bbu.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/logical_disk.h"
#include "vk_cli/shell/action_log.h"

namespace {

using vk::kFamilyTarsis;
constexpr int kSyntaxError = 2;             // "Syntax Error."
constexpr int kInvalidCommand = 11;         // "Invalid command."
constexpr int kInvalidRaidType = 26;        // "Invalid RAID type or invalid RAID type for ..."
constexpr int kInvalidStripe = 27;          // "Invalid stripe size specified."
constexpr int kInvalidGroup = 30;           // "Invalid RAID-50 disk group."
constexpr int kInvalidMigrationDrive = 47;  // "Invalid migration excluded drive(s)."
constexpr int kLunSize = 145;         // "Invalid input- LUN size must be between 1TB and 32TB."
constexpr int kNotSupported = 149;    // "Feature not supported."
constexpr int kTooManyVolumes = 164;  // "Number of specified volumes exceeded [max=4]."

constexpr int kTypeRaid6 = 7;
constexpr int kTypeRaid50 = 8;
constexpr int kTypeSpare = 13;
constexpr int kTypeJbod = 15;
constexpr int kFamilyNoRaid6 = 6;          // families up to this one create no RAID-6
constexpr int kFamilyNoPellum = 4;         // Pellum and queuing from family 5 on
constexpr uint8_t kVerifyScheduleOff = 2;  // the verify schedule byte: 1 on, 2 off

constexpr unsigned kMinVolumeGb = 1;
constexpr unsigned kMaxVolumeGb = 32768;
constexpr size_t kMaxVolumes = 4;  // of the list form
constexpr unsigned kKbPerGb = 1u << 20;

// Stripe sizes 8 to 1024 KB are codes 4 to 11.
constexpr int kStripeCodeFirst = 4;
constexpr int kStripeCodeLast = 11;

// The decimal number at the start of the text; 0 when it has no digit.
unsigned leadingNumber(const std::string& text) {
    unsigned value = 0;
    for (char c : text) {
        if (!isdigit(static_cast<unsigned char>(c))) break;
        value = value * 10 + unsigned(c - '0');
        if (value > 1u << 24) break;  // past every size this reads
    }
    return value;
}

uint64_t volumeSize(const std::string& digits) {
    unsigned gb = leadingNumber(digits);
    if (gb < kMinVolumeGb || gb > kMaxVolumeGb) throw VK_Exception(kLunSize);
    return uint64_t(gb) * kKbPerGb;
}

const char* onOff(bool on) {
    return on ? "ON" : "OFF";
}

}  // namespace

LogicalDisk::LogicalDisk(Controller* controller, int typeCode, const char* typeText, bool redundant,
                         int stripeCode)
    : redundant(redundant),
      controller(controller),
      makeOsAware(1),
      typeCode(typeCode),
      typeText(typeText),
      stripeCode(stripeCode),
      groupSize(typeCode == kTypeRaid50 ? 3 : 0),
      number(-1),
      tavrelSetting(redundant ? 0 : 1) {
    if (controller->getFamily() <= kFamilyTarsis) return;
    uint8_t schedule = 0;
    if (vk::api_get_controller_verify_schedule(controller->getHandle(), &schedule) != 0) {
        // Nothing is made with a policy that could not be decided.
        std::cout << "get verify state API error." << std::endl;
        throwLastApiError();
    }
    // A JBOD verifies on its own only while no verify schedule rules.
    if (controller->getBasicVerifySupported() == 1 &&
        (typeCode != kTypeJbod || schedule == kVerifyScheduleOff))
        autoVerify = true;
}

int LogicalDisk::parseStripeSize(const std::string& word) {
    unsigned kb = leadingNumber(word.substr(word.empty() ? 0 : 1));
    for (int code = kStripeCodeFirst; code <= kStripeCodeLast; ++code) {
        if (kb == 1u << (code - 1)) {
            stripeCode = code;
            return 1;
        }
    }
    throwCatalogError(kInvalidStripe);
}

int LogicalDisk::setNoScan(const std::string& word) {
    if (!word.empty()) makeOsAware = 0;
    return 1;
}

int LogicalDisk::setNoCache(const std::string& word) {
    if (!word.empty()) writeCache = false;
    return 1;
}

void LogicalDisk::setReadCacheOption(const std::string& word) {
    if (word == "nordcache") readCacheSetting = 1;
    if (word == "rdcachebasic") readCacheSetting = 0;
}

int LogicalDisk::parseVolumes(const std::string& word, bool list) {
    if (!list) {
        std::string value = word.substr(word.find('=') + 1);
        if (value.find_first_not_of("0123456789") != std::string::npos)
            throwCatalogError(kSyntaxError);
        volumes[0] = volumeSize(value);
        return 1;
    }
    std::string value = word.size() > 4 ? word.substr(4) : "";
    if (value.empty()) throwCatalogError(kInvalidCommand);
    if (value.find_first_not_of("0123456789:") != std::string::npos || value.front() == ':' ||
        value.back() == ':')
        throwCatalogError(kSyntaxError);
    size_t entry = 0;
    size_t at = 0;
    while (at <= value.size()) {
        size_t end = value.find(':', at);
        if (end == std::string::npos) end = value.size();
        if (entry == kMaxVolumes) throwCatalogError(kTooManyVolumes);
        // "1::2" has an empty size between its colons: no size at all.
        if (end == at) throwCatalogError(kSyntaxError);
        volumes[entry++] = volumeSize(value.substr(at, end - at));
        at = end + 1;
    }
    return 1;
}

void LogicalDisk::parseTavrel(const std::string& value) {
    int32_t supported = 0;
    if (vk::api_is_tavrel_supported(controller->getHandle(), &supported) != 0 || supported != 1)
        throwCatalogError(kNotSupported);
    if (value == "all")
        tavrelSetting = 2;
    else if (value == "rebuild")
        tavrelSetting = 3;
    else if (value == "disable")
        tavrelSetting = 4;
    else
        throwCatalogError(kInvalidCommand);
}

void LogicalDisk::parseDiskGroup(const std::string& word) {
    static const char* const kGroups[] = {"3",  "4",  "5",  "6",  "7",  "8",  "9",
                                          "10", "11", "12", "13", "14", "15", "16"};
    std::string value = word.substr(word.empty() ? 0 : 1);
    for (const char* g : kGroups) {
        if (value == g) {
            groupSize = std::stoi(value);
            groupGiven = true;
            return;
        }
    }
    throwCatalogError(kInvalidGroup);
}

std::list<unsigned> LogicalDisk::getAddedDrives() {
    for (unsigned d : excludedDrives) allDrives.remove(d);
    for (unsigned d : sourceDrives) allDrives.remove(d);
    return allDrives;
}

int LogicalDisk::checkExcludedDrives(LogicalDisk* source) {
    std::list<unsigned> drives = source->getDriveList(false);
    std::list<unsigned> excluded = excludedDrives;
    drives.sort();
    excluded.sort();
    size_t before = drives.size();
    drives.merge(excluded);
    drives.unique();
    if (drives.size() > before) throwCatalogError(kInvalidMigrationDrive);
    return 1;
}

int LogicalDisk::create(std::istream& args, const std::string& inputStyle) {
    if (inputStyle == "old")
        parseOldCreateOptions(args);
    else
        parseNewCreateOptions(args);
    validateConfig();
    int family = controller->getFamily();
    if (typeCode == kTypeRaid6 && family <= kFamilyNoRaid6) throwCatalogError(kInvalidRaidType);

    int c = controller->getNumber();
    std::cout << "Creating new unit on controller /c" << c << " ... " << std::flush;
    vk::ApiHandleList128 drives;
    drives.clear();
    drives.count = 0;
    for (unsigned port : driveList) {
        if (drives.count == static_cast<int>(drives.capacity)) break;
        if (vk::api_make_drive_handle(static_cast<uint8_t>(c), static_cast<uint8_t>(port),
                                      &drives.handles[drives.count]) != 0)
            throwLastApiError();
        ++drives.count;
    }
    int32_t volumeCount = 0;
    while (volumeCount < static_cast<int32_t>(kVolumeSlots) && volumes[volumeCount] != 0)
        ++volumeCount;
    // The library names the new unit as soon as the controller made it; a
    // failure after that leaves the unit made.
    vk::ApiHandle created = vk::ApiHandle::blank();
    uint8_t aware = static_cast<uint8_t>(makeOsAware);
    int result;
    if (typeCode == kTypeRaid50 && volumeCount > 0)
        result = vk::api_create_unit_grouped_with_volumes(
            &drives, typeCode, stripeCode, aware, &created, groupSize, volumes, volumeCount);
    else if (typeCode == kTypeRaid50)
        result = g_actionLog->createUnitGrouped(&drives, typeCode, stripeCode, makeOsAware != 0,
                                                &created, groupSize);
    else if (volumeCount > 0)
        result = vk::api_create_unit_with_volumes(&drives, typeCode, stripeCode, aware, &created,
                                                  volumes, volumeCount);
    else
        result = g_actionLog->createUnit(&drives, typeCode, stripeCode, makeOsAware != 0, &created);
    uint8_t cc = 0, l3 = 0, unit = 0, l1 = 0, l2 = 0;
    if (result != 0) {
        // A read after the create command that fails leaves the unit made:
        // it is named, and the settings not made are reported as those of a
        // later step are.
        VK_Exception failure = lastApiError();
        if (vk::api_decode_unit_handle(created, &cc, &l3, &unit, &l1, &l2) != 0) throw failure;
        handle = created;
        number = unit;
        unitId = "u" + std::to_string(number);
        std::cout << "Done. The new unit is /c" << c << "/" << unitId << ".\n"
                  << "Failed." << std::endl;
        throw failure;
    }
    handle = created;
    if (vk::api_decode_unit_handle(handle, &cc, &l3, &unit, &l1, &l2) != 0) throwLastApiError();
    number = unit;
    unitId = "u" + std::to_string(number);
    std::cout << "Done. The new unit is /c" << c << "/" << unitId << ".\n";

    // The naming step ends its own line, "Failed." included.
    if (controller->getFamily() != kFamilyTarsis && !name.empty()) nameUnit(name);
    try {
        applyNewUnitSettings();
    } catch (VK_Exception&) {
        std::cout << "Failed." << std::endl;
        throw;
    }
    return 0;
}

// The settings a controller does not take with the unit, each with its line.
void LogicalDisk::applyNewUnitSettings() {
    int family = controller->getFamily();
    int c = controller->getNumber();
    if (typeCode == kTypeSpare) {
        std::cout << "WARNING: This Spare unit may replace failed drive of "
                  << "same interface type only." << std::endl;
        return;
    }
    if (family != kFamilyTarsis) {
        bool wish = autoVerify;
        if (getAutoVerify(false) != wish) {
            std::cout << "Setting AutoVerify=" << onOff(wish) << " for the new unit ..."
                      << std::flush;
            setAutoVerify(wish);
            std::cout << " Done."
                      << "\n";
        }
        autoVerify = wish;
    }
    if (family != kFamilyTarsis && redundant) {
        bool wish = ignoreEcc;
        if (getIgnoreEcc(false) != wish) {
            std::cout << "Setting IgnoreECC=" << onOff(wish) << " for the new unit ..."
                      << std::flush;
            setIgnoreEcc(wish);
            std::cout << " Done."
                      << "\n";
        }
        ignoreEcc = wish;
    }
    if (family > kFamilyNoPellum) {
        if (pellumPolicy.size() >= 2) {
            std::cout << "Setting Pellum policy to [" << pellumPolicy << "] for the new unit ..."
                      << std::flush;
            setPellumPolicy(pellumPolicy);
        } else {
            std::cout << "Setting default Pellum policy to [balance]"
                      << " for the new unit ..." << std::flush;
            setPellumPolicy("balance");
        }
        std::cout << " Done.\n";
        if (pellumPolicy == "perform" || pellumPolicy == "performance")
            std::cout << "Warning: New unit /c" << c << "/u" << number
                      << " pellum policy is set to Performance which "
                      << "may\ncause data loss in the event of power failure." << std::endl;
    }
    if (tavrelSetting != 0 && tavrelSetting != 1) setTavrel(tavrelSetting, "quiet");
    if (family > kFamilyNoPellum) {
        const char* word = noQueuePolicy ? "off" : "on";
        std::cout << (noQueuePolicy ? "Setting Command Queuing policy for unit /"
                                    : "Setting default Command Queuing policy for unit /")
                  << controller->getName() << "/" << unitId << " to [" << word << "] ... "
                  << std::flush;
        setQueuePolicy(word);
        std::cout << "Done." << std::endl;
    }
    applyNewUnitWriteCache();
    if (readCacheSetting == 1) setReadCache("OFF", true);
    if (readCacheSetting == 0) setReadCache("basic", true);
}

void LogicalDisk::applyNewUnitWriteCache() {
    bool wish = writeCache;
    if (getWriteCache(false) == wish) return;
    const char* word = onOff(wish);
    int c = controller->getNumber();
    BBU* bbu = controller->getBbu();
    bool notReady =
        bbu->isPresent(true) && bbu->getOnlineState() == "On" && bbu->getReadyText() != "Yes";
    // The controller's policy word is never "perform", so no unit is exempt
    // from the advice; the read still runs and may fail the step.
    if (notReady && controller->getFamily() > kFamilyNoPellum) getPellumPolicyText();
    if (notReady) {
        std::cout << "Setting write cache=" << word << " for the new unit ...Failed\n."
                  << "  BBU is not ready. "
                  << "Use /c" << c << "/u" << number << " set cache=" << word << " command "
                  << std::endl
                  << "  to change the write cache policy when the BBU is ready." << std::endl;
        return;
    }
    std::cout << "Setting write cache = " << word << " for the new unit ..." << std::flush;
    setWriteCache(wish, "quiet_no_message");
    std::cout << " Done."
              << "\n"
              << std::flush;
    writeCache = wish;
    if (!wish) return;
    std::string online = bbu->getOnlineState();
    if (online == "Off" || online == "-" || !bbu->isPresent(false))
        std::cout << "Warning: You do not have a battery backup unit for /c" << c << "/u" << number
                  << " and the enabled" << std::endl
                  << "write cache (default) may cause data loss in the event of power failure."
                  << std::endl;
}
