// The options of a unit about to be created (old style: letters with values
// as in k64 p0:1:2; new style: keywords as in stripe=64 disk=0-3) and of a
// migration target. Which option a unit type takes is one row of a table.
#include <iostream>

#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/logical_disk.h"

namespace {

constexpr int kInvalidMaintArgument = 16;  // "Invalid argument in maint command."
constexpr int kInvalidUnitOperation = 25;  // "Invalid operation(s) for the specified unit."
constexpr int kInvalidUnitValue = 40;      // "Invalid unit command value."
constexpr int kInvalidMigrationPath = 45;  // "Invalid unit migration path."
constexpr int kInvalidAddArgument = 57;    // "Invalid argument in add command."
constexpr int kFamilyNoTavrel = 5;         // Tavrel options from family 6 on

// The options a unit type takes. Types without a row (a dead unit) take none.
struct OptionRules {
    int type;
    bool stripe;           // k, stripe=
    bool group;            // g, group= (RAID-50)
    bool noCache;          // nocache, nowrcache
    bool readCache;        // nordcache, rdcachebasic
    bool queue;            // noqpolicy
    bool eccOld;           // ignoreecc of the old style
    bool eccNew;           // ignoreecc of the new style
    bool pellum;           // pellum=
    bool volumes;          // v0=, vol=
    bool tavrel;           // tavrel=, tvr= take a value (else a note is printed)
    bool migrates;         // can be a migration target at all
    bool migrateDisks;     // disk= of the migrate options
    bool copiesIgnoreEcc;  // a migration target takes the source's ignore-ECC
};

// clang-format off
constexpr OptionRules kRules[] = {
    // type stripe group nocache rdcache queue eccOld eccNew pellum volumes tavrel migrates disks ecc
    {0,    true,  false, true,  true,  true,  false, true,  true,  true,  false, true,  true,  false},  // RAID-0
    {2,    false, false, true,  true,  true,  true,  true,  true,  true,  true,  true,  true,  true},   // RAID-1
    {6,    true,  false, true,  true,  true,  true,  true,  true,  true,  true,  true,  true,  true},   // RAID-10
    {5,    true,  false, true,  true,  true,  true,  true,  true,  true,  true,  true,  true,  true},   // RAID-5
    {8,    true,  true,  true,  true,  true,  true,  true,  true,  true,  true,  true,  true,  true},   // RAID-50
    {7,    true,  false, true,  true,  true,  true,  true,  true,  true,  true,  true,  true,  true},   // RAID-6
    {11,   false, false, true,  true,  true,  false, false, true,  false, false, true,  false, true},   // SINGLE
    {13,   false, false, false, false, false, false, false, false, false, false, false, false, false},  // SPARE
    {15,   false, false, true,  false, true,  false, false, false, false, false, false, false, false},  // JBOD
};
// clang-format on

const OptionRules& rulesOf(int type) {
    for (const OptionRules& r : kRules)
        if (r.type == type) return r;
    throw VK_Exception(kInvalidUnitOperation);
}

bool contains(const std::string& word, const char* keyword) {
    return word.find(keyword) != std::string::npos;
}

// The text after the first "=" of the word.
std::string valueOf(const std::string& word) {
    size_t at = word.find('=');
    return at == std::string::npos ? "" : word.substr(at + 1);
}

}  // namespace

int LogicalDisk::parseOldCreateOptions(std::istream& args) {
    const OptionRules& rules = rulesOf(typeCode);
    std::string word;
    while (args >> word) {
        toLower(word);
        if (word[0] == 'k' && rules.stripe)
            parseStripeSize(word);
        else if (word[0] == 'p')
            parseDriveList(word);
        else if (word == "noscan")
            setNoScan(word);
        else if (word[0] == 'g' && rules.group)
            parseDiskGroup(word);
        else if (word == "nocache" && rules.noCache)
            setNoCache(word);
        else if (word == "autoverify")
            autoVerify = true;
        else if (word == "ignoreecc" && rules.eccOld)
            ignoreEcc = true;
        else
            throwCatalogError(kInvalidMaintArgument);
    }
    return 1;
}

int LogicalDisk::parseNewCreateOptions(std::istream& args) {
    const OptionRules& rules = rulesOf(typeCode);
    std::string asRead;
    while (args >> asRead) {
        std::string word = asRead;
        toLower(word);
        std::string value = valueOf(word);
        if (contains(word, "stripe=") && rules.stripe) {
            parseStripeSize("k" + value);
        } else if (contains(word, "disk=")) {
            parseDriveList("p" + value);
        } else if (contains(word, "group=") && rules.group) {
            parseDiskGroup("g" + value);
        } else if (word == "noscan") {
            setNoScan(word);
        } else if ((word == "nocache" || word == "nowrcache") && rules.noCache) {
            setNoCache(word);
        } else if ((word == "nordcache" || word == "rdcachebasic") && rules.readCache) {
            setReadCacheOption(word);
        } else if (word == "autoverify") {
            autoVerify = true;
        } else if (word == "noautoverify") {
            autoVerify = false;
        } else if (word == "noqpolicy" && rules.queue) {
            noQueuePolicy = true;
        } else if (word == "ignoreecc" && rules.eccNew) {
            ignoreEcc = true;
        } else if (contains(word, "name=")) {
            name = valueOf(asRead);  // the name keeps its case
        } else if (contains(word, "pellum=") && rules.pellum) {
            pellumPolicy = value;
        } else if ((contains(word, "v0=") || contains(word, "vol=")) && rules.volumes &&
                   controller->getFamily() > vk::kFamilyTarsis) {
            parseVolumes(word, !contains(word, "v0="));
        } else if (contains(word, "tavrel=") || contains(word, "tvr=")) {
            if (!rules.tavrel) {
                std::cout << "Tavrel is not supported for this "
                          << "array type." << std::endl;
                continue;
            }
            if (controller->getFamily() <= kFamilyNoTavrel) throwCatalogError(kInvalidAddArgument);
            parseTavrel(value);
        } else {
            throwCatalogError(kInvalidAddArgument);
        }
    }
    return 1;
}

int LogicalDisk::parseMigrateOptions(LogicalDisk* source, std::istream& args) {
    const OptionRules& rules = rulesOf(typeCode);
    if (!rules.migrates) throwCatalogError(kInvalidMigrationPath);
    driveList = source->getDriveList(false);
    allDrives = driveList;
    int sourceStripe = source->getStripeCode(false);
    if (sourceStripe != 0) stripeCode = sourceStripe;
    // The target announces itself to the OS as the source unit object does;
    // a unit found on the controller does (1) unless "noscan" says otherwise.
    makeOsAware = source->getMakeOsAware();
    writeCache = source->getWriteCache(false);
    autoVerify = source->getAutoVerify(false);
    if (rules.copiesIgnoreEcc) ignoreEcc = source->getIgnoreEcc(false);
    groupSize = source->getGroupSize(false);
    driveList = source->getDriveList(false);
    sourceDrives = driveList;

    // The words match in lower case only; each disk= starts again from the
    // source's drives, so only the last one counts.
    std::string word;
    while (args >> word) {
        std::string value = valueOf(word);
        if (contains(word, "disk=") && rules.migrateDisks) {
            driveList = source->getDriveList(false);
            parseDriveList("p" + value);
            allDrives = driveList;
        } else if (contains(word, "stripe=") && rules.stripe) {
            parseStripeSize("k" + value);
        } else if (contains(word, "group=") && rules.group) {
            parseDiskGroup("g" + value);
        } else if (word == "noscan") {
            setNoScan(word);
        } else if (word == "nocache") {
            setNoCache(word);
        } else if (word == "autoverify") {
            autoVerify = true;
        } else {
            throwCatalogError(kInvalidUnitValue);
        }
    }
    driveList = getAddedDrives();
    return 1;
}
