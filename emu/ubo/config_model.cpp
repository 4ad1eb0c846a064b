#include "emu/ubo/config_model.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "emu/common/field_reads.h"
#include "emu/ubo/fib.h"

namespace uboemu {

using namespace emucommon;

namespace {

// The four numberings of a container's kind, chosen once here. A RAID-10 is
// a stripe whose members are mirrors, a volume of mirrors a volume over
// mirrors, a RAID-50 a stripe over RAID-5 sets: the scenario describes them
// as member containers with a "parent".
constexpr ContainerKind kKinds[] = {
    // name             creation record partition info api
    {"volume", 3, 1, 1, 1, 3},   {"mirror", 1, 2, 2, 2, 1},
    {"stripe", 2, 3, 3, 3, 2},   {"raid5", 4, 4, 4, 4, 4},
    {"raid10", 13, 10, 3, 3, 2}, {"volume_of_mirrors", 15, 12, 1, 1, 3},
    {"raid50", 26, 14, 3, 3, 2}, {"pass_through", 0, 0, 8, 8, 0},
    {"snapshot", 0, 0, 0, 6, 6},  // exists without elements
};

// Partition-entry offsets.
namespace pe {
constexpr size_t kId = 0, kCreation = 4, kAge = 20, kStart = 24, kCount = 28, kOwner = 32,
                 kSlice = 40, kPrimaryType = 48, kPrimary = 52, kEntries = 56, kOffset = 60,
                 kMask = 64, kSecondaryType = 68, kSecondary = 72, kSecondaryEntries = 76,
                 kSecondaryOffset = 80, kDiskIndex = 88, kChunk = 92, kSecondaryChunk = 96,
                 kStateFlags = 84, kSource = 90, kDestination = 91, kReconfigured = 79,
                 kMirrorState = 100, kPartner = 104, kTemporary = 106, kSecondaryPartner = 108,
                 kCopy = 142, kRaid5 = 143, kFlags = 112, kCookie = 124, kReadOnly = 128,
                 kWriteCache = 136, kReadCache = 137, kUid = 164;
}  // namespace pe
constexpr uint32_t kCommitted = 1u, kLocked = 1u << 31;
// The partition types of the containers that hold member containers.
constexpr uint32_t kVolumeSet = 1, kStripeSet = 3;
constexpr uint8_t kPpiMissing = 0x80, kPpiDrive = 1, kPpiContainer = 2, kPpiLoneDrive = 3;

void putAt16(uint8_t* p, size_t off, uint32_t v) {
    uint16_t x = static_cast<uint16_t>(v);
    std::memcpy(p + off, &x, 2);
}
void putAt32(uint8_t* p, size_t off, uint32_t v) {
    wr32(p + off, v);
}

uint32_t u32(const Json& obj, const char* key, const std::string& w, int64_t def,
             int64_t hi = UINT32_MAX) {
    return static_cast<uint32_t>(integer(obj, key, w, def, 0, hi));
}

void readSlices(const Json& a, const std::string& where, ConfigModel& m) {
    const Json& disks = arrayOrEmpty(a, "disks", where);
    for (size_t i = 0; i < disks.size(); ++i) {
        const std::string w = at(at(where, "disks"), i);
        const Json& d = disks[i];
        if (!d.is_object()) fail(w, "expected an object");
        Slice s;
        s.bus = u32(d, "bus", w, 0, 63);
        s.target = u32(d, "target", w, 0, 15);
        s.lun = u32(d, "lun", w, 0, 7);
        s.cookie = cookieOf(s.bus, s.target, s.lun);
        // One drive answers at an address: a second one there would never be seen.
        if (m.sliceOfCookie(s.cookie) >= 0) {
            char address[32];
            std::snprintf(address, sizeof address, "%u:%02u:%u", s.bus, s.target, s.lun);
            fail(w, std::string("address ") + address + " used twice");
        }
        s.capacity = u32(d, "capacity", w, 2097152);
        uint32_t def = s.capacity > kFirstUsableSector ? s.capacity - kFirstUsableSector : 0;
        s.usable = u32(d, "usable", w, def);
        s.state = u32(d, "state", w, 6);
        s.initialized = flag(d, "initialized", w, true);
        s.flaggedMissing = flag(d, "ppi_missing", w, false);
        s.diskSet = static_cast<int>(integer(d, "disk_set", w, -1, -1, 1023));
        m.slices.push_back(s);
    }
    const Json& gone = arrayOrEmpty(a, "missing_disks", where);
    for (size_t i = 0; i < gone.size(); ++i) {
        const std::string w = at(at(where, "missing_disks"), i);
        if (!gone[i].is_object()) fail(w, "expected an object");
        MissingDisk g;
        g.bus = u32(gone[i], "bus", w, 0, 63);
        g.target = u32(gone[i], "target", w, 0, 15);
        g.lun = u32(gone[i], "lun", w, 0, 7);
        g.cookie = cookieOf(g.bus, g.target, g.lun);
        g.forgotten = flag(gone[i], "forgotten", w, false);
        m.missing.push_back(g);
    }
}

void readSets(const Json& a, const std::string& where, ConfigModel& m) {
    const Json& sets = arrayOrEmpty(a, "disk_sets", where);
    for (size_t i = 0; i < sets.size(); ++i) {
        const std::string w = at(at(where, "disk_sets"), i);
        const Json& s = sets[i];
        if (!s.is_object()) fail(w, "expected an object");
        DiskSet d;
        // A stamp as the firmware makes them: the tag, the year 2005, a time.
        d.stamp = static_cast<uint64_t>(
            integer(s, "stamp", w, 0x0000000105000AC0 + (i << 40) + i, 1, INT64_MAX));
        d.creator = s.contains("creator") ? word64(s["creator"], at(w, "creator")) : m.hostId;
        d.label = text(s, "label", w);
        if (d.label.size() > 32) fail(at(w, "label"), "at most 32 characters");
        fieldValue(s, "owner", w, FieldKind::Word, "expected an integer");
        std::string owner = s.contains("owner") && s["owner"].is_string()
                                ? s["owner"].get<std::string>()
                                : std::string(s.contains("owner") ? "" : "self");
        if (owner == "self")
            d.owner = m.hostId;
        else if (owner == "none")
            d.owner = 0;
        else
            d.owner = word64(s["owner"], at(w, "owner"));
        // A set over disks of shared and of private channels ("mixed")
        // carries neither the shared nor the private bit, but 0x10.
        uint32_t sharing = 0x04;
        const Json* shared =
            fieldValue(s, "shared", w, FieldKind::Flag, "expected true, false or \"mixed\"");
        if (shared != nullptr && !shared->is_boolean() && *shared != "mixed")
            fail(at(w, "shared"), "expected true, false or \"mixed\"");
        if (shared != nullptr && shared->is_string())
            sharing = 0x10;
        else if (shared != nullptr && !shared->get<bool>())
            sharing = 0x08;
        d.state = sharing | (flag(s, "attached", w, true) ? 0x20u : 0);
        d.attributes =
            (flag(s, "spare", w, false) ? 1u : 0) | (flag(s, "os_managed", w, false) ? 2u : 0);
        d.created = static_cast<uint64_t>(
            integer(s, "created", w, static_cast<int64_t>(d.stamp), 0, INT64_MAX));
        d.sequence = static_cast<uint32_t>(integer(s, "sequence", w, 1, 0, UINT32_MAX));
        m.sets.push_back(d);
    }
    for (size_t i = 0; i < m.slices.size(); ++i)
        if (m.slices[i].diskSet >= static_cast<int>(m.sets.size()))
            fail(at(at(at(where, "disks"), i), "disk_set"), "no such disk set");
}

void readMembers(const Json& c, const std::string& w, ConfigModel& m, Container& k,
                 std::vector<uint32_t>& next) {
    const Json& ms = arrayOrEmpty(c, "members", w);
    for (size_t j = 0; j < ms.size(); ++j) {
        const std::string mw = at(at(w, "members"), j);
        const Json& mj = ms[j];
        if (!mj.is_object()) fail(mw, "expected an object");
        Member x;
        if (mj.contains("missing_disk")) {
            x.missing = static_cast<int>(
                integer(mj, "missing_disk", mw, 0, 0, static_cast<int64_t>(m.missing.size()) - 1));
        } else {
            if (m.slices.empty()) fail(at(mw, "disk"), "the adapter has no disks");
            x.slice = static_cast<int>(
                integer(mj, "disk", mw, 0, 0, static_cast<int64_t>(m.slices.size()) - 1));
        }
        x.size = u32(mj, "size", mw, 0);
        if (x.size == 0) fail(at(mw, "size"), "missing");
        uint32_t& cursor = x.slice >= 0 ? next[x.slice] : next[m.slices.size()];
        x.start = u32(mj, "start", mw, cursor);
        cursor = std::max(cursor, x.start + x.size);
        x.failed = flag(mj, "failed", mw, false);
        x.zeroed = flag(mj, "zeroed", mw, false);
        x.twice = flag(mj, "twice", mw, false);
        if (mj.contains("committed")) x.committed = flag(mj, "committed", mw, true) ? 1 : 0;
        std::string known = text(mj, "known_to", mw, "both");
        if (known != "both" && known != "controller" && known != "disk")
            fail(at(mw, "known_to"), "expected both, controller or disk");
        x.inController = known != "disk";
        x.onDisk = known != "controller";
        x.diskAge = integer(mj, "disk_age", mw, -1, -1, UINT32_MAX);
        x.flags = u32(mj, "flags", mw, 0);
        x.attention = flag(mj, "attention", mw, false);
        k.members.push_back(x);
    }
}

// What the firmware keeps in the partitions of a container beyond its
// members: that it no longer reports the container, the state of a mirror
// and its other half, and the containers of a running reconfiguration.
void readStates(const Json& c, const std::string& w, Container& k) {
    k.unreported = flag(c, "unreported", w, false);
    static const char* const kStates[] = {"normal", "creating", "merging", "broken"};
    const std::string state = text(c, "mirror_state", w, "normal");
    const auto* hit = std::find(std::begin(kStates), std::end(kStates), state);
    if (hit == std::end(kStates))
        fail(at(w, "mirror_state"), "expected normal, creating, merging or broken");
    k.mirrorState = static_cast<uint32_t>(hit - std::begin(kStates)) + 1;
    k.mirrorPartner = u32(c, "mirror_partner", w, 0, 255);
    k.mirrorPrimary = static_cast<int>(integer(c, "mirror_primary", w, -1, -1, 255));
    if (!c.contains("reconfiguration")) return;
    const Json& r = objectOrEmpty(c, "reconfiguration", w);
    const std::string rw = at(w, "reconfiguration");
    static const char* const kRoles[] = {"container", "source", "destination",
                                         "temporary", "copy",   "raid5"};
    for (size_t i = 0; i < 6; ++i)
        k.reconfig[i] = static_cast<uint8_t>(u32(r, kRoles[i], rw, 0, 255));
}

// "created": "YYYY-MM-DD HH:MM:SS", the stamp the firmware gave the
// container's partitions when it built it.
void readCreated(const Json& c, const std::string& w, Container& k) {
    if (!c.contains("created")) return;
    const std::string t = text(c, "created", w);
    unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    if (std::sscanf(t.c_str(), "%4u-%2u-%2u %2u:%2u:%2u%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6 ||
        y < 1900 || y > 2155 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59)
        fail(at(w, "created"), "expected YYYY-MM-DD HH:MM:SS between 1900 and 2155");
    k.createdYear = static_cast<uint8_t>(y - 1900);
    k.createdWhen = mo | (d << 4) | (h << 10) | (mi << 16) | (s << 22);
    k.createdGiven = true;
}

// A snapshot lives on its backing container's storage and answers that
// container's UID: once the snapshot is removed and the backing container
// is back at the snapshot's number, destroying by that UID finds it.
void snapshotUids(const Json& cs, const std::string& where, ConfigModel& m) {
    for (Container& k : m.containers) {
        const Json& c = cs[k.docIndex];
        if (std::string(k.kind->name) != "snapshot" || !member(c, "snapshot") ||
            !c["snapshot"].is_object() || !member(c["snapshot"], "backing"))
            continue;
        const std::string w = at(at(at(where, "containers"), k.docIndex), "snapshot");
        if (const Container* backing = m.container(u32(c["snapshot"], "backing", w, 0)))
            if (!member(c, "uid")) k.uid = backing->uid;
    }
}

void readContainers(const Json& a, const std::string& where, ConfigModel& m) {
    const Json& cs = arrayOrEmpty(a, "containers", where);
    std::vector<uint32_t> next(m.slices.size() + 1, kFirstUsableSector);
    for (size_t i = 0; i < cs.size(); ++i) {
        const std::string w = at(at(where, "containers"), i);
        const Json& c = cs[i];
        if (!c.is_object()) fail(w, "expected an object");
        if (!c.contains("type")) continue;  // known to the host only
        // A deleted container is no longer the adapter's, yet it stays in
        // the list as written: its fields are held to the same rules.
        const bool deleted = flag(c, "deleted", w, false);
        std::vector<uint32_t> passedOver;
        Container k;
        k.docIndex = i;
        k.number = u32(c, "number", w, 0, 255);
        k.kind = containerKind(text(c, "type", w));
        if (k.kind == nullptr)
            fail(at(w, "type"),
                 "expected volume, mirror, stripe, raid5, raid10, volume_of_mirrors, raid50, "
                 "pass_through or snapshot");
        k.uid = u32(c, "uid", w, 0x10000 + m.adapterId * 256 + k.number);
        k.committed = flag(c, "committed", w, true);
        k.locked = flag(c, "locked", w, false);
        k.readOnly = flag(c, "read_only", w, false);
        k.readCache = static_cast<uint8_t>(u32(c, "read_cache", w, 0, 255));
        k.writeCache = static_cast<uint8_t>(u32(c, "write_cache", w, 0, 255));
        k.chunk = u32(c, "chunk_sectors", w, 128);
        k.parent = static_cast<int>(integer(c, "parent", w, -1, 0, 255));
        k.recordKind = u32(c, "record_kind", w, k.kind->infoKind);
        readCreated(c, w, k);
        readStates(c, w, k);
        readMembers(c, w, m, k, deleted ? (passedOver = next) : next);
        if (deleted) continue;
        if (m.container(k.number) != nullptr) fail(at(w, "number"), "used twice");
        m.containers.push_back(std::move(k));
    }
    // A container's "parent", as the load names it.
    auto parentField = [&](const Container& k) {
        return at(at(at(where, "containers"), k.docIndex), "parent");
    };
    for (Container& k : m.containers)
        if (k.parent >= 0) {
            // A snapshot's storage is its backing container's: it is no
            // member of a volume or stripe set.
            if (std::string(k.kind->name) == "snapshot")
                fail(parentField(k), "a snapshot cannot be a member container");
            auto it =
                std::find_if(m.containers.begin(), m.containers.end(),
                             [&](const Container& p) { return p.number == uint32_t(k.parent); });
            if (it == m.containers.end())
                fail(parentField(k), "no container " + std::to_string(k.parent));
            if (!it->members.empty())
                fail(parentField(k), "a parent must be a container without disks");
            // Containers are members of a volume set or a stripe set alone
            // (a RAID-10 and a RAID-50 are stripe sets, a volume of mirrors
            // a volume set): the host finds no other kind over containers.
            if (it->kind->partitionType != kVolumeSet && it->kind->partitionType != kStripeSet)
                fail(parentField(k), "a parent must be a volume or stripe set: container " +
                                         std::to_string(it->number) + " is a " + it->kind->name);
            it->children.push_back(k.number);
        }
    snapshotUids(cs, where, m);
    // A member's parent chain ends: no container is a member of itself.
    for (const Container& k : m.containers) {
        int up = k.parent;
        for (size_t steps = 0; up >= 0; ++steps) {
            if (steps >= m.containers.size())
                fail(parentField(k), "a container cannot be a member of itself");
            up = m.container(static_cast<uint32_t>(up))->parent;
        }
    }
    // A container holds disks or member containers; a snapshot alone holds
    // neither (its data is on its backing container). One without either
    // has no partition the controller could report it by.
    for (const Container& k : m.containers)
        if (k.members.empty() && k.children.empty() && std::string(k.kind->name) != "snapshot")
            fail(at(at(where, "containers"), k.docIndex),
                 std::string("a ") + k.kind->name + " with neither disks nor member containers");
}

// Entry number in each disk's table: the members on a disk in scenario order.
void numberDiskEntries(ConfigModel& m) {
    std::vector<uint32_t> count(m.slices.size(), 0);
    for (Container& k : m.containers)
        for (Member& x : k.members)
            if (x.slice >= 0) x.diskIndex = count[x.slice]++;
}

// The reconfiguration bytes and the mirror partners of an entry.
void relations(const ConfigModel& m, const Container& k, uint8_t* p) {
    static constexpr size_t kAt[] = {pe::kReconfigured, pe::kSource, pe::kDestination,
                                     pe::kTemporary,    pe::kCopy,   pe::kRaid5};
    for (size_t i = 0; i < 6; ++i) p[kAt[i]] = k.reconfig[i];
    putAt16(p, pe::kPartner, k.mirrorPartner);
    // The secondary half of a broken or merging pair names the pair's primary.
    if (k.mirrorPrimary >= 0) putAt16(p, pe::kPrimary, static_cast<uint32_t>(k.mirrorPrimary));
    if (const Container* parent = k.parent >= 0 ? m.container(k.parent) : nullptr)
        putAt16(p, pe::kSecondaryPartner, parent->mirrorPartner);
}

PartitionEntry entryOf(const ConfigModel& m, const Container& k, size_t e) {
    const Member& x = k.members[e];
    PartitionEntry b{};
    uint8_t* p = b.data();
    if (x.zeroed) return b;
    p[pe::kCreation] = 1;
    p[pe::kCreation + 2] = 2;
    p[pe::kCreation + 3] = k.createdYear;
    putAt32(p, pe::kCreation + 4, k.createdWhen);
    putAt32(p, pe::kCreation + 8, m.adapterId);
    putAt32(p, pe::kAge, m.age);
    putAt32(p, pe::kStart, x.start);
    putAt32(p, pe::kCount, x.size);
    putAt32(p, pe::kOwner, m.adapterId);
    putAt32(p, pe::kSlice, x.slice >= 0 ? static_cast<uint32_t>(x.slice) : 0xFFFFu);
    if (x.slice >= 0) putAt32(p, pe::kCookie, m.slices[x.slice].cookie);
    putAt32(p, pe::kPrimaryType, k.kind->partitionType);
    putAt16(p, pe::kPrimary, k.number);
    putAt16(p, pe::kEntries, static_cast<uint32_t>(k.members.size()));
    putAt16(p, pe::kOffset, static_cast<uint32_t>(e));
    uint32_t mask = 0;
    if (k.kind->partitionType == 2 || k.kind->partitionType == 4)
        for (size_t i = 0; i < k.members.size() && i < 32; ++i)
            if (k.members[i].failed || k.members[i].missing >= 0) mask |= 1u << i;
    putAt32(p, pe::kMask, mask);
    if (const Container* parent = k.parent >= 0 ? m.container(k.parent) : nullptr) {
        putAt32(p, pe::kSecondaryType, parent->kind->partitionType);
        putAt16(p, pe::kSecondary, parent->number);
        putAt16(p, pe::kSecondaryEntries, static_cast<uint32_t>(parent->children.size()));
        auto at = std::find(parent->children.begin(), parent->children.end(), k.number);
        putAt16(p, pe::kSecondaryOffset, static_cast<uint32_t>(at - parent->children.begin()));
        putAt32(p, pe::kSecondaryChunk, parent->chunk);
    }
    putAt16(p, pe::kDiskIndex, x.diskIndex);
    putAt32(p, pe::kChunk, k.chunk);
    if (k.kind->partitionType == 2) putAt32(p, pe::kMirrorState, k.mirrorState);
    if (x.attention) p[pe::kMirrorState] |= 0x80;
    putAt32(p, pe::kStateFlags, x.flags);
    relations(m, k, p);
    bool committed = x.committed < 0 ? k.committed : x.committed == 1;
    putAt32(p, pe::kFlags, (committed ? kCommitted : 0) | (k.locked ? kLocked : 0));
    putAt32(p, pe::kReadOnly, k.readOnly ? 1 : 0);
    p[pe::kWriteCache] = k.writeCache;
    p[pe::kReadCache] = k.readCache;
    putAt32(p, pe::kUid, k.uid);
    return b;
}

// A member container of a multilevel container has an entry of its own in
// the controller's table: no place on a disk (start 0), its size, and the
// member's number where a partition names its slice.
PartitionEntry memberEntry(const ConfigModel& m, const Container& k, size_t j) {
    PartitionEntry b{};
    uint8_t* p = b.data();
    const Container* child = m.container(k.children[j]);
    p[pe::kCreation] = 1;
    p[pe::kCreation + 2] = 2;
    p[pe::kCreation + 3] = k.createdYear;
    // Only a stamp the scenario gives dates the member entries as well.
    if (k.createdGiven) putAt32(p, pe::kCreation + 4, k.createdWhen);
    putAt32(p, pe::kCreation + 8, m.adapterId);
    putAt32(p, pe::kAge, m.age);
    putAt32(p, pe::kCount, child != nullptr ? static_cast<uint32_t>(m.containerBlocks(*child)) : 0);
    putAt32(p, pe::kOwner, m.adapterId);
    putAt32(p, pe::kSlice, k.children[j]);
    putAt32(p, pe::kPrimaryType, k.kind->partitionType);
    putAt16(p, pe::kPrimary, k.number);
    putAt16(p, pe::kEntries, static_cast<uint32_t>(k.children.size()));
    putAt16(p, pe::kOffset, static_cast<uint32_t>(j));
    putAt32(p, pe::kChunk, k.chunk);
    putAt32(p, pe::kFlags, (k.committed ? kCommitted : 0) | (k.locked ? kLocked : 0));
    putAt32(p, pe::kUid, k.uid);
    return b;
}

void deriveTables(ConfigModel& m) {
    m.controllerTable.assign(1, PartitionEntry{});
    m.controllerRefs.assign(1, {-1, -1});
    m.diskTables.assign(m.slices.size(), {});
    for (size_t s = 0; s < m.slices.size(); ++s)
        if (m.slices[s].initialized) m.diskTables[s].assign(kDiskTableEntries, PartitionEntry{});
    for (size_t ci = 0; ci < m.containers.size(); ++ci) {
        const Container& k = m.containers[ci];
        for (size_t e = 0; e < k.members.size(); ++e) {
            const Member& x = k.members[e];
            if (x.slice < 0) continue;  // the controller has no slice for it
            PartitionEntry entry = entryOf(m, k, e);
            if (x.inController)
                for (int n = x.twice ? 2 : 1; n > 0; --n) {
                    PartitionEntry c = entry;
                    putAt32(c.data(), pe::kId, static_cast<uint32_t>(m.controllerTable.size()));
                    m.controllerTable.push_back(c);
                    m.controllerRefs.push_back({static_cast<int>(ci), static_cast<int>(e)});
                }
            if (x.onDisk && m.slices[x.slice].initialized) {
                std::vector<PartitionEntry>& t = m.diskTables[x.slice];
                if (t.size() <= x.diskIndex) t.resize(x.diskIndex + 1);
                PartitionEntry d = entry;
                if (x.diskAge >= 0) putAt32(d.data(), pe::kAge, static_cast<uint32_t>(x.diskAge));
                putAt32(d.data(), pe::kId, x.diskIndex);
                t[x.diskIndex] = d;
            }
        }
        for (size_t e = 0; e < k.children.size(); ++e) {
            PartitionEntry v = memberEntry(m, k, e);
            putAt32(v.data(), pe::kId, static_cast<uint32_t>(m.controllerTable.size()));
            m.controllerTable.push_back(v);
            m.controllerRefs.push_back(
                {static_cast<int>(ci), kMemberContainerRef - static_cast<int>(e)});
        }
    }
}

std::array<uint8_t, kPpiEntryBytes> ppiEntry(uint32_t w0, uint32_t uid, uint16_t cookie,
                                             uint8_t group, uint8_t kind) {
    std::array<uint8_t, kPpiEntryBytes> e{};
    putAt32(e.data(), 0, w0);
    putAt32(e.data(), 4, uid);
    putAt16(e.data(), 8, cookie);
    e[10] = group;
    e[11] = kind;
    return e;
}

// The PPI table: each container's entry (its UID) followed by one entry per
// member drive, then every drive in no container; a drive the adapter
// cannot reach, or marks so, carries bit 7.
void derivePpi(ConfigModel& m) {
    std::vector<bool> used(m.slices.size(), false), gone(m.missing.size(), false);
    for (const Container& k : m.containers) {
        if (k.members.empty()) continue;
        m.ppi.push_back(ppiEntry(k.number, k.uid, 0xFFFF,
                                 static_cast<uint8_t>(k.members.size() + 1), kPpiContainer));
        for (const Member& x : k.members) {
            uint16_t cookie = x.slice >= 0 ? m.slices[x.slice].cookie : m.missing[x.missing].cookie;
            bool flagged = x.slice >= 0 ? m.slices[x.slice].flaggedMissing : true;
            if (x.slice >= 0) used[x.slice] = true;
            if (x.missing >= 0) gone[x.missing] = true;
            m.ppi.push_back(
                ppiEntry(k.number, k.uid, cookie, 1,
                         static_cast<uint8_t>(kPpiDrive | (flagged ? kPpiMissing : 0))));
        }
    }
    for (size_t s = 0; s < m.slices.size(); ++s)
        if (!used[s])
            m.ppi.push_back(
                ppiEntry(0, 0, m.slices[s].cookie, 1,
                         static_cast<uint8_t>(kPpiLoneDrive |
                                              (m.slices[s].flaggedMissing ? kPpiMissing : 0))));
    for (size_t g = 0; g < m.missing.size(); ++g)
        if (!gone[g] && !m.missing[g].forgotten)
            m.ppi.push_back(ppiEntry(0, 0, m.missing[g].cookie, 1, kPpiLoneDrive | kPpiMissing));
}

}  // namespace

const ContainerKind* containerKind(const std::string& name) {
    for (const ContainerKind& k : kKinds)
        if (name == k.name) return &k;
    return nullptr;
}

uint16_t cookieOf(uint32_t bus, uint32_t target, uint32_t lun) {
    return static_cast<uint16_t>(((bus & 63) << 7) | ((lun & 7) << 4) | (target & 15));
}

const Container* ConfigModel::container(uint32_t number) const {
    for (const Container& k : containers)
        if (k.number == number) return &k;
    return nullptr;
}

const Container* ConfigModel::reported(uint32_t number) const {
    const Container* k = container(number);
    return k != nullptr && !k->unreported ? k : nullptr;
}

int ConfigModel::sliceOfCookie(uint32_t cookie) const {
    for (size_t s = 0; s < slices.size(); ++s)
        if (slices[s].cookie == cookie) return static_cast<int>(s);
    return -1;
}

uint64_t ConfigModel::containerBlocks(const Container& k) const {
    std::vector<uint64_t> sizes;
    for (const Member& x : k.members) sizes.push_back(x.size);
    for (uint32_t n : k.children)
        if (const Container* c = container(n)) sizes.push_back(containerBlocks(*c));
    if (sizes.empty()) return 0;
    uint64_t least = *std::min_element(sizes.begin(), sizes.end());
    uint64_t sum = 0;
    for (uint64_t s : sizes) sum += s;
    switch (k.kind->partitionType) {
        case 2:
            return least;
        case 3:
            return least * sizes.size();
        case 4:
            return least * (sizes.size() - 1);
        default:
            return sum;
    }
}

namespace {

ConfigModel derive(const Json& a, int host, const std::string& where) {
    ConfigModel m;
    // The adapter's id is the low word of its serial (as serialNumber reads
    // it), read here by its full path.
    const Json& info = objectOrEmpty(a, "info", where);
    const Json* serial = member(info, "serial");
    m.adapterId = static_cast<uint32_t>(serial == nullptr ? 0x5100 + host
                                        : serial->is_boolean()
                                            ? (serial->get<bool>() ? 1 : 0)
                                            : word64(*serial, at(at(where, "info"), "serial")));
    m.hostId = uint64_t{kHostIdSignature} << 32 | m.adapterId;
    m.age = u32(a, "config_age", where, 1);
    m.ppiAge = u32(a, "ppi_age", where, m.age);
    m.scsiMethod = u32(info, "scsi_method", at(where, "info"), 1);
    readSlices(a, where, m);
    readSets(a, where, m);
    readContainers(a, where, m);
    numberDiskEntries(m);
    deriveTables(m);
    derivePpi(m);
    return m;
}

// Equal in every respect the model can see: the same types (1 and 1.0 and
// true differ here, unlike Json's own ==), the same values, the same order.
bool sameDoc(const Json& x, const Json& y) {
    if (x.type() != y.type() || x.size() != y.size()) return false;
    if (x.is_object()) {
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
            if (i.key() != j.key() || !sameDoc(*i, *j)) return false;
        return true;
    }
    if (x.is_array()) {
        for (size_t i = 0; i < x.size(); ++i)
            if (!sameDoc(x[i], y[i])) return false;
        return true;
    }
    return x == y;
}

// The last model derived for each SCSI host, with the description it came
// from. Every request asks for the model again, mostly of an unchanged
// adapter; a description that differs in anything is derived afresh, so a
// change is never answered from an older model. Failures are not kept.
struct CachedModel {
    Json doc;
    std::shared_ptr<const ConfigModel> model;
};
std::mutex g_cacheMu;
std::map<int, CachedModel> g_cache;
uint64_t g_derived = 0;

}  // namespace

std::shared_ptr<const ConfigModel> sharedModel(const Json& a, int host, const std::string& where) {
    {
        std::lock_guard<std::mutex> g(g_cacheMu);
        auto it = g_cache.find(host);
        if (it != g_cache.end() && sameDoc(it->second.doc, a) && !fieldReadsNoted())
            return it->second.model;
    }
    auto m = std::make_shared<const ConfigModel>(derive(a, host, where));
    std::lock_guard<std::mutex> g(g_cacheMu);
    ++g_derived;
    g_cache[host] = {a, m};
    return m;
}

ConfigModel buildModel(const Json& a, int host, const std::string& where) {
    return *sharedModel(a, host, where);
}

uint64_t modelsDerived() {
    std::lock_guard<std::mutex> g(g_cacheMu);
    return g_derived;
}

}  // namespace uboemu
