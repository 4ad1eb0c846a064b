#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ubocli/api/engine/lifecycle_fixture.h"
#include "ubocli/api/engine/container_info.h"
#include "ubocli/api/engine/ct_create.h"
#include "ubocli/api/engine/ct_limits.h"
#include "ubocli/api/engine/ct_morph.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/api/engine/operation_checks.h"

namespace {

using namespace ubo;
using CtMorphTest = ubotest::LifecycleTest;
using ubotest::Json;
using ubotest::thrown;

// Six empty-ish disks of one set: a RAID-5 (1) on disks 0 to 2, a mirror (2)
// on disks 0 and 1, and a volume (3) on disk 3.
std::string ctMorphAdapter(const std::string& more = "") {
    std::string s = R"("disk_sets": [{"label": "set"}], "disks": [)";
    for (int i = 0; i < 6; ++i)
        s += std::string(i ? ", " : "") + R"({"bus": 0, "target": )" + std::to_string(i) +
             R"(, "capacity": 100128, "disk_set": 0})";
    return s + R"(], "containers": [
    {"number": 1, "type": "raid5", "members": [{"disk": 0, "size": 4000}, {"disk": 1, "size": 4000},
                                               {"disk": 2, "size": 4000}]},
    {"number": 2, "type": "mirror", "members": [{"disk": 0, "size": 4000}, {"disk": 1, "size": 4000}]},
    {"number": 3, "type": "volume", "members": [{"disk": 3, "size": 4000}]})" +
           more + "]";
}

std::vector<ORV_DEVICE_ID> drives(std::initializer_list<uint8_t> targets) {
    std::vector<ORV_DEVICE_ID> v;
    for (uint8_t t : targets) {
        ORV_DEVICE_ID d{};
        d.target = t;
        v.push_back(d);
    }
    return v;
}

std::vector<std::vector<uint8_t>> morphsSent(uint64_t from) {
    return ubotest::containerDataSent(from, CT_GEN_MORPH, kMorphRequestBytes);
}
uint32_t morphWordAt(const std::vector<uint8_t>& b, size_t off) {
    return ubotest::AdapterTest::word(b, off);
}

TEST_F(CtMorphTest, AddingAndReplacingDrives) {
    ORVAPI_CONTEXT& c = openRw(ctMorphAdapter());
    c.generalInformation.minChunkSize = 16 * 1024;
    c.generalInformation.maxChunkSize = 64 * 1024;
    uint64_t from = uboemu::requestCount();
    std::vector<ORV_DEVICE_ID> one = drives({4});
    // A chunk that does not divide the new size is refused before sending.
    EXPECT_EQ(thrown([&] {
                  CT_GenMorph(c, 1, kCreateRaid5, 1, one.data(), 32 * 1024, 1000 * 512, true);
              }),
              ORV_STS_BAD_CHUNK_SIZE);
    EXPECT_TRUE(morphsSent(from).empty());
    CT_GenMorph(c, 1, kCreateRaid5, 1, one.data(), 32 * 1024, 8000 * 512, true);
    std::vector<std::vector<uint8_t>> sent = morphsSent(from);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(morphWordAt(sent[0], 0), 1u);      // container
    EXPECT_EQ(morphWordAt(sent[0], 4), 4u);      // RAID-5's record kind
    EXPECT_EQ(morphWordAt(sent[0], 8), 1u);      // drives
    EXPECT_EQ(morphWordAt(sent[0], 12), 64u);    // chunk in sectors
    EXPECT_EQ(morphWordAt(sent[0], 16), 8000u);  // new size in sectors
    EXPECT_EQ(morphWordAt(sent[0], 20), 2u);     // added
    EXPECT_EQ(sent[0][24], 4u);                  // the slice of disk 4
    Json k = containerDoc(1);
    ASSERT_EQ(k["members"].size(), 4u);
    EXPECT_EQ(k["members"][3]["disk"], 4);
    EXPECT_EQ(k["chunk_sectors"], 64);
    bool job = false;
    const Json doc = adapterDoc();
    for (const Json& t : doc["tasks"]) job = job || (t["job"] == "morph" && t["container"] == 1);
    EXPECT_TRUE(job);

    // The volume becomes a mirror over disks 4 and 5 in place of its own.
    from = uboemu::requestCount();
    std::vector<ORV_DEVICE_ID> two = drives({4, 5});
    CT_GenMorph(c, 3, kCreateMirror, 2, two.data(), 0, 0, false);
    sent = morphsSent(from);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(morphWordAt(sent[0], 4), 2u);
    EXPECT_EQ(morphWordAt(sent[0], 20), 4u);  // replacing
    k = containerDoc(3);
    EXPECT_EQ(k["type"], "mirror");
    ASSERT_EQ(k["members"].size(), 2u);
    EXPECT_EQ(k["members"][0]["disk"], 4);
    EXPECT_EQ(k["members"][1]["disk"], 5);

    // Without drives: mode 1 goes out; with the add flag nothing is sent.
    from = uboemu::requestCount();
    CT_GenMorph(c, 2, kCreateMirror, 0, nullptr, 0, 0, false);
    sent = morphsSent(from);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(morphWordAt(sent[0], 20), 1u);
    const std::string before = configuration();
    from = uboemu::requestCount();
    EXPECT_EQ(thrown([&] { CT_GenMorph(c, 2, kCreateMirror, 0, nullptr, 0, 0, true); }), 323u);
    EXPECT_TRUE(morphsSent(from).empty());
    EXPECT_EQ(configuration(), before);
}

// Every refusal of the adapter has its status and changes nothing.
TEST_F(CtMorphTest, RefusalsLeaveTheConfiguration) {
    ORVAPI_CONTEXT& c = openRw(ctMorphAdapter());
    std::vector<ORV_DEVICE_ID> d4 = drives({4}), d0 = drives({0}), d44 = drives({4, 4});
    std::vector<ORV_DEVICE_ID> many(49, d4[0]);
    struct Case {
        const char* what;
        uint32_t number, kind, count;
        const ORV_DEVICE_ID* devices;
        bool add;
        ORV_STATUS status;
    } cases[] = {
        {"no such container", 9, kCreateRaid5, 1, d4.data(), true, 41},
        {"a kind it cannot become", 1, 5, 1, d4.data(), true, 31},
        {"a drive already in it", 1, kCreateRaid5, 1, d0.data(), true, 325},
        {"a drive named twice", 1, kCreateRaid5, 2, d44.data(), true, 325},
        {"a mirror of three", 2, kCreateMirror, 1, d4.data(), true, 325},
        {"more drives than the request holds", 1, kCreateRaid5, 49, many.data(), true, 24},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string before = configuration();
        EXPECT_EQ(
            thrown([&] { CT_GenMorph(c, k.number, k.kind, k.count, k.devices, 0, 0, k.add); }),
            k.status);
        EXPECT_EQ(configuration(), before);
    }
    // A second reconfiguration while the first runs.
    CT_GenMorph(c, 1, kCreateRaid5, 1, d4.data(), 0, 0, true);
    const std::string before = configuration();
    std::vector<ORV_DEVICE_ID> d5 = drives({5});
    EXPECT_EQ(thrown([&] { CT_GenMorph(c, 1, kCreateRaid5, 1, d5.data(), 0, 0, true); }), 324u);
    EXPECT_EQ(configuration(), before);
}

// Disk 5 holds ten partitions of volumes, the most a disk may hold; disk 2
// holds nine of them and the RAID-5's.
std::string crowded() {
    std::string s;
    for (int i = 0; i < 10; ++i)
        s += R"(, {"number": )" + std::to_string(10 + i) +
             R"(, "type": "volume", "members": [{"disk": 5, "size": 100}]})";
    for (int i = 0; i < 9; ++i)
        s += R"(, {"number": )" + std::to_string(20 + i) +
             R"(, "type": "volume", "members": [{"disk": 2, "size": 100}]})";
    return s;
}

TEST_F(CtMorphTest, MorphContainerChecksTheLimitsFirst) {
    ORVAPI_CONTEXT& c = openRw(ctMorphAdapter(crowded()));
    const uint32_t owner = c.adapterList[0].adapterId;
    const ORV_CONTAINER_ID raid5{1, 0, owner}, volume{3, 0, owner};
    c.generalInformation.maxPartitions = 32;
    std::vector<ORV_DEVICE_ID> onFull = drives({0, 1, 5}), onOwn = drives({2, 4, 0});
    const std::string before = configuration();
    // Replacing with a full disk would give it an eleventh partition.
    EXPECT_EQ(
        thrown([&] { CT_MorphContainer(c, raid5, kCreateRaid5, 3, onFull.data(), 0, 0, false); }),
        ORV_STS_DISK_PARTITION_LIMIT);
    // A kind without a reconfiguration, and more drives than a container holds.
    EXPECT_EQ(thrown([&] { CT_MorphContainer(c, raid5, 5, 3, onOwn.data(), 0, 0, false); }),
              ORV_STS_NO_MORPH_KIND);
    c.generalInformation.maxPartitions = 2;
    EXPECT_EQ(
        thrown([&] { CT_MorphContainer(c, raid5, kCreateRaid5, 3, onOwn.data(), 0, 0, false); }),
        ORV_STS_TOO_MANY_ELEMENTS);
    c.generalInformation.maxPartitions = 32;
    EXPECT_EQ(configuration(), before);
    // Disk 2 is full too, but one of its partitions is the RAID-5's own.
    CT_MorphContainer(c, raid5, kCreateRaid5, 3, onOwn.data(), 0, 0, false);
    EXPECT_EQ(containerDoc(1)["members"][1]["disk"], 4);
    // Adding to the volume goes by the adapter's limit only.
    std::vector<ORV_DEVICE_ID> d1 = drives({1});
    CT_MorphContainer(c, volume, kCreateVolume, 1, d1.data(), 0, 0, true);
    EXPECT_EQ(containerDoc(3)["members"].size(), 2u);
}

TEST_F(CtMorphTest, SecondaryMembers) {
    std::string more = R"(, {"number": 4, "type": "mirror", "members": [{"disk": 2, "size": 4000},
                                                                       {"disk": 3, "size": 4000}]})";
    ORVAPI_CONTEXT& c = openRw(ctMorphAdapter(more));
    const uint32_t owner = c.adapterList[0].adapterId;
    const ORV_CONTAINER_ID mirrors[] = {{2, 0, owner}, {4, 0, owner}};
    const ORV_CONTAINER_ID mixed[] = {{2, 0, owner}, {3, 0, owner}};
    const ORV_CONTAINER_ID missing[] = {{2, 0, owner}, {9, 0, owner}};
    EXPECT_EQ(CT_CheckSecondaryMembers(c.handle, mirrors, 2), ORV_STS_OK);
    EXPECT_EQ(CT_CheckSecondaryMembers(c.handle, mixed, 2), ORV_STS_CONTAINER_TYPE_MISMATCH);
    EXPECT_EQ(CT_CheckSecondaryMembers(c.handle, missing, 2), 11u);
}

}  // namespace
