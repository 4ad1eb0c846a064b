// SES diagnostic pages built from the enclosure's elements, and the control
// page that changes them.
#include <algorithm>
#include <cstring>

#include "emu/vk/bytes.h"
#include "emu/vk/enclosures/enclosures.h"
#include "emu/vk/scenario.h"

namespace vkemu {

namespace {

using Bytes = std::vector<uint8_t>;

// Every page built here starts with this 8-byte header. The status elements therefore begin at
// this offset, and sesControl walks its control data from the same offset.
constexpr size_t kHeader = 8;              // page code, flags, length, generation code
// The descriptor body is 8 bytes of logical id, 8 of vendor, 16 of product and 4 of revision, and
// it follows the descriptor's own 4 leading bytes.
constexpr uint8_t kDescriptorLength = 36;  // enclosure descriptor bytes 4-39

// The generation code (bytes 4-7) counts configuration changes: none here.
Bytes header(uint8_t page) {
    // All bytes start as zero, so the generation code reads 0. The length in bytes 2-3 is written
    // later by finish.
    Bytes b(kHeader, 0);
    b[0] = page;
    return b;
}

void finish(Bytes& b) {
    // The length counts every byte after the first four, so finish must run after the last byte is
    // appended. For example, a status page with one group of two elements is 8 + 4 + 8 = 20 bytes,
    // so it declares 16.
    putBE(&b[2], 2, b.size() - 4);
}

// Page 1 is the header, one enclosure descriptor, then one 4-byte type header per group. The
// groups appear in the same order that status() lays out their elements.
Bytes configuration(const SubEnclosure& s, size_t sub) {
    Bytes b = header(1);
    Bytes d(4 + kDescriptorLength, 0);
    d[0] = 0x11;  // one enclosure services process, this one
    d[1] = static_cast<uint8_t>(sub);
    // This is the number of type headers appended by the loop below.
    d[2] = static_cast<uint8_t>(s.groups.size());
    d[3] = kDescriptorLength;
    putBE(&d[4], 8, s.logicalId);
    putPadded(&d[12], 8, s.vendor);
    putPadded(&d[20], 16, s.product);
    putPadded(&d[36], 4, s.revision);
    b.insert(b.end(), d.begin(), d.end());
    for (const ElementGroup& g : s.groups) {
        // Each type header holds the type, the element count in one byte, the sub-enclosure index,
        // and a last byte of zero.
        uint8_t t[4] = {g.type, static_cast<uint8_t>(g.elements.size()), static_cast<uint8_t>(sub),
                        0};
        b.insert(b.end(), t, t + 4);
    }
    finish(b);
    return b;
}

// The 4-byte status element of one element of a type.
void statusElement(uint8_t type, const EnclosureElement& x, uint8_t* p) {
    // Only the low four bits of code are kept. Bits 4-7 of byte 0 stay zero, and types not listed
    // below leave bytes 1-3 zero as the caller set them.
    p[0] = x.code & 0x0F;
    uint8_t ident = x.ident ? 0x80 : 0;
    switch (type) {
        case 1:
        case 23:
            // For types 1 and 23, ident goes in byte 2 bit 1 rather than byte 1 bit 7, and apply
            // reads it back from the same place.
            p[2] = static_cast<uint8_t>((x.readyToInsert ? 0x08 : 0) | (x.removing ? 0x04 : 0) |
                                        (x.ident ? 0x02 : 0));
            return;
        case 2:
            p[1] = ident;
            p[2] = static_cast<uint8_t>((x.faults & 7) << 1);
            // Exactly one of bit 4 (off) and bit 5 (on) is set.
            p[3] = static_cast<uint8_t>((x.fail ? 0x40 : 0) | (x.off ? 0x10 : 0x20));
            return;
        case 3: {
            // Speed is rpm/10, split into 11 bits. For example, 5000 rpm gives 500 = 0x1F4, so
            // byte 1 carries 0x01 and byte 2 carries 0xF4. An element that is off reports speed 0.
            int speed = x.off ? 0 : x.rpm / 10;
            p[1] = static_cast<uint8_t>(ident | ((speed >> 8) & 0x07));
            p[2] = static_cast<uint8_t>(speed);
            p[3] = static_cast<uint8_t>((x.fail ? 0x40 : 0) | (x.off ? 0x10 : 0x20) |
                                        (x.speedCode & 7));
            return;
        }
        case 4:
            p[1] = ident;
            // The temperature is offset by 20 and clamped. For example, 35 °C reads 55, -25 °C
            // reads 0, and anything above 235 °C reads 255.
            p[2] = static_cast<uint8_t>(std::clamp(x.celsius + 20, 0, 255));
            p[3] = x.limits & 0x0F;
            return;
        case 5:
            p[1] = ident;
            p[3] = x.unlocked ? 1 : 0;
            return;
        case 6:
            p[1] = static_cast<uint8_t>(ident | (x.fail ? 0x40 : 0));
            p[3] = static_cast<uint8_t>((x.muted ? 0x40 : 0) | (x.remind ? 0x10 : 0) |
                                        (x.tone & 0x0F));
            return;
        case 14:
            p[1] = ident;
            p[2] = static_cast<uint8_t>((x.fail ? 0x02 : 0) | (x.warning ? 0x01 : 0));
            return;
    }
}

// Page 2 holds, for each group, an all-zero overall element followed by one 4-byte element per
// entry. Its size is 8 plus 4 × (1 + n) for each group.
Bytes status(const SubEnclosure& s) {
    Bytes b = header(2);
    for (const ElementGroup& g : s.groups) {
        b.insert(b.end(), 4, 0);  // the type's overall element
        for (const EnclosureElement& x : g.elements) {
            // The buffer is zeroed because statusElement writes only the bytes its type uses.
            uint8_t p[4] = {};
            statusElement(g.type, x, p);
            b.insert(b.end(), p, p + 4);
        }
    }
    finish(b);
    return b;
}

Bytes supported(const Enclosure& e) {
    // The page lists 0, 1, 2, plus 3 only when help text exists. For example, without help the
    // page is 7 bytes: 0,0,0,3,0,1,2.
    Bytes b(e.help.empty() ? 7 : 8, 0);
    for (uint8_t p = 0; p + 4u < b.size(); ++p) b[4 + p] = p;
    finish(b);
    return b;
}

Bytes helpText(const Enclosure& e) {
    // The text follows the 4-byte header directly, with no generation code and no terminator.
    // sesPage calls this only when help is not empty.
    Bytes b(4 + e.help.size(), 0);
    b[0] = 3;
    std::memcpy(&b[4], e.help.data(), e.help.size());
    finish(b);
    return b;
}

// What a control element asks of an element; true when anything changed.
bool apply(uint8_t type, const uint8_t* c, EnclosureElement& x, nlohmann::json& doc) {
    // Both the field and the document key are written only when the value changes, so unchanged
    // requests leave the document untouched.
    auto set = [&](bool& field, bool value, const char* key) {
        if (field == value) return false;
        field = value;
        doc[key] = value;
        return true;
    };
    bool changed = false;
    switch (type) {
        case 1:
        case 23:
            return set(x.ident, c[2] & 0x02, "ident");
        case 2:
            changed = set(x.ident, c[1] & 0x80, "ident");
            // An element with ignoresControl keeps its power state whatever byte 3 asks.
            if (!x.ignoresControl) {
                bool on = c[3] & 0x20;
                // This branch runs when the current state differs from the request. For example,
                // if the element is on and bit 5 is clear, then on=false, x.off becomes true and
                // the code becomes kSesNotAvailable.
                if (x.off == on) {
                    x.off = !on;
                    x.code = on ? kSesOk : kSesNotAvailable;
                    doc["on"] = on;
                    doc.erase("state");
                    changed = true;
                }
            }
            return changed;
        case 6: {
            changed = set(x.ident, c[1] & 0x80, "ident");
            changed |= set(x.muted, c[3] & 0x40, "muted");
            changed |= set(x.remind, c[3] & 0x10, "remind");
            // The alarm sounds only the tones it has.
            uint8_t tone = c[3] & 0x0F & x.tones;
            if (tone != x.tone) {
                x.tone = tone;
                doc["tone"] = tone;
                changed = true;
            }
            return changed;
        }
        case 3:
        case 4:
        case 5:
        case 14:
            // For these types, only ident can be changed.
            return set(x.ident, c[1] & 0x80, "ident");
    }
    return false;
}

}  // namespace

// A raw page stored for the sub-enclosure takes precedence over a built one. Page-code and length
// overrides from the enclosure then apply to either kind. An unknown page, or page 3 without help,
// yields an empty vector.
Bytes sesPage(const Enclosure& e, size_t sub, uint8_t page) {
    const SubEnclosure& s = e.subs[sub];
    Bytes b;
    if (auto raw = s.rawPages.find(page); raw != s.rawPages.end()) {
        b = raw->second;
    } else {
        switch (page) {
            case 0:
                b = supported(e);
                break;
            case 1:
                b = configuration(s, sub);
                break;
            case 2:
                b = status(s);
                break;
            case 3:
                if (e.help.empty()) return {};
                b = helpText(e);
                break;
            default:
                return {};
        }
    }
    // This guarantees bytes 0-3 exist, so the overrides below can be written even on a raw page
    // shorter than a header.
    if (b.size() < 4) b.resize(4, 0);
    if (auto c = e.pageCode.find(page); c != e.pageCode.end()) b[0] = c->second;
    // The override replaces the computed length even when it no longer matches the page size.
    if (auto l = e.pageLength.find(page); l != e.pageLength.end()) putBE(&b[2], 2, l->second);
    return b;
}

// The request is refused, with nothing changed, unless it is page 2 and declares exactly the
// current status page's length. Otherwise every element whose byte 0 has bit 7 set is applied to
// both the model and the scenario document. The function returns true even when no element was
// selected.
bool sesControl(Scenario& sc, Controller& c, size_t enclosure, size_t sub, const uint8_t* data,
                size_t length) {
    Enclosure& e = c.enclosures[enclosure];
    SubEnclosure& s = e.subs[sub];
    // The status page is built here only for its size, which the control data must match.
    Bytes current = status(s);
    // The control page has the status page's length; its elements line up.
    if (length < current.size() || data[0] != 2 ||
        (static_cast<size_t>(data[2]) << 8 | data[3]) + 4 != current.size())
        return false;
    // nlohmann's non-const operator[] creates any missing entries on the way.
    nlohmann::json& encDoc = sc.docOf(c)["enclosures"][enclosure];
    nlohmann::json& subDoc =
        encDoc.contains("subenclosures") ? encDoc["subenclosures"][sub] : encDoc;
    size_t at = kHeader;
    for (ElementGroup& g : s.groups) {
        // The offset advances exactly as status() lays out its elements.
        at += 4;  // overall element: nothing to control here
        for (size_t i = 0; i < g.elements.size(); ++i, at += 4) {
            const uint8_t* ctl = data + at;
            // A group with an empty key has no place in the document, so it is skipped even when
            // selected.
            if (!(ctl[0] & 0x80) || g.key.empty()) continue;  // not SELECTed
            // The "enclosure" group maps to a single object; every other group maps to an array
            // indexed by element.
            nlohmann::json& doc = g.key == "enclosure" ? subDoc["enclosure"] : subDoc[g.key][i];
            // An element the description left out is written as one.
            if (!doc.is_object()) doc = nlohmann::json::object();
            apply(g.type, ctl, g.elements[i], doc);
        }
    }
    return true;
}

}  // namespace vkemu
