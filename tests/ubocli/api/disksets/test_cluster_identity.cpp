/*
 * Tests how an adapter's local buses map to cluster shared-channel ids, the node information and
 * host ids built from the serial number, the clustered check, and the shared-channel list. Each
 * test loads a one-adapter scenario whose shared_channels array gives one shared id per local bus,
 * with 255 on a bus that has none. It then fills the general-information fields that the host id
 * is built from.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/ubocli/api/core/adapter_fixture.h"
#include "ubocli/api/disksets/cluster_identity.h"

namespace {

using namespace ubo;

class ClusterIdentityTest : public ubotest::AdapterTest {
  protected:
    // The serial 4660 is 0x1234, so with signature 0xFAFAF001 the host id comes out as
    // 0xFAFAF001'00001234, as the tests below expect.
    ORVAPI_CONTEXT& openWithChannels(const char* ids, uint32_t buses) {
        load(
            std::string(
                R"({"ubo": {"adapters": [{"host": 0, "info": {"serial": 4660, "shared_channels": )") +
            ids + "}}]}}");
        ORVAPI_CONTEXT& c = open();
        c.generalInformation.busCount = buses;
        c.generalInformation.serialNumber = 4660;
        c.generalInformation.serialSignature = 0xFAFAF001;
        return c;
    }
};

TEST_F(ClusterIdentityTest, DeviceIdsCrossBetweenLocalBusesAndSharedChannels) {
    ORVAPI_CONTEXT& c = openWithChannels("[255, 7, 5, 7]", 4);
    // The second to fourth initializers are bus, target and lun; the last is hostAdapterId, which
    // passes through unchanged. Bus 2 has shared id 5, and shared id 5 maps back to bus 2.
    ORV_DEVICE_ID local{0, 2, 9, 1, 0, 0x1234}, shared{}, back{};
    ASSERT_EQ(DS_DeviceIdToShared(c.handle, local, &shared), ORV_STS_OK);
    EXPECT_EQ(shared.bus, 5);
    EXPECT_EQ(shared.target, 9);
    EXPECT_EQ(shared.lun, 1);
    EXPECT_EQ(shared.hostAdapterId, 0x1234u);
    ASSERT_EQ(DS_DeviceIdToLocal(c.handle, shared, &back), ORV_STS_OK);
    EXPECT_EQ(back.bus, 2);
    EXPECT_EQ(DS_GetLocalBus(c.handle, 7), 3);  // buses 1 and 3 share id 7: the highest wins
    // Bus 0 has id 255, and bus 4 lies past busCount 4, so neither one is on a shared channel.
    ORV_DEVICE_ID none{0, 0, 1, 0, 0, 0}, far{0, 4, 1, 0, 0, 0}, out{};
    EXPECT_EQ(DS_DeviceIdToShared(c.handle, none, &out), ORV_STS_NOT_ON_SHARED_CHANNEL);
    EXPECT_EQ(DS_DeviceIdToShared(c.handle, far, &out), ORV_STS_NOT_ON_SHARED_CHANNEL);
    EXPECT_EQ(DS_GetSharedChannelId(c.handle, 4), kNoSharedChannel);
    ORV_DEVICE_ID unknownShared{0, 9, 1, 0, 0, 0};
    EXPECT_EQ(DS_DeviceIdToLocal(c.handle, unknownShared, &out), ORV_STS_NOT_ON_SHARED_CHANNEL);
    // Handle 0x999 was never opened, so the call reports an invalid handle.
    EXPECT_EQ(DS_DeviceIdToLocal(0x999, unknownShared, &out), ORV_STS_INVALID_HANDLE);
    // An unknown handle here gives kNoSharedChannel, not a status.
    EXPECT_EQ(DS_GetSharedChannelId(0, 1), kNoSharedChannel);
}

TEST_F(ClusterIdentityTest, NodeInformationAndHostIds) {
    ORVAPI_CONTEXT& c = openWithChannels("[1, 2, 3, 4]", 4);
    DsChannelMapEntry map[4];
    uint32_t capacity = 2, mask = 0, id[2] = {};
    // capacity 2 limits the map to two entries and comes back as 2. mask reads 0xF for four buses
    // that all have a shared id.
    EXPECT_EQ(DS_GetNodeInfo(c.handle, nullptr, nullptr, id, &mask, &capacity, map), ORV_STS_OK);
    EXPECT_EQ(capacity, 2u);
    EXPECT_EQ(map[1].sharedId, 2u);
    EXPECT_EQ(mask, 0xFu);
    EXPECT_EQ(id[0], 4660u);
    EXPECT_EQ(DS_GetLocalHostId(c.handle), 0xFAFAF001'00001234ull);
    EXPECT_EQ(DS_GetPartnerHostId(c.handle, 0), 0xFAFAF001'00001234ull);
    // In this unlinked context, partner index 1 gives 0.
    EXPECT_EQ(DS_GetPartnerHostId(c.handle, 1), 0u);
    EXPECT_EQ(DS_GetLocalHostId(0), 0u);
}

TEST_F(ClusterIdentityTest, ClusterMode) {
    ORVAPI_CONTEXT& c = open();
    struct Case {
        uint32_t mode, present;
        bool clustered;
    } cases[] = {{1, 0, true}, {1, 5, true}, {2, 1, true}, {2, 0, false}, {0, 1, false}};
    for (const Case& k : cases) {
        c.generalInformation.partnerMode = k.mode;
        c.generalInformation.partnerPresent = k.present;
        EXPECT_EQ(DS_IsClustered(c.handle), k.clustered) << k.mode << "," << k.present;
    }
    EXPECT_FALSE(DS_IsClustered(0x999));
}

// The node's shared channels as a list: as many entries as the node
// information gives and the caller has room for, never more than 16.
TEST_F(ClusterIdentityTest, TheSharedChannelList) {
    ORVAPI_CONTEXT& c = openWithChannels("[1, 255, 3]", 3);
    struct Case {
        uint32_t count, written;
    } cases[] = {{40, 3}, {2, 2}, {0, 0}};
    for (const Case& k : cases) {
        DsSharedChannelEntry list[40];
        // The 0xAB fill marks where writing stops: the entry at index written keeps it.
        std::memset(list, 0xAB, sizeof list);
        uint32_t out = 9;
        EXPECT_EQ(DS_GetSharedChannelList(c.handle, list, k.count, 0, &out), ORV_STS_OK);
        EXPECT_EQ(out, 0u);
        const uint8_t ids[] = {1, 255, 3};
        for (uint32_t i = 0; i < k.written; ++i) {
            EXPECT_EQ(list[i].nodeIdLow, 0x1234u) << k.count << "/" << i;
            EXPECT_EQ(list[i].nodeIdHigh, 0xFAFAF001u) << k.count << "/" << i;
            EXPECT_EQ(list[i].sharedId, ids[i]) << k.count << "/" << i;
        }
        EXPECT_EQ(list[k.written].sharedId, 0xAB) << k.count;
    }
    uint32_t out = 9;
    // A handle offset from the open one, with a null list, still gives OK and a count of 0.
    EXPECT_EQ(DS_GetSharedChannelList(c.handle + 0x100, nullptr, 4, 0, &out), ORV_STS_OK);
    EXPECT_EQ(out, 0u);
}

}  // namespace
