// The Tarsis unit and port commands: create, delete or export, import, scan
// and remove a port, replace a member, unit tasks, verify and flush.
#include <algorithm>

#include "emu/vk/drive_failure.h"
#include "emu/vk/field_reader.h"
#include "emu/vk/tarsis_unit_model.h"
#include "emu/vk/tarsis_units.h"

namespace vkemu {

namespace {

// Errors of these commands, flags x 256 + status.
enum : uint16_t {
    kInvalidPortMap = 0x00C4,
    kInvalidUnit = 0x00CB,
    kBadDescriptorValue = 0x31C4,
    kBadDescriptorConfig = 0x31DB,
    kBadReplaceType = 0x32C4,
    kNotAMember = 0x3EC4,
    kVerifyFailed = 0x3CC4,
    kReplacementTooSmall = 0x40C4,
    kNoDrive = 0x41C4,
};

// Event codes the firmware queues.
enum : uint8_t {
    kEventRebuildStarted = 0x0B,
    kEventUnitDeleted = 0x0D,
    kEventVerifyStarted = 0x29,
};

constexpr uint8_t kPacketPlain = 2, kPacketArgument = 3, kPacketData = 4;

// Succeeds only when packet byte 1 matches the expected packet kind and, unless that kind is the
// data packet, the call carries no data. On failure the call is already failed with a size
// mismatch, so callers just return.
bool size(TarsisCall& call, uint8_t words) {
    if (call.packet()[1] == words && (words == kPacketData || call.length == 0)) return true;
    call.fail(kTarsisSizeMismatch);
    return false;
}

// Returns null for a port outside 0..15 or a port whose driveAt slot is negative. Otherwise it
// returns the drive that the slot indexes.
Drive* tarsisDriveOn(Controller& c, int port) {
    if (port < 0 || port >= 16 || c.driveAt[static_cast<size_t>(port)] < 0) return nullptr;
    return &c.drives[static_cast<size_t>(c.driveAt[static_cast<size_t>(port)])];
}

// Only status 0xFF counts as ready, and a null drive is never ready.
bool ready(const Drive* d) {
    return d && d->status == 0xFF;
}

// The unit named by packet byte 3, or null after failing the command.
Unit* namedUnit(TarsisCall& call) {
    Unit* u = tarsisUnit(call.ctl, call.packet()[3]);
    if (!u) call.fail(kInvalidUnit);
    return u;
}

// Returns the lowest number from 0 to 15 that no unit holds, or -1 when all 16 are taken. For
// example, with units 0, 1 and 3 it returns 2.
int freeUnitNumber(const Controller& c) {
    for (int n = 0; n < 16; ++n)
        if (std::none_of(c.units.begin(), c.units.end(),
                         [&](const Unit& u) { return u.number == n; }))
            return n;
    return -1;
}

// The ports a create descriptor names, in member order, checked.
bool createPorts(TarsisCall& call, const uint8_t* d, uint16_t length, std::vector<int>& ports) {
    // Descriptor layout: byte 0 is the member count, byte 1 the configuration, then 12-byte
    // records. The member lambda takes the record at `at`, which must lie inside `length` and be a
    // single-drive record, and appends its port from record byte 2.
    uint8_t config = d[1];
    auto member = [&](size_t at) {
        if (at + 12 > length || d[at + 1] != kTarsisSingle) return false;
        ports.push_back(d[at + 2]);
        return true;
    };
    // A single-drive unit is just the 12-byte header, with its port in byte 2.
    if (tarsisSingleDrive(config)) {
        if (length != 12) return false;
        ports.push_back(d[2]);
    } else if (config == kTarsisRaid10) {
        // RAID-10 has a 24-byte header, then 36 bytes per mirror: a 12-byte mirror record (2
        // members, RAID-1 mirror) and its two member records. With m = 2 the length must be 96.
        size_t m = d[0];
        if (m < 2 || length != 24 + 36 * m) return false;
        for (size_t i = 0; i < m; ++i) {
            size_t base = 24 + 36 * i;
            if (d[base] != 2 || d[base + 1] != kTarsisRaid1Mirror) return false;
            if (!member(base + 12) || !member(base + 24)) return false;
        }
    } else {
        // Other striped or mirrored units have a 12-byte header plus 12 bytes per member. With
        // three members the length must be 48.
        size_t n = d[0];
        if (n < 2 || length != 12 + 12 * n) return false;
        for (size_t i = 0; i < n; ++i)
            if (!member(12 + 12 * i)) return false;
    }
    // Each named port must hold a ready drive that belongs to no unit and must appear exactly
    // once. A repeated port fails the whole descriptor.
    for (size_t i = 0; i < ports.size(); ++i) {
        Drive* dr = tarsisDriveOn(call.ctl, ports[i]);
        if (!ready(dr) || dr->unit >= 0 || std::count(ports.begin(), ports.end(), ports[i]) != 1)
            return false;
    }
    return true;
}

}  // namespace

// 0x54: the descriptor at data offset 0, its length in u16 at 6; the new
// unit's number goes back in byte 3.
void tarsisCreateUnit(TarsisCall& call) {
    if (!size(call, kPacketData)) return;
    const uint8_t* d = call.data();
    uint16_t length = getU16(call.packet() + 6);
    // The descriptor must hold at least its header and fit inside the data the call carries.
    if (length < 12 || length > call.length) return call.fail(kTarsisSizeMismatch);
    uint8_t config = d[1];
    // RAID-1 and drive units are rejected here even though their codes are known. A RAID-1 mirror
    // code (2) is accepted.
    if (!tarsisConfigKnown(config) || config == kTarsisRaid1 || config == kTarsisDriveUnit)
        return call.fail(kBadDescriptorConfig);
    std::vector<int> ports;
    if (!createPorts(call, d, length, ports)) return call.fail(kBadDescriptorValue);
    // Only striped configurations read a stripe from byte 2. For single-drive units that byte is
    // the port, so the stripe is 0.
    uint8_t stripe = tarsisStriped(config) ? d[2] : 0;
    if ((config == kTarsisRaid0 || config == kTarsisRaid10) && (stripe < 4 || stripe > 11))
        return call.fail(kBadDescriptorValue);
    if (config == kTarsisRaid5 && stripe != 7) return call.fail(kBadDescriptorValue);
    std::vector<uint64_t> caps;
    // createPorts already required each port to hold a ready drive, so each lookup finds one.
    for (int p : ports) caps.push_back(tarsisDriveOn(call.ctl, p)->capacity);
    // The requested block count is the u32 at descriptor offset 8 and may not exceed what the
    // firmware would give. For RAID-5 with three 100000-block drives and stripe 7: 2 x 97952 =
    // 195904, rounded down to rows of 256 gives 195840.
    uint32_t capacity = getU32(d + 8);
    if (capacity > tarsisUnitCapacity(config, stripe, caps, ports.size()))
        return call.fail(kBadDescriptorValue);
    int number = freeUnitNumber(call.ctl);
    if (number < 0) return call.fail(kBadDescriptorValue);

    Unit u;
    u.number = number;
    u.status = 0xFF;
    u.ports = ports;
    u.tarsis.config = config;
    u.tarsis.stripe = stripe;
    u.tarsis.capacity = capacity;
    u.tarsis.writeCache = false;
    // A RAID-10 gets one mirror state per pair of ports, each starting at 0xFF.
    if (config == kTarsisRaid10) u.tarsis.mirrors.assign(ports.size() / 2, 0xFF);
    for (int p : ports) tarsisDriveOn(call.ctl, p)->unit = number;
    call.ctl.units.push_back(u);
    storeTarsisUnit(call.sc, call.ctl, u);
    // The new number goes back to the caller in packet byte 3.
    call.packet()[3] = static_cast<uint8_t>(number);
    call.changed = true;
}

// 0x15: byte 7 = 128 deletes the unit, 0 exports it (its drives keep what
// they carry, so that an import brings it back).
void tarsisRemoveUnit(TarsisCall& call) {
    if (!size(call, kPacketPlain)) return;
    Unit* u = namedUnit(call);
    if (!u) return;
    uint8_t mode = call.packet()[7];
    if (mode != 0 && mode != 128) return call.fail(kBadDescriptorValue);
    int number = u->number;
    // The unit record is captured before dropTarsisUnit removes the unit. The loop also runs first
    // because it finds the members by d.unit, which the drop frees.
    Json carried = tarsisUnitJson(*u);
    Json& drives = call.sc.docOf(call.ctl)["drives"];
    for (Drive& d : call.ctl.drives) {
        if (d.unit != number) continue;
        // The document's drives array is indexed like ctl.drives, so a drive's position in the
        // vector is its entry.
        Json& dj = drives[static_cast<size_t>(&d - call.ctl.drives.data())];
        if (mode == 0) {
            // Export leaves a copy of the unit on each member. Delete erases any carried copy left
            // from before.
            dj["carries"] = carried;
        } else {
            dj.erase("carries");
        }
    }
    dropTarsisUnit(call.sc, call.ctl, number);
    if (mode == 128) pushTarsisEvent(call.sc, call.ctl, kEventUnitDeleted, number);
    call.changed = true;
}

// 0x07: u32 port bitmap at 8. A drive that carries a unit joins it; the unit
// comes back once every drive it names has been imported.
void tarsisImportDrives(TarsisCall& call) {
    if (!size(call, kPacketArgument)) return;
    uint32_t bitmap = getU32(call.packet() + 8);
    Json& drives = call.sc.docOf(call.ctl)["drives"];
    for (int port = 0; port < 32; ++port) {
        if (!((bitmap >> port) & 1u)) continue;
        Drive* d = tarsisDriveOn(call.ctl, port);
        // A bit above 15 or at or above the controller's port count fails. So does a drive lacking
        // both status bits 0x81 or already in a unit. Ports handled before the failing bit keep
        // their changes.
        if (port >= call.ctl.ports || !d || (d->status & 0x81) != 0x81 || d->unit >= 0)
            return call.fail(kInvalidPortMap);
        Json& dj = drives[static_cast<size_t>(d - call.ctl.drives.data())];
        // A drive that carries nothing is accepted but changes nothing.
        if (!dj.contains("carries")) continue;
        dj["imported"] = true;
        Json carried = dj["carries"];
        // Every named drive there, imported, and carrying the same unit?
        bool complete = true;
        // The set is complete when every non-null port in the carried record names a drive that is
        // outside any unit, imported, and carrying an identical record. Null entries are members
        // the unit had lost. An entry that is not a whole number makes the set incomplete.
        for (const Json& p : carried["ports"]) {
            if (p.is_null()) continue;
            int64_t port = -1;
            Drive* m = emucommon::wholeNumber(p, port)
                           ? tarsisDriveOn(call.ctl, static_cast<int>(port))
                           : nullptr;
            Json* mj = m ? &drives[static_cast<size_t>(m - call.ctl.drives.data())] : nullptr;
            if (!m || m->unit >= 0 || !mj->contains("imported") || (*mj)["carries"] != carried)
                complete = false;
        }
        call.changed = true;
        if (!complete) continue;
        // The unit keeps its own number if that number is free, otherwise it takes the lowest free
        // one.
        int number = freeUnitNumber(call.ctl);
        const int own = static_cast<int>(emucommon::numberOr(carried, "unit", -1));
        if (own >= 0 && tarsisUnit(call.ctl, own) == nullptr) number = own;
        if (number < 0) return call.fail(kBadDescriptorValue);
        carried["unit"] = number;
        Unit u;
        u.number = number;
        try {
            // An out-of-range status or a record compileTarsisUnit rejects fails the call. The
            // import marks set so far stay.
            u.status = static_cast<uint8_t>(fields::integer(carried["status"], "import", 0, 255));
            compileTarsisUnit(carried, "import", call.ctl, u);
        } catch (const std::exception&) {
            return call.fail(kBadDescriptorValue);
        }
        // Null entries are skipped. Every other entry passed the completeness check, so its drive
        // lookup succeeds.
        for (const Json& p : carried["ports"]) {
            int64_t port = -1;
            if (!emucommon::wholeNumber(p, port)) continue;
            Json& mj = drives[static_cast<size_t>(tarsisDriveOn(call.ctl, static_cast<int>(port)) -
                                                  call.ctl.drives.data())];
            mj.erase("carries");
            mj.erase("imported");
        }
        call.ctl.units.push_back(u);
        storeTarsisUnit(call.sc, call.ctl, u);
    }
}

// 0x06: u32 port bitmap at 8; a drive that sits on a scanned port becomes
// ready for use.
void tarsisScanPort(TarsisCall& call) {
    if (!size(call, kPacketArgument)) return;
    uint32_t bitmap = getU32(call.packet() + 8);
    for (int port = 0; port < 32; ++port) {
        if (!((bitmap >> port) & 1u)) continue;
        // Only drives with status 0 or 1 change, becoming ready. Ports before a bad bit stay
        // scanned.
        if (port >= call.ctl.ports) return call.fail(kInvalidPortMap);
        Drive* d = tarsisDriveOn(call.ctl, port);
        if (d && (d->status == 0 || d->status == 1)) {
            setTarsisDriveStatus(call.sc, call.ctl, *d, 0xFF);
            call.changed = true;
        }
    }
}

// 0x0A: byte 7 = port. The drive leaves the configuration; a unit that held
// it misses that member.
void tarsisRemovePort(TarsisCall& call) {
    if (!size(call, kPacketPlain)) return;
    int port = call.packet()[7];
    // A port at or above the controller's port count is treated as holding no drive.
    Drive* d = port < call.ctl.ports ? tarsisDriveOn(call.ctl, port) : nullptr;
    if (!d || d->status == 0 || d->status == 1) return call.fail(kNoDrive);
    // The unit loses the member and the drive is freed before its status drops to 0, which scan
    // port (0x06) later recognises.
    if (Unit* u = d->unit >= 0 ? tarsisUnit(call.ctl, d->unit) : nullptr) {
        tarsisLoseMember(*u, port);
        d->unit = -1;
        storeTarsisUnit(call.sc, call.ctl, *u);
    }
    setTarsisDriveStatus(call.sc, call.ctl, *d, 0);
    call.changed = true;
}

// 0x09: byte 3 = unit, byte 6 = the single-drive unit holding the
// replacement, byte 7 = member position (RAID-10: 2 x mirror + drive).
void tarsisReplaceMember(TarsisCall& call) {
    if (!size(call, kPacketPlain)) return;
    Unit* u = namedUnit(call);
    if (!u) return;
    Unit* r = tarsisUnit(call.ctl, call.packet()[6]);
    // Only redundant units can take a replacement, and it must come from a single-drive or spare
    // unit.
    if (!tarsisRedundant(u->tarsis.config) || !r ||
        (r->tarsis.config != kTarsisSingle && r->tarsis.config != kTarsisSpare))
        return call.fail(kBadReplaceType);
    size_t position = call.packet()[7];
    // The position must be a slot whose bit is set in the rebuild mask, meaning it is waiting for
    // a rebuild. Position 2 needs bit value 4.
    if (position >= u->ports.size() || !((u->tarsis.rebuild >> position) & 1u))
        return call.fail(kNotAMember);
    int port = r->ports[0];
    Drive* d = tarsisDriveOn(call.ctl, port);
    std::vector<uint64_t> caps;
    // Only present members count (missing slots hold negative ports). With no member present, any
    // size is accepted.
    for (int p : u->ports)
        if (p >= 0) caps.push_back(tarsisDriveOn(call.ctl, p)->capacity);
    uint64_t need = caps.empty() ? 0 : *std::min_element(caps.begin(), caps.end());
    if (!caps.empty() && d->capacity < need) return call.fail(kReplacementTooSmall);
    // Dropping the replacement unit frees its drive and invalidates r. The member is assigned
    // afterwards, so the drop does not clear it. The rebuild bit stays set for a later 0x17 start.
    dropTarsisUnit(call.sc, call.ctl, r->number);
    u = namedUnit(call);  // the units moved
    u->ports[position] = port;
    d->unit = u->number;
    storeTarsisUnit(call.sc, call.ctl, *u);
    call.changed = true;
}

// 0x17: byte 6 = mode << 6 | task, byte 7 = sub-unit.
void tarsisUnitTask(TarsisCall& call) {
    if (!size(call, kPacketPlain)) return;
    Unit* u = namedUnit(call);
    if (!u) return;
    // For example, byte 6 = 0x84 gives mode 2 and task 4.
    uint8_t task = call.packet()[6] & 0x3F, mode = call.packet()[6] >> 6;
    uint8_t sub = call.packet()[7];
    bool rebuilding = u->status >= 0xDC && u->status <= 0xDF;
    // Pause and resume only touch a unit that is rebuilding. On any other unit they still succeed
    // without changing its status.
    if (task == 2) {  // pause a rebuild: still rebuilding, held
        if (rebuilding) u->status = 0xDD;
    } else if (task == 4 && mode == 0) {  // resume
        if (rebuilding) u->status = 0xDF;
    } else if (task == 4 && (mode == 2 || mode == 3)) {  // start the prepared rebuild
        if (!u->tarsis.rebuild) return call.fail(kNotAMember);
        u->status = 0xDF;
        // For a RAID-10, `sub` selects the mirror to rebuild. A `sub` out of range leaves the
        // mirrors and progress untouched.
        if (u->tarsis.config == kTarsisRaid10 && sub < u->tarsis.mirrors.size())
            u->tarsis.mirrors[sub] = 0xDF;
        if (sub < u->tarsis.progress.size()) u->tarsis.progress[sub] = 0;
        pushTarsisEvent(call.sc, call.ctl, kEventRebuildStarted, u->number);
        // startTarsisTask records the rate and start time on the unit's entry. Without a positive
        // rate it leaves the clock stopped, and advanceTarsisTasks never moves the task.
        startTarsisTask(call.sc, call.ctl, u->number, hostClock(call));
    } else {
        return call.fail(kTarsisUnsupportedOpcode);
    }
    storeTarsisUnit(call.sc, call.ctl, *u);
    call.changed = true;
}

// 0x05: byte 3 = unit, byte 7 = 0x01 start or 0x80 stop.
void tarsisVerify(TarsisCall& call) {
    if (!size(call, kPacketPlain)) return;
    Unit* u = namedUnit(call);
    if (!u) return;
    uint8_t action = call.packet()[7];
    // "ok" means status 0xFC or above; "verifying" means 0xF8 to 0xFB.
    bool ok = u->status >= 0xFC, verifying = u->status >= 0xF8 && u->status <= 0xFB;
    if (!tarsisRedundant(u->tarsis.config)) return call.fail(kVerifyFailed);
    if (action == 0x01 && ok) {
        // 0xFB is the running-verify state that advanceTarsisTasks advances from progress[0].
        u->status = 0xFB;
        u->tarsis.progress[0] = 0;
        pushTarsisEvent(call.sc, call.ctl, kEventVerifyStarted, u->number);
        startTarsisTask(call.sc, call.ctl, u->number, hostClock(call));
    } else if (action == 0x80 && verifying) {
        // Stopping sets 0xFF, and the next advanceTarsisTasks pass then stops the clock because
        // the unit is no longer verifying.
        u->status = 0xFF;
    } else {
        return call.fail(kVerifyFailed);
    }
    storeTarsisUnit(call.sc, call.ctl, *u);
    call.changed = true;
}

// 0x0E: byte 3 = unit.
void tarsisFlushUnit(TarsisCall& call) {
    if (!size(call, kPacketPlain)) return;
    // Flush only checks the packet and the unit number. An unknown unit fails, and nothing else
    // changes.
    namedUnit(call);
}

}  // namespace vkemu
