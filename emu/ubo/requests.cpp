// Requests to an adapter: fault injection, then the handler of the request
// table, under the emulator's session.
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "emu/ubo/core.h"
#include "emu/ubo/disk_failure.h"
#include "emu/ubo/fib.h"
#include "emu/ubo/handlers.h"

namespace uboemu {

namespace {

constexpr uint32_t kFibBytes = 512;

// Failure statuses of the firmware for a change it could not save: a
// container command's (or another service's under FIB 500) status word, any
// value but 0 for "bad status"; the cluster service's status, one the
// library does not list, for "the disk-set operation failed".
constexpr uint32_t kContainerStatusFailed = 1;
constexpr uint32_t kClusterStatusFailed = 5;

// The answer to a request whose change the adapter could not keep: the
// firmware's failure where the FIB carries a status, else the driver fails
// the call.
int answerUnsaved(uint32_t code, uint8_t* record) {
    if (code == kSendFib && record) {
        uint16_t command = rd16(record + fib::kCommand);
        if (command == kFibContainerCommand) {
            wr32(record + fib::kData, kContainerStatusFailed);
            return 0;
        }
        if (command == kFibClusterCommand) {
            wr32(record + fib::kData, kClusterStatusFailed);
            return 0;
        }
    }
    return failWith(EIO);
}

// What UBO_EMU_TRACE=bytes adds to a request's line: for a FIB its command
// and, under the container service, the service and its command code (other
// FIBs: their first data word, the sub-command); then an
// FNV-1a digest of the request as sent; "main" marks the process's first
// thread, apart from background threads such as the adapter-event poller.
std::string traceDetail(uint32_t code, const void* bytes, size_t size) {
    const uint8_t* b = static_cast<const uint8_t*>(bytes);
    char text[64] = "";
    int n = 0;
    if (code == kSendFib && b && size >= 40) {
        uint16_t command = 0;
        std::memcpy(&command, b + 4, sizeof command);
        n = std::snprintf(text, sizeof text, " fib %u", command);
        uint32_t service = 0, sub = 0;
        std::memcpy(&service, b + 32, sizeof service);
        std::memcpy(&sub, b + 36, sizeof sub);
        if (command == 500)
            n += std::snprintf(text + n, sizeof text - n, " vm %u/%u", service, sub);
        // VM_Ioctl names its sub-command in data word 4.
        if (command == 500 && service == 3 && size >= 52) {
            uint32_t ioctl = 0;
            std::memcpy(&ioctl, b + 48, sizeof ioctl);
            n += std::snprintf(text + n, sizeof text - n, " ioctl %u", ioctl);
        }
        if (command != 500) n += std::snprintf(text + n, sizeof text - n, " %u", service);
    }
    uint32_t h = 2166136261u;
    for (size_t i = 0; b && i < size; ++i) h = (h ^ b[i]) * 16777619u;
    const bool main = ::syscall(SYS_gettid) == ::getpid();
    std::snprintf(text + n, sizeof text - n, " #%08x%s", h, main ? " main" : "");
    return text;
}

// Runs one request: `prepare` fills the argument fields of the Request and
// returns the bytes to record.
template <typename Prepare>
int dispatch(int host, uint32_t code, ArgKind kind, Prepare prepare) {
    Core& core = Core::get();
    Core::Session s(core);
    const Adapter* a = s.sc().adapterAtHost(host);
    if (!a) return failWith(ENODEV);  // the adapter went away behind an open node
    if (code == kSendFib && wearDisks(s.sc().adapterDoc(*a))) {
        try {
            s.sc().recompile();
        } catch (const std::exception&) {
            // a failure the machine cannot take leaves it as it was
        }
        core.markDirty();
        a = s.sc().adapterAtHost(host);
        if (!a) return failWith(ENODEV);
    }
    const Handler* h = findHandler(code);
    if (h && h->kind != kind) h = nullptr;
    Request req{s.sc(), *a, code, core.nowMs()};
    if (h) req.size = h->recordSize;
    std::pair<const void*, size_t> bytes = prepare(req);
    core.record(host, code, bytes.first, bytes.second);
    std::string detail;
    if (core.traceBytes) detail = traceDetail(code, bytes.first, bytes.second);

    emucommon::FaultSpent spent;
    std::optional<Json> fault = s.sc().takeFault(*a, {"errno"}, {code}, spent);
    core.spent(spent);
    int rc = 0;
    if (fault) {
        rc = failWith(emucommon::errnoField(*fault, "errno", "fault", EIO));
    } else if (!h) {
        rc = failWith(ENOTTY);  // a request this driver does not know
    } else {
        // A state the handler cannot read fails this request; it never
        // throws out into the program.
        bool asked = false;
        try {
            rc = h->fn(req);
            if (req.changed) {
                s.sc().recompile();
                core.markDirty();
                asked = true;
            }
        } catch (const std::exception& e) {
            core.abandon(std::string(h->name) + ": " + e.what());
            rc = failWith(EIO);
        }
        // Nothing is answered done that the next look would not find.
        if (asked && !core.saveChange()) rc = answerUnsaved(code, req.record);
    }
    if (core.trace)
        std::fprintf(stderr, "ubo-emu: host %d 0x%X %s%s -> %s\n", host, code, h ? h->name : "?",
                     detail.c_str(), rc == 0 ? "ok" : std::strerror(errno));
    return rc;
}

}  // namespace

int emuIoctl(int host, uint32_t request, void* arg) {
    return dispatch(host, request, ArgKind::Record, [&](Request& r) {
        r.record = static_cast<uint8_t*>(arg);
        return std::pair<const void*, size_t>(arg, arg ? r.size : 0);
    });
}

int emuIoctlValue(int host, uint32_t request, unsigned long value) {
    return dispatch(host, request, ArgKind::Value, [&](Request& r) {
        r.value = value;
        return std::pair<const void*, size_t>(&value, sizeof value);
    });
}

int emuGetNextAdapterFib(int host, uint32_t channel, uint32_t wait, void* fib) {
    uint32_t rec[2] = {channel, wait};
    return dispatch(host, kGetNextAdapterFib, ArgKind::NextAdapterFib, [&](Request& r) {
        r.channel = channel;
        r.wait = wait;
        r.record = static_cast<uint8_t*>(fib);
        r.size = kFibBytes;
        return std::pair<const void*, size_t>(rec, sizeof rec);
    });
}

int emuSendRawSrb(int host, void* block, void* data, uint32_t dataLength) {
    return dispatch(host, kSendRawSrb, ArgKind::RawSrb, [&](Request& r) {
        r.record = static_cast<uint8_t*>(block);
        r.data = static_cast<uint8_t*>(data);
        r.dataLength = dataLength;
        // The request's own size (56 or 64) is its word at byte 24.
        uint32_t count = 0;
        if (block) std::memcpy(&count, r.record + 24, sizeof count);
        r.size = count;
        return std::pair<const void*, size_t>(block, block && count <= 64 ? count : 0);
    });
}

int emuDeleteDisk(int host, uint32_t container, const void* token) {
    uint32_t rec[2] = {0, container};
    return dispatch(host, kDeleteDisk, ArgKind::DeleteDisk, [&](Request& r) {
        r.container = container;
        r.token = token;
        return std::pair<const void*, size_t>(rec, sizeof rec);
    });
}

}  // namespace uboemu
