#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/ubocli/api/engine/lifecycle_fixture.h"
#include "tests/ubocli/api/engine/snapshot_relation_seam.h"
#include "ubocli/api/core/api_trace.h"
#include "ubocli/api/engine/container_lists.h"
#include "ubocli/api/engine/ct_adapter.h"
#include "ubocli/api/engine/ct_partitions.h"

namespace {

using namespace ubo;
using ListsTest = ubotest::LifecycleTest;

// A volume (1), a stripe over two disks (2) and a mirror built on a volume
// hidden at 40 (3).
const std::string kContainerListsAdapter = ubotest::disks(3) + R"(, "containers": [
    {"number": 1, "type": "volume", "members": [{"disk": 0, "size": 4000}]},
    {"number": 2, "type": "stripe", "members": [{"disk": 1, "size": 4000}, {"disk": 2, "size": 4000}]},
    {"number": 3, "type": "raid5", "members": [{"disk": 0, "size": 3000}, {"disk": 1, "size": 3000},
                                               {"disk": 2, "size": 3000}]}])";

// `n` config-age replies, each a different age, then the real one.
std::string movingAge(int n) {
    std::string s = R"(, "faults": [)";
    for (int i = 0; i < n; ++i)
        s += std::string(i ? ", " : "") + R"({"type": "reply", "code": 11, "count": 1, "reply": )" +
             std::to_string(1000 + i) + "}";
    return s + "]";
}

TEST_F(ListsTest, ContainerListFitsExactlyOrNotAtAll) {
    ORVAPI_CONTEXT& c = openRw(kContainerListsAdapter);
    ORV_CONTAINER_ID ids[4] = {};
    uint32_t age = 77, count = 77;
    EXPECT_EQ(OrvGetContainerList(c.handle, &age, 3 * 12 - 1, &count, ids),
              ORV_STS_BUFFER_TOO_SMALL);
    EXPECT_EQ(age, 77u);
    EXPECT_EQ(count, 77u);
    ASSERT_EQ(OrvGetContainerList(c.handle, &age, 3 * 12, &count, ids), ORV_STS_OK);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(ids[2].number, 3u);
    EXPECT_EQ(ids[2].uid, 0u);
    uint32_t now = 0;
    EXPECT_EQ(OrvGetConfigAge(c.handle, &now), ORV_STS_OK);
    EXPECT_EQ(age, now);
}

// A configuration that moves during the walk makes it start over; one that
// never stops moving ends the list with 330 after eight walks.
TEST_F(ListsTest, ContainerListWalksAgainWhileTheAgeMoves) {
    ORV_CONTAINER_ID ids[4] = {};
    uint32_t age = 0, count = 0;
    ORVAPI_CONTEXT& once = openRw(kContainerListsAdapter + movingAge(1));
    uint64_t from = uboemu::requestCount();
    ASSERT_EQ(OrvGetContainerList(once.handle, &age, sizeof ids, &count, ids), ORV_STS_OK);
    EXPECT_EQ(countOf(codesSince(from), 11), 4u);  // two walks
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(age, CT_ReadConfigAge(once));

    ORVAPI_CONTEXT& always = openRw(kContainerListsAdapter + movingAge(40));
    age = count = 5;
    EXPECT_EQ(OrvGetContainerList(always.handle, &age, sizeof ids, &count, ids),
              ORV_STS_CONFIG_CHANGED);
    EXPECT_EQ(age + count, 10u);
}

// The list made again after a move of the configuration is a call of its
// own, inside the first: the trace shows it nested.
TEST_F(ListsTest, ARepeatedContainerListIsANestedCall) {
    ORVAPI_CONTEXT& c = openRw(kContainerListsAdapter + movingAge(1));
    { std::ofstream touch(inSandbox(kApiTraceFile)); }
    ORV_CONTAINER_ID ids[4] = {};
    uint32_t age = 0, count = 0;
    ASSERT_EQ(OrvGetContainerList(c.handle, &age, sizeof ids, &count, ids), ORV_STS_OK);
    std::vector<std::string> lines;
    std::istringstream in(ubotest::readHostFile(inSandbox(kApiTraceFile)));
    for (std::string l; std::getline(in, l);)
        if (l.find(" OrvGetContainerList ") != std::string::npos) lines.push_back(l.substr(13));
    EXPECT_EQ(lines,
              (std::vector<std::string>{"OrvGetContainerList In", "OrvGetContainerList In",
                                        "OrvGetContainerList Out", "OrvGetContainerList Out"}));
}

struct Delivery {
    std::vector<uint32_t> containers;
    std::vector<uint32_t> codes;
    std::vector<ORV_FREE_SPACE> elements;
    ORV_STATUS answer = ORV_STS_OK;
};
ORV_STATUS collect(uint32_t code, ORV_HANDLE, const ORV_CONTAINER_ID* container,
                   const ORV_FREE_SPACE* e, void* user) {
    auto* d = static_cast<Delivery*>(user);
    d->containers.push_back(container->number);
    d->codes.push_back(code);
    if (e != nullptr) d->elements.push_back(*e);
    return d->answer;
}

TEST_F(ListsTest, PartitionListReportsEachPartitionThenTheEnd) {
    ORVAPI_CONTEXT& c = openRw(kContainerListsAdapter);
    ORV_CONTAINER_ID stripe{2, 0, 0};
    Delivery d;
    ASSERT_EQ(OrvGetContainerPartitionList(c.handle, nullptr, &stripe, collect, &d), ORV_STS_OK);
    EXPECT_EQ(d.codes, (std::vector<uint32_t>{1, 1, 99}));
    ASSERT_EQ(d.elements.size(), 2u);
    EXPECT_EQ(d.elements[1].device.target, 2u);
    EXPECT_EQ(d.elements[1].size, 4000u * 512);
    EXPECT_EQ(d.elements[1].start, 0u);

    // A callback that declines stops the delivery; the list still succeeds.
    Delivery declined;
    declined.answer = 0;
    ORV_CONTAINER_ID raid5{3, 0, 0};
    EXPECT_EQ(OrvGetContainerPartitionList(c.handle, nullptr, &raid5, collect, &declined),
              ORV_STS_OK);
    EXPECT_EQ(declined.codes, (std::vector<uint32_t>{1}));

    ORV_CONTAINER_ID none{9, 0, 0};
    EXPECT_EQ(OrvGetContainerPartitionList(c.handle, nullptr, &none, collect, &d),
              ORV_STS_CONTAINER_NOT_FOUND);
}

TEST_F(ListsTest, PartitionListNoticesAChangedConfiguration) {
    ORVAPI_CONTEXT& c = openRw(kContainerListsAdapter + movingAge(1));
    ORV_CONTAINER_ID stripe{2, 0, 0};
    Delivery d;
    EXPECT_EQ(OrvGetContainerPartitionList(c.handle, nullptr, &stripe, collect, &d),
              ORV_STS_CONFIG_CHANGED);
    EXPECT_TRUE(d.codes.empty());
}

// A snapshot's partitions are those of the container it names; a snapshot
// that names itself ends the walk with 11.
TEST_F(ListsTest, SnapshotReferencesAreFollowedAFewTimes) {
    ORVAPI_CONTEXT& c = openRw(ubotest::disks(1) + R"(, "containers": [
        {"number": 1, "type": "volume", "members": [{"disk": 0, "size": 4000}]},
        {"number": 5, "type": "snapshot", "snapshot": {"backing": 1}},
        {"number": 6, "type": "snapshot", "snapshot": {"backing": 1}},
        {"number": 7, "type": "snapshot", "snapshot": {"backing": 1}},
        {"number": 8, "type": "snapshot", "snapshot": {"backing": 1}}])");
    // The emulator loads no chain that comes back round: the adapter's
    // records are made to name one.
    ubotest::SnapshotRelations seam;
    seam.name(6, 1, 6);
    seam.name(7, 1, 8);
    seam.name(8, 1, 7);
    Delivery d;
    ORV_CONTAINER_ID id{5, 0, 0};
    ASSERT_EQ(OrvGetContainerPartitionList(c.handle, nullptr, &id, collect, &d), ORV_STS_OK);
    EXPECT_EQ(d.codes, (std::vector<uint32_t>{1, 99}));
    EXPECT_EQ(d.containers, (std::vector<uint32_t>{1, 1}));  // the container it names
    for (uint32_t looped : {6u, 7u}) {
        id.number = looped;
        EXPECT_EQ(OrvGetContainerPartitionList(c.handle, nullptr, &id, collect, &d),
                  ORV_STS_CONTAINER_NOT_FOUND)
            << looped;
    }
}

}  // namespace
