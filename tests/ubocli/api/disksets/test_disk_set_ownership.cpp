#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/ubocli/api/disksets/disk_set_pair_fixture.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/api/core/orv_status.h"
#include "ubocli/api/disksets/disk_set_ops.h"
#include "ubocli/api/engine/ct_primitive.h"
#include "ubocli/os/raw_scsi.h"

namespace {

using namespace ubo;
using Json = emucommon::Json;
using ubotest::DiskSetPairTest;

constexpr uint32_t kNotify = 2, kReadById = 11, kTake = 8, kRelease = 9, kUpdate = 16, kDetach = 18;

uint64_t ownerIn(const Json& adapter, size_t set = 0) {
    return static_cast<uint64_t>(adapter["disk_sets"][set]["owner"].get<int64_t>());
}

ORV_DISKSET_OPTIONS ownership(uint32_t unconditional, uint32_t partner = 0) {
    ORV_DISKSET_OPTIONS o{};
    o.ownership = {0, unconditional, partner};
    return o;
}

TEST_F(DiskSetPairTest, DispatcherRefusesUnknownOperationsAndMissingOptions) {
    loadPair({{"Alpha"}}, {0, 0, -1, -1});
    ORV_DISKSET_ID id = idOf(0);
    EXPECT_EQ(OrvDiskSet(hA, &id, 4, nullptr), ORV_STS_NOT_IMPLEMENTED);
    ORV_DISKSET_OPTIONS o{};
    EXPECT_EQ(OrvDiskSet(hA, &id, 15, &o), ORV_STS_BAD_PARAMETER);
    for (uint32_t op : {0u, 1u, 2u, 3u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u})
        EXPECT_EQ(OrvDiskSet(hA, &id, op, nullptr), ORV_STS_BAD_PARAMETER) << op;
    // Attach only and detach only take no options.
    EXPECT_EQ(OrvDiskSet(hA, &id, kDsAttachOnly, nullptr), ORV_STS_OK);
    EXPECT_TRUE(adapterDoc(0)["disk_sets"][0]["attached"].get<bool>());
    EXPECT_EQ(OrvDiskSet(hA, &id, kDsDetachOnly, nullptr), ORV_STS_OK);
    EXPECT_FALSE(adapterDoc(0)["disk_sets"][0]["attached"].get<bool>());
    EXPECT_EQ(OrvDiskSet(0, &id, kDsAttachOnly, nullptr), ORV_STS_INVALID_HANDLE);
    // Changing a set needs a read-write or cluster-manager open.
    ORVAPI_CONTEXT& ro = node(L"ubo0", kSerialA, ORV_ACC_READ_ONLY);
    o = ownership(0);
    EXPECT_EQ(OrvDiskSet(ro.handle, &id, kDsReleaseOwnership, &o), ORV_STS_NOT_OPEN_READ_WRITE);
}

uint32_t g_changeCalls = 0;
void countChange(uint32_t) {
    ++g_changeCalls;
}

// A registered change callback hears of every operation before and after it.
TEST_F(DiskSetPairTest, EveryOperationIsAnnouncedBeforeAndAfter) {
    loadPair({{"Alpha"}}, {0, 0, -1, -1});
    ORV_DISKSET_ID id = idOf(0);
    ORVAPI_CONTEXT& c = *HandleToContext(hA);
    c.serviceChangeCallback = countChange;
    g_changeCalls = 0;
    EXPECT_EQ(OrvDiskSet(hA, &id, kDsAttachOnly, nullptr), ORV_STS_OK);
    EXPECT_EQ(g_changeCalls, 2u);
    c.serviceChangeCallback = nullptr;
}

TEST_F(DiskSetPairTest, TakingASetOwnedHereOnlyNotifies) {
    loadPair({{"Alpha"}}, {0, -1, -1, -1});
    ORV_DISKSET_ID id = idOf(0);
    ORV_DISKSET_OPTIONS o = ownership(0);
    uint64_t mark = uboemu::requestCount();
    EXPECT_EQ(OrvDiskSet(hA, &id, kDsTakeOwnership, &o), ORV_STS_OK);
    EXPECT_EQ(subsSince(mark), (std::vector<uint32_t>{kNotify, kReadById}));
    EXPECT_EQ(adapterDoc(0)["cluster"]["last_notification"], 1);
}

TEST_F(DiskSetPairTest, TakeFromNobodyRaisesTheSequenceAndBothNodesSeeTheOwner) {
    loadPair({{"Alpha", "none"}}, {0, 0, -1, -1});
    ORV_DISKSET_ID id = idOf(0);
    ORV_DISKSET_OPTIONS o = ownership(0);
    uint64_t mark = uboemu::requestCount();
    ASSERT_EQ(OrvDiskSet(hB, &id, kDsTakeOwnership, &o), ORV_STS_OK);
    int takes = 0;
    for (const uboemu::RecordedRequest& r : since(mark))
        if ((word(r.record, 4) & 0xFFFF) == 550 && word(r.record, 32) == kTake) {
            ++takes;
            EXPECT_EQ(word(r.record, 40 + 48), 2u);  // the sequence after 1
            uint64_t owner = uint64_t{word(r.record, 40 + 60)} << 32 | word(r.record, 40 + 56);
            EXPECT_EQ(owner, kHostB);
        }
    EXPECT_EQ(takes, 1);
    EXPECT_EQ(ownerIn(adapterDoc(0)), kHostB);
    EXPECT_EQ(ownerIn(adapterDoc(1)), kHostB);
    EXPECT_EQ(adapterDoc(1)["disk_sets"][0]["sequence"], 2);
    // The partner heard of it.
    EXPECT_EQ(adapterDoc(0)["cluster"]["last_notification"], 4);
    // Node A now finds it owned by someone: taking it is refused.
    EXPECT_EQ(OrvDiskSet(hA, &id, kDsTakeOwnership, &o), ORV_STS_DS_OWNED);
}

TEST_F(DiskSetPairTest, ReleaseOfUnownedOrAttachedSets) {
    loadPair({{"Free", "none"}, {"Busy", "A", true}}, {0, 1, -1, -1});
    ORV_DISKSET_ID free = idOf(0), busy = idOf(1);
    ORV_DISKSET_OPTIONS o = ownership(0);
    uint64_t mark = uboemu::requestCount();
    EXPECT_EQ(OrvDiskSet(hA, &free, kDsReleaseOwnership, &o), ORV_STS_OK);
    EXPECT_EQ(subsSince(mark), (std::vector<uint32_t>{kNotify, kReadById}));
    EXPECT_EQ(OrvDiskSet(hA, &busy, kDsReleaseOwnership, &o), ORV_STS_DS_STILL_ATTACHED);
    EXPECT_EQ(ownerIn(adapterDoc(0), 1), kHostA);
    // Unconditionally: taken offline first, then let go.
    o = ownership(1);
    mark = uboemu::requestCount();
    ASSERT_EQ(OrvDiskSet(hA, &busy, kDsReleaseOwnership, &o), ORV_STS_OK);
    std::vector<uint32_t> subs = subsSince(mark);
    auto detach = std::find(subs.begin(), subs.end(), kDetach);
    auto release = std::find(subs.begin(), subs.end(), kRelease);
    ASSERT_NE(detach, subs.end());
    EXPECT_LT(detach, release);
    Json a = adapterDoc(0);
    EXPECT_EQ(ownerIn(a, 1), 0u);
    EXPECT_FALSE(a["disk_sets"][1]["attached"].get<bool>());
}

TEST_F(DiskSetPairTest, ASetThePartnerOwnsIsChangedThroughThePartner) {
    loadPair({{"Theirs", "B", true}}, {0, 0, -1, -1});
    ORV_DISKSET_ID id = idOf(0);
    // The partner still reads the set: it cannot be forced away from it.
    ORV_DISKSET_OPTIONS o = ownership(0);
    EXPECT_EQ(OrvDiskSet(hA, &id, kDsForceOwnership, &o), ORV_STS_DS_PARTNER_OWNS);
    // Release goes to the partner's adapter, which detaches and lets go.
    o = ownership(1);
    ASSERT_EQ(OrvDiskSet(hA, &id, kDsReleaseOwnership, &o), ORV_STS_OK);
    EXPECT_EQ(ownerIn(adapterDoc(1)), 0u);
    EXPECT_EQ(ownerIn(adapterDoc(0)), 0u);
    // A partner word asks the partner to take it.
    o = ownership(0, 1);
    ASSERT_EQ(OrvDiskSet(hA, &id, kDsTakeOwnership, &o), ORV_STS_OK);
    EXPECT_EQ(ownerIn(adapterDoc(0)), kHostB);
    // Without a partner that cannot be done.
    HandleToContext(hA)->partnerHandle = 0;
    EXPECT_EQ(OrvDiskSet(hA, &id, kDsTakeOwnership, &o), ORV_STS_NOT_FOUND);
}

TEST_F(DiskSetPairTest, AttributeChangesKeepTheOtherAttributes) {
    loadPair({{"Alpha", "A", false, true}, {"Beta"}}, {0, 1, -1, -1});
    ORV_DISKSET_ID id = idOf(0);
    ORV_DISKSET_OPTIONS o{};
    o.osManaged.osManaged = 1;
    uint64_t mark = uboemu::requestCount();
    ASSERT_EQ(OrvDiskSet(hA, &id, kDsChangeOsManaged, &o), ORV_STS_OK);
    for (const uboemu::RecordedRequest& r : since(mark))
        if ((word(r.record, 4) & 0xFFFF) == 550 && word(r.record, 32) == kUpdate) {
            EXPECT_EQ(word(r.record, 40 + 72), 3u);  // spare pool and OS managed
        }
    Json a = adapterDoc(0);
    EXPECT_TRUE(a["disk_sets"][0]["spare"].get<bool>());
    EXPECT_TRUE(a["disk_sets"][0]["os_managed"].get<bool>());
    EXPECT_EQ(a["disk_sets"][0]["label"], "Alpha");
    EXPECT_TRUE(adapterDoc(1)["disk_sets"][0]["os_managed"].get<bool>());
    // Now managed by the host: other changes need the unconditional word.
    o = {};
    o.spare.spare = 0;
    EXPECT_EQ(OrvDiskSet(hA, &id, kDsChangeSparePool, &o), ORV_STS_DS_HOST_MANAGED);
    o.spare.unconditional = 1;
    ASSERT_EQ(OrvDiskSet(hA, &id, kDsChangeSparePool, &o), ORV_STS_OK);
    EXPECT_FALSE(adapterDoc(0)["disk_sets"][0]["spare"].get<bool>());
    // A label another set carries is refused; a new one is taken.
    o = {};
    o.label.unconditional = 1;
    std::memcpy(o.label.label, "Beta", 5);
    EXPECT_EQ(OrvDiskSet(hA, &id, kDsChangeLabel, &o), ORV_STS_LABEL_NOT_UNIQUE);
    std::memcpy(o.label.label, "Gamma", 6);
    ASSERT_EQ(OrvDiskSet(hA, &id, kDsChangeLabel, &o), ORV_STS_OK);
    EXPECT_EQ(adapterDoc(1)["disk_sets"][0]["label"], "Gamma");
}

// Each change request carries the set's id, sequence and owner, the update
// also its label and attributes; every other byte is 0 (the set has a
// creation stamp, a label and a spare-pool attribute that would show).
TEST_F(DiskSetPairTest, ChangeRequestsCarryOnlyTheirFields) {
    constexpr uint32_t kForce = 10;
    loadPair({{"Alpha", "none", false, true}}, {0, 0, -1, -1});
    ORV_DISKSET_ID id = idOf(0);
    ORV_DISKSET_OPTIONS force = ownership(0), release = ownership(0), label{};
    std::memcpy(label.label.label, "Gamma", 6);
    uint64_t mark = uboemu::requestCount();
    ASSERT_EQ(OrvDiskSet(hA, &id, kDsForceOwnership, &force), ORV_STS_OK);
    ASSERT_EQ(OrvDiskSet(hA, &id, kDsChangeLabel, &label), ORV_STS_OK);
    ASSERT_EQ(OrvDiskSet(hA, &id, kDsReleaseOwnership, &release), ORV_STS_OK);
    ORV_DISKSET_OPTIONS take = ownership(0);
    ASSERT_EQ(OrvDiskSet(hA, &id, kDsTakeOwnership, &take), ORV_STS_OK);
    // Byte ranges [from, to) each request names besides the id (0-15), the
    // sequence (48-51) and the owner (56-63).
    struct Named {
        uint32_t sub;
        std::vector<std::pair<size_t, size_t>> extra;
    };
    const std::vector<Named> named = {
        {kForce, {}}, {kUpdate, {{16, 48}, {72, 76}}}, {kRelease, {}}, {kTake, {}}};
    std::vector<uint32_t> seen;
    for (const uboemu::RecordedRequest& r : since(mark)) {
        if ((word(r.record, 4) & 0xFFFF) != 550) continue;
        uint32_t sub = word(r.record, 32);
        auto n =
            std::find_if(named.begin(), named.end(), [&](const Named& x) { return x.sub == sub; });
        if (n == named.end()) continue;
        seen.push_back(sub);
        std::vector<std::pair<size_t, size_t>> keep = {{0, 16}, {48, 52}, {56, 64}};
        keep.insert(keep.end(), n->extra.begin(), n->extra.end());
        for (size_t b = 0; b < 120; ++b) {
            bool kept = std::any_of(keep.begin(), keep.end(),
                                    [&](auto k) { return b >= k.first && b < k.second; });
            if (!kept) {
                EXPECT_EQ(r.record[40 + b], 0) << "sub " << sub << " byte " << b;
            }
        }
        if (sub == kUpdate) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r.record[40 + 16])), "Gamma");
            EXPECT_EQ(word(r.record, 40 + 72), 1u);  // the spare pool kept
        }
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{kForce, kUpdate, kRelease, kTake}));
}

TEST_F(DiskSetPairTest, DetachOfASetNotAttachedStopsNoTasks) {
    loadPair({{"Alpha"}}, {0, 0, -1, -1});
    ORV_DISKSET_ID id = idOf(0);
    ORV_DISKSET_OPTIONS o{};
    uint64_t mark = uboemu::requestCount();
    EXPECT_EQ(OrvDiskSet(hA, &id, kDsOffline, &o), ORV_STS_OK);
    EXPECT_EQ(OrvDiskSet(hA, &id, kDsDetachOnly, nullptr), ORV_STS_OK);
    for (const uboemu::RecordedRequest& r : since(mark)) {
        EXPECT_NE(word(r.record, 4) & 0xFFFF, 700u) << "a job request";
        if ((word(r.record, 4) & 0xFFFF) == 550) {
            EXPECT_NE(word(r.record, 32), kDetach);
        }
    }
}

// The attach list names the set to the firmware once it is attached: an
// answer that I/O must pause first is handled by a pause and release; any
// other failure is the caller's.
TEST_F(DiskSetPairTest, OnlineAttachesAndNamesTheSetToTheFirmware) {
    loadPair({{"Alpha"}, {"Host", "A", false, false, true}}, {0, 0, 1, -1},
             R"([{"type": "cluster", "code": 19, "status": 24, "count": 1},
                 {"type": "cluster", "code": 19, "status": 23, "count": 1}])");
    ORV_DISKSET_ID id = idOf(0), managed = idOf(1);
    ORV_DISKSET_OPTIONS o{};
    ASSERT_EQ(OrvDiskSet(hA, &id, kDsOnline, &o), ORV_STS_OK);
    EXPECT_TRUE(adapterDoc(0)["disk_sets"][0]["attached"].get<bool>());
    EXPECT_FALSE(HandleToContext(hA)->pausedNow());
    // Already attached: nothing more to do.
    EXPECT_EQ(OrvDiskSet(hA, &id, kDsOnline, &o), ORV_STS_OK);
    // A set the host manages comes online only unconditionally.
    EXPECT_EQ(OrvDiskSet(hA, &managed, kDsOnline, &o), ORV_STS_DS_HOST_MANAGED);
    o.attach.unconditional = 1;
    EXPECT_EQ(OrvDiskSet(hA, &managed, kDsOnline, &o), 539u);
    // Offline again: detached.
    ASSERT_EQ(OrvDiskSet(hA, &id, kDsOffline, &o), ORV_STS_OK);
    EXPECT_FALSE(adapterDoc(0)["disk_sets"][0]["attached"].get<bool>());
    ORV_DISKSET_ID unknown = idOf(7);
    EXPECT_EQ(OrvDiskSet(hA, &unknown, kDsOnline, &o), ORV_STS_NO_DISK_SETS);
}

// A container engine failure while listing the set's containers is the
// offline's answer, and the adapter's configuration is still reloaded.
TEST_F(DiskSetPairTest, OfflineReconfiguresAfterAFailedContainerList) {
    constexpr uint32_t kContainerInfo = 178, kReconfig = 34;
    loadPair({{"Alpha", "A", true}}, {0, 0, -1, -1},
             R"([{"type": "firmware_reply", "code": 178, "words": {"1": 0}, "count": 1}])");
    ORV_DISKSET_ID id = idOf(0);
    ORV_DISKSET_OPTIONS o{};
    uint64_t mark = uboemu::requestCount();
    EXPECT_EQ(OrvDiskSet(hA, &id, kDsOffline, &o), ORV_STS_CT_BAD_RESPONSE);
    bool listed = false, reconfigured = false;
    for (const uboemu::RecordedRequest& r : since(mark)) {
        if ((word(r.record, 4) & 0xFFFF) != 500 || word(r.record, 32) != 2) continue;
        if (word(r.record, 36) == kContainerInfo) listed = true;
        if (listed && word(r.record, 36) == kReconfig && word(r.record, 40) == 1)
            reconfigured = true;
    }
    EXPECT_TRUE(listed);
    EXPECT_TRUE(reconfigured);
    // Nothing was taken offline.
    EXPECT_TRUE(adapterDoc(0)["disk_sets"][0]["attached"].get<bool>());
}

}  // namespace
