// The flash: firmware command 0x56 takes an image in chunks while the driver
// lock is held, asks for the next chunk with 0x0231, and installs a whole
// image (or refuses it with 0x0234 when told to find a checksum error).
#include "emu_test_util.h"

using namespace emutest;

namespace {

class Flash : public EmuTest {
  protected:
    void SetUp() override {
        EmuTest::SetUp();
        load(R"({"controllers": [{"host": 0, "family": 8, "firmware": "FH 1.00"},
                                 {"host": 1, "family": 8, "flash": {"checksum_errors": 1}}]})");
    }
    static Buf image(uint32_t size, const std::string& version = "FH 2.00.00.001") {
        Buf b(size, 0xA5);
        put32(&b[4], size);
        put16(&b[24], 38);
        put32(&b[28], 0xBADDECAF);
        std::memset(&b[48], 0, 16);
        std::memcpy(&b[48], version.data(), version.size());
        return b;
    }
    static int lock(int host, uint32_t code) {
        Corvane req(code, 12);
        EXPECT_EQ(0, req.send(host));
        return int(req.driverStatus());
    }
    static Corvane chunk(int host, const uint8_t* bytes, uint32_t n, uint8_t byte1 = 4) {
        Corvane req(0x108, n);
        req.b[640] = 0x56;
        req.b[641] = byte1;
        put16(&req.b[646], 8);
        std::memcpy(req.data(), bytes, n);
        EXPECT_EQ(0, req.send(host));
        return req;
    }
    // Sends an image in chunks of 8192; the error word of each chunk.
    static std::vector<uint16_t> download(int host, const Buf& img) {
        std::vector<uint16_t> out;
        for (size_t at = 0; at < img.size(); at += 8192) {
            uint32_t n = uint32_t(std::min<size_t>(8192, img.size() - at));
            Corvane req = chunk(host, img.data() + at, n);
            out.push_back(req.firmwareStatus() ? req.errorWord() : 0);
        }
        return out;
    }
};

}  // namespace

TEST_F(Flash, ImageInstalledAfterItsLastChunk) {
    ASSERT_EQ(0, lock(0, 0x106));
    EXPECT_EQ((std::vector<uint16_t>{0x0231, 0x0231, 0}), download(0, image(21000)));
    ASSERT_EQ(0, lock(0, 0x107));
    auto c = scenario()["controllers"][0];
    EXPECT_EQ("FH 2.00.00.001", c["firmware"]);
    EXPECT_EQ(38, c["srl"]);
    EXPECT_EQ(1, c["flash"]["images"]);
    EXPECT_EQ((std::vector<int>{8192, 8192, 4616}), c["flash"]["chunks"].get<std::vector<int>>());
    auto fw = corvaneParam(0x52, 0x402, 3, 16);
    ASSERT_EQ(0, fw.send(0));
    EXPECT_EQ("FH 2.00.00.001", text(fw.data() + 8, 16));
}

TEST_F(Flash, ChecksumErrorWhenTold) {
    ASSERT_EQ(0, lock(1, 0x106));
    EXPECT_EQ((std::vector<uint16_t>{0x0231, 0x0234}), download(1, image(9000)));
    EXPECT_EQ((std::vector<uint16_t>{0x0231, 0}), download(1, image(9000)));
    auto c = scenario()["controllers"][1];
    EXPECT_EQ(1, c["flash"]["images"]);
    EXPECT_FALSE(c["flash"].contains("checksum_errors"));
}

TEST_F(Flash, RefusedChunks) {
    Buf img = image(100);
    // Without the driver lock.
    EXPECT_EQ(0x0108, chunk(0, img.data(), 100).errorWord());
    ASSERT_EQ(0, lock(0, 0x106));
    // Wrong command size, an empty or oversized chunk.
    EXPECT_EQ(0x0103, chunk(0, img.data(), 100, 5).errorWord());
    EXPECT_EQ(0x0103, chunk(0, img.data(), 0).errorWord());
    Buf big(8193, 0);
    EXPECT_EQ(0x0103, chunk(0, big.data(), 8193).errorWord());
    // A first chunk without a usable header.
    Buf noHeader(32, 0);
    EXPECT_EQ(0x01D0, chunk(0, noHeader.data(), 32).errorWord());
    // More bytes than the header announced: the image is thrown away.
    Buf small = image(100);
    put32(&small[4], 80);
    EXPECT_EQ(0x0234, chunk(0, small.data(), 100).errorWord());
    EXPECT_EQ("FH 1.00", scenario()["controllers"][0]["firmware"]);
}

// The controller takes any bytes as the version: the scenario keeps them
// (each byte that is no UTF-8 as \xHH, a backslash as \\) and every
// process reads them back as they were.
TEST_F(Flash, VersionOfAnyBytesIsKeptAsItWas) {
    const struct {
        std::string bytes, kept;
    } cases[] = {
        {"4.\xb7\xe9.00.026", "4.\\xB7\\xE9.00.026"},
        {"4.\\xB7\\", "4.\\\\xB7\\\\"},  // reads as an escape, holds none
        {"\xc3\xa9 \xc3 \xed\xa0\x80", "\xc3\xa9 \\xC3 \\xED\\xA0\\x80"},  // é; a cut
                                                                           // one; a surrogate
        {"\xf4\x90\x80\x80\xff", "\\xF4\\x90\\x80\\x80\\xFF"},             // beyond U+10FFFF
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept);
        ASSERT_EQ(0, lock(0, 0x106));
        ASSERT_EQ((std::vector<uint16_t>{0}), download(0, image(100, c.bytes)));
        ASSERT_EQ(0, lock(0, 0x107));
        EXPECT_EQ(c.kept, scenario()["controllers"][0]["firmware"]);
        vkemu::resetForTest(root.path());  // as the next process reads it
        auto fw = corvaneParam(0x52, 0x402, 3, 16);
        ASSERT_EQ(0, fw.send(0));
        EXPECT_EQ(c.bytes, text(fw.data() + 8, 16));
    }
}
