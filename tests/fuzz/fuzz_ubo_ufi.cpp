// Flash-image sets from outside: the input is a set's files one after the
// other, each behind the separator "\n--ufi--\n" (the first needs none), at
// most four of them. They are written as /tmp/set01.ufi, /tmp/set02.ufi, ...
// of the emulated machine and read into a buffer of its exact size, which
// the header's claims must never overrun. A refused set is what a user gets;
// a crash, a hang or a sanitizer report is a finding.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/ubo_fuzz_seam.h"
#include "ubocli/api/core/adapter_open.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/api/maintenance/ufi_format.h"

namespace {

using namespace ubo;

constexpr std::string_view kSeparator = "\n--ufi--\n";
constexpr size_t kMostFiles = 4;
// Small enough that sets claiming more than it holds are common.
constexpr uint32_t kBufferBytes = 64 * 1024;

void writeFile(const std::string& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        __builtin_trap();
    ::close(fd);
}

// The files of the set, from 01 up; earlier inputs' files beyond these go.
void writeSet(std::string_view input) {
    const std::string dir = ubofuzz::sandbox() + "/tmp";
    ::mkdir(dir.c_str(), 0700);
    size_t n = 0;
    while (n < kMostFiles) {
        size_t cut = n + 1 < kMostFiles ? input.find(kSeparator) : std::string_view::npos;
        char name[32];
        std::snprintf(name, sizeof name, "/set%02zu.ufi", n + 1);
        writeFile(dir + name, input.substr(0, cut));
        ++n;
        if (cut == std::string_view::npos) break;
        input.remove_prefix(cut + kSeparator.size());
    }
    for (; n < kMostFiles; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/set%02zu.ufi", n + 1);
        ::unlink((dir + name).c_str());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ORV_HANDLE handle = [] {
        ubofuzz::seam().use(nullptr);
        OrvDisableEventThreads();
        ORV_HANDLE h = 0;
        if (OrvOpenAdapterW(L"ubo0", nullptr, 7420, ORV_ACC_READ_ONLY, &h, nullptr) != ORV_STS_OK)
            __builtin_trap();
        return h;
    }();
    writeSet(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<uint8_t> buffer(kBufferBytes);
    ORV_STATUS st = OrvCreateUFIfromFile(handle, "/tmp/set", buffer.data(), kBufferBytes);
    // A set taken as good must be what its header says it is.
    if (st == ORV_STS_OK) {
        UfiLoadedSet set = UfiLoaded();
        if (!set.valid || set.header.totalLength > kBufferBytes ||
            set.directory.size() != set.header.imageCount)
            __builtin_trap();
    }
    return 0;
}
