/*
 * Answers unit, sub-unit, RAID-6 group and LUN queries, routing each public api_* call through
 * dispatch to either the Tarsis back end or the Corvane helpers here. A Corvane helper usually
 * reads the unit's descriptor list into a Tree buffer, finds the entry the handle names, and
 * decodes fields such as type, status, flags, stripe code, capacity and the progress word. Most
 * helpers resolve the type first with corvane_get_unit_type, because a RAID-0 whose first child is
 * RAID-1 or RAID-5 is reported as RAID-10 or RAID-50. Those two types have no figures of their own
 * and are answered by recursing over their sub-units. Nothing is cached: each call reads the
 * controller afresh, and entry pointers stay valid only while their Tree lives.
 */
#include "vk_cli/access/api/unit_info.h"

#include <cstring>
#include <initializer_list>

#include "vk_cli/access/api/policies.h"
#include "vk_cli/access/corvane/param_ids.h"
#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/corvane/unit_tree.h"
#include "vk_cli/access/dispatch/dispatch.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/tarsis/tarsis_unit.h"

namespace vk {

namespace {

using namespace desc;

// Family mask for calls that also accept Tarsis controllers; their lambdas pick the Tarsis
// function when the resolved family is kFamilyTarsis.
constexpr uint32_t kWithTarsis = kFamCorvane | kFamTarsis;

// Linear membership test; an empty set gives false.
bool anyOf(uint32_t v, std::initializer_list<uint32_t> set) {
    for (uint32_t s : set)
        if (v == s) return true;
    return false;
}

// Types whose own entry carries progress, initialization and task state.
bool plainType(uint32_t t) {
    return anyOf(t, {kRaid0, kRaid1, kRaid1b, kRaid5, kRaid6, kSingle, kSpare, kJbod, kMigrating});
}
// Only these two derived types (see corvane_get_unit_type) are answered by combining their
// sub-units.
bool stripedOverSubunits(uint32_t t) {
    return t == kRaid10 || t == kRaid50;
}
// Status 0 counts as trouble here, just as corvaneStatusOfMember maps a zero status to degraded.
bool troubled(uint8_t s) {
    return anyOf(s, {kUnitDegraded, kUnitRebuilding, kUnitRecovery, 0});
}
// Only sub-units in these states have their own progress or task bit consulted; any other state
// counts as finished.
bool busy(uint8_t s) {
    return anyOf(s, {kUnitVerifying, kUnitInitializing, kUnitRebuilding});
}

// The parameter table is chosen from the handle's unit number, and the expected size comes from
// param_size; `size` is the caller's buffer size.
int32_t readUnitParam(ApiHandle unit, void* out, uint32_t size, uint16_t id) {
    uint16_t t = table::unit(unit.unitNumber());
    return corvane_get_param(controllerOf(unit), out, size, t, id, param_size(t, id));
}

// Writes to the same per-unit table that readUnitParam reads.
int32_t writeUnitParam(ApiHandle unit, const void* value, uint16_t id) {
    return corvane_write_param(controllerOf(unit), value, table::unit(unit.unitNumber()), id);
}

// Holds one descriptor list of kBufferSize bytes; end() bounds every scan that steps from an entry
// to the entries after it.
struct Tree {
    uint8_t buf[kBufferSize];
    const uint8_t* end() const { return buf + kBufferSize; }
};

// Reads the unit's list and finds the entry the handle names.
int32_t lookup(ApiHandle h, Tree& t, const uint8_t** e) {
    // Fails with -1 when the list cannot be read; otherwise the find result is returned, and *e
    // then points into t.buf.
    if (corvane_read_unit_descriptors(h, t.buf) != 0) return -1;
    return corvane_find_descriptor(h, t.buf, e);
}

// Picks the entry by the index stored in a RAID-6 group handle instead of matching it, so the
// caller must check the entry's type itself.
int32_t lookupGroup(ApiHandle group, Tree& t, const uint8_t** e) {
    if (corvane_read_unit_descriptors(group, t.buf) != 0) return -1;
    return corvane_descriptor_at_index(group, t.buf, e);
}

// Bit 15 serves as the task-running flag and the low 15 bits as progress, where 1024 means
// complete (see unit_progress_percent).
uint16_t progressWord(const uint8_t* e) {
    return uint16_t(get16(e + kProgress));
}

// The first entry among a RAID-6 parent and its status groups whose status is
// rebuilding and which concerns the given member.
const uint8_t* rebuildingGroupOf(const Tree& t, const uint8_t* parent, uint8_t member) {
    // Checks the parent and the `groups` entries after it, so groups + 1 entries in all; it stops
    // early at the buffer end or an end marker.
    uint32_t groups = parent[kGroupCount];
    for (uint32_t k = 0; k <= groups; ++k) {
        const uint8_t* g = parent + k * kEntrySize;
        if (g + kEntrySize > t.end() || g[kType] == kEndMarker) break;
        if (g[kStatus] == kUnitRebuilding && g[kPort] == member) return g;
    }
    return nullptr;
}

// Parent entry of a member handle (depth 2 or more) within the same list.
int32_t parentOf(ApiHandle h, const Tree& t, const uint8_t** parent) {
    ApiHandle up;
    // The parent is looked up in the list already in t, so t must hold the list read for h.
    if (!unit_handle_parent(h, &up)) return -1;
    return corvane_find_descriptor(up, t.buf, parent);
}

uint8_t memberIndex(ApiHandle h) {
    // The member's position sits in the handle byte just past the depth-dependent prefix; it is
    // compared with the kPort byte of group entries.
    return h.b[3 + h.depth()];
}
bool isMember(ApiHandle h, uint32_t type) {
    // Only disk-type handles nested between depth 2 and kMaxDepth are handled as array members.
    return type == kDisk && h.depth() >= 2 && h.depth() <= kMaxDepth;
}

int32_t corvaneProgress(ApiHandle h, int32_t* percent);
int32_t corvaneInitialized(ApiHandle h, uint8_t* out);
int32_t corvaneTaskRunning(ApiHandle h, uint8_t* out);

// A member's own non-OK status wins. An OK member is still degraded when an entry that concerns it
// is troubled.
int32_t corvaneStatusOfMember(ApiHandle h, uint8_t* status) {
    Tree t;
    const uint8_t* e;
    if (lookup(h, t, &e) != 0) return -1;
    // A zero status is reported as degraded.
    uint8_t s = e[kStatus] == 0 ? uint8_t(kUnitDegraded) : e[kStatus];
    if (s != kUnitOk) {
        *status = s;
        return 0;
    }
    const uint8_t* p;
    if (parentOf(h, t, &p) != 0) return -1;
    uint8_t member = memberIndex(h);
    uint8_t result = kUnitOk;
    // Example: for a RAID-6 parent with kGroupCount 2, the parent and its two following entries
    // are checked; for any other parent only the parent entry is checked, against the same member
    // index.
    uint32_t scan = p[kType] == kRaid6 ? p[kGroupCount] : 0;
    for (uint32_t k = 0; k <= scan; ++k) {
        const uint8_t* g = p + k * kEntrySize;
        if (g + kEntrySize > t.end() || g[kType] == kEndMarker) break;
        if (troubled(g[kStatus]) && g[kPort] == member) {
            result = kUnitDegraded;
            break;
        }
    }
    *status = result;
    return 0;
}

int32_t corvaneProgress(ApiHandle h, int32_t* percent) {
    Tree t;
    const uint8_t* e;
    // The group-handle case must come first: such handles are resolved by index, not by unit type.
    if (h.kind() == kHandleRaid6Member) {
        if (lookupGroup(h, t, &e) != 0) return -1;
        int32_t p = unit_progress_percent(progressWord(e));
        // Fails when the indexed entry is neither the RAID-6 entry nor a status group, or when the
        // progress word is above 1024.
        if (!anyOf(e[kType], {kRaid6, kStatusGroup}) || p < 0) return err_api(kApiPercentComplete);
        *percent = p;
        return 0;
    }
    uint32_t type;
    if (corvane_get_unit_type(h, &type) != 0) return -1;
    if (plainType(type)) {
        if (lookup(h, t, &e) != 0) return -1;
        int32_t p = unit_progress_percent(progressWord(e));
        // An end-marker entry means the handle names no live entry.
        if (e[kType] == kEndMarker || p < 0) return err_api(kApiPercentComplete);
        *percent = p;
        return 0;
    }
    if (stripedOverSubunits(type)) {
        ApiHandleList128 subs;
        if (corvane_get_subunit_list(h, &subs) != 0) return -1;
        // No sub-unit to average over (the list is read afresh and may be
        // empty): there is no completion to report.
        if (subs.count <= 0) return err_api(kApiPercentComplete);
        // Example: one sub-unit rebuilding at 40 and one OK at an assumed 100 give (40 + 100) / 2
        // = 70; the division truncates.
        int32_t sum = 0;
        for (int32_t i = 0; i < subs.count; ++i) {
            uint8_t s;
            if (corvane_get_unit_status(subs.handles[i], &s) != 0) return -1;
            int32_t p = 100;
            // Recursion reaches the plain-type branch for each busy sub-unit; a failure there
            // aborts the whole average.
            if (busy(s) && corvaneProgress(subs.handles[i], &p) != 0) return -1;
            sum += p;
        }
        *percent = sum / subs.count;
        return 0;
    }
    // A disk member reports the rebuild progress of the RAID-6 group rebuilding it. Members of
    // other parents, and unmatched types, fall through to the bad-configuration error.
    if (isMember(h, type)) {
        // The whole list is read here because the parent, not the member, is searched in it.
        if (corvane_read_unit_descriptors(h, t.buf) != 0) return -1;
        const uint8_t* p;
        if (parentOf(h, t, &p) != 0) return -1;
        if (p[kType] == kRaid6) {
            const uint8_t* g = rebuildingGroupOf(t, p, memberIndex(h));
            if (!g) return err_api(kApiNotRebuilding);
            int32_t v = unit_progress_percent(progressWord(g));
            if (v < 0) return err_api(kApiPercentComplete);
            *percent = v;
            return 0;
        }
    }
    return err_api(kApiPercentBadConfig);
}

// Plain types read bit 0x80 of the entry flags. Striped types report 1 only if every sub-unit
// does, stopping at the first 0; an empty sub-unit list gives 1.
int32_t corvaneInitialized(ApiHandle h, uint8_t* out) {
    uint32_t type;
    if (corvane_get_unit_type(h, &type) != 0) return -1;
    if (plainType(type)) {
        Tree t;
        const uint8_t* e;
        if (lookup(h, t, &e) != 0) return -1;
        if (e[kType] == kEndMarker) return err_api(kApiInitInfo);
        *out = (e[kFlags] & 0x80) ? 1 : 0;
        return 0;
    }
    if (stripedOverSubunits(type)) {
        ApiHandleList128 subs;
        if (corvane_get_subunit_list(h, &subs) != 0) return -1;
        uint8_t all = 1;
        for (int32_t i = 0; i < subs.count && all; ++i)
            if (corvaneInitialized(subs.handles[i], &all) != 0) return -1;
        *out = all;
        return 0;
    }
    return err_api(kApiInitInfoConfig);
}

// Every branch reports bit 15 of a progress word; the branches differ only in how the entry is
// found, as in corvaneProgress.
int32_t corvaneTaskRunning(ApiHandle h, uint8_t* out) {
    Tree t;
    const uint8_t* e;
    if (h.kind() == kHandleRaid6Member) {
        if (lookupGroup(h, t, &e) != 0) return -1;
        if (e[kType] == kEndMarker) return err_api(kApiTaskInfo);
        *out = (progressWord(e) & 0x8000) ? 1 : 0;
        return 0;
    }
    uint32_t type;
    if (corvane_get_unit_type(h, &type) != 0) return -1;
    if (plainType(type)) {
        if (lookup(h, t, &e) != 0) return -1;
        if (e[kType] == kEndMarker) return err_api(kApiTaskInfo);
        *out = (progressWord(e) & 0x8000) ? 1 : 0;
        return 0;
    }
    if (stripedOverSubunits(type)) {
        ApiHandleList128 subs;
        if (corvane_get_subunit_list(h, &subs) != 0) return -1;
        uint8_t running = 0;
        for (int32_t i = 0; i < subs.count && !running; ++i) {
            // r starts at 0, so a sub-unit that is not busy never counts as running.
            uint8_t s, r = 0;
            if (corvane_get_unit_status(subs.handles[i], &s) != 0) return -1;
            if (busy(s) && corvaneTaskRunning(subs.handles[i], &r) != 0) return -1;
            // The loop ends at the first running sub-unit; an empty list gives 0.
            running = busy(s) && r == 1;
        }
        *out = running;
        return 0;
    }
    if (isMember(h, type)) {
        if (corvane_read_unit_descriptors(h, t.buf) != 0) return -1;
        const uint8_t* p;
        if (parentOf(h, t, &p) != 0) return -1;
        if (p[kType] == kRaid6) {
            const uint8_t* g = rebuildingGroupOf(t, p, memberIndex(h));
            if (!g) return err_api(kApiPercentComplete);
            *out = (progressWord(g) & 0x8000) ? 1 : 0;
            return 0;
        }
    }
    return err_api(kApiTaskInfoConfig);
}

int32_t corvaneCapacity(ApiHandle h, uint32_t blocks[2]) {
    uint8_t v[8];
    // Top-level units read the 8-byte capacity parameter, split into two 32-bit words.
    if (h.depth() == 1) {
        if (readUnitParam(h, v, sizeof v, kUnitCapacity) != 0) return -1;
        blocks[0] = get32(v);
        blocks[1] = get32(v + 4);
        return 0;
    }
    Tree t;
    const uint8_t* e;
    if (lookup(h, t, &e) != 0) return -1;
    if (e[kType] == kEndMarker) return err_api(kApiUnitCapacity);
    // Checks the first entry of the list. Inside a migrating unit, depth-2 handles with index 0 or
    // 1 read the current or the target capacity parameter, respectively.
    if (t.buf[kType] == kMigrating && h.depth() == 2 && h.b[5] <= 1) {
        if (readUnitParam(h, v, sizeof v, h.b[5] == 0 ? kUnitCapacity : kUnitTargetCapacity) != 0)
            return -1;
        blocks[0] = get32(v);
        blocks[1] = get32(v + 4);
        return 0;
    }
    // Any other entry carries only a 32-bit capacity, so the second word is 0.
    blocks[0] = get32(e + kCapacity);
    blocks[1] = 0;
    return 0;
}

int32_t corvaneStripeSize(ApiHandle h, int32_t* kb) {
    uint32_t type;
    if (corvane_get_unit_type(h, &type) != 0) return -1;
    if (!anyOf(type, {kRaid0, kRaid5, kRaid10, kRaid6, kRaid50}))
        return err_api(kApiStripeForConfig);
    Tree t;
    const uint8_t* e;
    if (lookup(h, t, &e) != 0) return -1;
    // For RAID-50 the code comes from the entry after the unit's own, when that entry fits in the
    // buffer.
    if (type == kRaid50 && e + 2 * kEntrySize <= t.end()) e += kEntrySize;
    // The stripe code holds log2 of the size in KB plus one; example: code 7 gives 1 << 6 = 64 KB,
    // and the & 31 keeps the shift below 32.
    uint32_t code = e[kStripe];
    *kb = int32_t(1u << ((code - 1) & 31));
    return 0;
}

int32_t corvaneGroupList(ApiHandle h, ApiHandleList128* out) {
    uint32_t type;
    if (corvane_get_unit_type(h, &type) != 0) return -1;
    if (type != kRaid6) return err_api(kApiNotSupported);
    Tree t;
    if (corvane_read_unit_descriptors(h, t.buf) != 0) return -1;
    ApiHandleList128 list;
    list.clear();
    int32_t n = 0;
    // Group handles copy the unit handle, switch its kind and put the entry index in byte 2, so
    // later calls resolve them through lookupGroup.
    ApiHandle g = h;
    g.b[0] = kHandleRaid6Member;
    g.b[2] = 0;
    // Index 0 names the RAID-6 entry itself and is always listed.
    list.append(g, n);
    uint32_t groups = t.buf[kGroupCount];
    // Example: with kGroupCount 2 and both following entries status groups, the list holds indexes
    // 0, 1 and 2; append advances n, and count is set only after the loop.
    for (uint32_t i = 1; i <= groups && i < kSlots; ++i) {
        if (t.buf[i * kEntrySize + kType] != kStatusGroup) continue;
        g.b[2] = uint8_t(i);
        list.append(g, n);
    }
    list.count = n;
    *out = list;
    return 0;
}

int32_t corvaneGroupDrive(ApiHandle group, ApiHandle* drive) {
    Tree t;
    const uint8_t* e;
    if (lookupGroup(group, t, &e) != 0) return -1;
    // Only a degraded, rebuilding or recovering group has a drive to report; any other gives -1
    // without an error record.
    if (!anyOf(e[kType], {kRaid6, kStatusGroup}) ||
        !anyOf(e[kStatus], {kUnitDegraded, kUnitRebuilding, kUnitRecovery}))
        return -1;
    // The entry (group count + member) entries further on, within the list.
    uint32_t ahead = uint32_t(t.buf[kGroupCount]) + e[kPort];
    // Example: a group entry at index 1, with group count 2 and port 3, looks at entry 1 + 2 + 3 =
    // 6.
    uint32_t index = uint32_t(e - t.buf) / kEntrySize + ahead;
    if (index >= kMaxEntries) return -1;
    // Every entry up to and including the target must lie before any end marker.
    for (uint32_t i = 0; i <= index; ++i)
        if (t.buf[i * kEntrySize + kType] == kEndMarker) return -1;
    ApiHandle d;
    if (api_make_drive_handle(group.controller(), t.buf[index * kEntrySize + kPort], &d) != 0)
        return -1;
    *drive = d;
    return 0;
}

int32_t corvaneLunList(ApiHandle h, ApiHandleList128* out) {
    uint8_t luns[kLunBufferSize];
    uint8_t v;
    if (corvane_read_lun_descriptors(h, luns) != 0) return -1;
    if (corvane_get_lun_count(h, &v) != 0) return -1;
    // A zero LUN count is an error rather than an empty list.
    if (v == 0) return err_api(kApiNoLuns);
    // At most 64 slots are examined; only slots marked defined are listed, and each handle keeps
    // its slot index in byte 2, so gaps keep their numbers.
    uint32_t count = v > 64 ? 64 : v;
    ApiHandleList128 list;
    list.clear();
    int32_t n = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (luns[i * kEntrySize + kLunType] != kLunDefined) continue;
        ApiHandle l = h;
        l.b[0] = kHandleLun;
        l.b[2] = uint8_t(i);
        list.append(l, n);
    }
    list.count = n;
    *out = list;
    return 0;
}

int32_t corvaneLunEntry(ApiHandle lun, uint8_t luns[kLunBufferSize], const uint8_t** e) {
    ApiHandle unit = lun;
    // LUN handles are turned back into unit handles to read the unit's LUN list, then the LUN
    // handle picks the entry.
    unit.b[0] = kHandleUnit;
    uint8_t v;
    if (corvane_read_lun_descriptors(unit, luns) != 0) return -1;
    if (corvane_get_lun_count(unit, &v) != 0) return -1;
    if (corvane_lun_descriptor_at_index(lun, v, luns, e) != 0 || (*e)[kLunType] != kLunDefined)
        return err_api(kApiBadLunId);
    return 0;
}

uint8_t pellumWord(const uint8_t w[2]) {
    // Each 16-bit parameter is reduced to one component by pellum_component.
    return pellum_component(uint16_t(get16(w)));
}

}  // namespace

// Merges sub-unit statuses into one. The first status seeds the result, and any recovery status
// returns at once. Each status in turn may replace the result unless the result is already one
// that outranks it; for example OK, rebuilding, verifying gives rebuilding. An unrecognised status
// resets the result to unknown, so the next status seeds it again. An empty input gives unknown.
uint8_t unit_combine_status(const uint8_t* statuses, int32_t count) {
    uint8_t a = kUnitUnknown;
    auto in = [&](std::initializer_list<uint32_t> set) { return anyOf(a, set); };
    for (int32_t i = 0; i < count; ++i) {
        uint8_t s = statuses[i];
        if (a == kUnitUnknown) a = s;
        switch (s) {
            case kUnitRecovery:
                return kUnitRecovery;
            case kUnitInoperable:
                if (a != kUnitRecovery) a = kUnitInoperable;
                break;
            case kUnitDegraded:
            // An unknown status is folded in as degraded.
            case kUnitUnknown:
                if (!in({0, kUnitRecovery})) a = kUnitDegraded;
                break;
            case kUnitRebuilding:
                if (!in({kUnitDegraded, 0, kUnitRecovery})) a = kUnitRebuilding;
                break;
            case kUnitVerifying:
                if (!in({kUnitRebuilding, kUnitDegraded, 0, kUnitRecovery})) a = kUnitVerifying;
                break;
            case kUnitInitializing:
                if (!in({kUnitVerifying, kUnitRebuilding, kUnitDegraded, 0, kUnitRecovery}))
                    a = kUnitInitializing;
                break;
            case kUnitMigrating:
                if (!in({kUnitInitializing, kUnitVerifying, kUnitRebuilding, kUnitDegraded, 0,
                         kUnitRecovery}))
                    a = kUnitMigrating;
                break;
            case kUnitOk:
                break;
            default:
                a = kUnitUnknown;
        }
    }
    return a;
}

int32_t unit_progress_percent(uint16_t word) {
    // Bit 15 is ignored. Example: 512 gives 50, 1023 gives 99 after truncation, and anything above
    // 1024 gives -1.
    uint32_t v = word & 0x7FFF;
    if (v > 1024) return -1;
    return int32_t(v * 100 / 1024);
}

int32_t corvane_get_unit_list(ApiHandle controller, ApiHandleList128* out) {
    ApiHandle ctl = controllerOf(controller);
    out->clear();
    int32_t n = 0;
    // Probes unit numbers 0 to 31. Absent units are skipped, and a handle that cannot be built is
    // left out without an error.
    for (uint8_t u = 0; u < 32; ++u) {
        int32_t there = corvane_unit_exists(ctl, u);
        if (there < 0) return -1;
        if (there == 0) continue;
        ApiHandle h;
        if (api_make_unit_handle(ctl.controller(), 0xFF, u, 0xFF, 0xFF, &h) == 0) out->append(h, n);
    }
    out->count = n;
    return 0;
}

int32_t corvane_get_unit_type(ApiHandle h, uint32_t* type) {
    Tree t;
    const uint8_t* e;
    if (lookup(h, t, &e) != 0) return -1;
    uint32_t result = e[kType];
    ApiHandle first;
    // A RAID-0 is reclassified by its first child's type. If that child cannot be read, it stays
    // RAID-0 without an error; the child lookup reuses t, but e is not read again.
    if (result == kRaid0 && unit_handle_child(h, 0, &first)) {
        const uint8_t* c;
        if (lookup(first, t, &c) == 0) {
            if (c[kType] == kRaid1 || c[kType] == kRaid1b) result = kRaid10;
            if (c[kType] == kRaid5) result = kRaid50;
        }
    }
    *type = result;
    return 0;
}

int32_t corvane_get_unit_status(ApiHandle h, uint8_t* status) {
    Tree t;
    const uint8_t* e;
    if (h.kind() == kHandleRaid6Member) {
        if (lookupGroup(h, t, &e) != 0) return -1;
        *status = anyOf(e[kType], {kRaid6, kStatusGroup}) ? e[kStatus] : uint8_t(kUnitUnknown);
        return 0;
    }
    uint32_t type;
    if (corvane_get_unit_type(h, &type) != 0) return -1;
    if (isMember(h, type)) return corvaneStatusOfMember(h, status);
    if (stripedOverSubunits(type)) {
        ApiHandleList128 subs;
        if (corvane_get_subunit_list(h, &subs) != 0) return -1;
        // The subunit list never exceeds 32 entries, so this array always has room.
        uint8_t s[128];
        for (int32_t i = 0; i < subs.count; ++i)
            if (corvane_get_unit_status(subs.handles[i], &s[i]) != 0) return -1;
        *status = unit_combine_status(s, subs.count);
        return 0;
    }
    if (lookup(h, t, &e) != 0) return -1;
    *status = e[kType] == kEndMarker ? uint8_t(kUnitUnknown) : e[kStatus];
    return 0;
}

int32_t corvane_get_subunit_list(ApiHandle h, ApiHandleList128* out) {
    out->clear();
    int32_t n = 0;
    // Sub-units are taken as contiguous from index 0; the first index that yields no child handle
    // or is absent ends the list.
    for (uint8_t i = 0; i < 32; ++i) {
        ApiHandle sub;
        if (!unit_handle_child(h, i, &sub)) break;
        int32_t there = corvane_subunit_exists(h, i);
        if (there < 0) return -1;
        if (there == 0) break;
        out->append(sub, n);
    }
    out->count = n;
    return 0;
}

int32_t corvane_get_raid6_status(ApiHandle unit, Raid6Status* out) {
    uint32_t type;
    if (corvane_get_unit_type(unit, &type) != 0) return -1;
    // Non-RAID-6 units give -1 without an error record.
    if (type != kRaid6) return -1;
    Tree t;
    const uint8_t* e;
    if (lookup(unit, t, &e) != 0) return -1;
    Raid6Status r;
    r.unit_status = e[kStatus];
    r.unit_drive = ApiHandle::blank();
    r.group_status = kUnitUnknown;
    r.group_drive = ApiHandle::blank();
    // A drive handle is filled only for degraded or rebuilding states and stays blank otherwise;
    // the same holds for the status group right after the unit's entry.
    if (anyOf(r.unit_status, {kUnitDegraded, kUnitRebuilding}))
        api_make_drive_handle(unit.controller(), e[kPort], &r.unit_drive);
    const uint8_t* g = e + kEntrySize;
    if (g + kEntrySize <= t.end() && g[kType] == kStatusGroup) {
        r.group_status = g[kStatus];
        if (anyOf(r.group_status, {kUnitDegraded, kUnitRebuilding}))
            api_make_drive_handle(unit.controller(), g[kPort], &r.group_drive);
    }
    *out = r;
    return 0;
}

// ---- public functions ----

int32_t api_get_unit_list(ApiHandle controller, ApiHandleList128* out) {
    // The lambda receives the family dispatch resolved; every family other than Tarsis goes to the
    // Corvane helper.
    return dispatch(controller, kWithTarsis, kKnownFamilies, [&](int32_t f) {
        return f == kFamilyTarsis ? tarsis_get_unit_list(controller, out)
                                  : corvane_get_unit_list(controller, out);
    });
}

int32_t api_get_unit_number(ApiHandle unit, uint8_t* number) {
    // The number comes from the handle itself, with no controller access; only unit-kind handles
    // are accepted.
    if (unit.kind() != kHandleUnit) return err_api(kApiBadUnitId);
    *number = unit.unitNumber();
    return 0;
}

int32_t api_get_unit_flags(ApiHandle unit, uint8_t* flags) {
    return dispatch(unit, kWithTarsis, kKnownFamilies, [&](int32_t f) {
        if (f == kFamilyTarsis) return tarsis_get_unit_flags(unit, flags);
        // Only top-level units have a flags parameter; nested handles report 0x7F without a read.
        if (unit.depth() != 1) {
            *flags = 0x7F;
            return 0;
        }
        return readUnitParam(unit, flags, 1, kUnitFlags);
    });
}

int32_t api_get_unit_write_cache(ApiHandle unit, uint8_t* enabled) {
    return dispatch(unit, kWithTarsis, kKnownFamilies, [&](int32_t f) {
        if (f == kFamilyTarsis) return tarsis_get_unit_write_cache(unit, enabled);
        uint8_t v;
        if (readUnitParam(unit, &v, 1, kUnitCachePolicy) != 0) return -1;
        *enabled = (v & 0x04) ? 1 : 0;
        return 0;
    });
}

int32_t api_get_unit_volume_count(ApiHandle unit, uint32_t* count) {
    return dispatch(unit, kFamCorvane, kKnownFamilies, [&](int32_t) {
        uint8_t v;
        if (readUnitParam(unit, &v, 1, kUnitVolumeCount) != 0) return -1;
        *count = v;
        return 0;
    });
}

int32_t api_get_unit_lun_count(ApiHandle unit, uint8_t* count) {
    return dispatch(unit, kFamErraltHalvane, kKnownFamilies,
                    [&](int32_t) { return corvane_get_lun_count(unit, count); });
}

int32_t api_get_unit_queuing(ApiHandle unit, uint8_t* policy) {
    return dispatch(unit, kFamCorvane, kKnownFamilies,
                    [&](int32_t) { return readUnitParam(unit, policy, 1, kUnitQueuing); });
}

int32_t api_enable_unit_queuing(ApiHandle unit) {
    return dispatch(unit, kFamCorvane, kKnownFamilies, [&](int32_t) {
        uint8_t v = 1;
        return writeUnitParam(unit, &v, kUnitQueuing);
    });
}

int32_t api_disable_unit_queuing(ApiHandle unit) {
    return dispatch(unit, kFamCorvane, kKnownFamilies, [&](int32_t) {
        uint8_t v = 0;
        return writeUnitParam(unit, &v, kUnitQueuing);
    });
}

int32_t api_get_unit_auto_verify(ApiHandle unit, uint8_t* policy) {
    return dispatch(unit, kFamCorvane, kKnownFamilies,
                    [&](int32_t) { return readUnitParam(unit, policy, 1, kUnitAutoVerify); });
}

int32_t api_get_unit_ignore_ecc(ApiHandle unit, uint8_t* policy) {
    return dispatch(unit, kFamCorvane, kKnownFamilies, [&](int32_t) {
        uint32_t type;
        if (corvane_get_unit_type(unit, &type) != 0) return -1;
        // Only the redundant types listed here have the ECC policy; others fail before any read.
        if (!anyOf(type, {kRaid1, kRaid1b, kRaid5, kRaid10, kRaid6, kRaid50, kMigrating}))
            return err_api(kApiEccPolicyConfig);
        return readUnitParam(unit, policy, 1, kUnitIgnoreEcc);
    });
}

int32_t api_get_unit_name(ApiHandle unit, char name[21]) {
    return dispatch(unit, kFamCorvane, kKnownFamilies, [&](int32_t) {
        char v[21];
        if (readUnitParam(unit, v, sizeof v, kUnitName) != 0) return -1;
        // All 21 bytes are copied as read, with no terminator added.
        std::memcpy(name, v, sizeof v);
        return 0;
    });
}

int32_t api_set_unit_name(ApiHandle unit, const char name[21]) {
    return dispatch(unit, kFamCorvane, kKnownFamilies,
                    [&](int32_t) { return writeUnitParam(unit, name, kUnitName); });
}

int32_t api_get_unit_serial_number(ApiHandle unit, char serial[21]) {
    return dispatch(unit, kFamCorvane, kKnownFamilies, [&](int32_t) {
        char v[21];
        if (readUnitParam(unit, v, sizeof v, kUnitSerial) != 0) return -1;
        // Forces a terminator, so the caller gets at most 20 characters.
        v[20] = '\0';
        std::memcpy(serial, v, sizeof v);
        return 0;
    });
}

int32_t api_get_unit_pellum_mode(ApiHandle unit, uint8_t* mode) {
    return dispatch(unit, kFamErraltHalvane, kKnownFamilies, [&](int32_t) {
        uint8_t p21, p22[2], p23[2];
        if (readUnitParam(unit, &p21, 1, kUnitPellumA) != 0) return -1;
        if (readUnitParam(unit, p22, 2, kUnitPellumB) != 0) return -1;
        if (readUnitParam(unit, p23, 2, kUnitPellumC) != 0) return -1;
        uint8_t a = p21, b = pellumWord(p22), c = pellumWord(p23);
        // Exactly three component combinations map to modes 0, 1 and 2; any other combination
        // gives 0xFF.
        if (a == 1 && b == 2 && c == 1)
            *mode = 0;
        else if (a == 0 && b == 2 && c == 2)
            *mode = 1;
        else if (a == 0 && b == 1 && c == 0)
            *mode = 2;
        else
            *mode = 0xFF;
        return 0;
    });
}

int32_t api_get_unit_status(ApiHandle unit, uint8_t* status) {
    return dispatch(unit, kWithTarsis, kKnownFamilies, [&](int32_t f) {
        if (f == kFamilyTarsis) return tarsis_get_unit_status(unit, status);
        uint8_t s;
        if (corvane_get_unit_status(unit, &s) != 0) return -1;
        *status = s;
        return 0;
    });
}

int32_t api_get_unit_progress(ApiHandle unit, int32_t* percent) {
    return dispatch(unit, kWithTarsis, kKnownFamilies, [&](int32_t f) {
        return f == kFamilyTarsis ? tarsis_get_unit_progress(unit, percent)
                                  : corvaneProgress(unit, percent);
    });
}

int32_t api_get_unit_type(ApiHandle unit, uint32_t* type) {
    return dispatch(unit, kWithTarsis, kKnownFamilies, [&](int32_t f) {
        return f == kFamilyTarsis ? tarsis_get_unit_type(unit, type)
                                  : corvane_get_unit_type(unit, type);
    });
}

int32_t api_get_unit_capacity(ApiHandle unit, uint32_t blocks[2]) {
    return dispatch(unit, kWithTarsis, kKnownFamilies, [&](int32_t f) {
        return f == kFamilyTarsis ? tarsis_get_unit_capacity(unit, blocks)
                                  : corvaneCapacity(unit, blocks);
    });
}

int32_t api_get_unit_stripe_size(ApiHandle unit, int32_t* kb) {
    return dispatch(unit, kWithTarsis, kKnownFamilies, [&](int32_t f) {
        return f == kFamilyTarsis ? tarsis_get_unit_stripe_size(unit, kb)
                                  : corvaneStripeSize(unit, kb);
    });
}

int32_t api_get_subunit_list(ApiHandle unit, ApiHandleList128* out) {
    return dispatch(unit, kWithTarsis, kKnownFamilies, [&](int32_t f) {
        return f == kFamilyTarsis ? tarsis_get_subunit_list(unit, out)
                                  : corvane_get_subunit_list(unit, out);
    });
}

// The count comes from building the full list; a failure there gives -1, with the list call's
// error.
int32_t api_get_subunit_count(ApiHandle unit, int32_t* count) {
    ApiHandleList128 list;
    if (api_get_subunit_list(unit, &list) != 0) return -1;
    *count = list.count;
    return 0;
}

int32_t api_get_unit_group_list(ApiHandle unit, ApiHandleList128* out) {
    return dispatch(unit, kFamErraltHalvane, kKnownFamilies,
                    [&](int32_t) { return corvaneGroupList(unit, out); });
}

int32_t api_get_unit_group_count(ApiHandle unit, int32_t* count) {
    ApiHandleList128 list;
    // Counts what corvaneGroupList returns, so index 0, the RAID-6 entry itself, is included.
    if (api_get_unit_group_list(unit, &list) != 0) return -1;
    *count = list.count;
    return 0;
}

int32_t api_get_group_drive(ApiHandle group, ApiHandle* drive) {
    return dispatch(group, kFamErraltHalvane, kKnownFamilies,
                    [&](int32_t) { return corvaneGroupDrive(group, drive); });
}

int32_t api_get_unit_initialized(ApiHandle unit, uint8_t* initialized) {
    return dispatch(unit, kFamCorvane, kKnownFamilies,
                    [&](int32_t) { return corvaneInitialized(unit, initialized); });
}

int32_t api_get_unit_task_running(ApiHandle unit, uint8_t* running) {
    return dispatch(unit, kFamCorvane, kKnownFamilies,
                    [&](int32_t) { return corvaneTaskRunning(unit, running); });
}

int32_t api_get_unit_lun_list(ApiHandle unit, ApiHandleList128* out) {
    return dispatch(unit, kFamErraltHalvane, kKnownFamilies,
                    [&](int32_t) { return corvaneLunList(unit, out); });
}

int32_t api_get_lun_capacity(ApiHandle lun, uint32_t blocks[2]) {
    return dispatch(lun, kFamErraltHalvane, kKnownFamilies, [&](int32_t) {
        uint8_t luns[kLunBufferSize];
        const uint8_t* e;
        if (corvaneLunEntry(lun, luns, &e) != 0) return -1;
        // LUN capacity is stored as separate low and high 32-bit fields in the LUN entry.
        blocks[0] = get32(e + kLunCapacityLow);
        blocks[1] = get32(e + kLunCapacityHigh);
        return 0;
    });
}

int32_t api_get_lun_number(ApiHandle lun, uint8_t* number) {
    return dispatch(lun, kFamErraltHalvane, kKnownFamilies, [&](int32_t) {
        uint8_t luns[kLunBufferSize];
        const uint8_t* e;
        if (corvaneLunEntry(lun, luns, &e) != 0) return -1;
        *number = e[kLunNumber];
        return 0;
    });
}

}  // namespace vk
