/*
 * Tests container operations against an emulated adapter opened read-write by the lifecycle
 * fixture: move, lock and destroy, promote, scrub, mirror and split, volume sets, verification,
 * spares, snapshots, copies and names. Most tests take configuration() before a call and compare
 * it after, so every refusal must leave the adapter's stored description as it was. thrown() turns
 * a thrown status into a value, and a call that returns normally compares as ORV_STS_OK. Faults in
 * the description make the emulator answer a given command code with a chosen reply, status or
 * total. Recorded requests, counted from uboemu::requestCount(), let tests read back the words
 * that were sent.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "tests/ubocli/api/engine/lifecycle_fixture.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/api/events/task_list.h"

namespace {

using namespace ubo;
using CtOperationsTest = ubotest::LifecycleTest;

// A volume (1), a mirror (2) and a RAID-5 (3) on four disks of one set.
const std::string kCtOperationsAdapter = R"("disk_sets": [{"label": "set"}], "disks": [
    {"bus": 0, "target": 0, "capacity": 100128, "disk_set": 0},
    {"bus": 0, "target": 1, "capacity": 100128, "disk_set": 0},
    {"bus": 0, "target": 2, "capacity": 100128, "disk_set": 0},
    {"bus": 0, "target": 3, "capacity": 100128, "disk_set": 0}],
  "containers": [
    {"number": 1, "type": "volume", "members": [{"disk": 0, "size": 4000}]},
    {"number": 2, "type": "mirror", "members": [{"disk": 0, "size": 4000}, {"disk": 1, "size": 4000}]},
    {"number": 3, "type": "raid5", "members": [{"disk": 1, "size": 4000}, {"disk": 2, "size": 4000},
                                               {"disk": 3, "size": 4000}]}])";

using ubotest::thrown;

// A request's data begins 32 bytes into its record, so word i is at byte 32 + 4i; dataWord(r, 9)
// reads byte 68.
uint32_t dataWord(const uboemu::RecordedRequest& r, size_t i) {
    return ubotest::AdapterTest::word(r.record, 32 + 4 * i);
}

// The adapter's refusals, each mapped to its status and each leaving the
// configuration as it was.
TEST_F(CtOperationsTest, RefusalsMapToTheirStatuses) {
    // std::function lets the cases hold lambdas that take several steps, such as locking before a
    // destroy.
    struct Case {
        const char* what;
        const char* faults;
        std::function<void(ORVAPI_CONTEXT&)> call;
        ORV_STATUS expected;
    } cases[] = {
        {"move of no container", "[]", [](ORVAPI_CONTEXT& c) { CT_MoveContainer(c, 9, 10); },
         ORV_STS_CONTAINER_NOT_FOUND},
        {"move onto a container", "[]", [](ORVAPI_CONTEXT& c) { CT_MoveContainer(c, 1, 2); },
         ORV_STS_INVALID_CONTAINER},
        {"destroy of a locked one", "[]",
         [](ORVAPI_CONTEXT& c) {
             CT_LockContainer(c, 1);
             CT_DestroyContainer(c, 1, 0, 0);
         },
         ORV_STS_CONTAINER_LOCKED},
        {"promote of no container", "[]", [](ORVAPI_CONTEXT& c) { CT_Promote(c, 9); },
         ORV_STS_CONTAINER_NOT_FOUND},
        {"promote of a plain one", "[]", [](ORVAPI_CONTEXT& c) { CT_Promote(c, 1); }, 22},
        {"scrub of a volume", "[]", [](ORVAPI_CONTEXT& c) { CT_Scrub(c, 1); },
         ORV_STS_SCRUB_NOT_REDUNDANT},
        {"report-only scrub of a volume", "[]", [](ORVAPI_CONTEXT& c) { CT_ScrubNoFix(c, 1); },
         ORV_STS_SCRUB_NOFIX_NOT_REDUNDANT},
        {"volume add to a plain volume", "[]", [](ORVAPI_CONTEXT& c) { CT_VolumeAdd2(c, 1, 2); },
         ORV_STS_VOLUME_ADD2_NOT_SECONDARY},
        {"restart with no reconfiguration", "[]", [](ORVAPI_CONTEXT& c) { CT_RestartMorph(c, 9); },
         ORV_STS_INVALID_CONTAINER},
        {"restart of a settled container", "[]", [](ORVAPI_CONTEXT& c) { CT_RestartMorph(c, 1); },
         324},
        {"copy while busy", R"([{"type": "reply", "code": 48, "status": 0, "reply": 16}])",
         [](ORVAPI_CONTEXT& c) { CT_Copy(c, 1, 2); }, ORV_STS_COPY_BUSY},
        {"mirror of a mirror", "[]", [](ORVAPI_CONTEXT& c) { CT_GenMirror(c, 2, 3); },
         ORV_STS_MIRROR_FAILED},
        {"split to a used number", "[]", [](ORVAPI_CONTEXT& c) { CT_Split(c, 2, 3); },
         ORV_STS_SPLIT_FAILED},
    };
    // Every case opens its own adapter with its own faults, so a container locked by one case
    // cannot change the outcome of the next.
    for (const Case& k : cases) {
        ORVAPI_CONTEXT& c = openRw(kCtOperationsAdapter + R"(, "faults": )" + k.faults);
        std::string before = configuration();
        EXPECT_EQ(thrown([&] { k.call(c); }), k.expected) << k.what;
        // The locked-destroy case first locks container 1, which itself changes the configuration,
        // so here the test checks instead that the container remains and is still locked.
        if (std::string(k.what) != "destroy of a locked one")
            EXPECT_EQ(configuration(), before) << k.what;
        else
            EXPECT_TRUE(containerDoc(1).value("locked", false)) << "still there and locked";
    }
}

// A volume set (4, over the volume 5) takes no snapshot (6, of the volume 1
// kept on 7) and no container that is already a member: each is refused
// and the configuration stays as it was.
TEST_F(CtOperationsTest, VolumeSetTakesNoSnapshotAndNoMember) {
    // Set 4 has no disks of its own and holds volume 5 through "parent"; snapshot 6 has source 1
    // and backing 7.
    const std::string adapter = R"("disks": [
        {"bus": 0, "target": 0, "capacity": 100128}, {"bus": 0, "target": 1, "capacity": 100128}],
      "containers": [
        {"number": 1, "type": "volume", "members": [{"disk": 0, "size": 4000}]},
        {"number": 7, "type": "volume", "members": [{"disk": 0, "size": 4000}]},
        {"number": 6, "type": "snapshot", "snapshot": {"source": 1, "backing": 7}},
        {"number": 4, "type": "volume"},
        {"number": 5, "type": "volume", "parent": 4, "members": [{"disk": 1, "size": 4000}]}])";
    // Adding the snapshot (6) and adding the existing member (5) must both be refused; each try
    // starts from a fresh adapter.
    for (uint32_t added : {6u, 5u}) {
        ORVAPI_CONTEXT& c = openRw(adapter);
        std::string before = configuration();
        EXPECT_EQ(thrown([&] { CT_VolumeAdd2(c, 4, added); }), ORV_STS_VOLUME_ADD_FAILED) << added;
        EXPECT_EQ(configuration(), before) << added;
    }
}

// A set never becomes a member of a set it holds, at any level: volume set
// 1 holds volume sets 2 and, through 2, 3.
TEST_F(CtOperationsTest, VolumeSetTakesNoSetAboveIt) {
    const std::string adapter = R"("disks": [
        {"bus": 0, "target": 0, "capacity": 100128}, {"bus": 0, "target": 1, "capacity": 100128}],
      "containers": [
        {"number": 1, "type": "volume"},
        {"number": 2, "type": "volume", "parent": 1},
        {"number": 3, "type": "volume", "parent": 2},
        {"number": 5, "type": "volume", "parent": 3, "members": [{"disk": 0, "size": 4000}]},
        {"number": 4, "type": "volume", "parent": 1, "members": [{"disk": 1, "size": 4000}]}])";
    // Set 1 holds 2 and 4, 2 holds 3, and 3 holds 5, so adding 1 under 2 or under 3 would put the
    // set inside itself.
    for (uint32_t set : {2u, 3u}) {
        ORVAPI_CONTEXT& c = openRw(adapter);
        std::string before = configuration();
        EXPECT_EQ(thrown([&] { CT_VolumeAdd2(c, set, 1); }), ORV_STS_VOLUME_ADD_FAILED) << set;
        EXPECT_EQ(configuration(), before) << set;
        EXPECT_EQ(CT_ContainerExists(c, 1), 1u) << set;  // the description still loads
    }
}

// Promoted, a middle level gives its place under the set above to its
// member: volume set 1 holds stripe set 2, which holds volume 3.
TEST_F(CtOperationsTest, PromotedMiddleLevelLeavesItsMemberUnderTheSetAbove) {
    ORVAPI_CONTEXT& c = openRw(R"("disks": [{"bus": 0, "target": 0, "capacity": 100128}],
      "containers": [
        {"number": 1, "type": "volume"},
        {"number": 2, "type": "stripe", "parent": 1},
        {"number": 3, "type": "volume", "parent": 2, "members": [{"disk": 0, "size": 4000}]}])");
    // Afterwards volume 3 is gone, and container 2 is a volume that still hangs under set 1.
    CT_Promote(c, 2);
    EXPECT_TRUE(containerDoc(3).is_null());
    EXPECT_EQ(containerDoc(2)["type"], "volume");
    EXPECT_EQ(containerDoc(2)["parent"], 1);
    EXPECT_EQ(CT_ContainerExists(c, 1), 1u);  // the description still loads
}

TEST_F(CtOperationsTest, ReleasingIoChangesTheConfigurationOnlyWhenTheAdapterSaysSo) {
    // Code 66 is answered with 174 or with 175; the partition cache is loaded first, so valid()
    // afterwards shows whether ReleaseIo dropped it, and only 175 does.
    for (uint32_t reply : {174u, 175u}) {
        ORVAPI_CONTEXT& c = openRw(kCtOperationsAdapter +
                                   R"(, "faults": [{"type": "reply", "code": 66, "reply": )" +
                                   std::to_string(reply) + "}]");
        CT_LoadPartitionCache(c);
        CT_ReleaseIo(c);
        EXPECT_EQ(c.partitionCache->valid(), reply == 174u) << reply;
    }
}

TEST_F(CtOperationsTest, VerificationModes) {
    ORVAPI_CONTEXT& c =
        openRw(kCtOperationsAdapter + R"(, "faults": [{"type": "reply", "code": 205, "status": 1},
        {"type": "reply", "code": 206, "total": 7}])");
    uint64_t from = uboemu::requestCount();
    // Mode 4 is refused before any request is recorded.
    EXPECT_EQ(thrown([&] { CT_SetContainerVerifyMode(c, 4); }), ORV_STS_GENERAL_FAILURE);
    EXPECT_TRUE(codesSince(from).empty());
    // An adapter without verification modes refuses the command: nothing to set.
    EXPECT_EQ(thrown([&] { CT_SetContainerVerifyMode(c, 2); }), ORV_STS_OK);
    EXPECT_EQ(CT_GetContainerVerifyMode(c), 0u);  // 7 is no mode
    // Without faults the adapter keeps the mode, and mode 3 reads back as 3.
    ORVAPI_CONTEXT& plain = openRw(kCtOperationsAdapter);
    CT_SetContainerVerifyMode(plain, 3);
    EXPECT_EQ(CT_GetContainerVerifyMode(plain), 3u);
}

TEST_F(CtOperationsTest, WordsOfSparesSnapshotsAndCopies) {
    ORVAPI_CONTEXT& c = openRw(kCtOperationsAdapter + R"(, "faults": [
        {"type": "reply", "code": 41, "status": 0, "reply": 82},
        {"type": "reply", "code": 104, "status": 0, "reply": 232},
        {"type": "reply", "code": 48, "status": 0, "reply": 24}])");
    uint64_t from = uboemu::requestCount();
    CT_AssignFailover(c, kGlobalSpare, 0x81);
    CT_AssignFailover(c, 3, 0x81);
    std::vector<uboemu::RecordedRequest> sent = since(from);
    // The requests made while the partition cache loads are not collected, because from is reset
    // after the load.
    CT_LoadPartitionCache(c);
    from = uboemu::requestCount();
    CT_MakeSnapshot(c, 1, 30, 31, 0, 16, 0);
    for (const uboemu::RecordedRequest& r : since(from)) sent.push_back(r);
    // The 48 fault's reply 24 comes back as Copy's result.
    EXPECT_EQ(CT_Copy(c, 1, 2), 24u);
    std::vector<uboemu::RecordedRequest> spares;
    // This points into sent, which gets no new entries once the loop starts, so the pointer stays
    // valid.
    const uboemu::RecordedRequest* snapshot = nullptr;
    for (const uboemu::RecordedRequest& r : sent) {
        // Only kSendFib requests whose first data word is 2 are examined; word 1 names the
        // command.
        if (r.code != uboemu::kSendFib || dataWord(r, 0) != 2) continue;
        if (dataWord(r, 1) == CT_ASSIGN_FAILOVER) spares.push_back(r);
        if (dataWord(r, 1) == CT_MAKE_SNAPSHOT) snapshot = &r;
    }
    ASSERT_EQ(spares.size(), 2u);
    EXPECT_EQ(dataWord(spares[0], 2), 99u);  // p1: a global spare
    EXPECT_EQ(dataWord(spares[0], 4), 0u);   // p3
    // The container spare sends the container number 3 where the global spare sent 99.
    EXPECT_EQ(dataWord(spares[1], 2), 3u);   // the container's spare
    EXPECT_EQ(dataWord(spares[1], 4), 2u);
    ASSERT_NE(snapshot, nullptr);
    // The snapshot's words start at data word 8, so 8 + 1 is word 9 and 8 + 5 is word 13.
    EXPECT_EQ(dataWord(*snapshot, 8 + 1), 30u);          // the snapshot container
    EXPECT_EQ(dataWord(*snapshot, 8 + 5), kCtFixedTag);  // the tag in place of 0
}

// An inactive verification is answered at once; an active one is looked for
// in five rounds of 200 ms, whether its task shows at once or never.
TEST_F(CtOperationsTest, FindingTheVerificationTakesItsFiveRounds) {
    ORVAPI_CONTEXT& idle = openRw(kCtOperationsAdapter);
    uint8_t details[56];
    uint64_t slept = uboemu::sleptMilliseconds();
    // An idle container is answered at once, so the emulated sleep total does not move.
    EXPECT_FALSE(CT_FindContainerVerifyTask(idle, details));
    EXPECT_EQ(uboemu::sleptMilliseconds(), slept);

    ORVAPI_CONTEXT& c = openRw(kCtOperationsAdapter);
    CT_StartStopContainerVerify(c, 1);
    // Container 7 does not exist, so starting its verification is refused.
    EXPECT_EQ(thrown([&] { CT_StartStopContainerVerify(c, 7); }), ORV_STS_CONTAINER_NOT_FOUND);
    slept = uboemu::sleptMilliseconds();
    ASSERT_TRUE(CT_FindContainerVerifyTask(c, details));
    ORV_TASK_DETAILS d;
    std::memcpy(&d, details, sizeof d);
    EXPECT_EQ(d.function, 19u);
    // The task is there at once, yet the search still takes all five rounds of 200 ms, 1000 ms in
    // all.
    EXPECT_EQ(uboemu::sleptMilliseconds() - slept, 1000u);

    // Reported active, but its task never shows.
    ORVAPI_CONTEXT& ghost = openRw(kCtOperationsAdapter +
                                   R"(, "faults": [{"type": "reply", "code": 175, "total": 1}])");
    slept = uboemu::sleptMilliseconds();
    EXPECT_FALSE(CT_FindContainerVerifyTask(ghost, details));
    EXPECT_EQ(uboemu::sleptMilliseconds() - slept, 1000u);
}

// What the operations leave on the adapter, read back through the
// configuration commands.
TEST_F(CtOperationsTest, TheAdapterKeepsWhatTheOperationsDid) {
    ORVAPI_CONTEXT& c = openRw(kCtOperationsAdapter);
    // The uid is built from container 1's number; after the move, container 5 must still carry it.
    const uint32_t uid = containerDoc(1).is_null() ? 0 : 0x10000 + kAdapterId * 256 + 1;

    CT_MoveContainer(c, 1, 5);
    EXPECT_EQ(CT_ContainerExists(c, 1), 0u);
    EXPECT_EQ(CT_ContainerExists(c, 5), 1u);
    EXPECT_EQ(containerDoc(5)["uid"], uid);

    const char label[kContainerNameBytes] = "data";
    EXPECT_EQ(CT_WriteName(c, 5, label), ORV_STS_OK);
    // The read must overwrite the 'x', and the memcmp covers all kContainerNameBytes, trailing
    // zeros included.
    char back[kContainerNameBytes] = {'x'};
    EXPECT_EQ(CT_ReadName(c, 5, back), ORV_STS_OK);
    EXPECT_EQ(std::memcmp(back, label, sizeof label), 0);
    // Container 9 does not exist, so the write fails with its own status.
    EXPECT_EQ(CT_WriteName(c, 9, label), ORV_STS_WRITE_NAME_FAILED);

    // AddLevel puts a new member, numbered 63, under container 5; Promote then removes it and
    // leaves 5 with one member.
    CT_AddLevel(c, 5);
    uint8_t info[kContainerInfoBytes];
    uint32_t kind = 0;
    ASSERT_EQ(CT_GetContainerInfo(c, 5, info, &kind), 1u);
    EXPECT_EQ(containerDoc(63)["parent"], 5);  // the member, out of the host's sight
    CT_Promote(c, 5);
    EXPECT_TRUE(containerDoc(63).is_null());
    EXPECT_EQ(containerDoc(5)["members"].size(), 1u);

    // VolumeAdd appends container 2 as a second member of 5.
    CT_VolumeAdd(c, 5, 2, 1000);
    EXPECT_EQ(containerDoc(5)["members"].size(), 2u);
}

TEST_F(CtOperationsTest, MirrorsSplitsScrubsAndDestroys) {
    ORVAPI_CONTEXT& c = openRw(kCtOperationsAdapter);
    uint8_t info[kContainerInfoBytes];
    uint32_t kind = 0;
    // Mirroring volume 1 onto 3 makes it kind 2 and starts one job; the split then leaves 7 as a
    // volume on disk 3.
    CT_GenMirror(c, 1, 3);
    ASSERT_EQ(CT_GetContainerInfo(c, 1, info, &kind), 1u);
    EXPECT_EQ(kind, 2u);                                       // a mirror now
    EXPECT_EQ(AIF_GetJobsForContainer(c, 1, nullptr, 0), 1u);  // its copy runs
    CT_Split(c, 1, 7);
    ASSERT_EQ(CT_GetContainerInfo(c, 7, info, &kind), 1u);
    EXPECT_EQ(kind, 1u);
    EXPECT_EQ(containerDoc(7)["members"][0]["disk"], 3);
    CT_GenMirror(c, 1, 2);
    CT_Unmirror(c, 1);
    EXPECT_EQ(containerDoc(1)["type"], "volume");

    CT_Scrub(c, 2);
    EXPECT_EQ(AIF_GetJobsForContainer(c, 2, nullptr, 0), 1u);
    // Container 2 already has its scrub job, so a second scrub is refused as busy.
    EXPECT_EQ(thrown([&] { CT_Scrub2(c, 2); }), ORV_STS_SCRUB_BUSY);
    CT_ScrubNoFix(c, 3);

    // Destroyed, the RAID-5 leaves no partition in any table.
    uint32_t entries = CT_GetPartitionCount(c);
    CT_LockContainer(c, 3);
    // Here the destroy of a locked container succeeds with 1 as the third argument; the refusal
    // case, which passed 0, threw ORV_STS_CONTAINER_LOCKED.
    CT_DestroyContainer(c, 3, 1, 0);
    EXPECT_EQ(CT_ContainerExists(c, 3), 0u);
    // The RAID-5 had three members, so the partition count falls by exactly 3.
    EXPECT_EQ(CT_GetPartitionCount(c), entries - 3);
    EXPECT_EQ(AIF_GetJobsForContainer(c, 3, nullptr, 0), 0u);
    // Slices 0 to 3 are each read as 30 entries; in none of them may the low 16 bits of the word
    // at byte 52 of an entry be 3.
    for (uint32_t slice = 0; slice < 4; ++slice) {
        std::vector<uint8_t> table(30 * kPartitionEntryBytes);
        CT_ReadSlicePartitionRecords(c, slice, table.data(), 30);
        for (uint32_t e = 0; e < 30; ++e)
            EXPECT_NE(word(table, e * kPartitionEntryBytes + 52) & 0xFFFF, 3u) << slice;
    }
    // Container 3 no longer exists, so a second destroy fails.
    EXPECT_EQ(thrown([&] { CT_DestroyContainer(c, 3, 1, 0); }), ORV_STS_DESTROY_FAILED);
}

}  // namespace
