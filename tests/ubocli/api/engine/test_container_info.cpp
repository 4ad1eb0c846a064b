/*
 * Tests of OrvGetContainerInfo against an emulated adapter opened read-write through the lifecycle
 * fixture. containerDisks writes the disk part of the adapter's JSON, and each test appends its
 * own containers to it. Record supplies one reusable buffer, sized for the full list, that every
 * call fills and the test reads back as ORV_CONTAINER_INFO. The first test checks one record's
 * fields and its member regions; the second walks the whole list and checks the refusal statuses.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/ubocli/api/engine/lifecycle_fixture.h"
#include "ubocli/api/engine/container_info.h"
#include "ubocli/api/engine/ct_partitions.h"

namespace {

using namespace ubo;
using ContainerInfoTest = ubotest::LifecycleTest;

// The result has n disks on bus 0, targets 0 to n-1, each of capacity 100128 in disk set 0; only
// entries after the first get a leading comma, so n=2 yields two entries separated by ", ".
std::string containerDisks(int n) {
    std::string s = R"("disk_sets": [{"label": "set"}], "disks": [)";
    for (int i = 0; i < n; ++i)
        s += std::string(i ? ", " : "") + R"({"bus": 0, "target": )" + std::to_string(i) +
             R"(, "capacity": 100128, "disk_set": 0})";
    return s + "]";
}

struct Record {
    // The vector owns the storage and is zero-filled, so fields the call does not write read as 0;
    // operator* only reinterprets its start.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kContainerInfoListBytes);
    ORV_CONTAINER_INFO& operator*() { return *reinterpret_cast<ORV_CONTAINER_INFO*>(bytes.data()); }
    ORV_CONTAINER_INFO* operator->() { return &**this; }
};

TEST_F(ContainerInfoTest, MembersRegionsAndLabels) {
    ORVAPI_CONTEXT& c = openRw(containerDisks(4) + R"(, "missing_disks": [{"bus": 0, "target": 9}],
        "containers": [
          {"number": 2, "type": "raid5", "label": "Parity", "chunk_sectors": 64, "read_only": true,
           "members": [{"disk": 1, "size": 4096}, {"disk": 2, "size": 4096}, {"disk": 3, "size": 4096}]},
          {"number": 5, "type": "mirror", "locked": true,
           "members": [{"disk": 0, "size": 2048}, {"missing_disk": 0, "size": 2048}]}])");
    Record r;
    ORV_CONTAINER_ID id{2, 0, 0};
    ASSERT_EQ(OrvGetContainerInfo(c.handle, 0, &id, &*r, kContainerInfoListBytes), ORV_STS_OK);
    EXPECT_EQ(r->id.number, 2u);
    EXPECT_EQ(r->type, 4u);
    EXPECT_EQ(std::string(r->name, 6), "Parity");
    // The size is 8192 sectors, not 12288: three members of 4096 sectors each, with one member's
    // worth going to parity, leave 2 * 4096 sectors of data.
    EXPECT_EQ(uint64_t{r->size}, 8192u * 512);
    EXPECT_EQ(r->chunkSize, 64u * 512);
    EXPECT_EQ(r->readOnly, 1u);
    EXPECT_EQ(r->partitionsValid, 1u);
    ASSERT_EQ(r->count, 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r->entries[i].device.target, i + 1);
        // Each member's region starts 128 sectors into its disk and spans its full 4096 sectors;
        // the record gives both in bytes.
        EXPECT_EQ(uint64_t{r->entries[i].offset}, 128u * 512);
        EXPECT_EQ(uint64_t{r->entries[i].length}, 4096u * 512);
    }
    EXPECT_EQ(r->otherContainer.number, 0xFFFFFFFFu);
    EXPECT_EQ(r->ownerContainer.number, 0xFFFFFFFFu);

    // A member whose drive is gone has no region; the adapter's PPI table
    // still knows where the drive was.
    id.number = 5;
    ASSERT_EQ(OrvGetContainerInfo(c.handle, 0, &id, &*r, kContainerInfoListBytes), ORV_STS_OK);
    EXPECT_EQ(r->type, 1u);
    EXPECT_EQ(r->locked, 1u);
    EXPECT_EQ(r->chunkSize, 0u);
    ASSERT_EQ(r->count, 2u);
    // The missing member's device comes from missing_disks entry 0, so it reads as bus 0, target
    // 9, with an offset of 0.
    EXPECT_EQ(r->entries[1].device.kind, 1u);
    EXPECT_EQ(r->entries[1].device.bus, 0);
    EXPECT_EQ(r->entries[1].device.target, 9);
    EXPECT_EQ(uint64_t{r->entries[1].offset}, 0u);
}

TEST_F(ContainerInfoTest, EnumerationAndBufferChecks) {
    ORVAPI_CONTEXT& c = openRw(containerDisks(4) + R"(, "containers": [
        {"number": 1, "type": "volume", "members": [{"disk": 0, "size": 2048}]},
        {"number": 3, "type": "raid10"},
        {"number": 40, "type": "mirror", "parent": 3, "members": [{"disk": 1, "size": 2048}, {"disk": 2, "size": 2048}]},
        {"number": 41, "type": "mirror", "parent": 3, "members": [{"disk": 3, "size": 2048}, {"disk": 0, "size": 2048}]}])");
    Record r;
    std::vector<uint32_t> seen;
    const ORV_CONTAINER_ID* after = nullptr;
    ORV_CONTAINER_ID next{};
    ORV_STATUS st;
    // The first call passes nullptr and each later call passes the id of the previous record. The
    // id is copied into next because r is overwritten on every call.
    while ((st = OrvGetContainerInfo(c.handle, 1, after, &*r, kContainerInfoListBytes)) ==
           ORV_STS_OK) {
        seen.push_back(r->id.number);
        next = r->id;
        after = &next;
    }
    EXPECT_EQ(st, ORV_STS_END_OF_CONTAINERS);
    EXPECT_EQ(seen, (std::vector<uint32_t>{1, 3, 40, 41}));

    // The stripe of mirrors names its mirrors; each mirror names its owner.
    ORV_CONTAINER_ID id{3, 0, 0};
    ASSERT_EQ(OrvGetContainerInfo(c.handle, 0, &id, &*r, kContainerInfoListBytes), ORV_STS_OK);
    // Container 3 has no disk members of its own, so partitionsValid is 0 and its entries name
    // containers rather than regions.
    EXPECT_EQ(r->partitionsValid, 0u);
    ASSERT_EQ(r->count, 2u);
    EXPECT_EQ(r->entries[0].container.number, 40u);
    EXPECT_EQ(r->entries[1].container.number, 41u);
    id.number = 40;
    ASSERT_EQ(OrvGetContainerInfo(c.handle, 0, &id, &*r, kContainerInfoListBytes), ORV_STS_OK);
    EXPECT_EQ(r->ownerContainer.number, 3u);

    id.number = 7;
    EXPECT_EQ(OrvGetContainerInfo(c.handle, 0, &id, &*r, kContainerInfoListBytes),
              ORV_STS_CONTAINER_NOT_FOUND);
    // With 0 as the second argument, a null id is refused with ORV_STS_NO_ID, whereas in the walk
    // above a null id with 1 starts the list.
    EXPECT_EQ(OrvGetContainerInfo(c.handle, 0, nullptr, &*r, kContainerInfoListBytes),
              ORV_STS_NO_ID);
    id.number = 1;
    EXPECT_EQ(OrvGetContainerInfo(c.handle, 0, &id, &*r, kContainerInfoMinBytes - 1),
              ORV_STS_BUFFER_TOO_SMALL);
    // The head and one entry fit in the smallest buffer; two entries do not.
    EXPECT_EQ(OrvGetContainerInfo(c.handle, 0, &id, &*r, kContainerInfoMinBytes), ORV_STS_OK);
    // Mirror 40 has two members, one more than kContainerInfoMinBytes leaves room for.
    id.number = 40;
    EXPECT_EQ(OrvGetContainerInfo(c.handle, 0, &id, &*r, kContainerInfoMinBytes),
              ORV_STS_BUFFER_TOO_SMALL);
}

}  // namespace
