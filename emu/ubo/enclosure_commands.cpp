// The enclosure service behind FIB 500 (first data word 12): the adapter's
// "enclosures" with their fans, power supplies, doors, temperature sensors
// and slots. Word 1 carries command << 16 | sub-command, words 2 to 4 the
// parameters, word 7 the reply length wanted; the request and reply data
// start at data byte 32. Word 0 of the reply is the firmware's error type.
// Control requests change the enclosure's description, so that every later
// status request (from any process) sees them.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "emu/common/json_fields.h"
#include "emu/ubo/fib.h"

namespace uboemu {

namespace {

// Indexes of 32-bit words in the FIB data; kTransfer (word 5) is set only on a reply too long for
// one packet, and kWanted (word 7) caps what a buffer read returns.
constexpr size_t kWord = 1, kParam1 = 2, kParam2 = 3, kParam3 = 4, kTransfer = 5, kWanted = 7;
// Request and reply data start at byte 32 and fill at most 432 bytes; a longer reply is handed
// over through holdTransfer instead.
constexpr size_t kEnclosurePayload = 32, kPacketBytes = 432;
// Returned in word 2 in place of the first parameter when the reply is held for transfer in
// pieces.
constexpr uint32_t kReplyInPieces = 201;

// Error types of the reply.
constexpr uint32_t kOk = 0, kNoProcessor = 16, kBadCommand = 18, kBadSubCommand = 19,
                   kBadParameter = 20, kOffline = 23;

// The information reply (132 bytes).
constexpr size_t kEnclosureInfoBytes = 132, kStandard = 0, kFanCount = 4, kPowerCount = 8,
                 kSlotCount = 12, kDoorCount = 16, kSensorCount = 20, kSpeaker = 24, kAddress = 32,
                 kDiagnostic = 44, kVendor = 45, kProduct = 53, kFirmware = 69, kEnclosureId = 76;
constexpr uint32_t kSafTe = 16;
// The status reply (332 bytes); room for 16 elements of each kind.
constexpr size_t kStatusBytes = 332, kUptime = 0, kPowerCycles = 4, kAlarm = 8, kAbnormal = 12,
                 kThreshold = 16, kInterval = 20, kFans = 28, kPowers = 44, kDoors = 60,
                 kTemperatures = 76, kSlots = 108, kInsertions = 236, kSlotStates = 268;
// Counts are capped at 16 so that each kind fits its area of the status reply: fans 28..43, power
// supplies 44..59, doors 60..75 (one byte each), temperatures 76..107 (two bytes each), slots
// 108..235 (eight bytes each), insertions 236..267 (two bytes each) and slot states 268..331 (four
// bytes each), ending at 332.
constexpr size_t kElementsMax = 16;
// Slot state bits the slot requests set.
constexpr uint32_t kSlotReady = 1u << 25, kSlotActivated = 1u << 26;
// Power-supply states: on and off, each OK or bad.
constexpr uint32_t kPowerOn = 1, kPowerOff = 2, kPowerOnBad = 4, kPowerOffBad = 8;
constexpr uint32_t kDoorLocked = 1, kDoorUnlocked = 2;

// One request's context: handlers change the enclosure description `e` in place and fill `out` or
// set `error`; enclosureRequest undoes the change to `e` when `error` is set.
struct Enc {
    FibRequest& f;
    Json& e;  // the enclosure's description
    uint32_t sub, p1, p2, p3;
    std::vector<uint8_t> out;
    uint32_t error = kOk;
};

// An absent or non-array key counts as 0, and a list of 20 fans counts as 16, so handlers never
// index past the status reply's room.
size_t count(const Json& e, const char* key) {
    auto it = e.find(key);
    return it != e.end() && it->is_array() ? std::min(it->size(), kElementsMax) : 0;
}
// The scenario number, or `def` when absent, narrowed to 32 bits by the cast.
uint32_t enclosureNum(const Json& j, const char* key, uint32_t def) {
    return static_cast<uint32_t>(emucommon::numberOr(j, key, def));
}
// The caller keeps off + 4 within the buffer; none of the offsets used here passes the buffer's
// end.
void putWord32(std::vector<uint8_t>& b, size_t off, uint32_t v) {
    wr32(b.data() + off, v);
}
// Copies at most n bytes without a terminator; shorter text leaves the zeros of the buffer, which
// both callers fill with zeros first.
void putIdentityText(std::vector<uint8_t>& b, size_t off, const Json& e, const char* key,
                     size_t n) {
    std::string t = e.value(key, std::string());
    std::copy_n(t.begin(), std::min(t.size(), n), b.begin() + static_cast<long>(off));
}

// Builds the 132-byte information reply: the SAF-TE standard word, element counts, speaker flag,
// SCSI address, diagnosis, identity texts and the 64-bit enclosure id.
std::vector<uint8_t> information(const Json& e) {
    std::vector<uint8_t> b(kEnclosureInfoBytes, 0);
    putWord32(b, kStandard, kSafTe);
    putWord32(b, kFanCount, static_cast<uint32_t>(count(e, "fans")));
    putWord32(b, kPowerCount, static_cast<uint32_t>(count(e, "power_supplies")));
    putWord32(b, kSlotCount, static_cast<uint32_t>(count(e, "slots")));
    putWord32(b, kDoorCount, static_cast<uint32_t>(count(e, "doors")));
    putWord32(b, kSensorCount, static_cast<uint32_t>(count(e, "temperatures")));
    putWord32(b, kSpeaker, e.value("speaker", true) ? 1 : 0);
    // A processor may claim more components than its status page describes.
    if (const auto claims = e.find("claims"); claims != e.end() && claims->is_object()) {
        // Each count the claims object gives overwrites the one taken from the element lists, and
        // it is not capped at 16.
        const std::pair<const char*, size_t> kinds[] = {{"fans", kFanCount},
                                                        {"power_supplies", kPowerCount},
                                                        {"slots", kSlotCount},
                                                        {"doors", kDoorCount},
                                                        {"temperatures", kSensorCount}};
        for (const auto& [key, offset] : kinds)
            if (claims->contains(key)) putWord32(b, offset, enclosureNum(*claims, key, 0));
    }
    // The processor's SCSI address; the target is 6 unless the scenario gives one.
    b[kAddress] = static_cast<uint8_t>(enclosureNum(e, "bus", 0));
    b[kAddress + 1] = static_cast<uint8_t>(enclosureNum(e, "target", 6));
    b[kAddress + 2] = static_cast<uint8_t>(enclosureNum(e, "lun", 0));
    // The processor's self-diagnosis: 0 unknown, 1 passed (default), 2 failed.
    b[kDiagnostic] = static_cast<uint8_t>(enclosureNum(e, "diagnostic", 1));
    putIdentityText(b, kVendor, e, "vendor", 8);
    putIdentityText(b, kProduct, e, "product", 16);
    putIdentityText(b, kFirmware, e, "firmware", 4);
    // The id is copied in host byte order into bytes 76..83; a description without one gets the
    // fixed default value.
    const Json* idField = emucommon::member(e, "id");
    const uint64_t id =
        idField != nullptr ? emucommon::word64(*idField, "enclosures[].id") : 0x5000C50000000000;
    std::memcpy(b.data() + kEnclosureId, &id, 8);
    return b;
}

// Builds the 332-byte status reply from the description, which status requests of every command
// share.
std::vector<uint8_t> status(const Json& e) {
    std::vector<uint8_t> b(kStatusBytes, 0);
    putWord32(b, kUptime, enclosureNum(e, "uptime", 0));
    putWord32(b, kPowerCycles, enclosureNum(e, "power_cycles", 0));
    putWord32(b, kAlarm, e.value("alarm", false) ? 1 : 0);
    // The threshold (120 by default) is both reported and used below to judge the readings.
    uint32_t threshold = enclosureNum(e, "threshold", 120);
    putWord32(b, kThreshold, threshold);
    putWord32(b, kInterval, enclosureNum(e, "interval", 10));
    bool abnormal = false;
    // State bytes in element order; a fan's state defaults to 1, a power supply's to on, a door's
    // to locked.
    for (size_t i = 0; i < count(e, "fans"); ++i)
        b[kFans + i] = enclosureNum(e["fans"][i], "state", 1);
    for (size_t i = 0; i < count(e, "power_supplies"); ++i)
        b[kPowers + i] = enclosureNum(e["power_supplies"][i], "state", kPowerOn);
    for (size_t i = 0; i < count(e, "doors"); ++i)
        b[kDoors + i] = enclosureNum(e["doors"][i], "state", kDoorLocked);
    // Each reading is narrowed to 16 bits and stored in host byte order; any reading above the
    // threshold, e.g. 121 against 120, marks the temperature abnormal.
    for (size_t i = 0; i < count(e, "temperatures"); ++i) {
        int64_t degrees = 0;
        emucommon::wholeNumber(e["temperatures"][i], degrees);
        auto t = static_cast<int16_t>(degrees);
        std::memcpy(b.data() + kTemperatures + 2 * i, &t, 2);
        abnormal = abnormal || t > static_cast<int>(threshold);
    }
    // The processor's own temperature flag, when the scenario gives it
    // apart from the readings.
    if (auto given = e.find("temperature_abnormal"); given != e.end() && given->is_boolean())
        abnormal = given->get<bool>();
    putWord32(b, kAbnormal, abnormal ? 1 : 0);
    // Each slot takes 8 bytes at 108 + 8i, of which the first three are bus, target (default: the
    // slot's index) and lun, with its insertion count and state word in their own tables.
    for (size_t i = 0; i < count(e, "slots"); ++i) {
        const Json& s = e["slots"][i];
        b[kSlots + 8 * i] = static_cast<uint8_t>(enclosureNum(s, "bus", 0));
        b[kSlots + 8 * i + 1] =
            static_cast<uint8_t>(enclosureNum(s, "target", static_cast<uint32_t>(i)));
        b[kSlots + 8 * i + 2] = static_cast<uint8_t>(enclosureNum(s, "lun", 0));
        uint16_t n = static_cast<uint16_t>(enclosureNum(s, "insertions", 0));
        std::memcpy(b.data() + kInsertions + 2 * i, &n, 2);
        putWord32(b, kSlotStates + 4 * i, enclosureNum(s, "state", 1u << 24 | 1));
    }
    return b;
}

// The element `p2` of `key` for a control request; null (bad parameter) when
// the enclosure has no such element.
Json* element(Enc& c, const char* key) {
    // p2 is checked against the capped count, so an index of 16 or more is refused even when the
    // list is longer.
    if (c.p2 >= count(c.e, key)) {
        c.error = kBadParameter;
        return nullptr;
    }
    return &c.e[key][c.p2];
}

// Command 2: 0x100/0x101 turn the alarm on/off, 0x114/0x115 lock/unlock door p2, 0x117 sets the
// interval to p3, 0x240 and 0x280 read information and status, and 0x285/0x286 set identify on/off
// and answer with status.
void enclosureLevel(Enc& c) {
    switch (c.sub) {
        case 0x100:
        case 0x101:
            c.e["alarm"] = c.sub == 0x100;
            break;
        case 0x114:
        case 0x115:
            if (Json* d = element(c, "doors"))
                (*d)["state"] = c.sub == 0x114 ? kDoorLocked : kDoorUnlocked;
            break;
        case 0x117:
            c.e["interval"] = c.p3;
            break;
        case 0x240:
            c.out = information(c.e);
            break;
        case 0x280:
            c.out = status(c.e);
            break;
        case 0x285:
        case 0x286:
            c.e["identify"] = c.sub == 0x285;
            c.out = status(c.e);
            break;
        default:
            c.error = kBadSubCommand;
    }
}

// Command 3: 0x483 reads status; 0x400 and 0x401 OR the activated and ready bits into slot p2's
// state, 0x402/0x403 set identify on/off, 0x404 sets the target to p3's low byte.
void slot(Enc& c) {
    if (c.sub == 0x483) {
        c.out = status(c.e);
        return;
    }
    if (c.sub < 0x400 || c.sub > 0x404) {
        c.error = kBadSubCommand;
        return;
    }
    Json* s = element(c, "slots");
    if (s == nullptr) return;
    uint32_t state = enclosureNum(*s, "state", 1u << 24 | 1);
    if (c.sub == 0x400) (*s)["state"] = state | kSlotActivated;
    if (c.sub == 0x401) (*s)["state"] = state | kSlotReady;
    if (c.sub == 0x402 || c.sub == 0x403) (*s)["identify"] = c.sub == 0x402;
    if (c.sub == 0x404) (*s)["target"] = c.p3 & 0xFF;
}

// Command 4: sub-commands 0x600 to 0x604 set fan p2's speed to 0..4; 0x680 reads status.
void fan(Enc& c) {
    if (c.sub == 0x680) {
        c.out = status(c.e);
    } else if (c.sub >= 0x600 && c.sub <= 0x604) {
        if (Json* f = element(c, "fans")) (*f)["speed"] = c.sub - 0x600;  // 0 off
    } else {
        c.error = kBadSubCommand;
    }
}

// Command 5: 0x800 turns supply p2 on and 0x801 off, keeping whether it is bad: a supply in state
// 8 (off, bad) that is turned on becomes 4 (on, bad).
void power(Enc& c) {
    if (c.sub == 0x880) {
        c.out = status(c.e);
    } else if (c.sub == 0x800 || c.sub == 0x801) {
        Json* p = element(c, "power_supplies");
        if (p == nullptr) return;
        bool bad = enclosureNum(*p, "state", kPowerOn) & (kPowerOnBad | kPowerOffBad);
        bool on = c.sub == 0x800;
        (*p)["state"] = on ? (bad ? kPowerOnBad : kPowerOn) : (bad ? kPowerOffBad : kPowerOff);
    } else {
        c.error = kBadSubCommand;
    }
}

// Command 6: 0x1081 reads status, 0x1000 sets the threshold to p3, which status compares the
// readings against.
void temperature(Enc& c) {
    if (c.sub == 0x1081)
        c.out = status(c.e);
    else if (c.sub == 0x1000)
        c.e["threshold"] = c.p3;
    else
        c.error = kBadSubCommand;
}

// The buffer modes: a read answers the processor's page ("page", a list of
// byte values; "page_bytes" n: bytes 0, 1, 2 ... of that length), cut to the
// length asked for unless "whole_page" is set; a write replaces it with the
// packet's data.
void buffer(Enc& c, uint32_t wanted) {
    // Reached when either of the top two sub-command bits is set; bit 0x4000 makes it a read,
    // otherwise (0x8000 alone) a write.
    if (c.sub & 0x4000) {
        if (c.e.contains("page") && c.e["page"].is_array()) {
            for (const Json& v : c.e["page"]) c.out.push_back(static_cast<uint8_t>(v.get<int>()));
        } else {
            c.out.resize(enclosureNum(c.e, "page_bytes", 0));
            for (size_t i = 0; i < c.out.size(); ++i) c.out[i] = static_cast<uint8_t>(i);
        }
        // A page of 500 bytes asked for with 100 wanted returns 100 unless whole_page is set, in
        // which case all 500 go through the held transfer.
        if (c.out.size() > wanted && !c.e.value("whole_page", false)) c.out.resize(wanted);
    } else {
        Json page = Json::array();
        // A write takes the whole 432-byte packet as the new page, whatever its length.
        for (size_t i = 0; i < kPacketBytes; ++i) page.push_back(c.f.data[kEnclosurePayload + i]);
        c.e["page"] = page;
    }
}

}  // namespace

int enclosureRequest(FibRequest& f) {
    uint32_t word = f.word(kWord);
    uint32_t command = word >> 16, sub = word & 0xFFFF;
    Json& adapter = f.req.sc.adapterDoc(f.req.adapter);
    // An adapter without an enclosures array answers as one with no enclosures, so each request
    // but the count fails with no processor.
    static Json none = Json::array();
    auto found = adapter.find("enclosures");
    Json& all = found != adapter.end() && found->is_array() ? *found : none;
    uint32_t p1 = f.word(kParam1), p2 = f.word(kParam2), p3 = f.word(kParam3);
    uint32_t wanted = f.word(kWanted);
    std::vector<uint8_t> out;
    uint32_t error = kOk;
    // Command 1 sub 0 answers only the number of enclosures, which needs none to exist.
    if (command == 1 && sub == 0) {
        out.resize(4);
        wr32(out.data(), static_cast<uint32_t>(all.size()));
    } else if (command < 2 || command > 6) {
        error = kBadCommand;
    } else if (p1 >= all.size() && !(command == 2 && sub == 0x117 && !all.empty())) {
        error = kNoProcessor;
    } else {
        // The interval is the adapter's own; it names enclosure 0.
        Json& e = all[p1 < all.size() ? p1 : 0];
        if (e.value("offline", false)) {
            error = kOffline;
        } else if (command == 2 && sub == 0x240 && e.value("information_fails", false)) {
            error = kNoProcessor;
        } else {
            // The copy undoes a failed request's change, and the comparison marks the request
            // changed only when the description really differs, so status reads cause no
            // write-back.
            Json before = e;
            Enc c{f, e, sub, p1, p2, p3, {}, kOk};
            if ((sub & 0xC000) != 0 && command == 2)
                buffer(c, wanted);
            else if (command == 2)
                enclosureLevel(c);
            else if (command == 3)
                slot(c);
            else if (command == 4)
                fan(c);
            else if (command == 5)
                power(c);
            else
                temperature(c);
            error = c.error;
            out = std::move(c.out);
            if (error != kOk) e = before;
            if (e != before) f.req.changed = true;
        }
    }
    // The reply data area is cleared and the command and parameter words echoed before the result
    // is placed, even on error.
    std::memset(f.data + kEnclosurePayload, 0, kPacketBytes);
    f.setWord(0, error);
    f.setWord(kWord, word);
    f.setWord(kParam1, p1);
    f.setWord(kParam2, p2);
    f.setWord(kParam3, p3);
    if (error != kOk) return 0;
    // A reply longer than 432 bytes is not copied: word 3 gets its length, word 4 the enclosure
    // index, word 5 the transfer handle and word 2 the pieces code.
    if (out.size() > kPacketBytes) {
        f.setWord(kParam2, static_cast<uint32_t>(out.size()));
        f.setWord(kParam3, p1);
        f.setWord(kTransfer, holdTransfer(out));
        f.setWord(kParam1, kReplyInPieces);
        return 0;
    }
    std::copy(out.begin(), out.end(), f.data + kEnclosurePayload);
    return 0;
}

}  // namespace uboemu
