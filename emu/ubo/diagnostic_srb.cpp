// The drives' self-test and diagnostic commands behind ORVCTL_SEND_RAW_SRB:
// SEND DIAGNOSTIC (self-tests, and a page for an enclosure processor),
// RECEIVE DIAGNOSTIC RESULTS, REQUEST SENSE with the self-test progress and
// LOG SENSE of the informational-exceptions and self-test results pages.
// A drive describes its self-test with "self_test": {"supported" (true),
// "running", "progress" (a fraction of 65,536), "result" (0 completed, 1-2
// aborted, 3 cancelled, 4-7 failed, 15 running), "timestamp" (1; 0: no entry
// in the log), "key", "asc", "ascq" (the entry's sense), "failed" (the last
// test failed: REQUEST SENSE answers 0B/3E/03), "hardware_error" (the
// default test ends with a hardware error), "page" (the bytes of the whole
// results page, in place of the one derived)}; "log_2f" (bytes of the
// informational-exceptions page) and "diagnostic" (bytes RECEIVE DIAGNOSTIC
// RESULTS answers).
#include <algorithm>
#include <cerrno>
#include <vector>

#include "emu/ubo/fib.h"

namespace uboemu {

namespace {

namespace diagReply {
constexpr size_t kSrbStatus = 4, kScsiStatus = 8, kSenseLength = 16, kSense = 20;
}  // namespace diagReply
constexpr uint32_t kSrbError = 0x04, kSrbSenseValid = 0x80;
constexpr uint32_t kCheckCondition = 2;
constexpr size_t kSenseBytes = 24;

constexpr uint8_t kRequestSense = 0x03, kReceiveDiagnostic = 0x1C, kSendDiagnostic = 0x1D,
                  kLogSense = 0x4D;
constexpr uint8_t kSelfTestAbort = 0x80, kSelfTestShort = 0x20, kSelfTestLong = 0x40,
                  kSelfTestDefault = 0x04, kPageFormat = 0x10;
constexpr uint8_t kIllegalRequest = 5, kHardwareError = 4, kInvalidField = 0x24;

void checkCondition(uint8_t* rep, uint8_t key, uint8_t asc, uint8_t ascq) {
    wr32(rep + diagReply::kSrbStatus, kSrbError | kSrbSenseValid);
    wr32(rep + diagReply::kScsiStatus, kCheckCondition);
    uint8_t* s = rep + diagReply::kSense;
    s[0] = 0x70;
    s[2] = key;
    s[7] = kSenseBytes - 8;
    s[12] = asc;
    s[13] = ascq;
    wr32(rep + diagReply::kSenseLength, kSenseBytes);
}

std::vector<uint8_t> bytesOf(const Json& disk, const char* key) {
    std::vector<uint8_t> out;
    auto v = disk.find(key);
    if (v != disk.end() && v->is_array())
        for (const Json& b : *v) out.push_back(static_cast<uint8_t>(b.get<int>()));
    return out;
}

uint32_t give(uint8_t* data, uint32_t length, const std::vector<uint8_t>& bytes) {
    if (data == nullptr) return 0;
    std::memset(data, 0, length);
    uint32_t n = std::min<uint32_t>(length, static_cast<uint32_t>(bytes.size()));
    if (n != 0) std::memcpy(data, bytes.data(), n);  // an empty vector may have no storage
    return n;
}

// Fixed-format sense data as REQUEST SENSE returns it.
std::vector<uint8_t> progressSense(const Json& test) {
    std::vector<uint8_t> s(18, 0);
    s[0] = 0x70;
    s[7] = 10;
    if (test.value("running", false)) {
        s[2] = 2;
        s[12] = 0x04;
        s[13] = 0x09;
        uint32_t p = emucommon::numberOr(test, "progress", 0);
        s[15] = 0x80;
        s[16] = static_cast<uint8_t>(p >> 8);
        s[17] = static_cast<uint8_t>(p);
    } else if (test.value("failed", false)) {
        s[2] = 0x0B;
        s[12] = 0x3E;
        s[13] = 0x03;
    }
    return s;
}

// The self-test results page with its first entry.
std::vector<uint8_t> resultsPage(const Json& test) {
    std::vector<uint8_t> p(256, 0);
    p[0] = 0x10;
    p[3] = 0xFC;
    p[5] = 1;
    p[7] = 0x10;
    p[8] = static_cast<uint8_t>(emucommon::numberOr(test, "result", 0) & 0x0F);
    uint32_t stamp = emucommon::numberOr(test, "timestamp", 1);
    p[10] = static_cast<uint8_t>(stamp >> 8);
    p[11] = static_cast<uint8_t>(stamp);
    p[20] = static_cast<uint8_t>(emucommon::numberOr(test, "key", 0));
    p[21] = static_cast<uint8_t>(emucommon::numberOr(test, "asc", 0));
    p[22] = static_cast<uint8_t>(emucommon::numberOr(test, "ascq", 0));
    return p;
}

}  // namespace

bool diagnosticSrb(const Json& disk, const uint8_t* cdb, uint8_t* data, uint32_t length,
                   uint8_t* rep, uint32_t& moved) {
    static const Json kNone = Json::object();
    auto t = disk.find("self_test");
    const Json& test = t != disk.end() && t->is_object() ? *t : kNone;
    bool supported = test.value("supported", true);
    switch (cdb[0]) {
        case kSendDiagnostic: {
            uint8_t code = cdb[1];
            if (code == kPageFormat) return true;  // a page for an enclosure processor
            if (!supported || (code != kSelfTestAbort && code != kSelfTestShort &&
                               code != kSelfTestLong && code != kSelfTestDefault)) {
                checkCondition(rep, kIllegalRequest, kInvalidField, 0);
                return true;
            }
            if (code == kSelfTestDefault && test.value("hardware_error", false))
                checkCondition(rep, kHardwareError, 0x3E, 0x03);
            return true;
        }
        case kReceiveDiagnostic:
            moved = give(data, length, bytesOf(disk, "diagnostic"));
            return true;
        case kRequestSense:
            moved = give(data, length, progressSense(test));
            return true;
        case kLogSense: {
            uint8_t page = cdb[2] & 0x3F;
            if (page == 0x2F) {
                moved = give(data, length, bytesOf(disk, "log_2f"));
            } else if (page == 0x10 && supported) {
                // The whole page as the drive keeps it, when it is given.
                moved = give(data, length,
                             test.contains("page") ? bytesOf(test, "page") : resultsPage(test));
            } else {
                checkCondition(rep, kIllegalRequest, kInvalidField, 0);
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace uboemu
