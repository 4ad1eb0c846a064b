// The public container operations on a Drovan adapter: each hands the call
// to the back end, which answers in its own terms.
#include <gtest/gtest.h>

#include "tests/ubocli/api/drovan_fixture.h"
#include "ubocli/api/container_operation.h"
#include "ubocli/api/ct_partitions.h"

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
        openWith(drovanScenario(
            "[" + sataChannel(5) + "]",
            "[" + array("raid1", 11, {0, 1}) + ", " + array("raid1", 22, {2, 3}) + "]"));
    }
};

TEST_F(DrovanContainerRouting, TheContainerOperationsAreTheBackEnds) {
    ORV_CONTAINER_ID second{1, 22, 0};
    EXPECT_EQ(OrvContainer(handle_, &second, kCtrLock, nullptr), 92u);  // not a Drovan action
    ASSERT_EQ(OrvContainer(handle_, &second, kCtrDelete, nullptr), ORV_STS_OK);
    EXPECT_EQ(h()->containerMap[1], 0u);
    EXPECT_EQ(h()->containerMap[0], 11u);
    EXPECT_EQ(OrvContainer(handle_, &second, kCtrDelete, nullptr), ORV_STS_CONTAINER_NOT_FOUND);
}

}  // namespace
