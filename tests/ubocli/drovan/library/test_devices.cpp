/*
 * Tests the device objects under a channel: hard drives, CD-ROM drives and tape drives. Scenario
 * tests load devices onto one channel, rebuild, and check the states taken from sector zero and
 * the configuration, the inquiry texts and the requests sent to a given drive. Static tests fix
 * the rate, speed-code and partition rules. Further tests drive setState and setWriteCache and
 * check the request each one sends and which requested values are refused.
 */
#include <climits>

#include "tests/ubocli/drovan/library/library_fixture.h"

namespace drovanlib {
namespace {

// Wraps a device list in a single SATA channel.
std::string sata(const std::string& devices) {
    return R"([{"type": "sata", "devices": [)" + devices + "]}]";
}

TEST_F(LibraryTest, HardDriveStatesFromSectorZeroAndConfiguration) {
    // Partition entry used / empty table with 55 AA / configured single with
    // a partition / not ready (no sector read).
    const std::string mbrEmpty =
        std::string(1020, '0') + "55aa";  // 510 zero bytes, then the signature
    // Drive 3 holds a partition but is not ready; its sector 0 is never read, so it comes out
    // free.
    load(adapterScenario(sata(R"({"id": 0, "capacity": 1000, "mbr": true},
                {"id": 1, "capacity": 1000, "sector0": ")" +
                              mbrEmpty + R"("},
                {"id": 2, "capacity": 1000, "mbr": true},
                {"id": 3, "capacity": 1000, "mbr": true, "not_ready": [2, 4]})"),
                         R"([{"raid": "single", "members": [{"channel": 0, "id": 2}]}])"));
    rebuild();
    // A used partition entry makes drive 0 free with a partition. The empty table with only the
    // signature leaves drive 1 plain free.
    EXPECT_EQ(drive(0, 0)->getState(), QuonHardDrive::kFreeWithPartition);
    EXPECT_TRUE(drive(0, 0)->getOSPartition());
    EXPECT_EQ(drive(0, 1)->getState(), QuonHardDrive::kFree);
    EXPECT_FALSE(drive(0, 1)->getOSPartition());
    EXPECT_TRUE(drive(0, 2)->isConfiguredSingle());
    EXPECT_EQ(drive(0, 2)->getState(), QuonHardDrive::kOnline);
    EXPECT_EQ(drive(0, 3)->getState(), QuonHardDrive::kFree);
}

TEST_F(LibraryTest, HardDriveTextsAndCommands) {
    load(adapterScenario(sata(
        R"({"id": 0, "capacity": 1000, "vendor": "IBM-ESXS", "model": "ABCDEFGHIJKLMNOP",
             "serial": "SN123456", "fru": "FRU-12345678", "lun": 2},
           {"id": 1, "capacity": 1000, "vendor": "ibm"},
           {"id": 2, "capacity": 1000, "pfa": true, "cache_off": true, "pfa_supported": false})")));
    rebuild();
    QuonHardDrive* ibm = drive(0, 0);
    ASSERT_NE(ibm, nullptr);
    EXPECT_STREQ(ibm->getVendor(), "IBM-ESXS");
    // The 16-character model keeps only its first 14 characters.
    EXPECT_STREQ(ibm->getModel(), "ABCDEFGHIJKLMN");
    EXPECT_STREQ(ibm->getSerialNumber(), "SN123456");
    EXPECT_STREQ(ibm->getFruNumber(), "FRU-12345678");
    // Drive 1 gives no serial number, and it reports "none".
    EXPECT_STREQ(drive(0, 1)->getSerialNumber(), "none");
    EXPECT_TRUE(drive(0, 2)->getPfaError());
    EXPECT_FALSE(drive(0, 2)->getPfaSupported());
    // cache_off gives write-cache state 0; a drive without it reports 1.
    EXPECT_EQ(drive(0, 2)->getWriteCacheEnable(), 0);
    EXPECT_EQ(drive(0, 1)->getWriteCacheEnable(), 1);
    // The commands of the IBM drive: INQUIRY 36 with its LUN, TEST UNIT
    // READY, READ of block 0, INQUIRY 164.
    std::vector<std::pair<uint8_t, uint8_t>> toDrive0;
    for (const Bytes& b : sent())
        if (b[4] == 4 && b[8 + 2] == 0x10 && b[8 + 3] == 0) toDrive0.push_back({opcode(b), b[64]});
    const std::vector<std::pair<uint8_t, uint8_t>> expected = {
        {0x12, 36}, {0x00, 0}, {0x28, 0}, {0x12, 164}};
    // Later reads of the drive (metadata) come after these four.
    ASSERT_GE(toDrive0.size(), 4u);
    // Only the first four are compared, so later metadata reads cannot break the test.
    EXPECT_EQ(std::vector(toDrive0.begin(), toDrive0.begin() + 4), expected);
}

TEST_F(LibraryTest, DeviceWhoseInquiryFailsIsLeftOut) {
    // Opcode 18 is 0x12, the INQUIRY. skip 1 lets the first INQUIRY pass, and count 1 fails only
    // the next one, which is drive 0's.
    load(adapterScenario(sata(R"({"id": 0, "capacity": 1000}, {"id": 1, "capacity": 1000})"), "[]",
                         R"(, "faults": [{"type": "status", "status": 2, "key": 5, "asc": 37,
                                          "opcode": 18, "skip": 1, "count": 1}])"));
    rebuild();
    EXPECT_EQ(drive(0, 0), nullptr);  // the adapter's own INQUIRY is skipped
    EXPECT_NE(drive(0, 1), nullptr);
}

TEST_F(LibraryTest, CdromAndTapeDrives) {
    load(adapterScenario(R"([{"type": "scsi", "devices": [
        {"id": 261, "type": "cdrom", "vendor": "IBM", "model": "CD-ROM DRIVE XY"},
        {"id": 4, "type": "tape", "vendor": "IBM", "lun": 3, "serial": "TAPE0001",
         "fru": "FRU000000001", "max_rate": 1600, "rate": 800, "width": 16},
        {"id": 5, "type": "tape", "vendor": "ibm"}]}])"));
    rebuild();
    auto cds = all<QuonCDROMDrive>("QuonCDROMDrive");
    ASSERT_EQ(cds.size(), 1u);
    // Id 261 is 0x105, so the path keeps only its low byte, 5.
    EXPECT_EQ(cds[0]->getDeviceID(), 261);
    EXPECT_EQ(cds[0]->getPath().path[3], 5);  // the target's low byte
    EXPECT_STREQ(cds[0]->getSerialNumber(), "none");
    EXPECT_STREQ(cds[0]->getFruNumber(), "none");
    EXPECT_EQ(cds[0]->getState(), 3);
    EXPECT_STREQ(cds[0]->getElementName(), "CDROMDrive");
    auto tapes = all<QuonTapeDrive>("QuonTapeDrive");
    ASSERT_EQ(tapes.size(), 2u);
    EXPECT_STREQ(tapes[0]->getSerialNumber(), "TAPE0001");
    EXPECT_STREQ(tapes[0]->getFruNumber(), "FRU000000001");
    // Max rate 1600 at width 16 gives 320, and speedCode(320, 0) below is 7.
    EXPECT_EQ(tapes[0]->getMaxRate(), 320);
    EXPECT_EQ(tapes[0]->getMaxSpeed(), 7);
    // Rate 800 at width 16 gives 160, and speedCode(160, 0) is 6.
    EXPECT_EQ(tapes[0]->getNegotiatedSpeed(), 6);
    EXPECT_STREQ(tapes[1]->getSerialNumber(), "none");
    // The IBM tape's identity INQUIRY goes to logical unit 0.
    int identity = 0;
    for (const Bytes& b : sent())
        if (opcode(b) == 0x12 && b[64] == 164) {
            ++identity;
            EXPECT_EQ(b[61] >> 5, 0);
        }
    // Only the first tape, with vendor IBM, gets the identity INQUIRY of length 164. The tape with
    // vendor "ibm" gets none.
    EXPECT_EQ(identity, 1);
}

TEST(HardDriveRules, RatesSpeedsPartitionsAndCoercion) {
    EXPECT_EQ(QuonHardDrive::rateToMBps(1600, 16), 320);
    EXPECT_EQ(QuonHardDrive::rateToMBps(1600, 8), 160);
    EXPECT_EQ(QuonHardDrive::rateToMBps(1505, 32), 150);
    struct Speed {
        int mbps, type, code;
    } speeds[] = {{320, 0, 7},       {160, 0, 6},       {5, 0, 1},
                  {150, 1, 300},     {600, 1, 302},     {300, 4, 401},
                  {330, 1, INT_MAX}, {320, 1, INT_MAX}, {150, 2, INT_MAX}};
    // Type 0 maps to codes 7, 6 and 1, type 1 to 300 and 302, and type 4 to 401. Any rate with no
    // code for its type gives INT_MAX.
    for (const Speed& s : speeds) EXPECT_EQ(QuonHardDrive::speedCode(s.mbps, s.type), s.code);
    uint8_t sector[512] = {};
    // Neither an all-zero sector nor the 55 AA signature alone counts as a partition.
    EXPECT_FALSE(QuonHardDrive::hasOSPartition(sector));
    sector[510] = 0x55;
    sector[511] = 0xAA;
    EXPECT_FALSE(QuonHardDrive::hasOSPartition(sector));
    // Byte 498 is the type byte of the fourth partition entry (446 + 3 × 16 + 4). A nonzero type,
    // together with the signature, counts as a partition.
    sector[498] = 0x07;
    EXPECT_TRUE(QuonHardDrive::hasOSPartition(sector));
    // Changing one signature byte turns the answer back to false.
    sector[511] = 0xAB;
    EXPECT_FALSE(QuonHardDrive::hasOSPartition(sector));
}

TEST_F(LibraryTest, SetStateTransitions) {
    load(adapterScenario(sata(R"({"id": 0, "capacity": 1000}, {"id": 1, "capacity": 1000},
                {"id": 2, "capacity": 1000}, {"id": 3, "capacity": 1000})"),
                         R"([{"raid": "raid1", "status": 2, "members": [{"channel": 0, "id": 0},
                {"channel": 0, "id": 1, "state": "failed"}]},
            {"raid": "single", "members": [{"channel": 0, "id": 2}]}])"));
    rebuild();
    QuonHardDrive *online = drive(0, 0), *failed = drive(0, 1), *single = drive(0, 2),
                  *free = drive(0, 3);
    ASSERT_EQ(failed->getState(), QuonHardDrive::kFailed);
    // Requested states 1, 3, -1 and 6 are refused with -1 before any transition is checked.
    for (int requested : {1, 3, -1, 6})
        EXPECT_EQ(online->setState(requested).GetReturnCode(), -1) << requested;
    // These transitions are accepted values that do not fit the drive's current state, and they
    // give -2.
    EXPECT_EQ(single->setState(2).GetReturnCode(), -2);
    EXPECT_EQ(failed->setState(2).GetReturnCode(), -2);
    EXPECT_EQ(online->setState(5).GetReturnCode(), -2);
    EXPECT_EQ(online->setState(0).GetReturnCode(), -2);
    EXPECT_EQ(online->setState(4).GetReturnCode(), -2);

    // A rebuild of the failed member goes to its configuration path.
    EXPECT_EQ(failed->setState(5).GetReturnCode(), 0);
    Bytes r = sent().back();
    EXPECT_EQ(opcode(r), 0xBB);
    // The rebuild is sent as opcode 0xBB with byte 61 set to 4, to the member's path under the
    // array rather than its physical path.
    EXPECT_EQ(r[61], 4);
    EXPECT_TRUE(sameBytes(DevicePath::fromBytes(r.data() + 4), DevicePath{0, 1, 0x20, 1}));
    // Failing a free drive goes to its physical path.
    EXPECT_EQ(free->setState(2).GetReturnCode(), 0);
    r = sent().back();
    EXPECT_EQ(opcode(r), 0xA1);
    EXPECT_TRUE(sameBytes(DevicePath::fromBytes(r.data() + 4), DevicePath{0, 1, 0x10, 3}));
    // The drive keeps its old state object until the tree is rebuilt.
    EXPECT_EQ(free->getState(), QuonHardDrive::kFree);  // the tree changes on the next read
}

TEST_F(LibraryTest, WriteCacheAndFirstSector) {
    load(adapterScenario(sata(R"({"id": 0, "capacity": 1000, "mbr": true})")));
    rebuild();
    QuonHardDrive* d = drive(0, 0);
    // Only the low byte counts: 0x100 disables.
    EXPECT_EQ(d->setWriteCache(0x100).GetReturnCode(), 0);
    // Byte 62 of the request carries the enable flag.
    EXPECT_EQ(sent().back()[62], 0);
    EXPECT_EQ(d->setWriteCache(1).GetReturnCode(), 0);
    EXPECT_EQ(sent().back()[62], 1);
    // Clearing sector 0 removes the partition, so after a rebuild the drive is plain free.
    EXPECT_EQ(d->clearFirstSector().GetReturnCode(), 0);
    rebuild();
    EXPECT_EQ(drive(0, 0)->getState(), QuonHardDrive::kFree);

    load(adapterScenario(sata(R"({"id": 0, "capacity": 1000})"), "[]",
                         R"(, "drive_write_cache": false)"));
    rebuild();
    const size_t before = sent().size();
    // With the controller's drive write cache off, the drive reports state 4. setWriteCache is
    // then refused with -1 before any request is sent.
    EXPECT_EQ(drive(0, 0)->getWriteCacheEnable(), 4);
    EXPECT_EQ(drive(0, 0)->setWriteCache(1).GetReturnCode(), -1);
    EXPECT_EQ(sent().size(), before);
}

}  // namespace
}  // namespace drovanlib
