// The rules of a unit's configuration by RAID type: drive counts, stripe
// sizes, RAID-50 disk groups, the options a family-3 controller refuses, and
// the types a unit can be migrated from.
#include "vk_cli/access/api/unit_info.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/logical_disk.h"
#include "vk_cli/objects/logical_disk_raid6.h"

namespace {

using vk::kFamilyTarsis;
constexpr int kInvalidDriveCount = 10;     // "Invalid number of ports/drives specified."
constexpr int kInvalidUnitOperation = 25;  // "Invalid operation(s) for the specified unit."
constexpr int kInvalidStripe = 27;         // "Invalid stripe size specified."
constexpr int kInvalidForFamily = 29;      // "Invalid operation on the specified controller ..."
constexpr int kInvalidMigrationPath = 45;  // "Invalid unit migration path."
constexpr int kInvalidParity = 135;        // "Invalid parity number specified."
constexpr int kFamilyNoRaid6 = 4;          // RAID-6 from family 6 on

constexpr int kTypeRaid0 = 0;
constexpr int kTypeRaid1a = 1;
constexpr int kTypeRaid1 = 2;
constexpr int kTypeRaid5 = 5;
constexpr int kTypeRaid10 = 6;
constexpr int kTypeRaid6 = 7;
constexpr int kTypeRaid50 = 8;
constexpr int kTypeSingle = 11;
constexpr int kTypeSpare = 13;
constexpr int kTypeJbod = 15;
constexpr int kTypeDead = 64;

// Stripe codes: 5 (16 KB), 7 (64 KB), 9 (256 KB), 11 (1024 KB).
constexpr int kStripe16 = 5;
constexpr int kStripe64 = 7;
constexpr int kStripe256 = 9;
constexpr int kStripe1024 = 11;

// RAID-50 drive counts whose disk group the controller takes by itself when
// none is given: {drives, disks per group}.
constexpr int kDefaultGroups[][2] = {{8, 4},  {10, 5},  {12, 4},  {14, 7},  {15, 5},  {16, 8},
                                     {18, 9}, {20, 10}, {21, 7},  {22, 11}, {24, 12}, {26, 13},
                                     {27, 9}, {28, 7},  {30, 15}, {32, 16}, {33, 11}};
constexpr int kMinGroup = 3;
constexpr int kMaxGroup = 16;

void require(bool rule, int code) {
    if (!rule) throw VK_Exception(code);
}

// Only a few stripe sizes outside the family-3 controllers: 16, 64, 256 KB.
void wideStripeRule(int stripeCode) {
    require(stripeCode == kStripe16 || stripeCode == kStripe64 || stripeCode == kStripe256,
            kInvalidStripe);
}

}  // namespace

bool LogicalDisk::typeHas(TypeFeature feature) const {
    bool plain = typeCode == kTypeRaid0 || typeCode == kTypeSingle || typeCode == kTypeSpare ||
                 typeCode == kTypeJbod || typeCode == kTypeDead;
    switch (feature) {
        case TypeFeature::Rebuild:
        case TypeFeature::IgnoreEcc:
            return !plain;
        case TypeFeature::Cache:
            return typeCode != kTypeSpare;
        case TypeFeature::TarsisVerify:
            return typeCode != kTypeRaid0 && typeCode != kTypeSpare && typeCode != kTypeJbod;
        case TypeFeature::Stripe:
            return typeCode != kTypeRaid1 && typeCode != kTypeSingle && typeCode != kTypeSpare &&
                   typeCode != kTypeJbod && typeCode != kTypeDead;
    }
    return true;
}

void LogicalDisk::requireTypeFeature(TypeFeature feature) const {
    if (!typeHas(feature)) throwCatalogError(kInvalidUnitOperation);
}

int LogicalDisk::validateConfig() {
    size_t n = configuredDriveCount();
    bool tarsis = controller->getFamily() == kFamilyTarsis;
    // The options a family-3 controller has no setting for, in this order.
    auto tarsisRule = [&](bool withEcc) {
        if (!tarsis) return;
        require(!autoVerify, kInvalidForFamily);
        require(!noQueuePolicy, kInvalidForFamily);
        if (withEcc) require(!ignoreEcc, kInvalidForFamily);
    };
    switch (typeCode) {
        case kTypeRaid0:
        case kTypeRaid10:
        case kTypeRaid5:
            if (typeCode == kTypeRaid0) require(n >= 2, kInvalidDriveCount);
            if (typeCode == kTypeRaid10) require(n >= 4 && n % 2 == 0, kInvalidDriveCount);
            if (typeCode == kTypeRaid5) require(n >= 3, kInvalidDriveCount);
            checkDrives();
            checkNameLength(name);
            if (!tarsis) {
                wideStripeRule(stripeCode);
                break;
            }
            if (typeCode == kTypeRaid5)
                require(stripeCode == kStripe64, kInvalidStripe);
            else
                require(stripeCode >= kStripe64 && stripeCode <= kStripe1024, kInvalidStripe);
            tarsisRule(true);
            break;
        case kTypeRaid1:
            require(n == 2, kInvalidDriveCount);
            tarsisRule(true);
            checkNameLength(name);
            break;
        case kTypeRaid50:
            validateDiskGroups();
            checkDrives();
            checkNameLength(name);
            wideStripeRule(stripeCode);
            break;
        case kTypeRaid6:
            require(controller->getFamily() > kFamilyNoRaid6, kInvalidForFamily);
            require(n >= 5, kInvalidDriveCount);
            checkDrives();
            checkNameLength(name);
            require(stripeCode == kStripe64 || stripeCode == kStripe256, kInvalidStripe);
            break;
        case kTypeSingle:
        case kTypeSpare:
        case kTypeJbod:
            // The one drive of the unit; a migration's source drives do not count.
            require(driveList.size() == 1, kInvalidDriveCount);
            checkDrives();
            checkNameLength(name);
            tarsisRule(false);
            break;
        default:
            throwCatalogError(kInvalidUnitOperation);
    }
    return 1;
}

// RAID-50: two or more groups of 3 to 16 disks.
void LogicalDisk::validateDiskGroups() {
    int n = static_cast<int>(configuredDriveCount());
    require(n > 5, kInvalidDriveCount);
    bool divisible = false;
    for (int d : {2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17})
        divisible = divisible || n % d == 0;
    require(divisible, kInvalidDriveCount);
    if (!groupGiven)
        for (const auto& row : kDefaultGroups)
            if (row[0] == n) groupSize = row[1];
    if (groupSize >= kMinGroup && groupSize <= kMaxGroup)
        require(n % groupSize == 0 && n >= 2 * groupSize, kInvalidDriveCount);
}

int LogicalDisk::validateMigration(LogicalDisk* source) {
    int from = source->getType();
    switch (typeCode) {
        case kTypeRaid0:
        case kTypeRaid10:
        case kTypeRaid5:
        case kTypeRaid50:
        case kTypeRaid6:
            require(from != kTypeJbod && from != kTypeSpare, kInvalidMigrationPath);
            checkExcludedDrives(source);
            return validateConfig();
        case kTypeRaid1:
            require(from == kTypeSingle, kInvalidMigrationPath);
            checkExcludedDrives(source);
            return validateConfig();
        case kTypeSingle:
            // The split of a mirror.
            require(from == kTypeRaid1 || from == kTypeRaid1a, kInvalidMigrationPath);
            return checkDrives();
        case kTypeSpare:
        case kTypeJbod:
            throwCatalogError(kInvalidMigrationPath);
        default:
            throwCatalogError(kInvalidUnitOperation);
    }
}

int LogicalDiskRaid6::getParityNumber() {
    int32_t count = 0;
    if (vk::api_get_unit_group_count(handle, &count) != 0) throwLastApiError();
    parityNumber = count;
    return count;
}

int LogicalDiskRaid6::validateConfig() {
    LogicalDisk::validateConfig();
    require(parityNumber >= 2, kInvalidParity);
    return 1;
}
