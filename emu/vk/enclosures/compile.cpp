// Enclosures as the scenario describes them (format in emu/README.md).
#include <set>

#include "emu/vk/enclosures/enclosures.h"
#include "emu/vk/field_reader.h"

namespace vkemu {

namespace {

using namespace fields;

// The names the "state" member may take, listed in the order of the SES status codes 0 to 7, so
// that a name's index in this table is the code it stands for.
const char* const kCodes[] = {
    "unsupported",   "ok",      "critical",     "noncritical", "unrecoverable",
    "not-installed", "unknown", "not-available"};

// The element lists of a sub-enclosure, in configuration page order.
struct ListRow {
    const char* key;
    uint8_t type;
};
// Groups are appended in this table's order, and the configuration page lists them in that order.
// The enclosure element group follows them, then the "extra" groups. The slot type given here is
// replaced by the scenario's slot_type.
const ListRow kLists[] = {{"slots", 23},  {"supplies", 2}, {"fans", 3},
                          {"sensors", 4}, {"doors", 5},    {"alarms", 6}};

// Reads an optional integer member kept within 0..hi (def when absent) as one byte. With hi at
// most 255 the cast loses nothing.
uint8_t byteField(const Json& j, const char* key, const std::string& w, int64_t def,
                  int64_t hi = 255) {
    return static_cast<uint8_t>(integer(j, key, w, def, 0, hi));
}

// The list key decides which members are read. A status code is derived first: an empty slot is
// not installed, a switched-off supply is not available, and fail turns an OK code into critical.
// An explicit "state" member then overrides that code. For example, {"port": 4, "fail": true} in
// "slots" gives code 2.
EnclosureElement element(const Json& j, const std::string& w, const std::string& key) {
    if (!j.is_object()) fail(w, "expected an object");
    EnclosureElement e;
    e.ident = flag(j, "ident", w, false);
    e.fail = flag(j, "fail", w, false);
    uint8_t code = kSesOk;
    if (key == "slots") {
        // -1 marks an empty slot and is also the default.
        e.port = static_cast<int>(integer(j, "port", w, -1, -1, 254));  // SAF-TE: any SCSI id
        code = e.port >= 0 ? kSesOk : kSesNotInstalled;
        // By default an empty slot reports that it is ready for insertion and an occupied one does
        // not.
        e.readyToInsert = flag(j, "ready_to_insert", w, e.port < 0);
        e.removing = flag(j, "removing", w, false);
        // The word is read only when it is given. Otherwise the optional stays empty and slotWord
        // derives a word from the port.
        if (const Json* v = member(j, "safte_word"))
            e.safteWord = static_cast<uint32_t>(integer(*v, at(w, "safte_word"), 0, 0xFFFFFFFF));
    } else if (key == "fans") {
        e.rpm = static_cast<int>(integer(j, "rpm", w, 3000, 0, 20470));
        e.off = flag(j, "off", w, false);
        // The default speed code is 0 for a fan that is off or at 0 rpm and 3 otherwise. Example:
        // {"rpm": 1200} gives 3 and {"rpm": 0} gives 0.
        e.speedCode = byteField(j, "speed_code", w, e.off || e.rpm == 0 ? 0 : 3, 7);
    } else if (key == "sensors") {
        e.celsius = static_cast<int>(integer(j, "celsius", w, 25, -20, 235));
        e.limits = byteField(j, "limits", w, 0, 15);
    } else if (key == "supplies") {
        // The scenario says "on", and the element stores the opposite.
        e.off = !flag(j, "on", w, true);
        e.faults = byteField(j, "faults", w, 0, 7);
        e.ignoresControl = flag(j, "ignores_control", w, false);
        code = e.off ? kSesNotAvailable : kSesOk;
    } else if (key == "doors") {
        e.unlocked = !flag(j, "locked", w, true);
    } else if (key == "alarms") {
        e.muted = flag(j, "muted", w, false);
        e.remind = flag(j, "remind", w, false);
        e.tone = byteField(j, "tone", w, 0, 15);
        e.tones = byteField(j, "tones", w, 15, 15);
    } else {  // the enclosure element
        e.warning = flag(j, "warning", w, false);
        // The enclosure element takes its failure from "failure", which overrides the "fail" value
        // read above.
        e.fail = flag(j, "failure", w, false);
    }
    // Only an OK code becomes critical. A not-installed slot or a not-available supply keeps its
    // own code even when it fails.
    if (e.fail && code == kSesOk) code = kSesCritical;
    e.code = named(j, "state", w, code, kCodes, 15);
    return e;
}

// Spaces, colons and newlines are skipped, and each pair of hex digits in either case makes one
// byte. Example: "0a:1B" gives {0x0A, 0x1B}. A leftover single digit fails.
std::vector<uint8_t> pageHexBytes(const Json& v, const std::string& w) {
    if (!v.is_string()) fail(w, "expected a text of hex digits");
    std::vector<uint8_t> out;
    int hi = -1;
    for (char c : v.get_ref<const std::string&>()) {
        if (c == ' ' || c == ':' || c == '\n') continue;
        int d = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : -1;
        if (d < 0) fail(w, "bad hex digit");
        if (hi < 0) {
            hi = d;
        } else {
            out.push_back(static_cast<uint8_t>(hi << 4 | d));
            hi = -1;
        }
    }
    if (hi >= 0) fail(w, "odd number of hex digits");
    return out;
}

// {"2": value, ...} keyed by page code.
template <class Fn>
void byPage(const Json& j, const char* key, const std::string& w, Fn&& fn) {
    const Json* m = member(j, key);
    if (!m) return;
    std::string mw = at(w, key);
    if (!m->is_object()) fail(mw, "expected an object keyed by page code");
    for (auto it = m->begin(); it != m->end(); ++it) {
        std::string pw = mw + "." + it.key();
        // The key text is handed to integer() as a JSON value and must give a page code from 0 to
        // 255. Any failure names the path mw.key.
        uint8_t page = static_cast<uint8_t>(integer(Json(it.key()), pw, 0, 255));
        fn(page, it.value(), pw);
    }
}

// vendor, product, revision and logicalId fall back on the enclosure-level defaults.
// inquiry_revision falls back on this sub-enclosure's own revision. The device type defaults to
// 0x0D for SES and 0x03 for SAF-TE.
SubEnclosure subEnclosure(const Json& j, const std::string& w, const SubEnclosure& defaults,
                          bool ses) {
    if (!j.is_object()) fail(w, "expected an object");
    SubEnclosure s;
    s.vendor = text(j, "vendor", w, defaults.vendor);
    s.product = text(j, "product", w, defaults.product);
    s.revision = text(j, "revision", w, defaults.revision);
    s.inquiryRevision = text(j, "inquiry_revision", w, s.revision);
    s.logicalId = static_cast<uint64_t>(
        integer(j, "logical_id", w, static_cast<int64_t>(defaults.logicalId), 0, INT64_MAX));
    s.deviceType = byteField(j, "device_type", w, ses ? 0x0D : 0x03, 0x1F);
    uint8_t slotType = byteField(j, "slot_type", w, 23);
    // Only slot type 1 or 23 is accepted. The value replaces the table's type for the slots group.
    if (slotType != 1 && slotType != 23) fail(at(w, "slot_type"), "expected 1 or 23");
    for (const ListRow& r : kLists) {
        const Json* list = member(j, r.key);
        if (!list) continue;
        std::string lw = at(w, r.key);
        if (!list->is_array()) fail(lw, "expected an array");
        ElementGroup g;
        g.type = std::string(r.key) == "slots" ? slotType : r.type;
        g.key = r.key;
        for (size_t i = 0; i < list->size(); ++i)
            g.elements.push_back(element((*list)[i], at(lw, i), r.key));
        // The check comes after all elements are compiled. The limit exists because counts per
        // type are reported as single bytes.
        if (g.elements.size() > 255) fail(lw, "at most 255 elements of a type");
        // A list that is absent or empty adds no group, so lookups by key find nothing for it.
        if (!g.elements.empty()) s.groups.push_back(g);
    }
    // The enclosure element, unless the description says there is none.
    const Json* enc = member(j, "enclosure");
    // An absent member gives a default enclosure element built from an empty object. false gives
    // none. true or any other non-object fails.
    const bool none = enc && enc->is_boolean() && !enc->get<bool>();
    if (enc && !enc->is_object() && !none)
        fail(at(w, "enclosure"), "expected an object, or false for none");
    if (!none) {
        ElementGroup g;
        g.type = 14;
        g.key = "enclosure";
        g.elements.push_back(
            element(enc && enc->is_object() ? *enc : Json::object(), at(w, "enclosure"), ""));
        s.groups.push_back(g);
    }
    // Each extra entry adds a group with an empty key and "count" default-constructed elements,
    // type 18 by default. No list lookup by key reaches these groups.
    const Json& extra = j.contains("extra") ? j["extra"] : Json::array();
    if (!extra.is_array()) fail(at(w, "extra"), "expected an array");
    for (size_t i = 0; i < extra.size(); ++i) {
        std::string ew = at(at(w, "extra"), i);
        ElementGroup g;
        g.type = byteField(extra[i], "type", ew, 18);
        g.elements.resize(byteField(extra[i], "count", ew, 1));
        s.groups.push_back(g);
    }
    byPage(j, "raw_pages", w, [&](uint8_t page, const Json& v, const std::string& pw) {
        s.rawPages[page] = pageHexBytes(v, pw);
    });
    return s;
}

Enclosure enclosure(const Json& j, const std::string& w) {
    if (!j.is_object()) fail(w, "expected an object");
    Enclosure e;
    // -1 is only a sentinel for a missing position. A given position must lie in 0..15.
    e.position = static_cast<int>(integer(j, "position", w, -1, 0, 15));
    if (e.position < 0) fail(at(w, "position"), "missing");
    std::string protocol = text(j, "protocol", w, "ses");
    if (protocol == "saf-te") {
        e.protocol = Enclosure::Protocol::Safte;
    } else if (protocol != "ses") {
        fail(at(w, "protocol"), "expected ses or saf-te");
    }
    bool ses = e.protocol == Enclosure::Protocol::Ses;
    e.serial = text(j, "serial", w, "");
    e.help = text(j, "help", w, "");
    e.safteSignature = flag(j, "signature", w, true);
    e.fahrenheit = flag(j, "fahrenheit", w, false);
    // The "audible" member becomes bit 0 of global flag byte 0. safteWrite writes that bit back to
    // the same member.
    e.globalFlags[0] = flag(j, "audible", w, true) ? 1 : 0;
    SubEnclosure defaults;
    defaults.vendor = ses ? "VKSES   " : "Ostrane ";
    defaults.product = ses ? "EB-1600 Backplane" : "EB-800 SAF-TE";
    defaults.revision = "0100";
    // Example: position 3 gives 0x5000C50000000003.
    defaults.logicalId = 0x5000C50000000000ull + static_cast<uint64_t>(e.position);
    const Json* subs = member(j, "subenclosures");
    // Only SES reads "subenclosures". A SAF-TE enclosure, or an SES one without the member, takes
    // its single sub-enclosure from the enclosure object itself. With several sub-enclosures, the
    // top-level vendor, product and revision become each one's defaults, and all of them share the
    // default logical id.
    if (subs && ses) {
        std::string sw = at(w, "subenclosures");
        if (!subs->is_array() || subs->empty() || subs->size() > 8)
            fail(sw, "expected an array of 1 to 8 sub-enclosures");
        SubEnclosure base = defaults;
        base.vendor = text(j, "vendor", w, defaults.vendor);
        base.product = text(j, "product", w, defaults.product);
        base.revision = text(j, "revision", w, defaults.revision);
        for (size_t i = 0; i < subs->size(); ++i)
            e.subs.push_back(subEnclosure((*subs)[i], at(sw, i), base, ses));
    } else {
        e.subs.push_back(subEnclosure(j, w, defaults, ses));
    }
    e.lunMode = static_cast<uint8_t>(
        integer(j, "lun_mode", w, ses ? (e.subs.size() > 1 ? 1 : 2) : 0, 0, 255));
    // These overrides let a page report a code or length other than the one of the page that was
    // built.
    byPage(j, "page_code", w, [&](uint8_t page, const Json& v, const std::string& pw) {
        e.pageCode[page] = static_cast<uint8_t>(integer(v, pw, 0, 255));
    });
    byPage(j, "page_length", w, [&](uint8_t page, const Json& v, const std::string& pw) {
        e.pageLength[page] = static_cast<uint32_t>(integer(v, pw, 0, 65535));
    });
    return e;
}

}  // namespace

ElementGroup* Enclosure::group(size_t sub, const char* key) {
    // Returns null for a sub-enclosure index out of range and when no group has this key.
    if (sub >= subs.size()) return nullptr;
    for (ElementGroup& g : subs[sub].groups)
        if (g.key == key) return &g;
    return nullptr;
}

std::vector<Enclosure> compileEnclosures(const Json& controller, const std::string& where) {
    std::vector<Enclosure> out;
    const Json* list = member(controller, "enclosures");
    // A controller without "enclosures" has none, which is not an error.
    if (!list) return out;
    std::string w = at(where, "enclosures");
    if (!list->is_array()) fail(w, "expected an array");
    std::set<int> positions;
    for (size_t i = 0; i < list->size(); ++i) {
        out.push_back(enclosure((*list)[i], at(w, i)));
        // A repeated position fails, and so does a protocol different from the first enclosure's.
        // enclosureParam reports the first enclosure's protocol for all of them.
        if (!positions.insert(out.back().position).second)
            fail(at(at(w, i), "position"), "two enclosures at one position");
        if (out.back().protocol != out.front().protocol)
            fail(at(at(w, i), "protocol"), "a controller speaks one enclosure protocol");
    }
    return out;
}

}  // namespace vkemu
