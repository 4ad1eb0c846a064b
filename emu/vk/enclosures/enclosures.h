// Disk enclosures behind a controller: SES enclosures (one sub-enclosure per
// LUN, each answering INQUIRY and the diagnostic pages 0-3) and SAF-TE
// enclosures (READ BUFFER and WRITE BUFFER), described by their elements.
// The controller reaches them with firmware opcode 0x10; this file keeps
// their state, the pages are built from it on every request, and control
// writes change it (and the scenario document).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vkemu {

struct Controller;
class Scenario;
struct CorvaneCall;

// SES element status codes.
enum : uint8_t {
    kSesUnsupported = 0,
    kSesOk = 1,
    kSesCritical = 2,
    kSesNonCritical = 3,
    kSesUnrecoverable = 4,
    kSesNotInstalled = 5,
    kSesUnknown = 6,
    kSesNotAvailable = 7,
};

// One element (a slot, fan, sensor, supply, door lock, alarm, the enclosure
// itself), with what its status element reports.
struct EnclosureElement {
    uint8_t code = kSesOk;
    bool ident = false;
    bool fail = false;                   // FAIL (fans, supplies, alarms)
    bool off = false;                    // fans: OFF; supplies: switched off
    bool ignoresControl = false;         // supplies: on/off requests have no effect
    bool warning = false;                // enclosure: WARNING INDICATION
    bool unlocked = false;               // door locks
    bool muted = false, remind = false;  // alarms
    uint8_t tone = 0;                    // alarms: tone urgency bits sounding (bits 0-3)
    uint8_t tones = 0x0F;                // alarms: tone bits the alarm can sound
    uint8_t faults = 0;     // supplies: 4 over-voltage, 2 under-voltage, 1 over-current
    uint8_t limits = 0;     // sensors: 8 OT failure, 4 OT warning, 2 UT failure, 1 UT warning
    int celsius = 25;       // sensors
    int rpm = 0;            // fans
    uint8_t speedCode = 0;  // fans
    int port = -1;          // slots: the port of the drive in the slot
    bool readyToInsert = false, removing = false;  // slots
    std::optional<uint32_t> safteWord;             // slots: SAF-TE slot status word as given
};

// Element types in the order the configuration page lists them.
struct ElementGroup {
    uint8_t type = 0;
    std::string key;  // the list in the scenario ("slots", "fans", ...); empty: extra elements
    std::vector<EnclosureElement> elements;
};

struct SubEnclosure {
    std::string vendor, product, revision, inquiryRevision;
    uint64_t logicalId = 0;
    uint8_t deviceType = 0x0D;
    std::vector<ElementGroup> groups;
    std::map<uint8_t, std::vector<uint8_t>> rawPages;  // pages given byte by byte
};

struct Enclosure {
    enum class Protocol { Ses, Safte };
    Protocol protocol = Protocol::Ses;
    int position = 0;     // 0..15
    uint8_t lunMode = 0;  // table 8 parameter 4 byte of the position
    std::string serial, help;
    std::vector<SubEnclosure> subs;  // SES: LUN 0, 1, ...; SAF-TE: one
    // Lies: another page code or page length than the page built.
    std::map<uint8_t, uint8_t> pageCode;
    std::map<uint8_t, uint32_t> pageLength;
    // SAF-TE
    bool safteSignature = true;  // "SAF-TE" at INQUIRY bytes 44-49
    bool fahrenheit = false;
    uint8_t globalFlags[3] = {};

    // The group of an element type in a sub-enclosure, or null.
    ElementGroup* group(size_t sub, const char* key);
};

// The "enclosures" array of a controller's document.
std::vector<Enclosure> compileEnclosures(const nlohmann::json& controller,
                                         const std::string& where);

// Table 8 (protocol, LUN modes) and drive parameters 30 and 31 (enclosure
// and slot of the drive on a port). False for what the enclosures do not derive.
bool enclosureParam(const Controller& c, uint16_t id, uint8_t* out, size_t size);
bool driveSlotParam(const Controller& c, int port, uint16_t id, uint8_t* out, size_t size);

// Firmware opcode 0x10: one SCSI command to a port or an enclosure.
void enclosureScsi(CorvaneCall& call);

// Pages and buffers of one enclosure, as the processor sends them.
std::vector<uint8_t> sesPage(const Enclosure& e, size_t sub, uint8_t page);
std::vector<uint8_t> safteBuffer(const Enclosure& e, uint8_t id);
// Control writes: false when the data is refused.
bool sesControl(Scenario& sc, Controller& c, size_t enclosure, size_t sub, const uint8_t* data,
                size_t length);
bool safteWrite(Scenario& sc, Controller& c, size_t enclosure, const uint8_t* data, size_t length);

}  // namespace vkemu
