// The Drovan controller's pages, device lists, metadata images and INQUIRY
// data, derived from the adapter's description.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "emu/common/json_fields.h"
#include "emu/ubo/drovan_internal.h"

namespace drovanemu {

// Builds the byte images a controller emulation answers with, all read from a JSON adapter
// description: 2048-byte entry lists and function pages, per-channel device lists, per-array task
// pages, 228-byte member metadata images, INQUIRY data and sector zero. A path is a 16-bit length
// word followed by up to 48 bytes; channelPath, devicePath and logicalPath build them, and
// decodePath turns a received path back into a Target. Entries in adapter["arrays"] reach drives
// in adapter["channels"][c]["devices"] through their members' channel and id, and a missing slot
// or unique id defaults from the entry's index. keepArrayImage and recordMemberState store
// metadata hex back into the description, and arrayMetadata and deviceMetadata prefer a stored
// image over building one.
const Bytes kAdapterPath = {0x00, 0x01};

namespace {

// Every page and list built here has this size and starts zero-filled, so any field left unwritten
// reads as 0.
constexpr size_t kPageSize = 2048;
// An entry list keeps a 16-bit count at byte 0 and its 108-byte entries from byte 4; 4 + 18 * 108
// = 1948 bytes, which fits the 2048-byte page.
constexpr size_t kEntrySize = 108, kListFirst = 4, kMaxEntries = 18;
// Device definitions are 24 bytes each from byte 4; 4 + 85 * 24 = 2044 is the most that fits in
// 2048, since 86 would need 2068.
constexpr size_t kDefSize = 24, kMaxDefs = 85;
// Metadata images are this size; their four 20-byte member records start at 92 and end at 172.
constexpr size_t kLayoutMetaSize = 228;
// The unique id reported for a spare that serves no particular array.
constexpr uint32_t kGlobalSpareId = 0xFFFFFFFF;
// The PCI identity of an adapter whose description names none.
constexpr uint32_t kPciVendor = 0x1DB7, kPciDevice = 0x0120, kPciSubDevice = 0x0121;

// Points at entry i of a list page; callers keep i below kMaxEntries so the entry stays inside the
// page.
uint8_t* entry(Bytes& list, size_t i) {
    return list.data() + kListFirst + kEntrySize * i;
}

}  // namespace

// A missing or null type counts as a disk (0), a whole number passes through unchecked, and
// unknown text throws, which aborts whichever page or answer is being built.
int peripheralType(const Json& device) {
    const Json* t = device.contains("type") ? &device["type"] : nullptr;
    if (!t || t->is_null()) return 0;
    if (int64_t n = 0; emucommon::wholeNumber(*t, n)) return static_cast<int>(n);
    const std::string s = t->get<std::string>();
    if (s == "disk") return 0;
    if (s == "tape") return 1;
    if (s == "enclosure") return 3;
    if (s == "cdrom") return 5;
    throw std::runtime_error("type: unknown device type " + s);
}

// Unlike peripheralType, a missing kind or unrecognised text gives kTaskOther instead of throwing.
int taskKind(const Json& task) {
    if (int64_t n = 0; task.contains("kind") && emucommon::wholeNumber(task["kind"], n))
        return static_cast<int>(n);
    const std::string k = str(task, "kind", "other");
    return k == "verify"    ? kTaskVerify
           : k == "rebuild" ? kTaskRebuild
           : k == "init"    ? kTaskInit
                            : kTaskOther;
}

namespace {

// Missing or null is 0 ("ok"), the four names map to 0 through 3, and other text throws; the
// result becomes a member record's first word.
int memberState(const Json& member) {
    const Json* s = member.contains("state") ? &member["state"] : nullptr;
    if (!s || s->is_null()) return 0;
    if (int64_t n = 0; emucommon::wholeNumber(*s, n)) return static_cast<int>(n);
    const std::string t = s->get<std::string>();
    if (t == "ok") return 0;
    if (t == "failed") return 1;
    if (t == "missing") return 2;
    if (t == "rebuilding") return 3;
    throw std::runtime_error("state: unknown member state " + t);
}

// Pads the whole field first and then copies at most width bytes, so text is cut to fit and no
// terminator is written; "DISK" in a 16-byte field becomes DISK followed by 12 spaces.
void putText(uint8_t* p, const std::string& s, size_t width, char pad) {
    std::memset(p, pad, width);
    std::memcpy(p, s.data(), std::min(width, s.size()));
}

}  // namespace

// Booleans read as 1 or 0, which flag depends on; non-objects, missing keys and null give def;
// text or fractions throw with the key's name.
int64_t num(const Json& obj, const char* key, int64_t def) {
    if (!obj.is_object() || !obj.contains(key) || obj[key].is_null()) return def;
    const Json& v = obj[key];
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    int64_t n = 0;
    if (emucommon::wholeNumber(v, n)) return n;
    throw std::runtime_error(std::string(key) + ": not a whole number");
}

// Missing, null or non-object gives def; any present value that is not text throws rather than
// being converted.
std::string str(const Json& obj, const char* key, const std::string& def) {
    if (!obj.is_object() || !obj.contains(key) || obj[key].is_null()) return def;
    if (!obj[key].is_string()) throw std::runtime_error(std::string(key) + ": not a text");
    return obj[key].get<std::string>();
}

// Any nonzero number counts as true, so 2 reads as true and 0 as false.
bool flag(const Json& obj, const char* key, bool def) {
    return num(obj, key, def ? 1 : 0) != 0;
}

// Returns either a reference into obj or def itself, so def must outlive the caller's use; noList
// and noObject exist for this.
const Json& valueOf(const Json& obj, const char* key, const Json& def) {
    if (!obj.is_object()) {
        (void)obj.value(key, def);  // throws, as value() does on what is no object
        return def;
    }
    auto it = obj.find(key);
    return it != obj.end() ? *it : def;
}

// Anything that is not a whole number becomes 0, and numbers are cut to 8 bits, so 300 becomes 44.
uint8_t byteOf(const Json& v) {
    int64_t n = 0;
    return emucommon::wholeNumber(v, n) ? static_cast<uint8_t>(n) : 0;
}

// A function-local static, so valueOf can hand back a reference that stays valid after the call;
// noObject below works the same way.
const Json& noList() {
    static const Json empty = Json::array();
    return empty;
}

const Json& noObject() {
    static const Json empty = Json::object();
    return empty;
}

// Reads two characters per byte and drops an odd trailing one, so "0a1" gives {0x0a}; a pair that
// stoi cannot parse as hex throws.
Bytes fromHex(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Writes two lower-case digits per byte, the inverse of fromHex: {0xAB, 0x01} gives "ab01".
std::string toHex(const uint8_t* p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// r points at a path record: a length word, then path bytes from offset 4, with the length capped
// at 48. The path {0} is the root, and every other recognised path starts with the adapter's two
// bytes. A following lone 0 means events. Channel c's byte repeated c + 1 times is a channel, and
// one more byte gives a device id. A byte at or above kLogicalBase is a logical slot, and one more
// byte gives a member. For example, kChannelBase + 1 has width 2, so length 4 is Channel 1 and
// length 5 is Device 1 with id b[4]. Anything else returns a default Target.
Target decodePath(const uint8_t* r) {
    Target t;
    const size_t n = std::min<size_t>(le16(r), 48);
    const uint8_t* b = r + 4;
    // The comma expression sets the kind and then returns the Target.
    if (n == 1 && b[0] == 0) return t.kind = Target::Root, t;
    if (n < 2 || b[0] != kAdapterPath[0] || b[1] != kAdapterPath[1]) return t;
    if (n == 2) return t.kind = Target::Adapter, t;
    const uint8_t head = b[2];
    if (n == 3 && head == 0) return t.kind = Target::Events, t;
    if (head >= kChannelBase && head < kLogicalBase) {
        // Channel c's own path is c + 1 bytes of 0x10 + c (see channelPath).
        const size_t width = static_cast<size_t>(head - kChannelBase) + 1;
        // A path shorter than the channel's repeated bytes is rejected before they are read.
        if (n < 2 + width) return t;
        for (size_t i = 0; i < width; ++i)
            if (b[2 + i] != head) return t;
        t.channel = head - kChannelBase;
        if (n == 2 + width) return t.kind = Target::Channel, t;
        if (n == 3 + width) return t.kind = Target::Device, t.id = b[2 + width], t;
    } else if (head >= kLogicalBase) {
        t.slot = head - kLogicalBase;
        if (n == 3) return t.kind = Target::Logical, t;
        if (n == 4) return t.kind = Target::Member, t.member = b[3], t;
    }
    return t;
}

// An entry's own "path" array overrides the device path, and each element goes through byteOf, so
// non-numbers become 0.
Bytes standalonePath(const Json& array, int channel, int id) {
    auto p = array.find("path");
    if (p == array.end() || !p->is_array()) return devicePath(channel, id);
    Bytes out;
    for (const Json& b : *p) out.push_back(byteOf(b));
    return out;
}

// The library takes a channel's number from the byte of the adapter's path
// that follows the channel's whole path. The adapter path carries the
// numbers 0, 1, 2 ... from its byte 3 on, and channel c's path is c + 1
// bytes long, so that byte is c.
Bytes channelPath(int channel) {
    return Bytes(static_cast<size_t>(channel) + 1, static_cast<uint8_t>(kChannelBase + channel));
}

// Channel 0 and id 5 give two bytes: kChannelBase followed by 5.
Bytes devicePath(int channel, int id) {
    Bytes p = channelPath(channel);
    p.push_back(static_cast<uint8_t>(id));
    return p;
}
// A single byte kLogicalBase + slot, cut to 8 bits for slots past the byte range.
Bytes logicalPath(int slot) {
    return {static_cast<uint8_t>(kLogicalBase + slot)};
}

// Clears the full 52-byte record (4 bytes of header and 48 path bytes). The length word holds the
// true size even when only 48 bytes are copied, and decodePath caps the length the same way.
void writePath(uint8_t* r, const Bytes& bytes) {
    std::memset(r, 0, 52);
    put16(r, static_cast<uint32_t>(bytes.size()));
    if (!bytes.empty()) std::memcpy(r + 4, bytes.data(), std::min<size_t>(bytes.size(), 48));
}

// A missing "raid" counts as raid0, and unrecognised text gives Other, which controllerList skips.
Raid raidOf(const Json& array) {
    const std::string r = str(array, "raid", "raid0");
    if (r == "raid0") return Raid::Raid0;
    if (r == "raid1") return Raid::Raid1;
    if (r == "raid10") return Raid::Raid10;
    if (r == "single") return Raid::Single;
    if (r == "spare") return Raid::Spare;
    return Raid::Other;
}

// The code written to a list entry's byte 60; Other and any unlisted kind give 0.
uint8_t deviceKind(Raid r) {
    switch (r) {
        case Raid::Raid0:
            return 2;
        case Raid::Raid1:
            return 3;
        case Raid::Raid10:
            return 4;
        case Raid::Single:
            return 1;
        case Raid::Spare:
            return 7;
        default:
            return 0;
    }
}

// Searches the channel's devices in order, and the first matching "id" wins. A device without an
// id reads as -1, so looking up id -1 finds it.
const Json* findDevice(const Json& adapter, int channel, int id) {
    if (!adapter.contains("channels")) return nullptr;
    const Json& chans = adapter["channels"];
    if (channel < 0 || static_cast<size_t>(channel) >= chans.size()) return nullptr;
    if (!chans[channel].contains("devices")) return nullptr;
    for (const Json& d : chans[channel]["devices"])
        if (num(d, "id", -1) == id) return &d;
    return nullptr;
}

// Only these kinds get logical paths, slots and derived array ids; Single and Spare entries are
// listed as standalone drives.
bool isArrayKind(Raid r) {
    return r == Raid::Raid0 || r == Raid::Raid1 || r == Raid::Raid10;
}

// An explicit unique_id wins. Otherwise the id is kFirstArrayId plus the entry's index, found by
// address, so array must be a reference into adapter["arrays"] or the result is 0. The third entry
// without an id gets kFirstArrayId + 2.
int64_t arrayUniqueId(const Json& adapter, const Json& array) {
    if (array.contains("unique_id")) return num(array, "unique_id", 0);
    if (adapter.contains("arrays")) {
        const Json& list = adapter["arrays"];
        for (size_t i = 0; i < list.size(); ++i)
            if (&list[i] == &array) return kFirstArrayId + static_cast<int64_t>(i);
    }
    return 0;
}

// Reuses the const search and casts its result, which points into the caller's mutable adapter.
Json* findDevice(Json& adapter, int channel, int id) {
    return const_cast<Json*>(findDevice(static_cast<const Json&>(adapter), channel, id));
}

// The slot defaults to the entry's index in adapter["arrays"]; callers pass an index into that
// list.
int slotOf(const Json& adapter, size_t index) {
    return static_cast<int>(num(adapter["arrays"][index], "slot", static_cast<int64_t>(index)));
}

// Only array kinds can match, so spares and single drives never occupy a slot; returns null when
// no entry has the slot.
Json* arrayAtSlot(Json& adapter, int slot) {
    if (!adapter.contains("arrays")) return nullptr;
    Json& arrays = adapter["arrays"];
    for (size_t i = 0; i < arrays.size(); ++i) {
        const Raid r = raidOf(arrays[i]);
        if (isArrayKind(r) && slotOf(adapter, i) == slot) return &arrays[i];
    }
    return nullptr;
}

// Looks through entries of every kind, spares and singles included, and returns the first whose
// member sits on channel/id. *member is written only on a match.
std::optional<size_t> arrayOfDevice(const Json& adapter, int channel, int id, int* member) {
    if (!adapter.contains("arrays")) return std::nullopt;
    const Json& arrays = adapter["arrays"];
    for (size_t i = 0; i < arrays.size(); ++i) {
        if (!arrays[i].contains("members")) continue;
        const Json& ms = arrays[i]["members"];
        for (size_t m = 0; m < ms.size(); ++m) {
            if (num(ms[m], "channel", 0) == channel && num(ms[m], "id", -1) == id) {
                if (member) *member = static_cast<int>(m);
                return i;
            }
        }
    }
    return std::nullopt;
}

namespace {

// A member's own "blocks" wins over the whole device's capacity; a member whose device is absent
// counts 0.
uint32_t memberBlocks(const Json& adapter, const Json& m) {
    if (m.contains("blocks")) return static_cast<uint32_t>(num(m, "blocks", 0));
    const Json* d = findDevice(adapter, static_cast<int>(num(m, "channel", 0)),
                               static_cast<int>(num(m, "id", -1)));
    return d ? static_cast<uint32_t>(num(*d, "capacity", 0)) : 0;
}

// Entries without "members" read as this empty array, so callers can test empty() instead of
// checking the key.
const Json& members(const Json& array) {
    static const Json empty = Json::array();
    return array.contains("members") ? array["members"] : empty;
}

}  // namespace

// The size comes from the first member alone. For raid0 it is one member's blocks times the count,
// for raid10 twice one member whatever the count, and for other kinds one member. Three 1000-block
// raid0 members give 3000, four raid10 members give 2000, and raid1 gives 1000.
uint32_t arrayBlocksOf(const Json& adapter, const Json& array) {
    const Json& ms = members(array);
    const uint32_t one = ms.empty() ? 0 : memberBlocks(adapter, ms[0]);
    switch (raidOf(array)) {
        case Raid::Raid0:
            return one * static_cast<uint32_t>(ms.size());
        case Raid::Raid10:
            return one * 2;
        default:
            return one;
    }
}

// At the root, lists the controller at path {0} and then the adapter. Otherwise, lists the adapter
// followed by one entry per channel, the arrays, and the standalone drives, stopping at
// kMaxEntries. The count at byte 0 is written last, once n is known.
Bytes controllerList(const Json& adapter, bool atRoot) {
    Bytes list(kPageSize, 0);
    size_t n = 0;
    uint8_t* e = entry(list, n++);
    writePath(e + 4, atRoot ? Bytes{0} : kAdapterPath);
    put32(e + 56, static_cast<uint32_t>(num(adapter, "unique_id", 0x1234)));
    const int64_t reservedEnd = num(adapter, "reserved_end", 0);
    put32(e + 80, static_cast<uint32_t>(reservedEnd));
    e[67] = static_cast<uint8_t>(num(adapter, "reserved_end_short", 0));
    e[71] = static_cast<uint8_t>(num(adapter, "reserved_start", 0));
    if (atRoot) {
        e = entry(list, n++);
        put16(e, 2);
        writePath(e + 4, kAdapterPath);
        // Fills path bytes 3 to 47 with 0 to 44, past the length of 2, so the channel number the
        // library reads after channel c's path is c.
        for (int c = 0; 3 + c < 48; ++c) e[8 + 3 + c] = static_cast<uint8_t>(c);
        put16(list.data(), static_cast<uint32_t>(n));
        return list;
    }
    const Json& pci = valueOf(adapter, "pci", noObject());
    const Json& chans = valueOf(adapter, "channels", noList());
    for (size_t c = 0; c < chans.size() && n < kMaxEntries; ++c) {
        e = entry(list, n++);
        put16(e, 2);
        writePath(e + 4, channelPath(static_cast<int>(c)));
        put16(e + 72, static_cast<uint32_t>(num(pci, "vendor", kPciVendor)));
        put16(e + 74, static_cast<uint32_t>(num(pci, "device", kPciDevice)));
        e[76] = static_cast<uint8_t>(num(pci, "function", 0));
        e[78] = static_cast<uint8_t>(num(pci, "bus", 2));
        e[79] = static_cast<uint8_t>(num(pci, "slot", 4));
        put16(e + 82, static_cast<uint32_t>(num(pci, "sub_vendor", kPciVendor)));
        put16(e + 84, static_cast<uint32_t>(num(pci, "sub_device", kPciSubDevice)));
        // The channel type defaults to sata. A sata channel stores its port count at +81 and +88
        // and 7 at +86; any other type stores a speed at +100 and 1 at +86.
        const bool sata = str(chans[c], "type", "sata") == "sata";
        const int64_t ports = num(chans[c], "ports", 4);
        put16(e + 86, sata ? 7 : 1);
        if (sata) {
            e[81] = static_cast<uint8_t>(ports);
            put32(e + 88, static_cast<uint32_t>(ports));
        } else {
            put32(e + 100, static_cast<uint32_t>(num(chans[c], "speed", 5)));
        }
    }
    const Json& arrays = valueOf(adapter, "arrays", noList());
    // Arrays first, then single drives and spares, each in description order.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < arrays.size() && n < kMaxEntries; ++i) {
            const Json& a = arrays[i];
            const Raid r = raidOf(a);
            const bool isArray = isArrayKind(r);
            // Skips unknown kinds, entries belonging to the other pass, and entries with no
            // members, because the first member locates the drive.
            if (r == Raid::Other || isArray != (pass == 0) || members(a).empty()) continue;
            const Json& m0 = members(a)[0];
            const int ch = static_cast<int>(num(m0, "channel", 0));
            const int id = static_cast<int>(num(m0, "id", 0));
            e = entry(list, n++);
            put16(e, 1);
            // Array kinds take the logical path of their slot; singles and spares take their own
            // path or their first member's device path.
            writePath(e + 4, isArray ? logicalPath(slotOf(adapter, i)) : standalonePath(a, ch, id));
            uint32_t uid =
                static_cast<uint32_t>(isArray ? arrayUniqueId(adapter, a) : num(a, "unique_id", 0));
            // A spare without a unique_id reports the id of the array named by an in-range "for"
            // index, else kGlobalSpareId; "for": 0 pointing at an entry without its own id gives
            // kFirstArrayId.
            if (r == Raid::Spare && !a.contains("unique_id")) {
                uid = kGlobalSpareId;
                if (a.contains("for")) {
                    const size_t f = static_cast<size_t>(num(a, "for", 0));
                    if (f < arrays.size())
                        uid = static_cast<uint32_t>(arrayUniqueId(adapter, arrays[f]));
                }
            }
            put32(e + 56, uid);
            e[60] = deviceKind(r);
            put16(e + 64, static_cast<uint32_t>(num(a, "status", 0)));
            put16(e + 66, static_cast<uint32_t>(num(a, "sub_status", 0)));
            const Json* dev = findDevice(adapter, ch, id);
            // Array entries report their derived size; standalone drives report their device's
            // capacity, or 0 when the device is not described.
            put32(e + 84, isArray ? arrayBlocksOf(adapter, a)
                                  : static_cast<uint32_t>(dev ? num(*dev, "capacity", 0) : 0));
            put16(e + 90, static_cast<uint32_t>(ch));
            put16(e + 92, static_cast<uint32_t>(id));
        }
    }
    put16(list.data(), static_cast<uint32_t>(n));
    return list;
}

// Each listed RAID level sets one bit: 0 sets 1, 1 sets 2, 10 sets 0x20, and others set nothing,
// so the default list [0, 1, 10] gives 0x23. Limits fall back to defaults, and the channel limit
// defaults to the number of described channels.
Bytes controllerFunctionPage(const Json& adapter) {
    Bytes p(kPageSize, 0);
    uint32_t levels = 0;
    for (const Json& l : adapter.value("raid_levels", Json::array({0, 1, 10}))) {
        int64_t v = -1;
        emucommon::wholeNumber(l, v);
        levels |= v == 0 ? 1u : v == 1 ? 2u : v == 10 ? 0x20u : 0u;
    }
    put32(p.data() + 4, levels);
    const Json& lim = valueOf(adapter, "limits", noObject());
    p[8] = static_cast<uint8_t>(num(lim, "logical_drives", 8));
    p[22] = flag(adapter, "quick_init", true) ? 1 : 0;
    p[29] = static_cast<uint8_t>(num(lim, "spares_per_array", 2));
    p[30] = static_cast<uint8_t>(num(lim, "global_spares", 4));
    p[31] = static_cast<uint8_t>(num(lim, "devices_per_array", 4));
    p[46] = static_cast<uint8_t>(
        num(lim, "channels", static_cast<int64_t>(valueOf(adapter, "channels", noList()).size())));
    p[53] = static_cast<uint8_t>(num(lim, "spanned", 0));
    p[63] = flag(adapter, "simple_volumes", true) ? 1 : 0;
    p[64] = flag(adapter, "drive_write_cache", true) ? 1 : 0;
    p[65] = flag(adapter, "ddf_coercion", false) ? 1 : 0;
    return p;
}

// An out-of-range channel yields an empty list with count 0. Byte 22 combines 1 for the first
// member of a Single entry, 2 for pfa and 4 for cache_off, so a single drive with pfa set gets 3.
// At most kMaxDefs devices are listed.
Bytes physicalDeviceList(const Json& adapter, int channel) {
    Bytes p(kPageSize, 0);
    const Json& chans = valueOf(adapter, "channels", noList());
    if (channel < 0 || static_cast<size_t>(channel) >= chans.size()) return p;
    const Json& devs = valueOf(chans[channel], "devices", noList());
    size_t n = 0;
    for (const Json& d : devs) {
        if (n == kMaxDefs) break;
        uint8_t* def = p.data() + 4 + kDefSize * n++;
        const int id = static_cast<int>(num(d, "id", 0));
        put16(def, static_cast<uint32_t>(id));
        put16(def + 2, static_cast<uint32_t>(num(d, "lun", 0)));
        put32(def + 4, static_cast<uint32_t>(num(d, "capacity", 0)));
        put16(def + 8, static_cast<uint32_t>(peripheralType(d)));
        def[10] = flag(d, "pfa_supported", true) ? 0x04 : 0;
        put32(def + 12, static_cast<uint32_t>(num(d, "max_rate", 1500)));
        put32(def + 16, static_cast<uint32_t>(num(d, "rate", 1500)));
        def[21] = static_cast<uint8_t>(num(d, "width", 0));
        // Every device scans all entries, so a drive named by any Single entry is flagged,
        // whatever its position in the list.
        bool single = false;
        for (const Json& a : valueOf(adapter, "arrays", noList()))
            if (raidOf(a) == Raid::Single && !members(a).empty() &&
                num(members(a)[0], "channel", 0) == channel && num(members(a)[0], "id", -1) == id)
                single = true;
        def[22] = static_cast<uint8_t>((single ? 1 : 0) | (flag(d, "pfa", false) ? 2 : 0) |
                                       (flag(d, "cache_off", false) ? 4 : 0));
    }
    put16(p.data(), static_cast<uint32_t>(n));
    return p;
}

// An entry without a task, or with a null task, gets an all-zero page. Otherwise the page holds
// kind at 0, priority at 1, total at 4 and done at 8, plus up to four 16-bit rebuild marks from
// byte 20.
Bytes deviceFunctionPage(const Json& array) {
    Bytes p(kPageSize, 0);
    if (!array.contains("task") || array["task"].is_null()) return p;
    const Json& t = array["task"];
    p[0] = static_cast<uint8_t>(taskKind(t));
    p[1] = static_cast<uint8_t>(num(t, "priority", 0));
    put32(p.data() + 4, static_cast<uint32_t>(num(t, "total", 0)));
    put32(p.data() + 8, static_cast<uint32_t>(num(t, "done", 0)));
    // value() returns a copy. Marks past the fourth are ignored, and non-numeric marks leave their
    // slot 0.
    const Json marks = t.value("rebuild", Json::array());
    for (size_t i = 0; i < marks.size() && i < 4; ++i)
        if (int64_t n = 0; emucommon::wholeNumber(marks[i], n))
            put16(p.data() + 20 + 2 * i, static_cast<uint32_t>(n));
    return p;
}

namespace {

// The array a spare entry serves: by "for" (an index) or by unique id.
const Json* servedArray(const Json& adapter, const Json& spare) {
    // A "for" index takes precedence, and an out-of-range index means the spare serves nothing. A
    // unique_id match only considers non-spare entries that carry their own id or are array kinds
    // with a derived one, so a Single without a unique_id is never matched.
    const Json& list = adapter["arrays"];
    if (spare.contains("for")) {
        const size_t f = static_cast<size_t>(num(spare, "for", 0));
        return f < list.size() ? &list[f] : nullptr;
    }
    if (!spare.contains("unique_id")) return nullptr;
    for (const Json& a : list)
        if (raidOf(a) != Raid::Spare && (a.contains("unique_id") || isArrayKind(raidOf(a))) &&
            arrayUniqueId(adapter, a) == num(spare, "unique_id", 0))
            return &a;
    return nullptr;
}

// The spares that serve the array; the first one's entry.
int sparesServing(const Json& adapter, const Json& array, const Json** first = nullptr) {
    // Counts spare entries whose served entry is this exact object, compared by address, so array
    // must be a reference into adapter["arrays"]; *first is set only by the first match.
    int n = 0;
    if (!adapter.contains("arrays")) return 0;
    for (const Json& e : adapter["arrays"]) {
        if (raidOf(e) != Raid::Spare || servedArray(adapter, e) != &array) continue;
        if (n++ == 0 && first) *first = &e;
    }
    return n;
}

// A spare described in a member record: the whole drive.
void describeSpare(const Json& adapter, const Json& spare, uint8_t* rec) {
    // A spare with no members describes channel 0, id 0. The record gets the drive's capacity at
    // +4 and +12, then channel and id, with state 0 from the memset.
    const Json& m = members(spare).empty() ? Json::object() : members(spare)[0];
    const int channel = static_cast<int>(num(m, "channel", 0)),
              id = static_cast<int>(num(m, "id", 0));
    const Json* d = findDevice(adapter, channel, id);
    const uint32_t capacity = static_cast<uint32_t>(d ? num(*d, "capacity", 0) : 0);
    std::memset(rec, 0, 20);
    put32(rec + 4, capacity);
    put32(rec + 12, capacity);
    put16(rec + 16, static_cast<uint32_t>(channel));
    put16(rec + 18, static_cast<uint32_t>(id));
}

// A spare's own image: the served array's with the spare flag and the spare
// in the record after the members, or the global spare's.
Bytes spareMetadata(const Json& adapter, const Json& spare, int channel, int id) {
    // A spare of an array takes that array's image with member index k equal to its member count,
    // meaning the record after the members. That record is refilled with this spare, overwriting
    // the array's first spare that arrayMetadata put there. A spare serving nothing gets a minimal
    // image with kGlobalSpareId and the drive's capacity. When an array has four members there is
    // no record left for the spare.
    const Json* d = findDevice(adapter, channel, id);
    const uint32_t capacity = static_cast<uint32_t>(d ? num(*d, "capacity", 0) : 0);
    Bytes m;
    size_t k = 0;
    if (const Json* served = servedArray(adapter, spare)) {
        k = members(*served).size();
        m = arrayMetadata(adapter, *served, static_cast<int>(k));
    } else {
        m.assign(kLayoutMetaSize, 0);
        std::memcpy(m.data(), "TELMORA ARRAY", 13);
        m[16] = m[17] = 1;
        std::memcpy(m.data() + 20, "GlobalSpare", 11);
        put32(m.data() + 36, kGlobalSpareId);
        put32(m.data() + 44, capacity);
    }
    m[18] = 1;
    if (k < 4) describeSpare(adapter, spare, m.data() + 92 + 20 * k);
    return m;
}

}  // namespace

// A stored image wins: it is resized to 228 bytes, and only the member index and the spare flag
// are refreshed. Otherwise the image is built with a 13-byte text header, the name in up to 16
// bytes at 20, the id at 36, the size at 44, the member index and count at 60 and 62, and the
// stripe at 70 and 84. It also holds the spare count at 74, the priority at 75, a mirror flag at
// 86, up to four member records from 92, and the first spare's record after them.
Bytes arrayMetadata(const Json& adapter, const Json& array, int memberIndex) {
    if (array.contains("metadata")) {
        Bytes m = fromHex(array["metadata"].get<std::string>());
        m.resize(kLayoutMetaSize, 0);
        put16(m.data() + 60, static_cast<uint32_t>(memberIndex));
        // The controller marks an array that has its spare, whoever wrote
        // the image.
        if (sparesServing(adapter, array) > 0) m[18] = 1;
        return m;
    }
    Bytes m(kLayoutMetaSize, 0);
    std::memcpy(m.data(), "TELMORA ARRAY", 13);
    m[16] = 1;
    m[17] = 1;
    const Raid r = raidOf(array);
    m[18] = r == Raid::Spare ? 1 : 0;
    const std::string name = str(array, "name");
    std::memcpy(m.data() + 20, name.data(), std::min<size_t>(16, name.size()));
    put32(m.data() + 36, static_cast<uint32_t>(arrayUniqueId(adapter, array)));
    put32(m.data() + 44, arrayBlocksOf(adapter, array));
    put16(m.data() + 60, static_cast<uint32_t>(memberIndex));
    const Json& ms = members(array);
    put16(m.data() + 62, static_cast<uint32_t>(ms.size()));
    const Json* spare = nullptr;
    m[74] = static_cast<uint8_t>(sparesServing(adapter, array, &spare));
    if (spare) m[18] = 1;  // the controller marks an array that has its spare
    // The stored stripe is twice the "stripe" value, so the default of 64 gives 128.
    const uint32_t stripe = static_cast<uint32_t>(num(array, "stripe", 64)) * 2;
    put16(m.data() + 70, stripe);
    // A missing or null task, or one without a priority, gives 8.
    m[75] = static_cast<uint8_t>(num(array.value("task", Json::object()), "priority", 8));
    put16(m.data() + 84, stripe);
    put16(m.data() + 86, r == Raid::Raid1 || r == Raid::Raid10 ? 1 : 0);
    for (size_t i = 0; i < ms.size() && i < 4; ++i) {
        uint8_t* rec = m.data() + 92 + 20 * i;
        const int ch = static_cast<int>(num(ms[i], "channel", 0));
        const int id = static_cast<int>(num(ms[i], "id", 0));
        const Json* d = findDevice(adapter, ch, id);
        const uint32_t start = static_cast<uint32_t>(num(ms[i], "start", 0));
        put16(rec, static_cast<uint32_t>(memberState(ms[i])));
        put32(rec + 4, static_cast<uint32_t>(d ? num(*d, "capacity", 0) : 0));
        put32(rec + 8, start);
        // The last block is start + blocks - 1: a member starting at 100 with 1000 blocks ends at
        // 1099, and zero blocks at start 0 wraps to 0xFFFFFFFF.
        put32(rec + 12, start + memberBlocks(adapter, ms[i]) - 1);
        put16(rec + 16, static_cast<uint32_t>(ch));
        put16(rec + 18, static_cast<uint32_t>(id));
    }
    if (spare && ms.size() < 4) describeSpare(adapter, *spare, m.data() + 92 + 20 * ms.size());
    return m;
}

namespace {

// Offsets matching those arrayMetadata writes, used when editing stored images: id at 36, member
// count at 62, and four 20-byte records from 92.
constexpr size_t kImageArrayId = 36, kImageMemberCount = 62, kImageMembers = 92,
                 kImageMemberBytes = 20, kImageMemberRecords = 4;

// Sets the state of record `index` in the image `holder` keeps, when it
// keeps one that has that record.
void setRecordState(Json& holder, size_t index, uint16_t state) {
    // Does nothing when there is no stored hex string, when the image is shorter than 228 bytes,
    // or when the record is past four or past the image's own member count. Otherwise it rewrites
    // the hex in place.
    auto it = holder.find("metadata");
    if (it == holder.end() || !it->is_string()) return;
    Bytes m = fromHex(it->get<std::string>());
    if (m.size() < kLayoutMetaSize || index >= kImageMemberRecords ||
        index >= le16(m.data() + kImageMemberCount))
        return;
    put16(m.data() + kImageMembers + kImageMemberBytes * index, state);
    *it = toHex(m.data(), m.size());
}

}  // namespace

// Stores a 228-byte image written to a member drive as the array's metadata, which arrayMetadata
// then prefers. This happens only when the drive belongs to an array kind, the image's id at 36
// equals the array's id, and its member count is nonzero. image must hold at least 228 bytes.
bool keepArrayImage(Json& adapter, int channel, int id, const uint8_t* image) {
    int member = 0;
    const std::optional<size_t> i = arrayOfDevice(adapter, channel, id, &member);
    if (!i) return false;
    Json& array = adapter["arrays"][*i];
    if (!isArrayKind(raidOf(array))) return false;
    if (le32(image + kImageArrayId) != static_cast<uint32_t>(arrayUniqueId(adapter, array)) ||
        le16(image + kImageMemberCount) == 0)
        return false;
    array["metadata"] = toHex(image, kLayoutMetaSize);
    return true;
}

// Updates the state both in the array's stored image and in each member device's own image, so
// deviceMetadata, which prefers the device's image, agrees with arrayMetadata; holders without an
// image are left alone.
void recordMemberState(Json& adapter, Json& array, size_t index, uint16_t state) {
    setRecordState(array, index, state);
    for (const Json& m : members(array))
        if (Json* d = findDevice(adapter, static_cast<int>(num(m, "channel", 0)),
                                 static_cast<int>(num(m, "id", -1))))
            setRecordState(*d, index, state);
}

// A drive's own stored image comes first, then the image of the entry it belongs to (with its
// member position), and otherwise an all-zero image for an unassigned drive.
Bytes deviceMetadata(const Json& adapter, int channel, int id) {
    const Json* d = findDevice(adapter, channel, id);
    if (d && d->contains("metadata")) {
        Bytes m = fromHex((*d)["metadata"].get<std::string>());
        m.resize(kLayoutMetaSize, 0);
        return m;
    }
    int member = 0;
    if (auto a = arrayOfDevice(adapter, channel, id, &member)) {
        const Json& entry = adapter["arrays"][*a];
        if (raidOf(entry) == Raid::Spare) return spareMetadata(adapter, entry, channel, id);
        return arrayMetadata(adapter, entry, member);
    }
    return Bytes(kLayoutMetaSize, 0);
}

// True unless "safte" is literally false; a missing or non-boolean value counts as true.
bool speaksSafte(const Json& device) {
    return !(device.contains("safte") && device["safte"].is_boolean() &&
             !device["safte"].get<bool>());
}

// Built in at least 164 bytes and then resized to allocation, so a short allocation truncates and
// a longer one is zero-padded. Byte 4 holds 159, and 159 plus the 5 bytes through byte 4 gives
// 164. Text fields sit at 8, 16, 32, 36 and 114, and enclosures get a marker at 44.
Bytes inquiryData(const Json& device, size_t allocation) {
    Bytes r(std::max<size_t>(allocation, 164), 0);
    r[0] = static_cast<uint8_t>(peripheralType(device));
    r[4] = 159;
    putText(r.data() + 8, str(device, "vendor", "DROVAN"), 8, ' ');
    putText(r.data() + 16, str(device, "model", "DISK"), 16, ' ');
    putText(r.data() + 32, str(device, "revision", "1.00"), 4, ' ');
    putText(r.data() + 36, str(device, "serial", ""), 8, ' ');
    if (peripheralType(device) == 3 && speaksSafte(device)) std::memcpy(r.data() + 44, "SAF-TE", 6);
    putText(r.data() + 114, str(device, "fru", ""), 12, ' ');
    r.resize(allocation);
    return r;
}

// The same scheme in 36 bytes, since 31 + 5 = 36, with fixed vendor, model and revision text.
Bytes adapterInquiry(size_t allocation) {
    Bytes r(std::max<size_t>(allocation, 36), 0);
    r[0] = 3;
    r[4] = 31;
    putText(r.data() + 8, "DROVAN", 8, ' ');
    putText(r.data() + 16, "RAID CONTROLLER", 16, ' ');
    putText(r.data() + 32, "1.00", 4, ' ');
    r.resize(allocation);
    return r;
}

// Stored hex wins and is cut or zero-padded to 512 bytes. Otherwise the sector is all zero, and
// only with "mbr" does it gain a partition type byte at 450 and the two-byte signature at 510 and
// 511.
Bytes sectorZero(const Json& device) {
    if (device.contains("sector0")) {
        Bytes s = fromHex(device["sector0"].get<std::string>());
        s.resize(512, 0);
        return s;
    }
    Bytes s(512, 0);
    if (flag(device, "mbr", false)) {
        s[450] = 0x83;
        s[510] = 0x55;
        s[511] = 0xAA;
    }
    return s;
}

// Entries with an explicit "path" are matched first, compared with the bytes after the adapter's
// two bytes. An entry with path [x, y] matches a received path of length 4 ending in x, y, and
// yields a Device on its first member's channel and id. Anything unmatched falls back to the
// structural decodePath.
Target decodePath(const Json& adapter, const uint8_t* r) {
    const size_t n = std::min<size_t>(le16(r), 48);
    const uint8_t* b = r + 4;
    auto arrays = adapter.find("arrays");
    if (n >= 2 && b[0] == kAdapterPath[0] && b[1] == kAdapterPath[1] && arrays != adapter.end() &&
        arrays->is_array())
        for (const Json& a : *arrays) {
            if (!a.is_object() || !a.contains("path") || members(a).empty()) continue;
            const Json& m0 = members(a)[0];
            const int ch = static_cast<int>(num(m0, "channel", 0)),
                      id = static_cast<int>(num(m0, "id", 0));
            const Bytes p = standalonePath(a, ch, id);
            if (p.size() == n - 2 && std::equal(p.begin(), p.end(), b + 2)) {
                Target t;
                t.kind = Target::Device, t.channel = ch, t.id = id;
                return t;
            }
        }
    return decodePath(r);
}

}  // namespace drovanemu
