#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/ubocli/api/core/config_fixture.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/api/engine/partition_list.h"

namespace {

using namespace ubo;

// Two adapters of a cluster. This one reaches the partner's bus 0 through
// its own bus 1 (shared channel 0); the partner's bus 1 is not shared.
class PartnerMergeTest : public ubotest::ConfigTest {
  protected:
    void SetUp() override {
        ConfigTest::SetUp();
        load(R"({"ubo": {"adapters": [
            {"host": 0, "info": {"shared_channels": [255, 0]},
             "disks": [{"bus": 0, "target": 0, "capacity": 100128},
                       {"bus": 0, "target": 3, "capacity": 100128}],
             "containers": [{"number": 1, "type": "volume",
                             "members": [{"disk": 0, "size": 1000}]}]},
            {"host": 1, "info": {"shared_channels": [0, 255]},
             "disks": [{"bus": 0, "target": 2, "capacity": 100128},
                       {"bus": 1, "target": 4, "capacity": 100128}],
             "containers": [{"number": 2, "type": "volume",
                             "members": [{"disk": 0, "size": 500}, {"disk": 1, "size": 500}]}]}]}})");
        own_ = &prepare(open(L"ubo0"));
        partner_ = &prepare(open(L"ubo1"));
    }
    static ORVAPI_CONTEXT& prepare(ORVAPI_CONTEXT& c) {
        identify(c).generalInformation.busCount = 2;
        return c;
    }
    static int32_t cookie(ORVAPI_CONTEXT& c, uint8_t bus, uint8_t target) {
        ORV_DEVICE_ID id{};
        id.bus = bus;
        id.target = target;
        return DeviceIdToDevCookie(c, id);
    }
    ORVAPI_CONTEXT* own_ = nullptr;
    ORVAPI_CONTEXT* partner_ = nullptr;
};

TEST_F(PartnerMergeTest, ThePartnersRecordsJoinInThisAdaptersNumbering) {
    uint32_t ownCount = 0, theirCount = 0;
    std::free(CT_GetSortedPartitionList(*own_, &ownCount, 0));
    std::free(CT_GetSortedPartitionList(*partner_, &theirCount, 0));
    ASSERT_GT(ownCount, 0u);
    ASSERT_GT(theirCount, 0u);

    own_->partnerHandle = partner_->handle;
    ASSERT_EQ(CT_LoadPartitionCache(*own_), ORV_STS_OK);
    CPartitionCacheLock lock(*own_);
    const CPartitionCache& cache = lock.cache();
    ASSERT_EQ(cache.listCount, ownCount + theirCount);

    // The partner's disk on its shared bus is this adapter's bus 1; the one
    // on its unshared bus cannot be reached from here.
    const int32_t reached = cookie(*own_, 1, 2);
    int partnerMembers = 0, unreachable = 0;
    for (uint32_t i = 0; i < cache.listCount; ++i) {
        const CT_PARTITION& r = cache.records[i];
        if (r.primaryContainer != 2 || r.kind == kPartSpace) continue;
        ++partnerMembers;
        EXPECT_EQ(r.originMarker, 0u);
        if (r.devCookie == -1)
            ++unreachable;
        else
            EXPECT_EQ(r.devCookie, reached);
    }
    EXPECT_EQ(partnerMembers, 2);
    EXPECT_EQ(unreachable, 1);

    // Two cursors by signed cookie: the own records (0, 0, 3) go before the
    // partner's 130s; the partner's unreachable records keep their place
    // behind them in its list, so the result is not sorted.
    const int32_t cookies[] = {0, 0, 3, reached, reached, -1, -1};
    const uint32_t containers[] = {1, 0, 0, 2, 0, 2, 0};
    for (uint32_t i = 0; i < cache.listCount; ++i) {
        EXPECT_EQ(cache.records[i].devCookie, cookies[i]) << "record " << i;
        EXPECT_EQ(cache.records[i].primaryContainer, containers[i]) << "record " << i;
    }
}

TEST_F(PartnerMergeTest, ThePartnersListIsRefusedToUnknownHandlesAndForeignAccess) {
    uint32_t n = 7;
    CT_PARTITION* records = reinterpret_cast<CT_PARTITION*>(this);
    EXPECT_EQ(GetPartnerSortedPartitionList(0x999, &n, &records), ORV_STS_INVALID_HANDLE);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(records, nullptr);
    partner_->accessType = 7;
    EXPECT_EQ(GetPartnerSortedPartitionList(partner_->handle, &n, &records),
              ORV_STS_NOT_OPEN_READ_ONLY);
    // A partner whose list cannot be had leaves the own list alone.
    uint32_t ownCount = 0;
    std::free(CT_GetSortedPartitionList(*own_, &ownCount, 0));
    own_->partnerHandle = partner_->handle;
    ASSERT_EQ(CT_LoadPartitionCache(*own_), ORV_STS_OK);
    EXPECT_EQ(own_->partitionCache->listCount, ownCount);
}

TEST_F(PartnerMergeTest, AnArrivedPartnerRefusesTheLoad) {
    own_->adapterListCount = 2;
    own_->partnerArrived = 1;
    EXPECT_EQ(CT_LoadPartitionCache(*own_), ORV_STS_PARTNER_ARRIVED);
    own_->accessType = ORV_QAZ_CLUSTER_MANAGER;  // a cluster manager reads on
    EXPECT_EQ(CT_LoadPartitionCache(*own_), ORV_STS_OK);
}

}  // namespace
