// The request path: an ioctl on a controller's node, through the injected
// faults, to the driver's and the firmware's handler tables; the counters and
// the opt-in request trace.
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "emu/vk/event_faults.h"
#include "emu/vk/fault_match.h"
#include "emu/vk/handlers.h"
#include "emu/vk/machine.h"

namespace vkemu {

namespace {

// The driver's control code that takes its lock (0x107 gives it up).
constexpr unsigned long kLockCode = 0x106;
// Longest data part of an ioctl buffer the driver accepts.
constexpr uint32_t kMaxData = 1u << 20;
constexpr size_t kRecentRequests = 64;

std::string hex(unsigned long v) {
    char b[24];
    std::snprintf(b, sizeof b, "0x%lX", v);
    return b;
}

// The SCSI command an enclosure pass-through carries (byte 8 of the
// firmware command on): its operation code, and the page it asks for.
std::string scsiCommand(const uint8_t* buf) {
    const uint8_t* cdb = buf + CorvaneCall::kCommand + 8;
    char text[32];
    if (cdb[0] == 0x1C || cdb[0] == 0x3C)
        std::snprintf(text, sizeof text, " cdb 0x%02X page 0x%02X", cdb[0], cdb[2]);
    else
        std::snprintf(text, sizeof text, " cdb 0x%02X", cdb[0]);
    return text;
}

// What the request asked, by the names of the handler tables:
// "0x108 firmware command pass-through / 0x52 GET_PARAM table 0x402 id 3".
std::string describe(bool tarsis, unsigned long request, const RequestView& rv,
                     const uint8_t* buf) {
    std::string s = hex(request);
    if (!tarsis) {
        const ControlCode* cc = findControlCode(request);
        s += cc ? std::string(" ") + cc->name : " (unknown control code)";
    }
    if (rv.opcode) {
        const char* name = nullptr;
        if (tarsis) {
            if (const TarsisOpcode* op = findTarsisOpcode(*rv.opcode)) name = op->name;
        } else if (const CorvaneOpcode* op = findCorvaneOpcode(*rv.opcode)) {
            name = op->name;
        }
        s += " / " + hex(*rv.opcode) + (name ? std::string(" ") + name : " (unknown opcode)");
    }
    if (rv.param) s += " table " + hex(rv.table) + " id " + std::to_string(rv.id);
    if (!tarsis && rv.opcode && *rv.opcode == 0x10) s += scsiCommand(buf);
    return s;
}

// How the request was answered, read back from the buffer.
std::string outcome(bool tarsis, const uint8_t* buf, int rc, int err) {
    if (rc != 0) return std::string("errno ") + std::strerror(err);
    if (tarsis) {
        const uint8_t* pk = buf + TarsisCall::kPacket;
        uint16_t error = static_cast<uint16_t>(pk[5] << 8 | pk[4]);
        return error ? "firmware error " + hex(error) : "ok";
    }
    if (uint32_t status = getU32(buf + 4)) return "driver status " + hex(status);
    if (getU32(buf) == 0x108 && buf[CorvaneCall::kCommand + 4] != 0)
        return "firmware error " + hex(getU16(buf + CorvaneCall::kRegion + 22));
    return "ok";
}

}  // namespace

int64_t wallMs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int Emulator::ioctl(Controller& target, unsigned long request, void* arg) {
    ++ioctls_;
    if (!arg) {
        errno = EFAULT;
        return -1;
    }
    Controller& c = beforeRequest(target);
    uint8_t* buf = static_cast<uint8_t*>(arg);
    bool tarsis = c.gen == Generation::Tarsis;
    // The request code tells the buffer's layout; refuse unknown ones
    // before reading past the part every request has.
    if (tarsis ? (request != 0x1F && request != 0x1C) : !findControlCode(request)) {
        record(request, buf, 0);
        if (trace_)
            std::fprintf(stderr, "vk-emu: c%d %s: unknown request\n", c.host, hex(request).c_str());
        errno = ENOTTY;
        return -1;
    }
    size_t base = tarsis ? TarsisCall::kData : CorvaneCall::kData;
    uint32_t length = tarsis ? getU32(buf) : getU32(buf + 20);
    if (length > kMaxData) {
        record(request, buf, base);
        errno = EINVAL;
        return -1;
    }
    record(request, buf, base + length);
    RequestView rv = viewRequest(c, request, buf, length);
    // Named as sent: the answer may write over the command.
    const std::string what = trace_ ? describe(tarsis, request, rv, buf) : std::string();
    const int host = c.host;
    asked_ = false;
    driverLock_ = false;
    int rc;
    if (auto f = fault(c, Stage::Ioctl, rv)) {
        errno = f->err;
        rc = -1;
    } else {
        // A reply fault lets the request do its work and spoils what comes back.
        std::optional<Fault> spoil = fault(c, Stage::Reply, rv);
        std::vector<uint8_t> sent;
        if (spoil) sent.assign(buf + base, buf + base + length);
        rc = tarsis ? tarsisIoctl(c, request, buf, length, rv)
                    : corvaneIoctl(c, request, buf, length, rv);
        if (spoil && rc == 0) spoilReply(*spoil, buf + base, sent);
    }
    // A request that reshaped the machine replaces it now; c is stale from here on.
    if (pending_) {
        sc_ = std::move(pending_);
        dirty_ = true;
    }
    // A controller that cannot write its configuration fails the request:
    // nothing is answered done that the next look would not find. The
    // driver does not take a lock it cannot keep for every program: it
    // answers as while another holds it, which the library tries again. Nor
    // does it give one up: it is busy, which the transport tries again.
    if (asked_ && !saveChange(driverLock_)) {
        if (tarsis) {
            buf[TarsisCall::kPacket + 4] = static_cast<uint8_t>(kTarsisDcbWrite);
            buf[TarsisCall::kPacket + 5] = static_cast<uint8_t>(kTarsisDcbWrite >> 8);
        } else if (driverLock_ && request == kLockCode) {
            putU32(buf + 4, kDrvAlreadyLocked);
        } else if (driverLock_) {
            errno = EBUSY;
            rc = -1;
        } else {
            putCorvaneError(buf, kErrNotWritten, corvaneErrorText(kErrNotWritten));
        }
    }
    if (trace_) {
        int err = errno;
        std::string digest;
        if (traceBytes_) {
            // FNV-1a of the request as sent: equal digests, the same request.
            uint32_t h = 2166136261u;
            for (uint8_t b : lastBuffer()) h = (h ^ b) * 16777619u;
            char text[16];
            std::snprintf(text, sizeof text, " #%08x", h);
            digest = text;
        }
        std::fprintf(stderr, "vk-emu: c%d %s%s -> %s\n", host, what.c_str(), digest.c_str(),
                     outcome(tarsis, buf, rc, err).c_str());
        errno = err;
    }
    return rc;
}

// A reply the driver copied back short (the rest of the buffer as the
// caller sent it) or filled with one byte past the bytes it kept.
void Emulator::spoilReply(const Fault& f, uint8_t* data, const std::vector<uint8_t>& sent) {
    for (size_t i = f.keep; i < sent.size(); ++i) data[i] = f.fill ? *f.fill : sent[i];
}

std::optional<Fault> Emulator::fault(Controller& c, Stage stage, const RequestView& rv) {
    emucommon::FaultSpent spent;
    std::optional<Fault> f = takeFault(*sc_, c, stage, rv, spent);
    dirty_ = dirty_ || spent.count;
    skips_.spend(spent.skip);
    return f;
}

int Emulator::openFault(Controller& c) {
    if (auto f = fault(c, Stage::Open, RequestView{})) return f->err;
    return 0;
}

int Emulator::corvaneIoctl(Controller& c, unsigned long request, uint8_t* buf, uint32_t length,
                           const RequestView& rv) {
    if (getU32(buf) != request) {  // header word 0 must name the same control code
        errno = EINVAL;
        return -1;
    }
    auto driverFault = fault(c, Stage::Driver, rv);
    if (driverFault && driverFault->type != Fault::Type::EndlessEvents) {
        putU32(buf + 4, driverFault->status);
        return 0;
    }
    putU32(buf + 4, 0);
    CorvaneCall call{{*sc_, c, buf, length, wallMs(), false, {}}};
    if (driverFault) {
        endlessEvent(call, driverFault->step);
        return 0;
    }
    if (auto f = fault(c, Stage::Firmware, rv)) {
        call.firmwareError(f->error, f->description, f->text, static_cast<uint8_t>(f->status));
        return 0;
    }
    findControlCode(request)->handler(call);
    if (call.changed) dirty_ = true;
    if (call.replacement) pending_ = std::move(call.replacement);
    asked_ = (call.changed || pending_) && !call.sideEffect;
    driverLock_ = asked_ && call.driverLock;
    return 0;
}

int Emulator::tarsisIoctl(Controller& c, unsigned long request, uint8_t* buf, uint32_t length,
                          const RequestView& rv) {
    TarsisCall call{{*sc_, c, buf, length, wallMs(), false, {}}};
    call.flagsIn = call.packet()[5];
    call.packet()[4] = 0;
    call.packet()[5] = 0;
    const TarsisOpcode* op = findTarsisOpcode(call.packet()[0]);
    if (!op) {
        call.fail(kTarsisUnsupportedOpcode);
        return 0;
    }
    if (op->request != request) {
        errno = EINVAL;
        return -1;
    }
    if (auto f = fault(c, Stage::Firmware, rv)) {
        uint16_t error = f->error;
        if ((error & 0xFF) == 0) error |= static_cast<uint8_t>(f->status);
        call.fail(error);
        return 0;
    }
    op->handler(call);
    if (call.changed) dirty_ = true;
    asked_ = call.changed && !call.sideEffect;
    return 0;
}

void Emulator::record(unsigned long request, const uint8_t* buf, size_t length) {
    lastRequest_ = request;
    // The oldest entry's buffer is reused for the newest, so a request costs
    // one copy of its bytes here, and one more for a firmware command.
    RecordedRequest entry;
    if (recent_.size() == kRecentRequests) {
        entry = std::move(recent_.front());
        recent_.pop_front();
    }
    entry.request = request;
    entry.buffer.assign(buf, buf + length);
    recent_.push_back(std::move(entry));
    if (request == 0x108 && length > CorvaneCall::kCommand) {
        opcodes_.push_back(buf[CorvaneCall::kCommand]);
        RecordedRequest& last = byOpcode_[buf[CorvaneCall::kCommand]];
        last.request = request;
        last.buffer.assign(buf, buf + length);
    }
}

void Emulator::zeroCounters() {
    ioctls_ = usleeps_ = usleepMicros_ = 0;
    lastRequest_ = 0;
    recent_.clear();
    opcodes_.clear();
    byOpcode_.clear();
}

void Emulator::noteUsleep(unsigned microseconds) {
    ++usleeps_;
    usleepMicros_ += microseconds;
}

}  // namespace vkemu
