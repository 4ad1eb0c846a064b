/*
 * Sends the disk-set cluster messages to the emulated adapter and inspects what the emulator
 * recorded: the attach list, change and ownership notifications, arbitration and release, the
 * host-name broadcast, and the start and finish event reports. Each test takes the request count
 * as a mark before the call under test. `fibs` then keeps only the FIBs of one command sent since
 * that mark, and `notifyWordAt` reads fixed words out of each recorded request. `cluster` reads
 * the adapter's cluster state back from the scenario text the emulator keeps, so a test can check
 * how the adapter took each message.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "emu/ubo/handlers.h"
#include "tests/ubocli/api/core/adapter_fixture.h"
#include "tests/ubocli/api/core/open_fixture.h"
#include "ubocli/api/disksets/ds_notify.h"
#include "ubocli/os/raw_scsi.h"

namespace {

using namespace ubo;
using uboemu::RecordedRequest;
using Json = emucommon::Json;

// Offsets here are byte offsets into the recorded request, read through the adapter fixture's word
// reader.
uint32_t notifyWordAt(const std::vector<uint8_t>& b, size_t off) {
    return ubotest::AdapterTest::word(b, off);
}

// FIBs of `command` since `from`.
std::vector<RecordedRequest> fibs(uint64_t from, uint32_t command) {
    std::vector<RecordedRequest> out;
    // A request is kept only if it is a sendFIB whose word at offset 4 has `command` in its low 16
    // bits. Starting from the mark skips traffic from earlier calls.
    for (RecordedRequest& r : uboemu::requestsSince(from))
        if (r.code == uboemu::kSendFib && (notifyWordAt(r.record, 4) & 0xFFFF) == command)
            out.push_back(std::move(r));
    return out;
}

// Gives an empty object when the adapter has no "cluster" entry, for instance before any message
// reached it.
Json cluster(size_t adapter) {
    return Json::parse(uboemu::scenarioText())["ubo"]["adapters"][adapter].value("cluster",
                                                                                 Json::object());
}

// Disk-set record offsets in a ClusterCommand FIB: the payload from data 8.
constexpr size_t kPayload = 40;

class ClusterMessageTest : public ubotest::OpenTest {
  protected:
    // Every set starts with "attached": false and is labelled S0, S1 and so on, so the attach test
    // can see which sets the attach list switched on.
    ORV_HANDLE openWithSets(size_t n) {
        std::string sets;
        for (size_t i = 0; i < n; ++i)
            sets += std::string(i ? ", " : "") + R"({"label": "S)" + std::to_string(i) +
                    R"(", "attached": false})";
        load(R"({"ubo": {"adapters": [{"host": 0, "disk_sets": [)" + sets + "]}]}}");
        ORV_HANDLE h = 0;
        EXPECT_EQ(open(L"ubo0", ORV_ACC_READ_WRITE, &h), ORV_STS_OK);
        return h;
    }
};

TEST_F(ClusterMessageTest, AttachListAndNotifications) {
    ORV_HANDLE h = openWithSets(17);
    ORVAPI_CONTEXT& c = *HandleToContext(h);
    ORV_DISKSET_ID ids[kDiskSetListMax] = {};
    int32_t count = 0;
    ASSERT_EQ(DS_ListDiskSets(c, ids, &count), ORV_STS_OK);
    ASSERT_EQ(count, 17);

    uint64_t mark = uboemu::requestCount();
    // A 17-entry list and a null list are both refused, and neither sends a FIB.
    EXPECT_EQ(DS_AttachList(c, 17, ids), ORV_STS_BAD_PARAMETER);
    EXPECT_EQ(DS_AttachList(c, 1, nullptr), ORV_STS_BAD_PARAMETER);
    EXPECT_TRUE(fibs(mark, 550).empty());

    ASSERT_EQ(DS_AttachList(c, 16, ids), ORV_STS_OK);
    std::vector<RecordedRequest> sent = fibs(mark, 550);
    ASSERT_EQ(sent.size(), 1u);
    // The attach FIB has 19 at offset 32. Its payload holds the stamps 8 bytes apart from its
    // start, the creators 128 bytes further on, and the count 16 at payload offset 256.
    EXPECT_EQ(notifyWordAt(sent[0].record, 32), 19u);
    EXPECT_EQ(notifyWordAt(sent[0].record, kPayload + 256), 16u);
    EXPECT_EQ(notifyWordAt(sent[0].record, kPayload + 8 * 15), uint32_t(ids[15].stamp));
    EXPECT_EQ(notifyWordAt(sent[0].record, kPayload + 128 + 8 * 15), uint32_t(ids[15].creator));
    Json sets = Json::parse(uboemu::scenarioText())["ubo"]["adapters"][0]["disk_sets"];
    // Only the sixteen sets that were sent are now attached, and the 17th stays as loaded.
    EXPECT_TRUE(sets[15]["attached"].get<bool>());
    EXPECT_FALSE(sets[16]["attached"].get<bool>());

    mark = uboemu::requestCount();
    // The public change call and DS_Notify for ownership each send one FIB. The first has 2 at
    // offset 32 and 4 at the start of the payload.
    EXPECT_EQ(OrvDiskSetNotify(h, kDsNotifyChange), ORV_STS_OK);
    EXPECT_EQ(DS_Notify(c, kDsNotifyOwnership), ORV_STS_OK);
    sent = fibs(mark, 550);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(notifyWordAt(sent[0].record, 32), 2u);
    EXPECT_EQ(notifyWordAt(sent[0].record, kPayload), 4u);
    // The adapter has counted both notifications and recorded 1 as the last.
    EXPECT_EQ(cluster(0)["notifications"], 2);
    EXPECT_EQ(cluster(0)["last_notification"], 1);
    EXPECT_EQ(OrvDiskSetNotify(0, kDsNotifyChange), ORV_STS_INVALID_HANDLE);
}

// The adapter counts the notifications in a 32-bit word, which the scenario
// may give as text.
TEST_F(ClusterMessageTest, NotificationsAreCountedInAWord) {
    // The text "0x10" is read as 16 and counts on to 17. 4294967295 is the largest 32-bit value,
    // so one more notification wraps it to 0.
    const struct {
        const char* given;
        uint32_t after;
    } rows[] = {{"\"0x10\"", 17}, {"4294967295", 0}};
    for (const auto& row : rows) {
        load(std::string(R"({"ubo": {"adapters": [{"host": 0, "cluster": {"notifications": )") +
             row.given + "}}]}}");
        ORV_HANDLE h = 0;
        ASSERT_EQ(open(L"ubo0", ORV_ACC_READ_WRITE, &h), ORV_STS_OK);
        EXPECT_EQ(OrvDiskSetNotify(h, kDsNotifyChange), ORV_STS_OK);
        EXPECT_EQ(cluster(0)["notifications"], row.after) << row.given;
        // Each row is closed before the next row's scenario is loaded and reopened.
        closeNow(h);
    }
}

TEST_F(ClusterMessageTest, ArbitrationHoldsASetUntilReleased) {
    ORV_HANDLE h = openWithSets(1);
    ORV_DISKSET_ID ids[kDiskSetListMax] = {};
    int32_t count = 0;
    ASSERT_EQ(DS_ListDiskSets(*HandleToContext(h), ids, &count), ORV_STS_OK);
    EXPECT_EQ(OrvArbitrateDiskSet(h, nullptr), ORV_STS_BAD_PARAMETER);
    EXPECT_EQ(OrvReleaseDiskSet(h, nullptr), ORV_STS_BAD_PARAMETER);
    uint64_t mark = uboemu::requestCount();
    ASSERT_EQ(OrvArbitrateDiskSet(h, &ids[0]), ORV_STS_OK);
    std::vector<RecordedRequest> sent = fibs(mark, 550);
    ASSERT_EQ(sent.size(), 1u);
    // The arbitration FIB has 768 at offset 32, the set's stamp at the payload start, and 1 and 0
    // at payload offsets 16 and 20.
    EXPECT_EQ(notifyWordAt(sent[0].record, 32), 768u);
    EXPECT_EQ(notifyWordAt(sent[0].record, kPayload), uint32_t(ids[0].stamp));
    EXPECT_EQ(notifyWordAt(sent[0].record, kPayload + 16), 1u);
    EXPECT_EQ(notifyWordAt(sent[0].record, kPayload + 20), 0u);
    // The adapter now lists one arbitrated set. A second arbitration fails, and the release
    // empties the list again.
    EXPECT_EQ(cluster(0)["arbitrated"].size(), 1u);
    EXPECT_NE(OrvArbitrateDiskSet(h, &ids[0]), ORV_STS_OK);  // already held
    ASSERT_EQ(OrvReleaseDiskSet(h, &ids[0]), ORV_STS_OK);
    EXPECT_TRUE(cluster(0)["arbitrated"].empty());
    EXPECT_NE(OrvReleaseDiskSet(h, &ids[0]), ORV_STS_OK);  // nobody holds it
    // The keep-alive takes the synchronous path, which a local adapter
    // does not serve.
    mark = uboemu::requestCount();
    EXPECT_EQ(DS_KeepAlive(h, &ids[0]), ORV_STS_NOT_IMPLEMENTED);
    EXPECT_TRUE(fibs(mark, 550).empty());
    // An unknown handle is refused with INVALID_HANDLE.
    EXPECT_EQ(DS_KeepAlive(0x999, &ids[0]), ORV_STS_INVALID_HANDLE);
}

TEST_F(ClusterMessageTest, HostNameReachesEveryAdapterTwice) {
    // The 'L' at index 50 marks the cut: the adapters keep 51 characters, ending with that 'L'.
    std::string longName(60, 'n');
    longName[50] = 'L';
    load(R"({"host": {"hostname": ")" + longName +
         R"("}, "ubo": {"adapters": [{"host": 0}, {"host": 1}]}})");
    uint64_t mark = uboemu::requestCount();
    // With two adapters present, the broadcast reports 1.
    EXPECT_EQ(OrvSendHostId(), 1u);
    // First every adapter forgets the name, then learns its first 51 characters.
    for (size_t a : {0u, 1u}) {
        EXPECT_EQ(cluster(a)["host_names"], Json::array({"", longName.substr(0, 51)})) << a;
        EXPECT_EQ(cluster(a)["host_name_device"], "ubo" + std::to_string(a));
    }
    // The record as sent: the name at 0, the device name at 64.
    std::vector<RecordedRequest> names;
    // Only records with 256 at offset 32 carry the host name. The last of them went to ubo1.
    for (RecordedRequest& r : fibs(mark, 550))
        if (notifyWordAt(r.record, 32) == 256) names.push_back(std::move(r));
    ASSERT_FALSE(names.empty());
    const std::vector<uint8_t>& last = names.back().record;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(last.data() + kPayload)),
              longName.substr(0, 51));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(last.data() + kPayload + 64)), "ubo1");

    // A null name or a zero length sends nothing and gives 0, while an adapter list with no
    // adapters gives 1.
    EXPECT_EQ(DS_BroadcastHostName(nullptr, 3), 0u);
    EXPECT_EQ(DS_BroadcastHostName("abc", 0), 0u);
    load(R"({"ubo": {"adapters": []}})");
    EXPECT_EQ(DS_BroadcastHostName("abc", 3), 1u);  // nobody to tell
}

TEST_F(ClusterMessageTest, DiskSetReportsCarryOnlyTheCodeAndTheAdapter) {
    ORV_HANDLE h = openWithSets(0);
    uint32_t adapterId = HandleToContext(h)->adapterList[0].adapterId;
    // Each report is a command-700 FIB with 107 at offset 32 and 0x400000 at offset 36.
    for (uint32_t code : {kDsEventStart, kDsEventFinish}) {
        uint64_t mark = uboemu::requestCount();
        ASSERT_EQ(code == kDsEventStart ? OrvDiskSetStartEvent(h) : OrvDiskSetFinishEvent(h),
                  ORV_STS_OK);
        std::vector<RecordedRequest> reports;
        for (RecordedRequest& r : fibs(mark, 700))
            if (notifyWordAt(r.record, 32) == 107) reports.push_back(std::move(r));
        ASSERT_EQ(reports.size(), 1u);
        const std::vector<uint8_t>& b = reports[0].record;
        EXPECT_EQ(notifyWordAt(b, 36), 0x400000u);
        for (size_t off = 0; off < 60; off += 4) {
            // In the first 60 body bytes from offset 40, only body offset 32 (the event code) and
            // 36 (the adapter id) may be nonzero.
            uint32_t want = off == 32 ? code : off == 36 ? adapterId : 0;
            EXPECT_EQ(notifyWordAt(b, 40 + off), want) << "body offset " << off;
        }
    }
    // An unknown handle is refused before any report is sent.
    EXPECT_EQ(OrvDiskSetFinishEvent(0x999), ORV_STS_INVALID_HANDLE);
}

}  // namespace
