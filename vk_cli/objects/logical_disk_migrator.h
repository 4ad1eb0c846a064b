// A unit in migration (type 32): it stands between the unit as it was (the
// source) and the unit as it will be (the destination). Made by the
// controller to start a migration, around its own unit object and a new
// destination object; or found on the controller, over the two subunits the
// controller reports.
#pragma once

#include <list>

#include "vk_cli/objects/logical_disk.h"

class LogicalDiskMigrator : public LogicalDisk {
  public:
    static constexpr int kTypeCode = 32;

    // A migration about to start: the source stays the controller's.
    LogicalDiskMigrator(Controller* controller, LogicalDisk* source, LogicalDisk* destination);
    // A unit found migrating; throws when its subunits cannot be built.
    LogicalDiskMigrator(Controller* controller, const std::string& id, int number,
                        vk::ApiHandle handle);
    ~LogicalDiskMigrator() override;
    LogicalDiskMigrator(const LogicalDiskMigrator&) = delete;
    LogicalDiskMigrator& operator=(const LogicalDiskMigrator&) = delete;

    // The options and checks belong to the destination; the migrator takes
    // any.
    int parseOldCreateOptions(std::istream&) override { return 1; }
    int parseNewCreateOptions(std::istream&) override { return 1; }
    int validateConfig() override { return 1; }
    int parseMigrateOptions(LogicalDisk*, std::istream&) override { return 1; }
    int validateMigration(LogicalDisk*) override { return 1; }
    std::string getStripeText() override { return "-"; }
    void showSummary(bool header) override;

    int startMigration(std::istream& options);
    int startSplit();
    // The source's drives as the controller reports them, then the drives
    // the destination adds.
    std::list<unsigned> getMigrationDriveList();

  private:
    // The object of a subunit, by its type; code 18 where none fits.
    LogicalDisk* buildSubunit(vk::ApiHandle subunit, const char* prefix);

    LogicalDisk* source = nullptr;
    LogicalDisk* destination = nullptr;
    bool sourceBorrowed = false;
};
