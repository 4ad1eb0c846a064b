// The devices of a Drovan adapter through the back end's entries: channel,
// SMART, storage-device and partition records, the disk checks, the write
// cache and SCSI pass-through.
#include <gtest/gtest.h>

#include "tests/ubocli/api/drovan/drovan_fixture.h"
#include "ubocli/api/drovan/drovan_internal.h"

namespace {

using namespace ubo;
using ubotest::array;
using ubotest::drovanScenario;
using ubotest::sataChannel;

class DrovanDevices : public ubotest::DrovanApiTest {
  protected:
    static ORV_DEVICE_ID device(uint8_t bus, uint8_t target, uint8_t lun = 0) {
        ORV_DEVICE_ID d{};
        d.bus = bus;
        d.target = target;
        d.lun = lun;
        return d;
    }
};

// Two SATA ports still give one channel record; channel index 1 on this one-channel adapter
// returns 36.
TEST_F(DrovanDevices, ASataAdapterReportsOneChannelWithItsPorts) {
    openWith(drovanScenario("[" + sataChannel(2) + "]"));
    uint8_t r[84] = {};
    uint32_t count = 0;
    ASSERT_EQ(Drovan_EnumChannels(h(), 0, &count, r), ORV_STS_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(get32(r, 4), 7u);
    EXPECT_EQ(get32(r, 8), 15u);
    EXPECT_EQ(get32(r, 12), 11u);
    EXPECT_EQ(get32(r, 36), 4u);
    EXPECT_EQ(Drovan_EnumChannels(h(), 1, &count, r), 36u);
}

// The second channel, bus 1, holds only a drive with target 0.
TEST_F(DrovanDevices, TheWalksStayOnTheCursorsBus) {
    const std::string second =
        R"({"type": "sata", "ports": 2, "devices": [{"id": 0, "capacity": 100000}]})";
    openWith(drovanScenario("[" + sataChannel(2) + ", " + second + "]"));
    uint8_t smart[76];
    // With step 1 and no cursor the walk starts at bus 0, target 0; from that drive it moves to
    // target 1 on the same bus.
    ASSERT_EQ(Drovan_GetSmartDeviceInfo(h(), 1, nullptr, smart), ORV_STS_OK);
    EXPECT_EQ(smart[9], 0);
    EXPECT_EQ(get32(smart, 4), 2u);
    ORV_DEVICE_ID at = device(0, 0);
    ASSERT_EQ(Drovan_GetSmartDeviceInfo(h(), 1, &at, smart), ORV_STS_OK);
    EXPECT_EQ(smart[9], 1);
    at = device(0, 1);
    // From target 1 on bus 0 the step-1 walk returns 10 instead of crossing to the drive on bus 1,
    // so a walk never leaves the cursor's bus.
    EXPECT_EQ(Drovan_GetSmartDeviceInfo(h(), 1, &at, smart), 10u);
    at = device(0, 0, 1);
    // Step 0 is an exact lookup: a lun of 1 finds no drive (12), and no cursor at all returns 7.
    EXPECT_EQ(Drovan_GetSmartDeviceInfo(h(), 0, &at, smart), 12u);  // lun 1
    EXPECT_EQ(Drovan_GetSmartDeviceInfo(h(), 0, nullptr, smart), 7u);
    uint8_t sd[384];
    at = device(1, 0);
    // An exact lookup on bus 1 reports the bus in byte 4 and the 100000-block capacity; stepping
    // on from it returns 10, as that bus has no other drive.
    ASSERT_EQ(Drovan_GetStorageDeviceInfo(h(), 0, &at, sd), ORV_STS_OK);
    EXPECT_EQ(sd[4], 1);
    EXPECT_EQ(get32(sd, 16), 1u);
    EXPECT_EQ(get32(sd, 96), 512u);
    EXPECT_EQ(get32(sd, 116), 100000u);
    EXPECT_EQ(Drovan_GetStorageDeviceInfo(h(), 1, &at, sd), 10u);
}

// The first device of a parallel SCSI channel: its target 4 sits in byte 5, the channel speed 5 at
// offset 32, and offset 92 stays 0 because a cdrom carries no blocks.
TEST_F(DrovanDevices, ACdromIsARemovableDeviceWithoutBlockCounts) {
    openWith(drovanScenario(
        R"([{"type": "scsi", "speed": 5, "devices": [{"id": 4, "type": "cdrom", "vendor": "ACME"}]}])"));
    uint8_t sd[384];
    ASSERT_EQ(Drovan_GetStorageDeviceInfo(h(), 1, nullptr, sd), ORV_STS_OK);
    EXPECT_EQ(sd[5], 4);
    EXPECT_EQ(get32(sd, 32), 5u);
    EXPECT_EQ(get32(sd, 12), 2u);
    EXPECT_EQ(get32(sd, 40), 1u);
    EXPECT_EQ(get32(sd, 92), 0u);
    EXPECT_EQ(get32(sd, 0), 0u);    // a SCSI channel's device kind
    EXPECT_NE(get32(sd, 104), 0u);  // a parallel SCSI bus kind
    EXPECT_NE(get32(sd, 104), 11u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sd + 44), 4), "ACME");
}

TEST_F(DrovanDevices, PartitionsNameTheirContainerAndSizeFromItsDataSpace) {
    openWith(drovanScenario(
        "[" + sataChannel(5) + "]",
        "[" + array("raid0", 33, {0, 1, 2}) +
            R"(, {"raid": "raid1", "unique_id": 44, "members": [{"channel": 0, "id": 3, "blocks": 50000, "state": "failed"}, {"channel": 0, "id": 4, "blocks": 50000}]}])"));
    uint8_t r[72];
    // A zeroed cursor; each record's first 28 bytes serve as the cursor for the next call.
    uint8_t cursor[28] = {};
    // A three-member stripe of 150,000 blocks (73 MB of data space): each
    // member reports half of it, in whole megabytes.
    ASSERT_EQ(Drovan_GetPartitionInfo(h(), 0, cursor, r), ORV_STS_OK);
    EXPECT_EQ(get32(r, 28), 1u);
    EXPECT_EQ(get32(r, 32), 2u);
    EXPECT_EQ(get32(r, 36), 0u);
    EXPECT_EQ(get32(r, 40), 33u);
    EXPECT_EQ(get64(r, 12), 65536u);
    // 150,000 blocks of 512 bytes are 76,800,000 bytes, 73 MiB once truncated, and half of 73 is
    // 36 in integer arithmetic.
    EXPECT_EQ(get64(r, 20), 36u * 1048576);
    // The walk moves on by drive; a failed drive is dead and names no container.
    std::memcpy(cursor, r, 28);
    std::vector<uint32_t> usages;
    while (Drovan_GetPartitionInfo(h(), 1, cursor, r) == ORV_STS_OK) {
        usages.push_back(get32(r, 28));
        std::memcpy(cursor, r, 28);
    }
    // The four drives after the first: stripe members 1 and 2 (1, 1), the failed mirror member
    // (4), then the healthy one (1).
    EXPECT_EQ(usages, (std::vector<uint32_t>{1, 1, 4, 1}));
    // Once the last drive is passed the walk returns 13.
    EXPECT_EQ(Drovan_GetPartitionInfo(h(), 1, cursor, r), 13u);
    // As with SMART records, an exact lookup without a cursor returns 7.
    EXPECT_EQ(Drovan_GetPartitionInfo(h(), 0, nullptr, r), 7u);
}

TEST_F(DrovanDevices, DiskChecksAndTheWriteCache) {
    openWith(drovanScenario("[" + sataChannel(4) + "]",
                            "[" + array("raid1", 11, {0, 1}) +
                                R"(, {"raid": "spare", "members": [{"channel": 0, "id": 3}]}])"));
    ORV_DEVICE_ID member = device(0, 0), spare = device(0, 3), free = device(0, 2),
                  none = device(0, 9);
    // Initialising succeeds on the spare and the free drive, is refused (31) on a mirror member
    // and fails with 149 for an absent target.
    EXPECT_EQ(Drovan_InitStorageDevice(h(), &spare), ORV_STS_OK);
    EXPECT_EQ(Drovan_InitStorageDevice(h(), &free), ORV_STS_OK);
    EXPECT_EQ(Drovan_InitStorageDevice(h(), &member), 31u);
    EXPECT_EQ(Drovan_InitStorageDevice(h(), &none), 149u);
    uint32_t used = 9;
    // Two-byte addresses, bus then target; bus 1 does not exist on this one-channel adapter.
    const uint8_t memberAddr[2] = {0, 0}, freeAddr[2] = {0, 2}, noAddr[2] = {1, 0};
    // The mirror member counts one container partition and the free drive none.
    EXPECT_EQ(Drovan_FindNumberOfCtrPartitionsOnDisk(h(), memberAddr, &used), ORV_STS_OK);
    EXPECT_EQ(used, 1u);
    EXPECT_EQ(Drovan_FindNumberOfCtrPartitionsOnDisk(h(), freeAddr, &used), ORV_STS_OK);
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(Drovan_FindNumberOfCtrPartitionsOnDisk(h(), noAddr, &used), 12u);
    // Operation 7 is refused (31) even on the free drive; operation 8 is accepted there and
    // returns 12 for an absent target.
    const uint32_t on[3] = {0, 0, 1};
    EXPECT_EQ(Drovan_StorageDevice(h(), &free, 7, on), 31u);
    EXPECT_EQ(Drovan_StorageDevice(h(), &none, 8, on), 12u);
    EXPECT_EQ(Drovan_StorageDevice(h(), &free, 8, on), ORV_STS_OK);
    uint16_t pci[4] = {};
    ASSERT_EQ(Drovan_GetPCIIds(h(), pci), ORV_STS_OK);
    EXPECT_EQ(pci[0], 0x1DB7);
    EXPECT_EQ(pci[3], 0x0121);
}

TEST_F(DrovanDevices, PassThroughReadsInquiryDataAndRefusesWhatItCannotSend) {
    openWith(drovanScenario(
        R"([{"type": "sata", "ports": 1, "devices": [{"id": 0, "capacity": 100000, "vendor": "ACME", "model": "DISK A"}]}])"));
    ORV_DEVICE_ID d = device(0, 0);
    // A standard 6-byte INQUIRY: opcode 0x12 with an allocation length of 36 in byte 4; standard
    // inquiry data places the vendor at bytes 8 to 15.
    const uint8_t inquiry[6] = {0x12, 0, 0, 0, 36, 0};
    uint8_t data[64] = {}, sense[32] = {};
    uint32_t got = 0, senseGot = 0, status = 0;
    ASSERT_EQ(Drovan_SendScsiCommand(h(), &d, 6, inquiry, &got, data, 36, 1, 1, &senseGot, sense,
                                     sizeof sense, &status),
              ORV_STS_OK);
    EXPECT_EQ(got, 36u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data + 8), 4), "ACME");
    EXPECT_EQ(status, 1u);
    // The same command with 3 instead of 1 after the length is refused with 6, as is a 16-byte
    // CDB.
    EXPECT_EQ(Drovan_SendScsiCommand(h(), &d, 6, inquiry, &got, data, 36, 3, 0, nullptr, nullptr, 0,
                                     &status),
              6u);
    const uint8_t longCdb[16] = {0x12};
    EXPECT_EQ(Drovan_SendScsiCommand(h(), &d, 16, longCdb, &got, data, 36, 1, 0, nullptr, nullptr,
                                     0, &status),
              6u);
    ORV_DEVICE_ID none = device(0, 7);
    // An absent target returns 12.
    EXPECT_EQ(Drovan_SendScsiCommand(h(), &none, 6, inquiry, &got, data, 36, 1, 0, nullptr, nullptr,
                                     0, &status),
              12u);
}

}  // namespace
