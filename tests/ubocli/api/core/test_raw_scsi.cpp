/*
 * Tests faux_SendScsiCommand, the raw SCSI path, against an emulated adapter with three disks: one
 * ready, one that answers with NOT READY sense, and one whose firmware status makes commands fail.
 * SetUp opens the adapter once and keeps its channel's descriptor. send builds the device id and
 * writes the moved length, sense length and SRB status into fixture fields the tests read. The
 * emulator's recorded requests are read back to check the record layout the driver receives.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/ubocli/api/core/adapter_fixture.h"
#include "ubocli/os/raw_scsi.h"
#include "ubocli/os/wire/orv_driver.h"

namespace {

using namespace ubo;

class RawScsiTest : public ubotest::AdapterTest {
  protected:
    void SetUp() override {
        AdapterTest::SetUp();
        load(R"({"ubo": {"adapters": [{"host": 0, "disks": [
            {"bus": 0, "target": 0, "lun": 0},
            {"bus": 0, "target": 1, "lun": 0, "not_ready": [2, 4]},
            {"bus": 1, "target": 2, "lun": 0, "firmware_status": 3}]}]}})");
        fd = open().channel->fd;
    }
    ORV_STATUS send(uint8_t target, const uint8_t* cdb, uint32_t cdbLength, uint32_t direction,
                    void* data, uint32_t length, uint8_t* sense = nullptr, uint32_t senseSize = 0) {
        // Target 2 is the only disk on bus 1, so the bus can be derived from the target.
        ORV_DEVICE_ID dev{0, static_cast<uint8_t>(target == 2 ? 1 : 0), target, 0, 0, 0};
        return faux_SendScsiCommand(fd, dev, cdbLength, cdb, &moved, data, length, direction,
                                    sense != nullptr, &senseLength, sense, senseSize, &srbStatus);
    }
    int fd = -1;
    // Start at 99, so a test can tell whether the call wrote each value or left it alone.
    uint32_t moved = 99, senseLength = 99, srbStatus = 99;
};

TEST_F(RawScsiTest, RequestsAsTheDriverReceivesThem) {
    const uint8_t tur[6] = {0x00};
    uint64_t before = uboemu::requestCount();
    EXPECT_EQ(send(0, tur, 6, kScsiNoData, nullptr, 0), ORV_STS_OK);
    auto sent = since(before);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, ORVCTL_SEND_RAW_SRB);
    // A no-data command sends a 56-byte record with no scatter-gather entry. The data-in read
    // below adds one 8-byte entry, which makes 64.
    EXPECT_EQ(sent[0].record.size(), 56u);
    EXPECT_EQ(word(sent[0].record, 24), 56u);  // count
    EXPECT_EQ(word(sent[0].record, 52), 0u);   // no scatter-gather entry
    EXPECT_EQ(word(sent[0].record, 20), 0u);   // no direction
    EXPECT_EQ(srbStatus, 1u);

    const uint8_t read10[10] = {0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    uint8_t block[512];
    std::memset(block, 0xEE, sizeof block);
    before = uboemu::requestCount();
    EXPECT_EQ(send(0, read10, 10, kScsiDataIn, block, 512), ORV_STS_OK);
    sent = since(before);
    ASSERT_EQ(sent.size(), 1u);
    const auto& r = sent[0].record;
    EXPECT_EQ(r.size(), 64u);
    EXPECT_EQ(word(r, 24), 64u);
    EXPECT_EQ(word(r, 20), 0x40u);
    EXPECT_EQ(word(r, 32), 10u);
    EXPECT_EQ(r[36], 0x28);
    EXPECT_EQ(word(r, 52), 1u);
    EXPECT_EQ(word(r, 60), 512u);
    EXPECT_EQ(moved, 512u);
    // The emulated disk returns zeros. The 0xEE fill being overwritten shows the data came back
    // into the caller's buffer.
    EXPECT_EQ(block[0], 0);
}

// Each call breaks one rule: a 17-byte CDB, data-in with no buffer, data-in with a zero length, or
// a sense buffer of size 0. None of them reaches the driver, since the request count does not
// move.
TEST_F(RawScsiTest, BadParametersSendNothing) {
    uint8_t cdb[17] = {0x28};
    uint8_t data[8];
    uint8_t sense[18];
    uint64_t before = uboemu::requestCount();
    EXPECT_EQ(send(0, cdb, 17, kScsiNoData, nullptr, 0), ORV_STS_BAD_PARAMETER);
    EXPECT_EQ(send(0, cdb, 10, kScsiDataIn, nullptr, 8), ORV_STS_BAD_PARAMETER);
    EXPECT_EQ(send(0, cdb, 10, kScsiDataIn, data, 0), ORV_STS_BAD_PARAMETER);
    EXPECT_EQ(send(0, cdb, 6, kScsiNoData, nullptr, 0, sense, 0), ORV_STS_BAD_PARAMETER);
    EXPECT_EQ(uboemu::requestCount(), before);
}

TEST_F(RawScsiTest, SenseIsClippedToTheCallersBufferAndAFirmwareStatusGivesSix) {
    const uint8_t tur[6] = {0x00};
    uint8_t sense[18] = {};
    EXPECT_EQ(send(1, tur, 6, kScsiNoData, nullptr, 0, sense, sizeof sense), ORV_STS_OK);
    EXPECT_EQ(senseLength, 18u);  // the drive gave 24
    EXPECT_EQ(sense[2], 2);       // NOT READY
    EXPECT_EQ(sense[12], 4);
    // The 0x80 bit of the SRB status is set on this command that returned sense data.
    EXPECT_EQ(srbStatus & 0x80, 0x80u);
    uint8_t big[64] = {};
    EXPECT_EQ(send(1, tur, 6, kScsiNoData, nullptr, 0, big, sizeof big), ORV_STS_OK);
    EXPECT_EQ(senseLength, 24u);

    moved = senseLength = srbStatus = 99;
    // Target 2's firmware status turns into GENERAL_FAILURE. None of the three out values is
    // written; they all keep the 99 set just before.
    EXPECT_EQ(send(2, tur, 6, kScsiNoData, nullptr, 0, big, sizeof big), ORV_STS_GENERAL_FAILURE);
    EXPECT_EQ(moved, 99u);
    EXPECT_EQ(senseLength, 99u);
    EXPECT_EQ(srbStatus, 99u);
}

}  // namespace
