// The adapter's maintenance requests inside VM_Ioctl: the SCSI bus reset
// (sub-command 22), the flash memory (sub-command 82, addressed to the
// flash object): PCI ids, reading the BIOS and the firmware images in
// pieces of at most 224 bytes, and a transfer that writes a new image; and
// the battery's records.
//
// The flash holds what the firmware of the adapter's board would: two
// images (a 64 KB BIOS and a 2 MB firmware image) on types 7, 8, 10 to 12
// and 19, one 4,352 KB flash image on the others. Each firmware image carries
// a flash directory with the build number (`flash.build`, 4600) and an OEM
// component naming `flash.oem_id` (the adapter's `info.oem_id`); with
// `flash.directory: false` it has none. Unwritten bytes are a fixed pattern
// of the offset; an image written by a transfer is kept in the sandbox
// (`.flash-<host>-<image>.bin`), so that later processes read it back.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "emu/ubo/adapter_commands.h"
#include "emu/ubo/core.h"
#include "emu/ubo/fib.h"

namespace uboemu {

namespace {

constexpr size_t kIoctlPayload = 20;  // data byte of the sub-command's payload
constexpr uint32_t kIoctlStatusBad = 1;

// The flash request: offset, count, operation, then 224 data bytes.
namespace flash {
constexpr uint32_t kObjectId = 0x10610299;
constexpr size_t kOffset = 0, kCount = 4, kOperation = 8, kData = 12, kBytes = 236;
constexpr uint32_t kPieceMax = 224;
constexpr uint32_t kPciIds = 17, kReadBios = 0x120C8, kReadFirmware = 0x12078,
                   kStartFirmware = 0x1205A, kStartBios = 0x1206D, kWritePiece = 0x12033,
                   kComplete = 0x12066;
constexpr uint32_t kBiosBytes = 65536, kFirmwareBytes = 2097152, kFlashBytes = 4456448;
// Where the generated firmware keeps its flash directory and OEM component.
constexpr uint32_t kDirectoryAt = 0x4000, kOemComponentAt = 0x5000;
}  // namespace flash

enum class Image { Bios, Firmware };

const char* imageName(Image i) {
    return i == Image::Bios ? "bios" : "firmware";
}

// The boards with a BIOS and a firmware image: those of types 7, 8 and 10
// to 12, and those of type 19, whatever their OEM (the boards of classes 10
// to 12); `flash.images` (1 or 2) names the layout of any other board.
bool twoImages(const Json& a) {
    int64_t type = adapterField(a, "info", "type", 8);
    bool two = type == 7 || type == 8 || (type >= 10 && type <= 12) || type == 19;
    return adapterField(a, "flash", "images", two ? 2 : 1) == 2;
}

uint32_t imageBytes(const Json& a, Image i) {
    if (i == Image::Bios) return twoImages(a) ? flash::kBiosBytes : 0;
    return twoImages(a) ? flash::kFirmwareBytes : flash::kFlashBytes;
}

// The image as the factory flashed it.
std::vector<uint8_t> factoryImage(const Json& a, int host, Image i) {
    std::vector<uint8_t> b(imageBytes(a, i));
    uint32_t salt = (i == Image::Bios ? 0x55 : 0x11) + static_cast<uint32_t>(host) * 17;
    for (size_t k = 0; k < b.size(); ++k) b[k] = static_cast<uint8_t>(k * 131 + (k >> 9) + salt);
    if (i == Image::Firmware && adapterField(a, "flash", "directory", 1) != 0) {
        uint8_t* d = b.data() + flash::kDirectoryAt;
        std::memset(d, 0, 144 + 32 * 64);
        std::memcpy(d, "*** TELMORA FLAS", 16);
        std::memcpy(d + 16, "H DIRECTORY *** ", 16);
        wr32(d + 44, static_cast<uint32_t>(adapterField(a, "flash", "build", 4600)));
        wr32(d + 116, 1);                       // component 0 present
        wr32(d + 144, 5u << 12);                // of the OEM kind
        wr32(d + 148, flash::kOemComponentAt);  // at this offset of the image
        int64_t oem = adapterField(a, "info", "oem_id", 0x10);
        b[flash::kOemComponentAt + 156] =
            static_cast<uint8_t>(adapterField(a, "flash", "oem_id", oem));
    }
    return b;
}

std::string keptFile(int host, Image i) {
    return Core::get().root() + "/.flash-" + std::to_string(host) + "-" + imageName(i) + ".bin";
}

// The images in use, by file; re-read when the kept file or the
// description that makes the factory image changes.
struct Cached {
    std::string key;
    std::vector<uint8_t> bytes;
};
std::map<std::string, Cached>& cache() {
    static std::map<std::string, Cached> c;
    return c;
}

const std::vector<uint8_t>& currentImage(const Json& a, int host, Image i) {
    std::string file = keptFile(host, i);
    struct ::stat st {};
    bool kept = ::stat(file.c_str(), &st) == 0;
    std::string key =
        std::to_string(imageBytes(a, i)) + "/" + (a.contains("flash") ? a["flash"].dump() : "") +
        "/" + std::to_string(adapterField(a, "info", "oem_id", 0x10)) + "/" +
        (kept ? std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + "." +
                    std::to_string(st.st_size)
              : "factory");
    Cached& c = cache()[file];
    if (c.key == key) return c.bytes;
    c.key = key;
    c.bytes = factoryImage(a, host, i);
    if (kept) {
        std::ifstream in(file, std::ios::binary);
        in.read(reinterpret_cast<char*>(c.bytes.data()),
                static_cast<std::streamsize>(c.bytes.size()));
    }
    return c.bytes;
}

void keepImage(int host, Image i, const std::vector<uint8_t>& bytes) {
    std::string file = keptFile(host, i);
    std::string tmp = file + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    std::rename(tmp.c_str(), file.c_str());
}

// A write transfer in progress, by adapter.
struct IoctlTransfer {
    Image image = Image::Firmware;
    std::vector<uint8_t> bytes;
};
std::map<std::string, IoctlTransfer>& transfers() {
    static std::map<std::string, IoctlTransfer> t;
    return t;
}

bool flashRequest(FibRequest& f, uint8_t* p) {
    const Json& a = f.adapter();
    int host = f.req.adapter.host;
    uint32_t offset = rd32(p + flash::kOffset), count = rd32(p + flash::kCount);
    uint32_t op = rd32(p + flash::kOperation);
    std::string who = Core::get().root() + "#" + std::to_string(host);
    switch (op) {
        case flash::kPciIds: {
            int64_t type = adapterField(a, "info", "type", 8);
            uint32_t vendor = static_cast<uint32_t>(adapterField(a, "pci", "vendor", 0x1DB8));
            uint32_t device = static_cast<uint32_t>(adapterField(a, "pci", "device", 0x200 + type));
            uint32_t subVendor =
                static_cast<uint32_t>(adapterField(a, "pci", "sub_vendor", vendor));
            uint32_t subDevice =
                static_cast<uint32_t>(adapterField(a, "pci", "sub_device", 0x100 + host));
            wr32(p + flash::kOffset, (vendor & 0xFFFF) | (device & 0xFFFF) << 16);
            wr32(p + flash::kCount, (subVendor & 0xFFFF) | (subDevice & 0xFFFF) << 16);
            return true;
        }
        case flash::kReadBios:
        case flash::kReadFirmware: {
            Image i = op == flash::kReadBios ? Image::Bios : Image::Firmware;
            const std::vector<uint8_t>& image = currentImage(a, host, i);
            if (count > flash::kPieceMax || uint64_t{offset} + count > image.size()) return false;
            std::memcpy(p + flash::kData, image.data() + offset, count);
            return true;
        }
        case flash::kStartBios:
        case flash::kStartFirmware: {
            Image i = op == flash::kStartBios ? Image::Bios : Image::Firmware;
            if (offset != 0 || count == 0 || count > imageBytes(a, i)) return false;
            transfers()[who] = IoctlTransfer{i, std::vector<uint8_t>(count)};
            return true;
        }
        case flash::kWritePiece: {
            auto t = transfers().find(who);
            if (t == transfers().end() || count > flash::kPieceMax ||
                uint64_t{offset} + count > t->second.bytes.size())
                return false;
            std::memcpy(t->second.bytes.data() + offset, p + flash::kData, count);
            return true;
        }
        case flash::kComplete: {
            auto t = transfers().find(who);
            if (t == transfers().end()) return false;
            std::vector<uint8_t> image = currentImage(a, host, t->second.image);
            std::memcpy(image.data(), t->second.bytes.data(), t->second.bytes.size());
            keepImage(host, t->second.image, image);
            transfers().erase(t);
            return true;
        }
        default:
            return false;
    }
}

// SCSI bus reset: the bus number in the payload's first word. The resets
// are counted in the adapter's settings (`bus_resets`, one entry per reset).
bool resetBus(FibRequest& f, uint8_t* p) {
    uint32_t bus = rd32(p);
    if (bus >= adapterBusCount(f.adapter())) return false;
    f.req.changed = true;
    f.req.sc.adapterDoc(f.req.adapter)["settings"]["bus_resets"].push_back(bus);
    return true;
}

// The battery backup unit ("battery"): VM_Ioctl sub-commands 0x80000 (serial
// number), 0x100 (the battery's rating word) and 0x500000 (the record of
// type-18 boards); the status, recondition and extended records are served
// in emu/ubo/battery_requests.cpp. An adapter without a "battery" section
// answers every one with a bad status.
const Json* battery(FibRequest& f) {
    const Json& a = f.adapter();
    return a.contains("battery") && a["battery"].is_object() ? &a["battery"] : nullptr;
}

uint32_t batteryField(const Json& b, const char* key, int64_t def) {
    auto v = b.find(key);
    if (v == b.end()) return static_cast<uint32_t>(def);
    if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
    return static_cast<uint32_t>(
        emucommon::integer(*v, std::string("battery.") + key, INT32_MIN, UINT32_MAX));
}

void putWord16(uint8_t* p, size_t at, uint32_t v) {
    p[at] = static_cast<uint8_t>(v);
    p[at + 1] = static_cast<uint8_t>(v >> 8);
}

bool batterySerial(FibRequest& f, uint8_t* p) {
    const Json* b = battery(f);
    if (b == nullptr || !b->contains("serial")) return false;
    putWord16(p, 0, batteryField(*b, "serial", 0));
    return true;
}

bool batteryRating(FibRequest& f, uint8_t* p) {
    const Json* b = battery(f);
    if (b == nullptr || !b->contains("rating")) return false;
    putWord16(p, 0, batteryField(*b, "rating", 0));
    return true;
}

// Type-18 boards: temperature at 8, voltage 10, current 12, designed 14,
// full 16, remaining 18.
bool batteryRecord18(FibRequest& f, uint8_t* p) {
    const Json* b = battery(f);
    if (b == nullptr) return false;
    std::memset(p, 0, 24);
    putWord16(p, 8, batteryField(*b, "temperature", 30));
    putWord16(p, 10, batteryField(*b, "voltage", 4100));
    putWord16(p, 12, batteryField(*b, "current", 0));
    putWord16(p, 14, batteryField(*b, "designed", 1800));
    putWord16(p, 16, batteryField(*b, "full", 1700));
    putWord16(p, 18, batteryField(*b, "remaining", 1500));
    return true;
}

struct MaintenanceRow {
    uint32_t subCommand;
    const char* name;
    bool (*fn)(FibRequest&, uint8_t* payload);
};

constexpr MaintenanceRow kRows[] = {
    {22, "RESET_SCSI_BUS", resetBus},
    {82, "FLASH", flashRequest},
    {0x80000, "BATTERY_SERIAL", batterySerial},
    {0x100, "BATTERY_RATING", batteryRating},
    {0x500000, "BATTERY_RECORD_18", batteryRecord18},
};

}  // namespace

bool maintenanceIoctl(FibRequest& f) {
    constexpr size_t kObject = 3, kSubCommand = 4;
    uint32_t sub = f.word(kSubCommand);
    for (const MaintenanceRow& row : kRows) {
        if (row.subCommand != sub) continue;
        bool flashObject = f.word(kObject) == flash::kObjectId;
        bool ok = (sub == 82) == flashObject &&
                  (sub != 82 || f.size >= kIoctlPayload + flash::kBytes) &&
                  row.fn(f, f.data + kIoctlPayload);
        f.setWord(0, ok ? 0 : kIoctlStatusBad);
        return true;
    }
    return false;
}

}  // namespace uboemu
