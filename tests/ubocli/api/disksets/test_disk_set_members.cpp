#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/fork_alone.h"
#include "tests/ubocli/api/disksets/disk_set_pair_fixture.h"
#include "ubocli/api/disksets/disk_set_ops.h"
#include "ubocli/api/engine/ct_create.h"
#include "ubocli/os/raw_scsi.h"

namespace {

using namespace ubo;
using Json = emucommon::Json;
using ubotest::DiskSetPairTest;

constexpr uint32_t kCreate = 3, kAddMember = 5;
constexpr uint32_t kBus1 = 128;  // the cookie of bus 1, target 0

ORV_DISKSET_OPTIONS createOf(const std::vector<ORV_DEVICE_ID>& devices, const char* label) {
    ORV_DISKSET_OPTIONS o{};
    o.create.count = static_cast<uint32_t>(devices.size());
    for (size_t i = 0; i < devices.size() && i < kDsMaxDevices; ++i)
        o.create.devices[i] = devices[i];
    std::memcpy(o.create.label, label, std::min(std::strlen(label), sizeof o.create.label));
    return o;
}

// The targets on node `n`'s shared bus that belong to set `set`.
std::vector<uint32_t> membersOf(size_t n, int set) {
    std::vector<uint32_t> out;
    Json doc = DiskSetPairTest::adapterDoc(n);
    for (const Json& d : doc["disks"])
        if (d.value("disk_set", -1) == set) out.push_back(d.value("target", 0u));
    return out;
}

uint64_t memberOwnerOf(size_t n, size_t set = 0) {
    return static_cast<uint64_t>(
        DiskSetPairTest::adapterDoc(n)["disk_sets"][set]["owner"].get<int64_t>());
}

TEST_F(DiskSetPairTest, CreateChecksEveryDiskFirst) {
    loadPair({{"Old"}}, {0, -1, -1, -1});
    ORV_DEVICE_ID inSet = disk(kSharedBusA, 0), free1 = disk(kSharedBusA, 1),
                  free2 = disk(kSharedBusA, 2), privateDisk = disk(0, 0), otherGroup = disk(2, 0);
    struct Case {
        const char* what;
        std::vector<ORV_DEVICE_ID> devices;
        const char* label;
        ORV_STATUS want;
    };
    const Case cases[] = {
        {"65 disks", std::vector<ORV_DEVICE_ID>(65, free1), "New", ORV_STS_TOO_MANY_ELEMENTS},
        {"a disk of a set", {free1, inSet}, "New", ORV_STS_DISK_IN_A_SET},
        {"a private disk", {free1, privateDisk}, "New", ORV_STS_DS_NOT_SHARED_DISK},
        {"two channel groups", {free1, otherGroup}, "New", ORV_STS_DS_MIXED_CHANNELS},
        {"a label taken", {free1, free2}, "Old", ORV_STS_LABEL_NOT_UNIQUE},
        {"no disk", {}, "New", ORV_STS_BAD_PARAMETER},
    };
    for (const Case& c : cases) {
        ORV_DISKSET_ID id{};
        ORV_DISKSET_OPTIONS o = createOf(c.devices, c.label);
        uint64_t mark = uboemu::requestCount();
        EXPECT_EQ(OrvDiskSet(hA, &id, kDsCreate, &o), c.want) << c.what;
        for (const Sent& s : clusterSince(mark)) EXPECT_NE(s.sub, kCreate) << c.what;
    }
    EXPECT_EQ(adapterDoc(0)["disk_sets"].size(), 1u);
}

TEST_F(DiskSetPairTest, CreateRefusesAThirtyThirdSet) {
    loadPair(std::vector<Set>(32, Set{"x"}), {-1, -1, -1, -1});
    // Labels must differ only for the new one: it is checked against all.
    ORV_DISKSET_ID id{};
    ORV_DISKSET_OPTIONS o = createOf({disk(kSharedBusA, 0)}, "New");
    EXPECT_EQ(OrvDiskSet(hA, &id, kDsCreate, &o), ORV_STS_DS_TOO_MANY_SETS);
}

// The first disk refuses the set: the second makes it and only the disks
// after it join.
TEST_F(DiskSetPairTest, CreateMovesOnToTheNextDiskAndBothNodesSeeTheSet) {
    loadPair({}, {-1, -1, -1, -1}, R"([{"type": "cluster", "code": 3, "status": 23, "count": 1}])");
    ORV_DISKSET_ID id{};
    ORV_DISKSET_OPTIONS o = createOf(
        {disk(kSharedBusA, 0), disk(kSharedBusA, 1), disk(kSharedBusA, 2), disk(kSharedBusA, 3)},
        "Pool");
    o.create.sparePool = 1;
    uint64_t mark = uboemu::requestCount();
    ASSERT_EQ(OrvDiskSet(hA, &id, kDsCreate, &o), ORV_STS_OK);
    std::vector<Sent> members;
    for (const Sent& s : clusterSince(mark))
        if (s.sub == kCreate || s.sub == kAddMember) members.push_back(s);
    EXPECT_EQ(members, (std::vector<Sent>{{kCreate, kBus1 + 0},
                                          {kCreate, kBus1 + 1},
                                          {kAddMember, kBus1 + 2},
                                          {kAddMember, kBus1 + 3}}));
    EXPECT_EQ(o.create.warnings, 0u);
    EXPECT_EQ(id.creator, kHostA);
    EXPECT_NE(id.stamp, 0u);
    Json a = adapterDoc(0);
    ASSERT_EQ(a["disk_sets"].size(), 1u);
    EXPECT_EQ(a["disk_sets"][0]["label"], "Pool");
    EXPECT_TRUE(a["disk_sets"][0]["spare"].get<bool>());
    EXPECT_EQ(a["disk_sets"][0]["sequence"], 1);
    EXPECT_EQ(memberOwnerOf(0), kHostA);
    EXPECT_EQ(membersOf(0, 0), (std::vector<uint32_t>{1, 2, 3}));
    // Node B reaches the same disks on its own bus.
    EXPECT_EQ(membersOf(1, 0), (std::vector<uint32_t>{1, 2, 3}));
    ORV_DISKSET_INFO info;
    ASSERT_EQ(OrvGetDiskSetInfoById(hB, &id, &info), ORV_STS_OK);
    EXPECT_EQ(info.owner, kHostA);
    EXPECT_EQ(info.memberCount, 3u);
    EXPECT_EQ(adapterDoc(1)["cluster"]["last_notification"], 4);
}

// A set made through the partner: the partner tells this node of the change
// once it has made the set, and this node tells its own adapter once the
// forwarded creation has succeeded.
TEST_F(DiskSetPairTest, ACreationForwardedToThePartnerNotifiesTheOwnAdapter) {
    loadPair({}, {-1, -1, -1, -1});
    ORV_DISKSET_ID id{};
    ORV_DISKSET_OPTIONS o = createOf({disk(kSharedBusA, 0), disk(kSharedBusA, 1)}, "Theirs");
    o.create.partner = 1;
    const uint64_t mark = uboemu::requestCount();
    ASSERT_EQ(OrvDiskSet(hA, &id, kDsCreate, &o), ORV_STS_OK);
    EXPECT_EQ(memberOwnerOf(0), kHostB);
    constexpr uint32_t kNotify = 2;
    std::vector<int> notified;  // the nodes told, in order
    for (const uboemu::RecordedRequest& r : since(mark))
        if (r.code == uboemu::kSendFib && (word(r.record, 4) & 0xFFFF) == 550 &&
            word(r.record, 32) == kNotify)
            notified.push_back(r.host);
    EXPECT_EQ(notified, (std::vector<int>{0, 0}));
    EXPECT_EQ(adapterDoc(0)["cluster"]["last_notification"], 4);
}

TEST_F(DiskSetPairTest, AddingDisksThatAllFailStillAnswersOne) {
    loadPair({{"Alpha"}}, {0, -1, -1, -1}, R"([{"type": "cluster", "code": 5, "status": 23}])");
    ORV_DISKSET_ID id = idOf(0);
    ORV_DISKSET_OPTIONS o{};
    o.add.count = 2;
    o.add.devices[0] = disk(kSharedBusA, 1);
    o.add.devices[1] = disk(kSharedBusA, 2);
    EXPECT_EQ(OrvDiskSet(hA, &id, kDsAddDisks, &o), ORV_STS_OK);
    EXPECT_EQ(o.add.warnings, kDsWarnAdd);
    EXPECT_EQ(membersOf(0, 0), (std::vector<uint32_t>{0}));
    // A disk of a set cannot join another.
    o.add.count = 1;
    o.add.devices[0] = disk(kSharedBusA, 0);
    EXPECT_EQ(OrvDiskSet(hA, &id, kDsAddDisks, &o), ORV_STS_DISK_IN_A_SET);
}

TEST_F(DiskSetPairTest, AddedAndRemovedDisksFollowOnBothNodes) {
    loadPair({{"Alpha"}, {"Beta"}}, {0, 0, 1, -1});
    ORV_DISKSET_ID id = idOf(0);
    ORV_DISKSET_OPTIONS o{};
    o.add.count = 1;
    o.add.devices[0] = disk(kSharedBusA, 3);
    ASSERT_EQ(OrvDiskSet(hA, &id, kDsAddDisks, &o), ORV_STS_OK);
    EXPECT_EQ(o.add.warnings, 0u);
    EXPECT_EQ(membersOf(1, 0), (std::vector<uint32_t>{0, 1, 3}));
    // Removing every disk of a set is refused: the set is deleted instead.
    o = {};
    o.remove.count = 3;
    for (uint32_t i = 0; i < 3; ++i) o.remove.devices[i] = disk(kSharedBusA, i == 2 ? 3 : i);
    EXPECT_EQ(OrvDiskSet(hA, &id, kDsRemoveDisks, &o), ORV_STS_DS_LAST_DISKS);
    // A disk of another set is passed over with a warning; the next leaves.
    o = {};
    o.remove.count = 2;
    o.remove.devices[0] = disk(kSharedBusA, 2);
    o.remove.devices[1] = disk(kSharedBusA, 1);
    ASSERT_EQ(OrvDiskSet(hA, &id, kDsRemoveDisks, &o), ORV_STS_OK);
    EXPECT_EQ(o.remove.warnings, kDsWarnRemove);
    EXPECT_EQ(membersOf(0, 0), (std::vector<uint32_t>{0, 3}));
    EXPECT_EQ(membersOf(0, 1), (std::vector<uint32_t>{2}));
    EXPECT_EQ(membersOf(1, 0), (std::vector<uint32_t>{0, 3}));
}

TEST_F(DiskSetPairTest, DeletingAnAttachedSetWithContainersNeedsUnconditional) {
    loadPair({{"Alpha", "A", true}, {"Beta"}}, {0, 0, 1, -1}, "[]",
             R"(, "containers": [{"number": 2, "type": "volume",
                                  "members": [{"disk": 2, "size": 100}]}])");
    ORV_DISKSET_ID alpha = idOf(0), beta = idOf(1);
    ORV_DISKSET_OPTIONS o{};
    EXPECT_EQ(OrvDiskSet(hA, &alpha, kDsDelete, &o), ORV_STS_DS_HOLDS_CONTAINERS);
    EXPECT_EQ(adapterDoc(0)["disk_sets"].size(), 2u);
    // A set without containers goes, from both nodes, and its disks are free.
    ASSERT_EQ(OrvDiskSet(hA, &beta, kDsDelete, &o), ORV_STS_OK);
    for (size_t n : {0u, 1u}) {
        Json doc = adapterDoc(n);
        ASSERT_EQ(doc["disk_sets"].size(), 1u) << n;
        EXPECT_EQ(doc["disk_sets"][0]["label"], "Alpha") << n;
        EXPECT_EQ(membersOf(n, 0), (std::vector<uint32_t>{0, 1})) << n;
        EXPECT_TRUE(membersOf(n, 1).empty()) << n;
    }
}

// A set made on node A, forced over by node B while A cannot be reached (a
// second process that knows no partner), then released by A through B.
TEST_F(DiskSetPairTest, ASetTakenOverByThePartnerInAnotherProcessAndReleased) {
    loadPair({}, {-1, -1, -1, -1});
    ORV_DISKSET_ID id{};
    ORV_DISKSET_OPTIONS o = createOf({disk(kSharedBusA, 0), disk(kSharedBusA, 1)}, "Shared");
    ASSERT_EQ(OrvDiskSet(hA, &id, kDsCreate, &o), ORV_STS_OK);
    ASSERT_EQ(memberOwnerOf(1), kHostA);

    pid_t child = ubotest::forkAlone();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ORVAPI_CONTEXT& b = node(L"ubo1", kSerialB);  // no partner
        ORV_DISKSET_OPTIONS force{};
        int bad = OrvDiskSet(b.handle, &id, kDsForceOwnership, &force) != ORV_STS_OK;
        ORV_DISKSET_INFO info;
        bad += OrvGetDiskSetInfoById(b.handle, &id, &info) != ORV_STS_OK || info.owner != kHostB ||
               info.attached != 1;
        _exit(bad);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // Fresh opens of both nodes read what the other process left.
    ORVAPI_CONTEXT& a = node(L"ubo0", kSerialA);
    ORVAPI_CONTEXT& b = node(L"ubo1", kSerialB);
    link(a, b, kSerialB);
    link(b, a, kSerialA);
    ORV_DISKSET_INFO info;
    ASSERT_EQ(OrvGetDiskSetInfoById(a.handle, &id, &info), ORV_STS_OK);
    EXPECT_EQ(info.owner, kHostB);
    EXPECT_EQ(info.shared, 1u);
    EXPECT_EQ(info.memberCount, 2u);
    EXPECT_EQ(adapterDoc(0)["disk_sets"][0]["sequence"], 2);
    // Node A may not take it, but its release is carried out by node B.
    ORV_DISKSET_OPTIONS own{};
    EXPECT_EQ(OrvDiskSet(a.handle, &id, kDsTakeOwnership, &own), ORV_STS_DS_OWNED);
    ASSERT_EQ(OrvDiskSet(a.handle, &id, kDsReleaseOwnership, &own), ORV_STS_OK);
    EXPECT_EQ(memberOwnerOf(0), 0u);
    EXPECT_EQ(memberOwnerOf(1), 0u);
    EXPECT_EQ(adapterDoc(1)["disk_sets"][0]["sequence"], 3);
    // Owned by nobody, node A takes it back.
    ASSERT_EQ(OrvDiskSet(a.handle, &id, kDsTakeOwnership, &own), ORV_STS_OK);
    EXPECT_EQ(memberOwnerOf(1), kHostA);
}

}  // namespace
