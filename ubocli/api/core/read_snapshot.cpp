#include "ubocli/api/core/read_snapshot.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace ubo {

namespace {

struct Kept {
    std::map<std::string, std::string> answers;
};

thread_local std::unique_ptr<Kept> kept;

// 1 slice count, 2 partition count, 4 container count, 5 the older container
// record, 11 configuration age, 15 disk table header, 58 I/O delay, 63 slice
// information, 130 container name, 153 container exists, 165 and 167 UIDs of
// a container and of a partition, 178 container record, 194 and 195 the PPI
// table, 198 to 200 partition records.
constexpr uint32_t kReadingCommands[] = {1,   2,   4,   5,   11,  15,  58,  63,  130,
                                         153, 165, 167, 178, 194, 195, 198, 199, 200};
constexpr uint32_t kContinueData = 83, kStopData = 84;
constexpr uint16_t kContainerFib = 500, kDiskSetFib = 550, kEventFib = 700;
constexpr uint32_t kContainerConfig = 2;
// Disk-set records by id (11) and by device (12), the node information (258).
constexpr uint32_t kDiskSetReads[] = {11, 12, 258};
// Job list (100), of a container (101), of a drive (102), one job's report (103).
constexpr uint32_t kEventReads[] = {100, 101, 102, 103};

uint32_t dataWord(const ORV_FIB& fib, size_t i) {
    uint32_t v;
    std::memcpy(&v, fib.data + 4 * i, 4);
    return v;
}

template <size_t N>
bool among(const uint32_t (&set)[N], uint32_t v) {
    return std::find(std::begin(set), std::end(set), v) != std::end(set);
}

std::string keyOf(const void* context, snapshot::Path path, std::span<const uint8_t> request) {
    std::string key(sizeof context + 1 + request.size(), '\0');
    std::memcpy(key.data(), &context, sizeof context);
    key[sizeof context] = static_cast<char>(path);
    if (!request.empty())
        std::memcpy(key.data() + sizeof context + 1, request.data(), request.size());
    return key;
}

}  // namespace

ReadSnapshot::ReadSnapshot() : outermost_(!kept) {
    if (outermost_) kept = std::make_unique<Kept>();
}

ReadSnapshot::~ReadSnapshot() {
    if (outermost_) kept.reset();
}

namespace snapshot {

bool Active() {
    return kept != nullptr;
}

bool Recall(const void* context, Path path, std::span<const uint8_t> request,
            std::span<uint8_t> answer) {
    if (!kept) return false;
    auto it = kept->answers.find(keyOf(context, path, request));
    if (it == kept->answers.end() || it->second.size() != answer.size()) return false;
    if (!answer.empty()) std::memcpy(answer.data(), it->second.data(), answer.size());
    return true;
}

void Keep(const void* context, Path path, std::span<const uint8_t> request,
          std::span<const uint8_t> answer) {
    if (!kept) return;
    kept->answers[keyOf(context, path, request)].assign(
        reinterpret_cast<const char*>(answer.data()), answer.size());
}

void Forget() {
    if (kept) kept->answers.clear();
}

bool ContainerCommandOnlyReads(uint32_t code) {
    return among(kReadingCommands, code);
}

bool FibAnsweredInPlace(const ORV_FIB& fib) {
    const uint32_t sub = dataWord(fib, 0);
    return (fib.Header.Command == kDiskSetFib && among(kDiskSetReads, sub)) ||
           (fib.Header.Command == kEventFib && among(kEventReads, sub));
}

bool FibOnlyReads(const ORV_FIB& fib) {
    if (fib.Header.Command == kContainerFib && dataWord(fib, 0) == kContainerConfig) {
        const uint32_t code = dataWord(fib, 1);
        return code == kContinueData || code == kStopData || ContainerCommandOnlyReads(code);
    }
    return FibAnsweredInPlace(fib);
}

}  // namespace snapshot

}  // namespace ubo
