/*
 * Exercises the AIF receive slots of an adapter channel: opening and closing them, reading queued
 * events with and without waiting, and how driver errors and a close during a read are reported. A
 * channel offers three slots; opening one registers it with the emulated adapter for events, and
 * closing it removes that registration. The fixture's FastClockSeam runs a virtual clock, so waits
 * and poll intervals are measured in virtual milliseconds without real delay. Faults in a loaded
 * scenario make a given ioctl code fail with a given errno a set number of times, in list order.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "emu/ubo/fib.h"
#include "tests/ubocli/api/core/adapter_fixture.h"
#include "ubocli/os/adapter_channel.h"
#include "ubocli/os/debug_log.h"
#include "ubocli/os/wire/orv_driver.h"

namespace {

using namespace ubo;

class AifSlotTest : public ubotest::AdapterTest {
  protected:
    // Read through virtualMs(); the waits below advance it instead of sleeping.
    ubotest::FastClockSeam clock;
};

TEST_F(AifSlotTest, ThreeSlotsThenNone) {
    ORVAPI_CONTEXT& c = open();
    CAifReceiveSlot* s[3];
    // Three opens succeed and hand out the channel's slots in order, each with its own channelId.
    for (auto& slot : s) ASSERT_NE(slot = faos_OpenAIFReceiveChannel(c.channel, 0), nullptr);
    EXPECT_EQ(s[0], &c.channel->slots[0]);
    EXPECT_EQ(s[2], &c.channel->slots[2]);
    EXPECT_NE(s[0]->channelId, s[1]->channelId);
    // A fourth open finds no free slot and returns null rather than throwing.
    EXPECT_EQ(faos_OpenAIFReceiveChannel(c.channel, 0), nullptr);
    EXPECT_EQ(uboemu::adapterEventRegistrations(0), 3u);
    for (auto* slot : s) faos_CloseAIFReceiveChannel(c.channel, slot);
    EXPECT_EQ(uboemu::adapterEventRegistrations(0), 0u);
    // Partner index 1 is refused with a thrown status, not a null.
    EXPECT_THROW(faos_OpenAIFReceiveChannel(c.channel, 1), ORV_STATUS);  // a partner's view
}

TEST_F(AifSlotTest, EventsArrivePerRegistrationAndAnEmptyQueueAnswersOne) {
    ORVAPI_CONTEXT& c = open();
    CAifReceiveSlot* a = faos_OpenAIFReceiveChannel(c.channel, 0);
    CAifReceiveSlot* b = faos_OpenAIFReceiveChannel(c.channel, 0);
    uint8_t event[512] = {};
    // Only bytes 32 and 40 are set, enough to tell a delivered copy from a zeroed buffer.
    event[32] = 1;
    event[40] = 7;
    // One posted event is queued for each registered slot.
    uboemu::postAdapterEvent(0, event);
    uint8_t got[512] = {};
    EXPECT_EQ(faos_GetAIF(c.channel, a, false, got), kAifReceived);
    EXPECT_EQ(std::memcmp(got, event, 512), 0);
    EXPECT_EQ(faos_GetAIF(c.channel, b, false, got), kAifReceived);  // its own copy
    uint64_t before = clock.virtualMs();
    // An empty queue is reported only after a 150 ms virtual wait.
    EXPECT_EQ(faos_GetAIF(c.channel, a, false, got), kAifNoneQueued);
    EXPECT_EQ(clock.virtualMs() - before, 150u);
    // A null slot and a closed slot both answer kAifNotOpen.
    EXPECT_EQ(faos_GetAIF(c.channel, nullptr, false, got), kAifNotOpen);
    faos_CloseAIFReceiveChannel(c.channel, a);
    EXPECT_EQ(faos_GetAIF(c.channel, a, false, got), kAifNotOpen);
    faos_CloseAIFReceiveChannel(c.channel, b);
}

TEST_F(AifSlotTest, ACloseDuringAWaitingReadReachesTheDriverAfterTheReaderLeft) {
    ORVAPI_CONTEXT& c = open();
    CAifReceiveSlot* slot = faos_OpenAIFReceiveChannel(c.channel, 0);
    std::atomic<int32_t> result{-1};
    // The reader waits (third argument true), polling the driver until an event arrives or a close
    // begins.
    std::thread reader([&] {
        uint8_t buf[512];
        result = faos_GetAIF(c.channel, slot, true, buf);
    });
    // Let the reader poll a while.
    ASSERT_TRUE(ubotest::waitUntil([&] { return clock.virtualMs() >= 1000; }));
    // busy is 1 while a read is under way on the slot.
    ASSERT_EQ(slot->busy.load(), 1u);
    uint64_t before = uboemu::requestCount();
    // The close runs while the reader still polls; the reader must leave with kAifClosing before
    // the close request goes out.
    faos_CloseAIFReceiveChannel(c.channel, slot);
    reader.join();
    EXPECT_EQ(result.load(), kAifClosing);
    // The reader polled until the close began; the close request is the
    // last that reached the driver: no poll came after it.
    auto sent = since(before);
    ASSERT_GE(sent.size(), 1u);
    EXPECT_EQ(sent.back().code, ORVCTL_CLOSE_GET_ADAPTER_FIB);
    for (size_t i = 0; i + 1 < sent.size(); ++i)
        EXPECT_EQ(sent[i].code, ORVCTL_GET_NEXT_ADAPTER_FIB);
    // Once the close returns, the slot is free and its registration gone.
    EXPECT_EQ(slot->inUse, 0u);
    EXPECT_EQ(uboemu::adapterEventRegistrations(0), 0u);
}

// A read that does not wait tells an empty queue (EAGAIN) from a driver
// that refused, with its errno; a waiting reader polls on through driver
// errors, and the debug log shows the errno each one got.
TEST_F(AifSlotTest, ARefusedReadIsToldApartFromAnEmptyQueue) {
    // Read faults in order: one EAGAIN, one ENODEV, then two EIO.
    load(R"({"ubo": {"adapters": [{"host": 0, "faults": [
        {"type": "errno", "errno": "EAGAIN", "code": "0x420D4", "count": 1},
        {"type": "errno", "errno": "ENODEV", "code": "0x420D4", "count": 1},
        {"type": "errno", "errno": "EIO", "code": "0x420D4", "count": 2}]}]}})");
    ORVAPI_CONTEXT& c = open();
    CAifReceiveSlot* slot = faos_OpenAIFReceiveChannel(c.channel, 0);
    uint8_t got[512] = {};
    EXPECT_EQ(faos_GetAIF(c.channel, slot, false, got), kAifNoneQueued);
    // ENODEV is a refusal, reported as kAifDriverError, with the errno kept in the slot.
    EXPECT_EQ(faos_GetAIF(c.channel, slot, false, got), kAifDriverError);
    EXPECT_EQ(slot->driverError, ENODEV);

    // The debug log restarts with the level and group options below, so the waiting read's errors
    // are written; each accepted option parses to 1.
    OrvUxDbgResetForTest();
    std::string level = "-L3", group = "-MADAPTER";
    ASSERT_EQ(OrvUxDbgParseOption(level.data()), 1);
    ASSERT_EQ(OrvUxDbgParseOption(group.data()), 1);
    uint8_t event[512] = {};
    event[32] = 1;
    uboemu::postAdapterEvent(0, event);
    EXPECT_EQ(faos_GetAIF(c.channel, slot, true, got), kAifReceived);  // after two refusals
    EXPECT_EQ(got[32], 1);
    const std::string log = ubotest::readHostFile(inSandbox("/var/log/dbg.api"));
    OrvUxDbgResetForTest();
    // errno 5 is EIO: the line must appear twice, once per EIO refusal, and EAGAIN must not be
    // logged at all.
    const std::string refused = "ioclt errno=5:Input/output error\n";
    const size_t first = log.find(refused);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(refused, first + 1), std::string::npos) << log;
    EXPECT_EQ(log.find("EAGAIN"), std::string::npos) << log;
    faos_CloseAIFReceiveChannel(c.channel, slot);
}

TEST_F(AifSlotTest, ARefusedRegistrationLeavesItsSlotTaken) {
    // The EBUSY fault hits only the registration made by the first open.
    load(R"({"ubo": {"adapters": [{"host": 0, "faults": [
        {"type": "errno", "errno": "EBUSY", "code": "0x420D0", "count": 1}]}]}})");
    ORVAPI_CONTEXT& c = open();
    EXPECT_THROW(faos_OpenAIFReceiveChannel(c.channel, 0), ORV_STATUS);
    // The refused open still took slot 0, so the next one gets slot 1.
    CAifReceiveSlot* next = faos_OpenAIFReceiveChannel(c.channel, 0);
    EXPECT_EQ(next, &c.channel->slots[1]);
    faos_CloseAIFReceiveChannel(c.channel, next);
}

}  // namespace
