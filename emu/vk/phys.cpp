/*
 * Builds a controller's phys from its scenario entry and answers the phy parameters from them.
 * `compilePhys` reads "phys" as missing (then `absent` default phys), a bare count, or an array of
 * objects, and gives each phy still lacking a SAS address one counted up from a base.
 * `compileDrivePhy` records which phy a drive sits on, and the parameter code finds a phy's drive
 * by scanning for that index. `phyParam` answers the phy count, the drive tables' phy id and the
 * per-phy tables 0x80 + n, while `phyAbsent` and `phyWriteError` serve the read and write paths.
 */
#include "emu/vk/phys.h"

#include <cstring>

#include "emu/vk/enclosures/enclosures.h"
#include "emu/vk/field_reader.h"
#include "emu/vk/firmware_texts.h"
#include "emu/vk/scenario.h"

namespace vkemu {

using namespace fields;

namespace {

constexpr uint16_t kPhyCountTable = 1, kPhyTables = 0x80, kDriveTables = 0x200;
enum : uint16_t { kSupported = 2, kInUse = 3, kControl = 4, kDevice = 5, kSasAddress = 6 };
constexpr uint16_t kDriveEnclosure = 30, kDrivePhy = 32;  // drive parameter ids
constexpr uint8_t kNone = 0xFF;
constexpr uint64_t kAddressBase = 0x500605B000027200ull;
// The index of a name is the device value stored, which is why `kSata`, `kSas` and `kEnclosure`
// are 1, 2 and 3.
const char* const kDevices[] = {"none", "sata", "sas", "enclosure", "enclosure-error"};
constexpr uint8_t kSata = 1, kSas = 2, kEnclosure = 3;
constexpr uint8_t kDriveInterfaceSas = 3;

// A drive in an enclosure's slot reaches its phy through the enclosure.
bool behindEnclosure(const Controller& c, const Drive& d) {
    // Starting at `kNone` means a slot handler that writes nothing counts as no enclosure.
    uint8_t enclosure = kNone;
    driveSlotParam(c, d.port, kDriveEnclosure, &enclosure, 1);
    return enclosure != kNone;
}

// The first drive naming the phy wins when several do.
const Drive* attached(const Controller& c, size_t phy) {
    for (const Drive& d : c.drives)
        if (d.phy == static_cast<int>(phy)) return &d;
    return nullptr;
}

uint8_t deviceOf(const Controller& c, size_t phy) {
    // A device set in the scenario wins; otherwise none (0) without a drive, enclosure behind one,
    // and SAS only for interface 3, else SATA.
    if (c.phys[phy].device) return *c.phys[phy].device;
    const Drive* d = attached(c, phy);
    if (!d) return 0;
    if (behindEnclosure(c, *d)) return kEnclosure;
    return d->interface == kDriveInterfaceSas ? kSas : kSata;
}

}  // namespace

std::vector<Phy> compilePhys(const Json& controller, const std::string& where, size_t absent) {
    std::vector<Phy> out;
    const Json* j = member(controller, "phys");
    std::string w = at(where, "phys");
    if (!j) {
        out.resize(absent);
    } else if (!j->is_array()) {
        // A value that is not an array is taken as a count of default phys.
        out.resize(static_cast<size_t>(integer(*j, w, 0, 128)));
    } else {
        if (j->size() > 128) fail(w, "at most 128 phys");
        for (size_t i = 0; i < j->size(); ++i) {
            const Json& p = (*j)[i];
            std::string pw = at(w, i);
            if (!p.is_object()) fail(pw, "expected an object");
            Phy phy;
            // "speed" stays unset unless given, so the in-use speed can be derived from whether a
            // drive is attached.
            phy.speeds = static_cast<uint8_t>(integer(p, "speeds", pw, 3, 0, 3));
            if (member(p, "speed"))
                phy.speed = static_cast<uint8_t>(integer(p, "speed", pw, 0, 0, 2));
            phy.control = static_cast<uint8_t>(integer(p, "control", pw, 0, 0, 2));
            if (member(p, "device")) phy.device = named(p, "device", pw, 0, kDevices, 255);
            if (const Json* a = member(p, "sas_address")) {
                if (!a->is_string()) fail(at(pw, "sas_address"), "expected 16 hex digits");
                char* end = nullptr;
                // Base 16 with the whole text consumed and exactly 16 characters, e.g.
                // "0123456789abcdef".
                phy.sasAddress = std::strtoull(a->get_ref<const std::string&>().c_str(), &end, 16);
                if (*end || a->get_ref<const std::string&>().size() != 16)
                    fail(at(pw, "sas_address"), "expected 16 hex digits");
            }
            out.push_back(phy);
        }
    }
    // An address of 0 counts as unset: phy 2 gets `kAddressBase` + 2.
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i].sasAddress == 0) out[i].sasAddress = kAddressBase + i;
    return out;
}

void compileDrivePhy(const Json& drive, const std::string& where, Drive& d) {
    // -1 when "phy" is absent: the drive is on no phy.
    d.phy = static_cast<int>(integer(drive, "phy", where, -1, 0, 255));
}

bool phyParam(const Controller& c, uint16_t table, uint16_t id, uint8_t* out, size_t size) {
    if (table == kPhyCountTable && id == 2) {
        putUint(out, size, c.phys.size());
        return true;
    }
    if (table >= kDriveTables && table < kDriveTables + 128) {
        // `driveAt` maps a port to its drive's index, negative for an empty port.
        int16_t di = c.driveAt[table - kDriveTables];
        if (di < 0) return false;
        const Drive& d = c.drives[static_cast<size_t>(di)];
        if (id == kDrivePhy) {
            // A phy outside 0 to 254 reads 0xFF; other ids return false so the caller goes on to
            // its other handlers.
            putUint(out, size, d.phy >= 0 && d.phy < 255 ? static_cast<uint8_t>(d.phy) : kNone);
            return true;
        }
        return false;
    }
    if (table < kPhyTables || table >= kPhyTables + 128) return false;
    size_t p = table - kPhyTables;
    if (p >= c.phys.size()) return false;
    const Phy& phy = c.phys[p];
    switch (id) {
        case kSupported:
            putUint(out, size, phy.speeds);
            return true;
        case kInUse:
            // An explicit speed wins; otherwise 2 with a drive attached and 0 without.
            putUint(out, size, phy.speed ? *phy.speed : attached(c, p) ? 2 : 0);
            return true;
        case kControl:
            putUint(out, size, phy.control);
            return true;
        case kDevice:
            putUint(out, size, deviceOf(c, p));
            return true;
        case kSasAddress:  // as the controller sends it: most significant byte first
            std::memset(out, 0, size);
            // A buffer shorter than 8 bytes gets the high bytes: size 4 receives the top four.
            for (size_t i = 0; i < 8 && i < size; ++i)
                out[i] = static_cast<uint8_t>(phy.sasAddress >> (56 - 8 * i));
            return true;
    }
    return false;
}

// Lets `readParam` refuse phy tables beyond the controller's phys instead of zero-filling them.
bool phyAbsent(const Controller& c, uint16_t table) {
    return table >= kPhyTables && table < kPhyTables + 128 &&
           static_cast<size_t>(table - kPhyTables) >= c.phys.size();
}

uint16_t phyWriteError(uint16_t table, uint16_t id, const uint8_t* value, size_t size) {
    // Only the control id of a phy table is checked: a first byte above 2 gives
    // `kErrInvalidField`, anything else 0.
    if (table < kPhyTables || table >= kPhyTables + 128 || id != kControl || size < 1) return 0;
    return value[0] <= 2 ? 0 : kErrInvalidField;
}

}  // namespace vkemu
