#include <gtest/gtest.h>

#include <string>

#include "tests/ubocli/api/engine/lifecycle_fixture.h"
#include "ubocli/api/engine/ct_limits.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/partition_cache.h"

namespace {

using namespace ubo;
using DiskInitTest = ubotest::LifecycleTest;

ORV_DEVICE_ID disk(uint8_t target, uint8_t bus = 0) {
    ORV_DEVICE_ID d{};
    d.bus = bus;
    d.target = target;
    return d;
}

// Disk 0 is new, disk 1 holds a volume, disk 2 is initialized and empty,
// disk 3 has a verify running on it.
const std::string kDisks = R"("disk_sets": [{"label": "set"}], "disks": [
    {"bus": 0, "target": 0, "capacity": 100128, "initialized": false, "disk_set": 0},
    {"bus": 0, "target": 1, "capacity": 100128, "disk_set": 0},
    {"bus": 0, "target": 2, "capacity": 100128, "disk_set": 0},
    {"bus": 0, "target": 3, "capacity": 100128, "disk_set": 0}],
  "containers": [{"number": 1, "type": "volume", "members": [{"disk": 1, "size": 5000}]}],
  "tasks": [{"id": 7, "job": "device_verify", "device": {"bus": 0, "target": 3}}])";

TEST_F(DiskInitTest, InitialisesOnlyWhatItMay) {
    struct Case {
        uint8_t bus, target;
        uint32_t always, unconditional;
        ORV_STATUS expected;
    } cases[] = {
        {0, 0, 0, 0, ORV_STS_OK},                   // a new disk
        {0, 2, 0, 0, ORV_STS_ALREADY_INITIALIZED},  // its table is there
        {0, 2, 1, 0, ORV_STS_OK},                   // ... and written again
        {0, 1, 1, 0, ORV_STS_DISK_IN_USE},          // a container uses it
        {0, 1, 0, 0, ORV_STS_ALREADY_INITIALIZED},
        {0, 3, 1, 0, ORV_STS_TASK_IN_PROGRESS},  // a task runs on it
        {0, 9, 0, 0, ORV_STS_DEVICE_NOT_FOUND},  // no such disk
        {1, 0, 0, 0, ORV_STS_DEVICE_NOT_FOUND},  // no disk on that bus
        {5, 0, 0, 0, 36},                        // no such bus
    };
    for (const Case& k : cases) {
        ORVAPI_CONTEXT& c = openRw(kDisks);
        std::string before = configuration();
        ORV_DEVICE_ID d = disk(k.target, k.bus);
        EXPECT_EQ(OrvInitStorageDeviceForOrv(c.handle, k.always, &d, k.unconditional), k.expected)
            << int(k.bus) << ":" << int(k.target);
        if (k.expected != ORV_STS_OK)
            EXPECT_EQ(configuration(), before) << "a refusal changed the adapter";
        else
            EXPECT_EQ(CT_IsDiskInitialized(c, k.target), 1u);
    }
}

TEST_F(DiskInitTest, UnconditionalStopsTheTasksAndKeepsTheContainers) {
    ORVAPI_CONTEXT& c = openRw(kDisks);
    ORV_DEVICE_ID busy = disk(3), used = disk(1);
    uint64_t slept = uboemu::sleptMilliseconds();
    EXPECT_EQ(OrvInitStorageDeviceForOrv(c.handle, 0, &busy, 1), ORV_STS_OK);
    EXPECT_EQ(adapterDoc()["tasks"][0]["state"], "terminated");
    EXPECT_GE(uboemu::sleptMilliseconds() - slept, kStopTaskPauseMs);
    // A disk under a container is written over only when asked without
    // conditions: the controller keeps the container, the disk's copy is gone.
    EXPECT_EQ(OrvInitStorageDeviceForOrv(c.handle, 0, &used, 1), ORV_STS_OK);
    EXPECT_EQ(containerDoc(1)["members"][0]["known_to"], "controller");
    ORVAPI_CONTEXT& ro = openWith(kDisks);
    EXPECT_EQ(OrvInitStorageDeviceForOrv(ro.handle, 0, &busy, 1), ORV_STS_NOT_OPEN_READ_WRITE);
}

// 25 volumes of ten partitions, one to a disk; on six disks the partitions
// leave room at the end (a free space each).
std::string fullAdapter() {
    std::string s = R"("disks": [)";
    for (int d = 0; d < 25; ++d)
        s += std::string(d ? ", " : "") + R"({"bus": 0, "target": )" + std::to_string(d % 16) +
             R"(, "lun": )" + std::to_string(d / 16) + R"(, "capacity": 100128})";
    s += R"(], "containers": [)";
    for (int v = 0; v < 25; ++v) {
        s += std::string(v ? ", " : "") + R"({"number": )" + std::to_string(v) +
             R"(, "type": "volume", "members": [)";
        for (int p = 0; p < 10; ++p)
            s += std::string(p ? ", " : "") + R"({"disk": )" + std::to_string(v) + R"(, "size": )" +
                 (v < 6 ? "9000" : "10000") + "}";
        s += "]}";
    }
    return s + "]";
}

TEST_F(DiskInitTest, PartitionLimits) {
    ORVAPI_CONTEXT& c = openRw(fullAdapter());
    EXPECT_EQ(CT_GetMaxPartitionsPerDisk(c), 10u);
    EXPECT_NO_THROW(CT_CheckPartitionLimit(c, 0));
    try {
        CT_CheckPartitionLimit(c, 1);
        ADD_FAILURE() << "250 partitions and 6 free spaces take no more";
    } catch (ORV_STATUS st) {
        EXPECT_EQ(st, ORV_STS_PARTITION_LIMIT);
    }
    const uint8_t first[3] = {0, 0, 0}, second[3] = {0, 1, 0}, none[3] = {1, 0, 0};
    EXPECT_EQ(CT_CountDevicePartitions(c, first), 10u);
    EXPECT_EQ(CT_CountDevicePartitions(c, second), 10u);
    EXPECT_EQ(CT_CountDevicePartitions(c, none), 0u);
    EXPECT_EQ(CT_CountDevicePartitions(c, nullptr), 0u);
}

TEST(PartitionTypes, AsThePartitionQueryNamesThem) {
    const uint32_t expected[][2] = {{0, 0}, {1, 3},  {2, 1},  {3, 2},
                                    {4, 4}, {5, 22}, {8, 21}, {99, 22}};
    for (const auto& e : expected) EXPECT_EQ(MapPartitionType(e[0]), e[1]) << e[0];
}

}  // namespace
