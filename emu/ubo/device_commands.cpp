// The container commands about one drive (addressed by its device cookie):
// its write-cache policy, a device action and the 384-byte software sector
// the library keeps on it; the alarm settings; and the adapter's
// physical-device (PPI) table.
#include <cstdio>
#include <string>

#include "emu/ubo/config_model.h"
#include "emu/ubo/container_edit.h"
#include "emu/ubo/ct_command.h"

namespace uboemu {

namespace {

constexpr uint32_t kDeviceReplyOk = 218, kReplyNoDevice = 219;
constexpr size_t kSwSectorBytes = 384;

// The adapter's model as the cache holds it: read, never copied.
Json& diskDoc(CtCommand& c, int slice) {
    c.f.req.changed = true;
    return c.f.req.sc.adapterDoc(c.f.req.adapter)["disks"][static_cast<size_t>(slice)];
}

// The drive addressed by p1, or -1 (the reply says so).
int drive(CtCommand& c) {
    int s = currentModel(c)->sliceOfCookie(c.p1);
    c.reply = s < 0 ? kReplyNoDevice : kDeviceReplyOk;
    return s;
}

void setCachePolicy(CtCommand& c) {
    int s = drive(c);
    if (s >= 0) diskDoc(c, s)["write_cache"] = c.p2 != 0;
}

void getCachePolicy(CtCommand& c) {
    int s = drive(c);
    if (s >= 0)
        c.word3 = c.f.adapter()["disks"][static_cast<size_t>(s)].value("write_cache", false);
}

void deviceAction(CtCommand& c) {
    drive(c);
}

// The software sector lives in the disk's "sw_sector" (hex); a disk never
// written reads as zeros.
void readSwSector(CtCommand& c) {
    int s = drive(c);
    if (s < 0) return;
    c.result.assign(kSwSectorBytes, 0);
    std::string hex = c.f.adapter()["disks"][static_cast<size_t>(s)].value("sw_sector", "");
    for (size_t i = 0; i + 1 < hex.size() && i / 2 < kSwSectorBytes; i += 2)
        c.result[i / 2] = static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16));
}

void writeSwSector(CtCommand& c) {
    int s = drive(c);
    if (s < 0) return;
    std::string hex;
    char b[3];
    for (size_t i = 0; i < kSwSectorBytes; ++i) {
        std::snprintf(b, sizeof b, "%02x", c.in[i]);
        hex += b;
    }
    diskDoc(c, s)["sw_sector"] = hex;
}

// The alarm's settings: bit 1 of the first byte enables it (191); bit 0
// switches its sound on with the tone at byte 4 (192), which a disabled
// alarm ignores (reply 3).
void setAlarm(CtCommand& c) {
    c.f.req.changed = true;
    c.f.req.sc.adapterDoc(c.f.req.adapter)["info"]["alarm_on"] = (c.in[0] & 2) != 0;
    c.reply = 1;
}

void soundAlarm(CtCommand& c) {
    Json& adapter = c.f.req.sc.adapterDoc(c.f.req.adapter);
    const Json* known = emucommon::member(adapter, "info");
    if (!known || !known->value("alarm_on", false)) {
        c.reply = 3;
        return;
    }
    Json& info = adapter["info"];
    c.f.req.changed = true;
    info["alarm_sound"] = (c.in[0] & 1) != 0;
    if ((c.in[0] & 1) != 0) info["alarm_tone"] = rd32(c.in + 4);
    c.reply = 1;
}

// The adapter forgets its PPI table and learns it again from the drives
// that answer: a reachable drive is no longer marked missing.
void clearPpi(CtCommand& c) {
    Json& doc = c.f.req.sc.adapterDoc(c.f.req.adapter);
    if (doc.contains("disks") && doc["disks"].is_array()) {
        for (Json& d : doc["disks"]) d.erase("ppi_missing");
    }
    c.f.req.changed = true;
    c.reply = kDeviceReplyOk;
}

// The PPI header: word 1 the table's age, word 4 its entries.
void ppiHeader(CtCommand& c) {
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    c.result.assign(kPpiHeaderBytes, 0);
    wr32(c.result.data() + 4, m.ppiAge);
    // "ppi_count" makes the header claim another count.
    int64_t count =
        adapterField(c.f.adapter(), "info", "ppi_count", static_cast<int64_t>(m.ppi.size()));
    wr32(c.result.data() + 16, static_cast<uint32_t>(count));
    c.reply = kDeviceReplyOk;
}

void ppiEntries(CtCommand& c) {
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    for (const auto& e : m.ppi) c.result.insert(c.result.end(), e.begin(), e.end());
    c.reply = kDeviceReplyOk;
}

constexpr CtHandler kDevices[] = {
    {191, "SET_ALARM", setAlarm},
    {192, "SET_ALARM_STATE", soundAlarm},
    {194, "GET_PPI_INFO", ppiHeader},
    {195, "GET_PPI_TABLE", ppiEntries},
    {202, "CLEAR_PPI", clearPpi},
    {203, "SET_DEVICE_CACHE_POLICY", setCachePolicy},
    {204, "GET_DEVICE_CACHE_POLICY", getCachePolicy},
    {207, "DEVICE_COMMAND_207", deviceAction},
    {208, "READ_SW_SECTOR", readSwSector},
    {209, "WRITE_SW_SECTOR", writeSwSector},
};

}  // namespace

std::span<const CtHandler> deviceCommands() {
    return kDevices;
}

}  // namespace uboemu
