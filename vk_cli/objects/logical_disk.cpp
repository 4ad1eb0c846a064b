/*
 * Base property reads of a logical unit. The found-unit constructor gives striped types a default
 * stripe code and leaves other types at 0. The bool getters with useCached return the stored
 * member without calling the library. Otherwise they query the handle, store the answer and return
 * it, throwing the last API error on failure. The text getters used in tables show "-" where the
 * unit type or the controller family lacks the property. Size texts turn 512-byte block counts
 * into GB.
 */
#include "vk_cli/objects/logical_disk.h"

#include <cctype>
#include <sstream>

#include "vk_cli/access/api/drive_info.h"
#include "vk_cli/access/api/policies.h"
#include "vk_cli/access/api/predicates.h"
#include "vk_cli/access/api/unit_info.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/core/api_error.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/controller.h"

namespace {

using vk::kFamilyTarsis;
constexpr uint8_t kFlagsNoStatusMark = 0x04;  // unit flags bit: clear shows "*"
constexpr double kBlocksPerGb = 2097152.0;    // 2^21 blocks of 512 bytes

// Stripe size codes: code c stands for 2^(c-1) KB, 4 (8 KB) to 11 (1024 KB).
constexpr int kStripeCodeFirst = 4;
constexpr int kStripeCodeLast = 11;
// Code 9 gives 2^(9-1) = 256 KB under the rule above.
constexpr int kDefaultStripeCode = 9;  // 256 KB

bool isStripedType(int type) {
    // Only these type codes get the default stripe code; the rest start at 0, and getStripeCode
    // then never queries them.
    return type == 0 || type == 5 || type == 6 || type == 7 || type == 8;
}

}  // namespace

LogicalDisk::LogicalDisk(Controller* controller, const std::string& id, int number,
                         vk::ApiHandle handle, int typeCode, const char* typeText, bool redundant)
    : redundant(redundant),
      controller(controller),
      typeCode(typeCode),
      typeText(typeText),
      stripeCode(isStripedType(typeCode) ? kDefaultStripeCode : 0),
      unitId(id),
      number(number),
      handle(handle) {}

void LogicalDisk::throwLastApiError() {
    ::throwLastApiError();
}

void LogicalDisk::throwCatalogError(int code) {
    throw VK_Exception(code);
}

std::string LogicalDisk::getControllerName() const {
    return controller->getName();
}

std::string LogicalDisk::padRight(const std::string& text, int width) {
    std::string out = text;
    if (static_cast<int>(out.size()) < width) out.append(width - out.size(), ' ');
    return out;
}

void LogicalDisk::toLower(std::string& text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::list<unsigned> LogicalDisk::getDriveList(bool useCached) {
    // With useCached, the list stored in driveList is returned.
    if (useCached) return driveList;
    vk::ApiHandleList128 drives;
    drives.clear();
    drives.count = 0;
    if (vk::api_get_unit_drive_list(handle, &drives) != 0) throwLastApiError();
    std::list<unsigned> numbers;
    // The loop is bounded by both count and capacity, so a count above capacity cannot read past
    // the array.
    for (int i = 0; i < drives.count && i < static_cast<int>(drives.capacity); ++i) {
        uint8_t c = 0, drive = 0;
        if (vk::api_decode_drive_handle(drives.handles[i], &c, &drive) != 0) throwLastApiError();
        // Only the drive number is kept; the decoded controller part c is dropped.
        numbers.push_back(drive);
    }
    return numbers;
}

bool LogicalDisk::getWriteCache(bool useCached) {
    // A type without cache throws even when the cached value is asked for.
    requireTypeFeature(TypeFeature::Cache);
    if (useCached) return writeCache;
    uint8_t byte = 0;
    if (vk::api_get_unit_write_cache(handle, &byte) != 0) throwLastApiError();
    writeCache = byte == 1;
    return writeCache;
}

bool LogicalDisk::getAutoVerify(bool useCached) {
    if (useCached) return autoVerify;
    uint8_t byte = 0;
    if (vk::api_get_unit_auto_verify(handle, &byte) != 0) throwLastApiError();
    autoVerify = byte == 1;
    return autoVerify;
}

bool LogicalDisk::getIgnoreEcc(bool useCached) {
    // The Tarsis family is refused with catalog error 24 before any cached value is returned.
    if (controller->getFamily() == kFamilyTarsis) throwCatalogError(24);
    // Non-redundant units return the stored value (false unless set) without a query.
    if (useCached || !redundant) return ignoreEcc;
    uint8_t byte = 0;
    if (vk::api_get_unit_ignore_ecc(handle, &byte) != 0) throwLastApiError();
    ignoreEcc = byte == 1;
    return ignoreEcc;
}

int LogicalDisk::getStripeCode(bool useCached) {
    if (useCached || stripeCode == 0) return stripeCode;
    int32_t kb = 0;
    if (vk::api_get_unit_stripe_size(handle, &kb) != 0) throwLastApiError();
    for (int code = kStripeCodeFirst; code <= kStripeCodeLast; ++code)
        if (kb == (1 << (code - 1))) return code;
    throwCatalogError(27);  // "Invalid stripe size specified."
}

// Units without a stripe answer without asking the controller.
std::string LogicalDisk::getStripeText() {
    if (!typeHas(TypeFeature::Stripe)) return "-";
    return getStripeTextById(handle);
}

// A unit without a stripe shows "-"; a read that fails ends the listing.
std::string LogicalDisk::getStripeTextById(vk::ApiHandle id) {
    int32_t kb = -1;
    requireRead(vk::api_get_unit_stripe_size(id, &kb));
    // 0 and the untouched -1 both show "-"; 256 shows "256K".
    if (kb == 0 || kb == -1) return "-";
    return std::to_string(kb) + "K";
}

std::string LogicalDisk::getIgnoreEccText() {
    if (!typeHas(TypeFeature::IgnoreEcc)) return "-";
    if (controller->getFamily() == kFamilyTarsis) return "-";
    uint8_t byte = 0;
    requireRead(vk::api_get_unit_ignore_ecc(handle, &byte));
    return byte == 1 ? "ON" : "OFF";
}

std::string LogicalDisk::getAutoVerifyText() {
    if (controller->getFamily() == kFamilyTarsis) return "-";
    uint8_t byte = 0;
    requireRead(vk::api_get_unit_auto_verify(handle, &byte));
    return byte == 1 ? "ON" : "OFF";
}

std::string LogicalDisk::getCacheText() {
    if (!typeHas(TypeFeature::Cache)) return "-";
    // A controller without the feature has no read cache.
    int32_t supported = 0;
    if (!readIfSupported(vk::api_is_read_cache_supported(controller->getHandle(), &supported)))
        supported = 0;
    uint8_t w = 0;
    requireRead(vk::api_get_unit_write_cache(handle, &w));
    // Without read-cache support only the write state shows: w = 1 gives "ON".
    if (supported != 1) return w == 1 ? "ON" : "OFF";
    // The read part first, then the write part.
    uint8_t r = vk::kReadCacheOff;
    requireRead(vk::api_get_unit_read_cache(handle, &r));
    // A basic read cache with w = 1 gives "RbW". An off read cache with w = 0 leaves the text
    // empty, so "OFF" is shown.
    std::string text = r == vk::kReadCacheBasic ? "Rb" : r == vk::kReadCacheIntelligent ? "Ri" : "";
    if (w == 1) text += "W";
    return text.empty() ? "OFF" : text;
}

bool LogicalDisk::hasStatusMark() {
    // Tarsis units never carry the mark.
    if (controller->getFamily() == kFamilyTarsis) return false;
    uint8_t flags = kFlagsNoStatusMark;
    requireRead(vk::api_get_unit_flags(handle, &flags));
    // The mark shows only when the bit is clear in the flags that were read.
    return (flags & kFlagsNoStatusMark) == 0;
}

std::string LogicalDisk::getSizeTextById(vk::ApiHandle id) {
    uint32_t blocks[2] = {0, 0};
    if (vk::api_get_unit_capacity(id, blocks) != 0) throwLastApiError();
    // blocks[0] is the low half. For example, {2097152, 0} gives "1", and {0, 1} (2^32 blocks)
    // gives "2048".
    uint64_t value = uint64_t(blocks[0]) | uint64_t(blocks[1]) << 32;
    std::ostringstream out;
    // Default stream formatting prints at most six significant digits.
    out << static_cast<double>(value) / kBlocksPerGb;
    return out.str();
}

std::string LogicalDisk::getLunSizeTextById(vk::ApiHandle id) {
    uint32_t blocks[2] = {0, 0};
    if (vk::api_get_lun_capacity(id, blocks) != 0) throwLastApiError();
    uint64_t value = uint64_t(blocks[0]) | uint64_t(blocks[1]) << 32;
    std::ostringstream out;
    out << static_cast<double>(value) / kBlocksPerGb;
    return out.str();
}

int LogicalDisk::getGroupSize(bool) {
    // Base-class answer for types that do not override it.
    return 0;
}

int LogicalDisk::getParityNumber() {
    // Base-class answer: the unit type has no parity number.
    throwCatalogError(25);  // "Invalid operation(s) for the specified unit."
}
