// Drives on the wire: per-drive parameters of table 0x200 + port, and the
// ATA and SCSI pass-through answered from the drive's description.
#include <numeric>

#include "emu_test_util.h"

using namespace emutest;

namespace {

// Port 0 sets every field the parameter and pass-through tests read. Port 1 gives only a serial
// and a SMART failure, so its parameters show the defaults. Port 2 is described but not present,
// and higher ports hold no drive.
const char* kScenario = R"({"controllers": [{"host": 0, "family": 8, "drives": [
    {"port": 0, "model": "VKD-S1000", "serial": "S1A0000101", "firmware": "FW1.02",
     "capacity": 1953525168, "temperature": -10, "hours": 5000, "reallocated": 7,
     "rpm": 5400, "link_speeds": 1, "link_speed": 1, "interface": "sas-enclosure",
     "wwn": "5000c500a1b2c3d4", "flags": 1, "queuing": false},
    {"port": 1, "serial": "S2", "status": "smart-failure"},
    {"port": 2, "status": "not-present"}]}]})";

class Drives : public EmuTest {
  protected:
    void SetUp() override {
        EmuTest::SetUp();
        load(kScenario);
    }
};

// ATA pass-through: 0xB1 with a data buffer of `length` bytes, else 0x11.
Corvane ata(uint8_t port, uint8_t command, uint16_t features, uint16_t sectors, uint32_t length,
            bool withData = true, uint8_t mid = 0, uint8_t high = 0) {
    // The command block starts at byte 640 of the request. Byte 0 picks the data (0xB1) or
    // non-data (0x11) form, and byte 1 counts host words: 5, plus 2 for the data buffer on the
    // default host. Byte 3 is the port. The ATA registers follow as 16-bit fields: features at 8,
    // sector count at 10, LBA mid at 14, LBA high at 16, and the command byte at 19.
    Corvane c(0x108, length);
    uint8_t* cmd = &c.b[640];
    cmd[0] = withData ? 0xB1 : 0x11;
    cmd[1] = withData ? 5 + 2 : 5;
    cmd[2] = 0xFF;
    cmd[3] = port;
    cmd[5] = 1;
    put16(cmd + 6, withData ? 13 : 8);
    put16(cmd + 8, features);
    put16(cmd + 10, sectors);
    put16(cmd + 14, mid);
    put16(cmd + 16, high);
    cmd[19] = command;
    return c;
}

// SCSI pass-through: 0xF1 with a data-in buffer of `length` bytes, or 0x11 (no data).
Corvane scsi(uint8_t port, std::vector<uint8_t> cdb, uint32_t length, uint8_t byte1 = 0) {
    Corvane c(0x108, length);
    // Uses the same block at byte 640, with the CDB copied from byte 12. Byte 1 is 0x43, plus 2
    // with a data buffer; a nonzero byte1 overrides it, which the 64-bit host case needs.
    uint8_t* cmd = &c.b[640];
    cmd[0] = length ? 0xF1 : 0x11;
    cmd[1] = byte1 ? byte1 : static_cast<uint8_t>(length ? 0x43 + 2 : 0x43);
    cmd[2] = 0xFF;
    cmd[3] = port;
    cmd[6] = length ? 0x81 : 0x80;
    cmd[10] = 0x40;
    std::copy(cdb.begin(), cdb.end(), cmd + 12);
    return c;
}

uint8_t sum(const uint8_t* p) {
    // Adds all 512 bytes modulo 256, so a page whose checksum byte is right sums to 0.
    return static_cast<uint8_t>(std::accumulate(p, p + 512, 0));
}

// ATA text: two characters per word, high byte first.
std::string ataText(const uint8_t* page, int word, int words) {
    std::string s;
    // i ^ 1 swaps the two bytes of each 16-bit word, because ATA strings keep the first character
    // in the high byte. Trailing spaces are cut; an all-space field gives "" because npos + 1
    // wraps to 0.
    for (int i = 0; i < 2 * words; ++i) s += static_cast<char>(page[2 * word + (i ^ 1)]);
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

TEST_F(Drives, ParametersFollowTheDescription) {
    struct Case {
        uint16_t port, id, size;
        Buf bytes;
    } cases[] = {
        {0, 12, 1, {1}},
        {0, 15, 1, {1}},
        {0, 16, 1, {0}},
        {0, 17, 1, {1}},
        {0, 18, 1, {1}},
        {0, 19, 2, {7, 0}},
        {0, 20, 2, {0x88, 0x13}},
        {0, 22, 2, {0xF6, 0xFF}},  // -10 degrees
        {0, 24, 1, {7}},
        {0, 27, 8, {0x50, 0x00, 0xC5, 0x00, 0xA1, 0xB2, 0xC3, 0xD4}},
        {0, 33, 2, {0x18, 0x15}},
        {1, 16, 1, {1}},  // defaults: queuing on, both link speeds, 3.0 Gbps, 30 degrees
        {1, 17, 1, {3}},
        {1, 18, 1, {2}},
        {1, 22, 2, {30, 0}},
        {1, 24, 1, {1}},
        {1, 33, 2, {0x20, 0x1C}},
    };
    for (const Case& c : cases) {
        // Each value starts 8 bytes into the data and is little-endian. For example, hours 5000 is
        // 0x1388, read as 0x88 0x13, and -10 is 0xFFF6. Port 0's rpm 5400 is 0x1518, while port
        // 1's default 0x1C20 is 7200.
        auto req = corvaneParam(0x52, 0x200 + c.port, c.id, c.size);
        ASSERT_EQ(req.send(0), 0);
        EXPECT_EQ(Buf(req.data() + 8, req.data() + 8 + c.size), c.bytes)
            << "port " << c.port << " id " << c.id;
    }
    auto status = corvaneParam(0x52, 2, 3, 128);
    ASSERT_EQ(status.send(0), 0);
    EXPECT_EQ(Buf(status.data() + 8, status.data() + 11), (Buf{0xFF, 0xF5, 0x00}));
}

TEST_F(Drives, IdentifyPageDescribesTheDrive) {
    auto req = ata(0, 0xEC, 0, 1, 512);
    ASSERT_EQ(req.send(0), 0);
    ASSERT_EQ(req.firmwareStatus(), 0) << req.description();
    const uint8_t* p = req.data();
    EXPECT_EQ(u16(p), 0x0040);
    EXPECT_EQ(ataText(p, 10, 10), "S1A0000101");
    EXPECT_EQ(ataText(p, 23, 4), "FW1.02");
    EXPECT_EQ(ataText(p, 27, 20), "VKD-S1000");
    EXPECT_EQ(u32(p + 120), 0x0FFFFFFFu);  // 28-bit capacity saturates
    EXPECT_EQ(u32(p + 200), 1953525168u);  // 48-bit capacity, words 100-103
    EXPECT_EQ(u32(p + 204), 0u);
    EXPECT_TRUE(u16(p + 2 * 83) & 0x0400);
    EXPECT_EQ(u16(p + 2 * 76) & 0x0006, 0x0002);  // 1.5 Gbps only
    // Words 108-111 carry the WWN 5000c500a1b2c3d4 as big-endian words, so word 108 is 0x5000 and
    // word 111 is 0xC3D4.
    EXPECT_EQ(u16(p + 2 * 108), 0x5000);
    EXPECT_EQ(u16(p + 2 * 111), 0xC3D4);
    EXPECT_EQ(u16(p + 2 * 217), 5400);
    // Word 255 holds the 0xA5 signature in its low byte and the checksum in its high byte, which
    // is why the page sums to 0.
    EXPECT_EQ(p[510], 0xA5);
    EXPECT_EQ(sum(p), 0);
    EXPECT_EQ(req.b[640 + 19], 0xEC);  // registers come back
}

TEST_F(Drives, SmartPagesAndStatus) {
    // SMART READ DATA is 0xB0 with feature 0xD0. It needs the 0x4F/0xC2 signature in LBA mid and
    // high; without it the request is refused, as AtaRefusals shows.
    auto data = ata(0, 0xB0, 0xD0, 1, 512, true, 0x4F, 0xC2);
    ASSERT_EQ(data.send(0), 0);
    ASSERT_EQ(data.firmwareStatus(), 0) << data.description();
    const uint8_t* p = data.data();
    EXPECT_EQ(sum(p), 0);
    // Attribute records of 12 bytes from offset 2: id, flags, value, worst, raw.
    std::map<uint8_t, uint64_t> raw;
    for (int i = 0; i < 30; ++i) {
        const uint8_t* e = p + 2 + 12 * i;
        // Records with id 0 are empty and skipped. Each raw value is read as four little-endian
        // bytes from record offset 5.
        if (e[0]) raw[e[0]] = u32(e + 5);
    }
    EXPECT_EQ(raw[5], 7u);
    EXPECT_EQ(raw[9], 5000u);
    EXPECT_EQ(raw[194], 0u);  // below zero reads as 0 in the one-byte raw value

    auto thresholds = ata(0, 0xB0, 0xD1, 1, 512, true, 0x4F, 0xC2);
    ASSERT_EQ(thresholds.send(0), 0);
    EXPECT_EQ(sum(thresholds.data()), 0);
    EXPECT_EQ(thresholds.data()[2 + 12], 5);
    EXPECT_EQ(thresholds.data()[2 + 12 + 1], 36);

    // RETURN STATUS: 0x4F/0xC2 healthy, 0xF4/0x2C past a threshold.
    for (auto [port, mid, high] : {std::tuple{0, 0x4F, 0xC2}, std::tuple{1, 0xF4, 0x2C}}) {
        // RETURN STATUS moves no data, so it goes in the non-data form. The answer comes back in
        // the returned LBA mid and high registers, and port 1's smart-failure status turns them to
        // 0xF4/0x2C.
        auto st = ata(static_cast<uint8_t>(port), 0xB0, 0xDA, 0, 0x20000, false, 0x4F, 0xC2);
        ASSERT_EQ(st.send(0), 0);
        EXPECT_EQ(st.firmwareStatus(), 0);
        EXPECT_EQ(st.b[640 + 14], mid) << port;
        EXPECT_EQ(st.b[640 + 16], high) << port;
    }
}

TEST_F(Drives, AtaRefusals) {
    struct Case {
        const char* what;
        Corvane req;
        uint16_t error;
    } cases[] = {
        {"SMART feature the drive does not know", ata(0, 0xB0, 0xD3, 1, 512, true, 0x4F, 0xC2),
         0x020A},
        {"SMART without its signature", ata(0, 0xB0, 0xD0, 1, 512), 0x020A},
        {"a write command", ata(0, 0x30, 0, 1, 512), 0x020A},
        {"IDENTIFY without data", ata(0, 0xEC, 0, 1, 512, false), 0x0103},
        {"IDENTIFY into a short buffer", ata(0, 0xEC, 0, 1, 256), 0x0103},
        {"empty port", ata(5, 0xEC, 0, 1, 512), 0x0208},
        {"drive not present", ata(2, 0xEC, 0, 1, 512), 0x0208},
    };
    // Each refusal still completes the ioctl; the failure shows only in the firmware status and
    // the error word.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.req.send(0), 0);
        EXPECT_NE(c.req.firmwareStatus(), 0);
        EXPECT_EQ(c.req.errorWord(), c.error) << c.req.description();
        if (c.error == 0x020A) {
            EXPECT_EQ(c.req.b[640 + 8], 0x04);  // ABRT in the error register
        }
    }
    // Byte 1 counts the host words of a data command.
    auto wrong = ata(0, 0xEC, 0, 1, 512);
    // A data command whose byte 1 carries the non-data count of 5 is refused with the same 0x0103
    // as IDENTIFY without data.
    wrong.b[641] = 5;
    ASSERT_EQ(wrong.send(0), 0);
    EXPECT_EQ(wrong.errorWord(), 0x0103);
}

TEST_F(Drives, ScsiAnswersWithDataStatusAndSense) {
    auto tur = scsi(0, {0x00, 0, 0, 0, 0, 0}, 0);
    ASSERT_EQ(tur.send(0), 0);
    EXPECT_EQ(tur.firmwareStatus(), 0);

    // INQUIRY with allocation length 36 into a 64-byte buffer. The revision at byte 32 is the last
    // four characters of firmware FW1.02.
    auto inq = scsi(0, {0x12, 0, 0, 0, 36, 0}, 64);
    ASSERT_EQ(inq.send(0), 0);
    ASSERT_EQ(inq.firmwareStatus(), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(inq.data() + 8), 8), "ATA     ");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(inq.data() + 16), 16), "VKD-S1000       ");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(inq.data() + 32), 4), "1.02");
    EXPECT_EQ(inq.data()[36], 0);  // no more than the allocation length

    auto vpd = scsi(0, {0x12, 1, 0x80, 0, 64, 0}, 64);
    ASSERT_EQ(vpd.send(0), 0);
    EXPECT_EQ(vpd.data()[1], 0x80);
    EXPECT_EQ(text(vpd.data() + 4, vpd.data()[3]), "S1A0000101");

    // READ CAPACITY(10) returns the last LBA rather than the count: 1953525168 - 1 = 0x74706DAF.
    // The 512-byte block length 0x00000200 follows, both big-endian.
    auto cap = scsi(0, {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8);
    ASSERT_EQ(cap.send(0), 0);
    EXPECT_EQ(Buf(cap.data(), cap.data() + 8), (Buf{0x74, 0x70, 0x6D, 0xAF, 0, 0, 2, 0}));

    // READ CAPACITY(16) returns an 8-byte last LBA and then the block length, so bytes 4-11 match
    // the 10-byte answer.
    auto cap16 = scsi(0, {0x9E, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0}, 32);
    ASSERT_EQ(cap16.send(0), 0);
    EXPECT_EQ(Buf(cap16.data() + 4, cap16.data() + 12), (Buf{0x74, 0x70, 0x6D, 0xAF, 0, 0, 2, 0}));

    // Anything else: CHECK CONDITION, ILLEGAL REQUEST, invalid operation code.
    for (uint8_t op : {0x2A, 0x37}) {
        auto bad = scsi(0, {op, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 512);
        ASSERT_EQ(bad.send(0), 0);
        EXPECT_EQ(bad.firmwareStatus(), 0x02) << +op;
        EXPECT_EQ(bad.errorWord(), 0x02C2);
        // Fixed-format sense data (0x70) lands at byte 512, ahead of the command block. Byte 2 is
        // the sense key and byte 12 the additional sense code.
        EXPECT_EQ(Buf(bad.b.begin() + 512, bad.b.begin() + 515), (Buf{0x70, 0, 0x05}));
        EXPECT_EQ(bad.b[512 + 12], 0x20);
    }
    // A 64-bit host counts three host words; the 32-bit size is refused there.
    load(std::string(kScenario).replace(1, 0, R"("host": {"machine": "x86_64"}, )"));
    auto narrow = scsi(0, {0x12, 0, 0, 0, 36, 0}, 64);
    ASSERT_EQ(narrow.send(0), 0);
    EXPECT_EQ(narrow.errorWord(), 0x0103);
    auto wide = scsi(0, {0x12, 0, 0, 0, 36, 0}, 64, 0x43 + 3);
    ASSERT_EQ(wide.send(0), 0);
    EXPECT_EQ(wide.firmwareStatus(), 0) << wide.description();
}

TEST_F(Drives, UnusableDescriptionsNameTheirField) {
    for (auto [drive, field] : {std::pair{R"("temperature": 300)", "drives[0].temperature"},
                                std::pair{R"("link_speeds": 4)", "drives[0].link_speeds"},
                                std::pair{R"("queuing": 1)", "drives[0].queuing"},
                                std::pair{R"("wwn": "xyz")", "drives[0].wwn"}}) {
        SCOPED_TRACE(drive);
        try {
            // Each bad field goes into port 0 alone, and the error must name its path.
            load(std::string(
                     R"({"controllers": [{"host": 0, "family": 8, "drives": [{"port": 0, )") +
                 drive + "}]}]}");
            ADD_FAILURE() << "accepted";
        } catch (const vkemu::ScenarioError& e) {
            EXPECT_NE(std::string(e.what()).find(field), std::string::npos) << e.what();
        }
    }
}

}  // namespace
