// Two nodes of a cluster, each with its adapter, cabled to the same disks:
// node A (ubo0) reaches shared channel 2 on its bus 1 and shared channel 3
// on its bus 2, and has a private disk on bus 0; node B (ubo1) reaches
// shared channel 2 on its bus 2. Both adapters are open read-write, each
// with the other as its cluster partner.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "emu/ubo/handlers.h"
#include "tests/ubocli/api/core/adapter_fixture.h"
#include "ubocli/api/disksets/disk_set_ops.h"

namespace ubotest {

class DiskSetPairTest : public AdapterTest {
  public:
    static constexpr uint32_t kSerialA = 0x1111, kSerialB = 0x2222;
    static constexpr uint64_t kHostA = 0xFAFAF001'00001111ull, kHostB = 0xFAFAF001'00002222ull;
    static constexpr uint32_t kSharedBusA = 1, kSharedBusB = 2;

    // A set of the fixture: its owner "A", "B" or "none".
    struct Set {
        std::string label;
        std::string owner = "A";
        bool attached = false, spare = false, osManaged = false;
    };
    static uint64_t stampOf(size_t i) { return 0x0000000105000AC0ull + (uint64_t{i} << 40) + i; }
    static ubo::ORV_DISKSET_ID idOf(size_t i) {
        ubo::ORV_DISKSET_ID id{};
        id.stamp = stampOf(i);
        id.creator = kHostA;
        return id;
    }

  protected:
    // `members[t]`: the set of the shared disk at target t (-1: none).
    // `extraA` adds fields to node A's adapter.
    void loadPair(const std::vector<Set>& sets, const std::vector<int>& members,
                  const std::string& faultsA = "[]", const std::string& extraA = "") {
        std::string setsJson = "[";
        for (size_t i = 0; i < sets.size(); ++i) {
            const Set& s = sets[i];
            std::string owner = s.owner == "A"   ? std::to_string(static_cast<int64_t>(kHostA))
                                : s.owner == "B" ? std::to_string(static_cast<int64_t>(kHostB))
                                                 : "\"none\"";
            setsJson += std::string(i ? ", " : "") + R"({"label": ")" + s.label +
                        R"(", "stamp": )" + std::to_string(stampOf(i)) + R"(, "creator": )" +
                        std::to_string(static_cast<int64_t>(kHostA)) + R"(, "owner": )" + owner +
                        R"(, "attached": )" + (s.attached ? "true" : "false") + R"(, "spare": )" +
                        (s.spare ? "true" : "false") + R"(, "os_managed": )" +
                        (s.osManaged ? "true" : "false") + "}";
        }
        setsJson += "]";
        auto disks = [&](int bus) {
            std::string d;
            for (size_t t = 0; t < members.size(); ++t)
                d += R"(, {"bus": )" + std::to_string(bus) + R"(, "target": )" + std::to_string(t) +
                     (members[t] >= 0 ? R"(, "disk_set": )" + std::to_string(members[t]) : "") +
                     "}";
            return d;
        };
        load(R"({"ubo": {"adapters": [
            {"host": 0, "info": {"serial": 4369, "shared_channels": [255, 2, 3]},
             "faults": )" +
             faultsA + R"(, "disks": [{"bus": 0, "target": 0}, {"bus": 2, "target": 0})" +
             disks(kSharedBusA) + R"(], "disk_sets": )" + setsJson + extraA + R"(},
            {"host": 1, "info": {"serial": 8738, "shared_channels": [255, 255, 2]},
             "disks": [)" +
             disks(kSharedBusB).substr(2) + R"(], "disk_sets": )" + setsJson + R"(}]}})");
        ubo::ORVAPI_CONTEXT& a = node(L"ubo0", kSerialA);
        ubo::ORVAPI_CONTEXT& b = node(L"ubo1", kSerialB);
        link(a, b, kSerialB);
        link(b, a, kSerialA);
        hA = a.handle;
        hB = b.handle;
    }
    ubo::ORVAPI_CONTEXT& node(const wchar_t* name, uint32_t serial,
                              uint32_t access = ubo::ORV_ACC_READ_WRITE) {
        ubo::ORVAPI_CONTEXT& c = open(name, access);
        ubo::ORV_GENERAL_INFO& g = c.generalInformation;
        g.serialNumber = serial;
        g.serialSignature = 0xFAFAF001;
        g.busCount = 3;
        g.devicesPerBus = 15;
        g.highestContainer = 64;
        g.supplementFlags = 0xC;
        g.partitionTableSize = 30;
        c.scsiMethodId = 1;
        c.adapterList[0] = {c.handle, serial, 0xFAFAF001};
        return c;
    }
    static void link(ubo::ORVAPI_CONTEXT& c, const ubo::ORVAPI_CONTEXT& partner, uint32_t serial) {
        c.adapterList[1] = {partner.handle, serial, 0xFAFAF001};
        c.adapterListCount = 2;
        c.partnerHandle = partner.handle;
    }
    static ORV_DEVICE_ID disk(uint32_t bus, uint32_t target) {
        ORV_DEVICE_ID d{};
        d.bus = static_cast<uint8_t>(bus);
        d.target = static_cast<uint8_t>(target);
        d.hostAdapterId = kSerialA;
        return d;
    }

  public:
    static emucommon::Json adapterDoc(size_t i) {
        return emucommon::Json::parse(uboemu::scenarioText())["ubo"]["adapters"][i];
    }

  protected:
    // The disk-set sub-commands (FIB 550) sent since `from`, with the member
    // cookie of those that carry one.
    struct Sent {
        uint32_t sub, cookie;
        bool operator==(const Sent&) const = default;
    };
    static std::vector<Sent> clusterSince(uint64_t from) {
        std::vector<Sent> out;
        for (const uboemu::RecordedRequest& r : since(from))
            if (r.code == uboemu::kSendFib && (word(r.record, 4) & 0xFFFF) == 550) {
                uint32_t sub = word(r.record, 32);
                bool member = sub == 3 || sub == 5 || sub == 6;
                out.push_back({sub, member ? word(r.record, 40 + 120) : 0});
            }
        return out;
    }
    static std::vector<uint32_t> subsSince(uint64_t from) {
        std::vector<uint32_t> out;
        for (const Sent& s : clusterSince(from)) out.push_back(s.sub);
        return out;
    }

    ubo::ORV_HANDLE hA = 0, hB = 0;
};

}  // namespace ubotest
