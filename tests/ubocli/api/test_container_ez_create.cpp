#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ubocli/api/lifecycle_fixture.h"
#include "ubocli/api/container_ez_create.h"
#include "ubocli/api/container_lists.h"

namespace {

using namespace ubo;
using EzCreateTest = ubotest::LifecycleTest;

ORV_FREE_SPACE wanted(uint8_t target, uint64_t size) {
    ORV_FREE_SPACE e{};
    e.device.target = target;
    e.size = size;
    return e;
}

// Disk 0 has two free regions, 48,872 sectors from sector 1,128 and 49,128
// sectors from sector 51,000; disks 1 to 4 are empty.
std::string adapter() {
    return ubotest::disks(5) + R"(, "containers": [
        {"number": 1, "type": "volume", "members": [{"disk": 0, "size": 1000, "start": 128}]},
        {"number": 2, "type": "volume", "members": [{"disk": 0, "size": 1000, "start": 50000}]}])";
}

// A mirror of two wanted sizes gets the smaller one, rounded down to 64 KiB,
// on both drives; the caller learns the regions and the new age.
TEST_F(EzCreateTest, AMirrorIsAVolumeMirroredOntoTheSecondDrive) {
    ORVAPI_CONTEXT& c = openRw(adapter());
    c.generalInformation.maxPartitions = 32;
    uint32_t age = 0;
    ASSERT_EQ(OrvGetConfigAge(c.handle, &age), ORV_STS_OK);
    const uint32_t before = age;
    std::vector<ORV_FREE_SPACE> e = {wanted(1, 10000000), wanted(2, 20000000)};
    ORV_CONTAINER_ID created{};
    const char label[16] = "pair";  // the label field is 16 bytes
    ASSERT_EQ(
        OrvEzCreateContainer(c.handle, &age, label, &created, kEzMirror, 0, 2, nullptr, e.data()),
        ORV_STS_OK);
    EXPECT_NE(age, before);
    EXPECT_EQ(uint64_t{e[0].size}, 9961472u);  // 152 x 64 KiB
    EXPECT_EQ(uint64_t{e[1].size}, 9961472u);
    EXPECT_EQ(uint64_t{e[0].start}, 128u * 512);
    const ubotest::Json k = containerDoc(created.number);
    ASSERT_FALSE(k.is_null());
    EXPECT_EQ(k["type"], "mirror");
    EXPECT_EQ(k["members"].size(), 2u);
}

// A wanted size takes the smallest region that holds it, size 0 the
// largest region.
TEST_F(EzCreateTest, TheBestFittingOrTheLargestRegionIsTaken) {
    ORVAPI_CONTEXT& c = openRw(adapter());
    ORV_FREE_SPACE fit = wanted(0, 10000000), largest = wanted(0, 0);
    EzPickFreeSpace(c, 1, &fit);
    EzPickFreeSpace(c, 1, &largest);
    EXPECT_EQ(uint64_t{fit.start}, 1128u * 512);
    EXPECT_EQ(uint64_t{largest.start}, 51000u * 512);
    EXPECT_EQ(uint64_t{largest.size % 65536}, 0u);
}

// Every refusal comes before anything is created.
TEST_F(EzCreateTest, RefusalsCreateNothing) {
    ORVAPI_CONTEXT& c = openRw(adapter());
    uint32_t age = 0;
    ASSERT_EQ(OrvGetConfigAge(c.handle, &age), ORV_STS_OK);
    const std::string before = configuration();
    struct Case {
        const char* what;
        uint32_t type;
        std::vector<ORV_FREE_SPACE> elements;
        uint32_t age;
        ORV_STATUS status;
    } cases[] = {
        {"a changed configuration", kEzVolume, {wanted(1, 0)}, age + 1, ORV_STS_CONFIG_CHANGED},
        {"a drive named twice", kEzStripe, {wanted(1, 0), wanted(1, 0)}, age, 66},
        {"a kind easy creation does not build", 5, {wanted(1, 0)}, age, 66},
        {"a mirror of three", kEzMirror, {wanted(1, 0), wanted(2, 0), wanted(3, 0)}, age, 334},
        {"a RAID-5 of two", kEzRaid5, {wanted(1, 0), wanted(2, 0)}, age, 211},
        {"a RAID-10 of three", kEzRaid10, {wanted(1, 0), wanted(2, 0), wanted(3, 0)}, age, 335},
        {"a drive that is not there", kEzVolume, {wanted(9, 0)}, age, 290},
        {"more than the drive has", kEzVolume, {wanted(1, 1ull << 40)}, age, 290},
    };
    for (Case& k : cases) {
        ORV_CONTAINER_ID created{};
        uint32_t a = k.age;
        EXPECT_EQ(OrvEzCreateContainer(c.handle, &a, nullptr, &created, k.type, 0,
                                       static_cast<uint32_t>(k.elements.size()), nullptr,
                                       k.elements.data()),
                  k.status)
            << k.what;
        EXPECT_EQ(configuration(), before) << k.what;
    }
}

}  // namespace
