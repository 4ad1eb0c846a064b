#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/ubocli/api/engine/lifecycle_fixture.h"
#include "ubocli/api/engine/container_ez_create.h"
#include "ubocli/api/engine/container_lists.h"
#include "ubocli/api/engine/ct_operations.h"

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
std::string ezCreateAdapter() {
    return ubotest::disks(5) + R"(, "containers": [
        {"number": 1, "type": "volume", "members": [{"disk": 0, "size": 1000, "start": 128}]},
        {"number": 2, "type": "volume", "members": [{"disk": 0, "size": 1000, "start": 50000}]}])";
}

// A mirror of two wanted sizes gets the smaller one, rounded down to 64 KiB,
// on both drives; the caller learns the regions and the new age.
TEST_F(EzCreateTest, AMirrorIsAVolumeMirroredOntoTheSecondDrive) {
    ORVAPI_CONTEXT& c = openRw(ezCreateAdapter());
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
    ORVAPI_CONTEXT& c = openRw(ezCreateAdapter());
    ORV_FREE_SPACE fit = wanted(0, 10000000), largest = wanted(0, 0);
    EzPickFreeSpace(c, 1, &fit);
    EzPickFreeSpace(c, 1, &largest);
    EXPECT_EQ(uint64_t{fit.start}, 1128u * 512);
    EXPECT_EQ(uint64_t{largest.start}, 51000u * 512);
    EXPECT_EQ(uint64_t{largest.size % 65536}, 0u);
}

// Every refusal comes before anything is created.
TEST_F(EzCreateTest, RefusalsCreateNothing) {
    ORVAPI_CONTEXT& c = openRw(ezCreateAdapter());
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

// What the open reads of the adapter that the set creation relies on: the
// stripe sizes it takes (16 to 2,048 sectors), its elements per container
// (64) and its software (4.1, which destroys containers by UID).
class EzSetTest : public ubotest::LifecycleTest {
  protected:
    // Four empty drives of one disk set, and `extra` fields of the adapter.
    ORVAPI_CONTEXT& openDrives(const std::string& extra = "") {
        ORVAPI_CONTEXT& c = openRw(ubotest::disksOfOneSet(4) + extra);
        c.generalInformation.minChunkSize = 16 * 512;
        c.generalInformation.maxChunkSize = 2048 * 512;
        c.generalInformation.maxPartitions = 64;
        c.generalInformation.softwareVersion.major = 4;
        return c;
    }
};

// A RAID-10 and a volume of mirrors: volumes on the even elements, moved
// to numbers the host cannot see, the multilevel container over them at a
// number it sees (and the host's disk of it), each member mirrored onto the
// drive of the odd element that follows it.
TEST_F(EzSetTest, MirroredSetsOverVolumes) {
    const struct {
        uint32_t type;
        const char* kind;
    } kinds[] = {{kEzRaid10, "stripe"}, {kEzVolumeOfMirrors, "volume"}};
    for (const auto& k : kinds) {
        ORVAPI_CONTEXT& c = openDrives();
        uint32_t age = 0;
        ASSERT_EQ(OrvGetConfigAge(c.handle, &age), ORV_STS_OK);
        std::vector<ORV_FREE_SPACE> e = {wanted(0, 20000000), wanted(1, 30000000), wanted(2, 0),
                                         wanted(3, 0)};
        ORV_CONTAINER_ID created{};
        const char label[16] = {'s', 'e', 't'};
        ASSERT_EQ(OrvEzCreateContainer(c.handle, &age, label, &created, k.type, 32768, 4, nullptr,
                                       e.data()),
                  ORV_STS_OK)
            << k.kind;
        for (const ORV_FREE_SPACE& x : e) EXPECT_EQ(uint64_t{x.size}, 19988480u) << k.kind;
        const ubotest::Json top = containerDoc(created.number);
        ASSERT_FALSE(top.is_null()) << k.kind;
        EXPECT_LT(created.number, 24u);
        EXPECT_EQ(top["type"], k.kind);
        EXPECT_EQ(top["label"], "set");
        EXPECT_TRUE(top.contains("disk")) << k.kind << ": the host sees the new container";
        std::vector<std::vector<int>> pairs;
        const ubotest::Json doc = adapterDoc();
        for (const ubotest::Json& m : doc["containers"])
            if (m.value("parent", -1) == static_cast<int>(created.number)) {
                EXPECT_EQ(m["type"], "mirror");
                EXPECT_GE(m["number"].get<int>(), 24) << k.kind;
                pairs.push_back({m["members"][0]["disk"], m["members"][1]["disk"]});
            }
        std::sort(pairs.begin(), pairs.end());
        EXPECT_EQ(pairs, (std::vector<std::vector<int>>{{0, 1}, {2, 3}})) << k.kind;
    }
}

// A step after the multilevel container exists fails (the adapter refuses
// its label): the library deletes that container again, by its UID, and
// nothing else, and never mirrors; the caller's age and elements stay as
// they were.
TEST_F(EzSetTest, ALaterFailureDeletesTheMultilevelContainer) {
    ORVAPI_CONTEXT& c = openDrives(R"(, "faults": [{"type": "reply", "code": 131, "reply": 0}])");
    uint32_t age = 0;
    ASSERT_EQ(OrvGetConfigAge(c.handle, &age), ORV_STS_OK);
    const uint32_t before = age;
    std::vector<ORV_FREE_SPACE> e = {wanted(0, 0), wanted(1, 0), wanted(2, 0), wanted(3, 0)};
    ORV_CONTAINER_ID created{};
    const uint64_t from = uboemu::requestCount();
    EXPECT_EQ(OrvEzCreateContainer(c.handle, &age, nullptr, &created, kEzRaid10, 32768, 4, nullptr,
                                   e.data()),
              ORV_STS_WRITE_NAME_FAILED);
    EXPECT_EQ(age, before);
    for (const ORV_FREE_SPACE& x : e) EXPECT_EQ(uint64_t{x.start}, 0u);
    std::vector<std::pair<uint32_t, uint32_t>> destroyed;  // p1, p3
    size_t mirrored = 0;
    for (const uboemu::RecordedRequest& r : since(from)) {
        if (r.code != uboemu::kSendFib || word(r.record, 32) != 2) continue;
        if (word(r.record, 36) == CT_DESTROY_CONTAINER)
            destroyed.emplace_back(word(r.record, 40), word(r.record, 48));
        mirrored += word(r.record, 36) == CT_GEN_MIRROR2;
    }
    ASSERT_NE(created.uid, 0u);
    EXPECT_EQ(destroyed, (std::vector<std::pair<uint32_t, uint32_t>>{{created.uid, 2}}));
    EXPECT_EQ(mirrored, 0u);
    EXPECT_TRUE(containerDoc(created.number).is_null());
}

}  // namespace
