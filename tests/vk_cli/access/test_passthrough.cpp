/*
 * Tests the passthrough calls that carry ATA, SCSI and raw firmware commands to a drive or a
 * controller. It covers the rules for timeout codes and ATA transfer lengths, the bytes of the
 * command each call builds, the checks that refuse a call before any ioctl, and the registers,
 * status and sense bytes that come back. The UnitRig in the Passthrough fixture records the last
 * region sent, its length and whether it carried data, and counts the ioctls on its seam. cmd()
 * points 128 bytes into that region, where the command block sits.
 */
#include <gtest/gtest.h>

#include "tests/vk_cli/support/fake_firmware_units.h"
#include "vk_cli/access/api/passthrough.h"
#include "vk_cli/access/errors/error_record.h"

using namespace vk;
using vktest::rd16;

namespace {

// Kind drive, controller 0, the given port. Tests overwrite b[0] to turn the same bytes into a
// unit or a controller handle.
ApiHandle passthroughDriveOn(uint8_t port) {
    ApiHandle h = ApiHandle::blank();
    h.b[0] = kHandleDrive, h.b[1] = 0, h.b[2] = port;
    return h;
}

// The registers are passed by address so that the call can write the returned values back into
// them. The defaults, count 1 and command 0x20, ask for 512 bytes, and every send targets port 3.
struct Ata {
    uint16_t features = 0, count = 1, low = 0, mid = 0, high = 0;
    uint8_t device = 0, command = 0x20;
    int32_t send(int32_t protocol, int32_t word, void* data, uint32_t size, int32_t timeout) {
        return api_send_ata_passthrough_timeout(passthroughDriveOn(3), protocol, word, &features,
                                                &count, &low, &mid, &high, &device, &command, data,
                                                size, timeout);
    }
};

struct Passthrough : ::testing::Test {
    vktest::UnitRig rig;
    const uint8_t* cmd() const { return rig.fw.lastRegion.data() + 128; }
};

}  // namespace

// Below 10 s the code is 0. From there it is seconds divided by 10, so 25 gives 2 and 149 gives
// 14, and it is capped at 15 from 150 on.
TEST(PassthroughRules, TimeoutCodes) {
    struct Case {
        int64_t seconds;
        uint8_t code;
    } cases[] = {{-5, 0}, {0, 0}, {9, 0}, {10, 1}, {25, 2}, {149, 14}, {150, 15}, {200, 15}};
    for (const Case& c : cases) EXPECT_EQ(c.code, passthrough_timeout_code(c.seconds)) << c.seconds;
}

// For 0x20 the length is count times 512, and a count of 0 gives 256 sectors (0x20000). For 0x92,
// only the low bytes of low and count are used: 0x01 and 0x10 make 0x0110 sectors, which is 139264
// bytes, whether count is 0x10 or 0x110.
TEST(PassthroughRules, AtaDataLength) {
    struct Case {
        uint8_t command;
        uint16_t count, low;
        uint32_t length;
    } cases[] = {{0x20, 1, 0, 512},          {0x20, 0, 0, 0x20000},
                 {0x92, 0x10, 0x01, 139264}, {0x92, 0x110, 0x301, 139264},
                 {0x92, 0, 0, 0x20000},      {0x25, 256, 0, 131072}};
    for (const Case& c : cases)
        EXPECT_EQ(c.length, ata_data_length(c.command, c.count, c.low)) << int(c.command);
}

// Byte 5 holds the timeout code in its high half and the protocol in its low half: 25 s is code 2
// and protocol 1, giving 0x21. The second command gives 0x03 the same way.
TEST_F(Passthrough, AtaCommandLayout) {
    Ata a;
    a.features = 0x1234, a.low = 0x55, a.mid = 0x66, a.high = 0x77, a.device = 0xE0;
    uint8_t data[512];
    ASSERT_EQ(0, a.send(1, 13, data, sizeof data, 25));
    EXPECT_EQ(0xB1, cmd()[0]);
    EXPECT_EQ(5 + 2, cmd()[1]);  // i686 host: two words per SG entry
    EXPECT_EQ(0xFF, cmd()[2]);
    EXPECT_EQ(3, cmd()[3]);
    EXPECT_EQ(0x21, cmd()[5]);
    EXPECT_EQ(13u, rd16(cmd() + 6));
    EXPECT_EQ(0x1234u, rd16(cmd() + 8));
    EXPECT_EQ(1u, rd16(cmd() + 10));
    EXPECT_EQ(0xE0, cmd()[18]);
    EXPECT_EQ(0x20, cmd()[19]);
    EXPECT_EQ(512u, rig.fw.lastLength);

    Ata none;
    none.count = 0;
    ASSERT_EQ(0, none.send(3, 13, nullptr, 0, 0));
    EXPECT_EQ(0x11, cmd()[0]);
    EXPECT_EQ(5, cmd()[1]);
    EXPECT_EQ(8u, rd16(cmd() + 6));
    EXPECT_EQ(0x03, cmd()[5]);
    // The length follows from count 0, which is 0x20000 bytes, even though no buffer is passed.
    EXPECT_EQ(0x20000u, rig.fw.lastLength);
    EXPECT_FALSE(rig.fw.lastHadData);
}

// A buffer shorter than the computed length is refused with code 122 and no ioctl. Count 0 asks
// for 0x20000 bytes, which is more than 512, and 139263 is one byte short.
TEST_F(Passthrough, AtaTransferLargerThanTheBufferIsRefused) {
    struct Case {
        uint8_t command;
        uint16_t count, low;
        uint32_t size;
        int32_t rc;
    } cases[] = {{0x20, 1, 0, 512, 0},
                 {0x20, 2, 0, 512, -1},
                 {0x20, 0, 0, 512, -1},
                 {0x92, 0x10, 1, 139264, 0},
                 {0x92, 0x10, 1, 139263, -1}};
    for (const Case& c : cases) {
        std::vector<uint8_t> buf(c.size);
        Ata a;
        a.command = c.command, a.count = c.count, a.low = c.low;
        rig.seam.ioctls = 0;
        EXPECT_EQ(c.rc, a.send(0, 13, buf.data(), c.size, 0)) << c.count << " " << c.size;
        EXPECT_EQ(c.rc == 0 ? 1 : 0, rig.seam.ioctls);
        if (c.rc != 0) {
            EXPECT_EQ(122, err_get_api_code());
        }
    }
}

TEST_F(Passthrough, AtaRegistersComeBack) {
    // features, count, low, mid and high come from the five byte pairs in that order, so high is
    // the fifth pair, 5. device and command are the last two bytes.
    rig.fw.ataRegisters = {0x01, 0, 0x02, 0, 0x03, 0, 0x04, 0, 0x05, 0, 0x40, 0x50};
    Ata a;
    ASSERT_EQ(0, a.send(0, 8, nullptr, 0, 0));
    EXPECT_EQ(1, a.features);
    EXPECT_EQ(2, a.count);
    EXPECT_EQ(5, a.high);
    EXPECT_EQ(0x40, a.device);
    EXPECT_EQ(0x50, a.command);
}

// Each case breaks one rule: a direction outside the accepted ones, a length of 0 or 257, a
// missing buffer, or a data length of 0. All are refused with code 122 before any ioctl.
TEST_F(Passthrough, ScsiArgumentsAreChecked) {
    uint8_t cdb[260] = {0x12};
    uint8_t buf[64], status = 0;
    struct Case {
        int32_t direction, length;
        bool withData;
        int32_t dataLength;
    } cases[] = {{0x84, 6, true, 64},   {0x7F, 6, true, 64},  {0x81, 0, true, 64},
                 {0x81, 257, true, 64}, {0x81, 6, false, 64}, {0x82, 6, true, 0}};
    for (const Case& c : cases) {
        rig.seam.ioctls = 0;
        EXPECT_EQ(-1, api_send_scsi_passthrough(passthroughDriveOn(1), 0, c.direction, cdb,
                                                c.length, &status, nullptr, 0,
                                                c.withData ? buf : nullptr, c.dataLength, 0))
            << c.direction;
        EXPECT_EQ(122, err_get_api_code());
        EXPECT_EQ(0, rig.seam.ioctls);
    }
    // No data phase needs no buffer.
    ASSERT_EQ(0, api_send_scsi_passthrough(passthroughDriveOn(1), 0, 0x80, cdb, 6, &status, nullptr,
                                           0, nullptr, 0, 30));
    EXPECT_EQ(0x11, cmd()[0]);
    EXPECT_EQ(0x43, cmd()[1]);
    // A 30 s timeout is code 3, with protocol 0.
    EXPECT_EQ(0x30, cmd()[5]);
    EXPECT_EQ(0x80, cmd()[6]);
    EXPECT_EQ(0x40, cmd()[10]);
    EXPECT_EQ(0x12, cmd()[12]);
}

// The call fails and status carries 2. Only 18 of the 22 sense bytes reach the 32-byte buffer.
TEST_F(Passthrough, ScsiFailureFillsStatusAndSense) {
    rig.fw.scsiStatus = 2;
    rig.fw.sense.assign(22, 0);
    for (int i = 0; i < 22; ++i) rig.fw.sense[i] = uint8_t(0x70 + i);
    uint8_t cdb[10] = {0x28};
    uint8_t buf[512], status = 0, sense[32];
    std::memset(sense, 0xEE, sizeof sense);
    EXPECT_EQ(-1, api_send_scsi_passthrough(passthroughDriveOn(1), 0, 0x81, cdb, 10, &status, sense,
                                            32, buf, 512, 0));
    EXPECT_EQ(2, status);
    EXPECT_EQ(0x70, sense[0]);
    EXPECT_EQ(0x70 + 17, sense[17]);
    EXPECT_EQ(0xEE, sense[18]);  // at most 18 sense bytes
    EXPECT_EQ(0xF1, cmd()[0]);
    EXPECT_EQ(0x43 + 2, cmd()[1]);
}

// Family 4 is set and os_mgr_reinit is called, so the calls that follow run against family 4.
TEST_F(Passthrough, ScsiHandleKindAndFamily) {
    uint8_t cdb[6] = {0x00}, status;
    ApiHandle unit = passthroughDriveOn(1);
    unit.b[0] = kHandleUnit;
    rig.fw.set32(0x402, 14, 4);  // family 4 does not serve it...
    os_mgr_reinit();
    EXPECT_EQ(-1,
              api_send_scsi_passthrough(unit, 0, 0x80, cdb, 6, &status, nullptr, 0, nullptr, 0, 0));
    EXPECT_EQ(10, err_get_api_code());  // ...but the kind is refused first
    EXPECT_EQ(-1, api_send_scsi_passthrough(passthroughDriveOn(1), 0, 0x80, cdb, 6, &status,
                                            nullptr, 0, nullptr, 0, 0));
    EXPECT_EQ(2, err_get_api_code());
}

// The caller's region goes out unchanged. The reply places the value at 0x402, 11 (36) at data[8].
TEST_F(Passthrough, FirmwareCommandGoesOutAsBuilt) {
    uint8_t region[1024] = {};
    region[128] = 0x52;  // a GET_PARAM the caller built itself
    region[129] = 4;
    uint8_t data[12] = {0x02, 0x84, 11, 0, 4, 0};
    rig.fw.set32(0x402, 11, 36);
    ApiHandle ctl = passthroughDriveOn(0);
    ctl.b[0] = kHandleController;
    ASSERT_EQ(0, api_send_firmware_command(ctl, 0, region, data, sizeof data));
    EXPECT_EQ(36, data[8]);
    rig.fw.set32(0x402, 14, 4);
    os_mgr_reinit();
    EXPECT_EQ(-1, api_send_firmware_command(ctl, 0, region, data, sizeof data));
    EXPECT_EQ(2, err_get_api_code());
}
