/*
 * Checks OrvOnlineDiskDiagnostic against an emulated adapter whose one disk gets its self-test
 * behaviour from a JSON fragment. run() opens the adapter with that fragment, fills the result
 * record with a byte pattern, marks the emulator's request count and then makes the call. cdbs()
 * reads back only the raw SRBs recorded after that mark. The table test pairs each operation and
 * disk setting with the status, state, progress and single command expected, and the later tests
 * cover sense fields and refusals that send nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/ubocli/api/devices/device_fixture.h"
#include "ubocli/api/devices/disk_self_test.h"
#include "ubocli/os/raw_scsi.h"

namespace {

using namespace ubo;

class DiskSelfTest : public ubotest::DeviceTest {
  protected:
    // One disk at 0:0:0 whose self-test the test describes.
    ORV_STATUS run(const std::string& selfTest, uint32_t op, uint32_t access = ORV_ACC_READ_WRITE) {
        ORVAPI_CONTEXT& c =
            openAdapter(R"("disks": [{"bus": 0, "target": 0, "capacity": 100128, "self_test": )" +
                            selfTest + "}]",
                        access);
        // Filling the record with 0xAB means any field the call does not write stays non-zero, so
        // a later check for 0 proves the call cleared it.
        std::memset(&result, 0xAB, sizeof result);
        ORV_DEVICE_ID dev{};
        // Each run() moves the mark, so cdbs() reports only the commands of the latest call, even
        // when one test calls run() several times.
        before = uboemu::requestCount();
        // dev is zero-initialised, so it names bus 0, target 0, the one disk configured above.
        return OrvOnlineDiskDiagnostic(c.handle, &dev, op, &result);
    }
    // The first CDB byte and byte 1 of every raw SRB sent since the call.
    std::vector<std::pair<int, int>> cdbs() const {
        std::vector<std::pair<int, int>> out;
        // Only raw SRB requests are collected; any other request the call makes is ignored.
        for (const auto& r : since(before))
            if (r.code == ORVCTL_SEND_RAW_SRB) out.push_back({r.record[36], r.record[37]});
        return out;
    }
    // Overwritten by every run(); the checks read it after the call returns.
    ORV_DISK_DIAG_RESULT result{};
    uint64_t before = 0;
};

// The expected progress of 500 for 32768 shows that progress comes back in tenths of a per cent.
TEST_F(DiskSelfTest, StatesOfTheRequestsAndTheCommandsSent) {
    struct Case {
        const char* selfTest;
        uint32_t op;
        ORV_STATUS status;
        uint32_t state, progress;
        int opcode, byte1;
    } cases[] = {
        {"{}", ORV_EXECUTE_SHORT_DISK_SELF_TEST, 1, ORV_DIAG_REQ_SENT, 0, 0x1D, 0x20},
        {"{}", ORV_EXECUTE_LONG_DISK_SELF_TEST, 1, ORV_DIAG_REQ_SENT, 0, 0x1D, 0x40},
        {"{}", ORV_ABORT_DISK_SELF_TEST, 1, ORV_DIAG_REQ_ABORTED, 0, 0x1D, 0x80},
        {"{}", ORV_EXECUTE_DEFAULT_DISK_SELF_TEST, 1, ORV_DIAG_REQ_SUCCESS, 0, 0x1D, 0x04},
        {R"({"hardware_error": true})", ORV_EXECUTE_DEFAULT_DISK_SELF_TEST, 1, ORV_DIAG_REQ_FAILURE,
         0, 0x1D, 0x04},
        // 0x8000 of 65,536 is 50.0 per cent.
        {R"({"running": true, "progress": 32768})", ORV_GET_DISK_SELF_TEST_PROGRESS, 1,
         ORV_DIAG_REQ_RUNNING, 500, 0x03, 0},
        {R"({"failed": true})", ORV_GET_DISK_SELF_TEST_PROGRESS, 1, ORV_DIAG_REQ_ABORTED, 0, 0x03,
         0},
        {"{}", ORV_GET_DISK_SELF_TEST_PROGRESS, 1, ORV_DIAG_REQ_NOT_RUNNING, 0, 0x03, 0},
        {R"({"result": 0})", ORV_GET_DISK_SELF_TEST_RESULTS, 1, ORV_DIAG_REQ_SUCCESS, 0, 0x4D, 0},
        {R"({"result": 2})", ORV_GET_DISK_SELF_TEST_RESULTS, 1, ORV_DIAG_REQ_ABORTED, 0, 0x4D, 0},
        {R"({"result": 3})", ORV_GET_DISK_SELF_TEST_RESULTS, 1, ORV_DIAG_REQ_CANCELED, 0, 0x4D, 0},
        {R"({"result": 5})", ORV_GET_DISK_SELF_TEST_RESULTS, 1, ORV_DIAG_REQ_FAILURE, 0, 0x4D, 0},
        {R"({"result": 15})", ORV_GET_DISK_SELF_TEST_RESULTS, 1, ORV_DIAG_REQ_RUNNING, 0, 0x4D, 0},
        {R"({"result": 9})", ORV_GET_DISK_SELF_TEST_RESULTS, 1, ORV_DIAG_REQ_UNKNOWN, 0, 0x4D, 0},
        // An empty log (no time stamp) leaves the state unknown.
        {R"({"timestamp": 0})", ORV_GET_DISK_SELF_TEST_RESULTS, 1, ORV_DIAG_REQ_UNKNOWN, 0, 0x4D,
         0},
        // A drive without self-tests rejects the command as an illegal request.
        {R"({"supported": false})", ORV_EXECUTE_SHORT_DISK_SELF_TEST, 31, ORV_DIAG_REQ_UNKNOWN, 0,
         0x1D, 0x20},
    };
    for (const Case& k : cases) {
        // The trace labels a failure with the case's JSON and operation, since every case shares
        // the same assertions.
        SCOPED_TRACE(std::string(k.selfTest) + " op " + std::to_string(k.op));
        EXPECT_EQ(run(k.selfTest, k.op), k.status);
        EXPECT_EQ(result.state, k.state);
        EXPECT_EQ(result.progress, k.progress);
        auto sent = cdbs();
        // ASSERT ends the loop when the count is not exactly one, because sent[0] would otherwise
        // be read out of range.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], std::make_pair(k.opcode, k.byte1));
    }
}

// A results entry's sense key, ASC and ASCQ are copied into the record. A drive that rejects the
// command instead leaves its own rejection sense, key 5 and ASC 0x24, alongside status 31.
TEST_F(DiskSelfTest, TheResultEntrysSenseAndTheRejectionsSense) {
    EXPECT_EQ(
        run(R"({"result": 4, "key": 3, "asc": 17, "ascq": 1})", ORV_GET_DISK_SELF_TEST_RESULTS), 1);
    EXPECT_EQ(result.senseKey, 3);
    EXPECT_EQ(result.asc, 17);
    EXPECT_EQ(result.ascq, 1);
    EXPECT_EQ(run(R"({"supported": false})", ORV_GET_DISK_SELF_TEST_RESULTS), 31);
    EXPECT_EQ(result.senseKey, 5);
    EXPECT_EQ(result.asc, 0x24);
}

TEST_F(DiskSelfTest, RefusalsSendNothingAndClearTheRecord) {
    // An unknown operation clears the record and sends nothing.
    EXPECT_EQ(run("{}", 7), 7);
    EXPECT_EQ(result.state, 0u);
    EXPECT_EQ(result.progress, 0u);
    EXPECT_TRUE(cdbs().empty());
    // A read-only open may not start a self-test.
    EXPECT_EQ(run("{}", ORV_EXECUTE_SHORT_DISK_SELF_TEST, ORV_ACC_READ_ONLY), 122);
    EXPECT_TRUE(cdbs().empty());
    // The argument checks below use a plain disk and operation 2, so a failure can come only from
    // the argument named in each call.
    ORVAPI_CONTEXT& c = openAdapter(R"("disks": [{"bus": 0, "target": 0}])", ORV_ACC_READ_WRITE);
    ORV_DEVICE_ID dev{};
    EXPECT_EQ(OrvOnlineDiskDiagnostic(c.handle, nullptr, 2, &result), 7);
    EXPECT_EQ(OrvOnlineDiskDiagnostic(c.handle, &dev, 2, nullptr), 7);
    // Setting the paused flag on the context alone makes an otherwise valid call return 129.
    c.paused = 1;
    EXPECT_EQ(OrvOnlineDiskDiagnostic(c.handle, &dev, 2, &result), 129);
}

}  // namespace
