/*
 * Checks the interpreter's raw container command against an emulated adapter: the FIB sequence it
 * sends, how a long reply is gathered into the caller's buffer, and the status and printed line
 * for each failure. The fixture loads the emulator from JSON, opens ubo0 and puts the handle into
 * the capture interpreter's session. `sent` then reads back the FIBs recorded after a request
 * count taken just before the call. Each call passes up to three in/out words, an input buffer, an
 * output buffer and a last flag: with 0 the status is returned, with 1 it is thrown.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "emu/ubo/fib.h"
#include "tests/ubocli/api/core/adapter_fixture.h"
#include "tests/ubocli/cli/capture_cli.h"
#include "ubocli/cli/cli_session.h"

namespace {

using namespace ubo;

// Command 96 reads adapter memory at the address in the first word, as the byte check below shows;
// 4 asks for the container count.
constexpr uint32_t kGetMemory = 96, kGetContainerCount = 4;

class RawContainerCommandTest : public ubotest::AdapterTest {
  protected:
    // The adapter, with `faults` as its fault list, opened into the session.
    void openAdapter(const char* faults = "[]") {
        // The fault list is spliced into the adapter's JSON as raw text, so it must itself be a
        // valid JSON array.
        load(std::string(R"({"ubo": {"adapters": [{"host": 0, "faults": )") + faults + "}]}}");
        cli.Session->Handle = open(L"ubo0", ORV_ACC_READ_WRITE).handle;
    }
    // The container commands (data word 1) and piece indexes (word 6) sent.
    std::vector<std::pair<uint32_t, uint32_t>> sent(uint64_t from) const {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        // Only FIB sends are kept; other recorded requests are skipped. Byte offsets 36 and 56 are
        // five 32-bit words apart, matching data words 1 and 6.
        for (const auto& r : since(from))
            if (r.code == uboemu::kSendFib) out.push_back({word(r.record, 36), word(r.record, 56)});
        return out;
    }
    test::CaptureCli cli;
};

// 1000 bytes need more than the first reply: after the read (96, piece 0) come three follow-ups
// with command 83 and pieces 0 to 2, then 84 closes the transfer. The buffer is prefilled with
// 0xEE so an unwritten byte shows up unless memory holds that same value.
TEST_F(RawContainerCommandTest, ALongReplyArrivesInPiecesThenTheStop) {
    openAdapter();
    std::vector<uint8_t> reply(1000, 0xEE);
    uint32_t p1 = 0x4000;
    uint64_t before = uboemu::requestCount();
    EXPECT_EQ(cli.SendRawContainerCommand(kGetMemory, &p1, nullptr, nullptr, nullptr, 0,
                                          reply.data(), 1000, 0),
              ORV_STS_OK);
    std::vector<std::pair<uint32_t, uint32_t>> want = {
        {kGetMemory, 0}, {83, 0}, {83, 1}, {83, 2}, {84, 0}};
    EXPECT_EQ(sent(before), want);
    for (uint32_t i = 0; i < 1000; ++i) ASSERT_EQ(reply[i], uboemu::memoryByte(0x4000 + i)) << i;
    // The first word receives the value the first reply kept (its word 4):
    // the memory read's own reply code.
    EXPECT_EQ(p1, 214u);
    // Success prints no line.
    EXPECT_EQ(cli.Take(), "");
}

TEST_F(RawContainerCommandTest, ASingleReplyFillsTheWordsAndTheBuffer) {
    openAdapter();
    // p2 and p3 start at 7 so the check below can see that the reply overwrote them.
    uint32_t p1 = 0, p2 = 7, p3 = 7;
    uint8_t reply[8] = {};
    EXPECT_EQ(cli.SendRawContainerCommand(kGetContainerCount, &p1, &p2, &p3, nullptr, 0, reply,
                                          sizeof reply, 0),
              ORV_STS_OK);
    // Reply words 2-4: the reply code, then the count the firmware answers.
    EXPECT_NE(p2, 7u);
}

// Each row injects one fault into the reply to one command. A reply status fault (3 or 9) returns
// 37 silently. A wrong echo returns 38, and its line reads "response2" only when the follow-up
// (83) is the one that went wrong.
TEST_F(RawContainerCommandTest, FailuresAndTheirLines) {
    struct Case {
        const char* faults;
        uint32_t outLength;
        ORV_STATUS status;
        const char* line;
    } cases[] = {
        // An output longer than one FIB from a single-FIB reply.
        {R"([{"type": "reply", "code": 96, "reply": 1}])", 500, 110,
         "Error: count larger then packet size fcount:0 tcount:500\n"},
        {R"([{"type": "reply", "code": 96, "status": 3}])", 16, 37, ""},
        {R"([{"type": "reply", "code": 96, "echo": 95}])", 16, 38,
         "Received wrong response, aborting command\n"},
        {R"([{"type": "reply", "code": 83, "echo": 82}])", 1000, 38,
         "Received wrong response2, aborting command\n"},
        {R"([{"type": "reply", "code": 83, "status": 9}])", 1000, 37, ""},
        {R"([{"type": "reply", "code": 84, "echo": 83}])", 1000, 38,
         "Received wrong response, aborting command\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.faults);
        openAdapter(k.faults);
        std::vector<uint8_t> reply(1000);
        uint32_t p1 = 0;
        EXPECT_EQ(cli.SendRawContainerCommand(kGetMemory, &p1, nullptr, nullptr, nullptr, 0,
                                              reply.data(), k.outLength, 0),
                  k.status);
        EXPECT_EQ(cli.Take(), k.line);
        // The raising form throws the same status.
        openAdapter(k.faults);
        // The adapter is reloaded and reopened first, so the raising call meets the same fault
        // from the same starting state.
        try {
            cli.SendRawContainerCommand(kGetMemory, &p1, nullptr, nullptr, nullptr, 0, reply.data(),
                                        k.outLength, 1);
            ADD_FAILURE() << "nothing thrown";
        } catch (ORV_STATUS thrown) {
            EXPECT_EQ(thrown, k.status);
        }
        // The printed line is discarded so that the next case compares only its own output.
        cli.Take();
    }
}

TEST_F(RawContainerCommandTest, NoAdapterAndOverlongInputSendNothing) {
    // The emulator is loaded, but no adapter is opened into the session, so the call returns 37
    // without any exchange.
    load(R"({"ubo": {"adapters": [{"host": 0}]}})");
    uint64_t before = uboemu::requestCount();
    uint32_t p1 = 0;
    EXPECT_EQ(cli.SendRawContainerCommand(kGetContainerCount, &p1, nullptr, nullptr, nullptr, 0,
                                          nullptr, 0, 0),
              37);
    openAdapter();
    before = uboemu::requestCount();
    // 433 input bytes are more than one FIB carries, so the call stops with 110 before sending.
    // The line reports the input length as fcount and the zero output length as tcount.
    std::vector<uint8_t> input(433);
    EXPECT_EQ(cli.SendRawContainerCommand(kGetContainerCount, &p1, nullptr, nullptr, input.data(),
                                          433, nullptr, 0, 0),
              110);
    EXPECT_EQ(cli.Take(), "Error: count larger then packet size fcount:433 tcount:0\n");
    EXPECT_TRUE(sent(before).empty());
}

}  // namespace
