// The public container operations on a Drovan adapter: each hands the call
// to the back end, which answers in its own terms.
#include <gtest/gtest.h>

#include "tests/ubocli/api/drovan/drovan_fixture.h"
#include "ubocli/api/engine/container_mirror.h"
#include "ubocli/api/engine/container_operation.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/primary_create.h"

namespace {

using namespace ubo;
using ubotest::array;
using ubotest::drovanScenario;
using ubotest::sataChannel;

class DrovanContainerRouting : public ubotest::DrovanApiTest {
  protected:
    // Two mirrors: container 0 over drives 0 and 1, container 1 over 2 and 3.
    void SetUp() override {
        DrovanApiTest::SetUp();
        // The channel has five drives, so drive 4, outside both mirrors, is free for new
        // containers.
        openWith(drovanScenario(
            "[" + sataChannel(5) + "]",
            "[" + array("raid1", 11, {0, 1}) + ", " + array("raid1", 22, {2, 3}) + "]"));
    }
};

TEST_F(DrovanContainerRouting, TheContainerOperationsAreTheBackEnds) {
    ORV_CONTAINER_ID second{1, 22, 0};
    EXPECT_EQ(OrvContainer(handle_, &second, kCtrLock, nullptr), 92u);  // not a Drovan action
    // Deleting container 1 clears only its slot; container 0 keeps uid 11, and a second delete
    // finds nothing.
    ASSERT_EQ(OrvContainer(handle_, &second, kCtrDelete, nullptr), ORV_STS_OK);
    EXPECT_EQ(h()->containerMap[1], 0u);
    EXPECT_EQ(h()->containerMap[0], 11u);
    EXPECT_EQ(OrvContainer(handle_, &second, kCtrDelete, nullptr), ORV_STS_CONTAINER_NOT_FOUND);
}

TEST_F(DrovanContainerRouting, CreationGoesToTheBackEndAndTheOlderEntriesAreRefused) {
    // A space on drive 4 starting 65536 bytes in, 20000 blocks of 512 bytes long.
    ORV_FREE_SPACE space{};
    space.device.kind = 2;
    space.device.target = 4;
    space.start = 65536;
    space.size = 20000ull * 512;
    ORV_CONTAINER_ID id{};
    ASSERT_EQ(OrvCreatePrimaryContainer(handle_, &id, 3, nullptr, 1, &space, 0, nullptr),
              ORV_STS_OK);
    // The new container takes number 2, the lowest slot the two mirrors leave free.
    EXPECT_EQ(id.number, 2u);
    EXPECT_NE(h()->containerMap[2], 0u);

    ORV_DEVICE_ID drive = space.device;
    // Mirroring from a volume, scrubbing, usage, secondary generation and RAID-50 creation are
    // each refused with NOT_SUPPORTED on this adapter.
    EXPECT_EQ(OrvCreateMirrorFromVolume(handle_, &id, 1, &drive), ORV_STS_NOT_SUPPORTED);
    EXPECT_EQ(OrvMirror(handle_, kMirrorScrub, &id, nullptr), ORV_STS_NOT_SUPPORTED);
    uint32_t usage = 0;
    EXPECT_EQ(OrvGetContainerUsage(handle_, &id, &usage), ORV_STS_NOT_SUPPORTED);
    EXPECT_EQ(CT_GenerateSecondary(handle_, nullptr, kSecondaryVolumeSet, nullptr, 1, &id, 0),
              ORV_STS_NOT_SUPPORTED);
    EXPECT_EQ(OrvCreateRaid50Container(handle_, &id, 26, nullptr, 3, 1, &space, 0, nullptr),
              ORV_STS_NOT_SUPPORTED);
}

}  // namespace
