// VM_Ioctl requests about the drives behind the adapter: the device walk,
// each device's information record (long form, or the short form of older
// firmware), capacity, the informational-exceptions (SMART) mode page, the
// defect lists, fingerprint, verify and zero jobs, kill and enable, and the
// device switch. Devices are the adapter's disks and its other SCSI
// devices (tapes, processors, enclosure managers) in bus, target, lun order.
#include <algorithm>
#include <string>
#include <vector>

#include "emu/ubo/fib.h"

namespace uboemu {

namespace {

// VM_Ioctl sub-commands.
enum : uint32_t {
    kNextDevice = 1,
    kDeviceInfoShort = 5,
    kCapacity = 6,
    kDeviceInfo = 11,
    kModeSense = 17,
    kModeSelect = 18,
    // A job request takes its drive from payload word 3 rather than the object word, and its kind
    // from word 0: 6 starts a zero job, any other value a verify job.
    kDeviceJob = 48,
    kDefectCounts = 65,
    kDefectPiece = 66,
    kSmartState = 67,
    kClearSmartErrors = 68,
    kSmartReport = 70,
    kKillEnable = 80,
    kFingerprint = 88,
    kDeviceSwitch = 96,
};
// Only kStatusOk lets deviceIoctl copy the edited payload back into the FIB.
constexpr uint32_t kStatusOk = 0, kDeviceStatusBad = 1;
// Every offset that serve applies to p is counted from this byte of the FIB data.
constexpr size_t kDevicePayload = 20;  // data offset of the payload

// Device information record offsets.
namespace dinfo {
// The short record ends with the sync offset at byte 107, so only the long form carries the four
// words from kVersion (108) on.
constexpr size_t kVendor = 0, kProduct = 8, kRevision = 24, kType = 36, kRemovable = 44,
                 kInquiry = 60, kFlags = 80, kBus = 92, kTarget = 96, kLun = 100, kXferFlags = 104,
                 kWide = 105, kSyncRate = 106, kSyncOffset = 107, kVersion = 108, kRate = 112,
                 kXferCode = 116, kInfoCode = 120;
constexpr size_t kLongBytes = 204, kShortBytes = 108;
// Bits of the 32-bit word at kFlags.
constexpr uint32_t kSmart = 1, kReady = 2;
}  // namespace dinfo

// One addressable device, rebuilt by devices() on each request; disk >= 0 picks a "disks" entry,
// otherwise other picks the "scsi_devices" entry, which is how docOf finds the writable copy.
struct Device {
    uint32_t bus = 0, target = 0, lun = 0;
    uint16_t cookie = 0;
    const Json* doc = nullptr;  // the scenario's entry
    int disk = -1;              // index into "disks", or -1
    size_t other = 0;           // index into "scsi_devices"
    std::string type = "disk";
};

uint32_t deviceNum(const Json& d, const char* key, uint32_t def) {
    return static_cast<uint32_t>(emucommon::numberOr(d, key, def));
}
// A missing key or a non-boolean value, even the string "true", yields the default.
bool deviceFlag(const Json& d, const char* key, bool def) {
    auto v = d.find(key);
    return v == d.end() || !v->is_boolean() ? def : v->get<bool>();
}
std::string deviceStr(const Json& d, const char* key, const std::string& def) {
    auto v = d.find(key);
    return v == d.end() || !v->is_string() ? def : v->get<std::string>();
}

// Disks are listed first, then each other device once per lun, so the stable sort below keeps a
// disk ahead of another device at the same address.
std::vector<Device> devices(const Json& a) {
    std::vector<Device> out;
    if (auto d = a.find("disks"); d != a.end() && d->is_array())
        for (size_t i = 0; i < d->size(); ++i) {
            const Json& j = (*d)[i];
            // The cookie stays 0 until every device is collected; other keeps 0 and type keeps
            // "disk".
            Device x{deviceNum(j, "bus", 0),
                     deviceNum(j, "target", 0),
                     deviceNum(j, "lun", 0),
                     0,
                     &j,
                     int(i)};
            out.push_back(x);
        }
    if (auto d = a.find("scsi_devices"); d != a.end() && d->is_array())
        for (size_t i = 0; i < d->size(); ++i) {
            const Json& j = (*d)[i];
            std::string type = deviceStr(j, "type", "processor");
            // An enclosure manager answers on every lun of its target.
            uint32_t luns = deviceNum(j, "luns", type == "enclosure_manager" ? 8 : 1);
            for (uint32_t l = 0; l < luns && l < 8; ++l) {
                Device x{deviceNum(j, "bus", 0),
                         deviceNum(j, "target", 0),
                         deviceNum(j, "lun", 0) + l,
                         0,
                         &j,
                         -1,
                         i,
                         type};
                out.push_back(x);
            }
        }
    // Target fills bits 0-3, lun bits 4-6 and bus bits 7 up, cut to 16 bits: bus 1, target 3, lun
    // 2 gives 128 + 32 + 3 = 163.
    for (Device& x : out) x.cookie = static_cast<uint16_t>((x.bus << 7) | (x.lun << 4) | x.target);
    std::stable_sort(out.begin(), out.end(), [](const Device& p, const Device& q) {
        return std::tie(p.bus, p.target, p.lun) < std::tie(q.bus, q.target, q.lun);
    });
    return out;
}

// A linear scan that returns the first match, so of two devices with one cookie the earlier one in
// sorted order wins.
const Device* findDevice(const std::vector<Device>& all, uint32_t cookie) {
    for (const Device& d : all)
        if (d.cookie == cookie) return &d;
    return nullptr;
}

// Space-pads and truncates to n bytes with no terminator: "QAZ" in 8 bytes is QAZ and five spaces.
void putText(uint8_t* p, const std::string& t, size_t n) {
    std::memset(p, ' ', n);
    std::memcpy(p, t.data(), std::min(t.size(), n));
}
// Writes the low `bytes` bytes, most significant first: 0x012345 in 3 bytes gives 01 23 45; getBe
// reads them back the same way.
void putBe(uint8_t* p, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * (bytes - 1 - i)));
}
uint32_t getBe(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
    return v;
}

// The mere presence of "not_ready", whatever its value, makes a device not ready, as does "killed"
// true or "ready" false.
bool ready(const Device& d) {
    return !d.doc->contains("not_ready") && !deviceFlag(*d.doc, "killed", false) &&
           deviceFlag(*d.doc, "ready", true);
}

uint8_t peripheralType(const Device& d) {
    if (d.type == "disk") return 0;
    if (d.type == "tape") return 1;
    if (d.type == "cdrom") return 5;
    return 3;  // processors, SAF-TE and enclosure managers
}

void deviceInfo(const Json& a, const Device& d, uint8_t* p, bool longForm) {
    // Clears the whole form first, so every byte not set below reads as zero.
    std::memset(p, 0, longForm ? dinfo::kLongBytes : dinfo::kShortBytes);
    const Json& j = *d.doc;
    putText(p + dinfo::kVendor, deviceStr(j, "vendor", "QAZ"), 8);
    putText(p + dinfo::kProduct, deviceStr(j, "model", d.type == "disk" ? "DISK" : "DEVICE"), 16);
    putText(p + dinfo::kRevision, deviceStr(j, "revision", "1.0"), 4);
    p[dinfo::kType] = peripheralType(d);
    if (deviceFlag(j, "removable", d.type == "tape" || d.type == "cdrom"))
        p[dinfo::kRemovable] = 0x80;
    // The identifier goes 8 bytes into the inquiry area.
    if (d.type == "enclosure_manager") std::memcpy(p + dinfo::kInquiry + 8, "PPCMGR", 6);
    if (d.type == "saf_te") std::memcpy(p + dinfo::kInquiry + 8, "SAF-TE", 6);
    uint32_t flags = ready(d) ? dinfo::kReady : 0;
    if (d.type == "disk" && deviceFlag(j, "smart", true)) flags |= dinfo::kSmart;
    wr32(p + dinfo::kFlags, flags);
    wr32(p + dinfo::kBus, d.bus);
    wr32(p + dinfo::kTarget, d.target);
    wr32(p + dinfo::kLun, d.lun);
    // With a sync rate of 0, the transfer flags and sync offset default to 0 instead of 0x21 and
    // 31.
    uint32_t sync = deviceNum(j, "sync_rate", 40);
    p[dinfo::kXferFlags] = static_cast<uint8_t>(deviceNum(j, "transfer_flags", sync ? 0x21 : 0));
    p[dinfo::kWide] = deviceFlag(j, "wide", true) ? 1 : 0;
    p[dinfo::kSyncRate] = static_cast<uint8_t>(sync);
    p[dinfo::kSyncOffset] = static_cast<uint8_t>(deviceNum(j, "sync_offset", sync ? 31 : 0));
    if (!longForm) return;
    wr32(p + dinfo::kVersion, deviceNum(j, "info_version", 3));
    wr32(p + dinfo::kRate, deviceNum(j, "transfer_rate", 160));
    wr32(p + dinfo::kXferCode, deviceNum(j, "transfer_code", 9));
    // The device's own code wins, then the adapter's "info" value, then 1.
    wr32(p + dinfo::kInfoCode,
         deviceNum(j, "device_info_code",
                   static_cast<uint32_t>(adapterField(a, "info", "device_info_code", 1))));
}

// The informational-exceptions control page (0x1C) from byte 9 of the
// payload: current values, or which of them can change.
void smartPage(const Json& disk, uint8_t* p, bool changeable) {
    // An empty object stands in for an absent page, so every lookup falls back to its default.
    const Json none = Json::object();
    const Json& page = disk.contains("smart_page") ? disk["smart_page"] : none;
    // The page sits 9 bytes into the payload: its code, length 10, then ten bytes of fields.
    uint8_t* q = p + 9;
    q[0] = 0x1C;
    q[1] = 10;
    // A field marked true in "smart_fixed" reports zero bits and every other field reports all
    // ones: {"mrie": true} gives q[2] 0x8D and q[3] 0.
    if (changeable) {
        const Json& ch = disk.contains("smart_fixed") ? disk["smart_fixed"] : none;
        auto open = [&](const char* k) { return !deviceFlag(ch, k, false); };
        q[2] = static_cast<uint8_t>((open("perf") ? 0x80 : 0) | (open("dexcpt") ? 0x08 : 0) |
                                    (open("test") ? 0x04 : 0) | (open("logerr") ? 0x01 : 0));
        q[3] = open("mrie") ? 0x0F : 0;
        putBe(q + 4, open("interval") ? 0xFFFFFFFF : 0, 4);
        putBe(q + 8, open("report_count") ? 0xFFFFFFFF : 0, 4);
        return;
    }
    q[2] = static_cast<uint8_t>((deviceFlag(page, "perf", false) ? 0x80 : 0) |
                                (deviceFlag(page, "dexcpt", false) ? 0x08 : 0) |
                                (deviceFlag(page, "test", false) ? 0x04 : 0) |
                                (deviceFlag(page, "logerr", false) ? 0x01 : 0));
    // Without a stored page, the defaults are mrie 6, interval 6000 and report count 0.
    q[3] = static_cast<uint8_t>(deviceNum(page, "mrie", 6) & 0x0F);
    putBe(q + 4, deviceNum(page, "interval", 6000), 4);
    putBe(q + 8, deviceNum(page, "report_count", 0), 4);
}

// The disk's page as the host wrote it (the second, saving send).
void storeSmartPage(Json& disk, const uint8_t* p) {
    // Reads the flags at byte 12, mrie at 13, the interval at 14-17 and the count at 18-21, and
    // replaces the whole stored page.
    Json page = Json::object();
    page["perf"] = (p[12] & 0x80) != 0;
    page["dexcpt"] = (p[12] & 0x08) != 0;
    page["test"] = (p[12] & 0x04) != 0;
    page["logerr"] = (p[12] & 0x01) != 0;
    page["mrie"] = p[13] & 0x0F;
    page["interval"] = getBe(p + 14, 4);
    page["report_count"] = getBe(p + 18, 4);
    disk["smart_page"] = page;
}

// Defect descriptors: cylinder (3 bytes), head, sector (4 bytes), big-endian.
void defect(uint8_t* p, uint32_t i, bool grown) {
    // Descriptor i gets cylinder 100 + 3i (plus 50000 when grown), head i mod 16 and sector 1000 +
    // 7i; grown i = 2 gives 50106, head 2, sector 1014.
    putBe(p, 100 + i * 3 + (grown ? 50000 : 0), 3);
    p[3] = static_cast<uint8_t>(i % 16);
    putBe(p + 4, 1000 + i * 7, 4);
}

// Marks the request changed and returns the writable entry, unlike the read-only view that serve
// starts from.
Json& docOf(FibRequest& f, const Device& d) {
    f.req.changed = true;
    Json& a = f.req.sc.adapterDoc(f.req.adapter);
    return d.disk >= 0 ? a["disks"][static_cast<size_t>(d.disk)] : a["scsi_devices"][d.other];
}

void startDeviceJob(FibRequest& f, const Device& d, const char* job) {
    f.req.changed = true;
    Json& a = f.req.sc.adapterDoc(f.req.adapter);
    // The new id is one above the largest existing id, and at least 1: ids 3 and 7 give 8.
    uint32_t id = 1;
    if (a.contains("tasks") && a["tasks"].is_array())
        for (const Json& t : a["tasks"]) id = std::max(id, deviceNum(t, "id", 0) + 1);
    a["tasks"].push_back({{"id", id},
                          {"job", job},
                          {"device", {{"bus", d.bus}, {"target", d.target}, {"lun", d.lun}}},
                          {"total", 100},
                          {"step", 10}});
}

// Handles one sub-command against the payload copy p and returns its status.
uint32_t serve(FibRequest& f, uint32_t sub, uint32_t object, uint8_t* p) {
    const Json& a = f.adapter();
    std::vector<Device> all = devices(a);
    if (sub == kNextDevice) {
        // Mode 2 returns the first device strictly after the cookie in word 0; any other mode
        // returns the first device, and an empty list gives the bad status.
        uint32_t mode = rd32(p + 8), after = rd32(p);
        for (const Device& d : all) {
            if (mode == 2) {
                const Device* from = findDevice(all, after);
                // An unknown cookie is decoded back into its address, so the walk resumes after a
                // vanished device: 163 gives bus 1, target 3, lun 2.
                uint32_t fb = from ? from->bus : (after >> 7) & 63,
                         ft = from ? from->target : after & 15,
                         fl = from ? from->lun : (after >> 4) & 7;
                if (std::tie(d.bus, d.target, d.lun) <= std::tie(fb, ft, fl)) continue;
            }
            wr32(p, d.cookie);
            return kStatusOk;
        }
        return kDeviceStatusBad;
    }
    // Setting "device_switch" to 0 in the adapter's info refuses every switch request, even for a
    // device that exists.
    if (sub == kDeviceSwitch && !adapterField(a, "info", "device_switch", 1))
        return kDeviceStatusBad;
    // A job request names its drive in the payload (word 3), not as the object.
    if (sub == kDeviceJob) object = rd32(p + 12);
    const Device* d = findDevice(all, object);
    if (d == nullptr) {
        // A switch request for an unknown device still succeeds, with 2 in word 1, so the reply is
        // copied back.
        if (sub == kDeviceSwitch) {
            wr32(p + 4, 2);  // no such device
            return kStatusOk;
        }
        return kDeviceStatusBad;
    }
    const Json& j = *d->doc;
    // A device or adapter limited to the short form refuses the long request.
    bool shortOnly =
        deviceFlag(j, "short_info", false) || adapterField(a, "info", "short_device_info", 0) != 0;
    switch (sub) {
        case kDeviceInfo:
            if (shortOnly) return kDeviceStatusBad;
            deviceInfo(a, *d, p, true);
            return kStatusOk;
        case kDeviceInfoShort:
            deviceInfo(a, *d, p, false);
            return kStatusOk;
        case kCapacity:
            // Only a ready disk reports a size; the defaults are 2097152 blocks of 512 bytes.
            if (d->type != "disk" || !ready(*d) || deviceFlag(j, "capacity_fails", false))
                return kDeviceStatusBad;
            wr32(p, deviceFlag(j, "zero_capacity", false) ? 0 : deviceNum(j, "capacity", 2097152));
            wr32(p + 4, deviceNum(j, "block_size", 512));
            return kStatusOk;
        case kModeSense:
            if (d->type != "disk") return kDeviceStatusBad;
            // A first byte of 0x5C asks for the changeable mask, and any other byte for the
            // current values.
            smartPage(j, p, p[0] == 0x5C);
            return kStatusOk;
        case kModeSelect:
            if (d->type != "disk") return kDeviceStatusBad;
            // Only page 0x1C is stored; other pages succeed with no effect.
            if (p[0] == 0x1C) storeSmartPage(docOf(f, *d), p);
            return kStatusOk;
        case kDeviceJob:
            startDeviceJob(f, *d, rd32(p) == 6 ? "device_zero" : "device_verify");
            return kStatusOk;
        case kDefectCounts: {
            const Json none = Json::object();
            const Json& def = j.contains("defects") ? j["defects"] : none;
            wr32(p, deviceNum(def, "primary", 0));
            wr32(p + 4, deviceNum(def, "grown", 0));
            wr32(p + 8, deviceNum(def, "format", 5));
            return kStatusOk;
        }
        case kDefectPiece: {
            const Json none = Json::object();
            const Json& def = j.contains("defects") ? j["defects"] : none;
            // 'g' selects the grown list, and any other byte the primary list.
            bool grown = p[0] == 'g';
            uint32_t total = deviceNum(def, grown ? "grown" : "primary", 0);
            // At most 15 descriptors per piece: total 20, first 10 and a request of 15 give 10;
            // first equal to total succeeds with none.
            uint32_t first = rd32(p + 12), count = std::min<uint32_t>(rd32(p + 16), 15);
            if (first > total) return kDeviceStatusBad;
            count = std::min(count, total - first);
            wr32(p + 8, total);
            wr32(p + 16, count);
            // Descriptors are 8 bytes each from byte 20, so 15 of them end at byte 140.
            for (uint32_t i = 0; i < count; ++i) defect(p + 20 + 8 * i, first + i, grown);
            return kStatusOk;
        }
        case kSmartState:
            if (deviceFlag(j, "smart_state_fails", false)) return kDeviceStatusBad;
            wr32(p, deviceNum(j, "smart_state", 0));
            return kStatusOk;
        case kClearSmartErrors:
            // The counter is read from the read-only view and stored one higher in the writable
            // entry.
            docOf(f, *d)["smart_cleared"] = deviceNum(j, "smart_cleared", 0) + 1;
            return kStatusOk;
        case kSmartReport:
            docOf(f, *d)["smart_reports"] = deviceNum(j, "smart_reports", 0) + 1;
            return kStatusOk;
        case kKillEnable:
            // 6 kills the device, so ready() then fails, and any other value enables it.
            docOf(f, *d)["killed"] = rd32(p) == 6;
            return kStatusOk;
        case kFingerprint:
            // Without a stored value, the fingerprint is 0x1000 plus the cookie.
            wr32(p, deviceNum(j, "fingerprint", 0x1000u + d->cookie));
            return kStatusOk;
        case kDeviceSwitch: {
            uint32_t op = rd32(p);
            // Op 0 only queries; 1 switches the device on, and any other nonzero op switches it
            // off, yet every set answers 1.
            if (op != 0) docOf(f, *d)["switch"] = op == 1;
            wr32(p + 4, op != 0 ? 1 : (deviceFlag(j, "switch", false) ? 1 : 0));
            return kStatusOk;
        }
        default:
            return kDeviceStatusBad;
    }
}

}  // namespace

// The reply status of a device request: 0 served, else the firmware's bad
// status (the payload then stays as it came).
uint32_t deviceIoctl(FibRequest& f) {
    // The object and the sub-command come from FIB words 3 and 4.
    constexpr size_t kObject = 3, kSubCommand = 4;
    // serve works on a copy of the payload from byte 20 to the end of the FIB data.
    std::vector<uint8_t> copy(f.data + kDevicePayload, f.data + fib::kDataBytes);
    uint32_t st = serve(f, f.word(kSubCommand), f.word(kObject), copy.data());
    if (st == kStatusOk) std::memcpy(f.data + kDevicePayload, copy.data(), copy.size());
    return st;
}

}  // namespace uboemu
