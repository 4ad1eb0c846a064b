// Request buffers against the emulator: whatever a program sends down a
// controller's node (any request code, any record, any length word), and
// whatever it writes to the kernel files that take writes, must never crash
// the emulator. Each input is a short sequence of such requests on the
// default machine.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>
#include <vector>

#include "emu/vk/emulator.h"
#include "tests/fuzz/emu_sandbox.h"

namespace {

constexpr uint32_t kMaxData = 1u << 20;  // the longest data part the driver takes
// Lengths the input asks for are taken modulo this, to keep each run quick;
// words above kMaxData stay as they are.
constexpr uint32_t kLengthCap = 1u << 16;
constexpr size_t kTarsisLengthAt = 0, kTarsisBase = 1024;
constexpr size_t kCorvaneLengthAt = 20, kCorvaneBase = 1536;
constexpr int kTarsisHost = 2;  // the default machine: hosts 0 and 1 are Corvane, 2 Tarsis
constexpr int kRequestsPerInput = 8;

uint32_t word32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

void ioctl(FuzzedDataProvider& in) {
    const int host = in.ConsumeIntegralInRange<int>(0, 3);
    const bool tarsis = host == kTarsisHost;
    const unsigned long request =
        in.ConsumeBool() ? in.PickValueInArray<unsigned long>(
                               {0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107, 0x108, 0x1C, 0x1F})
                         : in.ConsumeIntegral<uint32_t>();
    std::vector<uint8_t> buf = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 4096));
    const size_t base = tarsis ? kTarsisBase : kCorvaneBase;
    const size_t lengthAt = tarsis ? kTarsisLengthAt : kCorvaneLengthAt;
    // The caller owns a buffer as long as its own length word says; a word the
    // driver refuses (above 1 MiB) is never read past the fixed part.
    buf.resize(std::max(buf.size(), base));
    uint32_t length = word32(&buf[lengthAt]);
    if (length <= kMaxData) {
        length %= kLengthCap;
        for (int i = 0; i < 4; ++i) buf[lengthAt + i] = uint8_t(length >> (8 * i));
        buf.resize(std::max(buf.size(), base + length));
    }
    vkemu::ioctlHost(host, request, buf.data());
}

void kernelFile(FuzzedDataProvider& in) {
    static const char* const kFiles[] = {"/proc/scsi/scsi", "/sys/class/scsi_host/host0/scan",
                                         "/sys/class/scsi_host/host2/scan",
                                         "/sys/bus/scsi/devices/0:0:0:0/delete"};
    std::string path = in.ConsumeBool()
                           ? in.PickValueInArray(kFiles)
                           : vkemu::normalisePath("/" + in.ConsumeRandomLengthString(64));
    std::string text = in.ConsumeRandomLengthString(256);
    vkemu::emuWrite(path, text.data(), text.size());
    vkemu::OpenResult opened;
    vkemu::emuOpen(path, 0, opened);
    std::vector<std::string> names;
    vkemu::emuReadDir(path, names);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        vkemu::resetForTest(vkfuzz::sandbox());
        vkemu::keepInMemory();
        vkemu::loadScenarioText(vkemu::defaultScenarioText());
        return true;
    }();
    (void)ready;
    vkemu::restoreLoadedScenario();
    FuzzedDataProvider in(data, size);
    for (int i = 0; i < kRequestsPerInput && in.remaining_bytes() > 0; ++i) {
        if (in.ConsumeIntegral<uint8_t>() < 224)
            ioctl(in);
        else
            kernelFile(in);
    }
    return 0;
}
