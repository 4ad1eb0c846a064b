// The container operation entry against the emulated adapter: what each
// action leaves in the adapter's configuration and in the host's view, and
// the refusals, each of which leaves the configuration as it was.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/ubocli/api/engine/lifecycle_fixture.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/engine/container_operation.h"
#include "ubocli/api/engine/container_snapshots.h"
#include "ubocli/api/engine/ct_limits.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/operation_checks.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/api/maintenance/controller_parameters.h"
#include "ubocli/os/os_seam.h"

namespace {

using namespace ubo;
using ubotest::Json;
using ubotest::procScsi;

class ContainerOperationTest : public ubotest::LifecycleTest {
  protected:
    // The container number is resolved to a full ID with idOf, and the optional parameter is
    // passed through untouched.
    ORV_STATUS op(ORVAPI_CONTEXT& c, uint32_t number, uint32_t operation,
                  const void* parameter = nullptr) {
        ORV_CONTAINER_ID id = idOf(c, number);
        return OrvContainer(c.handle, &id, operation, parameter);
    }
    // The tasks of the description with their job and state.
    static std::vector<std::string> tasks() {
        std::vector<std::string> out;
        for (const Json& t : adapterDoc().value("tasks", Json::array()))
            out.push_back(t.value("job", "") + "@" + std::to_string(t.value("container", -1)) +
                          ":" + t.value("state", "running"));
        return out;
    }
    // The entries (controller's table) that still name container `number`.
    static size_t partitionsOf(ORVAPI_CONTEXT& c, uint32_t number) {
        // On every call the cache is reloaded after OnConfigChanged and read under the cache lock.
        // This is why a count taken after a delete reflects that delete. Records of kind 5, and
        // records whose primary type is 0, are not counted.
        OnConfigChanged(c);
        CT_LoadPartitionCache(c);
        CPartitionCacheLock lock(c);
        size_t n = 0;
        for (uint32_t i = 0; i < lock.cache().listCount; ++i) {
            const CT_PARTITION& r = lock.cache().records[i];
            n += r.kind != 5 && (r.primaryContainer == number && r.primaryType != 0);
        }
        return n;
    }
};

// Volume 1 (the host's sdb), mirror 2, RAID-5 3 with a failed member, and
// RAID-5 4, on four disks of one set; volume 9, whose partition only the
// disk's own table holds.
const std::string kContainerOperationAdapter = ubotest::disksOfOneSet(4) + R"(,
  "containers": [
    {"number": 1, "type": "volume", "disk": "sdb", "members": [{"disk": 0, "size": 4000}]},
    {"number": 2, "type": "mirror", "members": [{"disk": 0, "size": 4000}, {"disk": 1, "size": 4000}]},
    {"number": 3, "type": "raid5", "members": [{"disk": 1, "size": 4000}, {"disk": 2, "size": 4000},
                                               {"disk": 3, "size": 4000, "failed": true}]},
    {"number": 4, "type": "raid5", "members": [{"disk": 1, "size": 4000}, {"disk": 2, "size": 4000},
                                               {"disk": 3, "size": 4000}]},
    {"number": 9, "type": "volume", "members": [{"disk": 3, "size": 2000, "known_to": "disk",
                                                 "committed": true}]}])";

using ubotest::thrown;

TEST_F(ContainerOperationTest, RefusalsLeaveTheConfigurationAsItWas) {
    // 100 is the largest delay accepted and 101 the smallest refused. The delay-of-100 case
    // differs from the other delay cases only by targeting a container that does not exist.
    const uint32_t delay100 = 100, delay101 = 101;
    const char label[16] = "LABEL";
    struct Case {
        const char* what;
        uint32_t number;
        uint32_t operation;
        const void* parameter;
        ORV_STATUS expected;
        // Copied into containerCountWord before each call. The promote cases differ only in this
        // value: 64 gives ORV_STS_NO_HIDDEN_NUMBER, while the default 24 reaches the refusal of a
        // plain volume.
        uint32_t visible = 24;  // container numbers the host can see
    } cases[] = {
        {"operation 24", 1, 24, nullptr, ORV_STS_BAD_OPERATION},
        {"operation 30", 1, 30, nullptr, ORV_STS_BAD_OPERATION},
        {"a delay above 100", 1, kCtrSetIoDelay, &delay101, ORV_STS_DELAY_TOO_LONG},
        {"a delay for no container", 7, kCtrSetIoDelay, &delay101, ORV_STS_CONTAINER_NOT_FOUND},
        {"no delay given", 1, kCtrSetIoDelay, nullptr, 7},
        {"a scrub of a RAID-5 with a dead member", 3, kCtrScrub, nullptr,
         ORV_STS_SCRUB_DEAD_PARTITIONS},
        {"a scrub of a volume", 1, kCtrScrub, nullptr, 180},
        {"a restore without dead members", 4, kCtrRestoreRaid5, nullptr, 405},
        {"no label given", 1, kCtrSetLabel, nullptr, 7},
        {"operation 15", 1, kCtrOp15, nullptr, ORV_STS_NOT_IMPLEMENTED},
        {"operation 17", 1, kCtrOp17, nullptr, ORV_STS_NOT_IMPLEMENTED},
        {"promote without a hidden number", 1, kCtrPromote, nullptr, ORV_STS_NO_HIDDEN_NUMBER, 64},
        {"promote of a plain volume", 1, kCtrPromote, nullptr, 22},
        {"delete of no container", 7, kCtrDelete, nullptr, ORV_STS_CONTAINER_NOT_FOUND},
        {"a delay of 100 on no container", 7, kCtrSetIoDelay, &delay100,
         ORV_STS_CONTAINER_NOT_FOUND},
        {"a label on no container", 7, kCtrSetLabel, label, ORV_STS_CONTAINER_NOT_FOUND},
    };
    // Each case opens the adapter anew and sets its visible count before taking the snapshot, so
    // the refusals are compared against the state from which they start.
    for (const Case& k : cases) {
        ORVAPI_CONTEXT& c = openRw(kContainerOperationAdapter);
        c.generalInformation.containerCountWord = k.visible;
        const std::string before = configuration();
        EXPECT_EQ(op(c, k.number, k.operation, k.parameter), k.expected) << k.what;
        EXPECT_EQ(configuration(), before) << k.what;
    }
}

TEST_F(ContainerOperationTest, MovingOntoANumberTheCacheStillHoldsIsRefused) {
    ORVAPI_CONTEXT& c = openRw(kContainerOperationAdapter);
    const std::string before = configuration();
    // Volume 9's partition is held only in the disk's own table, yet number 9 still counts as
    // taken.
    const ORV_CONTAINER_ID destination{9, 0, kAdapterId};
    EXPECT_EQ(op(c, 1, kCtrMove, &destination), ORV_STS_NUMBER_IN_USE);
    const ORV_CONTAINER_ID existing{2, 0, kAdapterId};
    EXPECT_EQ(op(c, 1, kCtrMove, &existing), ORV_STS_NUMBER_IN_USE);
    EXPECT_EQ(configuration(), before);

    // A free number: the container moves and the host is told of both.
    const ORV_CONTAINER_ID free{5, 0, kAdapterId};
    // Number 5 is not used by any container in this scenario.
    ASSERT_EQ(op(c, 1, kCtrMove, &free), ORV_STS_OK);
    EXPECT_TRUE(containerDoc(1).is_null());
    EXPECT_FALSE(containerDoc(5).is_null());
    // The host's view is told to drop target 1 and then to add target 5, in that order.
    EXPECT_EQ(procScsi(),
              "Attached devices:\nscsi remove-single-device 0 0 1 0\n"
              "scsi add-single-device 0 0 5 0\n");
}

TEST_F(ContainerOperationTest, TheActionsChangeWhatTheAdapterHolds) {
    ORVAPI_CONTEXT& c = openRw(kContainerOperationAdapter);
    ASSERT_EQ(op(c, 1, kCtrLock), ORV_STS_OK);
    EXPECT_EQ(containerDoc(1)["locked"], true);
    // The array holds four characters, and the other twelve are zero. The label is then read back
    // as "DATA".
    const char label[16] = {'D', 'A', 'T', 'A'};
    // The label change is refused while the lock holds; after the unlock the same label is
    // accepted.
    EXPECT_EQ(op(c, 1, kCtrSetLabel, label), ORV_STS_CONTAINER_LOCKED);
    ASSERT_EQ(op(c, 1, kCtrUnlock), ORV_STS_OK);
    EXPECT_FALSE(containerDoc(1).value("locked", false));
    ASSERT_EQ(op(c, 1, kCtrSetLabel, label), ORV_STS_OK);
    EXPECT_EQ(containerDoc(1)["label"], "DATA");

    ASSERT_EQ(op(c, 2, kCtrMakeReadOnly), ORV_STS_OK);
    EXPECT_EQ(containerDoc(2)["read_only"], true);
    ASSERT_EQ(op(c, 2, kCtrMakeReadWrite), ORV_STS_OK);
    EXPECT_FALSE(containerDoc(2).value("read_only", false));

    const uint32_t delay = 100;
    ASSERT_EQ(op(c, 2, kCtrSetIoDelay, &delay), ORV_STS_OK);
    EXPECT_EQ(containerDoc(2)["io_delay"], 100);

    // The flags are set to 0x5 (bits 0 and 2), then 0x1 is cleared, leaving 0x4, which is read
    // back as 4.
    const uint16_t set = 0x5, cleared = 0x1;
    ASSERT_EQ(op(c, 2, kCtrSetUserFlags, &set), ORV_STS_OK);
    ASSERT_EQ(op(c, 2, kCtrClearUserFlags, &cleared), ORV_STS_OK);
    EXPECT_EQ(containerDoc(2)["user_flags"], 4);

    ASSERT_EQ(op(c, 2, kCtrScrub), ORV_STS_OK);
    ASSERT_EQ(op(c, 4, kCtrScrubNoFix), ORV_STS_OK);
    // Scrubbing mirror 2 and RAID-5 4 leaves one running task each, in the order the scrubs were
    // started.
    EXPECT_EQ(tasks(),
              (std::vector<std::string>{"mirror_scrub@2:running", "raid5_scrub@4:running"}));
    // A second scrub while one runs.
    EXPECT_EQ(op(c, 2, kCtrScrub), ORV_STS_SCRUB_BUSY);

    ASSERT_EQ(op(c, 3, kCtrRestoreRaid5), ORV_STS_OK);
    // No member anywhere in the adapter's description is still marked failed after RAID-5 3 is
    // restored.
    EXPECT_EQ(adapterDoc().dump().find(R"("failed":true)"), std::string::npos);
}

// The host lets go of the container while it is cleared and gets it back,
// empty, afterwards.
TEST_F(ContainerOperationTest, ClearingZeroesTheWholeContainerAndGivesItBackToTheHost) {
    ORVAPI_CONTEXT& c = openRw(kContainerOperationAdapter);
    const uint64_t from = uboemu::requestCount();
    ASSERT_EQ(op(c, 1, kCtrClear), ORV_STS_OK);
    bool whole = false;
    // The flag is overwritten by each matching request, so only the last zeroing request decides
    // the result.
    for (const uboemu::RecordedRequest& r : uboemu::requestsSince(from))
        if (r.code == uboemu::kSendFib && word(r.record, 32) == 2 &&
            word(r.record, 36) == CT_ZERO_CONTAINER_SPACE)
            whole = word(r.record, 40) == 1 && word(r.record, 44) == 0xFFFFFFFF;
    EXPECT_TRUE(whole);
    // The host drops target 1 for the clear and adds it back afterwards.
    EXPECT_EQ(procScsi(),
              "Attached devices:\nscsi remove-single-device 0 0 1 0\n"
              "scsi add-single-device 0 0 1 0\n");
    EXPECT_FALSE(containerDoc(1).is_null());
    EXPECT_FALSE(containerDoc(1).value("host_deleted", false));
}

TEST_F(ContainerOperationTest, DeleteTakesThePartitionsFromEveryDisk) {
    ORVAPI_CONTEXT& c = openRw(kContainerOperationAdapter);
    // The major version is set before the first delete, so that delete goes through the
    // adapter-software branch that names the container by UID.
    c.generalInformation.softwareVersion.major = 4;
    // RAID-5 4 has one partition on each of disks 1, 2 and 3.
    ASSERT_EQ(partitionsOf(c, 4), 3u);
    const ORV_CONTAINER_ID id = idOf(c, 4);
    const uint64_t from = uboemu::requestCount();
    ASSERT_EQ(OrvContainer(c.handle, &id, kCtrDelete, nullptr), ORV_STS_OK);
    EXPECT_TRUE(containerDoc(4).is_null());
    EXPECT_EQ(partitionsOf(c, 4), 0u);
    // Destroyed by its UID on an adapter of this software.
    size_t destroys = 0;
    for (const uboemu::RecordedRequest& r : uboemu::requestsSince(from))
        if (r.code == uboemu::kSendFib && word(r.record, 32) == 2 &&
            word(r.record, 36) == CT_DESTROY_CONTAINER) {
            ++destroys;
            // The destroy request must carry the container's UID, taken from the same ID that was
            // passed to the delete.
            EXPECT_EQ(word(r.record, 40), id.uid);
            EXPECT_EQ(word(r.record, 48), 2u);
        }
    EXPECT_EQ(destroys, 1u);

    // Older adapter software destroys by number.
    c.generalInformation.softwareVersion.major = 2;
    ASSERT_EQ(op(c, 2, kCtrDelete), ORV_STS_OK);
    EXPECT_TRUE(containerDoc(2).is_null());
}

// A container the controller no longer reports, known only by its
// committed partitions, is deleted by clearing those: nothing is destroyed.
TEST_F(ContainerOperationTest, AContainerOnlyItsPartitionsDescribeIsCleared) {
    // Mirror 6 is marked unreported, so only its two member partitions describe it.
    ORVAPI_CONTEXT& c = openRw(ubotest::disksOfOneSet(2) + R"(,
      "containers": [{"number": 6, "type": "mirror", "unreported": true,
                      "members": [{"disk": 0, "size": 4000}, {"disk": 1, "size": 4000}]}])");
    ASSERT_EQ(partitionsOf(c, 6), 2u);
    const ORV_CONTAINER_ID id = idOf(c, 6);
    const uint64_t from = uboemu::requestCount();
    ASSERT_EQ(OrvContainer(c.handle, &id, kCtrDelete, nullptr), ORV_STS_OK);
    EXPECT_EQ(partitionsOf(c, 6), 0u);
    // Every request after the mark is checked, so no destroy command may appear anywhere in the
    // delete.
    for (const uboemu::RecordedRequest& r : uboemu::requestsSince(from))
        EXPECT_FALSE(r.code == uboemu::kSendFib && word(r.record, 32) == 2 &&
                     word(r.record, 36) == CT_DESTROY_CONTAINER);
}

TEST_F(ContainerOperationTest, TheHostsUseAndTheTasksHoldADeleteBack) {
    ORVAPI_CONTEXT& c = openRw(kContainerOperationAdapter + R"(, "tasks": [
        {"id": 8, "job": "container_copy", "container": 2, "step": 0}])");
    // The host has sdb open.
    Json doc = Json::parse(uboemu::scenarioText());
    // The first entry of the containers array is volume 1, which the host sees as sdb.
    doc["ubo"]["adapters"][0]["containers"][0]["open"] = true;
    uboemu::loadScenarioText(doc.dump());
    const std::string before = configuration();
    EXPECT_EQ(op(c, 1, kCtrDelete), ORV_STS_CONTAINER_IN_USE);
    EXPECT_EQ(op(c, 1, kCtrDelete11), ORV_STS_CONTAINER_IN_USE);
    // Mirror 2 is not open on the host, but the copy task on it blocks the delete.
    EXPECT_EQ(op(c, 2, kCtrDelete), ORV_STS_TASK_IN_PROGRESS);  // its copy runs
    EXPECT_EQ(configuration(), before);

    // The forced delete stops a format of the container first (and leaves
    // the tasks of other kinds alone), and the host lets go of the disk.
    doc["ubo"]["adapters"][0]["tasks"].push_back(
        Json::parse(R"({"id": 7, "job": "format_ntfs", "container": 1, "step": 0})"));
    uboemu::loadScenarioText(doc.dump());
    const uint64_t from = uboemu::requestCount();
    ASSERT_EQ(op(c, 1, kCtrForcedDelete), ORV_STS_OK);
    std::vector<uint32_t> stopped;
    // Job-control requests are picked out by their header fields, and the word that follows them
    // is collected as the ID of the task they stop.
    for (const uboemu::RecordedRequest& r : uboemu::requestsSince(from))
        if (r.code == uboemu::kSendFib && (word(r.record, 4) & 0xFFFF) == 700 &&
            word(r.record, 32) == 110)  // job control: formats stop through it
            stopped.push_back(word(r.record, 36));
    EXPECT_EQ(stopped, std::vector<uint32_t>{7});
    EXPECT_TRUE(containerDoc(1).is_null());
    // The copy task on mirror 2 survives the forced delete of container 1.
    EXPECT_EQ(tasks(), (std::vector<std::string>{"container_copy@2:running"}));
    // The disk is only removed from the host and never added back, unlike after a clear.
    EXPECT_EQ(procScsi(), "Attached devices:\nscsi remove-single-device 0 0 1 0\n");
}

TEST_F(ContainerOperationTest, ADrivesContainersAreDeletedThroughTheEntry) {
    ORVAPI_CONTEXT& c = openRw(kContainerOperationAdapter);
    ORV_DEVICE_ID disk0{};
    // The cookie is for bus 0, target 0: disk 0, which carries members of volume 1 and mirror 2.
    const uint16_t cookie = static_cast<uint16_t>(DeviceIdToDevCookie(c, disk0));
    // Without the force flag, a disk that still holds containers makes the call throw rather than
    // delete.
    EXPECT_EQ(thrown([&] { DeleteContainersOnDevice(c, cookie, false, false); }),
              ORV_STS_DISK_HAS_CONTAINERS);
    DeleteContainersOnDevice(c, cookie, true, false);
    EXPECT_TRUE(containerDoc(1).is_null());
    EXPECT_TRUE(containerDoc(2).is_null());
    // RAID-5 3 has no member on disk 0, so the forced delete leaves it in place.
    EXPECT_FALSE(containerDoc(3).is_null());
}

}  // namespace
