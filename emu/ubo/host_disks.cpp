// Containers as SCSI disks of the adapter's SCSI host: the driver's answer
// to how a container is mapped and whether the host uses it
// (ORVCTL_QUERY_DISK), and the removal of a container's disk
// (ORVCTL_DELETE_DISK). A container of the scenario is mapped to target =
// its number and lun 0 on channel 0 unless described otherwise.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "emu/ubo/config_model.h"
#include "emu/ubo/core.h"
#include "emu/ubo/fib.h"

namespace uboemu {

namespace {

// QUERY_DISK record offsets.
constexpr size_t kContainer = 0, kBus = 4, kTarget = 8, kLun = 12, kValid = 16, kHostLocked = 20,
                 kDeleted = 24, kInstance = 28, kName = 32, kDiskNameBytes = 10, kUnmapped = 44;

int64_t field(const Json& c, const char* key, int64_t def) {
    auto it = c.find(key);
    if (it == c.end()) return def;
    if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
    return static_cast<int64_t>(emucommon::word64(*it, std::string("containers[].") + key));
}

Json* containerDoc(Scenario& sc, const Adapter& a, uint32_t number) {
    Json& doc = sc.adapterDoc(a);
    if (!doc.contains("containers") || !doc["containers"].is_array()) return nullptr;
    // The container the adapter holds at the number, then one RECONFIG
    // deleted there (a new container at the number is a new disk), then a
    // disk the host kept of one the adapter took away from it.
    Json* deleted = nullptr;
    Json* leftBehind = nullptr;
    for (Json& c : doc["containers"])
        if (c.contains("number") &&
            emucommon::integer(c["number"], "containers[].number", 0, UINT32_MAX) == number) {
            if (c.value("left_behind", false))
                leftBehind = leftBehind != nullptr ? leftBehind : &c;
            else if (field(c, "deleted", 0) != 0)
                deleted = deleted != nullptr ? deleted : &c;
            else
                return &c;
        }
    return deleted != nullptr ? deleted : leftBehind;
}

}  // namespace

int queryDisk(Request& r) {
    uint8_t* q = r.record;
    uint32_t number = rd32(q + kContainer);
    std::memset(q + kBus, 0, 48 - kBus);
    for (size_t off : {kBus, kTarget, kLun, kInstance}) wr32(q + off, UINT32_MAX);
    const Json* c = containerDoc(r.sc, r.adapter, number);
    const Json& a = r.sc.adapterDoc(r.adapter);
    wr32(q + kInstance, adapterField(a, "info", "scsi_host_unknown", 0)
                            ? UINT32_MAX
                            : static_cast<uint32_t>(r.adapter.host));
    if (c == nullptr) return 0;  // not a container of this adapter: not valid
    wr32(q + kBus, 0);
    wr32(q + kTarget, static_cast<uint32_t>(field(*c, "target", number)));
    wr32(q + kLun, static_cast<uint32_t>(field(*c, "lun", 0)));
    wr32(q + kValid, 1);
    // The adapter holds a snapshot's backing container as the host holds an
    // open disk.
    wr32(q + kHostLocked, field(*c, "open", 0) || backsLiveSnapshot(a, number) ? 1 : 0);
    wr32(q + kDeleted, field(*c, "deleted", 0) || field(*c, "host_deleted", 0) ? 1 : 0);
    std::string name =
        c->contains("disk") && (*c)["disk"].is_string() ? (*c)["disk"].get<std::string>() : "";
    std::memcpy(q + kName, name.data(), std::min(name.size(), kDiskNameBytes - 1));
    wr32(q + kUnmapped, name.empty() ? 1 : 0);
    return 0;
}

// The host's disk of the container goes; the container stays on the adapter.
int deleteDisk(Request& r) {
    Json* c = containerDoc(r.sc, r.adapter, r.container);
    if (c == nullptr) return (errno = ENXIO, -1);
    (*c)["host_deleted"] = true;
    Core::get().markDirty();
    return 0;
}

void midLayerCommand(Scenario& sc, const std::string& command) {
    int host = -1, channel = -1, target = -1, lun = -1;
    if (std::sscanf(command.c_str(), "scsi add-single-device %d %d %d %d", &host, &channel, &target,
                    &lun) != 4 ||
        channel != 0)
        return;
    const Adapter* a = sc.adapterAtHost(host);
    if (a == nullptr) return;
    Json& doc = sc.adapterDoc(*a);
    if (!doc.contains("containers") || !doc["containers"].is_array()) return;
    for (Json& c : doc["containers"]) {
        if (!c.contains("number") || c.value("left_behind", false)) continue;
        const int64_t number = field(c, "number", -1);
        if (field(c, "target", number) != target || field(c, "lun", 0) != lun) continue;
        c.erase("host_deleted");
        // The mid-layer's probe finds the container: it becomes a disk of
        // the host, which keeps the name it had.
        if (c.contains("type") && !(c.contains("disk") && c["disk"].is_string()))
            c["disk"] = freeHostDiskName(sc);
    }
}

}  // namespace uboemu
