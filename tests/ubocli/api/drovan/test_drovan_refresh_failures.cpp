// A command of an open Drovan adapter after which the library's tree cannot
// be read again: the command's own answer stands, and the next commands of
// the session answer that read's failure (not an adapter that is not there),
// the adapter list after the rows it could read.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "emu/ubo/emulator.h"
#include "tests/ubocli/api/drovan/drovan_fixture.h"
#include "ubocli/api/core/adapter_open.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/api/drovan/drovan_internal.h"

namespace {

using namespace ubo;
using ubotest::array;
using ubotest::drovanScenario;
using ubotest::sataChannel;

constexpr ORV_STATUS kDriverFailed = 58;  // the driver failed the request
// Every INQUIRY of this thread the driver fails from the first on; or only
// the first.
const char* const kInquiriesFail =
    R"({"type": "ioctl", "errno": "EIO", "opcode": 18, "thread": "main"})";
const char* const kOneInquiryFails =
    R"({"type": "ioctl", "errno": "EIO", "opcode": 18, "thread": "main", "count": 1})";

// A mirror over drives 0 and 1 (container 0); drives 2 and 3 free.
std::string refreshMachine(const std::string& fault) {
    return R"({"drovan": {"adapters": [{"driver": "moskev", "host": 3, "major": 240, "channels": [)" +
           sataChannel(4) + R"(], "arrays": [)" + array("raid1", 11, {0, 1}) + R"(], "faults": [)" +
           fault + "]}]}}";
}

uint32_t count(uint32_t event, ORV_ADAPTER_RECORD*, void* data) {
    if (event == kEnumAdapter) ++*static_cast<uint32_t*>(data);
    return 1;
}

class DrovanRefreshFailures : public ubotest::DrovanApiTest {
  protected:
    // DVN0 opened whole; then only this thread's requests reach the adapter,
    // so the fault meets the request it names.
    void openThenFault(const std::string& fault) {
        openWith(refreshMachine(""));
        ASSERT_EQ(Drovan_StopEventThread(*HandleToContext(handle_)), ORV_STS_OK);
        load(refreshMachine(fault));
    }
    // The machine as it is now, its faults gone.
    static void faultsGone() {
        nlohmann::json doc = nlohmann::json::parse(uboemu::scenarioText());
        doc["drovan"]["adapters"][0]["faults"] = nlohmann::json::array();
        uboemu::loadScenarioText(doc.dump());
    }
    ORV_STATUS list(uint32_t& n) {
        ORV_CONTAINER_ID ids[4];
        n = 0;
        return Drovan_GetContainerList(h(), nullptr, sizeof ids, &n, ids);
    }
    static ORV_FREE_SPACE drive2() {
        ORV_FREE_SPACE f{};
        f.device.kind = 2;
        f.device.target = 2;
        f.start = 65536;
        f.size = 20000ull * 512;
        return f;
    }
};

TEST_F(DrovanRefreshFailures, AfterADeleteTheNextCommandsAnswerTheFailedRead) {
    openThenFault(kInquiriesFail);
    const ORV_CONTAINER_ID mirror{0, 11, 0};
    // The delete is done; only the tree read after it fails.
    EXPECT_EQ(Drovan_Container(h(), &mirror, 10, nullptr), ORV_STS_OK);
    uint32_t n = 0;
    EXPECT_EQ(list(n), kDriverFailed);
    uint8_t record[kDrovanStorageDeviceBytes] = {};
    EXPECT_EQ(Drovan_GetStorageDeviceInfo(h(), 1, nullptr, record), kDriverFailed);
    uint32_t channels = 0;
    uint8_t channel[kDrovanChannelRecordBytes] = {};
    EXPECT_EQ(Drovan_EnumChannels(h(), 0, &channels, channel), kDriverFailed);
    EXPECT_EQ(Drovan_Container(h(), &mirror, 10, nullptr), kDriverFailed);
    // The adapter list ends with the failure; so does another open.
    uint32_t listed = 0;
    EXPECT_EQ(OrvEnumAdaptersW(nullptr, nullptr, &listed, count), kDriverFailed);
    EXPECT_EQ(listed, 0u);
    ORV_HANDLE second = 0;
    EXPECT_EQ(open(L"DVN0", ORV_ACC_READ_WRITE, &second), kDriverFailed);
    // Once the reads succeed again the session goes on: the mirror is gone.
    faultsGone();
    EXPECT_EQ(list(n), ORV_STS_OK);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(OrvEnumAdaptersW(nullptr, nullptr, &listed, count), ORV_STS_OK);
    EXPECT_EQ(listed, 1u);
}

TEST_F(DrovanRefreshFailures, ACreatedContainerIsReportedAndAnnouncedWhateverTheReadAfterIt) {
    const struct Row {
        const char* fault;
        ORV_STATUS status;
        uint32_t number;
    } rows[] = {
        // The read after the create fails once: built again, the tree
        // names the new container.
        {kOneInquiryFails, ORV_STS_OK, 1},
        // No whole tree can be had: the container has no number yet.
        {kInquiriesFail, kDriverFailed, UINT32_MAX},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fault);
        openThenFault(r.fault);
        // A second handle, its event thread running, hears what this one
        // announces.
        ORV_HANDLE other = openDvn(ORV_ACC_READ_ONLY);
        DROVAN_HANDLE* listener = backend(other);
        uint8_t event[kDrovanEventBytes];
        Drovan_PollForEvent(listener, sizeof event, event);  // polling on from here
        const ORV_FREE_SPACE space = drive2();
        ORV_CONTAINER_ID created{7, 7, 7};
        EXPECT_EQ(Drovan_CreatePrimaryContainer(h(), &created, 3, nullptr, 1, &space, 0), r.status);
        EXPECT_EQ(created.number, r.number);
        const std::vector<uint32_t> wanted = {1u << 17, 1u << 2, 1u << 2};
        size_t heard = 0;
        for (int i = 0; i < 4000 && heard < wanted.size(); ++i) {
            if (Drovan_PollForEvent(listener, sizeof event, event) != ORV_STS_OK)
                faos_Sleep(5);
            else if (get32(event, 0) == wanted[heard])
                ++heard;
        }
        EXPECT_EQ(heard, wanted.size()) << "the creation's events, in order";
        // The next command, the reads good again, lists the new container.
        faultsGone();
        uint32_t n = 0;
        EXPECT_EQ(list(n), ORV_STS_OK);
        EXPECT_EQ(n, 2u);
        closeNow(other);
        closeNow(handle_);
    }
}

// The event thread's lookup may be the one that builds the incomplete tree
// again, before the session's next listing: that listing still numbers the
// logical drive the failed create made.
TEST_F(DrovanRefreshFailures, ATreeBuiltAgainByAnotherLookupIsNumberedAtTheNextListing) {
    openThenFault(kInquiriesFail);
    const ORV_FREE_SPACE space = drive2();
    ORV_CONTAINER_ID created{7, 7, 7};
    EXPECT_EQ(Drovan_CreatePrimaryContainer(h(), &created, 3, nullptr, 1, &space, 0),
              kDriverFailed);
    faultsGone();
    {
        DrovanLock lock;  // as the event thread's step looks for its adapter
        ASSERT_NE(DrovanFindAdapter(*h()), nullptr);
    }
    ORV_CONTAINER_ID ids[4] = {};
    uint32_t n = 0;
    EXPECT_EQ(Drovan_GetContainerList(h(), nullptr, sizeof ids, &n, ids), ORV_STS_OK);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(ids[0].number, 0u);
    EXPECT_EQ(ids[1].number, 1u);
    closeNow(handle_);
}

}  // namespace
