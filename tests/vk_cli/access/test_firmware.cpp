/*
 * Tests the firmware calls of the access API against fake controllers: downloading an image in
 * chunks under the driver lock, the header check and its compatibility flags, the image-file check
 * and the printed report. Image lays out a little-endian image with header fields at fixed
 * offsets, and compat builds the driver record that the fakes serve. The Firmware fixture installs
 * controllers per slot and gives each one the same firmware text, bus value and driver record. It
 * also presets the error record to API code 45, so a test can tell whether a call wrote one. Calls
 * go through handles from FakeFirmwareCtl::handle, and their traffic is recorded on the slot-2
 * fake f.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/vk_cli/support/fake_firmware_ctl.h"
#include "vk_cli/access/api/firmware.h"
#include "vk_cli/access/errors/error_record.h"

using namespace vk;
using vktest::FakeFirmwareCtl;
using vktest::FakeSeam;

namespace {

constexpr uint16_t kNextBuffer = 0x231, kChecksum = 0x234;

// The defaults describe a 21000-byte image that the fixture's family 8 controller accepts; each
// test copies it and changes one field to build a refusal or a flag case.
struct Image {
    uint32_t size = 21000, arch = 8, magic = 0xBADDECAF;
    uint16_t srlA = 30, srlB = 26, v2 = 1, v3 = 6;
    std::string text = "FE9X 4.10.00.027";

    // Every byte is first set to i*7 so the chunks differ from one another, then each field is
    // written little-endian; put drops bytes past the end, so a short image keeps only the fields
    // that fit, and the 16-byte text at offset 48 is written only when the image reaches 64 bytes.
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> b(size);
        for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 7);
        auto put = [&](size_t at, uint64_t v, int n) {
            for (int i = 0; i < n && at + i < b.size(); ++i) b[at + i] = uint8_t(v >> (8 * i));
        };
        put(4, size, 4);
        put(12, arch, 4);
        put(20, v2, 2);
        put(22, v3, 2);
        put(24, srlA, 2);
        put(26, srlB, 2);
        put(28, magic, 4);
        if (b.size() >= 64)
            std::memcpy(b.data() + 48, text.data(), std::min<size_t>(16, text.size()));
        return b;
    }
    FirmwareImageHeader header() const {
        FirmwareImageHeader h;
        // A 64-byte copy gives the header struct all of its fields, whatever the image size.
        std::vector<uint8_t> b = Image(*this).withSize(64).bytes();
        std::memcpy(&h, b.data(), sizeof h);
        // withSize(64) also wrote 64 into the size field at offset 4, so the size the image claims
        // is put back here.
        h.image_size = size;
        return h;
    }
    Image withSize(uint32_t n) const {
        Image i = *this;
        i.size = n;
        return i;
    }
};

// Driver compatibility record: SRL range and reference version.
std::vector<uint8_t> compat(uint16_t lo, uint16_t hi, uint16_t a, uint16_t b, uint16_t c) {
    // Layout as the tests read it: the version text at 0, the upper SRL bound at 38, the lower at
    // 44, and the reference SRL and two version numbers at 50, 52 and 54, each little-endian
    // 16-bit.
    std::vector<uint8_t> r(128, 0);
    std::memcpy(r.data(), "3.00.00.042", 11);
    auto put = [&](size_t at, uint16_t v) { r[at] = uint8_t(v), r[at + 1] = uint8_t(v >> 8); };
    put(38, hi);
    put(44, lo);
    put(50, a);
    put(52, b);
    put(54, c);
    return r;
}

// Slots: 0 family 4, 2 family 8, 3 Tarsis, 4 family 7, 5 family 9.
struct Firmware : ::testing::Test {
    FakeSeam seam;
    FakeFirmwareCtl fw;
    // The family 8 controller in slot 2, which most tests drive and inspect.
    vktest::FakeController& f = fw.ctl[2];
    void SetUp() override {
        fw.install(seam, {{0, 4}, {2, 8}, {3, 3}, {4, 7}, {5, 9}});
        for (auto& c : fw.ctl) {
            // Parameter 0x402/3 comes back as current_firmware in the header check, and 0x403/26
            // is the bus value that HeaderRefusals varies; 0x2200 refuses an SRL 37 image.
            c.setText(0x402, 3, "FE9X 4.08.00.004", 16);
            c.set32(0x403, 26, 0x2200);
            c.compat = compat(20, 28, 30, 1, 5);
        }
        // If a call returns -1 but code 45 is still set afterwards, the call wrote no error
        // record.
        err_api(45);
    }
    static ApiHandle ctl(int slot) { return FakeFirmwareCtl::handle(slot); }
    std::string text() { return err_record().text; }
    size_t chunks() const { return f.commands.size(); }
    // Driver requests from the first lock request on.
    std::vector<uint32_t> fromLock() const {
        // Requests before the first 0x106 are dropped, so the expected sequences ignore whatever
        // precedes the download.
        auto it = std::find(f.controlCodes.begin(), f.controlCodes.end(), 0x106u);
        return {it, f.controlCodes.end()};
    }
    std::vector<size_t> chunkSizes() const {
        std::vector<size_t> out;
        for (const auto& d : f.commandData) out.push_back(d.size());
        return out;
    }
    // Sends a copy of the image bytes to the controller in the given slot, slot 2 by default, and
    // returns the API's status.
    int32_t download(const Image& img, int slot = 2) {
        std::vector<uint8_t> b = img.bytes();
        return api_download_firmware_image(ctl(slot), b.data(), int32_t(b.size()));
    }
};

}  // namespace

TEST_F(Firmware, ImageGoesDownInChunksUnderTheDriverLock) {
    std::vector<uint8_t> image = Image{}.bytes();
    ASSERT_EQ(0, api_download_firmware_image(ctl(2), image.data(), int32_t(image.size())))
        << text();
    // 21000 bytes split into 8192-byte chunks: 8192 + 8192 + 4616, the last holding 21000 − 16384.
    EXPECT_EQ((std::vector<size_t>{8192, 8192, 4616}), chunkSizes());
    // One 0x106 before the chunks, one 0x108 per chunk and one 0x107 after; the fake's locked flag
    // is clear at the end.
    EXPECT_EQ((std::vector<uint32_t>{0x106, 0x108, 0x108, 0x108, 0x107}), fromLock());
    // The expected lock timeouts here and in the next test equal whole kibibytes times 1000: 21000
    // / 1024 = 20, so 20000.
    EXPECT_EQ(std::vector<uint32_t>{20000}, f.lockTimeouts);
    EXPECT_FALSE(f.locked);
    // Opcode 0x56, 2 + host words, word 6 = 8; the chunks are the image in order.
    for (const auto& cmd : f.commands) {
        EXPECT_EQ(0x56, cmd[0]);
        EXPECT_EQ(4, cmd[1]);
        // Bytes 6 and 7 of the command are read as one little-endian word.
        EXPECT_EQ(8, cmd[6] | cmd[7] << 8);
    }
    std::vector<uint8_t> sent;
    for (const auto& d : f.commandData) sent.insert(sent.end(), d.begin(), d.end());
    // The concatenated chunk data must equal the image byte for byte, so no chunk may be
    // reordered, dropped or padded.
    EXPECT_EQ(image, sent);
}

TEST_F(Firmware, ChunkCountAndLockTimeoutFollowTheSize) {
    struct Case {
        uint32_t size;
        size_t chunks;
        uint32_t timeout;
    } cases[] = {{16384, 2, 16000}, {1000, 1, 0}, {8193, 2, 8000}, {64, 1, 0}};
    for (const Case& c : cases) {
        // The fake keeps its traffic across iterations, so each case clears it first.
        f.commands.clear();
        f.commandData.clear();
        f.lockTimeouts.clear();
        ASSERT_EQ(0, download(Image{}.withSize(c.size))) << c.size << " " << text();
        EXPECT_EQ(c.chunks, chunks()) << c.size;
        EXPECT_EQ(std::vector<uint32_t>{c.timeout}, f.lockTimeouts) << c.size;
    }
}

TEST_F(Firmware, NextBufferExpectedOnAMiddleChunkIsNoFailure) {
    // commandError gets the zero-based index of each chunk command; kNextBuffer on the middle one
    // of three must neither stop nor restart the download.
    f.commandError = [](size_t n) { return n == 1 ? kNextBuffer : 0; };
    ASSERT_EQ(0, download(Image{})) << text();
    EXPECT_EQ(3u, chunks());
}

TEST_F(Firmware, ChecksumErrorRestartsTheImageOnce) {
    // Fails once: a second pass from the first chunk succeeds.
    f.commandError = [](size_t n) { return n == 2 ? kChecksum : 0; };
    ASSERT_EQ(0, download(Image{})) << text();
    // The error falls on the last of three chunks, so the image goes down twice in full, with the
    // lock taken and released once per pass.
    EXPECT_EQ((std::vector<size_t>{8192, 8192, 4616, 8192, 8192, 4616}), chunkSizes());
    EXPECT_EQ(2, f.locks);
    EXPECT_EQ(2, f.unlocks);

    // Fails in both passes: -1 with the controller's error, lock free.
    f.commands.clear();
    f.commandData.clear();
    // Indices restart at 0 after the clear. The error on chunk 1 restarts the image at once, and
    // the second pass also stops after two chunks, giving four 8192-byte chunks in all.
    f.commandError = [](size_t n) { return n == 1 || n == 3 ? kChecksum : 0; };
    EXPECT_EQ(-1, download(Image{}));
    // controller_code carries the status the controller returned for the failing chunk.
    EXPECT_EQ(kChecksum, err_record().controller_code);
    EXPECT_EQ((std::vector<size_t>{8192, 8192, 8192, 8192}), chunkSizes());
    EXPECT_FALSE(f.locked);

    // Any other error ends the download at once.
    f.commands.clear();
    f.commandData.clear();
    // 0x0103 is neither kNextBuffer nor kChecksum, so the first chunk is also the last.
    f.commandError = [](size_t n) { return n == 0 ? 0x0103 : 0; };
    EXPECT_EQ(-1, download(Image{}));
    EXPECT_EQ(1u, chunks());
    EXPECT_FALSE(f.locked);
}

TEST_F(Firmware, OnlyAWholeWellFormedImageIsSent) {
    // A 40-byte image is shorter than the 64 bytes the header spans; a 20000-byte buffer whose
    // size field says 21000 gets the same code 102; a wrong magic gets 103.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t api;
    } cases[] = {
        {"shorter than its header", Image{}.withSize(40).bytes(), 102},
        {"size field differs",
         [] {
             // Truncating keeps the size field at 21000 while only 20000 bytes are passed.
             auto b = Image{}.bytes();
             b.resize(20000);
             return b;
         }(),
         102},
        {"wrong magic",
         [] {
             Image i;
             i.magic = 0xDEADBEEF;
             return i.bytes();
         }(),
         103},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(-1, api_download_firmware_image(ctl(2), c.bytes.data(), int32_t(c.bytes.size())))
            << c.what;
        EXPECT_EQ(c.api, err_record().api_code) << c.what;
    }
    // No lock timeout was requested and no chunk was sent, so every refusal comes before any
    // driver traffic.
    EXPECT_TRUE(f.lockTimeouts.empty());
    EXPECT_TRUE(f.commands.empty());
}

TEST_F(Firmware, DownloadFromAFile) {
    std::vector<uint8_t> image = Image{}.bytes();
    // seam.files is the fake file system read by api_download_firmware_file.
    seam.files["/tmp/fw.img"] = std::string(image.begin(), image.end());
    ASSERT_EQ(0, api_download_firmware_file(ctl(2), "/tmp/fw.img")) << text();
    EXPECT_EQ(3u, chunks());

    // Unreadable or empty: -1, nothing sent, no record.
    f.commands.clear();
    f.lockTimeouts.clear();
    seam.files["/tmp/empty.img"] = "";
    for (const char* name : {"/tmp/missing.img", "/tmp/empty.img"}) {
        // The record is reset for each name, so each file shows on its own that no error record is
        // written.
        err_api(45);
        EXPECT_EQ(-1, api_download_firmware_file(ctl(2), name)) << name;
        EXPECT_EQ(45, err_record().api_code) << name;
    }
    EXPECT_TRUE(f.lockTimeouts.empty());
    EXPECT_TRUE(f.commands.empty());
}

TEST_F(Firmware, FamiliesOfTheDownload) {
    std::vector<uint8_t> image = Image{}.withSize(100).bytes();
    // Slot 5 (family 9) and slot 0 (family 4) both accept the 100-byte image; slot 9 was never
    // installed, and its -1 leaves the preset record in place.
    EXPECT_EQ(0, api_download_firmware_image(ctl(5), image.data(), 100)) << text();
    EXPECT_EQ(0, api_download_firmware_image(ctl(0), image.data(), 100)) << text();
    err_api(45);
    EXPECT_EQ(-1, api_download_firmware_image(ctl(9), image.data(), 100));
    EXPECT_EQ(45, err_record().api_code);
}

TEST_F(Firmware, CompatibilityFlags) {
    // The expected driver flags fit this rule: 2 when (SRL A, v2, v3) compares above the record's
    // reference (a, b, c), else 1 when SRL A or SRL B lies in the record's lo..hi, else 0. For
    // example, 30/1/6 against 30/1/5 gives 2, and 29/9/9 against 30/1/5 with range 31..40 gives 0.
    // The API flag is 1 when either SRL lies in the library's 24..29.
    struct Case {
        uint16_t srlA, srlB, v2, v3;
        std::vector<uint8_t> driver;
        uint8_t api, drv;
    } cases[] = {
        {30, 26, 1, 5, compat(20, 28, 30, 1, 5), 1, 1},  // SRL B in both ranges
        {30, 26, 1, 6, compat(20, 28, 30, 1, 5), 1, 2},  // newer than the driver
        {30, 26, 2, 0, compat(20, 28, 30, 1, 5), 1, 2},
        {29, 30, 9, 9, compat(31, 40, 30, 1, 5), 1, 0},  // older, out of the driver's range
        {35, 33, 0, 0, compat(30, 35, 36, 0, 0), 0, 1},
        {31, 31, 0, 0, compat(20, 30, 31, 0, 0), 0, 0},  // equal to the reference
    };
    for (const Case& c : cases) {
        f.compat = c.driver;
        Image img;
        img.srlA = c.srlA, img.srlB = c.srlB, img.v2 = c.v2, img.v3 = c.v3;
        FirmwareImageHeader h = img.header();
        ApiFirmwareCompat r;
        // Filling the record with 0x5A shows that the call wrote every checked field, reserved211
        // included.
        std::memset(&r, 0x5A, sizeof r);
        ASSERT_EQ(0, api_check_firmware_header(ctl(2), &h, int32_t(img.size), 0, &r)) << text();
        EXPECT_EQ(c.api, r.api_flag) << c.srlA << "/" << c.srlB;
        EXPECT_EQ(c.drv, r.driver_flag) << c.srlA << "/" << c.srlB << " " << c.v2 << "." << c.v3;
        EXPECT_EQ(1, r.firmware_flag);
        EXPECT_STREQ("2.06.01.006", r.api_version);
        EXPECT_STREQ("3.00.00.042", r.driver_version);
        EXPECT_STREQ("FE9X 4.08.00.004", r.current_firmware);
        // new_firmware is compared as 16 raw bytes: the text from offset 48 of the image, with no
        // terminator expected.
        EXPECT_EQ("FE9X 4.10.00.027", std::string(r.new_firmware, 16));
        EXPECT_EQ(0, r.reserved211);
    }
    // Nothing was written to the controller.
    EXPECT_TRUE(f.writes.empty());
    EXPECT_TRUE(f.commands.empty());
}

TEST_F(Firmware, HeaderRefusals) {
    struct Case {
        const char* what;
        Image img;
        int32_t size;
        uint32_t bus;
        int32_t api;
    } cases[] = {
        {"size differs", Image{}, 20999, 0x2200, 102},
        {"architecture",
         [] {
             Image i;
             i.arch = 7;
             return i;
         }(),
         21000, 0x2200, 104},
        {"SRL 37 needs PCI Express",
         [] {
             Image i;
             i.srlA = 37;
             return i;
         }(),
         21000, 0x0084, 104},
        {"magic",
         [] {
             Image i;
             i.magic = 0xBADDECAE;
             return i;
         }(),
         21000, 0x2200, 103},
    };
    for (const Case& c : cases) {
        // The bus value is set per case: 0x2200 and 0x0084 both refuse SRL 37 with 104, while
        // 0x0100 below accepts it.
        f.set32(0x403, 26, c.bus);
        FirmwareImageHeader h = c.img.header();
        ApiFirmwareCompat r;
        std::memset(&r, 0x5A, sizeof r);
        // The first case passes 20999 against a header claiming 21000.
        EXPECT_EQ(-1, api_check_firmware_header(ctl(2), &h, c.size, 0, &r)) << c.what;
        EXPECT_EQ(c.api, err_record().api_code) << c.what;
        // Only the size refusal is checked for leaving the output record untouched.
        if (c.api == 102) {
            EXPECT_EQ(0x5A, r.api_flag) << "record untouched";
        }
    }
    // SRL 37 on a PCI Express controller passes.
    f.set32(0x403, 26, 0x0100);
    Image i;
    i.srlA = 37;
    FirmwareImageHeader h = i.header();
    ApiFirmwareCompat r;
    EXPECT_EQ(0, api_check_firmware_header(ctl(2), &h, 21000, 0, &r)) << text();
}

TEST_F(Firmware, CheckAnImageFile) {
    std::vector<uint8_t> image = Image{}.bytes();
    seam.files["/fw/good.img"] = std::string(image.begin(), image.end());
    // cut.img holds 20000 of 21000 bytes, so its size field no longer matches; short.img holds 63
    // bytes, one under the 64 the header spans.
    seam.files["/fw/cut.img"] = std::string(image.begin(), image.begin() + 20000);
    seam.files["/fw/short.img"] = std::string(image.begin(), image.begin() + 63);
    ApiFirmwareCompat r;
    ASSERT_EQ(0, api_check_firmware_image(ctl(2), "/fw/good.img", 0, &r)) << text();
    // The default image version 30/1/6 is above the driver record's 30/1/5, so the driver flag is
    // 2.
    EXPECT_EQ(2, r.driver_flag);

    // Both size errors print class 0x0B with code 0x66, the API's 102; the missing file prints
    // class 0x09 with errno 2 and the system's text for it.
    struct Case {
        const char* file;
        const char* text;
    } cases[] = {
        {"/fw/cut.img", "(0x0B:0x0066): Invalid firmware image size."},
        {"/fw/short.img", "(0x0B:0x0066): Invalid firmware image size."},
        {"/fw/missing.img", "(0x09:0x0002): No such file or directory"},
    };
    for (const Case& c : cases) {
        std::memset(&r, 0x5A, sizeof r);
        EXPECT_EQ(-1, api_check_firmware_image(ctl(2), c.file, 0, &r)) << c.file;
        EXPECT_EQ(c.text, text()) << c.file;
        EXPECT_EQ(0x5A, r.api_flag) << c.file;
    }
    // The Tarsis controller in slot 3 refuses even the good file, with API code 2.
    EXPECT_EQ(-1, api_check_firmware_image(ctl(3), "/fw/good.img", 0, &r));
    EXPECT_EQ(2, err_record().api_code);
    // No check, passing or failing, sends a command.
    EXPECT_TRUE(f.commands.empty());
}

TEST_F(Firmware, ImageCheckReport) {
    Image img;  // SRL A 30, SRL B 26: B lies in the driver's 20..28 and the library's 24..29
    FirmwareImageHeader h = img.header();
    // CaptureStdout collects the lines the report prints, so they can be compared as one string.
    testing::internal::CaptureStdout();
    ASSERT_EQ(0, api_report_firmware_image(ctl(2), &h, 0));
    // Each range block tests SRL B first and SRL A second: 0x1A is 26 and 0x1E is 30, against the
    // driver's 0x14..0x1C (20..28) and the library's 0x18..0x1D (24..29).
    EXPECT_EQ(
        "cCorvane: image_check: magic number is OK! (0xBADDECAF = 0xBADDECAF)\n"
        "cCorvane: image_check: arch ID is OK! (0x00000008 = 0x00000008)\n"
        "cCorvane: image_check: New image SRL is in range of driver's SRL!\n"
        "    (0x00000014 <= 0x0000001A <= 0x0000001C)\n"
        "                          OR\n"
        "    (0x00000014 <= 0x0000001E <= 0x0000001C)\n"
        "cCorvane: image_check: New image SRL is in range of API's SRL!\n"
        "    (0x00000018 <= 0x0000001A <= 0x0000001D)\n"
        "                          OR\n"
        "    (0x00000018 <= 0x0000001E <= 0x0000001D)\n",
        testing::internal::GetCapturedStdout());

    // With SRL B at 31, both SRLs lie outside both ranges, and each out-of-range block shows both
    // bound comparisons per SRL, joined by AND; the call still returns 0 because the report only
    // prints.
    img.magic = 0x12345678;
    img.arch = 9;
    img.srlB = 31;
    h = img.header();
    testing::internal::CaptureStdout();
    ASSERT_EQ(0, api_report_firmware_image(ctl(2), &h, 0));
    EXPECT_EQ(
        "cCorvane: image_check: magic number is 0x12345678, expected 0xBADDECAF\n"
        "cCorvane: image_check: arch ID is 0x00000009, expected 0x00000008\n"
        "cCorvane: image_check: New image SRL out of range of driver's SRL!\n"
        "    (0x0000001F < 0x00000014) OR (0x0000001C < 0x0000001F)\n"
        "                              AND\n"
        "    (0x0000001E < 0x00000014) OR (0x0000001C < 0x0000001E)\n"
        "cCorvane: image_check: New image SRL out of range of API's SRL!\n"
        "    (0x0000001F < 0x00000018) OR (0x0000001D < 0x0000001F)\n"
        "                              AND\n"
        "    (0x0000001E < 0x00000018) OR (0x0000001D < 0x0000001E)\n",
        testing::internal::GetCapturedStdout());

    // A failed architecture read ends the report with -1.
    f.fail(0x402, 14, 0x010C);
    testing::internal::CaptureStdout();
    EXPECT_EQ(-1, api_report_firmware_image(ctl(2), &h, 0));
    // The output is fetched only to end the capture before the next one starts.
    testing::internal::GetCapturedStdout();

    // Tarsis: nothing to report.
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, api_report_firmware_image(ctl(3), &h, 0));
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
}
