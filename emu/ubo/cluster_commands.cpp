// FIB 550, ClusterCommand: the firmware's disk-set service. Its first data
// word names the sub-command and receives the firmware status; the payload
// starts at data offset 8. This adapter belongs to no cluster: it answers
// with its node information and its disk-set records
// (emu/ubo/disk_set_commands.cpp); other sub-commands find nothing.
#include <cstring>
#include <string>

#include "emu/ubo/adapter_commands.h"
#include "emu/ubo/core.h"
#include "emu/ubo/fib.h"

namespace uboemu {

namespace {

constexpr size_t kPayload = 8;
constexpr uint32_t kFwOk = 1, kFwNotFound = 7;
constexpr uint32_t kNodeInfo = 258;
// The node-information reply.
constexpr size_t kNodeName = 0, kNodeNameBytes = 51, kNodeId = 128, kMapCount = 136,
                 kSharedMask = 140, kMap = 144;
constexpr uint32_t kNoSharedChannel = 255;
// A genuine serial number carries this signature as the id's high word.
constexpr uint32_t kSerialSignature = 0xFAFAF001;

// Buses of the adapter: one past the highest bus of its disks, at least one.
uint32_t busCount(const Json& adapter) {
    uint32_t n = 1;
    if (auto d = adapter.find("disks"); d != adapter.end() && d->is_array())
        for (const Json& disk : *d)
            n = std::max(n, static_cast<uint32_t>(emucommon::numberOr(disk, "bus", 0)) + 1);
    return std::min(n, 16u);
}

void nodeInfo(FibRequest& f) {
    uint8_t* p = f.data + kPayload;
    std::memset(p, 0, 272);
    std::string host = f.req.sc.host().hostname.substr(0, kNodeNameBytes - 1);
    std::memcpy(p + kNodeName, host.data(), host.size());
    wr32(p + kNodeId, static_cast<uint32_t>(serialNumber(f.adapter(), f.req.adapter.host)));
    wr32(p + kNodeId + 4, kSerialSignature);
    // "shared_channels" gives each bus's shared-channel id (255: not shared).
    const Json& a = f.adapter();
    const Json* shared = nullptr;
    if (auto i = a.find("info"); i != a.end() && i->contains("shared_channels"))
        shared = &(*i)["shared_channels"];
    uint32_t buses = busCount(a);
    if (shared && shared->is_array()) buses = std::min<uint32_t>(16, shared->size());
    uint32_t mask = 0;
    for (uint32_t b = 0; b < buses; ++b) {
        int64_t id = kNoSharedChannel;
        if (shared) emucommon::wholeNumber((*shared)[b], id);
        wr32(p + kMap + 8 * b, id);
        if ((id & 0xFF) != kNoSharedChannel) mask |= 1u << b;
    }
    wr32(p + kMapCount, buses);
    wr32(p + kSharedMask, mask);
    f.setWord(0, kFwOk);
}

}  // namespace

int64_t serialNumber(const Json& adapter, int host) {
    return adapterField(adapter, "info", "serial", 0x5100 + host);
}

int clusterCommand(FibRequest& f) {
    uint32_t sub = f.word(0);
    // A "cluster" fault of the adapter answers a sub-command with its status;
    // a change it refuses is not made.
    emucommon::FaultSpent spent;
    std::optional<Json> fault = f.req.sc.takeFault(f.req.adapter, {"cluster"}, {sub}, spent);
    Core::get().spent(spent);
    bool refused = fault && fault->contains("status");
    if (refused && isDiskSetChange(sub)) {
        // nothing changes
    } else if (sub == kNodeInfo) {
        nodeInfo(f);
    } else if (!diskSetCommand(f) && !clusterMessage(f) && !diskSetChange(f)) {
        f.setWord(0, kFwNotFound);
    }
    if (refused)
        f.setWord(0, static_cast<uint32_t>(emucommon::integer((*fault)["status"],
                                                              "cluster fault status", 0, 0xFFFF)));
    return 0;
}

// VM_Ioctl inside FIB 500: data word 0 receives the reply status, the
// payload from data byte 20 the answer. The bus information is served here,
// the requests about one device in emu/ubo/device_ioctl.cpp; any other
// sub-command answers with a bad status and leaves the payload as it came.
int vmIoctl(FibRequest& f) {
    constexpr size_t kSubCommand = 4, kPayload = 20;
    if (batteryRequest(f)) return 0;
    if (maintenanceIoctl(f)) return 0;
    if (softErrorIoctl(f)) return 0;
    bool served = busInformation(f.adapter(), f.word(kSubCommand), f.data + kPayload,
                                 fib::kDataBytes - kPayload);
    f.setWord(0, served ? 0 : deviceIoctl(f));
    return 0;
}

}  // namespace uboemu
