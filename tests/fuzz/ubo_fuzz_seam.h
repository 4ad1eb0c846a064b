// The emulated family-B and Drovan machine behind a seam that lets the fuzz
// input spoil what the drivers hand back: each request is first answered by
// the emulator, then the next input byte decides whether the answer stands,
// the request fails with an errno, or bytes of the reply (inside the length
// the driver writes) are replaced. What /proc and /sys files read is spoiled
// the same way. Sleeps only move a virtual clock. Once the input runs out
// every answer stands, so that callers that loop until the hardware agrees
// still end.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "emu/ubo/emulator.h"
#include "emu/ubo/handlers.h"
#include "tests/ubocli/os/fast_clock_seam.h"

namespace ubofuzz {

// The sandbox: $VK_EMU_ROOT when the fuzz script set one, else a fresh
// directory of the process.
inline const std::string& sandbox() {
    static const std::string root = [] {
        if (const char* set = std::getenv("VK_EMU_ROOT"); set && *set) return std::string(set);
        char dir[] = "/tmp/ubo-fuzz-XXXXXX";
        return std::string(::mkdtemp(dir) ? dir : "/tmp");
    }();
    return root;
}

class SpoilingSeam : public ubotest::FastClockSeam {
  public:
    // Spoils answers from `in` from now on (null: every answer stands).
    void use(FuzzedDataProvider* in) {
        std::lock_guard<std::recursive_mutex> g(mu_);
        in_ = in;
        kernelFds_.clear();
    }

    int open(const char* path, int flags, mode_t mode) override {
        int fd = FastClockSeam::open(path, flags, mode);
        std::lock_guard<std::recursive_mutex> g(mu_);
        if (fd >= 0 && path != nullptr &&
            (std::strncmp(path, "/proc/", 6) == 0 || std::strncmp(path, "/sys/", 5) == 0))
            kernelFds_.insert(fd);
        return fd;
    }
    int close(int fd) override {
        {
            std::lock_guard<std::recursive_mutex> g(mu_);
            kernelFds_.erase(fd);
        }
        return FastClockSeam::close(fd);
    }
    ssize_t read(int fd, void* buf, size_t count) override {
        ssize_t n = FastClockSeam::read(fd, buf, count);
        std::lock_guard<std::recursive_mutex> g(mu_);
        if (n < 0 || kernelFds_.count(fd) == 0) return n;
        return spoil(static_cast<uint8_t*>(buf), static_cast<size_t>(n), n);
    }
    int ioctl(int fd, unsigned long request, void* arg) override {
        int rc = FastClockSeam::ioctl(fd, request, arg);
        const uboemu::Handler* h = uboemu::findHandler(static_cast<uint32_t>(request));
        size_t size = h != nullptr && h->kind == uboemu::ArgKind::Record ? h->recordSize : 0;
        std::lock_guard<std::recursive_mutex> g(mu_);
        return spoil(static_cast<uint8_t*>(arg), size, rc);
    }
    int getNextAdapterFib(int fd, uint32_t channel, uint32_t wait, void* fib) override {
        int rc = FastClockSeam::getNextAdapterFib(fd, channel, wait, fib);
        std::lock_guard<std::recursive_mutex> g(mu_);
        return spoil(static_cast<uint8_t*>(fib), 512, rc);
    }
    int sendRawSrb(int fd, void* block, void* data, uint32_t length) override {
        int rc = FastClockSeam::sendRawSrb(fd, block, data, length);
        std::lock_guard<std::recursive_mutex> g(mu_);
        return spoil(static_cast<uint8_t*>(data), data != nullptr ? length : 0, rc);
    }
    int drovanRequest(int fd, void* buffer, uint32_t length) override {
        int rc = FastClockSeam::drovanRequest(fd, buffer, length);
        std::lock_guard<std::recursive_mutex> g(mu_);
        return spoil(static_cast<uint8_t*>(buffer), buffer != nullptr ? length : 0, rc);
    }

  private:
    // What the caller gets: `rc` with the reply as answered, or spoiled.
    template <class R>
    R spoil(uint8_t* reply, size_t size, R rc) {
        if (in_ == nullptr || in_->remaining_bytes() == 0) return rc;
        static constexpr int kErrors[] = {EIO,   EINVAL, ENOTTY, EAGAIN,
                                          EINTR, EFAULT, ENODEV, EBUSY};
        switch (in_->ConsumeIntegral<uint8_t>() & 7) {
            case 0:
            case 1:
            case 2:
                return rc;
            case 3:
                errno = kErrors[in_->ConsumeIntegral<uint8_t>() & 7];
                return -1;
            case 4:  // a span of the reply replaced
                if (size > 0) {
                    size_t at = in_->ConsumeIntegral<uint16_t>() % size;
                    std::vector<uint8_t> b = in_->ConsumeBytes<uint8_t>(
                        std::min<size_t>(in_->ConsumeIntegral<uint8_t>(), size - at));
                    if (!b.empty()) std::memcpy(reply + at, b.data(), b.size());
                }
                return rc;
            case 5:  // one 32-bit word of the reply
                if (size >= 4) {
                    size_t at = (in_->ConsumeIntegral<uint16_t>() % (size / 4)) * 4;
                    uint32_t v = in_->ConsumeIntegral<uint32_t>();
                    std::memcpy(reply + at, &v, 4);
                }
                return rc;
            case 6:  // the whole reply from the input
                if (size > 0) {
                    std::vector<uint8_t> b = in_->ConsumeBytes<uint8_t>(size);
                    if (!b.empty()) std::memcpy(reply, b.data(), b.size());
                }
                return rc;
            default:  // a short answer
                if constexpr (std::is_same_v<R, ssize_t>)
                    return rc > 0 ? static_cast<ssize_t>(in_->ConsumeIntegralInRange<size_t>(
                                        0, static_cast<size_t>(rc)))
                                  : rc;
                else
                    return rc;
        }
    }

    std::recursive_mutex mu_;
    FuzzedDataProvider* in_ = nullptr;
    std::set<int> kernelFds_;
};

// The seam, installed once for the process over a sandbox of its own.
inline SpoilingSeam& seam() {
    static SpoilingSeam* s = [] {
        uboemu::resetForTest(sandbox());
        uboemu::keepRequestBytes(false);  // no input reads them
        return new SpoilingSeam;
    }();
    return *s;
}

// Whether the last input ended with finish(), so that the machine stands as
// loaded and nothing has reached it since.
inline bool& putBack() {
    static bool done = false;
    return done;
}

// The machine `json`, in memory (see uboemu::keepInMemory): loaded on the
// first call, put back as it was loaded on every call (unless finish() just
// did), so each input starts from it without parsing it or writing the
// sandbox. One machine a process.
inline void startFrom(const char* json) {
    static const bool kept = [json] {
        uboemu::keepInMemory();
        uboemu::loadScenarioText(json);
        return true;
    }();
    (void)kept;
    if (!putBack()) uboemu::restoreLoadedScenario();
    putBack() = false;
}

// The end of an input: the machine put back as loaded already, so that what
// the input allocated in the emulator (the changed machine, the request log)
// is freed within the input. libFuzzer runs an input a second time to look
// for a leak whenever it allocated more than it freed.
inline void finish() {
    seam().use(nullptr);
    uboemu::restoreLoadedScenario();
    putBack() = true;
}

}  // namespace ubofuzz
