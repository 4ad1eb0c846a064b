/*
 * Builds a controller's child objects (units, ports, phys, enclosures) from the library's lists
 * and holds them in name-keyed maps that it owns and releases. Units get their class from the
 * unit-type table; a type the table lacks is reported and noted as a failure. The text getters
 * read once and cache in members, so later calls return the stored text. Failed reads either throw
 * or are printed and noted so the listing goes on. The getters for memory size, auto-carve policy
 * and port count build on those cached reads.
 */
#include "vk_cli/objects/controller.h"

#include <cctype>
#include <iostream>

#include "vk_cli/access/api/controller_info.h"
#include "vk_cli/access/api/controller_settings.h"
#include "vk_cli/access/api/policies.h"
#include "vk_cli/access/api/predicates.h"
#include "vk_cli/access/api/unit_info.h"
#include "vk_cli/access/dispatch/dispatch.h"
#include "vk_cli/access/errors/api_errors.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/core/api_error.h"
#include "vk_cli/core/failure_ledger.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/bbu.h"
#include "vk_cli/objects/device_text.h"
#include "vk_cli/objects/enclosure.h"
#include "vk_cli/objects/logical_disk_dead.h"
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
#include "vk_cli/objects/phy.h"
#include "vk_cli/objects/port.h"
#include "vk_cli/shell/action_log.h"

namespace {

using vk::kFamilyTarsis;
// Marks a unit whose type was not read; such entries are skipped along with member-disk entries.
constexpr uint32_t kTypeNone = 0xFFFFFFFFu;  // the library's -1
constexpr uint32_t kTypeDisk = 12;           // a member entry: no unit object
// Used in getNotOptimalUnitCount, where units with either of these two status codes are not
// counted.
constexpr uint8_t kStatusOk = 255;
constexpr uint8_t kStatusVerifying = 251;
constexpr size_t kModelSize = 64;
constexpr size_t kTextSize = 32;
constexpr size_t kDriverVersionSize = 128;

// The unit classes by library unit type.
struct UnitClass {
    uint32_t type;
    // Builds the LogicalDisk subclass for one unit type; the caller owns the new object.
    LogicalDisk* (*make)(Controller*, const std::string&, int, vk::ApiHandle);
};
template <class T>
LogicalDisk* makeUnit(Controller* c, const std::string& id, int n, vk::ApiHandle h) {
    return new T(c, id, n, h);
}
const UnitClass kUnitClasses[] = {
    {LogicalDiskRaid0::kTypeCode, makeUnit<LogicalDiskRaid0>},
    {LogicalDiskRaid1::kTypeCode, makeUnit<LogicalDiskRaid1>},
    {LogicalDiskRaid5::kTypeCode, makeUnit<LogicalDiskRaid5>},
    {LogicalDiskRaid10::kTypeCode, makeUnit<LogicalDiskRaid10>},
    {LogicalDiskRaid6::kTypeCode, makeUnit<LogicalDiskRaid6>},
    {LogicalDiskRaid50::kTypeCode, makeUnit<LogicalDiskRaid50>},
    {LogicalDiskSingle::kTypeCode, makeUnit<LogicalDiskSingle>},
    {LogicalDiskSpare::kTypeCode, makeUnit<LogicalDiskSpare>},
    {LogicalDiskJBOD::kTypeCode, makeUnit<LogicalDiskJBOD>},
    {LogicalDiskDead::kTypeCode, makeUnit<LogicalDiskDead>},
    {LogicalDiskMigrator::kTypeCode, makeUnit<LogicalDiskMigrator>},
};

// The type of a listed unit; false when the controller no longer has the
// unit (another process deleted it since the list was read): it is left
// out. Any other failure throws.
bool readListedUnitType(vk::ApiHandle unit, uint32_t* type) {
    *type = kTypeNone;
    // Only the bad-unit-id error is tolerated (returns false); any other failure throws from
    // inside readUnless.
    return readUnless(vk::api_get_unit_type(unit, type), {vk::kApiBadUnitId});
}

vk::ApiHandleList128 readUnitList(vk::ApiHandle controller) {
    vk::ApiHandleList128 list;
    list.clear();
    list.count = 0;
    if (vk::api_get_unit_list(controller, &list) != 0) Controller::throwApiError();
    // A count outside 0..capacity is treated as an empty list, so the callers' loops never index
    // beyond the handle array.
    if (list.count < 0 || list.count > static_cast<int>(list.capacity)) list.count = 0;
    return list;
}

}  // namespace

Controller::Controller(const std::string& name, int number, vk::ApiHandle handle)
    : name(name), number(number), handle(handle) {
    try {
        // A failed family query decides nothing: no phys, no enclosures.
        int32_t libraryFamily = -1;
        // The return code is ignored: on failure libraryFamily stays -1, which matches neither
        // branch below.
        vk::api_get_controller_family(handle, &libraryFamily);
        buildUnits();
        buildPorts();
        // Family 8 and above have phys and their own enclosures; family 7
        // has phys only with phy support in its firmware, where a failed
        // support query counts as none.
        if (libraryFamily > vk::kFamilyErraltSXBus) {
            // Phys and enclosures are built only for families above the SX-bus family.
            buildPhys();
            buildEnclosures();
        } else if (libraryFamily == vk::kFamilyErraltSXBus) {
            int32_t supported = 0;
            // A failed support query is treated as no support, so phys are skipped.
            if (vk::api_is_phy_supported(handle, &supported) == 0 && supported == 1) buildPhys();
        }
        int32_t basic = 0;
        if (vk::api_is_basic_verify_supported(handle, &basic) == 0)
            basicVerifySupported = basic == 1 ? 1 : 0;
        else {
            std::cout << "Basic Verify support inquiry error!\n";
            // The basic-verify failure is printed and noted, and the constructor goes on.
            noteFailedRead();
        }
    } catch (...) {
        // A constructor that throws never runs the destructor, so children built so far are freed
        // here before rethrowing.
        releaseChildren();
        throw;
    }
}

Controller::~Controller() {
    releaseChildren();
}

// Each pointer is nulled and each map cleared, so calling this twice (constructor failure, then
// destructor) deletes nothing twice.
void Controller::releaseChildren() {
    delete bbu;
    bbu = nullptr;
    for (auto& entry : units) delete entry.second;
    units.clear();
    for (auto& entry : ports) delete entry.second;
    ports.clear();
    for (auto& entry : phys) delete entry.second;
    phys.clear();
    for (auto& entry : enclosures) delete entry.second;
    enclosures.clear();
}

void Controller::throwApiError() {
    ::throwLastApiError();
}

void Controller::throwError(int code) {
    throw VK_Exception(code);
}

int Controller::buildUnits() {
    vk::ApiHandleList128 list = readUnitList(handle);
    for (int i = 0; i < list.count; ++i) {
        uint32_t type = kTypeNone;
        // Units deleted since the list was read are skipped; other type errors have already
        // thrown.
        if (!readListedUnitType(list.handles[i], &type)) continue;
        if (type == kTypeNone || type == kTypeDisk) continue;
        // Only the unit number is used; it names the unit, for example unit 3 becomes "u3".
        uint8_t c = 0, l3 = 0, unit = 0, l1 = 0, l2 = 0;
        if (vk::api_decode_unit_handle(list.handles[i], &c, &l3, &unit, &l1, &l2) != 0)
            throwApiError();
        std::string unitName = "u" + std::to_string(unit);
        const UnitClass* kind = nullptr;
        for (const UnitClass& k : kUnitClasses)
            if (k.type == type) kind = &k;
        if (kind == nullptr) {
            // Reported and left out: a failure about that unit, which fails
            // the commands that cover the controller's units (coverUnits).
            std::cerr << VK_Exception(18).getMessage() << "[/" << name << "/" << unitName << "]\n"
                      << std::endl;
            // The path is recorded so that coverUnits can later count this as a failure of the
            // commands covering "/cN/u*".
            failures::note("/" + name + "/" + unitName);
            continue;
        }
        LogicalDisk*& slot = units[unitName];
        // A name that repeats in the list replaces the earlier object, which is deleted first so
        // it does not leak.
        delete slot;
        slot = kind->make(this, unitName, unit, list.handles[i]);
    }
    return 1;
}

int Controller::buildPorts() {
    int32_t count = 0;
    if (vk::api_get_controller_port_count(handle, &count) != 0) throwApiError();
    for (int i = 0; i < count; ++i) {
        vk::ApiHandle drive;
        // The drive handle is built from the controller number and the port index, both narrowed
        // to 8 bits.
        if (vk::api_make_drive_handle(static_cast<uint8_t>(number), static_cast<uint8_t>(i),
                                      &drive) != 0)
            throwApiError();
        // Ports are named by index, so "p0" up to one less than the count.
        std::string portName = "p" + std::to_string(i);
        Port*& slot = ports[portName];
        delete slot;
        slot = new Port(this, portName, i, drive);
    }
    return 1;
}

void Controller::coverUnits() const {
    failures::cover("/" + name + "/u*");
}

LogicalDisk* Controller::getUnit(const std::string& unitName) {
    auto it = units.find(unitName);
    // An unknown unit name is catalog 6; an unknown port name is catalog 9.
    if (it == units.end()) throwError(6);
    return it->second;
}

Port* Controller::getPort(const std::string& portName) {
    auto it = ports.find(portName);
    if (it == ports.end()) throwError(9);
    return it->second;
}

int Controller::toLower(std::string& text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return static_cast<int>(text.size());
}

// A failure is shown on standard output with an empty line after it, or
// thrown when `failureEnds`; the cache stays empty so that the next call
// asks again.
std::string Controller::cachedText(std::string& cache, TextCall call, size_t size,
                                   bool failureEnds) {
    // Only a non-empty text is cached, so an empty device text is read again on every call.
    if (!cache.empty()) return cache;
    std::string buffer(size, '\0');
    const int32_t rc = call(handle, buffer.data());
    // With `failureEnds` a failed read throws here, before anything is printed or cached.
    if (failureEnds) requireRead(rc);
    if (rc == 0) {
        cache = deviceText(buffer.data(), size);
    } else {
        // The failure is printed and noted, and the empty cache is returned as the shown value.
        std::cout << lastApiError().getMessage() << std::endl;
        noteFailedRead();
    }
    return cache;
}

std::string Controller::getModel() {
    return cachedText(model, vk::api_get_controller_model, kModelSize);
}

std::string Controller::getDriverVersion() {
    auto call = [](vk::ApiHandle h, char* out) { return vk::api_get_driver_version(h, out); };
    return cachedText(driverVersion, call, kDriverVersionSize);
}

std::string Controller::getFirmwareVersion() {
    return cachedText(firmwareVersion, vk::api_get_controller_firmware_version, kTextSize);
}

std::string Controller::getBiosVersion() {
    return cachedText(biosVersion, vk::api_get_controller_bios_version, kTextSize);
}

std::string Controller::getMonitorVersion() {
    return cachedText(monitorVersion, vk::api_get_controller_monitor_version, kTextSize);
}

std::string Controller::getSerialNumber() {
    return cachedText(serialNumber, vk::api_get_controller_serial, kTextSize);
}

std::string Controller::getPcbVersion() {
    return cachedText(pcbVersion, vk::api_get_controller_pcb_version, kTextSize);
}

std::string Controller::getPchipVersion() {
    return cachedText(pchipVersion, vk::api_get_controller_pchip_version, kTextSize);
}

std::string Controller::getAchipVersion() {
    return cachedText(achipVersion, vk::api_get_controller_achip_version, kTextSize);
}

std::string Controller::getRowModel() {
    // Shares the `model` cache with getModel, so whichever runs first fills it for both.
    return cachedText(model, vk::api_get_controller_model, kModelSize, true);
}

int32_t Controller::readPortCount(int32_t* count) {
    // From family 8 on the count is of drive connections, not of ports.
    return family >= vk::kFamilyHalvane ? vk::api_get_controller_connection_count(handle, count)
                                        : vk::api_get_controller_port_count(handle, count);
}

int Controller::getRowPortCount() {
    // Zero means not read yet, so a controller that reports zero ports is asked again on every
    // call.
    if (portCount != 0) return portCount;
    int32_t count = 0;
    requireRead(readPortCount(&count));
    portCount = count;
    return portCount;
}

bool Controller::readShownPortCount(int* count) {
    if (portCount == 0) {
        int32_t read = 0;
        // A failure is printed and noted, and the count shown is 0; the cache stays unset for a
        // later retry.
        if (readPortCount(&read) != 0) {
            std::cout << lastApiError().getMessage() << std::endl;
            noteFailedRead();
            *count = 0;
            return false;
        }
        portCount = read;
    }
    *count = portCount;
    return true;
}

int Controller::getPortCount() {
    int count = 0;
    // The boolean result is ignored; a failure gives 0.
    readShownPortCount(&count);
    return count;
}

int Controller::getDriveCount() {
    int32_t count = 0;
    if (vk::api_get_controller_drive_count(handle, &count) != 0) throwApiError();
    return count;
}

int Controller::getUnitCount() {
    vk::ApiHandleList128 list = readUnitList(handle);
    int count = 0;
    for (int i = 0; i < list.count; ++i) {
        uint32_t type = kTypeNone;
        if (!readListedUnitType(list.handles[i], &type)) continue;
        if (type != kTypeNone && type != kTypeDisk) ++count;
    }
    return count;
}

int Controller::getNotOptimalUnitCount() {
    vk::ApiHandleList128 list = readUnitList(handle);
    int count = 0;
    for (int i = 0; i < list.count; ++i) {
        uint8_t status = 0;
        if (vk::api_get_unit_status(list.handles[i], &status) != 0) throwApiError();
        // Both the OK and verifying status codes count as optimal; any other status counts as not
        // optimal.
        if (status != kStatusOk && status != kStatusVerifying) ++count;
    }
    return count;
}

int Controller::getRebuildRate() {
    int32_t rate = 0;
    if (vk::api_get_controller_rebuild_rate(handle, &rate) != 0) throwApiError();
    return rate;
}

unsigned Controller::getMemorySize() {
    if (memorySize == 0) {
        uint32_t bytes = 0;
        if (vk::api_get_controller_memory_size(handle, &bytes) != 0) throwApiError();
        // Stored in KB; for example, 536870912 bytes become 524288 KB.
        memorySize = bytes >> 10;
    }
    return memorySize;
}

std::string Controller::getMemorySizeText() {
    try {
        // A read failure is printed to standard error and noted, and it gives an empty text.
        if (memorySize == 0) getMemorySize();
    } catch (VK_Exception& e) {
        std::cerr << e.getMessage() << std::endl;
        noteFailedRead();
        return "";
    }
    // The size is rounded down at each step: 524288 KB gives 512 MB and 0 GB, so "512MB"; 1572864
    // KB gives 1536 MB and 1 GB, so "1GB".
    unsigned mb = memorySize >> 10;
    unsigned gb = mb / 1024;
    if (gb > 0) return std::to_string(gb) + "GB";
    if (mb > 0) return std::to_string(mb) + "MB";
    return std::to_string(memorySize) + "KB";
}

int Controller::getMultiLunPolicy(char* policy) {
    // Older families have no multi-LUN policy: catalog 24.
    if (family <= kFamilyTarsis) throwError(24);
    uint8_t value = 0;
    if (vk::api_get_controller_multi_lun_policy(handle, &value) != 0) throwApiError();
    *policy = static_cast<char>(value);
    return 0;
}

std::string Controller::getAutoCarve(const std::string& option) {
    if (family <= kFamilyTarsis) return "Not Supported.";
    try {
        char policy = -1;
        getMultiLunPolicy(&policy);
        // Policy 1 gives "on", 0 gives "off", and any other value gives an empty text.
        autoCarveText = policy == 1 ? "on" : policy == 0 ? "off" : "";
        return autoCarveText;
    } catch (VK_Exception& e) {
        // Errors are printed only with the "showmessage" option; otherwise they give an empty text
        // silently.
        if (option != "showmessage") return "";
        std::cerr << e.getMessage() << std::endl;
        noteFailedRead();
        return "";
    }
}

int Controller::setAutoCarve(const std::string& word) {
    if (family <= kFamilyTarsis) throwError(24);
    size_t eq = word.find('=');
    // Accepts "autocarve=on" as well as "on".
    std::string value = eq == std::string::npos ? word : word.substr(eq + 1);
    std::cout << "Setting Auto-Carving Policy on /" << name << " to [" << value << "] ... "
              << std::flush;
    if (value == "on") {
        if (g_actionLog->enableMultiLunPolicy(handle) != 0) throwApiError();
    } else if (value == "off") {
        if (g_actionLog->disableMultiLunPolicy(handle) != 0) throwApiError();
    } else {
        // "Failed." ends the progress line before catalog 33 is thrown for a value other than "on"
        // or "off".
        std::cout << "Failed." << std::endl;
        throwError(33);
    }
    std::cout << "Done." << std::endl;
    return 0;
}
