// The fault "endless_events": next and previous always answer, so a program
// that walks the queue must bound its walk itself.
#include "emu_test_util.h"

using namespace emutest;

namespace {

class EndlessEvents : public EmuTest {
  protected:
    // The sequence id an event request answers, or 0 for "no more events".
    uint32_t ask(int host, uint32_t code, uint32_t ref) {
        Corvane req(code, 112);
        put32(req.data(), ref);
        EXPECT_EQ(req.send(host), 0);
        if (req.driverStatus() == 0x1003) return 0;
        EXPECT_EQ(req.driverStatus(), 0u);
        EXPECT_EQ(u16(req.data() + 8), 11);  // a copy of the newest event
        return u32(req.data());
    }
};

TEST_F(EndlessEvents, NextAndPreviousNeverRunDryAndMoveByTheStep) {
    load(R"({"controllers": [
      {"host": 0, "family": 8, "events": [{"sequence": 7, "code": 11}],
       "faults": [{"type": "endless_events"}]},
      {"host": 1, "family": 8, "events": [{"sequence": 7, "code": 11}],
       "faults": [{"type": "endless_events", "step": 0}]},
      {"host": 2, "family": 8, "events": [{"sequence": 7, "code": 11}],
       "faults": [{"type": "endless_events", "count": 1}]}]})");
    struct Case {
        int host;
        uint32_t code, ref, found;
    } cases[] = {
        {0, kOldest, 0, 7},   {0, kNext, 7, 8}, {0, kNext, 5000, 5001},
        {0, kPrevious, 7, 6}, {1, kNext, 7, 7}, {1, kPrevious, 7, 7},
        {2, kNext, 7, 8},     {2, kNext, 8, 0},  // the count is spent: the queue's own answer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "host " << c.host << " code " << c.code);
        EXPECT_EQ(ask(c.host, c.code, c.ref), c.found);
    }
    // Other control codes are not touched by it.
    Corvane lock(kLock, 12);
    put32(lock.data(), 1000);
    EXPECT_EQ(lock.send(0), 0);
    EXPECT_EQ(lock.driverStatus(), 0u);
}

}  // namespace
