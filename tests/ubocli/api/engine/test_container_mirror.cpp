// Containers of containers, mirroring an existing container and the older
// mirror entry against the emulated adapter; every refusal leaves the
// configuration as it was.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/ubocli/api/engine/lifecycle_fixture.h"
#include "tests/ubocli/api/engine/refused_move_seam.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/engine/container_mirror.h"
#include "ubocli/api/engine/ct_create.h"
#include "ubocli/api/engine/ct_limits.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/operation_checks.h"
#include "ubocli/api/engine/primary_create.h"
#include "ubocli/os/raw_scsi.h"

namespace {

using namespace ubo;
using ubotest::Json;

// Volumes 0 (2,048 sectors), 1 (4,096) and 2 (2,048), mirror 3, volume
// set 4 over volumes 40, 41 and 42 and the locked volume 5, on disks 0 to 3
// of one set; the host has a disk of each container it can see.
const std::string kContainerMirrorAdapter = ubotest::disksOfOneSet(4) + R"(,
  "containers": [
    {"number": 0, "type": "volume", "disk": "sdb", "members": [{"disk": 0, "size": 2048}]},
    {"number": 1, "type": "volume", "disk": "sdc", "members": [{"disk": 1, "size": 4096}]},
    {"number": 2, "type": "volume", "disk": "sdd", "members": [{"disk": 2, "size": 2048}]},
    {"number": 3, "type": "mirror", "disk": "sde",
     "members": [{"disk": 0, "size": 2048}, {"disk": 1, "size": 2048}]},
    {"number": 4, "type": "volume", "disk": "sdf"},
    {"number": 5, "type": "volume", "disk": "sdg", "locked": true,
     "members": [{"disk": 3, "size": 2048}]},
    {"number": 40, "type": "volume", "parent": 4, "members": [{"disk": 0, "size": 1024}]},
    {"number": 41, "type": "volume", "parent": 4, "members": [{"disk": 1, "size": 1024}]},
    {"number": 42, "type": "volume", "parent": 4, "members": [{"disk": 2, "size": 1024}]})";

class ContainerMirrorTest : public ubotest::LifecycleTest {
  protected:
    // The scenario text ends inside the containers array, so every suffix passed here must close
    // that array first: the default "]" closes it, and a test can add entries or top-level members
    // before the closing bracket. The partition limit of 32 is written onto the context after each
    // openRw, so every case starts from the same limit.
    ORVAPI_CONTEXT& adapter(const std::string& more = "]") {
        ORVAPI_CONTEXT& c = openRw(kContainerMirrorAdapter + more);
        c.generalInformation.maxPartitions = 32;
        return c;
    }
    // Only the target is set; bus and every other field stay zero from value-initialisation, so
    // disk(3) names target 3 on bus 0.
    static ORV_DEVICE_ID disk(uint8_t target) {
        ORV_DEVICE_ID d{};
        d.target = target;
        return d;
    }
    // Container numbers become IDs through idOf, in list order, so the first number given is the
    // first source passed. When the caller passes no pointer for the created ID, the result is
    // written into a local that is then dropped.
    static ORV_STATUS secondary(ORVAPI_CONTEXT& c, uint32_t kind, std::vector<uint32_t> numbers,
                                ORV_CONTAINER_ID* created = nullptr) {
        std::vector<ORV_CONTAINER_ID> ids;
        for (uint32_t n : numbers) ids.push_back(idOf(c, n));
        ORV_CONTAINER_ID ignored{};
        return CT_GenerateSecondary(c.handle, created ? created : &ignored, kind, nullptr,
                                    static_cast<uint32_t>(ids.size()), ids.data(), 0);
    }
    // The drive list is passed as a count plus a pointer into the vector, and the vector lives
    // until the call returns.
    static ORV_STATUS mirror(ORVAPI_CONTEXT& c, uint32_t number, std::vector<ORV_DEVICE_ID> d) {
        ORV_CONTAINER_ID id = idOf(c, number);
        return OrvCreateMirrorFromVolume(c.handle, &id, static_cast<uint32_t>(d.size()), d.data());
    }
};

using ubotest::thrown;

TEST_F(ContainerMirrorTest, RefusalsLeaveTheConfigurationAsItWas) {
    // Eight partitions on disk 3 already: volume 5's and seven more.
    std::string eight = ",";
    // Builds entries 10 to 16, each 128 sectors on disk 3. Every entry but the last is followed by
    // a comma; the last closes the array. With volume 5's member, disk 3 then holds eight
    // partitions.
    for (int i = 0; i < 7; ++i)
        eight += R"( {"number": )" + std::to_string(10 + i) +
                 R"(, "type": "volume", "members": [{"disk": 3, "size": 128}]})" +
                 (i < 6 ? "," : "]");
    struct Case {
        const char* what;
        std::string more;
        std::function<ORV_STATUS(ORVAPI_CONTEXT&)> call;
        ORV_STATUS expected;
    } cases[] = {
        {"a stripe of containers of two sizes", "]",
         [](ORVAPI_CONTEXT& c) {
             // Volume 0 has 2,048 sectors and volume 1 has 4,096, so the stripe's sources differ
             // in size.
             return secondary(c, kSecondaryStripeSet, {0, 1});
         },
         ORV_STS_SIZES_DIFFER},
        {"a set of no kind", "]",
         [](ORVAPI_CONTEXT& c) {
             // Kind value 4 is passed raw, as no named kind.
             return secondary(c, 4, {0, 2});
         },
         ORV_STS_BAD_CREATION_TYPE},
        {"a locked source", "]",
         [](ORVAPI_CONTEXT& c) {
             // Volume 5 is the locked entry of the scenario.
             return secondary(c, kSecondaryVolumeSet, {0, 5});
         },
         ORV_STS_SOURCE_LOCKED},
        {"a source the host has no disk of", "]",
         [](ORVAPI_CONTEXT& c) {
             // Volume 40 has no host disk of its own; it exists only as a member of set 4.
             return secondary(c, kSecondaryVolumeSet, {0, 40});
         },
         ORV_STS_CONTAINER_TYPE_MISMATCH},
        {"a single volume mirrored on two drives", "]",
         [](ORVAPI_CONTEXT& c) {
             // A single volume with one drive succeeds in the mirroring test, so two drives is the
             // wrong count here.
             return mirror(c, 0, {disk(2), disk(3)});
         },
         ORV_STS_WRONG_DEVICE_COUNT},
        {"a set of three mirrored on two drives", "]",
         [](ORVAPI_CONTEXT& c) {
             // Set 4 has three members. Two drives are too few, four are the wrong count, and
             // three succeed in the mirroring test.
             return mirror(c, 4, {disk(2), disk(3)});
         },
         ORV_STS_TOO_FEW_DEVICES},
        {"a set of three mirrored on four drives", "]",
         [](ORVAPI_CONTEXT& c) {
             return mirror(c, 4, {disk(0), disk(1), disk(2), disk(3)});
         },
         ORV_STS_WRONG_DEVICE_COUNT},
        {"no such container mirrored", "]",
         [](ORVAPI_CONTEXT& c) { return mirror(c, 7, {disk(2)}); }, ORV_STS_CONTAINER_NOT_FOUND},
        {"one drive named three times", eight,
         [](ORVAPI_CONTEXT& c) {
             // The same drive is named three times, on a disk that already carries eight
             // partitions.
             return mirror(c, 0, {disk(3), disk(3), disk(3)});
         },
         ORV_STS_TOO_MANY_DISK_PARTITIONS},
        {"operation 2", "]",
         [](ORVAPI_CONTEXT& c) {
             ORV_CONTAINER_ID id = idOf(c, 3);
             return OrvMirror(c.handle, 2, &id, nullptr);
         },
         ORV_STS_BAD_MIRROR_OPERATION},
        {"operation 3", "]",
         [](ORVAPI_CONTEXT& c) {
             ORV_CONTAINER_ID id = idOf(c, 3);
             return OrvMirror(c.handle, 3, &id, nullptr);
         },
         ORV_STS_BAD_MIRROR_OPERATION},
        {"a split without a place for the second half", "]",
         [](ORVAPI_CONTEXT& c) {
             ORV_CONTAINER_ID id = idOf(c, 3);
             return OrvMirror(c.handle, kMirrorSplit, &id, nullptr);
         },
         ORV_STS_BAD_PARAMETER},
        {"a split of a volume", "]",
         [](ORVAPI_CONTEXT& c) {
             // Volume 0 is not a mirror. Here a place for the second half is given, unlike the
             // case before, so the refusal comes from the container itself.
             ORV_CONTAINER_ID id = idOf(c, 0), other{};
             return OrvMirror(c.handle, kMirrorSplit, &id, &other);
         },
         103},
    };
    // Each case calls adapter with its own suffix and snapshots the configuration before the call.
    // Both the status and the unchanged configuration are checked, labelled with the case's text.
    for (Case& k : cases) {
        ORVAPI_CONTEXT& c = adapter(k.more);
        const std::string before = configuration();
        EXPECT_EQ(k.call(c), k.expected) << k.what;
        EXPECT_EQ(configuration(), before) << k.what;
    }
}

TEST_F(ContainerMirrorTest, ASourceTheHostHasOpenIsNeitherMovedNorUsed) {
    ORVAPI_CONTEXT& c = adapter("]");
    // The scenario is rewritten after the adapter is opened. The third entry (volume 2) is shown
    // on sdc and marked open, then reloaded into the emulator.
    Json doc = Json::parse(uboemu::scenarioText());
    doc["ubo"]["adapters"][0]["containers"][2]["disk"] = "sdc";
    doc["ubo"]["adapters"][0]["containers"][2]["open"] = true;
    uboemu::loadScenarioText(doc.dump());
    const std::string before = configuration();
    // Requests are counted from this mark, so only move commands sent by the refused call are
    // seen.
    const uint64_t from = uboemu::requestCount();
    EXPECT_EQ(secondary(c, kSecondaryVolumeSet, {0, 2}), ORV_STS_SOURCE_OPEN);
    EXPECT_EQ(countOf(codesSince(from), CT_MOVE_CONTAINER), 0u);
    EXPECT_EQ(configuration(), before);
}

// A source whose hiding fails has its prepared removal completed as failed;
// what that completion meets is passed over and the failed step's status
// is the answer. The source stays where it was.
TEST_F(ContainerMirrorTest, AFailedHidingIsAnsweredWhateverItsCompletionMeets) {
    // The host's removal of a disk refused, whenever it comes.
    const std::string refused = R"(], "faults": [{"type": "errno", "code": 355, "errno": "EIO"}])";
    struct Case {
        const char* what;
        bool moveRefused;
        ORV_STATUS expected;
    } cases[] = {
        {"move refused, its completion refused too", true, ORV_STS_INVALID_CONTAINER},
        {"completion refused", false, ORV_STS_UX_IOCTL_FAILED},
    };
    // The optional lives inside the loop body, so a refused move applies only to the case that
    // sets it. The seam is released before the next case opens its adapter.
    for (const Case& k : cases) {
        ORVAPI_CONTEXT& c = adapter(refused);
        std::optional<ubotest::MovesRefused> seam;
        if (k.moveRefused) seam.emplace(1);  // onto a number in use
        // In both cases the failed step's status is the answer. Volume 2 must still be a plain
        // volume with no parent.
        EXPECT_EQ(secondary(c, kSecondaryVolumeSet, {0, 2}), k.expected) << k.what;
        EXPECT_EQ(containerDoc(2)["type"], "volume") << k.what;
        EXPECT_FALSE(containerDoc(2).contains("parent")) << k.what;
    }
}

TEST_F(ContainerMirrorTest, ASetTakesTheLowestNumberAndItsMembersAHiddenOne) {
    ORVAPI_CONTEXT& c = adapter("]");
    ORV_CONTAINER_ID set{};
    // The sources are listed as 2 then 0. The set still takes number 0, the lower of the two.
    ASSERT_EQ(secondary(c, kSecondaryStripeSet, {2, 0}, &set), ORV_STS_OK);
    EXPECT_EQ(set.number, 0u);
    EXPECT_EQ(containerDoc(0)["type"], "stripe");
    // The members went to the highest numbers, in list order.
    EXPECT_EQ(containerDoc(63)["parent"], 0);
    EXPECT_EQ(containerDoc(62)["parent"], 0);
    EXPECT_TRUE(containerDoc(2).is_null());
}

TEST_F(ContainerMirrorTest, MirroringSplittingAndUnmirroring) {
    ORVAPI_CONTEXT& c = adapter("]");
    // One mark serves both checks below, so each generation command is counted exactly once over
    // both mirror calls.
    const uint64_t from = uboemu::requestCount();
    ASSERT_EQ(mirror(c, 0, {disk(2)}), ORV_STS_OK);
    EXPECT_EQ(countOf(codesSince(from), CT_GEN_MIRROR), 1u);
    EXPECT_EQ(containerDoc(0)["type"], "mirror");
    ASSERT_EQ(mirror(c, 4, {disk(1), disk(2), disk(3)}), ORV_STS_OK);
    EXPECT_EQ(countOf(codesSince(from), CT_GEN_MIRROR2), 1u);

    // Mirror 3 is scrubbed, then split: its second half takes the lowest
    // free number and is shown to the host.
    ORV_CONTAINER_ID id = idOf(c, 3), other{};
    // The scrub without fixing starts a task on mirror 3, so the fixing scrub that follows finds
    // one already running.
    ASSERT_EQ(OrvMirror(c.handle, kMirrorScrubNoFix, &id, nullptr), ORV_STS_OK);
    EXPECT_EQ(OrvMirror(c.handle, kMirrorScrub, &id, nullptr), ORV_STS_SCRUB_BUSY);
    ASSERT_EQ(OrvMirror(c.handle, kMirrorSplit, &id, &other), ORV_STS_OK);
    EXPECT_EQ(other.number, 6u);  // 0 to 5 are taken
    EXPECT_EQ(containerDoc(3)["type"], "volume");
    EXPECT_EQ(containerDoc(6)["type"], "volume");

    // The new mirror 0 goes back to a volume.
    ORV_CONTAINER_ID first = idOf(c, 0);
    ASSERT_EQ(OrvMirror(c.handle, kMirrorUnmirror, &first, nullptr), ORV_STS_OK);
    EXPECT_EQ(containerDoc(0)["type"], "volume");
}

TEST_F(ContainerMirrorTest, TheOlderEntryNeedsAnAdapterOpenForChanges) {
    // The adapter is opened read-only rather than through adapter(), and no partition limit is
    // set.
    ORVAPI_CONTEXT& c = openWith(kContainerMirrorAdapter + "]", ORV_ACC_READ_ONLY);
    ORV_CONTAINER_ID id = idOf(c, 3);
    EXPECT_EQ(OrvMirror(c.handle, kMirrorScrub, &id, nullptr), 122u);
    // A missing tasks member counts as empty, so the check holds whether the key is absent or an
    // empty list.
    EXPECT_TRUE(adapterDoc().value("tasks", Json::array()).empty());
}

}  // namespace
