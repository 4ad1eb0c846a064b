#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ubocli/api/engine/lifecycle_fixture.h"
#include "ubocli/api/engine/container_morph.h"
#include "ubocli/api/engine/ct_create.h"
#include "ubocli/api/engine/ct_morph.h"
#include "ubocli/api/engine/operation_checks.h"

namespace {

using namespace ubo;
using ContainerMorphTest = ubotest::LifecycleTest;

// A RAID-5 (1) on disks 0 to 2 and a volume (3) on disk 3; disks 4 and 5
// are free.
std::string morphAdapter() {
    std::string s = R"("disks": [)";
    for (int i = 0; i < 6; ++i)
        s += std::string(i ? ", " : "") + R"({"bus": 0, "target": )" + std::to_string(i) +
             R"(, "capacity": 100128})";
    return s + R"(], "containers": [
    {"number": 1, "type": "raid5", "members": [{"disk": 0, "size": 4000}, {"disk": 1, "size": 4000},
                                               {"disk": 2, "size": 4000}]},
    {"number": 3, "type": "volume", "members": [{"disk": 3, "size": 4000}]}])";
}

ORV_DEVICE_ID drive(uint8_t target) {
    ORV_DEVICE_ID d{};
    d.target = target;
    return d;
}

size_t morphsSince(uint64_t from) {
    return ubotest::containerDataSent(from, CT_GEN_MORPH, kMorphRequestBytes).size();
}

// A RAID-5 grown by one drive, and a volume made a mirror over two other
// drives, both reconfigured by the adapter in place.
TEST_F(ContainerMorphTest, TheAdapterReconfiguresInPlace) {
    ORVAPI_CONTEXT& c = openRw(morphAdapter());
    c.generalInformation.maxPartitions = 32;
    ORV_DEVICE_ID four = drive(4), pair[2] = {drive(4), drive(5)};
    ORV_CONTAINER_ID raid5{1, 0, 0}, volume{3, 0, 0};
    EXPECT_EQ(OrvMorphContainer(c.handle, &raid5, kCreateRaid5, 1, &four, 0, 0, 1), ORV_STS_OK);
    EXPECT_EQ(containerDoc(1)["members"].size(), 4u);
    bool job = false;
    const ubotest::Json doc = adapterDoc();
    for (const ubotest::Json& t : doc["tasks"])
        job = job || (t["job"] == "morph" && t["container"] == 1);
    EXPECT_TRUE(job);
    EXPECT_EQ(OrvMorphContainer(c.handle, &volume, kCreateMirror, 2, pair, 0, 0, 0), ORV_STS_OK);
    EXPECT_EQ(containerDoc(3)["type"], "mirror");
    EXPECT_EQ(containerDoc(3)["members"].size(), 2u);
}

// An adapter reached through another host is not reconfigured from here:
// nothing is sent and the container stays as it was.
TEST_F(ContainerMorphTest, ARemoteAdapterIsNotReconfigured) {
    ORVAPI_CONTEXT& c = openRw(morphAdapter());
    ORV_DEVICE_ID four = drive(4);
    ORV_CONTAINER_ID raid5{1, 0, 0};
    const std::string before = configuration();
    c.kind = kContextRemote;
    const uint64_t from = uboemu::requestCount();
    EXPECT_EQ(OrvMorphContainer(c.handle, &raid5, kCreateRaid5, 1, &four, 0, 0, 1),
              ORV_STS_NOT_ON_THIS_OS);
    c.kind = kContextLocal;
    EXPECT_EQ(morphsSince(from), 0u);
    EXPECT_EQ(configuration(), before);
}

// A chunk size for a kind without stripes is refused before anything else;
// a chunk the adapter cannot use, a missing list and a read-only open too.
TEST_F(ContainerMorphTest, RefusalsSendNothing) {
    ORVAPI_CONTEXT& c = openRw(morphAdapter());
    ORV_DEVICE_ID four = drive(4);
    ORV_CONTAINER_ID raid5{1, 0, 0}, volume{3, 0, 0};
    const std::string before = configuration();
    struct Case {
        const ORV_CONTAINER_ID* id;
        uint32_t kind, count;
        const ORV_DEVICE_ID* devices;
        uint32_t chunk;
        ORV_STATUS status;
    } cases[] = {
        {&volume, kCreateVolume, 1, &four, 65536, ORV_STS_CHUNK_NOT_ALLOWED},
        {&volume, kCreateMirror, 1, &four, 1, ORV_STS_CHUNK_NOT_ALLOWED},
        {&raid5, kCreateRaid5, 1, &four, 3000, ORV_STS_BAD_CHUNK_SIZE},
        {&raid5, kCreateRaid5, 1, nullptr, 0, 7},
        {nullptr, kCreateRaid5, 1, &four, 0, 7},
    };
    for (const Case& k : cases) {
        const uint64_t from = uboemu::requestCount();
        EXPECT_EQ(OrvMorphContainer(c.handle, k.id, k.kind, k.count, k.devices, k.chunk, 0, 1),
                  k.status)
            << k.kind << " " << k.chunk;
        EXPECT_EQ(morphsSince(from), 0u);
    }
    EXPECT_EQ(configuration(), before);
}

}  // namespace
