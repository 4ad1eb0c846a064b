// Pausing and resuming an adapter's I/O against the emulated adapter (its
// pause runs on the emulated clock), the SCSI bus reset and the drive-letter
// routines.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tests/ubocli/api/core/config_fixture.h"
#include "ubocli/api/maintenance/pause_resume.h"

namespace {

using namespace ubo;

// Both helpers scan the requests recorded since a mark taken from uboemu::requestCount().
class PauseTest : public ubotest::ConfigTest {
  protected:
    // The requests since `from`: container commands by code and FIB 704.
    static size_t pausePolls(uint64_t from) {
        size_t n = 0;
        for (const uboemu::RecordedRequest& r : since(from))
            n += r.code == uboemu::kSendFib && (word(r.record, 4) & 0xFFFF) == 704 ? 1 : 0;
        return n;
    }
    static uint32_t pauseSeconds(uint64_t from) {
        // Returns the word at byte 40 of the first FIB with 2 and 65 in its words at bytes 32 and
        // 36, as the pause length in seconds. It returns 0 when no such request was sent.
        for (const uboemu::RecordedRequest& r : since(from))
            if (r.code == uboemu::kSendFib && word(r.record, 32) == 2 && word(r.record, 36) == 65)
                return word(r.record, 40);
        return 0;
    }
};

TEST_F(PauseTest, APauseIsSentOnceAndHoldsTheAdapter) {
    ORVAPI_CONTEXT& c = openWith("", ORV_ACC_READ_WRITE);
    uint64_t before = uboemu::requestCount();
    // A negative length asks for a pause without limit, which goes out as kPauseNoLimit.
    ASSERT_EQ(OrvPauseResumeIo(c.handle, -1), ORV_STS_OK);
    EXPECT_EQ(pauseSeconds(before), kPauseNoLimit);
    EXPECT_TRUE(c.pausedNow());
    uint32_t state = 0;
    ASSERT_EQ(OrvPauseResumeIoStatus(c.handle, &state), ORV_STS_OK);
    EXPECT_EQ(state, uint32_t{ORV_STS_ADAPTER_PAUSED});
    // Paused already: refused, and nothing more is sent.
    before = uboemu::requestCount();
    EXPECT_EQ(OrvPauseResumeIo(c.handle, 30), ORV_STS_ADAPTER_PAUSED);
    EXPECT_EQ(countOf(codesSince(before), 65), 0u);
    // A resume of the paused adapter releases it and waits for it.
    before = uboemu::requestCount();
    ASSERT_EQ(OrvPauseResumeIo(c.handle, 0), ORV_STS_OK);
    EXPECT_EQ(countOf(codesSince(before), 65), 0u);
    EXPECT_EQ(countOf(codesSince(before), 66), 1u);
    EXPECT_FALSE(c.pausedNow());
    ASSERT_EQ(OrvPauseResumeIoStatus(c.handle, &state), ORV_STS_OK);
    EXPECT_EQ(state, uint32_t{ORV_STS_NOT_PAUSED});
    // 0x7777 is a handle that was never opened.
    EXPECT_EQ(OrvPauseResumeIoStatus(0x7777, &state), ORV_STS_INVALID_HANDLE);
}

TEST_F(PauseTest, ATimedPauseEndsOnTheAdaptersClock) {
    ORVAPI_CONTEXT& c = openWith("", ORV_ACC_READ_WRITE);
    uint64_t before = uboemu::requestCount();
    ASSERT_EQ(OrvPauseResumeIo(c.handle, 30), ORV_STS_OK);
    EXPECT_EQ(pauseSeconds(before), 30u);
    EXPECT_EQ(OrvPauseResumeIo(c.handle, 30), ORV_STS_ADAPTER_PAUSED);
    // 31,000 ms on the emulated clock outlasts the 30-second pause, so the next pause is accepted.
    sys::os().sleepMs(31000);
    EXPECT_EQ(OrvPauseResumeIo(c.handle, 30), ORV_STS_OK);  // the first pause ran out
}

// The adapter goes on reporting the pause for a while after the release:
// the resume waits for it, in 2.5-second polls of the emulated clock, at most
// two minutes; an adapter still paused then did not take the release.
TEST_F(PauseTest, AResumeOfAnUnpausedAdapterPausesItFirstAndWaitsAtMostTwoMinutes) {
    struct Case {
        int delayMs;
        ORV_STATUS expected;
        // With a 2.5-second poll, the 5,000 ms delay ends after 2 polls and 5,000 ms of sleep. The
        // 1,000,000 ms delay runs into the limit: 48 polls × 2,500 ms = 120,000 ms.
        size_t polls;  // FIB 704 after the first question
        uint64_t sleptMs;
        bool pausedAfter;
    } cases[] = {
        {5000, ORV_STS_OK, 2, 5000, false},
        {1000000, ORV_STS_RELEASE_IO_FAILED, 48, 120000, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.delayMs);
        ORVAPI_CONTEXT& c =
            openWith(R"("info": {"release_delay_ms": )" + std::to_string(k.delayMs) + "}",
                     ORV_ACC_READ_WRITE);
        uint64_t before = uboemu::requestCount();
        uint64_t slept = uboemu::sleptMilliseconds();
        EXPECT_EQ(OrvPauseResumeIo(c.handle, 0), k.expected);
        std::vector<uint32_t> codes = codesSince(before);
        ASSERT_GE(codes.size(), 2u);
        EXPECT_EQ(codes[0], 65u);
        EXPECT_EQ(codes[1], 66u);
        // The adapter was not paused, so the resume first sends a 150-second pause (command 65)
        // and then the release (66).
        EXPECT_EQ(pauseSeconds(before), 150u);
        EXPECT_EQ(pausePolls(before), 1u + k.polls);
        EXPECT_EQ(uboemu::sleptMilliseconds() - slept, k.sleptMs);
        EXPECT_EQ(c.pausedNow(), k.pausedAfter);
    }
}

TEST_F(PauseTest, ARefusedPauseLeavesTheAdapterUsable) {
    ORVAPI_CONTEXT& c =
        openWith(R"("faults": [{"type": "reply", "code": 65, "reply": 5}])", ORV_ACC_READ_WRITE);
    EXPECT_EQ(OrvPauseResumeIo(c.handle, 10), ORV_STS_PAUSE_IO_FAILED);
    EXPECT_FALSE(c.pausedNow());
    EXPECT_EQ(OrvResetScsiBus(c.handle, 0), ORV_STS_OK);  // not refused with 129
}

TEST_F(PauseTest, OnAClusterThePauseStopsAtTheFirstRefusal) {
    // Four adapters on hosts 0–3. Only host 2 refuses the pause.
    load(R"({"ubo": {"adapters": [{"host": 0}, {"host": 1},
        {"host": 2, "faults": [{"type": "reply", "code": 65, "reply": 5}]}, {"host": 3}]}})");
    ORVAPI_CONTEXT& own = open(L"ubo0", ORV_ACC_READ_WRITE);
    ORVAPI_CONTEXT& second = open(L"ubo1", ORV_ACC_READ_WRITE);
    ORVAPI_CONTEXT& refusing = open(L"ubo2", ORV_ACC_READ_WRITE);
    ORVAPI_CONTEXT& last = open(L"ubo3", ORV_ACC_READ_WRITE);
    for (ORVAPI_CONTEXT* c : {&second, &refusing, &last})
        own.adapterList[own.adapterListCount++].handle = c->handle;
    EXPECT_EQ(OrvPauseResumeIo(own.handle, 60), ORV_STS_PAUSE_IO_FAILED);
    // Adapters paused before the refusal stay paused.
    EXPECT_TRUE(own.pausedNow());
    EXPECT_TRUE(second.pausedNow());
    EXPECT_FALSE(refusing.pausedNow());
    EXPECT_FALSE(last.pausedNow());  // never asked
}

TEST_F(PauseTest, ABusIsResetOnlyWhenTheAdapterHasIt) {
    // The adapter reports two buses, 0 and 1.
    ORVAPI_CONTEXT& c = openWith(R"("info": {"buses": 2})", ORV_ACC_READ_WRITE);
    EXPECT_EQ(OrvResetScsiBus(c.handle, 1), ORV_STS_OK);
    nlohmann::json doc = nlohmann::json::parse(uboemu::scenarioText());
    // The emulator records each reset bus in the scenario under settings.bus_resets.
    EXPECT_EQ(doc["ubo"]["adapters"][0]["settings"]["bus_resets"], nlohmann::json::array({1}));
    uint64_t before = uboemu::requestCount();
    // Bus 2 is past the two buses, so it is refused without a reset request.
    EXPECT_EQ(OrvResetScsiBus(c.handle, 2), ORV_STS_CHANNEL_NOT_FOUND);
    for (const uboemu::RecordedRequest& r : since(before))
        EXPECT_NE(word(r.record, 48), kVmResetBus);  // nothing but the bus record was asked
    EXPECT_EQ(OrvResetScsiBusByIndex(c.handle, 0, 0), ORV_STS_OK);
    EXPECT_EQ(OrvResetScsiBusByIndex(c.handle, 3, 0), ORV_STS_NOT_FOUND);  // not in the list
    // Opened without read-write access, so the reset is refused.
    ORVAPI_CONTEXT& ro = openWith("");
    EXPECT_EQ(OrvResetScsiBus(ro.handle, 0), ORV_STS_NOT_OPEN_READ_WRITE);
}

TEST_F(PauseTest, DriveLettersAreNotOfferedHere) {
    // The handles are opened read-only, read-write and snapshot.
    ORV_HANDLE ro = openWith("").handle;
    ORV_HANDLE rw = open(L"ubo0", ORV_ACC_READ_WRITE).handle;
    ORV_HANDLE snapshot = open(L"ubo0", ORV_ACC_SNAPSHOT).handle;
    struct Case {
        ORV_HANDLE handle;
        int32_t operation;
        ORV_STATUS expected;
    } cases[] = {
        {ro, 2, ORV_STS_NOT_OPEN_READ_WRITE},
        {rw, 2, ORV_STS_NOT_ON_THIS_OS},
        {ro, 1, ORV_STS_NOT_OPEN_READ_WRITE},
        {snapshot, 1, ORV_STS_NOT_ON_THIS_OS},
        {snapshot, 2, ORV_STS_NOT_OPEN_READ_WRITE},
        {ro, 5, ORV_STS_NOT_ON_THIS_OS},
        {ro, 6, ORV_STS_NOT_ON_THIS_OS},
    };
    for (const Case& k : cases)
        EXPECT_EQ(OrvDriveLetter(k.handle, k.operation, 0, 0), k.expected) << k.operation;
    EXPECT_EQ(OrvDriveLetterByIndex(rw, 0, 2, 0, 0), ORV_STS_NOT_ON_THIS_OS);
    // Index 1 is not in the list, and that is reported before the platform refusal.
    EXPECT_EQ(OrvDriveLetterByIndex(rw, 1, 2, 0, 0), ORV_STS_NOT_FOUND);
    EXPECT_EQ(OrvDriveLetterByIndex(ro, 0, 2, 0, 0), ORV_STS_NOT_OPEN_READ_WRITE);
    // The usage queries are refused for the platform even with a read-only handle and a null
    // result pointer.
    EXPECT_EQ(OrvGetDriveLetterUsage(ro, nullptr), ORV_STS_NOT_ON_THIS_OS);
    EXPECT_EQ(OrvGetDriveLetterUsageByIndex(ro, 0, nullptr), ORV_STS_NOT_ON_THIS_OS);
}

}  // namespace
