// New units at the controller: the old-style createunit words, the unit
// class each family builds for a RAID type word, and the destination of a
// migration.
#include <exception>
#include <memory>
#include <sstream>

#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/controller_rindle.h"
#include "vk_cli/objects/controller_tarsis.h"
#include "vk_cli/objects/logical_disk_jbod.h"
#include "vk_cli/objects/logical_disk_migrator.h"
#include "vk_cli/objects/logical_disk_raid0.h"
#include "vk_cli/objects/logical_disk_raid1.h"
#include "vk_cli/objects/logical_disk_raid10.h"
#include "vk_cli/objects/logical_disk_raid5.h"
#include "vk_cli/objects/logical_disk_raid50.h"
#include "vk_cli/objects/logical_disk_raid6.h"
#include "vk_cli/objects/logical_disk_single.h"
#include "vk_cli/objects/logical_disk_spare.h"
#include "vk_cli/shell/help.h"
#include "vk_cli/shell/shell.h"

namespace {

constexpr int kInvalidMaintArgument = 16;  // "Invalid argument in maint command."
constexpr int kRefused = 24;               // "Invalid operation(s) for the specified controller."
constexpr int kInvalidMigrateType = 46;    // "Invalid unit migration RAID type."
constexpr int kInvalidRaidType = 26;  // "Invalid RAID type or invalid RAID type for controller ..."

struct UnitType {
    const char* word;
    LogicalDisk* (*make)(Controller*);
};
template <class T>
LogicalDisk* makeNewUnit(Controller* c) {
    return new T(c);
}

// The type words of the newer families, first match wins.
const UnitType kRindleTypes[] = {
    {"raid0", makeNewUnit<LogicalDiskRaid0>},       {"raid1", makeNewUnit<LogicalDiskRaid1>},
    {"raid10", makeNewUnit<LogicalDiskRaid10>},     {"raid5", makeNewUnit<LogicalDiskRaid5>},
    {"raid50", makeNewUnit<LogicalDiskRaid50>},     {"jbod", makeNewUnit<LogicalDiskJBOD>},
    {"spare", makeNewUnit<LogicalDiskSpare>},       {"single", makeNewUnit<LogicalDiskSingle>},
    {"singledisk", makeNewUnit<LogicalDiskSingle>}, {"raid6", makeNewUnit<LogicalDiskRaid6>},
};

// Family 3 has no RAID-50, RAID-6 or single disk.
const UnitType kTarsisTypes[] = {
    {"raid0", makeNewUnit<LogicalDiskRaid0>},   {"raid1", makeNewUnit<LogicalDiskRaid1>},
    {"raid10", makeNewUnit<LogicalDiskRaid10>}, {"raid5", makeNewUnit<LogicalDiskRaid5>},
    {"jbod", makeNewUnit<LogicalDiskJBOD>},     {"spare", makeNewUnit<LogicalDiskSpare>},
};

// The types a unit can be migrated to.
const UnitType kMigrationTypes[] = {
    {"raid0", makeNewUnit<LogicalDiskRaid0>},   {"raid1", makeNewUnit<LogicalDiskRaid1>},
    {"raid10", makeNewUnit<LogicalDiskRaid10>}, {"raid5", makeNewUnit<LogicalDiskRaid5>},
    {"raid50", makeNewUnit<LogicalDiskRaid50>}, {"single", makeNewUnit<LogicalDiskSingle>},
    {"raid6", makeNewUnit<LogicalDiskRaid6>},
};

template <size_t N>
const UnitType* findType(const UnitType (&types)[N], const std::string& word) {
    for (const UnitType& t : types)
        if (word == t.word) return &t;
    return nullptr;
}

// Builds the unit of the type word and creates it; the object goes with the
// call, since the next command line reads the units from the controller.
template <size_t N>
int createOfType(Controller* controller, const UnitType (&types)[N], std::istream& options,
                 const std::string& type, const std::string& style) {
    const UnitType* kind = findType(types, type);
    if (kind == nullptr) throw VK_Exception(kInvalidRaidType);
    try {
        std::unique_ptr<LogicalDisk> unit(kind->make(controller));
        unit->create(options, style);
    } catch (const VK_Exception&) {
        throw;
    } catch (const std::exception& e) {
        throw VK_Exception(e.what());
    }
    return 0;
}

}  // namespace

int Controller::createUnit(std::istream& args) {
    std::string type;
    std::stringstream options;
    std::string word;
    while (args >> word) {
        if (word[0] == 'r') {
            type = word.substr(1);
        } else if (word == "help" || word == "?") {
            g_shell->getHelp()->printCreateunitUsage();
            return 0;
        } else {
            options << ' ' << word;
        }
    }
    if (type.empty()) throwError(kInvalidMaintArgument);
    return createUnitOfType(options, type, "old");
}

int ControllerRindle::createUnitOfType(std::istream& options, const std::string& type,
                                       std::string style) {
    return createOfType(this, kRindleTypes, options, type, style);
}

int ControllerTarsis::createUnitOfType(std::istream& options, const std::string& type,
                                       std::string style) {
    return createOfType(this, kTarsisTypes, options, type, style);
}

// The unit object gives way to a migrator over it and the destination while
// the migration starts, and comes back whatever the outcome.
int Controller::migrateUnit(const std::string& unitName, const std::string& raidType,
                            std::istream& options) {
    if (family <= vk::kFamilyTarsis) throwError(kRefused);
    const UnitType* kind = findType(kMigrationTypes, raidType);
    if (kind == nullptr) throwError(kInvalidMigrateType);
    LogicalDisk* unit = getUnit(unitName);
    std::unique_ptr<LogicalDisk> destination(kind->make(this));
    auto migrator = std::make_unique<LogicalDiskMigrator>(this, unit, destination.get());
    destination.release();  // the migrator owns it now
    units[unitName] = migrator.get();
    try {
        migrator->startMigration(options);
    } catch (...) {
        units[unitName] = unit;
        throw;
    }
    units[unitName] = unit;
    return 0;
}
