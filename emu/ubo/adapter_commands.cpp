// The adapter-level container commands the library's open reads: the SCSI
// method, the container options, the miscellaneous status, the container
// count, the alarm and the read-write notice; and the bus information
// behind VM_Ioctl. Every value derives from the adapter's description.
#include "emu/ubo/adapter_commands.h"

#include <algorithm>

#include "emu/ubo/fib.h"

namespace uboemu {

namespace {

int64_t info(const Json& a, const char* key, int64_t def) {
    return adapterField(a, "info", key, def);
}

void putWord(std::vector<uint8_t>& b, size_t word, uint32_t v) {
    if (b.size() < 4 * (word + 1)) b.resize(4 * (word + 1));
    wr32(b.data() + 4 * word, v);
}

}  // namespace

void ctScsiMethod(AdapterCommand& c) {
    c.reply = static_cast<uint32_t>(info(c.adapter, "scsi_method", 1));
}

// CONTAINER_OPTIONS (reply 192): element limits in words 1, 10 and 28, the
// per-kind limits in words 8, 17, ..., 71, and the chunk sizes in sectors:
// word 11 the smallest, 12 the largest, 13 the step, 5 the default.
void ctContainerOptions(AdapterCommand& c) {
    constexpr uint32_t kReply = 192;
    c.result.assign(288, 0);
    uint32_t elements = static_cast<uint32_t>(info(c.adapter, "max_elements", 64));
    for (size_t w : {1, 10, 28}) putWord(c.result, w, elements);
    for (size_t w = 8; w <= 71; w += 9) putWord(c.result, w, elements);
    putWord(c.result, 11, static_cast<uint32_t>(info(c.adapter, "min_chunk_sectors", 16)));
    putWord(c.result, 12, static_cast<uint32_t>(info(c.adapter, "max_chunk_sectors", 2048)));
    putWord(c.result, 13, static_cast<uint32_t>(info(c.adapter, "chunk_step_sectors", 16)));
    putWord(c.result, 5, static_cast<uint32_t>(info(c.adapter, "default_chunk_sectors", 128)));
    c.reply = kReply;
}

// GET_MISC_STATUS (reply 205): word 0 the cluster flag, words 4 and 5 the
// adapter's host id (its serial number and 0).
void ctMiscStatus(AdapterCommand& c) {
    constexpr uint32_t kReply = 205;
    c.result.assign(40, 0);
    putWord(c.result, 0, static_cast<uint32_t>(info(c.adapter, "cluster_flag", 0)));
    putWord(c.result, 4, static_cast<uint32_t>(serialNumber(c.adapter, c.host)));
    putWord(c.result, 5, static_cast<uint32_t>(info(c.adapter, "serial_signature", 0)));
    c.reply = kReply;
}

// GET_CONTAINER_COUNT: container numbers, and how many of them the host sees.
void ctContainerCount(AdapterCommand& c) {
    c.reply = static_cast<uint32_t>(info(c.adapter, "container_count", 64));
    c.word3 = static_cast<uint32_t>(info(c.adapter, "host_visible_containers", 24));
    c.word4 = 0;
}

// The alarm (reply 1): in the first byte bit 1 when it is enabled, bit 0
// when its sound is switched on, bit 2 while it sounds (on and enabled).
void ctAlarmState(AdapterCommand& c) {
    c.result.assign(8, 0);
    const bool enabled = info(c.adapter, "alarm_on", 0) != 0;
    const bool sound = info(c.adapter, "alarm_sound", 0) != 0;
    c.result[0] =
        static_cast<uint8_t>((enabled ? 2 : 0) | (sound ? 1 : 0) | (enabled && sound ? 4 : 0));
    c.reply = 1;
}

void ctOpenReadWrite(AdapterCommand& c) {
    c.reply = 0;
}

// The slices are the adapter's disks.
size_t sliceCount(const Json& a) {
    return a.contains("disks") && a["disks"].is_array() ? a["disks"].size() : 0;
}

void ctSliceCount(AdapterCommand& c) {
    c.reply = static_cast<uint32_t>(sliceCount(c.adapter));
}

// READ_SERIAL_NUMBER: the serial number and the word beside it.
void ctReadSerialNumber(AdapterCommand& c) {
    c.result.assign(8, 0);
    putWord(c.result, 0, static_cast<uint32_t>(serialNumber(c.adapter, c.host)));
    c.reply = 0;
}

// READ_DATA (reply 208): 64 KB from a sector of a slice; the sectors of a
// disk read as a pattern of the slice, the sector and the byte. A disk
// described as "unreadable" is refused.
void ctReadData(AdapterCommand& c) {
    constexpr uint32_t kReply = 208, kRefused = 0;
    constexpr size_t kBytes = 65536;
    if (c.p1 >= sliceCount(c.adapter) || c.adapter["disks"][c.p1].value("unreadable", false)) {
        c.reply = kRefused;
        return;
    }
    c.result.resize(kBytes);
    for (size_t i = 0; i < kBytes; ++i)
        c.result[i] = static_cast<uint8_t>(c.p1 * 37 + c.p2 + i / 512 + i);
    c.reply = kReply;
}

// GET_NVRAM (reply 213): the 64 KB NVRAM image, a pattern of its offset.
void ctGetNvram(AdapterCommand& c) {
    constexpr uint32_t kReply = 213;
    constexpr size_t kBytes = 65536;
    c.result.resize(kBytes);
    for (size_t i = 0; i < kBytes; ++i) c.result[i] = static_cast<uint8_t>((i * 7) ^ (i >> 8));
    c.reply = kReply;
}

int64_t adapterBusCount(const Json& a) {
    int64_t buses = 1;
    if (a.contains("disks") && a["disks"].is_array())
        for (const Json& d : a["disks"])
            buses = std::max<int64_t>(buses, emucommon::numberOr(d, "bus", 0) + 1);
    return adapterField(a, "info", "buses", buses);
}

// VM_Ioctl sub-commands 12 (156 bytes) and 9 (32 bytes): word 1 the bus
// count, word 2 the highest target id, and in the long form the version.
bool busInformation(const Json& a, uint32_t sub, uint8_t* payload, size_t room) {
    constexpr uint32_t kLong = 12, kOld = 9;
    if (sub != kLong && sub != kOld) return false;
    if (sub == kLong && !info(a, "long_bus_info", 1)) return false;
    int64_t buses = adapterBusCount(a);
    size_t n = sub == kLong ? 156 : 32;
    if (room < n) return false;
    std::memset(payload, 0, n);
    wr32(payload + 4, static_cast<uint32_t>(buses));
    wr32(payload + 8, static_cast<uint32_t>(info(a, "highest_target", 15)));
    if (sub == kLong) wr32(payload + 32, static_cast<uint32_t>(info(a, "bus_info_version", 3)));
    // Per bus (the first ten): the adapter's own SCSI id, the interface
    // kind, the transfer code and the bus word; "channels" describes them.
    constexpr size_t kHostIds = 12, kInterfaces = 22, kTransfers = 36, kWords = 76;
    const Json* channels = nullptr;
    if (auto i = a.find("info");
        i != a.end() && i->contains("channels") && (*i)["channels"].is_array())
        channels = &(*i)["channels"];
    for (size_t b = 0; b < 10 && b < static_cast<size_t>(buses); ++b) {
        const Json none = Json::object();
        const Json& ch = channels && b < channels->size() ? (*channels)[b] : none;
        payload[kHostIds + b] = static_cast<uint8_t>(emucommon::numberOr(ch, "host_id", 7));
        payload[kInterfaces + b] = static_cast<uint8_t>(emucommon::numberOr(ch, "interface", 0));
        if (sub == kLong) {
            payload[kTransfers + b] = static_cast<uint8_t>(emucommon::numberOr(ch, "transfer", 9));
            payload[kWords + b] = static_cast<uint8_t>(emucommon::numberOr(ch, "word", 0));
        }
    }
    return true;
}

}  // namespace uboemu
