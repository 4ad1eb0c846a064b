// The Drovan command set at the byte level: one handler per operation code
// (and selector byte), as the controller's manual lists them. Handlers decode
// the request header and the data area by offset and change the adapter's
// description.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <set>
#include <stdexcept>
#include <utility>

#include "emu/common/faults.h"
#include "emu/ubo/drovan_internal.h"

namespace drovanemu {

// The names checkAdapter accepts for "driver". Each is compared exactly, and each appears once in
// upper case and once in lower case.
const char* const kDriverNames[10] = {"MOSKEV", "moskev",  "TRUNVEL", "trunvel", "PALDEX",
                                      "paldex", "DESKORN", "deskorn", "SINDRAC", "sindrac"};

// Appends a management-update event for the object at `path` to the end of the adapter's queue. If
// "events" is absent or is not a list, an empty list is made first. getEvents later hands the
// events to the library oldest first.
void postManagementEvent(Json& a, const Bytes& path, int code) {
    if (!a.contains("events") || !a["events"].is_array()) a["events"] = Json::array();
    a["events"].push_back(
        {{"path", path}, {"status", 0x80}, {"qualifier", 7}, {"key", 1}, {"code", code}});
}

namespace {

// Driver statuses and sense data.
constexpr uint16_t kGood = 0, kCheckCondition = 2;
constexpr uint8_t kIllegalRequest = 5, kNotReady = 2;
// The additional sense codes of refusals: an opcode no handler takes, a bad field (refuse's
// default), and a path that names no device.
constexpr uint8_t kInvalidOpcode = 0x20, kInvalidField = 0x24, kLunNotSupported = 0x25;
// Management-update events (status 0x80, qualifier 7, key 1) by code.
constexpr int kVerifyAborted = 1, kRecreateAborted = 14, kZeroAborted = 15, kRecreateStarted = 16,
              kVerifyStarted = 19, kZeroStarted = 25, kRescanCompleted = 40;
// The metadata image is 228 bytes and one event record is 88 bytes. One GET EVENTS returns at most
// 16 records, so its 1412-byte reply is 4 + 16 × 88.
constexpr size_t kMetaSize = 228, kEventRecord = 88, kEventsMax = 16;

// The state of one request: the description, the caller's buffer (header, then data area from
// kHeaderSize), its total length, the target its header path decodes to, and whether the
// description changed. handleCommand builds it only once length is at least kHeaderSize, so room()
// does not wrap.
struct Ctx {
    Json& a;
    uint8_t* buf;
    size_t len;
    Target t;
    bool changed = false;
    uint8_t* cdb() { return buf + hdr::kCdb; }
    uint8_t* data() { return buf + kHeaderSize; }
    size_t room() const { return len - kHeaderSize; }
    // Writes the driver status. For any status other than good, it also writes fixed-format sense
    // over the sense bytes handleCommand cleared: 0xF0, the key at byte 2, the ASC at 12 and the
    // ASCQ at 13.
    void status(uint16_t s, uint8_t key = 0, uint8_t asc = 0, uint8_t ascq = 0) {
        put16(buf + hdr::kStatus, s);
        if (s == kGood) return;
        uint8_t* sense = buf + hdr::kSense;
        sense[0] = 0xF0;
        sense[2] = key;
        sense[12] = asc;
        sense[13] = ascq;
    }
    // Replies longer than the data area are cut to it. A 64-byte page into 40 bytes of room gives
    // its first 40 bytes. Bytes past a shorter reply keep what the caller left there.
    void reply(const Bytes& b) { std::memcpy(data(), b.data(), std::min(room(), b.size())); }
    // The ioctl itself succeeds (0); the refusal travels in the status as check condition, illegal
    // request, with the given ASC.
    int refuse(uint8_t asc = kInvalidField) {
        status(kCheckCondition, kIllegalRequest, asc);
        return 0;
    }
};

// Sense bytes as a scenario gives them (a list of byte values), in place of
// the `room` bytes at `to`.
void putSense(uint8_t* to, size_t room, const Json& bytes) {
    // The region is cleared first, so bytes the scenario leaves out read as zero. Values past
    // `room` are dropped.
    std::memset(to, 0, room);
    if (!bytes.is_array()) return;
    for (size_t i = 0; i < bytes.size() && i < room; ++i) to[i] = byteOf(bytes[i]);
}

// handleCommand makes this list before any handler runs, so the reference stays good while a
// handler works on it.
Json& arrays(Json& a) {
    if (!a.contains("arrays") || !a["arrays"].is_array()) a["arrays"] = Json::array();
    return a["arrays"];
}

// Whether the adapter's list, as a command left it, would use a drive twice
// (checkDriveUse): the controller refuses such a command, and the command
// puts back the list it found.
bool refusedList(Json& a, Json&& before) {
    // checkDriveUse throws on a drive used twice. `before` is the list as the handler found it,
    // and it is moved back in whole.
    try {
        checkDriveUse(a);
        return false;
    } catch (const std::exception&) {
        a["arrays"] = std::move(before);
        return true;
    }
}

void postEvent(Ctx& c, const Bytes& path, int code) {
    postManagementEvent(c.a, path, code);
    c.changed = true;
}

// Keeps every remaining array at its logical-device path and with its id,
// and every spare with the array it serves, when an entry goes: all three
// follow from the entry's position until they are written down.
void pinSlots(Json& a) {
    Json& list = arrays(a);
    // Without pinning, erasing the first of three unpinned entries would hand the other two the
    // paths their new positions derive.
    for (size_t i = 0; i < list.size(); ++i)
        if (!list[i].contains("slot")) list[i]["slot"] = slotOf(a, i);
    for (Json& e : list) {
        // A spare's "for" is an index that an erase would shift. It is replaced by the served
        // array's unique id. A "for" past the list's end is dropped with no id put in its place.
        if (raidOf(e) != Raid::Spare || !e.contains("for") || e.contains("unique_id")) continue;
        const size_t f = static_cast<size_t>(num(e, "for", 0));
        if (f < list.size()) e["unique_id"] = arrayUniqueId(a, list[f]);
        e.erase("for");
    }
    for (Json& e : list)
        if (isArrayKind(raidOf(e)) && !e.contains("unique_id"))
            e["unique_id"] = arrayUniqueId(a, e);
}

// The lowest slot no array-kind entry holds; single drives and spares are not counted. With slots
// 0 and 2 taken it returns 1. The loop ends because the list holds finitely many slots.
int freeSlot(Json& a) {
    for (int s = 0;; ++s) {
        bool taken = false;
        for (size_t i = 0; i < arrays(a).size(); ++i) {
            const Raid r = raidOf(arrays(a)[i]);
            if (isArrayKind(r)) taken |= slotOf(a, i) == s;
        }
        if (!taken) return s;
    }
}

// The device a configuration path names: a device path, or a member of a
// logical device.
Json* deviceOf(Ctx& c, int* channel = nullptr, int* id = nullptr) {
    // For a member path, the drive is found through the member's channel and id in the array at
    // that slot. A slot with no array, or an index past the members, names nothing. Channel and id
    // are reported even when findDevice finds no device.
    int ch = c.t.channel, dev = c.t.id;
    if (c.t.kind == Target::Member) {
        Json* arr = arrayAtSlot(c.a, c.t.slot);
        if (!arr || !arr->contains("members") ||
            static_cast<size_t>(c.t.member) >= (*arr)["members"].size())
            return nullptr;
        const Json& m = (*arr)["members"][c.t.member];
        ch = static_cast<int>(num(m, "channel", 0));
        dev = static_cast<int>(num(m, "id", -1));
    } else if (c.t.kind != Target::Device) {
        return nullptr;
    }
    if (channel) *channel = ch;
    if (id) *id = dev;
    return findDevice(c.a, ch, dev);
}

Json* logical(Ctx& c) {
    return c.t.kind == Target::Logical ? arrayAtSlot(c.a, c.t.slot) : nullptr;
}

// --- Handlers ----------------------------------------------------------------

int testUnitReady(Ctx& c) {
    Json* d = deviceOf(c);
    if (!d) return c.refuse(kLunNotSupported);
    // The two listed values give the sense key and the ASC. A device without "not_ready" answers
    // good.
    if (d->contains("not_ready")) {
        const Json& nr = (*d)["not_ready"];
        c.status(kCheckCondition, byteOf(nr.at(0)), byteOf(nr.at(1)));
    }
    return 0;
}

int inquiry(Ctx& c) {
    // CDB byte 4 is the allocation length, so at most 255; the page builders are given it.
    const size_t alloc = c.cdb()[4];
    if (c.t.kind == Target::Adapter) {
        c.reply(adapterInquiry(alloc));
        return 0;
    }
    Json* d = deviceOf(c);
    if (!d) return c.refuse(kLunNotSupported);
    c.reply(inquiryData(*d, alloc));
    return 0;
}

void endTask(Ctx& c, Json& arr, bool aborted) {
    if (!arr.contains("task") || arr["task"].is_null()) return;
    // The page is built while the task still exists, so its first byte still tells the kind. A 1
    // posts verify-aborted, a 2 recreate-aborted, and any other value zero-aborted. Only an abort
    // posts an event, at the request's logical path.
    const Bytes page = deviceFunctionPage(arr);
    arr.erase("task");
    c.changed = true;
    if (!aborted) return;
    const int code = page[0] == 1 ? kVerifyAborted : page[0] == 2 ? kRecreateAborted : kZeroAborted;
    postEvent(c, logicalPath(c.t.slot), code);
}

int abortTask(Ctx& c) {
    Json* arr = logical(c);
    if (!arr) return c.refuse();
    endTask(c, *arr, true);
    return 0;
}

int readBlock(Ctx& c) {
    Json* d = deviceOf(c);
    if (!d) return c.refuse(kLunNotSupported);
    // The LBA is big-endian in CDB bytes 2–5. Only block 0 has content; every other block reads as
    // 512 zero bytes.
    const uint32_t lba =
        static_cast<uint32_t>(c.cdb()[2]) << 24 | c.cdb()[3] << 16 | c.cdb()[4] << 8 | c.cdb()[5];
    c.reply(lba == 0 ? sectorZero(*d) : Bytes(512, 0));
    return 0;
}

int writeBlock(Ctx& c) {
    Json* d = deviceOf(c);
    if (!d) return c.refuse(kLunNotSupported);
    const uint32_t lba =
        static_cast<uint32_t>(c.cdb()[2]) << 24 | c.cdb()[3] << 16 | c.cdb()[4] << 8 | c.cdb()[5];
    // Only a write to block 0 with a full 512 bytes of room is kept. Other writes succeed and
    // change nothing.
    if (lba == 0 && c.room() >= 512) {
        (*d)["sector0"] = toHex(c.data(), 512);
        c.changed = true;
    }
    return 0;
}

// SAF-TE: buffer 0 the configuration, 1 the status, 4 four bytes per slot.
int readBuffer(Ctx& c) {
    Json* d = deviceOf(c);
    // Only a device of peripheral type 3 that speaksSafte answers. Its counts default to 2 fans, 1
    // supply, 4 slots and 1 sensor.
    if (!d || peripheralType(*d) != 3 || !speaksSafte(*d)) return c.refuse(kLunNotSupported);
    const Json s = d->value("safte", Json::object());
    const int fans = static_cast<int>(num(s, "fans", 2)),
              ps = static_cast<int>(num(s, "power_supplies", 1)),
              slots = static_cast<int>(num(s, "slots", 4)),
              sensors = static_cast<int>(num(s, "sensors", 1));
    Bytes r;
    switch (c.cdb()[2]) {
        case 0:
            r.assign(64, 0);
            r[0] = static_cast<uint8_t>(fans);
            r[1] = static_cast<uint8_t>(ps);
            r[2] = static_cast<uint8_t>(slots);
            r[3] = static_cast<uint8_t>(num(s, "door_lock", 1));
            r[4] = static_cast<uint8_t>(sensors);
            r[5] = static_cast<uint8_t>(num(s, "speaker", 1));
            r[6] = flag(s, "celsius", false) ? 0x80 : 0;
            break;
        case 1: {
            // Buffer 1 holds a zero byte per fan and supply, then a slot id per slot (0xFF when
            // not listed), door lock, speaker, a temperature per sensor (70 when not listed), and
            // three zero bytes. With the defaults that is 3 + 4 + 2 + 1 + 3 = 13 bytes.
            r.assign(static_cast<size_t>(fans + ps), 0);
            const Json ids = s.value("slot_ids", Json::array());
            for (int i = 0; i < slots; ++i)
                r.push_back(static_cast<size_t>(i) < ids.size() ? byteOf(ids[i]) : 0xFF);
            r.push_back(0);  // door lock
            r.push_back(0);  // speaker
            const Json temps = s.value("temperatures", Json::array());
            for (int i = 0; i < sensors; ++i)
                r.push_back(static_cast<size_t>(i) < temps.size() ? byteOf(temps[i]) : 70);
            r.insert(r.end(), {0, 0, 0});
            break;
        }
        case 4: {
            const Json st = s.value("slot_status", Json::array());
            for (int i = 0; i < slots; ++i) {
                const uint8_t v = static_cast<size_t>(i) < st.size() ? byteOf(st[i]) : 0;
                // Each slot takes four bytes, its status in the last one.
                r.insert(r.end(), {0, 0, 0, v});
            }
            break;
        }
        default:
            return c.refuse();
    }
    c.reply(r);
    return 0;
}

int writeBuffer(Ctx& c) {
    Json* d = deviceOf(c);
    if (!d || peripheralType(*d) != 3 || !speaksSafte(*d)) return c.refuse(kLunNotSupported);
    // A device without "safte" gets an empty object here, so the fields below have somewhere to
    // go.
    Json& s = (*d)["safte"];
    if (s.is_null()) s = Json::object();
    const uint8_t* p = c.data();
    // Page 0x10 keeps the slot status page, as long as CDB byte 8 says but no longer than the
    // room. Page 0x12 records identify for slot p[1], on when p[2] is 4. Any other page is refused
    // and nothing is stored.
    if (p[0] == 0x10) {
        s["written_slot_status"] = toHex(p, std::min<size_t>(c.room(), c.cdb()[8]));
    } else if (p[0] == 0x12) {
        s["identify"][std::to_string(p[1])] = p[2] == 4;
    } else {
        return c.refuse();
    }
    c.changed = true;
    return 0;
}

// CDB byte 2 of 1 removes the single-drive entry on this drive; 0 adds one. Making a single that
// already exists, or removing one that does not, succeeds without a change. Any other byte changes
// nothing either way.
int configureSingle(Ctx& c) {
    int ch = 0, id = 0;
    Json* d = deviceOf(c, &ch, &id);
    if (!d) return c.refuse(kLunNotSupported);
    Json& list = arrays(c.a);
    for (size_t i = 0; i < list.size(); ++i) {
        if (raidOf(list[i]) != Raid::Single) continue;
        const Json& m = list[i]["members"][0];
        if (num(m, "channel", 0) == ch && num(m, "id", -1) == id) {
            if (c.cdb()[2] == 1) {
                // Slots are pinned before the erase, so the entries after it keep their paths and
                // ids.
                pinSlots(c.a);
                list.erase(i);
                c.changed = true;
            }
            return 0;
        }
    }
    if (c.cdb()[2] == 0) {
        Json before = list;
        list.push_back(
            {{"raid", "single"}, {"members", Json::array({{{"channel", ch}, {"id", id}}})}});
        // Refused when the drive already serves another entry, such as a member of an array. In
        // that case the list goes back as it was.
        if (refusedList(c.a, std::move(before))) return c.refuse();
        c.changed = true;
    }
    return 0;
}

int driveCache(Ctx& c) {
    // CDB byte 2 of 1 turns the cache on; any other value turns it off.
    const bool on = c.cdb()[2] == 1;
    std::vector<Json*> targets;
    if (Json* arr = logical(c)) {
        // A logical path sets every member's drive that is found; members whose drive is not found
        // are passed over. The request is refused only when no drive at all is found.
        for (const Json& m : arr->value("members", Json::array()))
            if (Json* d = findDevice(c.a, static_cast<int>(num(m, "channel", 0)),
                                     static_cast<int>(num(m, "id", -1))))
                targets.push_back(d);
    } else if (Json* d = deviceOf(c)) {
        targets.push_back(d);
    }
    if (targets.empty()) return c.refuse(kLunNotSupported);
    for (Json* d : targets) (*d)["cache_off"] = !on;
    c.changed = true;
    return 0;
}

int getEvents(Ctx& c) {
    if (c.t.kind != Target::Events) return c.refuse();
    // Count in the first two bytes, records of 88 bytes from offset 4. Events are taken from the
    // front and erased as they go. With 20 queued, one call returns 16 and the next returns the
    // other 4.
    Bytes list(1412, 0);
    size_t n = 0;
    if (c.a.contains("events") && c.a["events"].is_array()) {
        Json& evs = c.a["events"];
        while (n < kEventsMax && !evs.empty()) {
            const Json e = evs[0];
            evs.erase(0);
            c.changed = true;
            uint8_t* r = list.data() + 4 + kEventRecord * n++;
            // The path names the object below the adapter, as the library
            // appends it to the adapter's path.
            Bytes path;
            for (const Json& b : e.value("path", Json::array())) path.push_back(byteOf(b));
            if (e.contains("path_length")) {  // a forged length, for the library's checks
                writePath(r, path);
                // The length is written over the record's path length after the path bytes, so the
                // record carries the given length over the real path.
                put16(r, static_cast<uint32_t>(num(e, "path_length", 0)));
            } else {
                writePath(r, path);
            }
            r[52] = static_cast<uint8_t>(num(e, "status", 0x80));
            r[53] = static_cast<uint8_t>(num(e, "qualifier", 7));
            // Sense starts at record byte 56: key at 2, LBA big-endian at 3–6, code as ASC at 12,
            // ASCQ at 13. A given "sense" list replaces all 32 bytes.
            uint8_t* sense = r + 56;
            sense[0] = 0xF0;
            sense[2] = static_cast<uint8_t>(num(e, "key", 1));
            putBe32(sense + 3, static_cast<uint32_t>(num(e, "lba", 0)));
            sense[12] = static_cast<uint8_t>(num(e, "code", 0));
            sense[13] = static_cast<uint8_t>(num(e, "ascq", 0));
            if (e.contains("sense")) putSense(sense, 32, e["sense"]);
        }
    }
    put16(list.data(), static_cast<uint32_t>(n));
    c.reply(list);
    return 0;
}

// A new logical device from the metadata image the library sends; the reply
// names its path.
int defineLogical(Ctx& c) {
    // The image carries the member count at 62 and a mirror flag at 86. A count of 1 makes a
    // single. Otherwise no mirror gives raid0, a mirror with 4 members raid10, and any other
    // mirror raid1. So 2 mirrored members give raid1.
    if (!deviceOf(c) || c.room() < kMetaSize) return c.refuse(kLunNotSupported);
    const uint8_t* m = c.data();
    const int n = le16(m + 62);
    const bool mirrored = le16(m + 86) == 1;
    const char* raid = n == 1 ? "single" : !mirrored ? "raid0" : n == 4 ? "raid10" : "raid1";
    Json arr = {{"raid", raid},
                {"slot", freeSlot(c.a)},
                {"unique_id", le32(m + 36)},
                {"metadata", toHex(m, kMetaSize)},
                {"members", Json::array()}};
    // The zeroed 17th byte ends a 16-byte alias that has no NUL. A NUL first byte leaves the array
    // unnamed.
    char alias[17] = {};
    std::memcpy(alias, m + 20, 16);
    if (alias[0]) arr["name"] = alias;
    for (int i = 0; i < n && i < 4; ++i) {
        // Member records are 20 bytes from offset 92: first block at 8, last at 12, channel at 16,
        // id at 18. A first of 100 and a last of 199 give 100 blocks. At most four records are
        // read.
        const uint8_t* rec = m + 92 + 20 * i;
        arr["members"].push_back({{"channel", le16(rec + 16)},
                                  {"id", le16(rec + 18)},
                                  {"start", le32(rec + 8)},
                                  {"blocks", le32(rec + 12) - le32(rec + 8) + 1}});
    }
    // The snapshot is taken before pinning, so a refusal also puts back the unpinned list. The
    // slot comes from freeSlot, computed before the push.
    Json before = arrays(c.a);
    pinSlots(c.a);
    const int slot = static_cast<int>(num(arr, "slot", 0));
    arrays(c.a).push_back(arr);
    if (refusedList(c.a, std::move(before))) return c.refuse();
    c.changed = true;
    // The reply is the new logical device's path at the start of the otherwise cleared data area.
    std::memset(c.data(), 0, c.room());
    writePath(c.data(), logicalPath(slot));
    return 0;
}

int defineArray(Ctx& c) {
    Json* arr = logical(c);
    // 244 bytes hold the count at 0 and four 60-byte extents from offset 4.
    if (!arr || c.room() < 244) return c.refuse();
    const uint8_t* def = c.data();
    const int n = le16(def);
    if (n < 1 || n > 4) return c.refuse();
    Json ms = Json::array();
    for (int i = 0; i < n; ++i) {
        const uint8_t* ext = def + 4 + 60 * i;
        const Target t = decodePath(c.a, ext);
        // Each extent is a path, then its first block at 52 and its last at 56. One extent that
        // names no existing device refuses the whole request before anything changes.
        if (t.kind != Target::Device || !findDevice(c.a, t.channel, t.id)) return c.refuse();
        const uint32_t first = le32(ext + 52), last = le32(ext + 56);
        ms.push_back(
            {{"channel", t.channel}, {"id", t.id}, {"start", first}, {"blocks", last - first + 1}});
    }
    Json before = arrays(c.a);
    (*arr)["members"] = ms;
    if (refusedList(c.a, std::move(before))) return c.refuse();
    (*arr)["status"] = 0;
    c.changed = true;
    return 0;
}

int page(Ctx& c) {
    const uint8_t selector = c.cdb()[2];
    // Selector 0 gives the controller list (root or adapter) or an array's function page. Selector
    // 1 gives a channel's device list or an array's metadata. Selector 3 gives the controller
    // function page. Selector 0x0B turns a device path into its id.
    switch (selector) {
        case 0:
            if (c.t.kind == Target::Root || c.t.kind == Target::Adapter) {
                c.reply(controllerList(c.a, c.t.kind == Target::Root));
                return 0;
            }
            if (Json* arr = logical(c)) {
                c.reply(deviceFunctionPage(*arr));
                return 0;
            }
            return c.refuse();
        case 1:
            if (c.t.kind == Target::Channel) {
                c.reply(physicalDeviceList(c.a, c.t.channel));
                return 0;
            }
            if (Json* arr = logical(c)) {
                c.reply(arrayMetadata(c.a, *arr, 0));
                return 0;
            }
            return c.refuse();
        case 3:
            if (c.t.kind != Target::Adapter) return c.refuse();
            c.reply(controllerFunctionPage(c.a));
            return 0;
        case 0x0B: {
            if (c.t.kind != Target::Adapter || c.room() < 53) return c.refuse();
            const Target q = decodePath(c.a, c.data());
            if (q.kind != Target::Device || !findDevice(c.a, q.channel, q.id)) return c.refuse();
            // The id goes into the request's own data area, byte 52, just after the 52 bytes the
            // path takes; it is cut to a byte.
            c.data()[52] = static_cast<uint8_t>(q.id);
            return 0;
        }
        default:
            return c.refuse();
    }
}

int readDeviceMeta(Ctx& c) {
    int ch = 0, id = 0;
    if (!deviceOf(c, &ch, &id)) return c.refuse(kLunNotSupported);
    // The metadata is derived for the drive's channel and id, whether the path names the device or
    // an array member on it.
    c.reply(deviceMetadata(c.a, ch, id));
    return 0;
}

int writeMeta(Ctx& c) {
    int ch = 0, id = 0;
    Json* d = deviceOf(c, &ch, &id);
    if (!d || c.room() < kMetaSize) return c.refuse(kLunNotSupported);
    (*d)["metadata"] = toHex(c.data(), kMetaSize);
    // keepArrayImage is given the drive and the image once the drive's own copy is stored.
    keepArrayImage(c.a, ch, id, c.data());
    c.changed = true;
    return 0;
}

// Only a held block is written down: an unblock leaves the description as
// it was before the block.
void setBlocked(Ctx& c, Json& j) {
    // CDB byte 4 of 0 blocks. Any other value unblocks by erasing the field.
    if (c.cdb()[4] == 0)
        j["blocked"] = true;
    else
        j.erase("blocked");
    c.changed = true;
}

int blockIo(Ctx& c) {
    // A logical path sets the array's flag; a device or member path sets the drive's. The comma
    // expression returns 0 after the call.
    if (Json* arr = logical(c)) return setBlocked(c, *arr), 0;
    if (Json* d = deviceOf(c)) return setBlocked(c, *d), 0;
    return c.refuse();
}

int failDrive(Ctx& c) {
    int ch = 0, id = 0;
    if (!deviceOf(c, &ch, &id)) return c.refuse(kLunNotSupported);
    int member = 0;
    // A drive in an array fails as that array's member: the member becomes failed, the array
    // status becomes 2, and recordMemberState marks the member in the metadata. A drive in no
    // array is only flagged failed itself.
    if (auto i = arrayOfDevice(c.a, ch, id, &member)) {
        Json& arr = arrays(c.a)[*i];
        arr["members"][member]["state"] = "failed";
        arr["status"] = 2;
        recordMemberState(c.a, arr, static_cast<size_t>(member), kRecordFailed);
    } else if (Json* d = findDevice(c.a, ch, id)) {
        (*d)["failed"] = true;
    }
    c.changed = true;
    return 0;
}

int rescan(Ctx& c) {
    if (c.t.kind != Target::Adapter) return c.refuse();
    // Only the completion event is queued, at the adapter's own (empty) path; the description is
    // otherwise untouched.
    postEvent(c, {}, kRescanCompleted);
    return 0;
}

int reactivate(Ctx& c) {
    Json* arr = logical(c);
    if (!arr) return c.refuse();
    (*arr)["status"] = 0;
    c.changed = true;
    return 0;
}

int setPriority(Ctx& c) {
    Json* arr = logical(c);
    if (!arr || c.cdb()[1] != 0x19) return c.refuse();
    // The priority is big-endian in CDB bytes 7 and 8: 0x01 0x2C gives 300. It is kept on the
    // array, so the next startTask begins with it, and it is copied to a running task.
    const int code = c.cdb()[7] << 8 | c.cdb()[8];
    (*arr)["priority_code"] = code;
    if (arr->contains("task") && !(*arr)["task"].is_null()) (*arr)["task"]["priority"] = code;
    c.changed = true;
    return 0;
}

void startTask(Ctx& c, Json& arr, const char* kind, const Bytes& path, int event) {
    const uint32_t total = arrayBlocksOf(c.a, arr);
    // Any task already there is replaced. The new one starts at zero, out of arrayBlocksOf the
    // array.
    arr["task"] = {
        {"kind", kind}, {"total", total}, {"done", 0}, {"priority", num(arr, "priority_code", 0)}};
    // A step is set only when the adapter's task_step is above zero.
    if (const int64_t step = num(c.a, "task_step", 0); step > 0) arr["task"]["step"] = step;
    postEvent(c, path, event);
}

int service(Ctx& c) {
    // CDB byte 1 picks the service: 2 deletes the array at the logical path, 4 rebuilds a member,
    // 5 verifies the array.
    switch (c.cdb()[1]) {
        case 2: {
            Json* arr = logical(c);
            if (!arr) return c.refuse();
            pinSlots(c.a);
            Json& list = arrays(c.a);
            for (size_t i = 0; i < list.size(); ++i)
                if (&list[i] == arr) {
                    list.erase(i);
                    break;
                }
            c.changed = true;
            return 0;
        }
        case 4: {
            if (c.t.kind != Target::Member) return c.refuse();
            Json* arr = arrayAtSlot(c.a, c.t.slot);
            if (!arr ||
                static_cast<size_t>(c.t.member) >= arr->value("members", Json::array()).size())
                return c.refuse();
            (*arr)["members"][c.t.member]["state"] = "rebuilding";
            // The rebuild event names the member: the logical path with the member index appended.
            Bytes path = logicalPath(c.t.slot);
            path.push_back(static_cast<uint8_t>(c.t.member));
            startTask(c, *arr, "rebuild", path, kRecreateStarted);
            return 0;
        }
        case 5: {
            Json* arr = logical(c);
            if (!arr) return c.refuse();
            startTask(c, *arr, "verify", logicalPath(c.t.slot), kVerifyStarted);
            (*arr)["verify_flags"] = c.cdb()[2];
            return 0;
        }
        default:
            return c.refuse();
    }
}

int initialize(Ctx& c) {
    Json* arr = logical(c);
    if (!arr) return c.refuse();
    startTask(c, *arr, "init", logicalPath(c.t.slot), kZeroStarted);
    (*arr)["init_mode"] = c.cdb()[2];
    return 0;
}

int spare(Ctx& c) {
    // CDB byte 1 picks the sub-operation: 0 puts a drive in a member's place, 1 makes the named
    // drive a spare, 2 removes the spare on it. Any other value is refused.
    const uint8_t sub = c.cdb()[1];
    if (sub == 0) {  // replace a member by the drive the extent names
        if (c.t.kind != Target::Member || c.room() < 60) return c.refuse();
        Json* arr = arrayAtSlot(c.a, c.t.slot);
        const Target t = decodePath(c.a, c.data());
        if (!arr || t.kind != Target::Device || !findDevice(c.a, t.channel, t.id) ||
            static_cast<size_t>(c.t.member) >= arr->value("members", Json::array()).size())
            return c.refuse();
        const uint32_t first = le32(c.data() + 52), last = le32(c.data() + 56);
        // The drive stops being a spare once it stands in for the member.
        Json before = arrays(c.a);
        pinSlots(c.a);
        Json& list = arrays(c.a);
        // Any spare entry on the drive is erased, back to front, so an erase shifts only entries
        // already passed.
        for (size_t i = list.size(); i-- > 0;) {
            if (raidOf(list[i]) != Raid::Spare || list[i]["members"].empty()) continue;
            const Json& m = list[i]["members"][0];
            if (num(m, "channel", 0) == t.channel && num(m, "id", -1) == t.id) list.erase(i);
        }
        // The erases above move later entries, so the array is looked up again by its pinned slot.
        arr = arrayAtSlot(c.a, c.t.slot);
        (*arr)["members"][c.t.member] = {{"channel", t.channel},
                                         {"id", t.id},
                                         {"start", first},
                                         {"blocks", last - first + 1},
                                         {"state", "rebuilding"}};
        // The new member is marked rebuilding but no task is started here. A drive already used
        // elsewhere refuses the swap and puts the list back.
        if (refusedList(c.a, std::move(before))) return c.refuse();
        c.changed = true;
        return 0;
    }
    int ch = 0, id = 0;
    Json* d = deviceOf(c, &ch, &id);
    if (!d) return c.refuse(kLunNotSupported);
    Json& list = arrays(c.a);
    if (sub == 1) {
        if (c.room() < kMetaSize) return c.refuse();
        Json before = list;
        // The spare's unique id is read from offset 36 of the image. The drive keeps the image
        // only after the list is accepted.
        list.push_back({{"raid", "spare"},
                        {"unique_id", le32(c.data() + 36)},
                        {"members", Json::array({{{"channel", ch}, {"id", id}}})}});
        if (refusedList(c.a, std::move(before))) return c.refuse();
        (*d)["metadata"] = toHex(c.data(), kMetaSize);
        c.changed = true;
        return 0;
    }
    if (sub == 2) {
        for (size_t i = 0; i < list.size(); ++i) {
            if (raidOf(list[i]) != Raid::Spare) continue;
            // The first spare entry on the drive is erased. The request is refused when no spare
            // is on it.
            const Json& m = list[i]["members"][0];
            if (num(m, "channel", 0) == ch && num(m, "id", -1) == id) {
                pinSlots(c.a);
                list.erase(i);
                c.changed = true;
                return 0;
            }
        }
        return c.refuse();
    }
    return c.refuse();
}

// The operating system's name of a logical device: 16 bytes at offset 0,
// ended by 0xFF.
int diskInfo(Ctx& c) {
    Json* arr = logical(c);
    if (!arr) return c.refuse();
    Bytes r(32, 0);
    // The name fills at most 16 bytes and the rest of the 16 stay 0xFF: "sdb" gives three letters
    // and thirteen 0xFF bytes. Bytes 16–31 stay zero.
    std::memset(r.data(), 0xFF, 16);
    const std::string name = str(*arr, "os_device");
    std::memcpy(r.data(), name.data(), std::min<size_t>(16, name.size()));
    c.reply(r);
    return 0;
}

// A handler for one CDB opcode; the name is for reading only.
struct Handler {
    uint8_t opcode;
    const char* name;
    int (*fn)(Ctx&);
};

// handleCommand takes the first entry whose opcode matches the CDB's first byte, and each opcode
// appears once.
constexpr Handler kHandlers[] = {
    {0x00, "TEST UNIT READY", testUnitReady},
    {0x12, "INQUIRY", inquiry},
    {0x17, "ABORT TASK", abortTask},
    {0x28, "READ(10)", readBlock},
    {0x2A, "WRITE(10)", writeBlock},
    {0x3B, "WRITE BUFFER (SAF-TE)", writeBuffer},
    {0x3C, "READ BUFFER (SAF-TE)", readBuffer},
    {0x4A, "CONFIGURE SINGLE DRIVE", configureSingle},
    {0x4C, "DRIVE CACHE SETTINGS", driveCache},
    {0x4D, "GET EVENTS", getEvents},
    {0x55, "DEFINE LOGICAL DEVICE", defineLogical},
    {0x5A, "READ PAGE", page},
    {0x98, "READ DEVICE METADATA", readDeviceMeta},
    {0x99, "WRITE METADATA", writeMeta},
    {0xA0, "BLOCK/UNBLOCK I/O", blockIo},
    {0xA1, "FAIL DRIVE", failDrive},
    {0xA2, "RESCAN", rescan},
    {0xA3, "REACTIVATE ARRAY", reactivate},
    {0xA4, "SET PRIORITY", setPriority},
    {0xBB, "SERVICE (DELETE/RECREATE/VERIFY)", service},
    {0xBC, "DEFINE ARRAY", defineArray},
    {0xBD, "SPARE (CHANGE/CREATE/DELETE)", spare},
    {0xBF, "INITIALIZE ARRAY", initialize},
    {0xEE, "GET DISK INFO", diskInfo},
};

// The first fault of the adapter's list that fires here: of the open stage,
// or of a command with this opcode. Counted down in the description itself.
std::optional<Json> takeFault(Json& a, bool atOpen, uint8_t opcode, emucommon::FaultSpent& spent) {
    if (!a.contains("faults") || !a["faults"].is_array()) return std::nullopt;
    Json& faults = a["faults"];
    for (size_t i = 0; i < faults.size(); ++i) {
        Json& f = faults[i];
        // "open" faults fire only at open, and every other type (default "ioctl") only on
        // commands. A command fault without "opcode" matches every opcode.
        if ((str(f, "type", "ioctl") == "open") != atOpen) continue;
        if (!emucommon::threadMatches(f)) continue;
        if (!atOpen && f.contains("opcode") && num(f, "opcode", -1) != opcode) continue;
        // A fault still skipping counts down one and lets the search go on, so a later fault in
        // the list may fire on this request.
        if (num(f, "skip", 0) > 0) {
            f["skip"] = num(f, "skip", 0) - 1;
            spent.skip = true;
            continue;
        }
        const Json fired = f;
        // A fault with a count is erased when the count runs out, so a count of 2 fires twice and
        // a count of 0 or 1 fires once. One without a count fires every time. The copy returned is
        // taken before the count changes.
        if (f.contains("count")) {
            const int64_t left = num(f, "count", 0) - 1;
            spent.count = true;
            if (left <= 0)
                faults.erase(i);
            else
                f["count"] = left;
        }
        return fired;
    }
    return std::nullopt;
}

int errnoOf(const Json& f) {
    const Json* e = emucommon::member(f, "errno");
    // A fault without "errno" fails with EIO.
    return e != nullptr ? emucommon::errnoValue(*e, "errno") : EIO;
}

}  // namespace

int openFault(Json& adapter, emucommon::FaultSpent& spent) {
    // The opcode is not looked at for open faults, so 0 stands for none.
    const std::optional<Json> f = takeFault(adapter, true, 0, spent);
    return f ? errnoOf(*f) : 0;
}

std::string procHostText(const Json& adapter) {
    // A given proc_text is used whole. Otherwise, with no "version" and no "major", the text is
    // "Drovan RAID host adapter\nDriver version: 1.0.0\nMajor:240\n".
    if (adapter.contains("proc_text")) return str(adapter, "proc_text");
    return "Drovan RAID host adapter\nDriver version: " + str(adapter, "version", "1.0.0") +
           "\nMajor:" + std::to_string(num(adapter, "major", 240)) + "\n";
}

namespace {

// A spare names one drive of its adapter and, when it is dedicated by "for",
// an array of it: the controller keeps no spare without its drive.
void checkSpares(const Json& a) {
    const Json& list = a.value("arrays", Json::array());
    std::set<std::pair<int64_t, int64_t>> drives;  // by channel and id
    const Json& chans = a.value("channels", Json::array());
    for (size_t c = 0; c < chans.size(); ++c)
        for (const Json& d : chans[c].value("devices", Json::array()))
            drives.emplace(static_cast<int64_t>(c), num(d, "id", -1));
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& e = list[i];
        if (raidOf(e) != Raid::Spare) continue;
        const std::string where = "arrays[" + std::to_string(i) + "]";
        const Json& ms = e.value("members", Json::array());
        // A spare must have exactly one member, a device listed on the channel it names. A "for"
        // must give the index of a raid0, raid1 or raid10 entry.
        if (!ms.is_array() || ms.size() != 1)
            throw std::runtime_error(where + ".members: a spare names one drive");
        const int64_t channel = num(ms[0], "channel", 0), id = num(ms[0], "id", -1);
        if (!drives.count({channel, id}))
            throw std::runtime_error(where + ".members[0]: no device " + std::to_string(id) +
                                     " on channel " + std::to_string(channel));
        if (e.contains("for")) {
            const int64_t f = num(e, "for", 0);
            if (f < 0 || static_cast<uint64_t>(f) >= list.size() ||
                !isArrayKind(raidOf(list[static_cast<size_t>(f)])))
                throw std::runtime_error(where + ".for: entry " + std::to_string(f) +
                                         " is no array (raid0, raid1 or raid10)");
        }
    }
}

}  // namespace

void checkAdapter(const Json& a, const std::string& where) {
    try {
        // Load-time checks in order: the driver name (default moskev), a present host, each
        // channel's type, an inquiry page for each device, the spares, and then drive use. Any
        // exception is rethrown with `where` and a dot in front.
        const std::string driver = str(a, "driver", "moskev");
        bool known = false;
        for (const char* n : kDriverNames) known |= driver == n;
        if (!known) throw std::runtime_error("driver: not a Drovan driver name: " + driver);
        if (!a.contains("host")) throw std::runtime_error("host: required");
        num(a, "host", 0);
        num(a, "major", 240);
        for (const Json& ch : a.value("channels", Json::array())) {
            const std::string type = str(ch, "type", "sata");
            if (type != "sata" && type != "scsi")
                throw std::runtime_error("channels: type must be sata or scsi");
            for (const Json& d : ch.value("devices", Json::array())) {
                inquiryData(d, 36);
                num(d, "id", 0);
            }
        }
        checkSpares(a);
        checkDriveUse(a);
    } catch (const std::exception& e) {
        throw std::runtime_error(where + "." + e.what());
    }
}

int handleCommand(Json& adapter, uint8_t* buffer, size_t length, bool& changed, bool& skipped) {
    // A buffer shorter than the header, or whose constant byte is not 3, fails the ioctl with
    // EINVAL before anything is read or changed.
    if (length < kHeaderSize || buffer[hdr::kConstant] != 3) {
        errno = EINVAL;
        return -1;
    }
    Ctx c{adapter, buffer, length, decodePath(adapter, buffer + hdr::kPath)};
    const uint8_t opcode = buffer[hdr::kCdb];
    emucommon::FaultSpent spent;
    // The fault is taken before the opcode is matched, so a fault for an opcode no handler takes
    // still fires.
    std::optional<Json> fault = takeFault(adapter, false, opcode, spent);
    changed = changed || spent.count;
    skipped = skipped || spent.skip;
    // A quiet fault lets the command be carried out but drops the events it
    // posts: the adapter never reports the end of what it started.
    const bool quiet = fault && str(*fault, "type", "ioctl") == "quiet";
    if (fault && !quiet) {
        // An ioctl fault fails the call with its errno. It writes a status first only when the
        // fault gives one.
        if (str(*fault, "type", "ioctl") == "ioctl") {
            // The driver may have written a status before it failed the call.
            if (fault->contains("status"))
                c.status(static_cast<uint16_t>(num(*fault, "status", 0)),
                         static_cast<uint8_t>(num(*fault, "key", 0)),
                         static_cast<uint8_t>(num(*fault, "asc", 0)));
            errno = errnoOf(*fault);
            return -1;
        }
        // A status fault answers with its status (default check condition) and sense, and the
        // handler does not run.
        c.status(static_cast<uint16_t>(num(*fault, "status", kCheckCondition)),
                 static_cast<uint8_t>(num(*fault, "key", 0)),
                 static_cast<uint8_t>(num(*fault, "asc", 0)),
                 static_cast<uint8_t>(num(*fault, "ascq", 0)));
        // Sense bytes given whole replace the fixed-format ones.
        if (fault->contains("sense")) putSense(buffer + hdr::kSense, 48, (*fault)["sense"]);
        return 0;
    }
    // Good status and clear sense come first, so handlers write only what differs.
    put16(buffer + hdr::kStatus, kGood);
    std::memset(buffer + hdr::kSense, 0, 48);
    // The lists a handler may add to exist before it takes pointers into the
    // description: adding a member to an object moves its other members.
    const bool hadArrays = adapter.contains("arrays"), hadEvents = adapter.contains("events");
    if (!hadArrays) adapter["arrays"] = Json::array();
    if (!hadEvents) adapter["events"] = Json::array();
    // The queue's length before the handler, so a quiet fault drops exactly the events this
    // request added.
    const size_t eventsBefore = adapter["events"].size();
    int rc = -1;
    bool known = false;
    for (const Handler& h : kHandlers) {
        if (h.opcode != opcode) continue;
        known = true;
        try {
            rc = h.fn(c);
        } catch (const std::exception&) {
            // A handler that throws, for example on a short list, is answered as a refusal for an
            // invalid field.
            rc = c.refuse();
        }
        break;
    }
    if (!known) rc = c.refuse(kInvalidOpcode);
    if (quiet) {
        Json& events = adapter["events"];
        while (events.size() > eventsBefore) events.erase(events.size() - 1);
    }
    // Lists made only for the handler go again when still empty, so a request that adds nothing
    // leaves the description's shape unchanged.
    if (!hadArrays && adapter["arrays"].empty()) adapter.erase("arrays");
    if (!hadEvents && adapter["events"].empty()) adapter.erase("events");
    // ORed in, so a flag the caller already set stays set.
    changed = changed || c.changed;
    (void)kNotReady;
    return rc;
}

}  // namespace drovanemu
