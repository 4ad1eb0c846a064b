// The full container information record: its buffer rules, missing drives,
// what a stripe learns from its member mirrors, phantom containers in the
// walk, and containers of a cluster partner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ubocli/api/engine/lifecycle_fixture.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/api/engine/container_info.h"
#include "ubocli/api/engine/ct_partitions.h"

namespace {

using namespace ubo;

constexpr uint32_t kBig = 4108;

// Disks on bus 0 (targets 0, 1, ...) in one disk set of this adapter.
std::string setDisks(int n) {
    // The fragment ends without a trailing comma, so each caller puts a comma before the keys it
    // appends, as adapter does with ", \"missing_disks\"".
    return R"("disk_sets": [{"label": "set"}], )" + ubotest::disks(n, 100128, R"(, "disk_set": 0)");
}

// Owns a zero-filled byte buffer of kBig bytes and reads it as an ORV_CONTAINER_INFO2. Reusing one
// Record across calls keeps whatever an earlier call wrote in fields that a later call leaves
// untouched.
struct Record {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kBig);
    // Reinterprets the start of the vector's storage. The record is never constructed in place, so
    // every field a test reads must be written by the call first or still hold zero.
    ORV_CONTAINER_INFO2& operator*() {
        return *reinterpret_cast<ORV_CONTAINER_INFO2*>(bytes.data());
    }
    ORV_CONTAINER_INFO2* operator->() { return &**this; }
};

class RecordTest : public ubotest::LifecycleTest {
  protected:
    // Each adapter gets a single missing drive at bus 1, target 9. Members written as
    // "missing_disk": 0 refer to it, and the tests expect that bus and target in the missing
    // entry.
    ORVAPI_CONTEXT& adapter(const std::string& containers, int disks = 6) {
        return openRw(setDisks(disks) + R"(, "missing_disks": [{"bus": 1, "target": 9}],
            "containers": [)" +
                      containers + "]");
    }
    // Passes 0 as the second argument, which looks up exactly the id {n, 0, 0}. The walks below
    // pass 1 with the previous id instead. The length defaults to the whole Record buffer.
    ORV_STATUS get(ORVAPI_CONTEXT& c, uint32_t n, Record& r, uint32_t length = kBig) {
        ORV_CONTAINER_ID id{n, 0, 0};
        return OrvGetContainerInfo2(c.handle, 0, &id, &*r, length);
    }
};

// The minimum length fits single-partition volume 1 (count 1) but not the two entries of mirror 2.
// A shorter length is refused before any request goes to the adapter.
TEST_F(RecordTest, BufferRulesOfTheFullRecord) {
    ORVAPI_CONTEXT& c = adapter(R"(
        {"number": 1, "type": "volume", "members": [{"disk": 0, "size": 2048}]},
        {"number": 2, "type": "mirror", "members": [{"disk": 1, "size": 2048}, {"disk": 2, "size": 2048}]})");
    Record r;
    // Takes the request counter now so the next check can confirm that the undersized call sent
    // nothing at all.
    const uint64_t mark = uboemu::requestCount();
    EXPECT_EQ(get(c, 1, r, kContainerInfo2MinBytes - 1), ORV_STS_BUFFER_TOO_SMALL);
    EXPECT_TRUE(uboemu::ownRequestsSince(mark).empty());  // refused before anything is read
    EXPECT_EQ(get(c, 1, r, kContainerInfo2MinBytes), ORV_STS_OK);
    EXPECT_EQ(r->count, 1u);
    EXPECT_EQ(r->phantom, 0u);
    EXPECT_EQ(get(c, 2, r, kContainerInfo2MinBytes), ORV_STS_BUFFER_TOO_SMALL);
    // A lookup with no id is refused with ORV_STS_NO_ID, even though the buffer is large enough.
    EXPECT_EQ(OrvGetContainerInfo2(c.handle, 0, nullptr, &*r, kBig), ORV_STS_NO_ID);
}

// A reconfiguration names its containers as entries: four of them do not
// fit in the smallest buffer the call allows.
TEST_F(RecordTest, AReconfigurationsEntriesMustFitTheBuffer) {
    // The snapshot fields name four containers: source 1, backing 2, remove 3 and own 4. Record
    // kind 7 makes the record list all four, with the own container first and the source last, and
    // marks a task as running.
    ORVAPI_CONTEXT& c = adapter(R"(
        {"number": 9, "type": "volume", "record_kind": 7, "members": [{"disk": 0, "size": 2048}],
         "snapshot": {"source": 1, "backing": 2, "remove": 3, "own": 4}})");
    std::vector<uint8_t> smallest(kContainerInfo2MinBytes);
    ORV_CONTAINER_ID id{9, 0, 0};
    auto* small = reinterpret_cast<ORV_CONTAINER_INFO2*>(smallest.data());
    // Both the Most variant and the full call refuse the minimum buffer for this four-entry
    // record.
    EXPECT_EQ(OrvGetMostContainerInfo2(c.handle, 0, &id, small, kContainerInfo2MinBytes),
              ORV_STS_BUFFER_TOO_SMALL);
    EXPECT_EQ(OrvGetContainerInfo2(c.handle, 0, &id, small, kContainerInfo2MinBytes),
              ORV_STS_BUFFER_TOO_SMALL);
    Record r;
    ASSERT_EQ(get(c, 9, r), ORV_STS_OK);
    ASSERT_EQ(r->count, 4u);
    EXPECT_EQ(r->entries[0].container.number, 4u);  // the temporary container first
    EXPECT_EQ(r->entries[3].container.number, 1u);  // the source last
    EXPECT_EQ(r->taskRunning, 1u);
}

// A snapshot tells whether a task runs on it, as every other container does.
TEST_F(RecordTest, ASnapshotTellsItsRunningTask) {
    // The same snapshot is opened once with no tasks and once with a snapshot_update task aimed at
    // it. Only the second case should report a running task.
    struct Case {
        const char* tasks;
        uint32_t running;
    } cases[] = {{"[]", 0}, {R"([{"id": 3, "job": "snapshot_update", "container": 9}])", 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tasks);
        // Each case opens its own adapter, so the task list of one case never reaches the other.
        ORVAPI_CONTEXT& c = openRw(setDisks(2) + R"(, "tasks": )" + k.tasks + R"(,
            "containers": [{"number": 1, "type": "volume", "members": [{"disk": 0, "size": 1000}]},
                           {"number": 9, "type": "snapshot", "snapshot": {"backing": 1}}])");
        Record r;
        ASSERT_EQ(get(c, 9, r), ORV_STS_OK);
        EXPECT_EQ(r->type, 6u);
        EXPECT_EQ(r->taskRunning, k.running);
    }
}

TEST_F(RecordTest, MissingDrivesAndSingleMirrors) {
    ORVAPI_CONTEXT& c = adapter(R"(
        {"number": 3, "type": "raid5", "members": [{"disk": 0, "size": 2048}, {"disk": 1, "size": 2048},
                                                   {"missing_disk": 0, "size": 2048}]},
        {"number": 4, "type": "volume", "members": [{"disk": 2, "size": 1000, "flags": 256}]},
        {"number": 30, "type": "volume", "members": [{"disk": 3, "size": 1000}]})");
    Record r;
    // Raid5 container 3 has two present members and one missing one. The missing entry reports
    // kind 1, the bus and target from missing_disks, offset 0, and a length of half the
    // container's size.
    ASSERT_EQ(get(c, 3, r), ORV_STS_OK);
    ASSERT_EQ(r->count, 3u);
    const ORV_PARTITION_ENTRY& gone = r->entries[2];
    EXPECT_EQ(gone.device.kind, 1u);
    EXPECT_EQ(gone.device.bus, 1);  // where the PPI table remembers the drive
    EXPECT_EQ(gone.device.target, 9);
    EXPECT_EQ(uint64_t{gone.offset}, 0u);
    EXPECT_EQ(uint64_t{gone.length}, uint64_t{r->size} / 2);

    // A one-partition volume kept as half of a mirror.
    ASSERT_EQ(get(c, 4, r), ORV_STS_OK);
    // Member flag 256 turns the single-partition volume into one half of a mirror. It gets a
    // second entry of kind 1 besides its own local entry of kind 0.
    EXPECT_EQ(r->type, 1u);
    EXPECT_EQ(r->mirrorState, 5u);
    ASSERT_EQ(r->count, 2u);
    EXPECT_EQ(r->entries[0].device.kind, 0u);
    EXPECT_EQ(r->entries[1].device.kind, 1u);

    // The host's device names reach only the first 24 containers.
    ASSERT_EQ(get(c, 30, r), ORV_STS_OK);
    EXPECT_EQ(r->deviceName[0], 0);
}

// Raid10 container 3 has no members of its own; mirrors 40 and 41 name it as their parent.
// Partition flag 128 sets both attention and unprotected, a state byte sets only attention, and a
// missing drive sets only unprotected.
TEST_F(RecordTest, AStripeOfMirrorsTellsAttentionAndLostRedundancy) {
    struct Case {
        const char* what;
        const char* secondMirror;  // members of mirror 41
        uint32_t attention, unprotected;
    } cases[] = {
        {"healthy", R"({"disk": 2, "size": 2048}, {"disk": 3, "size": 2048})", 0, 0},
        {"a partition wants attention",
         R"({"disk": 2, "size": 2048, "flags": 128}, {"disk": 3, "size": 2048})", 1, 1},
        {"a state byte wants attention",
         R"({"disk": 2, "size": 2048, "attention": true}, {"disk": 3, "size": 2048})", 1, 0},
        {"a drive is gone", R"({"disk": 2, "size": 2048}, {"missing_disk": 0, "size": 2048})", 0,
         1},
    };
    // A fresh adapter per case keeps one case's flags from leaking into the next.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ORVAPI_CONTEXT& c = adapter(std::string(R"(
            {"number": 3, "type": "raid10"},
            {"number": 40, "type": "mirror", "parent": 3,
             "members": [{"disk": 0, "size": 2048}, {"disk": 1, "size": 2048}]},
            {"number": 41, "type": "mirror", "parent": 3, "members": [)") +
                                    k.secondMirror + "]}");
        Record r;
        ASSERT_EQ(get(c, 3, r), ORV_STS_OK);
        EXPECT_EQ(r->extendedType, 13u);
        EXPECT_EQ(r->needsAttention, k.attention);
        EXPECT_EQ(r->unprotected, k.unprotected);
    }
}

// Only mirror 40, the first child, carries the state under test. The expected values are normal to
// 4, broken to 2 and merging to 3.
TEST_F(RecordTest, AStripeTakesItsMirrorStateFromItsFirstMirror) {
    struct Case {
        const char* state;
        uint32_t mirrorState;
    } cases[] = {{"normal", 4}, {"broken", 2}, {"merging", 3}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.state);
        ORVAPI_CONTEXT& c = adapter(std::string(R"(
            {"number": 3, "type": "raid10", "mirror_partner": 7},
            {"number": 40, "type": "mirror", "parent": 3, "mirror_state": ")") +
                                    k.state + R"(",
             "members": [{"disk": 0, "size": 2048}, {"disk": 1, "size": 2048}]},
            {"number": 41, "type": "mirror", "parent": 3,
             "members": [{"disk": 2, "size": 2048}, {"disk": 3, "size": 2048}]})");
        Record r;
        ASSERT_EQ(get(c, 3, r), ORV_STS_OK);
        EXPECT_EQ(r->mirrorState, k.mirrorState);
        EXPECT_EQ(r->secondary, 0u);
        // The mirror_partner number 7 shows up only when the first mirror is not normal. In the
        // normal state otherContainer reads all ones.
        EXPECT_EQ(r->otherContainer.number, k.mirrorState == 4 ? 0xFFFFFFFFu : 7u);
    }
}

// Stripe 2 is marked unreported, yet its record still answers, with phantom set and one missing
// member.
TEST_F(RecordTest, PhantomContainersTakePartInTheWalk) {
    ORVAPI_CONTEXT& c = adapter(R"(
        {"number": 1, "type": "volume", "members": [{"disk": 0, "size": 2048}]},
        {"number": 2, "type": "stripe", "unreported": true,
         "members": [{"disk": 1, "size": 2048}, {"missing_disk": 0, "size": 2048}]},
        {"number": 5, "type": "volume", "members": [{"disk": 2, "size": 2048}]})");
    // The PPI table is refreshed before the lookups that expect the missing member at target 9.
    ASSERT_EQ(CT_RefreshPpiTable(c), ORV_STS_OK);
    Record r;
    ASSERT_EQ(get(c, 2, r), ORV_STS_OK);
    EXPECT_EQ(r->phantom, 1u);
    EXPECT_EQ(r->type, 2u);
    ASSERT_EQ(r->count, 2u);
    EXPECT_EQ(r->entries[1].device.target, 9);

    // Mode 1 with a null id starts the walk; each later call passes the id last returned. The id
    // is copied into next rather than pointing into r, whose buffer the same call overwrites.
    std::vector<uint32_t> seen;
    const ORV_CONTAINER_ID* after = nullptr;
    ORV_CONTAINER_ID next{};
    ORV_STATUS st;
    while ((st = OrvGetContainerInfo2(c.handle, 1, after, &*r, kBig)) == ORV_STS_OK) {
        seen.push_back(r->id.number);
        next = r->id;
        after = &next;
    }
    EXPECT_EQ(st, ORV_STS_END_OF_CONTAINERS);
    // Phantom 2 sits in number order between 1 and 5, and the walk stops only at
    // ORV_STS_END_OF_CONTAINERS.
    EXPECT_EQ(seen, (std::vector<uint32_t>{1, 2, 5}));

    // The older record loses the phantom mark but keeps the members.
    std::vector<uint8_t> older(kContainerInfoListBytes);
    auto& o = *reinterpret_cast<ORV_CONTAINER_INFO*>(older.data());
    ORV_CONTAINER_ID id{2, 0, 0};
    // The older call keeps both member entries, including the missing one of kind 1, without the
    // phantom field.
    ASSERT_EQ(OrvGetContainerInfo(c.handle, 0, &id, &o, kContainerInfoListBytes), ORV_STS_OK);
    EXPECT_EQ(o.count, 2u);
    EXPECT_EQ(o.entries[1].device.kind, 1u);
}

// Two adapters of a cluster: this one reaches the partner's bus 0 through
// its own bus 1.
class PartnerRecordTest : public ubotest::ConfigTest {
  protected:
    // Host 0's channel list reaches the partner's bus 0 through its own bus 1. Own_ lists the
    // partner as a second adapter with the partner's handle, so calls made on own_ can reach it.
    void SetUp() override {
        ConfigTest::SetUp();
        load(R"({"ubo": {"adapters": [
            {"host": 0, "info": {"shared_channels": [255, 0]},
             "disk_sets": [{"label": "own"}],
             "disks": [{"bus": 0, "target": 0, "capacity": 100128, "disk_set": 0}],
             "containers": [{"number": 1, "type": "volume", "members": [{"disk": 0, "size": 1000}]},
                            {"number": 4, "type": "volume", "members": [{"disk": 0, "size": 1000}]}]},
            {"host": 1, "info": {"shared_channels": [0, 255]},
             "disk_sets": [{"label": "theirs"}],
             "disks": [{"bus": 0, "target": 2, "capacity": 100128, "disk_set": 0}],
             "containers": [{"number": 2, "type": "volume",
                             "members": [{"disk": 0, "size": 500}]}]}]}})");
        own_ = &identify(open(L"ubo0"));
        partner_ = &identify(open(L"ubo1"));
        own_->adapterList[0].adapterId = kAdapterId;
        // The second slot is cleared first, so only the id and handle set below differ from zero.
        own_->adapterList[1] = {};
        own_->adapterList[1].adapterId = kAdapterId + 1;
        own_->adapterList[1].handle = partner_->handle;
        own_->adapterListCount = 2;
        partner_->adapterList[0].adapterId = kAdapterId + 1;
        // Both contexts claim two buses, which the bus mapping from the partner's side to this
        // side needs.
        for (ORVAPI_CONTEXT* c : {own_, partner_}) c->generalInformation.busCount = 2;
    }
    ORVAPI_CONTEXT* own_ = nullptr;
    ORVAPI_CONTEXT* partner_ = nullptr;
};

TEST_F(PartnerRecordTest, ThePartnersContainersAreAskedOfIt) {
    Record r;
    // The owner adapter id selects the partner. The answer comes back with that owner, and bus 0
    // appears as this adapter's bus 1.
    ORV_CONTAINER_ID theirs{2, 0, kAdapterId + 1};
    ASSERT_EQ(OrvGetContainerInfo2(own_->handle, 0, &theirs, &*r, kBig), ORV_STS_OK);
    EXPECT_EQ(r->id.ownerAdapterId, kAdapterId + 1);
    ASSERT_EQ(r->count, 1u);
    EXPECT_EQ(r->entries[0].device.bus, 1);  // the partner's bus 0, seen from here
    EXPECT_EQ(r->entries[0].device.target, 2);

    // The walk merges both adapters in container-number order: 1 and 4 are own, 2 is the
    // partner's, and each keeps its owner id.
    std::vector<std::pair<uint32_t, uint32_t>> seen;
    const ORV_CONTAINER_ID* after = nullptr;
    ORV_CONTAINER_ID next{};
    ORV_STATUS st;
    while ((st = OrvGetContainerInfo2(own_->handle, 1, after, &*r, kBig)) == ORV_STS_OK) {
        seen.emplace_back(r->id.number, r->id.ownerAdapterId);
        next = r->id;
        after = &next;
    }
    EXPECT_EQ(st, ORV_STS_END_OF_CONTAINERS);
    const std::vector<std::pair<uint32_t, uint32_t>> want = {
        {1, kAdapterId}, {2, kAdapterId + 1}, {4, kAdapterId}};
    EXPECT_EQ(seen, want);
}

}  // namespace
