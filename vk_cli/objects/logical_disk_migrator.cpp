// Migration of a unit to another RAID type or onto more drives, and the
// summary of a unit the controller reports in migration.
#include "vk_cli/objects/logical_disk_migrator.h"

#include <iostream>

#include "vk_cli/access/api/unit_info.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/logical_disk_jbod.h"
#include "vk_cli/objects/logical_disk_raid0.h"
#include "vk_cli/objects/logical_disk_raid1.h"
#include "vk_cli/objects/logical_disk_raid10.h"
#include "vk_cli/objects/logical_disk_raid5.h"
#include "vk_cli/objects/logical_disk_raid50.h"
#include "vk_cli/objects/logical_disk_raid6.h"
#include "vk_cli/objects/logical_disk_single.h"
#include "vk_cli/objects/logical_disk_spare.h"
#include "vk_cli/shell/action_log.h"

namespace {

constexpr int kInvalidConfiguration = 18;  // "Invalid unit configuration detected."
constexpr int kInvalidUnitState = 19;      // "Invalid operation for the current state of the ..."
// A found migrator must report exactly this many subunits: handles[0] is built as the source and
// handles[1] as the destination.
constexpr int kSubunits = 2;               // the source and the destination

// Pairs a unit type code with a factory for its class; buildSubunit takes the first row whose type
// matches, so a subunit of type 32 or 64, which has no row here, ends in code 18.
struct SubunitClass {
    uint32_t type;
    LogicalDisk* (*make)(Controller*, const std::string&, int, vk::ApiHandle);
};
// The object is made on the heap and belongs to the caller; the migrator deletes the subunits it
// builds in its destructor.
template <class T>
LogicalDisk* makeSubunit(Controller* c, const std::string& id, int n, vk::ApiHandle h) {
    return new T(c, id, n, h);
}
const SubunitClass kSubunitClasses[] = {
    {LogicalDiskRaid0::kTypeCode, makeSubunit<LogicalDiskRaid0>},
    {LogicalDiskRaid1::kTypeCode, makeSubunit<LogicalDiskRaid1>},
    {LogicalDiskRaid5::kTypeCode, makeSubunit<LogicalDiskRaid5>},
    {LogicalDiskRaid10::kTypeCode, makeSubunit<LogicalDiskRaid10>},
    {LogicalDiskRaid6::kTypeCode, makeSubunit<LogicalDiskRaid6>},
    {LogicalDiskRaid50::kTypeCode, makeSubunit<LogicalDiskRaid50>},
    {LogicalDiskSingle::kTypeCode, makeSubunit<LogicalDiskSingle>},
    {LogicalDiskSpare::kTypeCode, makeSubunit<LogicalDiskSpare>},
    {LogicalDiskJBOD::kTypeCode, makeSubunit<LogicalDiskJBOD>},
};

// The decode fills five fields of the handle, of which only the unit number is kept; a failed
// decode throws the last API error instead of returning a number.
uint8_t unitNumberOf(vk::ApiHandle h) {
    uint8_t c = 0, l3 = 0, unit = 0, l1 = 0, l2 = 0;
    if (vk::api_decode_unit_handle(h, &c, &l3, &unit, &l1, &l2) != 0)
        LogicalDisk::throwLastApiError();
    return unit;
}

// Lists handed to the API start cleared with a count of zero, so the loops that read count never
// see leftover handles.
vk::ApiHandleList128 emptyList() {
    vk::ApiHandleList128 list;
    list.clear();
    list.count = 0;
    return list;
}

}  // namespace

// The migrator takes the source's id, number and handle, so it addresses the unit being migrated,
// but its redundancy is the destination's; the source stays owned by the controller, hence
// sourceBorrowed.
LogicalDiskMigrator::LogicalDiskMigrator(Controller* controller, LogicalDisk* source,
                                         LogicalDisk* destination)
    : LogicalDisk(controller, source->getId(), source->getNumber(), source->getHandle(), kTypeCode,
                  "Migrator", destination->isRedundant()),
      source(source),
      destination(destination),
      sourceBorrowed(true) {}

LogicalDiskMigrator::LogicalDiskMigrator(Controller* controller, const std::string& id, int number,
                                         vk::ApiHandle handle)
    : LogicalDisk(controller, id, number, handle, kTypeCode, "Migrator", false) {
    vk::ApiHandleList128 subunits = emptyList();
    if (vk::api_get_subunit_list(handle, &subunits) != 0) throwLastApiError();
    // One or three subunits would leave the source or destination undefined, so any count other
    // than two throws.
    if (subunits.count != kSubunits)
        throw VK_Exception("I can not have more than 2 subunits for a migrator");
    // When the destination fails to build, the source built just before is deleted here, since a
    // throwing constructor never runs the destructor; when the source itself fails, it is still
    // null and the delete does nothing.
    try {
        source = buildSubunit(subunits.handles[0], "su");
        destination = buildSubunit(subunits.handles[1], "du");
    } catch (...) {
        delete source;
        throw;
    }
    redundant = destination->isRedundant();
}

// The destination is always owned; the source is freed only when this object built it from a found
// subunit.
LogicalDiskMigrator::~LogicalDiskMigrator() {
    delete destination;
    if (!sourceBorrowed) delete source;
}

// Every use of the migrator needs both of its subunits, so a subunit that is
// no unit of a known type (a bare drive, a type without a class) makes the
// whole configuration unusable rather than leaving a hole.
LogicalDisk* LogicalDiskMigrator::buildSubunit(vk::ApiHandle subunit, const char* prefix) {
    uint32_t type = 0xFFFFFFFFu;
    if (vk::api_get_unit_type(subunit, &type) != 0) throwLastApiError();
    for (const SubunitClass& k : kSubunitClasses) {
        if (k.type != type) continue;
        // The id is the prefix plus the unit number, so a source subunit with unit number 3
        // becomes "su3".
        int n = unitNumberOf(subunit);
        return k.make(controller, prefix + std::to_string(n), n, subunit);
    }
    throw VK_Exception(kInvalidConfiguration);
}

int LogicalDiskMigrator::startMigration(std::istream& options) {
    // Only a source in state OK, VERIFYING or VERIFY-PAUSED may migrate; any other state gives
    // code 19.
    std::string state = source->getStatusText();
    if (state != "OK" && state != "VERIFYING" && state != "VERIFY-PAUSED")
        throwCatalogError(kInvalidUnitState);
    // Parsing comes first because it copies the source's settings and drive list into the
    // destination, which validation then checks.
    destination->parseMigrateOptions(source, options);
    destination->validateMigration(source);
    // A target of type SINGLE splits the mirror instead, which needs no drive list.
    if (destination->getType() == LogicalDiskSingle::kTypeCode) return startSplit();

    vk::ApiHandleList128 drives = emptyList();
    uint8_t c = static_cast<uint8_t>(controller->getNumber());
    // Handles are made for the source's drives and then the added ones, until the list is full.
    for (unsigned drive : getMigrationDriveList()) {
        if (drives.count == static_cast<int>(drives.capacity)) break;
        if (vk::api_make_drive_handle(c, static_cast<uint8_t>(drive),
                                      &drives.handles[drives.count]) != 0)
            throwLastApiError();
        ++drives.count;
    }
    std::cout << "Sending migration message to /" << controller->getName() << "/" << source->getId()
              << " ... " << std::flush;
    if (g_actionLog->migrateUnit(
            source->getHandle(), &drives, destination->getType(), destination->getStripeCode(true),
            destination->getMakeOsAware() != 0, destination->getGroupSize(true)) != 0) {
        // The progress line is finished before the error is thrown, so the message does not stay
        // open.
        std::cout << "Failed." << std::endl;
        throwLastApiError();
    }
    std::cout << "Done." << std::endl;
    return 0;
}

int LogicalDiskMigrator::startSplit() {
    std::cout << "Sending migration message to /" << controller->getName() << "/" << source->getId()
              << " ... " << std::flush;
    vk::ApiHandleList128 units = emptyList();
    if (g_actionLog->splitMirror(source->getHandle(), destination->getMakeOsAware() != 0, &units) !=
        0) {
        std::cout << "Failed." << std::endl;
        throwLastApiError();
    }
    std::cout << "Done." << std::endl;
    // Lists the source and then each unit the split returned: source u2 and one new unit 5 print
    // "[u2, u5]".
    std::cout << "Split or migrate " << source->getId() << " to [" << source->getId();
    for (int i = 0; i < units.count && i < static_cast<int>(units.capacity); ++i)
        std::cout << ", u" << int(unitNumberOf(units.handles[i]));
    std::cout << "]." << std::endl;
    // These settings go through this object, whose handle is the source's, so they land on the
    // unit left after the split.
    setWriteCache(destination->getWriteCache(true), "quiet_no_message");
    setAutoVerify(destination->getAutoVerify(true));
    return 0;
}

std::list<unsigned> LogicalDiskMigrator::getMigrationDriveList() {
    std::list<unsigned> drives = source->getDriveList(false);
    std::list<unsigned> added = destination->getDriveList(true);
    drives.insert(drives.end(), added.begin(), added.end());
    return drives;
}

// The migrator's row comes first, then the source and destination rows without headers, each after
// a blank line.
void LogicalDiskMigrator::showSummary(bool header) {
    if (header) showSummaryHeader();
    std::string rebuild, vim;
    getProgressTexts(rebuild, vim);
    printSummaryRow(unitId, "Migrator", getStatusText(), rebuild, vim, "-", getStripeText(), "-");
    std::cout << std::endl;
    source->showSummary(false);
    std::cout << std::endl;
    destination->showSummary(false);
}
