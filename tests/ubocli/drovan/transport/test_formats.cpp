/*
 * Checks the transport layer's fixed-layout formats: device paths, configuration and function
 * pages, the metadata image and SCSI requests. Most tests write bytes at known offsets with the
 * wire helpers, wrap them in the matching view class and read them back. The metadata test instead
 * fills an object and checks where its fields land in the copied image. The path tests also cover
 * bounds: the 48-byte path array, forged counts, and output buffers too small for the whole hex
 * text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ubocli/drovan/transport/config_pages.h"
#include "ubocli/drovan/transport/device_path.h"
#include "ubocli/drovan/transport/metadata.h"
#include "ubocli/drovan/transport/scsi_request.h"
#include "ubocli/drovan/transport/wire.h"

using namespace ubo::drovan;

namespace {

TEST(DevicePath, HexTextOfTheUsedBytes) {
    const DevicePath p{0x0A, 0x00};
    struct Case {
        size_t size;
        const char* expected;
    } cases[] = {{128, "a0"}, {4, "a0"}, {3, "a"}, {2, ""}};
    for (const Case& c : cases) {
        char buf[128];
        EXPECT_STREQ(pathToHex(p, buf, c.size), c.expected) << c.size;
    }
    char buf[48];
    // Bytes print in hex without leading zeros, so 00 1F 02 gives 01f2.
    EXPECT_STREQ(pathToHex(DevicePath{0x00, 0x1F, 0x02}, buf, sizeof buf), "01f2");
    // A forged count reads no further than the 48 path bytes.
    DevicePath forged;
    forged.count = 500;
    std::memset(forged.path, 0xFF, sizeof forged.path);
    char big[200];
    // Reading stops at 48 bytes, each 0xFF printing as ff, so the text is 96 characters long.
    EXPECT_EQ(std::strlen(pathToHex(forged, big, sizeof big)), 96u);
}

TEST(DevicePath, AppendAndCompare) {
    const DevicePath a{1, 2}, b{3};
    // Appending copies b's bytes after a's: {1, 2} plus {3} gives count 3, with 3 at index 2.
    const DevicePath ab = appendPath(a, b);
    EXPECT_EQ(ab.count, 3);
    EXPECT_EQ(ab.path[2], 3);
    EXPECT_TRUE(samePath(ab, DevicePath{1, 2, 3}));
    DevicePath junk = DevicePath{1, 2, 3};
    // samePath also compares bytes past the count, so a stray byte at index 10 makes the paths
    // differ.
    junk.path[10] = 9;  // past the count
    EXPECT_FALSE(samePath(ab, junk));
    // A sum above 48 is refused: the empty path names nothing. Exactly 48
    // still fits.
    DevicePath full;
    full.count = 46;
    full.path[0] = 5;
    EXPECT_TRUE(samePath(appendPath(full, DevicePath{7, 8, 9}), DevicePath()));
    const DevicePath fits = appendPath(full, DevicePath{7, 8});
    EXPECT_EQ(fits.count, 48);
    EXPECT_EQ(fits.path[47], 8);
    DevicePath forged = DevicePath{1};
    forged.count = 500;
    EXPECT_TRUE(samePath(appendPath(a, forged), DevicePath()));
    uint8_t rec[52];
    // toBytes writes the count first and the path bytes from offset 4, so rec[6] holds the third
    // path byte. fromBytes reads the same layout back.
    ab.toBytes(rec);
    EXPECT_EQ(rec[0], 3);
    EXPECT_EQ(rec[6], 3);
    EXPECT_TRUE(samePath(DevicePath::fromBytes(rec), ab));
}

TEST(ConfigPages, ControllerAdapterAndDeviceEntries) {
    uint8_t e[kConfigEntrySize] = {};
    // The controller's unique ID is the 32-bit value at 56. Reserved end reads 8 from byte 67
    // while the word at 80 is 0, and 2048 once that word is set.
    wire::put32(e + 56, 0xCAFE);
    e[67] = 8;
    JovControllerConfigPage ctl(e);
    EXPECT_EQ(ctl.getUniqueId(), 0xCAFEu);
    EXPECT_EQ(ctl.getReservedEnd(), 8u);
    wire::put32(e + 80, 2048);
    EXPECT_EQ(ctl.getReservedEnd(), 2048u);

    uint8_t a[kConfigEntrySize] = {};
    // In the adapter entry the type is at 0 and the highest ID plus one comes from offset 88; 9
    // there means a highest ID of 8. Ports are at byte 81 and the PCI device at byte 79.
    wire::put16(a, kEntryAdapterPage);
    wire::put16(a + 86, 7);
    wire::put32(a + 88, 9);
    a[81] = 4;
    a[79] = 3;
    JovAdapterConfigPage ad(a);
    EXPECT_EQ(ad.getType(), kEntryAdapterPage);
    EXPECT_TRUE(ad.isSata());
    EXPECT_EQ(ad.getSataHighestIdPlusOne() - 1, 8u);
    EXPECT_EQ(ad.getSataPorts(), 4);
    EXPECT_EQ(ad.getPciDevice(), 3);

    uint8_t d[kConfigEntrySize] = {};
    const DevicePath rel{0x00, 0x1F, 0x02};
    rel.toBytes(d + 4);
    // kRaid10 in byte 60 reads back as kind 4. Status and sub-status are at 64 and 66, size at 84,
    // and channel and device ID at 90 and 92.
    d[60] = JovDeviceConfigPage::kRaid10;
    wire::put16(d + 64, 2);
    wire::put16(d + 66, 1);
    wire::put32(d + 84, 123456);
    wire::put16(d + 90, 1);
    wire::put16(d + 92, 5);
    JovDeviceConfigPage dev(d);
    EXPECT_TRUE(samePath(dev.getPath(), rel));
    EXPECT_EQ(dev.getKind(), 4);
    EXPECT_EQ(dev.getStatus(), 2);
    EXPECT_EQ(dev.getSubStatus(), 1);
    EXPECT_EQ(dev.getSize(), 123456u);
    EXPECT_EQ(dev.getChannel(), 1);
    EXPECT_EQ(dev.getDeviceId(), 5);
}

TEST(ConfigPages, DeviceDefinitionsAndFunctionPages) {
    uint8_t def[kDeviceDefSize] = {};
    // Target and LUN are at 0 and 2, capacity at 4, type at 8 and the negotiated rate at 16. Flag
    // bytes 10, 21 and 22 feed the boolean getters.
    wire::put16(def, 0x105);
    wire::put16(def + 2, 1);
    wire::put32(def + 4, 1000000);
    wire::put16(def + 8, 8);
    def[10] = 0x04;
    wire::put32(def + 12, 3200);
    wire::put32(def + 16, 1600);
    def[21] = 1;
    def[22] = 0x05;
    JovSCSIDeviceDef d(def);
    EXPECT_EQ(d.getTarget(), 0x105);
    EXPECT_EQ(d.getLun(), 1);
    EXPECT_EQ(d.getCapacity(), 1000000u);
    EXPECT_EQ(d.getDeviceType(), 8);
    EXPECT_TRUE(d.pfaSupported());
    EXPECT_EQ(d.getNegotiatedRate(), 1600u);
    EXPECT_TRUE(d.configuredSingle());
    EXPECT_FALSE(d.pfaReported());
    EXPECT_TRUE(d.writeCacheOff());

    uint8_t fp[kPageDataSize] = {};
    fp[0] = 2;
    wire::put32(fp + 4, 1000);
    wire::put32(fp + 8, 250);
    const uint16_t entries[] = {0, 0, 1, 1};
    // Member entries are 16-bit values from offset 20, one per member.
    for (int i = 0; i < 4; ++i) wire::put16(fp + 20 + 2 * i, entries[i]);
    DeviceFuncPageView page{fp};
    int firstMarked = -1;
    // Scanning from the last index down leaves firstMarked at the lowest marked index, 2.
    for (int i = 3; i >= 0; --i)
        if (page.getMemberEntry(i) == 1) firstMarked = i;
    EXPECT_EQ(firstMarked, 2);
    // Index 4 lies past the four entries written and reads 0 from the zeroed page.
    EXPECT_EQ(page.getMemberEntry(4), 0);
    EXPECT_EQ(page.getBlocksDone(), 250u);

    uint8_t cp[kPageDataSize] = {};
    // The RAID-level mask is at 4, max global spares at byte 30 and max devices per array at byte
    // 31.
    wire::put32(cp + 4, 0x23);
    cp[30] = 4;
    cp[31] = 8;
    ControllerFuncPageView cfp{cp};
    EXPECT_EQ(cfp.getRaidLevels(), 0x23u);
    EXPECT_EQ(cfp.getMaxGlobalSpares(), 4);
    EXPECT_EQ(cfp.getMaxDevicesPerArray(), 8);
}

TEST(ConfigPages, CountsAreClampedToWhatTheDataAreaHolds) {
    // Config counts are capped at 18 and device counts at 85, even for 0xFFFF.
    EXPECT_EQ(clampConfigCount(1), 1);
    EXPECT_EQ(clampConfigCount(18), 18);
    EXPECT_EQ(clampConfigCount(0xFFFF), 18);
    EXPECT_EQ(clampDeviceCount(85), 85);
    EXPECT_EQ(clampDeviceCount(86), 85);
    // The last entries that fit end inside the 2,048-byte area.
    EXPECT_LE(kConfigListFirst + kConfigEntrySize * kConfigListMax, kPageDataSize);
    EXPECT_LE(kDeviceListFirst + kDeviceDefSize * kDeviceListMax, kPageDataSize);
}

TEST(MetaData, FieldsLandAtTheirOffsets) {
    JovMetaData m;
    // The alias is twenty characters, but only the 16 bytes at offset 20 are checked.
    m.setAlias("ABCDEFGHIJKLMNOPQRST");
    m.setArrayId(0x11223344);
    m.setTotalBlocks(2000);
    m.setMemberIndex(2);
    m.setNumMembers(4);
    m.setDataStripe(128);
    m.setSpareCnt(255);
    m.setIVRPriority(3);
    m.setRedundancyType(9);
    m.setOtcMagic(8, 0xA5A5A5A5);
    JovBasicStoredMember* mem = m.getMember(3);
    mem->setState(1);
    mem->setCapacity(5000);
    mem->setStart(0);
    mem->setEnd(999);
    mem->setBusIndex(1);
    mem->setDevice(4);
    uint8_t img[kMetaDataSize];
    m.copyTo(img);
    EXPECT_EQ(std::memcmp(img + 20, "ABCDEFGHIJKLMNOP", 16), 0);
    // The array ID is stored little-endian, so its low byte 0x44 sits at offset 36.
    EXPECT_EQ(img[36], 0x44);
    EXPECT_EQ(wire::le32(img + 44), 2000u);
    EXPECT_EQ(wire::le16(img + 60), 2);
    EXPECT_EQ(wire::le16(img + 62), 4);
    EXPECT_EQ(wire::le16(img + 70), 128);
    EXPECT_EQ(img[74], 255);
    EXPECT_EQ(img[75], 3);
    EXPECT_EQ(wire::le16(img + 86), 9);
    EXPECT_EQ(wire::le32(img + 224), 0xA5A5A5A5u);
    // Stored members start at 92 with a 20-byte stride, so member 3 begins at 152. Its state,
    // capacity, end, bus index and device lie at 0, 4, 12, 16 and 18 within it.
    const uint8_t* r3 = img + 92 + 60;
    EXPECT_EQ(wire::le16(r3), 1);
    EXPECT_EQ(wire::le32(r3 + 4), 5000u);
    EXPECT_EQ(wire::le32(r3 + 12), 999u);
    EXPECT_EQ(wire::le16(r3 + 16), 1);
    EXPECT_EQ(wire::le16(r3 + 18), 4);
    // Only members 0 to 3 exist, so 4 and -1 give null. Magic index 8 sits at 224, and index 9
    // reads 0.
    EXPECT_EQ(m.getMember(4), nullptr);
    EXPECT_EQ(m.getMember(-1), nullptr);
    EXPECT_EQ(m.getOtcMagic(9), 0u);
}

TEST(MetaData, ImageRoundTripsEveryByte) {
    uint8_t img[kMetaDataSize];
    // Neighbouring bytes get different values, so a byte copied to the wrong place shows up in the
    // round trip.
    for (int i = 0; i < kMetaDataSize; ++i) img[i] = static_cast<uint8_t>(i * 7 + 1);
    JovMetaData m(img);
    uint8_t out[kMetaDataSize];
    m.copyTo(out);
    EXPECT_EQ(std::memcmp(img, out, sizeof img), 0);
    EXPECT_EQ(m.getQuonFlags(), img[19]);
    // A second wrapper for the same record replaces the first.
    JovBasicStoredMember* first = m.getMember(2);
    JovBasicStoredMember* second = m.getMember(2);
    // The wrapper reads the image it was built from: member 2's state is the 16-bit value at 92 +
    // 40.
    EXPECT_EQ(second->getState(), wire::le16(img + 92 + 40));
    (void)first;
    // clear zeroes the image, so a byte inside the member area reads 0.
    m.clear();
    m.copyTo(out);
    EXPECT_EQ(out[100], 0);
}

TEST(ScsiRequest, TransferLengthByType) {
    const uint8_t cdb[] = {0x12, 0, 0, 0, 36, 0};
    struct Case {
        int type;
        int out, in;
        int expected;
    } cases[] = {
        {2, 8, 64, 64},  {2, 64, 8, 64},  {1, 10, 20, 10}, {3, 10, 20, 10},
        {0, 10, 20, 20}, {4, 10, 20, 20}, {5, 10, 20, 0},  {7, 10, 20, 0},
    };
    for (const Case& c : cases) {
        ScsiRequest r(ByteBuffer(sizeof cdb, cdb), c.type);
        r.setDataOut(ByteBuffer(c.out));
        r.setDataIn(ByteBuffer(c.in));
        EXPECT_EQ(r.getTransferLength(), c.expected) << c.type;
    }
    ScsiRequest r(ByteBuffer(sizeof cdb, cdb), 4);
    // The six-byte command block is kept as given, and the sense buffer starts empty.
    EXPECT_EQ(r.getCommandBlock().getLength(), 6);
    EXPECT_EQ(r.getSense().getLength(), 0);
}

}  // namespace
