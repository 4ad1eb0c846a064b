/*
 * Checks the sorted partition list the engine builds from an emulated adapter's configuration,
 * opened through the ConfigTest fixture's openWith and the disks JSON helper. listOf flattens each
 * returned record into a Rec, so a whole list compares with one EXPECT_EQ and prints readably on
 * failure; it can also hand back the raw records for field checks. The cases cover disks that are
 * initialized, uninitialized, or carry aged entries; the fields of a mirror record; a retry with
 * emulated sleeps when one place holds two entries; and the refusal of a partition count the
 * adapter cannot have.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/ubocli/api/core/config_fixture.h"
#include "ubocli/api/engine/partition_list.h"

namespace {

using namespace ubo;
using ubotest::disks;
using PartitionListTest = ubotest::ConfigTest;

// One record as the list gives it: kind, disk (device cookie), start, size.
struct Rec {
    uint32_t kind;
    int32_t cookie;
    uint32_t start, size;
    bool operator==(const Rec&) const = default;
};

// Lets gtest print a mismatched Rec as {kind, cookie, start, size} instead of raw bytes, so a
// failing case shows which record differs.
std::ostream& operator<<(std::ostream& o, const Rec& r) {
    return o << "{" << r.kind << ", " << r.cookie << ", " << r.start << ", " << r.size << "}";
}

// Fetches the list with flag 0 and copies each of the n records into a Rec, also appending the
// full record when whole is given. The buffer belongs to the caller and is released with std::free
// only after every record has been copied out.
std::vector<Rec> listOf(ORVAPI_CONTEXT& c, std::vector<CT_PARTITION>* whole = nullptr) {
    uint32_t n = 0;
    CT_PARTITION* p = CT_GetSortedPartitionList(c, &n, 0);
    std::vector<Rec> out;
    for (uint32_t i = 0; i < n; ++i) {
        out.push_back({p[i].kind, p[i].devCookie, p[i].startingSector, p[i].sectorCount});
        if (whole) whole->push_back(p[i]);
    }
    std::free(p);
    return out;
}

TEST_F(PartitionListTest, Layouts) {
    // Records begin at sector 128, so 100128 - 128 leaves 100000; after a 1000-sector partition at
    // 128, the trailing space starts at 1128 and holds 100000 - 1000 = 99000 sectors.
    constexpr uint32_t kUsable = 100000;  // capacity 100128
    struct Case {
        const char* name;
        std::string adapter;
        // These are the expected records in list order. In the gap case, disk 1 reads space from
        // 128 for 5000 sectors up to the partition at 5128, then the partition, then space from
        // 6128 of 100000 - 6000 = 94000 sectors, ending at 100128. Disk 0's partition at sector 0
        // lies inside the first 128 sectors and is listed after every placed record.
        std::vector<Rec> list;
    } cases[] = {
        {"empty initialized disks", disks(2), {{5, 0, 128, kUsable}, {5, 1, 128, kUsable}}},
        {"an uninitialized empty disk", disks(1, 100128, R"(, "initialized": false)"), {}},
        {"an uninitialized disk with a partition",
         disks(1, 100128, R"(, "initialized": false)") + R"(, "containers": [
            {"number": 0, "type": "volume", "members": [{"disk": 0, "size": 1000}]}])",
         {{7, 0, 128, 1000}, {8, 0, 1128, kUsable - 1000}}},
        {"known to both",
         disks(1) + R"(, "containers": [
            {"number": 0, "type": "volume", "members": [{"disk": 0, "size": 1000}]}])",
         {{3, 0, 128, 1000}, {5, 0, 1128, kUsable - 1000}}},
        {"a newer disk entry",
         disks(1) + R"(, "config_age": 3, "containers": [
            {"number": 0, "type": "volume", "members": [
                {"disk": 0, "size": 1000, "known_to": "disk", "disk_age": 4}]}])",
         {{5, 0, 128, kUsable}}},
        {"a disk entry of this age",
         disks(1) + R"(, "config_age": 3, "containers": [
            {"number": 0, "type": "volume", "members": [
                {"disk": 0, "size": 1000, "known_to": "disk", "disk_age": 3}]}])",
         {{2, 0, 128, 1000}, {5, 0, 1128, kUsable - 1000}}},
        {"a gap and a partition without a place",
         disks(2) + R"(, "containers": [
            {"number": 0, "type": "volume", "members": [{"disk": 1, "start": 5128, "size": 1000}]},
            {"number": 1, "type": "volume", "members": [{"disk": 0, "start": 0, "size": 50}]}])",
         {{5, 0, 128, kUsable},
          {5, 1, 128, 5000},
          {3, 1, 5128, 1000},
          {5, 1, 6128, kUsable - 6000},
          {4, 0, 0, 50}}},
        // It stays, after the space that leads up to it.
        {"a partition past the disk's end",
         disks(1) + R"(, "containers": [
            {"number": 0, "type": "volume", "members": [{"disk": 0, "start": 200000, "size": 10}]}])",
         {{5, 0, 128, 200000 - 128}, {3, 0, 200000, 10}}},
    };
    // Each case opens its own context, so no list carries over between cases; the name marks which
    // one failed.
    for (const Case& k : cases) {
        ORVAPI_CONTEXT& c = openWith(k.adapter);
        EXPECT_EQ(listOf(c), k.list) << k.name;
    }
}

// A mirror across two disks yields four records, two per disk; partitionId counts 1 at whole[0]
// and 2 at whole[2], and only whole[2] carries container 4 with type 2 and offset 1.
TEST_F(PartitionListTest, ABothRecordCarriesTheControllersIndex) {
    ORVAPI_CONTEXT& c = openWith(disks(2) + R"(, "containers": [
        {"number": 4, "type": "mirror", "members": [{"disk": 0, "size": 1000}, {"disk": 1, "size": 1000}]}])");
    std::vector<CT_PARTITION> whole;
    listOf(c, &whole);
    ASSERT_EQ(whole.size(), 4u);
    EXPECT_EQ(whole[0].partitionId, 1u);
    EXPECT_EQ(whole[2].partitionId, 2u);
    EXPECT_EQ(whole[2].primaryContainer, 4u);
    EXPECT_EQ(whole[2].primaryType, 2u);
    EXPECT_EQ(whole[2].parPrimaryOffset, 1u);
    EXPECT_EQ(whole[0].originMarker, -1);
}

// The member flagged twice makes one place hold two controller entries. The list still comes out
// once, after five emulated sleeps totalling 1000 ms; reading both counters before the call keeps
// earlier sleeps out of the difference.
TEST_F(PartitionListTest, TwoControllerEntriesInOnePlaceRetryFiveTimes) {
    ORVAPI_CONTEXT& c = openWith(disks(1) + R"(, "containers": [
        {"number": 0, "type": "volume", "members": [{"disk": 0, "size": 1000, "twice": true}]}])");
    uint64_t sleeps = uboemu::sleepCount();
    uint64_t slept = uboemu::sleptMilliseconds();
    EXPECT_EQ(listOf(c), (std::vector<Rec>{{3, 0, 128, 1000}, {5, 0, 1128, 99000}}));
    EXPECT_EQ(uboemu::sleepCount() - sleeps, 5u);
    EXPECT_EQ(uboemu::sleptMilliseconds() - slept, 1000u);
}

// The emulated reply to request code 2 reports 10^8 partitions. The call must throw status 39
// rather than allocate for that count, and it must reset n from 7 to 0.
TEST_F(PartitionListTest, CountsTheAdapterCannotHaveAreRefused) {
    ORVAPI_CONTEXT& c = openWith(R"("faults": [{"type": "reply", "code": 2, "reply": 100000000}])");
    uint32_t n = 7;
    try {
        CT_GetSortedPartitionList(c, &n, 0);
        ADD_FAILURE() << "a partition count of 10^8 was believed";
    } catch (ORV_STATUS st) {
        EXPECT_EQ(st, 39);
    }
    EXPECT_EQ(n, 0u);
}

}  // namespace
