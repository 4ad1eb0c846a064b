// Load-time checks of a Drovan adapter's description: its numbers, its
// devices' ids, and how its drives are used by its arrays, singles and
// spares.
#include <cerrno>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "emu/common/faults.h"
#include "emu/common/field_reads.h"
#include "emu/common/json_fields.h"
#include "emu/ubo/drovan_internal.h"

namespace drovanemu {

using emucommon::at;
using emucommon::checkNumbers;
using emucommon::FieldKind;
using emucommon::NumberField;

namespace {

constexpr int64_t kByte = 0xFF, kWord16 = 0xFFFF, kWord32 = UINT32_MAX;

// Every number field of a Drovan adapter, read as every family reads a
// number (a whole number, or one written as text): a value that is no
// number (true included), or one beyond what the field holds, is reported
// when the scenario is loaded, rather than wrapped or taken as nothing by
// the request that reads it. The counts an adapter wears down (devices due
// to fail, faults that fire so often or after so many) are held to their
// ranges as well.
constexpr NumberField kAdapterNumbers[] =
    {
        {"unique_id", 0, kWord32},    {"reserved_start", 0, kByte},
        {"reserved_end", 0, kWord32}, {"reserved_end_short", 0, kByte},
        {"task_step", 0, kWord32},  // blocks a second of the tasks it starts
};
constexpr NumberField kPciNumbers[] = {
    {"bus", 0, kByte},      {"device", 0, kWord16},     {"function", 0, 7},         {"slot", 0, 31},
    {"vendor", 0, kWord16}, {"sub_vendor", 0, kWord16}, {"sub_device", 0, kWord16},
};
constexpr NumberField kLimitNumbers[] = {
    {"channels", 0, kByte},       {"devices_per_array", 0, kByte}, {"global_spares", 0, kByte},
    {"logical_drives", 0, kByte}, {"spanned", 0, kByte},           {"spares_per_array", 0, kByte},
};
constexpr NumberField kChannelNumbers[] = {{"ports", 0, kByte}, {"speed", 0, kWord32}};
constexpr NumberField kDeviceNumbers[] = {
    {"id", 0, kWord16},           {"lun", 0, kWord16},      {"capacity", 0, kWord32},
    {"rate", 0, kWord32},         {"max_rate", 0, kWord32}, {"width", 0, kByte},
    {"fail_after", 0, INT32_MAX},
};
constexpr NumberField kSafteNumbers[] = {
    {"fans", 0, kByte}, {"power_supplies", 0, kByte}, {"slots", 0, kByte}, {"sensors", 0, kByte}};
constexpr NumberField kArrayNumbers[] = {
    {"unique_id", 0, kWord32},  {"stripe", 0, INT32_MAX},
    {"slot", 0, 0xDF},  // its path byte is 0x20 + slot
    {"for", 0, INT32_MAX},      {"priority_code", 0, kByte},
    {"status", 0, kWord16},     {"sub_status", 0, kWord16},
    {"verify_flags", 0, kByte},  // the byte of the last verify command
    {"init_mode", 0, kByte},     // the byte of the last initialise command
};
constexpr NumberField kMemberNumbers[] = {
    {"channel", 0, kWord16}, {"id", 0, kWord16}, {"blocks", 0, kWord32}, {"start", 0, kWord32}};
constexpr NumberField kTaskNumbers[] = {
    {"total", 0, kWord32},         {"done", 0, kWord32},
    {"interval_ms", 0, INT32_MAX}, {"priority", 0, kByte},
    {"step", 0, kWord32},          {"last_ms", 0, INT64_MAX},  // the emulated time it last moved on
};
constexpr NumberField kEventNumbers[] = {
    {"code", 0, kByte}, {"lba", 0, kWord32}, {"qualifier", 0, kByte},     {"status", 0, kByte},
    {"key", 0, kByte},  {"ascq", 0, kByte},  {"path_length", 0, kWord16}, {"for", 0, INT32_MAX},
};
constexpr NumberField kFaultNumbers[] = {
    {"opcode", 0, kByte}, {"count", 0, INT64_MAX}, {"skip", 0, INT64_MAX}, {"status", 0, kWord16},
    {"key", 0, kByte},    {"asc", 0, kByte},       {"ascq", 0, kByte},
};

// The other fields of the description, each of the kind its request reads:
// a text (without a NUL, which would end it in the page), a switch (true or
// false; a number is taken as its truth), a list of byte values, or a text
// of hexadecimal digit pairs.
void texts(const Json& obj, const std::string& w, std::initializer_list<const char*> keys) {
    for (const char* k : keys) emucommon::textWithoutNul(obj, k, w);
}

void switches(const Json& obj, const std::string& w, std::initializer_list<const char*> keys) {
    for (const char* k : keys) {
        // Read as a word: any whole number stands for its truth.
        const Json* v = emucommon::fieldValue(obj, k, w, FieldKind::Word, "expected true or false");
        int64_t n = 0;
        if (v != nullptr && !v->is_boolean() && !emucommon::wholeNumber(*v, n))
            emucommon::fail(at(w, k), "expected true or false");
    }
}

// A list of at most `most` numbers from lo to hi.
void numberList(const Json& obj, const char* key, const std::string& w, size_t most, int64_t lo,
                int64_t hi) {
    const Json& list = emucommon::arrayOrEmpty(obj, key, w);
    const std::string wl = at(w, key);
    if (list.size() > most)
        emucommon::fail(wl,
                        std::to_string(list.size()) + " values; at most " + std::to_string(most));
    for (size_t i = 0; i < list.size(); ++i) emucommon::integer(list[i], at(wl, i), lo, hi);
}

void byteList(const Json& obj, const char* key, const std::string& w, size_t most) {
    numberList(obj, key, w, most, 0, kByte);
}

// "expected one of a, b, c"
std::string oneOfText(std::initializer_list<const char*> names) {
    std::string known;
    for (const char* n : names) known += std::string(known.empty() ? "" : ", ") + n;
    return "expected one of " + known;
}

bool named(const Json& v, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (v.is_string() && v == n) return true;
    return false;
}

void oneOf(const Json& obj, const char* key, const std::string& w,
           std::initializer_list<const char*> names) {
    const std::string expected = oneOfText(names);
    const Json* v = emucommon::fieldValue(obj, key, w, FieldKind::Text, expected.c_str());
    if (v != nullptr && !named(*v, names)) emucommon::fail(at(w, key), expected);
}

// An object of the description, or an entry of one of its lists.
void object(const Json& v, const std::string& w) {
    if (!v.is_object()) emucommon::fail(w, "expected an object");
}

void part(const Json& obj, const char* key, const std::string& w) {
    emucommon::objectOrEmpty(obj, key, w);
}

// A text of known names or a number from 0 to hi.
void nameOrNumber(const Json& obj, const char* key, const std::string& w,
                  std::initializer_list<const char*> names, int64_t hi) {
    const std::string expected = oneOfText(names);
    const Json* v = emucommon::fieldValue(obj, key, w, FieldKind::Text, expected.c_str());
    if (v == nullptr) return;
    if (int64_t n = 0; v->is_string() && !emucommon::wholeNumber(*v, n)) {
        if (!named(*v, names)) emucommon::fail(at(w, key), expected);
        return;
    }
    emucommon::integer(*v, at(w, key), 0, hi);
}

const Json& partOf(const Json& obj, const char* key);

// The largest path below the adapter's (00 01) that the 48-byte path field
// holds.
constexpr size_t kPathBelowAdapter = 46;

void checkDeviceFields(const Json& device, const std::string& wd) {
    object(device, wd);
    texts(device, wd, {"vendor", "model", "revision", "serial", "fru"});
    nameOrNumber(device, "type", wd, {"disk", "tape", "enclosure", "cdrom"}, 31);
    switches(device, wd, {"pfa", "pfa_supported", "cache_off", "mbr"});
    // What the controller was told of the drive: blocked, failed (true,
    // kept until the description is edited).
    for (const char* k : {"blocked", "failed"}) emucommon::flag(device, k, wd, false);
    const Json* nr = emucommon::member(device, "not_ready");
    if (nr != nullptr && (!nr->is_array() || nr->size() != 2))
        emucommon::fail(at(wd, "not_ready"), "expected [key, asc]");
    byteList(device, "not_ready", wd, 2);
    emucommon::hexText(device, "metadata", wd);
    emucommon::hexText(device, "sector0", wd);
    const Json* safte = emucommon::fieldValue(device, "safte", wd, emucommon::FieldKind::Flag,
                                              "expected an object or false");
    if (safte == nullptr || safte->is_boolean()) return;
    const std::string ws = at(wd, "safte");
    if (!safte->is_object()) emucommon::fail(ws, "expected an object or false");
    switches(*safte, ws, {"celsius"});
    for (const char* k : {"slot_ids", "temperatures", "slot_status"})
        byteList(*safte, k, ws, kByte);
    // What the library wrote to the processor: the last slot status page (its
    // bytes), and each slot's identify request (true: on).
    emucommon::hexText(*safte, "written_slot_status", ws);
    const Json& identify = emucommon::objectOrEmpty(*safte, "identify", ws);
    for (auto it = identify.begin(); it != identify.end(); ++it)
        emucommon::flag(identify, it.key().c_str(), at(ws, "identify"), false);
}

void checkArrayFields(const Json& array, const std::string& wa) {
    object(array, wa);
    oneOf(array, "raid", wa, {"raid0", "raid1", "raid10", "single", "spare"});
    texts(array, wa, {"name", "os_device"});
    emucommon::flag(array, "blocked", wa, false);  // its I/O held (true)
    emucommon::hexText(array, "metadata", wa);
    const Json& members = emucommon::arrayOrEmpty(array, "members", wa);
    for (size_t m = 0; m < members.size(); ++m) {
        const std::string wm = at(at(wa, "members"), m);
        object(members[m], wm);
        nameOrNumber(members[m], "state", wm, {"ok", "failed", "missing", "rebuilding"}, kWord16);
    }
    if (array.contains("path")) {
        const Json* p = &array["path"];
        const Json* r = emucommon::member(array, "raid");
        if (r == nullptr || (*r != "single" && *r != "spare") || !p->is_array() ||
            p->size() > kPathBelowAdapter)
            emucommon::fail(at(wa, "path"), "at most 46 bytes, of a single drive or spare");
        byteList(array, "path", wa, kPathBelowAdapter);
    }
    part(array, "task", wa);
    const Json& task = partOf(array, "task");
    // A task's kind is its name, or the function code the page carries.
    nameOrNumber(task, "kind", at(wa, "task"), {"verify", "rebuild", "init"}, kByte);
    numberList(task, "rebuild", at(wa, "task"), 4, 0, kWord16);
}

void checkEventFields(const Json& event, const std::string& we) {
    object(event, we);
    byteList(event, "path", we, kPathBelowAdapter);
    byteList(event, "sense", we, 32);
}

void checkFaultFields(const Json& fault, const std::string& wf) {
    object(fault, wf);
    oneOf(fault, "type", wf, {"open", "ioctl", "status", "quiet"});
    emucommon::errnoField(fault, "errno", wf, EIO);
    byteList(fault, "sense", wf, 48);
}

// The controller counts its logical drives (arrays and single drives) in a
// byte of its function page, and its spares, global or per array, so: a
// list of more is none an adapter holds, refused before anything is built
// from it.
constexpr size_t kMostLogicalDrives = 255, kMostSpares = 255;

void checkArrayCount(const Json& adapter, const std::string& where) {
    const Json* list = emucommon::member(adapter, "arrays");
    if (list == nullptr || !list->is_array()) return;
    size_t logical = 0, spares = 0;
    for (const Json& e : *list) {
        const Json* r = e.is_object() ? emucommon::member(e, "raid") : nullptr;
        if (r != nullptr && *r == "spare")
            ++spares;
        else
            ++logical;
    }
    const std::string w = at(where, "arrays");
    if (logical > kMostLogicalDrives)
        emucommon::fail(w, std::to_string(logical) +
                               " arrays and single drives; an adapter holds at most " +
                               std::to_string(kMostLogicalDrives));
    if (spares > kMostSpares)
        emucommon::fail(w, std::to_string(spares) + " spares; an adapter holds at most " +
                               std::to_string(kMostSpares));
}

void checkAdapterFields(const Json& adapter, const std::string& where) {
    checkArrayCount(adapter, where);
    emucommon::integer(adapter, "host", where, 0, 0, 1 << 20);
    emucommon::integer(adapter, "major", where, 240, 1, 4095);
    texts(adapter, where, {"driver", "proc_text", "version"});
    switches(adapter, where, {"quick_init", "simple_volumes", "drive_write_cache", "ddf_coercion"});
    part(adapter, "pci", where);
    part(adapter, "limits", where);
    numberList(adapter, "raid_levels", where, kByte, 0, kByte);
    const Json& chans = emucommon::arrayOrEmpty(adapter, "channels", where);
    for (size_t c = 0; c < chans.size(); ++c) {
        const std::string wc = at(at(where, "channels"), c);
        object(chans[c], wc);
        oneOf(chans[c], "type", wc, {"sata", "scsi"});
        const Json& devices = emucommon::arrayOrEmpty(chans[c], "devices", wc);
        for (size_t d = 0; d < devices.size(); ++d)
            checkDeviceFields(devices[d], at(at(wc, "devices"), d));
    }
    const Json& arrays = emucommon::arrayOrEmpty(adapter, "arrays", where);
    for (size_t i = 0; i < arrays.size(); ++i)
        checkArrayFields(arrays[i], at(at(where, "arrays"), i));
    const Json& events = emucommon::arrayOrEmpty(adapter, "events", where);
    for (size_t i = 0; i < events.size(); ++i)
        checkEventFields(events[i], at(at(where, "events"), i));
    const Json& faults = emucommon::arrayOrEmpty(adapter, "faults", where);
    for (size_t i = 0; i < faults.size(); ++i)
        checkFaultFields(faults[i], at(at(where, "faults"), i));
}

// A part of an adapter's description whose numbers are checked; another
// kind of value there (the "safte" flag of a device, say) holds none.
const Json& partOf(const Json& obj, const char* key) {
    static const Json none = Json::object();
    const Json* v = emucommon::member(obj, key);
    return v != nullptr ? *v : none;
}

// A device answers at its id, and an array's member names its drive by its
// channel and id: the requests find a device or a member's drive by the id
// alone, so one without it is refused rather than taken as some id.
int64_t idOf(const Json& obj, const std::string& w) {
    if (emucommon::member(obj, "id") == nullptr) emucommon::fail(at(w, "id"), "missing");
    return emucommon::integer(obj, "id", w, 0, 0, kWord16);
}

void checkDevices(const Json& channel, const std::string& wc) {
    const Json& devices = emucommon::arrayOrEmpty(channel, "devices", wc);
    std::set<int64_t> ids;  // a device answers at its id: one device to an id
    for (size_t d = 0; d < devices.size(); ++d) {
        const std::string wd = at(at(wc, "devices"), d);
        const Json& device = devices[d];
        checkNumbers(device, wd, kDeviceNumbers);
        const Json& safte = partOf(device, "safte");
        checkNumbers(safte, at(wd, "safte"), kSafteNumbers);
        // The lock and the speaker are switches: true and false stand for them.
        for (const char* k : {"door_lock", "speaker"})
            if (const Json* v = safte.is_object() ? emucommon::fieldValue(safte, k, at(wd, "safte"),
                                                                          FieldKind::Number,
                                                                          "expected an integer")
                                                  : nullptr;
                v != nullptr && !v->is_boolean())
                emucommon::integer(*v, at(at(wd, "safte"), k), 0, kByte);
        const int64_t id = idOf(device, wd);
        if (!ids.insert(id).second)
            emucommon::fail(at(wd, "id"), "id " + std::to_string(id) + " used twice");
    }
}

void checkArray(const Json& array, const std::string& wa) {
    checkNumbers(array, wa, kArrayNumbers);
    const Json& members = emucommon::arrayOrEmpty(array, "members", wa);
    for (size_t m = 0; m < members.size(); ++m) {
        checkNumbers(members[m], at(at(wa, "members"), m), kMemberNumbers);
        idOf(members[m], at(at(wa, "members"), m));
    }
    const Json& task = partOf(array, "task");
    const std::string wt = at(wa, "task");
    checkNumbers(task, wt, kTaskNumbers);
    // A task is done at its total.
    if (task.is_object() && emucommon::member(task, "total"))
        emucommon::integer(task, "done", wt, 0, 0, emucommon::numberOr(task, "total", 0));
}

// Whether an array's member has left its drive: a missing member holds no
// part of it (a failed one still does: the array lists it there).
bool leftTheDrive(const Json& member) {
    const Json* s = member.is_object() ? emucommon::member(member, "state") : nullptr;
    if (s == nullptr) return false;
    if (s->is_string()) return *s == "missing";
    int64_t n = 0;
    return emucommon::wholeNumber(*s, n) && n == kRecordMissing;
}

}  // namespace

void checkAdapterNumbers(const Json& adapter, const std::string& where) {
    checkAdapterFields(adapter, where);
    checkNumbers(adapter, where, kAdapterNumbers);
    checkNumbers(partOf(adapter, "pci"), at(where, "pci"), kPciNumbers);
    checkNumbers(partOf(adapter, "limits"), at(where, "limits"), kLimitNumbers);
    const Json& chans = emucommon::arrayOrEmpty(adapter, "channels", where);
    for (size_t c = 0; c < chans.size(); ++c) {
        const std::string wc = at(at(where, "channels"), c);
        checkNumbers(chans[c], wc, kChannelNumbers);
        checkDevices(chans[c], wc);
    }
    const Json& arrays = emucommon::arrayOrEmpty(adapter, "arrays", where);
    for (size_t i = 0; i < arrays.size(); ++i) checkArray(arrays[i], at(at(where, "arrays"), i));
    const Json& events = emucommon::arrayOrEmpty(adapter, "events", where);
    for (size_t i = 0; i < events.size(); ++i)
        checkNumbers(events[i], at(at(where, "events"), i), kEventNumbers);
    const Json& faults = emucommon::arrayOrEmpty(adapter, "faults", where);
    for (size_t i = 0; i < faults.size(); ++i) {
        const std::string w = at(at(where, "faults"), i);
        checkNumbers(faults[i], w, kFaultNumbers);
        emucommon::checkThread(faults[i], w);
    }
}

// A drive carries one metadata image, of the one array or spare it belongs
// to, and the controller's configuration lists it once: no drive serves two
// entries of "arrays", nor two members of one (a mirror's halves on one
// drive would be no mirror), whatever regions they would take.
void checkDriveUse(const Json& a) {
    const Json& list = valueOf(a, "arrays", noList());
    std::map<std::pair<int64_t, int64_t>, size_t> holder;  // by channel and id
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& ms = valueOf(list[i], "members", noList());
        if (!ms.is_array()) continue;
        for (size_t m = 0; m < ms.size(); ++m) {
            if (leftTheDrive(ms[m])) continue;
            const int64_t channel = num(ms[m], "channel", 0), id = num(ms[m], "id", -1);
            const auto [at, fresh] = holder.emplace(std::make_pair(channel, id), i);
            if (!fresh)
                throw std::runtime_error(
                    "arrays[" + std::to_string(i) + "].members[" + std::to_string(m) +
                    "]: device " + std::to_string(id) + " on channel " + std::to_string(channel) +
                    " is already used by arrays[" + std::to_string(at->second) + "]");
        }
    }
}

}  // namespace drovanemu
