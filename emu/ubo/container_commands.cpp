// The firmware's container-configuration service behind FIB 500: one handler
// per container command, and the two-phase transfer of results that do not
// fit one block (a 201 reply announces the total; the host pulls the pieces
// with CONTINUE_DATA and ends with STOP_DATA).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <string>

#include "emu/ubo/adapter_commands.h"
#include "emu/ubo/container_edit.h"
#include "emu/ubo/core.h"
#include "emu/ubo/ct_command.h"
#include "emu/ubo/fib.h"

namespace uboemu {

namespace {

// Data-area words of a container request and reply.
namespace ct {
constexpr size_t kVmCommand = 0, kCode = 1, kParam1 = 2, kParam2 = 3, kParam3 = 4, kHandle = 5,
                 kPiece = 6, kOutLength = 7;
constexpr size_t kPayload = 32;  // in-data and result data
constexpr size_t kPayloadBytes = 432;
}  // namespace ct

constexpr uint32_t kVmNameServe = 1, kVmContainerConfig = 2, kVmIoctl = 3, kVmEnclosureMgt = 12;
constexpr uint32_t kContinueData = 83, kStopData = 84;
constexpr uint32_t kReplyPieces = 201, kReplyStopped = 198;
// A reply status the firmware gives a request it cannot serve.
constexpr uint32_t kStatusBad = 1;

// GET_MEMORY: `outLength` bytes of adapter memory from address p1. The
// adapter's memory reads as a fixed pattern of its address; an address
// range beyond "memory_size" (default 1 MiB) is refused.
constexpr uint32_t kReplyMemory = 214, kReplyMemoryRefused = 215;
void getMemory(CtCommand& c) {
    int64_t size = adapterField(c.f.adapter(), "info", "memory_size", 1 << 20);
    int64_t end = static_cast<int64_t>(c.p1) + c.outLength;
    if (end > size) {
        c.reply = kReplyMemoryRefused;
        return;
    }
    c.result.resize(c.outLength);
    for (uint32_t i = 0; i < c.outLength; ++i) c.result[i] = memoryByte(c.p1 + i);
    c.reply = kReplyMemory;
}

// The adapter's OEM id byte, as the reply code.
void getOemId(CtCommand& c) {
    c.reply = static_cast<uint32_t>(adapterField(c.f.adapter(), "info", "oem_id", 0x10));
}

// A command about the adapter as a whole, answered from its description.
template <void (*Fn)(AdapterCommand&)>
void adapterLevel(CtCommand& c) {
    AdapterCommand a{c.f.adapter(), c.f.req.adapter.host, c.p1, c.p2, 0, 0, 0, {}};
    Fn(a);
    c.reply = a.reply;
    c.word3 = a.word3;
    c.word4 = a.word4;
    c.result = std::move(a.result);
}

constexpr CtHandler kCommands[] = {
    {1, "GET_SLICE_COUNT", adapterLevel<ctSliceCount>},
    {4, "GET_CONTAINER_COUNT", adapterLevel<ctContainerCount>},
    {13, "READ_SERIAL_NUMBER", adapterLevel<ctReadSerialNumber>},
    {64, "GET_SCSI_METHOD", adapterLevel<ctScsiMethod>},
    {73, "CONTAINER_OPTIONS", adapterLevel<ctContainerOptions>},
    {87, "GET_MISC_STATUS", adapterLevel<ctMiscStatus>},
    {90, "READ_DATA", adapterLevel<ctReadData>},
    {95, "GET_NVRAM", adapterLevel<ctGetNvram>},
    {96, "GET_MEMORY", getMemory},
    {155, "OPEN_READ_WRITE", adapterLevel<ctOpenReadWrite>},
    {190, "GET_ALARM_STATE", adapterLevel<ctAlarmState>},
    {193, "GET_OEM_ID", getOemId},
};

// Results waiting to be pulled, by transfer handle. They live as long as the
// driver would keep them: in this process.
struct Transfer {
    std::vector<uint8_t> bytes;
};
std::map<uint32_t, Transfer> g_transfers;
constexpr uint32_t kFirstTransferHandle = 0x7000;
uint32_t g_nextHandle = kFirstTransferHandle;

void answer(FibRequest& f, uint32_t status, uint32_t echo, uint32_t w2, uint32_t w3, uint32_t w4) {
    f.setWord(0, status);
    f.setWord(1, echo);
    f.setWord(ct::kParam1, w2);
    f.setWord(ct::kParam2, w3);
    f.setWord(ct::kParam3, w4);
}

int continueData(FibRequest& f) {
    auto it = g_transfers.find(f.word(ct::kHandle));
    uint32_t piece = f.word(ct::kPiece);
    if (it == g_transfers.end() ||
        static_cast<uint64_t>(piece) * ct::kPayloadBytes >= it->second.bytes.size()) {
        answer(f, kStatusBad, kContinueData, 0, 0, 0);
        return 0;
    }
    const std::vector<uint8_t>& b = it->second.bytes;
    size_t off = static_cast<size_t>(piece) * ct::kPayloadBytes;
    size_t n = std::min(ct::kPayloadBytes, b.size() - off);
    std::memcpy(f.data + ct::kPayload, b.data() + off, n);
    answer(f, 0, kContinueData, 0, 0, 0);
    return 0;
}

int stopData(FibRequest& f) {
    g_transfers.erase(f.word(ct::kHandle));
    answer(f, 0, kStopData, kReplyStopped, 0, 0);
    return 0;
}

// The handler of each command code, gathered once: of this file's rows the
// last with the code, else the first of the other tables in this order.
const std::map<uint32_t, const CtHandler*>& commandsByCode() {
    static const std::map<uint32_t, const CtHandler*> byCode = [] {
        std::map<uint32_t, const CtHandler*> m;
        for (const CtHandler& row : kCommands) m[row.code] = &row;
        for (auto table :
             {configCommands(), settingCommands(), deviceCommands(), maintenanceCommands(),
              cacheCommands(), snapshotCommands(), cacheSettingCommands(), createCommands(),
              containerOpCommands(), morphCommands(), failoverCommands()})
            for (const CtHandler& row : table) m.emplace(row.code, &row);
        return m;
    }();
    return byCode;
}

int containerConfig(FibRequest& f) {
    uint32_t code = f.word(ct::kCode);
    if (code == kContinueData) return continueData(f);
    if (code == kStopData) return stopData(f);
    auto found = commandsByCode().find(code);
    const CtHandler* h = found != commandsByCode().end() ? found->second : nullptr;
    if (h == nullptr) {
        answer(f, kStatusBad, code, 0, 0, 0);
        return 0;
    }
    CtCommand c(f);
    c.p1 = f.word(ct::kParam1);
    c.p2 = f.word(ct::kParam2);
    c.p3 = f.word(ct::kParam3);
    c.outLength = f.word(ct::kOutLength);
    c.in = f.data + ct::kPayload;
    h->fn(c);
    if (!c.known) {
        answer(f, kStatusBad, code, 0, 0, 0);
        return 0;
    }
    // A caller that asked for more than one block gets its answer in pieces,
    // even an empty one.
    if (c.result.size() > ct::kPayloadBytes || c.outLength > ct::kPayloadBytes) {
        uint32_t handle = g_nextHandle++;
        uint32_t total = static_cast<uint32_t>(c.result.size());
        g_transfers[handle] = Transfer{std::move(c.result)};
        answer(f, 0, code, kReplyPieces, total, c.reply);
        f.setWord(ct::kHandle, handle);
        return 0;
    }
    answer(f, 0, code, c.reply, c.word3, c.word4);
    if (!c.result.empty()) std::memcpy(f.data + ct::kPayload, c.result.data(), c.result.size());
    return 0;
}

// The name server hands out objects by type; this firmware knows one object
// of type 3, the adapter itself, whose 88 bytes carry its name.
constexpr uint32_t kNameServeType = 3;
constexpr size_t kNameObjectBytes = 88;
int nameServe(FibRequest& f) {
    uint32_t type = f.word(1);
    std::memset(f.data, 0, 12 + kNameObjectBytes);
    f.setWord(0, 0);
    f.setWord(1, type);
    if (type != kNameServeType) return 0;  // no objects of that type
    f.setWord(2, 1);
    std::string name = "adapter" + std::to_string(f.req.adapter.host);
    std::memcpy(f.data + 12, name.data(), name.size());
    return 0;
}

// A "reply" fault of the adapter overrides the reply words of the container
// command (or CONTINUE_DATA 83, STOP_DATA 84) named by its code.
void applyReplyFault(FibRequest& f, uint32_t code) {
    emucommon::FaultSpent spent;
    std::optional<Json> fault = f.req.sc.takeFault(f.req.adapter, {"reply"}, {code}, spent);
    Core::get().spent(spent);
    if (!fault) return;
    auto put = [&](const char* key, size_t word) {
        if (fault->contains(key))
            f.setWord(word, static_cast<uint32_t>(emucommon::integer(
                                (*fault)[key], std::string("reply fault ") + key, 0, UINT32_MAX)));
    };
    put("status", 0);
    put("echo", ct::kCode);
    put("reply", ct::kParam1);
    put("total", ct::kParam2);
}

}  // namespace

uint32_t holdTransfer(std::vector<uint8_t> bytes) {
    uint32_t handle = g_nextHandle++;
    g_transfers[handle] = Transfer{std::move(bytes)};
    return handle;
}

uint8_t memoryByte(uint32_t address) {
    return static_cast<uint8_t>(address * 31u + (address >> 8) + 7u);
}

int containerCommand(FibRequest& f) {
    uint32_t vm = f.word(ct::kVmCommand);
    uint32_t code = f.word(ct::kCode), sub = f.word(ct::kParam1);
    if (vm == kVmNameServe) return nameServe(f);
    // VM_Ioctl carries its object in word 3 and its sub-command in word 4.
    if (vm == kVmIoctl) code = f.word(4), sub = f.word(3);
    if (vm == kVmIoctl || vm == kVmEnclosureMgt) {
        int rc = vm == kVmIoctl ? vmIoctl(f) : enclosureRequest(f);
        if (rc == 0) applyFirmwareReply(f, vm, code, sub);
        return rc;
    }
    if (vm != kVmContainerConfig) return (errno = EINVAL, -1);
    int rc = containerConfig(f);
    if (rc == 0) applyReplyFault(f, code);
    if (rc == 0) applyFirmwareReply(f, vm, code, sub);
    if (Core::get().trace)
        std::fprintf(stderr, "ubo-emu: host %d container command %u -> status %u reply %u\n",
                     f.req.adapter.host, code, f.word(0), f.word(ct::kParam1));
    return rc;
}

void forgetTransfers() {
    g_transfers.clear();
    g_nextHandle = kFirstTransferHandle;
}

}  // namespace uboemu
