/*
 * Checks the disk-set queries of a local adapter against JSON configurations: listing, enumeration
 * through callbacks, default and unique labels, set membership and the containers on a set. `sets`
 * writes the "disk_sets" array that the config fixture's `openWith` loads. `SetsSeen` collects
 * what the `onSet` and `onMember` callbacks receive. Each test opens a context, calls the API,
 * then compares the recorded codes, labels and stamps, and a test can set `answer` to make a
 * callback ask the walk to stop.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/ubocli/api/core/config_fixture.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/disksets/disk_sets.h"

namespace {

using namespace ubo;
using DiskSetTest = ubotest::ConfigTest;

// `n` disk sets labelled "Set <i>" (or `labels`), none with members.
std::string sets(size_t n, const std::vector<std::string>& labels = {}) {
    std::string s = R"("disk_sets": [)";
    // For n = 2 with no labels this gives `"disk_sets": [{"label": "Set 0"}, {"label": "Set 1"}]`,
    // and any index past the end of `labels` falls back to "Set <i>".
    for (size_t i = 0; i < n; ++i)
        s += std::string(i ? ", " : "") + R"({"label": ")" +
             (i < labels.size() ? labels[i] : "Set " + std::to_string(i)) + R"("})";
    // There is no trailing comma, so callers that add disks or containers begin their own fragment
    // with ", ".
    return s + "]";
}

// Both callbacks share this record through their `void*` argument. `codes` gets every call's code
// and `labels` only calls that carry set info. `stamps` holds set stamps from `onSet` but device
// targets from `onMember`.
struct SetsSeen {
    std::vector<int32_t> codes;
    std::vector<std::string> labels;
    std::vector<uint64_t> stamps;
    // `onSet` returns this on every call, while `onMember` returns it only on its second call.
    int32_t answer = 1;
};

int32_t onSet(int32_t code, void* data, const ORV_DISKSET_INFO* info) {
    auto* s = static_cast<SetsSeen*>(data);
    s->codes.push_back(code);
    if (info) {
        // strnlen caps the copy at 32 bytes, so a label that fills the field with no terminating
        // zero is still cut at the field's end.
        s->labels.emplace_back(info->label, strnlen(info->label, 32));
        s->stamps.push_back(info->stamp);
    }
    return s->answer;
}

int32_t onMember(int32_t code, void* data, const ORV_DEVICE_ID* device) {
    auto* s = static_cast<SetsSeen*>(data);
    s->codes.push_back(code);
    // The member's target goes into `stamps`, which is what MembersThenTheEnd compares with the
    // disks' targets.
    if (device) s->stamps.push_back(device->target);
    // Every call except the second returns 1, so answer 0 ends the walk right after the second
    // member.
    return s->codes.size() == 2 ? s->answer : 1;
}

// With no sets configured, the enumeration reports NO_DISK_SETS without calling back, and any
// label is accepted as unique.
TEST_F(DiskSetTest, NoSetsGive425AndNoCalls) {
    ORVAPI_CONTEXT& c = openWith("");
    SetsSeen seen;
    EXPECT_EQ(OrvEnumDiskSets(c.handle, nullptr, onSet, &seen), ORV_STS_NO_DISK_SETS);
    EXPECT_TRUE(seen.codes.empty());
    char label[32] = "anything";
    EXPECT_EQ(OrvCheckDiskSetLabel(c.handle, label), ORV_STS_OK);
}

// Listing 16 and then 17 sets must give the same ids for the first sixteen, all with nonzero
// stamps, and the 17th must get a stamp different from the 16th.
TEST_F(DiskSetTest, SixteenAndSeventeenSetsGiveTheSameList) {
    std::vector<ORV_DISKSET_ID> lists[2];
    for (size_t n : {16, 17}) {
        ORVAPI_CONTEXT& c = openWith(sets(n));
        ORV_DISKSET_ID list[kDiskSetListMax] = {};
        int32_t count = 0;
        ASSERT_EQ(DS_ListDiskSets(c, list, &count), ORV_STS_OK);
        ASSERT_EQ(count, static_cast<int32_t>(n));
        // n - 16 stores the 16-set run in slot 0 and the 17-set run in slot 1.
        lists[n - 16].assign(list, list + n);
        SetsSeen seen;
        EXPECT_EQ(OrvEnumDiskSets(c.handle, nullptr, onSet, &seen), ORV_STS_OK);
        EXPECT_EQ(seen.labels.size(), n);
        EXPECT_EQ(seen.labels.back(), "Set " + std::to_string(n - 1));
    }
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(lists[0][i].stamp, lists[1][i].stamp) << i;
        EXPECT_EQ(lists[0][i].creator, lists[1][i].creator) << i;
        EXPECT_NE(lists[1][i].stamp, 0u);
    }
    EXPECT_NE(lists[1][16].stamp, lists[1][15].stamp);
}

// 70 sets list as 64. In both cases the enumeration passes as many labels as the list holds, and
// it answers NO_DISK_SETS when that count is 0.
TEST_F(DiskSetTest, TheListKeepsAtMostSixtyFourSets) {
    for (size_t n : {70, 600}) {
        ORVAPI_CONTEXT& c = openWith(sets(n));
        ORV_DISKSET_ID list[kDiskSetListMax] = {};
        int32_t count = 0;
        ASSERT_EQ(DS_ListDiskSets(c, list, &count), ORV_STS_OK);
        // 600 pairs do not fit the host buffer: nothing past it is read.
        EXPECT_EQ(count, n == 70 ? 64 : 0) << n;
        SetsSeen seen;
        ORV_STATUS st = OrvEnumDiskSets(c.handle, nullptr, onSet, &seen);
        EXPECT_EQ(seen.labels.size(), static_cast<size_t>(count)) << n;
        EXPECT_EQ(st, count ? ORV_STS_OK : ORV_STS_NO_DISK_SETS);
    }
}

// The default label is the first Untitled-<k> not already taken: with 1 and 2 in use it is
// Untitled-3.
TEST_F(DiskSetTest, DefaultLabelSkipsTheTakenOnes) {
    ORVAPI_CONTEXT& c = openWith(sets(2, {"Untitled-1", "Untitled-2"}));
    char buffer[64] = {};
    uint32_t size = sizeof buffer;
    ASSERT_EQ(OrvGetDefaultDiskSetLabel(c.handle, &size, buffer), ORV_STS_OK);
    EXPECT_STREQ(buffer, "Untitled-3");
    // `size` comes back as the label's length, 10, without its terminating zero.
    EXPECT_EQ(size, 10u);
    // A size of 11, which fits the 10 characters and a terminator, is refused, while 12 is
    // accepted.
    size = 11;
    EXPECT_EQ(OrvGetDefaultDiskSetLabel(c.handle, &size, buffer), ORV_STS_BUFFER_TOO_SMALL);
    size = 12;
    EXPECT_EQ(OrvGetDefaultDiskSetLabel(c.handle, &size, buffer), ORV_STS_OK);
    char taken[32] = "Untitled-2";
    // A label that an existing set already has is rejected.
    EXPECT_EQ(OrvCheckDiskSetLabel(c.handle, taken), ORV_STS_LABEL_NOT_UNIQUE);
}

// Target 1 is in no set. The info call fails with DISK_NOT_OWNED but still writes the record:
// attached 1, shared and stamp 0, and the indicator cleared.
TEST_F(DiskSetTest, ADiskInNoSet) {
    ORVAPI_CONTEXT& c = openWith(sets(1) + R"(, "disks": [{"target": 0, "disk_set": 0},
                                                        {"target": 1}])");
    ORV_DISKSET_INFO info;
    // The 0xEE fill shows which fields the failing call writes, since any field left alone would
    // keep that pattern.
    std::memset(&info, 0xEE, sizeof info);
    uint32_t indicator = 9;
    EXPECT_EQ(OrvGetDiskSetInfo(c.handle, 1, &info, &indicator), ORV_STS_DISK_NOT_OWNED);
    EXPECT_EQ(info.attached, 1u);
    EXPECT_EQ(info.shared, 0u);
    EXPECT_EQ(info.stamp, 0u);
    EXPECT_EQ(indicator, 0u);
    ASSERT_EQ(OrvGetDiskSetInfo(c.handle, 0, &info, &indicator), ORV_STS_OK);
    EXPECT_STREQ(info.label, "Set 0");
    EXPECT_EQ(info.shared, 1u);
    // A drive's id names the set's owner as its adapter.
    ORV_DEVICE_ID id;
    DevCookieToDeviceId(c, id, 0);
    EXPECT_EQ(id.hostAdapterId, kAdapterId);
    DevCookieToDeviceId(c, id, 1);
    EXPECT_EQ(id.hostAdapterId, kAdapterId);  // no set: the adapter itself
}

// Disks 0, 1 and 3 are in set 0 and disk 2 is in none. The walk calls back with code 1 for each
// member in target order, then once more with code 10 and a device whose target is 3.
TEST_F(DiskSetTest, MembersThenTheEnd) {
    ORVAPI_CONTEXT& c = openWith(sets(1) + R"(, "disks": [{"target": 0, "disk_set": 0},
        {"target": 1, "disk_set": 0}, {"target": 2}, {"target": 3, "disk_set": 0}])");
    ORV_DISKSET_ID list[kDiskSetListMax];
    int32_t n = 0;
    ASSERT_EQ(DS_ListDiskSets(c, list, &n), ORV_STS_OK);
    SetsSeen all;
    EXPECT_EQ(OrvEnumDiskSetMembers(c.handle, &list[0], onMember, &all), ORV_STS_OK);
    EXPECT_EQ(all.codes, (std::vector<int32_t>{1, 1, 1, 10}));
    EXPECT_EQ(all.stamps, (std::vector<uint64_t>{0, 1, 3, 3}));
    // Answering 0 on the second call stops the walk with no end call, and the function still
    // returns OK.
    SetsSeen stop;
    stop.answer = 0;
    EXPECT_EQ(OrvEnumDiskSetMembers(c.handle, &list[0], onMember, &stop), ORV_STS_OK);
    EXPECT_EQ(stop.codes, (std::vector<int32_t>{1, 1}));
    // An id with stamp 5 and zero creator is not one of the configured sets here. The walk reports
    // 12 to the callback once and returns 12, and OrvDiskSetExists answers NO_DISK_SETS.
    ORV_DISKSET_ID unknown{};
    unknown.stamp = 5;
    SetsSeen failed;
    EXPECT_EQ(OrvEnumDiskSetMembers(c.handle, &unknown, onMember, &failed), 12);
    EXPECT_EQ(failed.codes, std::vector<int32_t>{12});
    EXPECT_EQ(OrvDiskSetExists(c.handle, &list[0]), ORV_STS_OK);
    EXPECT_EQ(OrvDiskSetExists(c.handle, &unknown), ORV_STS_NO_DISK_SETS);
}

// There are two sets with one disk each. Container 5 lies on disk 1, so set 1's only container is
// 5, owned by this adapter.
TEST_F(DiskSetTest, ContainersOnASet) {
    ORVAPI_CONTEXT& c = openWith(sets(2) + R"(, "disks": [{"target": 0, "disk_set": 0},
        {"target": 1, "disk_set": 1}], "containers": [
        {"number": 2, "type": "volume", "members": [{"disk": 0, "size": 100}]},
        {"number": 5, "type": "volume", "members": [{"disk": 1, "size": 100}]}])");
    ORV_DISKSET_ID list[kDiskSetListMax];
    int32_t n = 0;
    ASSERT_EQ(DS_ListDiskSets(c, list, &n), ORV_STS_OK);
    ORV_CONTAINER_ID ids[kDiskSetContainersMax];
    uint32_t count = 0;
    ASSERT_EQ(DS_GetContainersByDiskSet(c, &list[1], &count, ids, 0), ORV_STS_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(ids[0].number, 5u);
    EXPECT_EQ(ids[0].ownerAdapterId, kAdapterId);
}

}  // namespace
