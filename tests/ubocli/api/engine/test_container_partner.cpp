// Container changes asked of one adapter of a cluster for a container its
// partner owns: the call goes to the partner, with the drives' buses as the
// partner numbers them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/ubocli/api/engine/lifecycle_fixture.h"
#include "ubocli/api/engine/container_cache_params.h"
#include "ubocli/api/engine/container_growth.h"
#include "ubocli/api/engine/container_lists.h"
#include "ubocli/api/engine/container_morph.h"
#include "ubocli/api/engine/container_snapshots.h"
#include "ubocli/api/engine/content_stubs.h"
#include "ubocli/api/engine/ct_create.h"
#include "ubocli/api/engine/ct_limits.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/events/task_list.h"
#include "ubocli/api/maintenance/container_cache.h"

namespace {

using namespace ubo;

constexpr uint32_t kPartnerId = 0x7777;

// This adapter (host 0) has no disks; its bus 0 is the cluster's shared
// channel 1. The partner (host 1) sees the shared drives on its bus 1 and
// owns a RAID-5 (1) and a volume set (2) on them.
class ContainerPartnerTest : public ubotest::LifecycleTest {
  protected:
    void SetUp() override {
        LifecycleTest::SetUp();
        std::string drives;
        for (int i = 0; i < 5; ++i)
            drives += std::string(i ? ", " : "") + R"({"bus": 1, "target": )" + std::to_string(i) +
                      R"(, "capacity": 200128})";
        load(R"({"ubo": {"adapters": [
            {"host": 0, "info": {"serial": 4660, "shared_channels": [1]}},
            {"host": 1, "disks": [)" +
             drives + R"(], "containers": [
               {"number": 1, "type": "raid5", "members": [{"disk": 0, "size": 4000},
                  {"disk": 1, "size": 4000}, {"disk": 2, "size": 4000}]},
               {"number": 2, "type": "volume", "members": [{"disk": 3, "size": 4000}]}])" +
             partnerExtra() + R"(}]}})");
        ORVAPI_CONTEXT& own = identify(open(L"ubo0", ORV_ACC_READ_WRITE));
        own.generalInformation.busCount = 1;
        own.generalInformation.serialNumber = 4660;
        own.generalInformation.serialSignature = 0xFAFAF001;
        ORVAPI_CONTEXT& partner = identify(open(L"ubo1", ORV_ACC_READ_WRITE));
        ORV_GENERAL_INFO& g = partner.generalInformation;
        g.highestContainer = 63;
        g.containerCountWord = 24;
        g.busCount = 2;
        g.maxPartitions = 32;
        partner.busKinds[0] = partner.busKinds[1] = 1;
        partner.adapterList[0].adapterId = kPartnerId;
        // What the open of a clustered adapter leaves: the partner listed.
        own.adapterList[1] = {partner.handle, kPartnerId, 0};
        own.adapterListCount = 2;
        ownHandle = own.handle;
        partnerHandle = partner.handle;
    }
    // More members of the partner adapter's object.
    virtual std::string partnerExtra() const { return ""; }
    static ubotest::Json partnerContainer(uint32_t number) {
        const ubotest::Json doc = ubotest::Json::parse(uboemu::scenarioText());
        for (const ubotest::Json& k : doc["ubo"]["adapters"][1]["containers"])
            if (k.value("number", -1) == static_cast<int>(number)) return k;
        return nullptr;
    }
    ORV_HANDLE ownHandle = 0, partnerHandle = 0;
};

TEST_F(ContainerPartnerTest, AMorphOfThePartnersContainerIsThePartners) {
    ORV_CONTAINER_ID raid5{1, 0, kPartnerId};
    ORV_DEVICE_ID fifth{};  // bus 0 here: the shared channel, bus 1 there
    fifth.target = 4;
    ASSERT_EQ(OrvMorphContainer(ownHandle, &raid5, kCreateRaid5, 1, &fifth, 0, 0, 1), ORV_STS_OK);
    const ubotest::Json k = partnerContainer(1);
    ASSERT_EQ(k["members"].size(), 4u);
    EXPECT_EQ(k["members"][3]["disk"], 4);
    // A bus that is not shared cannot be named to the partner.
    ORV_DEVICE_ID elsewhere = fifth;
    elsewhere.bus = 3;
    const std::string before = uboemu::scenarioText();
    EXPECT_EQ(OrvMorphContainer(ownHandle, &raid5, kCreateRaid5, 1, &elsewhere, 0, 0, 1),
              ORV_STS_DISK_SETS_SPANNED);
    EXPECT_EQ(uboemu::scenarioText(), before);
}

TEST_F(ContainerPartnerTest, AVolumeSetOfThePartnerGrowsThere) {
    ORV_CONTAINER_ID set{2, 0, kPartnerId};
    ORV_FREE_SPACE space{};
    space.device.target = 4;
    space.start = 65536;  // the drive's free region starts after its table
    space.size = 64ull << 20;
    ASSERT_EQ(OrvGrowPrimaryVolumeSet(ownHandle, &set, &space, 0), ORV_STS_OK);
    EXPECT_EQ(partnerContainer(2)["members"].size(), 2u);
}

TEST_F(ContainerPartnerTest, TheSnapshotSizesOfThePartnersContainerAreThePartners) {
    for (ORV_HANDLE h : {ownHandle, partnerHandle}) {
        ORVAPI_CONTEXT* c = HandleToContext(h);
        c->generalInformation.minChunkSize = 8192;
        c->generalInformation.maxChunkSize = 65536;
    }
    ORV_CONTAINER_ID theirs{2, 0, kPartnerId};
    ORV_SNAPSHOT_SIZES here{}, there{};
    ASSERT_EQ(OrvSnapshot(partnerHandle, kSnapshotSizes, &theirs, nullptr, &there, 8192),
              ORV_STS_OK);
    ASSERT_EQ(OrvSnapshot(ownHandle, kSnapshotSizes, &theirs, nullptr, &here, 8192), ORV_STS_OK);
    EXPECT_EQ(here.requiredLow, there.requiredLow);
    EXPECT_EQ(here.minimumChunk, there.minimumChunk);
    EXPECT_NE(here.requiredLow, 0u);
}

// The cache routines of the partner's container are the partner's: each
// answers as the partner does, and only the partner is asked.
TEST_F(ContainerPartnerTest, TheCacheRoutinesOfThePartnersContainerAreThePartners) {
    const ORV_CONTAINER_ID theirs{2, 0, kPartnerId};
    const ORV_CACHE_PARAMS on{1, 1};
    struct Row {
        const char* name;
        std::function<ORV_STATUS(ORV_HANDLE)> call;
    } rows[] = {
        {"set", [&](ORV_HANDLE h) { return OrvContainerSetCacheParams(h, &theirs, &on); }},
        {"get",
         [&](ORV_HANDLE h) {
             ORV_CACHE_PARAMS p{};
             ORV_STATUS st = OrvContainerGetCacheParams(h, &theirs, &p);
             return st == ORV_STS_OK && p.read != 1 ? ORV_STS_CONTAINER_NOT_FOUND : st;
         }},
        {"statistics",
         [&](ORV_HANDLE h) {
             uint32_t size = kCacheStatsHeaderBytes + kCacheStatsEntryBytes;
             std::vector<uint8_t> record(size);
             return OrvGetContainerCacheStats(h, &theirs, 0, &size, record.data());
         }},
        {"release",
         [&](ORV_HANDLE h) {
             uint32_t word = 0;
             return OrvReleaseContainerCache(h, &theirs, &word);
         }},
        {"flush", [&](ORV_HANDLE h) { return OrvFlushContainerCache(h, &theirs); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const ORV_STATUS there = r.call(partnerHandle);
        const uint64_t mark = uboemu::requestCount();
        EXPECT_EQ(r.call(ownHandle), there);
        bool partnerAsked = false, ownAsked = false;
        for (const uboemu::RecordedRequest& q : uboemu::requestsSince(mark))
            if (q.code == uboemu::kSendFib) (q.host == 1 ? partnerAsked : ownAsked) = true;
        EXPECT_TRUE(partnerAsked);
        EXPECT_FALSE(ownAsked);
    }
}

// What a partition list hands its callback: the handle and code of each
// call, and the elements.
struct Delivery {
    std::vector<ORV_HANDLE> handles;
    std::vector<uint32_t> codes;
    std::vector<ORV_FREE_SPACE> elements;
};
ORV_STATUS collect(uint32_t code, ORV_HANDLE handle, const ORV_CONTAINER_ID*,
                   const ORV_FREE_SPACE* e, void* user) {
    auto* d = static_cast<Delivery*>(user);
    d->handles.push_back(handle);
    d->codes.push_back(code);
    if (e != nullptr) d->elements.push_back(*e);
    return ORV_STS_OK;
}

TEST_F(ContainerPartnerTest, ThePartitionsOfThePartnersContainerAreThePartners) {
    const ORV_CONTAINER_ID theirs{1, 0, kPartnerId}, ours{1, 0, 0};
    Delivery there, here;
    ASSERT_EQ(OrvGetContainerPartitionList(partnerHandle, nullptr, &theirs, collect, &there),
              ORV_STS_OK);
    ASSERT_EQ(OrvGetContainerPartitionList(ownHandle, nullptr, &theirs, collect, &here),
              ORV_STS_OK);
    EXPECT_EQ(here.codes, (std::vector<uint32_t>{1, 1, 1, 99}));
    EXPECT_EQ(here.handles, std::vector<ORV_HANDLE>(4, partnerHandle));
    ASSERT_EQ(here.elements.size(), there.elements.size());
    for (size_t i = 0; i < here.elements.size(); ++i)
        EXPECT_EQ(std::memcmp(&here.elements[i], &there.elements[i], sizeof(ORV_FREE_SPACE)), 0)
            << i;
    EXPECT_EQ(here.elements[2].device.bus, 1u);  // as the partner numbers its buses
    EXPECT_EQ(here.elements[2].device.target, 2u);
    const uint64_t size = here.elements[2].size;  // a packed field: read it by value
    EXPECT_EQ(size, 4000u * 512);
    // This adapter has no container 1 of its own.
    Delivery none;
    EXPECT_EQ(OrvGetContainerPartitionList(ownHandle, nullptr, &ours, collect, &none),
              ORV_STS_CONTAINER_NOT_FOUND);
    EXPECT_TRUE(none.codes.empty());
}

// The host's content routines hand a container the partner owns to the
// partner: its answer is the partner's, here the refusal of a partner
// opened with an access type no routine accepts.
TEST_F(ContainerPartnerTest, ContentRoutinesAskThePartnerForItsContainers) {
    HandleToContext(partnerHandle)->accessType = 7;
    const ORV_CONTAINER_ID theirs{1, 0, kPartnerId}, ours{1, 0, 0};
    uint32_t word = 0;
    uint8_t list[64];
    struct Case {
        const char* routine;
        std::function<ORV_STATUS(ORV_HANDLE, const ORV_CONTAINER_ID*)> call;
    } cases[] = {
        {"Op1",
         [](ORV_HANDLE h, const ORV_CONTAINER_ID* k) {
             return OrvContainerContentOp1(h, k, 0, 0, 0, 0, 0, 0);
         }},
        {"Op2", [](ORV_HANDLE h,
                   const ORV_CONTAINER_ID* k) { return OrvContainerContentOp2(h, k, 0, 0); }},
        {"Op3",
         [](ORV_HANDLE h, const ORV_CONTAINER_ID* k) { return OrvContainerContentOp3(h, k, 0); }},
        {"Op4",
         [](ORV_HANDLE h, const ORV_CONTAINER_ID* k) { return OrvContainerContentOp4(h, k, 0); }},
        {"Cluster",
         [](ORV_HANDLE h, const ORV_CONTAINER_ID* k) { return OrvClusterContentOp(h, 'e', k, 0); }},
        {"FileSystems",
         [&](ORV_HANDLE h, const ORV_CONTAINER_ID* k) {
             return OrvGetContainerFileSystems(h, k, sizeof list, list);
         }},
        {"FtDisk",
         [&](ORV_HANDLE h, const ORV_CONTAINER_ID* k) {
             return OrvGetContainerFtDiskState(h, k, &word);
         }},
        {"Extend",
         [](ORV_HANDLE h, const ORV_CONTAINER_ID* k) { return OrvExtendFileSystem(h, k); }},
    };
    for (const Case& k : cases) {
        const ORV_STATUS partners = k.call(partnerHandle, &theirs);
        EXPECT_EQ(k.call(ownHandle, &theirs), partners) << k.routine;
        EXPECT_NE(k.call(ownHandle, &ours), partners) << k.routine;
    }
}

// The partner's adapter rebuilds its RAID-5 (1).
class PartnerTaskTest : public ContainerPartnerTest {
  protected:
    std::string partnerExtra() const override {
        return R"(, "tasks": [{"id": 7, "job": "raid5_rebuild", "container": 1,
                   "total": 1000, "done": 555}])";
    }
};

TEST_F(PartnerTaskTest, TheTasksOfThePartnersContainerAreThePartners) {
    ORV_CONTAINER_ID theirs{1, 0, kPartnerId}, ours{1, 0, 0};
    ORV_TASK_RECORD records[4] = {};
    uint32_t count = 0;
    ASSERT_EQ(OrvGetTaskList(ownHandle, nullptr, &theirs, records, &count, sizeof records),
              ORV_STS_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(records[0].taskId, 7u);
    EXPECT_EQ(records[0].container.number, 1u);
    EXPECT_EQ(records[0].adapterId, kPartnerId);
    // This adapter's own container 1 does not exist and has no task.
    count = 9;
    ASSERT_EQ(OrvGetTaskList(ownHandle, nullptr, &ours, records, &count, sizeof records),
              ORV_STS_OK);
    EXPECT_EQ(count, 0u);
}

}  // namespace
