// The emulated machine: host, drivers, controllers and the /dev node table.
//
// A scenario is a JSON document (format in emu/README.md). The document stays
// the source of truth for everything the emulator does not need on its hot
// path (so fields that later features add survive a write-back untouched);
// `Scenario::compile` builds the indexed model below from it, and every change
// the emulator makes goes to both the model and the document.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "emu/vk/battery.h"
#include "emu/vk/bytes.h"
#include "emu/vk/capture.h"
#include "emu/vk/enclosures/enclosures.h"
#include "emu/vk/events.h"
#include "emu/vk/flash.h"
#include "emu/vk/os_scsi.h"
#include "emu/vk/phys.h"
#include "emu/vk/schedules.h"
#include "emu/vk/statistics.h"

namespace vkemu {

using Json = nlohmann::json;

// A scenario that cannot be used; the message names the offending field.
struct ScenarioError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// How the kernel lists its SCSI hosts: /proc/scsi/<driver> directories
// (and sysfs beside them), sysfs only, or neither.
enum class Style { Procfs, Sysfs, None };

struct ScsiHost {
    int host = 0;
    std::optional<std::string> stats;  // first bytes of host<N>/stats; none: no stats file
};

struct Host {
    std::string sysname = "Linux";
    std::string kernel;  // uname release
    std::string version = "#1 SMP";
    std::string machine;
    std::string hostname;
    uint32_t uid = 0;
    long utcOffset = 0;                // seconds east of UTC
    std::optional<int64_t> fixedTime;  // seconds since the epoch; none: the real clock
    Style style = Style::Sysfs;
    std::vector<ScsiHost> otherHosts;                   // SCSI hosts of other drivers
    std::vector<std::pair<int, std::string>> charDevs;  // extra /proc/devices lines
    std::vector<ScsiAddress> scsiDevices;  // devices the kernel knows, sorted (emu/vk/os_scsi.cpp)

    // 3 on 64-bit machines ("x86_64", "ppc64"), else 2.
    int hostWords() const;
    // Release a.b.c with a <= 2, b <= 6 and c <= 23 field by field.
    bool oldKernel() const;
};

struct Driver {
    std::string name;    // "vn-kxxx"
    std::string prefix;  // node prefix "vka"
    int major = 0;       // for the VM driver: the major of node 0 (node n: major + n)
    bool loaded = true;
    bool vm = false;
    std::string version;               // driver version text
    std::optional<std::string> stats;  // text of host<N>/stats; none: "<name> Driver version: <v>"
    uint16_t srlLow = 0, srlHigh = 0;  // firmware SRL range the driver supports
    std::array<uint16_t, 3> reference{};  // the driver's reference version
    std::optional<char> kind;             // byte 11 of the compatibility record
};

enum class Generation { Tarsis, Corvane };

// A parameter value kept in the store, with the JSON form it is written back in.
struct ParamValue {
    enum class Form { Number, Text, Hex, Array };
    Bytes bytes;
    Form form = Form::Hex;
};

struct Drive {
    int port = 0;
    std::string model, serial, firmware;
    uint64_t capacity = 0;  // 512-byte blocks
    uint8_t status = 0xFF;
    int unit = -1;         // top-level unit holding the drive, -1 none
    bool detected = true;  // false: present on the port, unknown to the controller
    // Further values of table 0x200 + port (emu/vk/drives.cpp).
    uint8_t flags = 0, queuing = 1, interface = 1, drivePorts = 1, connections = 1;
    int16_t temperature = 30;   // degrees Celsius
    uint16_t reallocated = 0;   // reallocated sectors
    uint16_t powerOnHours = 0;  // power-on hours
    uint16_t rpm = 7200;        // 0: solid state
    uint8_t linkSupported = 3;  // 1 = 1.5 Gbps, 2 = 3.0 Gbps, 3 = both
    uint8_t link = 2;           // current link speed
    uint64_t wwn = 0;           // world wide name
    int phy = -1;               // phy the drive is attached to; -1 none (emu/vk/phys.cpp)
    DriveStats stats;           // performance monitor records (emu/vk/statistics.cpp)
};

// What an older (Tarsis) controller keeps of a unit beyond its status and
// ports: its 12-byte unit records are derived from it (emu/vk/tarsis_units.cpp).
struct TarsisUnit {
    uint8_t config = 0;            // 0 RAID-0, 2 RAID-1, 5 RAID-5, 6 RAID-10, 12, 13, 14, 15
    uint8_t stripe = 0;            // stripe code: 2^code blocks
    uint32_t capacity = 0;         // blocks of the unit record
    uint16_t rebuild = 0;          // members that need rebuilding (RAID-10: bit 2 x mirror + drive)
    std::vector<uint8_t> mirrors;  // RAID-10: raw status of each mirror
    std::array<uint16_t, 8> progress{};  // tenths of a percent, by sub-unit
    bool writeCache = true;
};

struct Unit {
    int number = 0;
    uint8_t status = 0xFF;
    std::vector<int> ports;  // member ports; -1 a member slot whose drive is gone
    TarsisUnit tarsis;
    // Parameters of table 0x300 + unit derived from the unit's description
    // (descriptor list, LUN list, name, policies; emu/vk/units.cpp), by id.
    std::map<uint16_t, Bytes> values;
};

struct Fault {
    enum class Type { Busy, Errno, DriverStatus, FirmwareError, Param, Open, Reply, EndlessEvents };
    enum class Op { Any, Get, Set };
    Type type = Type::Errno;
    std::optional<uint32_t> code;   // ioctl request / control code it applies to
    std::optional<uint8_t> opcode;  // firmware opcode it applies to
    std::optional<uint16_t> table;  // Param: canonical table
    std::optional<uint16_t> id;     // Param: parameter id
    Op op = Op::Any;
    int err = 0;                  // Busy, Errno, Open
    uint32_t status = 0;          // DriverStatus; FirmwareError: firmware status byte
    uint16_t error = 0;           // FirmwareError, Param: error word (Tarsis: flags x 256 + status)
    std::string description;      // FirmwareError, Param
    std::string text;             // FirmwareError, Param: the text after the description
    int64_t count = -1;           // remaining firings; -1: every time
    int64_t skip = 0;             // matching requests to let through first
    uint32_t keep = 0;            // Reply: answer bytes the caller gets back whole
    std::optional<uint8_t> fill;  // Reply: the rest; none: the rest as sent
    uint32_t step = 1;            // EndlessEvents: how far each answer moves the sequence id
};

struct DriverLock {
    bool held = false;
    uint32_t timeoutMs = 0;  // 0: held until released
    int64_t sinceMs = 0;     // wall clock when taken
    bool heldAt(int64_t nowMs) const {
        return held && (timeoutMs == 0 || nowMs < sinceMs + static_cast<int64_t>(timeoutMs));
    }
};

struct Controller {
    size_t index = 0;   // position in the document's controller array
    int host = 0;       // SCSI host number: the controller's number for the host software
    size_t driver = 0;  // index into Scenario::drivers
    Generation gen = Generation::Corvane;
    uint32_t major = 0, minor = 0;  // the device node that reaches it
    int node = 0;                   // n of /dev/<prefix><n> (VM driver) or the minor
    int family = 0;
    uint32_t architecture = 0, bus = 0, srl = 0, memory = 0;
    int ports = 0;
    std::string model, serial, firmware, bios, monitor, pcb, achip, pchip;
    uint64_t carveSize = 2048;  // GB: the size of the LUNs a large unit is carved into
    std::string log;            // the controller's error log (0x403/14)
    std::unordered_map<uint32_t, ParamValue> params;  // explicit values by paramKey
    std::vector<Drive> drives;
    std::array<int16_t, 128> driveAt{};  // index into drives by port, -1 none
    std::vector<Unit> units;
    std::vector<Fault> faults;  // same order as the document's "faults"
    DriverLock lock;
    std::vector<Event> events;          // the event queue, oldest first (emu/vk/events.cpp)
    Battery battery;                    // emu/vk/battery.cpp
    Schedule schedule;                  // emu/vk/schedules.cpp
    std::vector<int> autoDetectOff;     // ports not detected automatically, sorted (port_scan.cpp)
    std::vector<Enclosure> enclosures;  // emu/vk/enclosures
    PerfMonitor perf;                   // emu/vk/statistics.cpp
    Capture capture;                    // emu/vk/capture.cpp
    std::vector<Phy> phys;              // emu/vk/phys.cpp
    Flash flash;                        // emu/vk/flash.cpp
};

// The drive on a port of the controller, null when the port is empty or out of range.
inline const Drive* driveOn(const Controller& c, int port) {
    if (port < 0 || port >= 128 || c.driveAt[static_cast<size_t>(port)] < 0) return nullptr;
    return &c.drives[static_cast<size_t>(c.driveAt[static_cast<size_t>(port)])];
}

struct Node {
    enum class Type { Char, Block, Regular, Directory, Symlink };
    Type type = Type::Char;
    uint32_t major = 0, minor = 0;
    uint32_t mode = 0600;
    std::string target;  // Symlink
};

class Scenario {
  public:
    // Builds the model from a document; throws ScenarioError naming the field.
    static Scenario compile(Json doc);
    // This family's default machine (a new sandbox is seeded with it and
    // family B's: emu/common/default_machines.h).
    static const char* defaultText();

    const Json& doc() const { return doc_; }
    // The document as written back: laid out like dump(2) down to a fixed
    // depth and compact below it, so its size stays linear in the document's.
    std::string text() const;
    // Deepest nesting a scenario may have (the document itself is level 1).
    static constexpr int kMaxNesting = 32;

    Host host;
    std::vector<Driver> drivers;
    std::vector<Controller> controllers;
    std::map<std::string, Node> nodes;  // /dev entries by path

    // The controller behind a character node, or null.
    Controller* controllerAt(uint32_t major, uint32_t minor);
    Controller* controllerByHost(int host);
    const Driver* driverOf(const Controller& c) const { return &drivers[c.driver]; }

    // Changes, applied to the model and the document alike.
    void setParam(Controller& c, uint32_t key, const uint8_t* value, size_t size);
    // Counts one firing of fault i; removes it when its count runs out.
    void fireFault(Controller& c, size_t i);
    // Counts one skipped request of fault i.
    void skipFault(Controller& c, size_t i);
    void setLock(Controller& c, const DriverLock& lock);
    void putNode(const std::string& path, const Node& node);
    void removeNode(const std::string& path);
    // The documents of a controller and of the host, for the change functions
    // of the feature files (events, battery, ports, OS devices), which keep
    // them in step with the model.
    Json& docOf(const Controller& c) { return controllerDoc(c); }
    Json& hostDoc() { return doc_["host"]; }

  private:
    static Scenario compileChecked(Json doc);
    Json doc_;
    mutable size_t textSize_ = 0;  // the last text's size, what the next one reserves
    std::unordered_map<uint64_t, size_t> byDevice_;  // major << 32 | minor -> controller
    Json& controllerDoc(const Controller& c) { return doc_["controllers"][c.index]; }
};

// Text forms used by the generated files and the documentation.
const char* styleName(Style s);

}  // namespace vkemu
