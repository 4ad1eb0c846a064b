// The controller's parameter store: explicit values from the scenario, values
// derived from its description of the hardware, and the firmware's defaults.
#include <algorithm>
#include <cstring>

#include "emu/vk/capabilities.h"
#include "emu/vk/drives.h"
#include "emu/vk/handlers.h"
#include "emu/vk/param_tables.h"
#include "emu/vk/tarsis_units.h"
#include "emu/vk/units.h"

namespace vkemu {

namespace {

// Identity table 0x402, the same ids on both generations.
bool identity(const Controller& c, uint16_t id, uint8_t* out, size_t size) {
    // Ids 2 to 10 mean the same on both generations: texts are written with `putText`, memory as a
    // number.
    switch (id) {
        case 2:
            putText(out, size, c.monitor);
            return true;
        case 3:
            putText(out, size, c.firmware);
            return true;
        case 4:
            putText(out, size, c.bios);
            return true;
        case 5:
            putText(out, size, c.pcb);
            return true;
        case 6:
            putText(out, size, c.achip);
            return true;
        case 7:
            putText(out, size, c.pchip);
            return true;
        case 8:
            putText(out, size, c.model);
            return true;
        case 9:
            putText(out, size, c.serial);
            return true;
        case 10:
            putUint(out, size, c.memory);
            return true;
    }
    // Tarsis stops here, so ids 11 and 14 exist only on Corvane.
    if (c.gen == Generation::Tarsis) return false;
    switch (id) {
        case 11:
            putUint(out, size, c.srl);
            return true;
        case 14:
            putUint(out, size, c.architecture);
            return true;
    }
    return false;
}

// Drive table 0x200 + port.
bool drive(const Controller& c, int port, uint16_t id, uint8_t* out, size_t size) {
    const Drive* d = driveOn(c, port);
    // Id 11 answers even on an empty port, and a drive with no unit (negative) also reads 0xFF.
    if (id == 11) {  // unit holding the drive, 0xFF none
        putUint(out, size, d && d->unit >= 0 ? static_cast<uint64_t>(d->unit) : 0xFF);
        return true;
    }
    if (!d) return false;
    switch (id) {
        case 2:
            // Id 2 is capped at 32 bits, so a larger capacity reads 0xFFFFFFFF; Corvane's id 23
            // below carries the full value.
            putUint(out, size, d->capacity > 0xFFFFFFFFu ? 0xFFFFFFFFu : d->capacity);
            return true;
        case 3:
            putText(out, size, d->model);
            return true;
        case 4:
            putText(out, size, d->serial);
            return true;
        case 14:
            putText(out, size, d->firmware);
            return true;
    }
    if (c.gen == Generation::Corvane && id == 23) {
        putUint(out, size, d->capacity);
        return true;
    }
    // Corvane sends every other drive id to `driveParam`; Tarsis has nothing beyond the ids above.
    if (c.gen == Generation::Corvane) return driveParam(*d, id, out, size);
    return false;
}

// Summary tables 2 (drives) and 3 (units): a count and one status byte each.
bool summary(const Controller& c, uint16_t table, uint16_t id, uint8_t* out, size_t size) {
    // The buffer is zeroed first so that ports or units with no entry read status 0.
    std::memset(out, 0, size);
    if (table == 2) {
        if (id == 2) {
            // The drives the controller sees: one removed (or never
            // detected) reads "not present" (status 0) and is not counted.
            const auto seen = std::count_if(c.drives.begin(), c.drives.end(),
                                            [](const Drive& d) { return d.status != 0; });
            putUint(out, size, static_cast<uint64_t>(seen));
            return true;
        }
        if (id == 3) {
            for (const Drive& d : c.drives)
                if (static_cast<size_t>(d.port) < size) out[d.port] = d.status;
            return true;
        }
    }
    if (table == 3) {
        if (id == 2) {
            // Units are counted whatever their status, unlike the drive count above.
            putUint(out, size, c.units.size());
            return true;
        }
        if (id == 3) {
            for (const Unit& u : c.units)
                if (static_cast<size_t>(u.number) < size) out[u.number] = u.status;
            return true;
        }
    }
    return false;
}

// Table 0x403 of the newer generation: the LUN size holds the last sector
// of a carved LUN (512-byte sectors); the controller log and its length.
bool settingsParam(const Controller& c, uint16_t id, uint8_t* out, size_t size) {
    // 2097152 sectors of 512 bytes make one GiB: a carve size of 2 reads 2 × 2097152 − 1 =
    // 4194303.
    constexpr uint64_t kSectorsPerGb = 2097152;
    switch (id) {
        case 29:
            putUint(out, size, c.carveSize * kSectorsPerGb - 1);
            return true;
        case 14:
            // With an empty log ids 14 and 15 are not derived, so `readParam` falls through to its
            // zero-filled default of the defined size.
            if (c.log.empty()) return false;
            putText(out, size, c.log);
            return true;
        case 15:
            if (c.log.empty()) return false;
            putUint(out, size, c.log.size());
            return true;
    }
    return false;
}

}  // namespace

bool derivedParam(const Scenario&, const Controller& c, uint16_t table, uint16_t id, uint8_t* out,
                  size_t size) {
    // The monitor, capture and phy handlers are asked first on Corvane, so whichever answers
    // overrides every case below for the same table.
    if (c.gen == Generation::Corvane &&
        (monitorParam(c, table, id, out, size) || captureParam(c, table, id, out, size) ||
         phyParam(c, table, id, out, size)))
        return true;
    if (capabilityParam(c, table, id, out, size)) return true;
    if (table == 0x402) return identity(c, id, out, size);
    if (table == 0x403) {
        if (id == 3) {
            putUint(out, size, static_cast<uint64_t>(c.ports));
            return true;
        }
        if (id == 26 && c.gen == Generation::Corvane) {
            putUint(out, size, c.bus);
            return true;
        }
        // Other 0x403 ids go to `settingsParam` on Corvane; on Tarsis only id 3 is derived.
        if (c.gen == Generation::Corvane) return settingsParam(c, id, out, size);
        return false;
    }
    if (table == 2 || table == 3) return summary(c, table, id, out, size);
    if (c.gen == Generation::Corvane && table == 0x8006)
        return batteryParam(c.battery, id, out, size);
    if (c.gen == Generation::Corvane && (table == 0x840C || (table >= 0x8410 && table <= 0x8416)))
        return scheduleParam(c.schedule, table, id, out, size);
    if (c.gen == Generation::Corvane && table == 8) return enclosureParam(c, id, out, size);
    // The drive tables span 16 ports on Tarsis and 128 on Corvane, so Tarsis table 0x210 is not a
    // drive table here.
    int ports = c.gen == Generation::Tarsis ? 16 : 128;
    // Ids 30 and 31 try the enclosure slot handler first; when it declines, the drive table below
    // still gets its turn.
    if (c.gen == Generation::Corvane && table >= 0x200 && table < 0x280 && (id == 30 || id == 31))
        if (driveSlotParam(c, table - 0x200, id, out, size)) return true;
    if (table >= 0x200 && table < 0x200 + ports) return drive(c, table - 0x200, id, out, size);
    if (c.gen == Generation::Corvane && table >= 0x300 && table < 0x320)
        return unitParam(c, table - 0x300, id, out, size);
    if (c.gen == Generation::Tarsis && table >= 0x300 && table < 0x310)
        return tarsisUnitParam(c, table - 0x300, id, out, size);
    if (c.gen == Generation::Tarsis && table == 0x405 && (id == 3 || id == 4)) {
        // Tarsis 0x405 ids 3 and 4 always read 16 and 25 here.
        putUint(out, size, id == 3 ? 16 : 25);  // task rate 3 until the host sets another
        return true;
    }
    return false;
}

bool readParam(const Scenario& sc, const Controller& c, uint16_t table, uint16_t id, uint8_t* out,
               size_t size) {
    // Lookup order: bytes the scenario sets, then derived values, then a zeroed default of the
    // defined size.
    auto it = c.params.find(paramKey(table, id));
    if (it != c.params.end()) {
        const Bytes& b = it->second.bytes;
        // A stored value shorter than the buffer is zero-padded and a longer one cut: 2 stored
        // bytes read into 4 give b0 b1 0 0.
        size_t n = b.size() < size ? b.size() : size;
        if (n) std::memcpy(out, b.data(), n);
        std::memset(out + n, 0, size - n);
        return true;
    }
    if (derivedParam(sc, c, table, id, out, size)) return true;
    // Phy tables past the controller's phys are absent even though the size table defines all 128
    // of them.
    if (c.gen == Generation::Corvane && phyAbsent(c, table)) return false;
    uint32_t defined =
        c.gen == Generation::Tarsis ? tarsisParamSize(table, id) : corvaneParamSize(table, id);
    // A (table, id) with no defined size reads as not existing.
    if (defined == 0) return false;
    std::memset(out, 0, size);
    return true;
}

}  // namespace vkemu
