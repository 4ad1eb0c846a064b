// An adapter whose configuration (disks, containers, disk sets) the test
// describes, opened as far as its driver channel, with the identity the
// open would have read: its adapter id, its target range and the features
// of its firmware.
#pragma once

#include <string>

#include "emu/ubo/handlers.h"
#include "tests/ubocli/api/core/adapter_fixture.h"

namespace ubotest {

class ConfigTest : public AdapterTest {
  protected:
    static constexpr uint32_t kAdapterId = 0x5100;  // host 0's serial number

    // `adapter` is the body of the adapter's JSON object (host 0); `top`,
    // when given, more members of the scenario's top object (its host).
    ubo::ORVAPI_CONTEXT& openWith(const std::string& adapter,
                                  uint32_t access = ubo::ORV_ACC_READ_ONLY,
                                  const std::string& top = "") {
        load("{" + top + (top.empty() ? "" : ", ") + R"("ubo": {"adapters": [{"host": 0)" +
             std::string(adapter.empty() ? "" : ", ") + adapter + "}]}}");
        ubo::ORVAPI_CONTEXT& c = identify(open(L"ubo0", access));
        c.adapterList[0].adapterId = kAdapterId;
        return c;
    }
    // What the open would have read of the adapter's identity and firmware.
    static ubo::ORVAPI_CONTEXT& identify(ubo::ORVAPI_CONTEXT& c) {
        c.generalInformation.devicesPerBus = 15;
        c.generalInformation.highestContainer = 64;
        c.generalInformation.supplementFlags = 0xC;
        c.generalInformation.partitionTableSize = 30;
        c.scsiMethodId = 1;
        return c;
    }

    // Container commands (their codes) that reached the adapter since `from`.
    static std::vector<uint32_t> codesSince(uint64_t from) {
        std::vector<uint32_t> out;
        for (const uboemu::RecordedRequest& r : since(from))
            if (r.code == uboemu::kSendFib && (word(r.record, 4) & 0xFFFF) == 500 &&
                word(r.record, 32) == 2)
                out.push_back(word(r.record, 36));
        return out;
    }
    static size_t countOf(const std::vector<uint32_t>& codes, uint32_t code) {
        size_t n = 0;
        for (uint32_t c : codes) n += c == code ? 1 : 0;
        return n;
    }
};

// `n` disks on bus 0 (targets 0, 1, ...), each of `capacity` blocks.
inline std::string disks(int n, uint32_t capacity = 100128, const std::string& extra = "") {
    std::string s = R"("disks": [)";
    for (int i = 0; i < n; ++i)
        s += std::string(i ? ", " : "") + R"({"bus": 0, "target": )" + std::to_string(i) +
             R"(, "capacity": )" + std::to_string(capacity) + extra + "}";
    return s + "]";
}

}  // namespace ubotest
