#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ubocli/api/engine/hidden_numbers_seam.h"
#include "tests/ubocli/api/engine/lifecycle_fixture.h"
#include "tests/ubocli/api/engine/refused_move_seam.h"
#include "tests/ubocli/api/engine/snapshot_relation_seam.h"
#include "ubocli/api/engine/container_checks.h"
#include "ubocli/api/engine/container_info.h"
#include "ubocli/api/engine/container_snapshots.h"
#include "ubocli/api/engine/ct_limits.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/operation_checks.h"
#include "ubocli/api/maintenance/nvram.h"

namespace {

using namespace ubo;

class SnapshotTest : public ubotest::LifecycleTest {
  protected:
    ORVAPI_CONTEXT& openSnap(const std::string& adapter, bool feature = true) {
        ORVAPI_CONTEXT& c = openRw(adapter);
        c.generalInformation.minChunkSize = 8192;
        c.generalInformation.maxChunkSize = 65536;
        if (feature) c.generalInformation.featureFlags |= 1;
        return c;
    }
};

// A source (1) and a backing container (2) on one disk, a snapshot (5) of
// a source whose backing container sits at 40, out of the host's sight.
// `hostDisks` adds entries of the host's disks to the containers.
std::string snapshotAdapter(const std::string& extra = "", const char* secondDiskSet = "0",
                            const std::string& hostDisks = "") {
    return R"("disk_sets": [{"label": "a"}, {"label": "b"}], "disks": [
        {"bus": 0, "target": 0, "capacity": 300000, "disk_set": 0},
        {"bus": 0, "target": 1, "capacity": 300000, "disk_set": )" +
           std::string(secondDiskSet) + R"(}],
      "containers": [
        {"number": 1, "type": "volume", "members": [{"disk": 0, "size": 40000}]},
        {"number": 2, "type": "volume", "members": [{"disk": 1, "size": 41000}]},
        {"number": 40, "type": "volume", "members": [{"disk": 0, "size": 30000}]},
        {"number": 5, "type": "snapshot", "snapshot": {"source": 1, "backing": 40, "remove": 5,
          "own": 3, "info": [0, 1, 1, 2000, 500, 0, 1, 2, 3, 4, 5, 6, 12, 13, 14, 15, 16]}},
        {"number": 6, "type": "snapshot", "snapshot": {"source": 1, "backing": 40, "info": [0, 1, 0, 0, 500]}},
        {"number": 7, "type": "snapshot", "snapshot": {"source": 1, "backing": 40, "info": [0, 0]}})" +
           hostDisks + "]" + extra;
}

TEST(SnapshotSizes, MinimumChunkAndRequiredBacking) {
    struct {
        uint32_t sectors, chunk;
    } rows[] = {{8388608, 16},  {8388609, 32},   {33554432, 32},
                {33554433, 64}, {268435456, 64}, {268435457, 128}};
    for (auto r : rows) EXPECT_EQ(SnapshotMinimumChunk(r.sectors), r.chunk) << r.sectors;
    // 40,000 sectors in chunks of 16: 2,500 bits, one sector of them.
    EXPECT_EQ(SnapshotRequiredSectors(40000, 16), 40009u);
    EXPECT_EQ(SnapshotRequiredSectors(8388608, 16), 8388608u + 128 + 8);
}

TEST_F(SnapshotTest, SizesStateAndBadOperations) {
    ORVAPI_CONTEXT& c = openSnap(snapshotAdapter());
    ORV_CONTAINER_ID source{1, 0, 0};
    ORV_SNAPSHOT_SIZES sizes{};
    EXPECT_EQ(OrvSnapshot(c.handle, kSnapshotSizes, &source, nullptr, &sizes, 0),
              ORV_STS_BAD_CHUNK_SIZE);
    ASSERT_EQ(OrvSnapshot(c.handle, kSnapshotSizes, &source, nullptr, &sizes, 16), ORV_STS_OK);
    EXPECT_EQ(sizes.compactLow, 10485760u);
    EXPECT_EQ(sizes.requiredLow, 40009u * 512);
    EXPECT_EQ(sizes.minimumChunk, 8192u);

    ORV_SNAPSHOT_STATE st{};
    ORV_CONTAINER_ID snap{5, 0, 0};
    ASSERT_EQ(OrvSnapshot(c.handle, kSnapshotState, &snap, nullptr, &st, 0), ORV_STS_OK);
    EXPECT_EQ(st.compact, 1u);
    EXPECT_EQ(st.usedThousandths, 250u);
    EXPECT_EQ(st.totalIos, 6u);
    EXPECT_EQ(st.compactIos, 11u);
    EXPECT_EQ(st.words12to16[4], 16u);
    // A backing size of 0 gives 0 thousandths rather than a division by it.
    snap.number = 6;
    ASSERT_EQ(OrvSnapshot(c.handle, kSnapshotState, &snap, nullptr, &st, 0), ORV_STS_OK);
    EXPECT_EQ(st.usedThousandths, 0u);
    snap.number = 7;  // dead
    EXPECT_EQ(OrvSnapshot(c.handle, kSnapshotState, &snap, nullptr, &st, 0), ORV_STS_SNAPSHOT_DEAD);
    EXPECT_EQ(OrvSnapshot(c.handle, kSnapshotState, &source, nullptr, &st, 0),
              ORV_STS_NOT_A_SNAPSHOT);
    EXPECT_EQ(OrvSnapshot(c.handle, 8, &source, nullptr, &st, 0), ORV_STS_INVALID_OPERATION);
}

TEST_F(SnapshotTest, CreationRefusals) {
    ORV_CONTAINER_ID source{1, 0, 0}, backing{2, 0, 0};
    struct Case {
        const char* what;
        std::string scenario;
        bool feature;
        uint32_t chunk;
        ORV_STATUS expected;
    } cases[] = {
        {"no snapshots on the adapter", snapshotAdapter(), false, 16,
         ORV_STS_SNAPSHOT_NOT_SUPPORTED},
        {"backing in another disk set", snapshotAdapter("", "1"), true, 16, ORV_STS_OTHER_DISK_SET},
        {"battery low", snapshotAdapter(R"(, "nvram": {"battery": "low"})"), true, 16,
         ORV_STS_BATTERY_NOT_CHARGED},
        {"chunk 0", snapshotAdapter(), true, 0, ORV_STS_SNAPSHOT_BAD_CHUNK},
    };
    for (const Case& k : cases) {
        ORVAPI_CONTEXT& c = openSnap(k.scenario, k.feature);
        const std::string before = configuration();
        EXPECT_EQ(OrvSnapshot(c.handle, kSnapshotCreate, &source, &backing, nullptr, k.chunk),
                  k.expected)
            << k.what;
        EXPECT_EQ(configuration(), before) << k.what;
    }
    ORVAPI_CONTEXT& ro = openWith(snapshotAdapter(), ORV_ACC_READ_ONLY);
    ro.generalInformation.minChunkSize = 8192;
    ro.generalInformation.maxChunkSize = 65536;
    EXPECT_EQ(OrvSnapshot(ro.handle, kSnapshotCreate, &source, &backing, nullptr, 16),
              ORV_STS_NOT_OPEN_READ_WRITE);
}

// This host has no snapshot path: the backing container is moved out of
// sight, the host refuses, and it comes back to its number.
TEST_F(SnapshotTest, CreationEndsWithTheHostsRefusal) {
    ORVAPI_CONTEXT& c = openSnap(snapshotAdapter());
    ORV_CONTAINER_ID source{1, 0, 0}, backing{2, 0, 0}, out[2] = {};
    uint64_t from = uboemu::requestCount();
    EXPECT_EQ(OrvSnapshot(c.handle, kSnapshotCreate, &source, &backing, out, 16),
              ORV_STS_NOT_SUPPORTED);
    EXPECT_EQ(countOf(codesSince(from), 21), 2u);  // moved there and back
    EXPECT_EQ(CT_ContainerExists(c, 2), 1u);
    EXPECT_EQ(containerDoc(2)["members"][0]["size"], 41000);
}

// Only the first search for a hidden number is held to the numbers the host
// cannot see: the creation goes on to the host's refusal.
TEST_F(SnapshotTest, TheSecondSearchForAHiddenNumberIsNotChecked) {
    ORVAPI_CONTEXT& c = openSnap(snapshotAdapter());
    const ORV_GENERAL_INFO& g = c.generalInformation;
    ubotest::HiddenNumbersTakenLater seam(g.highestContainer, g.containerCountWord);
    ORV_CONTAINER_ID source{1, 0, 0}, backing{2, 0, 0}, out[2] = {};
    uint64_t from = uboemu::requestCount();
    EXPECT_EQ(OrvSnapshot(c.handle, kSnapshotCreate, &source, &backing, out, 16),
              ORV_STS_NOT_SUPPORTED);
    EXPECT_EQ(countOf(codesSince(from), 21), 2u);  // moved there and back
    EXPECT_EQ(containerDoc(2)["members"][0]["size"], 41000);
}

// On a cluster partner the controller makes the snapshot: it takes the
// backing container's number, the backing container stays hidden, and
// removing the snapshot brings the backing container back.
TEST_F(SnapshotTest, ThePartnersControllerMakesTheSnapshot) {
    ORVAPI_CONTEXT& c = openSnap(snapshotAdapter());
    c.isPartner = 1;
    ORV_CONTAINER_ID source{1, 0, 0}, backing{2, 0, 0}, out[2] = {};
    uint64_t from = uboemu::requestCount();
    ASSERT_EQ(OrvSnapshot(c.handle, kSnapshotCreate, &source, &backing, out, 16), ORV_STS_OK);
    EXPECT_EQ(countOf(codesSince(from), 104), 1u);
    EXPECT_EQ(out[0].number, 2u);
    const uint32_t hidden = out[1].number;
    EXPECT_GE(hidden, c.generalInformation.containerCountWord);
    EXPECT_EQ(containerDoc(2)["type"], "snapshot");
    EXPECT_EQ(containerDoc(hidden)["members"][0]["size"], 41000);
    ORV_SNAPSHOT_STATE st{};
    EXPECT_EQ(OrvSnapshot(c.handle, kSnapshotState, &out[0], nullptr, &st, 0), ORV_STS_OK);

    // The controller still copies the source into the backing container:
    // only the unconditional removal ends the snapshot now.
    EXPECT_EQ(OrvSnapshot(c.handle, kSnapshotRemove, &out[0], nullptr, nullptr, 0),
              ORV_STS_TASK_IN_PROGRESS);
    ASSERT_EQ(OrvSnapshot(c.handle, kSnapshotRemoveUnconditionally, &out[0], nullptr, nullptr, 0),
              ORV_STS_OK);
    EXPECT_FALSE(adapterDoc().contains("tasks") && !adapterDoc()["tasks"].empty());
    EXPECT_EQ(containerDoc(2)["type"], "volume");
    EXPECT_EQ(containerDoc(2)["members"][0]["size"], 41000);
    EXPECT_TRUE(containerDoc(hidden).is_null());
}

TEST_F(SnapshotTest, Removal) {
    ORV_CONTAINER_ID snap{5, 0, 0};
    ORVAPI_CONTEXT& busy = openSnap(
        snapshotAdapter(R"(, "tasks": [{"id": 3, "job": "snapshot_update", "container": 5}])"));
    EXPECT_EQ(OrvSnapshot(busy.handle, kSnapshotRemove, &snap, nullptr, nullptr, 0),
              ORV_STS_TASK_IN_PROGRESS);
    ORV_CONTAINER_ID plain{1, 0, 0};
    EXPECT_EQ(OrvSnapshot(busy.handle, kSnapshotRemove, &plain, nullptr, nullptr, 0),
              ORV_STS_NOT_A_SNAPSHOT);

    // The unconditional removal does not look at tasks.
    EXPECT_EQ(OrvSnapshot(busy.handle, kSnapshotRemoveUnconditionally, &snap, nullptr, nullptr, 0),
              ORV_STS_OK);
    EXPECT_TRUE(containerDoc(5).is_null());
    EXPECT_TRUE(containerDoc(40).is_null());
    EXPECT_FALSE(containerDoc(3).is_null());  // the backing container back at its own number
}

// The host has the backing container's own number open: the removal is
// refused, and the unconditional one asks the host again, unconditionally,
// and goes on.
TEST_F(SnapshotTest, TheUnconditionalRemovalOverridesTheHostsUse) {
    ORV_CONTAINER_ID snap{5, 0, 0};
    ORVAPI_CONTEXT& c =
        openSnap(snapshotAdapter("", "0", R"(, {"number": 3, "disk": "sdc", "open": true})"));
    const std::string before = configuration();
    EXPECT_EQ(OrvSnapshot(c.handle, kSnapshotRemove, &snap, nullptr, nullptr, 0),
              ORV_STS_UX_DISK_OPEN);
    EXPECT_EQ(configuration(), before);
    EXPECT_EQ(OrvSnapshot(c.handle, kSnapshotRemoveUnconditionally, &snap, nullptr, nullptr, 0),
              ORV_STS_OK);
    EXPECT_TRUE(containerDoc(5).is_null());
    EXPECT_TRUE(containerDoc(40).is_null());
    EXPECT_EQ(containerDoc(3)["members"][0]["size"], 30000);
}

// A refusal after the host's removal was prepared: the status comes back
// and the removal's token goes with the call (the sanitizers' leak check
// holds the last part).
TEST_F(SnapshotTest, RefusalsAfterTheHostsRemovalWasPrepared) {
    ORV_CONTAINER_ID source{1, 0, 0}, backing{2, 0, 0}, snap{5, 0, 0};
    {
        // The creation's move of the backing container out of sight.
        ORVAPI_CONTEXT& c = openSnap(snapshotAdapter());
        const std::string before = configuration();
        ubotest::MovesRefused seam(1);
        EXPECT_EQ(OrvSnapshot(c.handle, kSnapshotCreate, &source, &backing, nullptr, 16),
                  ORV_STS_INVALID_CONTAINER);
        EXPECT_EQ(configuration(), before);
    }
    // The removal's last step: the host's removal of the backing container.
    ORVAPI_CONTEXT& c = openSnap(
        snapshotAdapter(R"(, "faults": [{"type": "errno", "code": 355, "errno": "EIO"}])"));
    EXPECT_EQ(OrvSnapshot(c.handle, kSnapshotRemove, &snap, nullptr, nullptr, 0),
              ORV_STS_UX_IOCTL_FAILED);
}

TEST_F(SnapshotTest, UnconfiguredSnapshotsOfEveryAdapter) {
    ORVAPI_CONTEXT& c = openSnap(ubotest::disks(1) + R"(, "info": {"unconfigured_snapshots": 2})");
    uint32_t any = 9;
    EXPECT_EQ(OrvHasUnconfiguredSnapshots(c.handle, &any), ORV_STS_OK);
    EXPECT_EQ(any, 1u);
    EXPECT_EQ(OrvFreeUnconfiguredSnapshots(c.handle), ORV_STS_OK);
    EXPECT_EQ(OrvHasUnconfiguredSnapshots(c.handle, &any), ORV_STS_OK);
    EXPECT_EQ(any, 0u);
}

// Snapshot records whose relations come back round (a snapshot backed by
// itself, or seen from itself as its own source; two that back each other):
// the check and the information record answer the records as invalid
// instead of following them for ever, and the walk over the containers ends
// there after the ones before.
TEST_F(SnapshotTest, RelationsThatComeBackRoundAreInvalid) {
    struct Named {
        uint32_t number, source, backing;
    };
    const struct {
        const char* what;
        std::vector<Named> records;
        uint32_t looping;
    } rows[] = {
        {"its own source", {{5, 5, 40}}, 5},
        {"its own backing", {{6, 1, 6}}, 6},
        {"backing each other", {{6, 1, 7}, {7, 1, 6}}, 6},
    };
    ORVAPI_CONTEXT& c = openSnap(snapshotAdapter());
    std::vector<uint8_t> buffer(kContainerInfoListBytes);
    auto* info = reinterpret_cast<ORV_CONTAINER_INFO*>(buffer.data());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ubotest::SnapshotRelations seam;
        for (const Named& n : row.records) seam.name(n.number, n.source, n.backing);
        uint32_t exists = 0;
        EXPECT_EQ(PCK_CheckContainerState(c, row.looping, pck::kNoTask, &exists),
                  ORV_STS_UNKNOWN_CONTAINER_TYPE);
        const ORV_CONTAINER_ID id{row.looping, 0, 0};
        EXPECT_EQ(OrvGetContainerInfo(c.handle, 0, &id, info, kContainerInfoListBytes),
                  ORV_STS_UNKNOWN_CONTAINER_TYPE);
        std::vector<uint32_t> listed;
        ORV_CONTAINER_ID next{};
        ORV_STATUS st;
        while ((st = OrvGetContainerInfo(c.handle, 1, listed.empty() ? nullptr : &next, info,
                                         kContainerInfoListBytes)) == ORV_STS_OK) {
            next = info->id;
            listed.push_back(next.number);
        }
        EXPECT_EQ(st, ORV_STS_UNKNOWN_CONTAINER_TYPE);
        ASSERT_FALSE(listed.empty());
        EXPECT_LT(listed.back(), row.looping);
    }
}

// The walk over a snapshot's relations is bounded by what the API holds, not
// by the adapter's count of container numbers (here one that no open lets
// through, 100,000): a snapshot that is its own source is answered as an
// invalid record at once, and a snapshot's relations that reach one
// container twice without coming round are fine.
TEST_F(SnapshotTest, TheRelationWalkIsBoundedByTheApi) {
    ORVAPI_CONTEXT& c = openSnap(snapshotAdapter());
    c.generalInformation.highestContainer = 99999;
    ubotest::SnapshotRelations seam;
    seam.name(5, 5, 40);
    uint32_t exists = 0;
    EXPECT_EQ(PCK_CheckContainerState(c, 5, pck::kNoTask, &exists), ORV_STS_UNKNOWN_CONTAINER_TYPE);
    seam.name(5, 40, 40);
    EXPECT_EQ(PCK_CheckContainerState(c, 5, pck::kNoTask, &exists), ORV_STS_OK);
}

}  // namespace
