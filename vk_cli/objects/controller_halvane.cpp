/*
 * Builds the family-8 controller on top of ControllerRindle. The constructor sets the family. The
 * connection limit is a fixed 128. Every other limit and count comes from one library call made
 * through readCount, which passes the handle and a zeroed int32 and hands the call's status to
 * finishRead. The two enclosure link limits read a byte code that linkLimitText turns into text.
 * getActiveUnitCount walks the unit list and counts units by their type, and gives 0 when the list
 * cannot be read or reports more entries than it holds.
 */
#include "vk_cli/objects/controller_halvane.h"

#include "vk_cli/access/api/controller_info.h"
#include "vk_cli/access/api/drive_info.h"
#include "vk_cli/access/api/phys.h"
#include "vk_cli/access/api/policies.h"
#include "vk_cli/access/api/unit_info.h"

namespace {

constexpr int kMaxConnections = 128;
// This is also the starting value of each type read, so a call that succeeds without writing the
// type still leaves the unit uncounted.
constexpr uint32_t kTypeUnknown = 0xFFFFFFFFu;  // the library's -1
constexpr uint32_t kTypeDisk = 12;
constexpr uint32_t kTypeSpare = 13;

}  // namespace

ControllerHalvane::ControllerHalvane(const std::string& name, int number, vk::ApiHandle handle)
    : ControllerRindle(name, number, handle) {
    // This is set after the ControllerRindle base is built, so family checks on this object see 8.
    family = kFamily;
}

// This is shared by the count getters. The value starts at 0, the call's status goes to
// finishRead, and whatever the call wrote is returned as an int.
int ControllerHalvane::readCount(int32_t (*call)(vk::ApiHandle, int32_t*)) {
    int32_t value = 0;
    finishRead(call(handle, &value));
    return value;
}

int ControllerHalvane::getMaxConnections() {
    return kMaxConnections;
}

// The controller keeps one unit limit; both slots read it, each through its
// own library call.
int ControllerHalvane::getUnitLimit() {
    return readCount(vk::api_get_controller_max_units);
}

int ControllerHalvane::getMaxUnits() {
    return readCount(vk::api_get_controller_unit_limit);
}

int ControllerHalvane::getMaxDrives() {
    return readCount(vk::api_get_controller_drive_limit);
}

int ControllerHalvane::getMaxActiveUnits() {
    return readCount(vk::api_get_controller_max_active_units);
}

int ControllerHalvane::getMaxDrivesPerUnit() {
    return readCount(vk::api_get_controller_max_drives_per_unit);
}

int ControllerHalvane::getPhyCount() {
    return readCount(vk::api_get_controller_phy_count);
}

int ControllerHalvane::getActiveDriveCount() {
    return readCount(vk::api_get_controller_active_drive_count);
}

std::string ControllerHalvane::linkLimitText(uint8_t code) {
    static const char* const kTexts[] = {"Auto", "1.5 Gbps", "3.0 Gbps"};  // 0, 1, 2
    // Codes 0 to 2 index the table; any other code, for example 5, gives "N/A".
    return code < 3 ? kTexts[code] : "N/A";
}

std::string ControllerHalvane::getSasEnclosureLinkLimit() {
    uint8_t code = 0;
    finishRead(vk::api_get_controller_sas_link_limit(handle, &code));
    return linkLimitText(code);
}

std::string ControllerHalvane::getSataEnclosureLinkLimit() {
    uint8_t code = 0;
    finishRead(vk::api_get_controller_sata_link_limit(handle, &code));
    return linkLimitText(code);
}

int ControllerHalvane::getActiveUnitCount() {
    vk::ApiHandleList128 list;
    // The list is emptied and its count zeroed before the call, so the count check below starts
    // from a known empty list.
    list.clear();
    list.count = 0;
    if (vk::api_get_unit_list(handle, &list) != 0) return 0;
    int listed = list.count;
    // This stops a reported count beyond the list's capacity, for example 200 for a list of 128,
    // from indexing past the handles; such a list counts as 0.
    if (listed < 0 || listed > static_cast<int>(list.capacity)) return 0;
    int active = 0;
    for (int i = 0; i < listed; ++i) {
        // A unit whose type cannot be read is not counted.
        uint32_t type = kTypeUnknown;
        if (vk::api_get_unit_type(list.handles[i], &type) != 0) continue;
        // For example, units of types 12, 13, 2 and 0xFFFFFFFF give a count of 1.
        if (type != kTypeUnknown && type != kTypeDisk && type != kTypeSpare) ++active;
    }
    return active;
}
