/*
 * Derives everything a Corvane drive reports beyond identity and capacity from its scenario
 * description. compileDrive reads the optional fields into the Drive, and driveParam, identifyPage
 * and the two SMART pages then only read that Drive, with the defaults compileDrive applied. Both
 * SMART pages walk one attribute list, so their entries name the same ids in the same order. Each
 * 512-byte page is finished by checksum, so its bytes sum to zero modulo 256.
 */
#include "emu/vk/drives.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "emu/vk/field_reader.h"
#include "emu/vk/units.h"

namespace vkemu {

using namespace fields;

namespace {

// Names accepted for "interface"; a string that matches none of them falls through to the integer
// reader.
const std::pair<const char*, uint8_t> kInterfaces[] = {
    {"none", 0}, {"sata", 1}, {"sas", 3}, {"sata-enclosure", 5}, {"sas-enclosure", 7}};

// ATA text: two characters per word, the first in the high byte, blank-padded.
void ataText(uint8_t* page, int word, int words, const std::string& t) {
    // `i ^ 1` swaps the two bytes of each word, so "AB" at word 10 lands as page[21] = 'A' and
    // page[20] = 'B'; text longer than 2 * words is cut, shorter text is padded with blanks.
    for (int i = 0; i < 2 * words; ++i) {
        char ch = static_cast<size_t>(i) < t.size() ? t[static_cast<size_t>(i)] : ' ';
        page[2 * word + (i ^ 1)] = static_cast<uint8_t>(ch);
    }
}

void putWord(uint8_t* page, int word, uint16_t v) {
    putU16(page + 2 * word, v);
}

void checksum(uint8_t* page) {
    uint8_t sum = 0;
    // Sums bytes 0..510; the negated sum in byte 511 makes the total 0, e.g. a sum of 0xA5 gives
    // 0x5B.
    for (int i = 0; i < 511; ++i) sum = static_cast<uint8_t>(sum + page[i]);
    page[511] = static_cast<uint8_t>(-sum);
}

// SMART attributes the drive keeps: id, flags, normalised value, threshold, raw.
struct Attribute {
    uint8_t id;
    uint16_t flags;
    uint8_t value, threshold;
    uint64_t raw;
};

std::vector<Attribute> attributes(const Drive& d) {
    // When failing, attribute 5 sits exactly at its threshold of 36; otherwise its value is 100
    // minus at most 50, so it never falls below 50 and stays above the threshold.
    bool failing = d.status == 0xF5;  // SMART failure: a value at its threshold
    // Negative temperatures report 0. Attribute 194's value is 100 - min(t, 99): 30 degrees gives
    // 70, and 99 or more gives 1.
    uint8_t t = static_cast<uint8_t>(std::clamp<int>(d.temperature, 0, 255));
    return {
        {1, 0x000F, 100, 16, 0},
        {5, 0x0033, static_cast<uint8_t>(failing ? 36 : 100 - std::min<int>(d.reallocated, 50)), 36,
         d.reallocated},
        {9, 0x0032, 100, 0, d.powerOnHours},
        {12, 0x0032, 100, 0, 42},
        {194, 0x0022, static_cast<uint8_t>(100 - std::min<int>(t, 99)), 0, t},
        {197, 0x0012, 100, 0, 0},
    };
}

}  // namespace

void compileDrive(const Json& j, const std::string& where, const Controller& c, Drive& d) {
    // Controllers of other generations leave the Drive as it was.
    if (c.gen != Generation::Corvane) return;
    d.temperature = static_cast<int16_t>(integer(j, "temperature", where, 30, -128, 127));
    d.reallocated = static_cast<uint16_t>(integer(j, "reallocated", where, 0, 0, 0xFFFF));
    d.powerOnHours = static_cast<uint16_t>(integer(j, "hours", where, 1000, 0, 0xFFFF));
    d.rpm = static_cast<uint16_t>(integer(j, "rpm", where, 7200, 0, 0xFFFF));
    d.linkSupported = static_cast<uint8_t>(integer(j, "link_speeds", where, 3, 0, 3));
    d.link = static_cast<uint8_t>(integer(j, "link_speed", where, 2, 0, 2));
    uint8_t iface = 1;
    if (const Json* it = member(j, "interface")) {
        bool named = false;
        if (it->is_string())
            for (const auto& [name, code] : kInterfaces)
                if (it->get_ref<const std::string&>() == name) iface = code, named = true;
        if (!named) iface = static_cast<uint8_t>(integer(j, "interface", where, 1, 0, 255));
    }
    // A stable WWN per drive unless given: NAA 5, a made-up company id, the
    // serial number's hash.
    uint64_t h = 1469598103934665603u;
    // Each serial byte is XORed into the hash and then multiplied, so the same serial always
    // yields the same WWN; d.serial must already be filled before this call.
    for (char ch : d.serial) h = (h ^ static_cast<uint8_t>(ch)) * 1099511628211u;
    // Only the low 36 bits of the hash go below the fixed prefix.
    uint64_t wwn = 0x5000C50000000000u | (h & 0xFFFFFFFFFu);
    if (const Json* it = member(j, "wwn")) {
        int64_t v = 0;
        if (it->is_string()) {
            errno = 0;
            char* end = nullptr;
            v = static_cast<int64_t>(
                std::strtoull(it->get_ref<const std::string&>().c_str(), &end, 16));
            // `*end` catches trailing non-hex text; errno catches values beyond 64 bits.
            if (errno || *end) fail(where + ".wwn", "expected 16 hex digits");
        } else if (!toInt(*it, v)) {
            fail(where + ".wwn", "expected 16 hex digits");
        }
        wwn = static_cast<uint64_t>(v);
    }
    d.wwn = wwn;
    d.flags = static_cast<uint8_t>(integer(j, "flags", where, 0, 0, 255));
    // Without "queuing" the field keeps whatever value it held before this call.
    if (const Json* it = member(j, "queuing")) {
        if (!it->is_boolean()) fail(where + ".queuing", "expected true or false");
        d.queuing = it->get<bool>();
    }
    d.interface = iface;
    d.drivePorts = static_cast<uint8_t>(integer(j, "drive_ports", where, 1, 0, 255));
    d.connections = static_cast<uint8_t>(integer(j, "connections", where, 1, 0, 255));
}

bool driveParam(const Drive& d, uint16_t id, uint8_t* out, size_t size) {
    uint64_t v = 0;
    switch (id) {
        case 12:
            v = d.flags;
            break;
        case 15:
            v = 1;
            break;
        case 16:
            v = d.queuing;
            break;
        case 17:
            v = d.linkSupported;
            break;
        case 18:
            v = d.link;
            break;
        case 19:
            v = d.reallocated;
            break;
        case 20:
            v = d.powerOnHours;
            break;
        case 22:
            // The cast keeps two's complement, so -5 degrees reads back as 0xFFFB.
            v = static_cast<uint16_t>(d.temperature);
            break;
        case 24:
            v = d.interface;
            break;
        case 25:
            v = d.drivePorts;
            break;
        case 26:
            v = d.connections;
            break;
        case 27:  // as the drive reports it: most significant byte first
            // The memset leaves bytes past the eighth at zero; a size below 8 keeps only the most
            // significant bytes.
            std::memset(out, 0, size);
            for (size_t i = 0; i < 8 && i < size; ++i)
                out[i] = static_cast<uint8_t>(d.wwn >> (56 - 8 * i));
            return true;
        case 33:
            v = d.rpm;
            break;
        // Unknown ids leave `out` untouched, and the caller decides what to report.
        default:
            return false;
    }
    // The value is laid into `size` bytes, cut or zero-padded as the header describes.
    putUint(out, size, v);
    return true;
}

void identifyPage(const Drive& d, uint8_t page[512]) {
    std::memset(page, 0, 512);
    uint64_t cap = d.capacity;
    putWord(page, 0, 0x0040);  // fixed ATA device
    putWord(page, 1, 16383);
    putWord(page, 3, 16);
    putWord(page, 6, 63);
    ataText(page, 10, 10, d.serial);
    ataText(page, 23, 4, d.firmware);
    ataText(page, 27, 20, d.model);
    putWord(page, 47, 0x8010);
    putWord(page, 49, 0x2F00);  // LBA, DMA, IORDY
    putWord(page, 53, 0x0007);
    // Word pair 60..61 holds at most 0x0FFFFFFF, low word first; larger drives report their full
    // size only in words 100..103.
    uint32_t lba28 = static_cast<uint32_t>(std::min<uint64_t>(cap, 0x0FFFFFFF));
    putWord(page, 60, static_cast<uint16_t>(lba28));
    putWord(page, 61, static_cast<uint16_t>(lba28 >> 16));
    putWord(page, 63, 0x0407);
    putWord(page, 64, 0x0003);
    putWord(page, 75, 31);   // queue depth 32
    uint16_t sata = 0x0100;  // native command queuing
    // Bit 0 of linkSupported sets 0x0002 and bit 1 sets 0x0004, so the default 3 gives 0x0106.
    if (d.linkSupported & 1) sata |= 0x0002;
    if (d.linkSupported & 2) sata |= 0x0004;
    putWord(page, 76, sata);
    putWord(page, 80, 0x01F0);  // ATA/ATAPI-4 to 8
    putWord(page, 82, 0x746B);
    putWord(page, 83, 0x7D01 | 0x0400);  // 48-bit addressing
    putWord(page, 84, 0x6123);           // bit 8: WWN
    putWord(page, 85, 0x7469);
    putWord(page, 86, 0xBC01 | 0x0400);
    putWord(page, 87, 0x6123);
    putWord(page, 88, 0x207F);
    // 48-bit capacity, least significant word first, e.g. capacity 0x1_0000_0002 gives words 2, 0,
    // 1, 0.
    for (int i = 0; i < 4; ++i) putWord(page, 100 + i, static_cast<uint16_t>(cap >> (16 * i)));
    putWord(page, 106, 0x4000);
    for (int i = 0; i < 4; ++i)
        putWord(page, 108 + i, static_cast<uint16_t>(d.wwn >> (48 - 16 * i)));
    putWord(page, 217, d.rpm == 0 ? 1 : d.rpm);
    putWord(page, 222, 0x101F);  // serial ATA
    // Byte 510 must be written before checksum runs, because byte 511 covers it too.
    page[510] = 0xA5;            // integrity word: signature, then the checksum
    checksum(page);
}

void smartDataPage(const Drive& d, uint8_t page[512]) {
    std::memset(page, 0, 512);
    putWord(page, 0, 0x0010);
    uint8_t* e = page + 2;
    // Each attribute takes 12 bytes starting at offset 2, so the six entries end at offset 74.
    for (const Attribute& a : attributes(d)) {
        e[0] = a.id;
        putU16(e + 1, a.flags);
        e[3] = a.value;
        // The same value is reported as current and worst.
        e[4] = a.value;
        // The raw value keeps its low 48 bits, least significant byte first.
        for (int i = 0; i < 6; ++i) e[5 + i] = static_cast<uint8_t>(a.raw >> (8 * i));
        e += 12;
    }
    page[362] = 0x82;  // off-line data collection completed
    putU16(page + 364, 120);
    page[367] = 0x7B;
    putU16(page + 368, 0x0003);
    page[370] = 0x01;
    page[372] = 2;   // short self-test minutes
    page[373] = 60;  // extended self-test minutes
    checksum(page);
}

void smartThresholdPage(const Drive& d, uint8_t page[512]) {
    std::memset(page, 0, 512);
    putWord(page, 0, 0x0010);
    uint8_t* e = page + 2;
    for (const Attribute& a : attributes(d)) {
        e[0] = a.id;
        // The threshold sits at the same entry offset as the id in the data page, so the two pages
        // line up entry by entry.
        e[1] = a.threshold;
        e += 12;
    }
    checksum(page);
}

}  // namespace vkemu
