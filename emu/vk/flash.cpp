/*
 * Keeps a controller's flash state across firmware download requests and mirrors it into the
 * scenario document. compileFlash loads a Flash from the controller's "flash" object.
 * downloadChunk advances it one chunk per request, and save writes it back after every outcome
 * past the lock check. A first chunk opens an image, later chunks add to its length, and reaching
 * or passing the expected length closes it: either install applies the header or a checksum error
 * is returned. versionText and versionBytes convert the installed version bytes to and from JSON
 * text.
 */
#include "emu/vk/flash.h"

#include <cstdlib>
#include <cstring>

#include "emu/vk/field_reader.h"
#include "emu/vk/handlers.h"

namespace vkemu {

using namespace fields;

namespace {

// Bounds a chunk's length both in a request and in the scenario's "chunks" list.
constexpr uint32_t kMaxChunk = 8192;
// A first chunk shorter than this carries no image size. The stored header is this long, which is
// 128 hex digits in the scenario.
constexpr uint32_t kHeaderSize = 64;
constexpr uint16_t kDownloadWord6 = 8;
// Header fields.
constexpr size_t kImageSize = 4, kSrlA = 24, kVersionText = 48, kVersionLength = 16;

// Lower-case, high nibble first: {0x0A, 0xF3} gives "0af3". unhex reads it back.
std::string bytesHex(const Bytes& b) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t v : b) out += {digits[v >> 4], digits[v & 15]};
    return out;
}

// Only exactly 128 digits (64 bytes) are accepted. Each pair must be consumed whole by strtoul, or
// the scenario is refused.
Bytes unhex(const std::string& s, const std::string& where) {
    Bytes out;
    if (s.size() != 2 * kHeaderSize) fail(where, "expected 128 hex digits");
    for (size_t i = 0; i < s.size(); i += 2) {
        char* end = nullptr;
        std::string pair = s.substr(i, 2);
        unsigned long v = std::strtoul(pair.c_str(), &end, 16);
        if (*end) fail(where, "expected 128 hex digits");
        out.push_back(static_cast<uint8_t>(v));
    }
    return out;
}

// The length of the UTF-8 character at s[i] (well formed: no overlong form,
// no surrogate, at most U+10FFFF), or 0 when none starts there.
size_t utf8Length(const std::string& s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t c = b(i);
    if (c < 0x80) return 1;
    // Lead bytes 0xC0, 0xC1 (always overlong) and 0xF5 and above (past U+10FFFF) start no
    // character.
    size_t n = c >= 0xC2 && c <= 0xDF   ? 2
               : c >= 0xE0 && c <= 0xEF ? 3
               : c >= 0xF0 && c <= 0xF4 ? 4
                                        : 0;
    // A sequence cut off by the end of the string counts as no character, so its lead byte is
    // escaped.
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((b(i + k) & 0xC0) != 0x80) return 0;
    // These second-byte limits reject overlong three- and four-byte forms, surrogates (0xED 0xA0
    // 0x80 is U+D800) and code points past U+10FFFF.
    const uint8_t second = b(i + 1);
    if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F) ||
        (c == 0xF0 && second < 0x90) || (c == 0xF4 && second > 0x8F))
        return 0;
    return n;
}

// "expected", "received" and "header" are written only while an image is in progress, which
// matches compileFlash reading "header" only when "expected" is nonzero.
void save(Scenario& sc, const Controller& c) {
    const Flash& f = c.flash;
    Json j = {{"images", f.images}, {"chunks", f.chunks}};
    if (f.expected)
        j["expected"] = f.expected, j["received"] = f.received, j["header"] = bytesHex(f.header);
    if (f.checksumErrors) j["checksum_errors"] = f.checksumErrors;
    sc.docOf(c)["flash"] = j;
}

// A whole image: the controller now runs the firmware it carries.
void install(CorvaneCall& call, const uint8_t* header) {
    Controller& c = call.ctl;
    // The version is at most 16 bytes and ends at the first NUL, so a version filling all 16 bytes
    // needs no terminator.
    const char* text = reinterpret_cast<const char*>(header + kVersionText);
    c.firmware.assign(text, strnlen(text, kVersionLength));
    c.srl = getU16(header + kSrlA);
    Json& cj = call.sc.docOf(c);
    cj["firmware"] = versionText(c.firmware);
    cj["srl"] = c.srl;
    ++c.flash.images;
}

}  // namespace

// For example, bytes 76 31 FF 5C give the text v1\xFF\\: two one-byte characters, an escaped stray
// byte, and a doubled backslash.
std::string versionText(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < bytes.size();) {
        if (bytes[i] == '\\') {
            out += "\\\\";
            ++i;
        } else if (size_t n = utf8Length(bytes, i); n > 0) {
            out.append(bytes, i, n);
            i += n;
        } else {
            const auto v = static_cast<uint8_t>(bytes[i++]);
            out += {'\\', 'x', digits[v >> 4], digits[v & 15]};
        }
    }
    return out;
}

// Pairs are read left to right, so \\x41 gives a backslash followed by "x41", not 'A'.
std::string versionBytes(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
                   hexDigit(text[i + 2]) >= 0 && hexDigit(text[i + 3]) >= 0) {
            out += static_cast<char>(hexDigit(text[i + 2]) << 4 | hexDigit(text[i + 3]));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// received is bounded by expected, so an idle flash (expected 0) must also have received 0.
Flash compileFlash(const Json& controller, const std::string& where) {
    Flash f;
    const Json* j = member(controller, "flash");
    if (!j) return f;
    std::string w = at(where, "flash");
    if (!j->is_object()) fail(w, "expected an object");
    f.images = static_cast<int>(integer(*j, "images", w, 0, 0, 1 << 30));
    f.checksumErrors = static_cast<int>(integer(*j, "checksum_errors", w, 0, 0, 1 << 30));
    f.expected = static_cast<uint32_t>(integer(*j, "expected", w, 0, 0, 0xFFFFFFFF));
    f.received = static_cast<uint32_t>(integer(*j, "received", w, 0, 0, f.expected));
    if (const Json* chunks = member(*j, "chunks")) {
        if (!chunks->is_array()) fail(at(w, "chunks"), "expected an array of lengths");
        for (size_t i = 0; i < chunks->size(); ++i)
            f.chunks.push_back(
                static_cast<uint32_t>(integer((*chunks)[i], at(at(w, "chunks"), i), 1, kMaxChunk)));
    }
    if (f.expected) f.header = unhex(text(*j, "header", w), at(w, "header"));
    return f;
}

void downloadChunk(CorvaneCall& call) {
    const uint8_t* cmd = call.command();
    if (cmd[1] != 2 + call.sc.host.hostWords() || getU16(cmd + 6) != kDownloadWord6 ||
        call.length == 0 || call.length > kMaxChunk)
        return call.firmwareError(kErrSizeMismatch);
    if (!call.ctl.lock.heldAt(call.nowMs)) return call.firmwareError(kErrNotLocked);
    Flash& f = call.ctl.flash;
    const uint8_t* data = call.data();
    // This is set before the checks below because every path after it saves the document.
    call.changed = true;
    if (f.expected == 0) {  // the first chunk carries the header
        // A chunk shorter than the header gives size 0 and is refused below. The flash stays idle,
        // and the image must restart.
        uint32_t size = call.length >= kHeaderSize ? getU32(data + kImageSize) : 0;
        if (size < kHeaderSize) {
            save(call.sc, call.ctl);
            return call.firmwareError(kErrInvalidField);
        }
        f.expected = size;
        f.received = 0;
        f.chunks.clear();
        f.header.assign(data, data + kHeaderSize);
    }
    // For example, with expected 20000, chunks of 8192 and 8192 reach 16384 and ask for more. A
    // third chunk of 3616 completes the image, while a third chunk of 8192 reaches 24576 and is
    // refused.
    f.received += call.length;
    f.chunks.push_back(call.length);
    if (f.received < f.expected) {
        save(call.sc, call.ctl);
        return call.firmwareError(kErrNextImageBuffer);
    }
    bool whole = f.received == f.expected;
    // State is reset before the outcome, so both success and refusal leave the flash idle. The
    // header is moved out because install needs it after this point.
    f.expected = f.received = 0;
    Bytes header = std::move(f.header);
    f.header.clear();
    if (!whole || f.checksumErrors > 0) {
        // Only complete images use up a scenario checksum error. An overrun image is refused
        // without consuming one.
        if (whole) --f.checksumErrors;
        save(call.sc, call.ctl);
        return call.firmwareError(kErrImageChecksum);
    }
    install(call, header.data());
    save(call.sc, call.ctl);
}

}  // namespace vkemu
