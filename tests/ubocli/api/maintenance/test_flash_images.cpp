// Flash-image sets and the controller's flash: saving a set from the
// emulated adapter's flash, reading it back, comparing and writing it, and
// the sets from outside that must be refused without touching the adapter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/ubocli/api/core/config_fixture.h"
#include "ubocli/api/maintenance/flash_update.h"
#include "ubocli/api/maintenance/ufi_format.h"

namespace {

using namespace ubo;

class FlashTest : public ubotest::ConfigTest {
  protected:
    ORVAPI_CONTEXT& adapter(uint32_t type, const std::string& extra = "",
                            uint32_t access = ORV_ACC_READ_WRITE) {
        ORVAPI_CONTEXT& c = openWith(R"("info": {"type": )" + std::to_string(type) + "}" +
                                         (extra.empty() ? "" : ", " + extra),
                                     access);
        c.generalInformation.adapterType = type;
        return c;
    }
    std::string hostFile(const std::string& name) { return inSandbox("/tmp/" + name); }
    std::vector<uint8_t> bytes(const std::string& name) {
        std::string s = ubotest::readHostFile(hostFile(name));
        return {s.begin(), s.end()};
    }
    void put(const std::string& name, const std::vector<uint8_t>& b) {
        std::ofstream(hostFile(name), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    ORV_STATUS load(ORV_HANDLE h, const char* base = "/tmp/img") {
        buffer_.assign(kFlashImageBufferBytes, 0);
        return OrvCreateUFIfromFile(h, base, buffer_.data(), kFlashImageBufferBytes);
    }
    // The last flash request that reached the adapter: its count and operation.
    static std::pair<uint32_t, uint32_t> lastFlashRequest() {
        std::pair<uint32_t, uint32_t> last{0, 0};
        for (const uboemu::RecordedRequest& r : uboemu::recentRequests())
            if (r.code == uboemu::kSendFib && word(r.record, 32) == 3 && word(r.record, 48) == 82)
                last = {word(r.record, 56), word(r.record, 60)};
        return last;
    }
    // Requests of a flash compare of a two-image set: the PCI ids, then
    // 293 pieces of the BIOS and 9,363 of the firmware.
    static constexpr uint64_t kCompareRequests = 1 + 293 + 9363;

    std::vector<uint8_t> buffer_;
};

TEST(UfiFileNames, TheBaseLosesItsExtensionAndFirstNumber) {
    struct Case {
        const char* base;
        uint32_t number, lower;
        const char* name;
    } cases[] = {
        {"image01.ufi", 1, 1, "image01.ufi"},
        {"image", 2, 1, "image02.ufi"},
        {"fw01.UFI", 3, 2, "fw03.UFI"},
        {"image.ufi", 1, 1, "image01.ufi"},
        {"x10.ufi", 1, 1, "x1001.ufi"},
        {"a.ufi", 1, 1, "a.ufi01.ufi"},
        {"dir/set07.Ufi", 12, 1, "dir/set12.ufi"},
    };
    for (const Case& k : cases) {
        char out[64];
        ASSERT_TRUE(MakeUfiFileName(out, sizeof out, k.base, k.number, k.lower));
        EXPECT_STREQ(out, k.name) << k.base;
    }
    char tiny[8];
    EXPECT_FALSE(MakeUfiFileName(tiny, sizeof tiny, "image", 1, 1));
}

TEST(UfiFileNames, LengthsOfALogicalImage) {
    uint32_t two[] = {65536, 2097152};
    EXPECT_EQ(UfiTotalLength(two, 2), 2162804u);
    uint32_t odd[] = {3, 5};  // each image padded to a multiple of 4
    EXPECT_EQ(UfiTotalLength(odd, 2), 76u + 40 + 4 + 8);
}

TEST_F(FlashTest, ATwoImageSaveReadsBackAsTheSameImages) {
    ORV_HANDLE h = adapter(7).handle;
    ASSERT_EQ(OrvSaveFirmwareImage(h, "/tmp/img01.ufi", 0), ORV_STS_OK);
    // 2,162,804 bytes: the first file whole is 1,000,000 bytes, the second
    // holds the rest behind its own header and directory.
    EXPECT_EQ(std::filesystem::file_size(hostFile("img01.ufi")), 1000000u);
    EXPECT_EQ(std::filesystem::file_size(hostFile("img02.ufi")), 116u + 1162804);
    EXPECT_FALSE(std::filesystem::exists(hostFile("img03.ufi")));
    EXPECT_EQ(
        std::filesystem::status(hostFile("img01.ufi")).permissions() & std::filesystem::perms::all,
        std::filesystem::perms(0644));

    ASSERT_EQ(load(h), ORV_STS_OK);
    UfiLoadedSet set = UfiLoaded();
    ASSERT_TRUE(set.valid);
    EXPECT_EQ(set.header.totalLength, 2162804u);
    EXPECT_EQ(set.header.fileCount, 2u);
    EXPECT_EQ(std::string(set.header.title), "Telmora User Flash Image B4600\x1A");
    ASSERT_EQ(set.directory.size(), 2u);
    EXPECT_EQ(set.directory[0].imageId, 2u);  // the BIOS first
    EXPECT_EQ(set.directory[0].offset, 116u);
    EXPECT_EQ(set.directory[1].imageId, 1u);
    EXPECT_EQ(set.directory[1].offset, 116u + 65536);
    EXPECT_EQ(set.directory[1].build, 4600u);
    EXPECT_EQ(set.directory[0].build, 0u);  // the BIOS has no flash directory
    // The images in the buffer are what the flash holds.
    uint64_t before = uboemu::requestCount();
    EXPECT_EQ(OrvUpdateFlash(buffer_.data(), kFlashCompare, h), ORV_STS_OK);
    EXPECT_EQ(uboemu::requestCount() - before, kCompareRequests);  // nothing written
    EXPECT_EQ(lastFlashRequest(),
              std::make_pair(uint32_t{2097152 % 224}, uint32_t{kFlashReadFirmware}));
}

TEST_F(FlashTest, AOneImageSaveReadsItsFlashInPiecesAndWritesFourFiles) {
    ORV_HANDLE h = adapter(9).handle;
    uint64_t before = uboemu::requestCount();
    ASSERT_EQ(OrvSaveFirmwareImage(h, "/tmp/big", 0), ORV_STS_OK);
    // The PCI ids, then 19,894 pieces of 224 bytes and one of 192.
    EXPECT_EQ(uboemu::requestCount() - before, 1u + 19894 + 1);
    EXPECT_EQ(lastFlashRequest(), std::make_pair(192u, uint32_t{kFlashReadFirmware}));
    for (const uboemu::RecordedRequest& r : uboemu::recentRequests()) {
        if (r.code != uboemu::kSendFib || word(r.record, 60) != kFlashReadFirmware) continue;
        EXPECT_TRUE(word(r.record, 56) == 224 || word(r.record, 52) == 4456448 - 192);
    }
    for (const char* f : {"big01.ufi", "big02.ufi", "big03.ufi", "big04.ufi"})
        EXPECT_TRUE(std::filesystem::exists(hostFile(f))) << f;
    EXPECT_FALSE(std::filesystem::exists(hostFile("big05.ufi")));
    // A set that fills the largest image still fits the update's buffer.
    EXPECT_EQ(load(h, "/tmp/big"), ORV_STS_OK);
    EXPECT_EQ(UfiLoaded().directory.at(0).imageId, 4u);
}

TEST_F(FlashTest, ExistingFilesAreKeptUnlessOverwritingIsAsked) {
    ORV_HANDLE h = adapter(7).handle;
    std::string precious = inSandbox("/tmp/precious");
    { std::ofstream(precious) << "keep"; }
    ASSERT_EQ(::symlink(precious.c_str(), hostFile("img01.ufi").c_str()), 0);
    EXPECT_EQ(OrvSaveFirmwareImage(h, "/tmp/img", 0), ORV_STS_UFI_EXISTS);
    EXPECT_EQ(OrvSaveFirmwareImage(h, "/tmp/img", 1), ORV_STS_UFI_WRITE);  // never through a link
    EXPECT_EQ(ubotest::readHostFile(precious), "keep");
    std::filesystem::remove(hostFile("img01.ufi"));
    ASSERT_EQ(OrvSaveFirmwareImage(h, "/tmp/img", 0), ORV_STS_OK);
    EXPECT_EQ(OrvSaveFirmwareImage(h, "/tmp/img", 0), ORV_STS_UFI_EXISTS);
    EXPECT_EQ(OrvSaveFirmwareImage(h, "/tmp/img", 1), ORV_STS_OK);
    EXPECT_EQ(load(h), ORV_STS_OK);
    // An adapter type without a known flash layout saves nothing.
    ORV_HANDLE other = adapter(3).handle;
    EXPECT_EQ(OrvSaveFirmwareImage(other, "/tmp/none", 0), ORV_STS_OK);
    EXPECT_FALSE(std::filesystem::exists(hostFile("none01.ufi")));
}

TEST_F(FlashTest, AnUpperCaseSetIsFoundAndMissingFilesAreReported) {
    ORV_HANDLE h = adapter(7).handle;
    ASSERT_EQ(OrvSaveFirmwareImage(h, "/tmp/img", 0), ORV_STS_OK);
    std::filesystem::rename(hostFile("img01.ufi"), hostFile("img01.UFI"));
    std::filesystem::rename(hostFile("img02.ufi"), hostFile("img02.UFI"));
    EXPECT_EQ(load(h), ORV_STS_OK);
    std::filesystem::remove(hostFile("img02.UFI"));
    EXPECT_EQ(load(h), ORV_STS_UFI_READ);
    EXPECT_EQ(load(h, "/tmp/nothing"), ORV_STS_UFI_READ);
}

// Sets whose files were changed after the save: every one is refused, and
// an update of a refused set never reaches the adapter's flash.
TEST_F(FlashTest, ChangedAndLyingSetsAreRefused) {
    ORV_HANDLE h = adapter(7).handle;
    ASSERT_EQ(OrvSaveFirmwareImage(h, "/tmp/img", 0), ORV_STS_OK);
    const std::vector<uint8_t> first = bytes("img01.ufi"), second = bytes("img02.ufi");
    auto word32 = [](std::vector<uint8_t>& b, size_t off, uint32_t v) {
        std::memcpy(b.data() + off, &v, 4);
    };
    struct Case {
        const char* what;
        ORV_STATUS expected;
        void (*change)(std::vector<uint8_t>& one, std::vector<uint8_t>& two);
    } cases[] = {
        {"one data byte", ORV_STS_UFI_FORMAT,
         [](std::vector<uint8_t>&, std::vector<uint8_t>& two) { two[5000] ^= 1; }},
        {"checksum and complement", ORV_STS_UFI_FORMAT,
         [](std::vector<uint8_t>& one, std::vector<uint8_t>&) {
             one[32] += 1;
             one[36] -= 1;
         }},
        {"total length beyond the buffer", ORV_STS_UFI_FORMAT,
         [](std::vector<uint8_t>& one, std::vector<uint8_t>&) { one[58] = 0x7F; }},
        {"directory count beyond the buffer", ORV_STS_UFI_FORMAT,
         [](std::vector<uint8_t>& one, std::vector<uint8_t>&) { one[70] = 0x10; }},
        {"data beyond the total length", ORV_STS_UFI_FORMAT,
         [](std::vector<uint8_t>&, std::vector<uint8_t>& two) { two.resize(two.size() + 8); }},
        {"a missing chunk", ORV_STS_UFI_FORMAT,
         [](std::vector<uint8_t>& one, std::vector<uint8_t>&) { one[64] = 3; }},
        {"another build", ORV_STS_UFI_BUILD,
         [](std::vector<uint8_t>&, std::vector<uint8_t>& two) { two[72] += 1; }},
        {"another file number", ORV_STS_UFI_FILE_NUMBER,
         [](std::vector<uint8_t>&, std::vector<uint8_t>& two) { two[60] = 3; }},
        {"not a flash image", ORV_STS_UFI_MISSING,
         [](std::vector<uint8_t>&, std::vector<uint8_t>& two) { two[0] = 'X'; }},
    };
    for (const Case& k : cases) {
        std::vector<uint8_t> one = first, two = second;
        k.change(one, two);
        put("img01.ufi", one);
        put("img02.ufi", two);
        EXPECT_EQ(load(h), k.expected) << k.what;
    }
    // An image that the directory puts beyond the data is refused too,
    // even with the sums made to agree.
    std::vector<uint8_t> one = first, two = second;
    uint32_t offset = 0;
    std::memcpy(&offset, one.data() + 76 + 20 + 4, 4);
    word32(one, 76 + 20 + 4, offset + 8);
    word32(two, 76 + 20 + 4, offset + 8);
    uint32_t sum = 0;  // the image's byte sum grew by 8 with the offset
    std::memcpy(&sum, one.data() + 32, 4);
    word32(one, 32, (sum + 8) & 0xFFFF);
    word32(one, 36, ~((sum + 8) & 0xFFFF));
    put("img01.ufi", one);
    put("img02.ufi", two);
    EXPECT_EQ(load(h), ORV_STS_UFI_FORMAT);
}

TEST_F(FlashTest, AnUpdateOfARefusedSetWritesNothing) {
    ORV_HANDLE h = adapter(7).handle;
    ASSERT_EQ(OrvSaveFirmwareImage(h, "/tmp/img", 0), ORV_STS_OK);
    ASSERT_EQ(load(h), ORV_STS_OK);
    std::vector<uint8_t> one = bytes("img01.ufi");
    one[58] = 0x7F;  // a header that lies about its length
    put("img01.ufi", one);
    uint64_t before = uboemu::requestCount();
    EXPECT_EQ(load(h), ORV_STS_UFI_FORMAT);
    // The set read before is forgotten with the failed read: an update of
    // what the buffer holds now is refused before any flash request.
    EXPECT_FALSE(UfiLoaded().valid);
    EXPECT_EQ(OrvUpdateFlash(buffer_.data(), kFlashWrite, h), ORV_STS_UFI_FORMAT);
    EXPECT_EQ(uboemu::requestCount(), before);
}

TEST_F(FlashTest, TheSetMustBeForThisControllerAndRecentEnough) {
    // A set of build 3,060 saved from a type-8 adapter.
    ORV_HANDLE h = adapter(8, R"("flash": {"build": 3060})").handle;
    ASSERT_EQ(OrvSaveFirmwareImage(h, "/tmp/old", 0), ORV_STS_OK);
    ASSERT_EQ(load(h, "/tmp/old"), ORV_STS_OK);
    uint64_t before = uboemu::requestCount();
    EXPECT_EQ(OrvUpdateFlash(buffer_.data(), kFlashWrite, h), ORV_STS_FLASH_BUILD_TOO_OLD);
    EXPECT_EQ(uboemu::requestCount() - before, 1u);  // the PCI ids, nothing written
    EXPECT_EQ(OrvUpdateFlash(buffer_.data(), kFlashCompare, h), ORV_STS_OK);

    h = adapter(8, R"("flash": {"build": 3061})").handle;
    ASSERT_EQ(OrvSaveFirmwareImage(h, "/tmp/new", 0), ORV_STS_OK);
    ASSERT_EQ(load(h, "/tmp/new"), ORV_STS_OK);
    before = uboemu::requestCount();
    EXPECT_EQ(OrvUpdateFlash(buffer_.data(), kFlashWrite, h), ORV_STS_OK);
    // Each image: its start, its pieces, the end of the transfer and the
    // read-back of its pieces.
    EXPECT_EQ(uboemu::requestCount() - before, 1u + (1 + 293 + 1 + 293) + (1 + 9363 + 1 + 9363));
    EXPECT_EQ(lastFlashRequest().second, uint32_t{kFlashReadFirmware});

    // Another controller type: a write is refused, a compare warns and
    // still compares every image.
    ORV_HANDLE other = adapter(8, R"("flash": {"build": 3061}, "pci": {"device": 99})").handle;
    before = uboemu::requestCount();
    EXPECT_EQ(OrvUpdateFlash(buffer_.data(), kFlashWrite, other), ORV_STS_FLASH_WRONG_CONTROLLER);
    EXPECT_EQ(uboemu::requestCount() - before, 1u);
    EXPECT_EQ(OrvUpdateFlash(buffer_.data(), kFlashCompare, other), ORV_STS_OK);
    EXPECT_EQ(uboemu::requestCount() - before, 1u + kCompareRequests);
}

TEST_F(FlashTest, ADifferentFlashIsFoundByTheCompare) {
    ORV_HANDLE h = adapter(7).handle;
    ASSERT_EQ(OrvSaveFirmwareImage(h, "/tmp/img", 0), ORV_STS_OK);
    ASSERT_EQ(load(h), ORV_STS_OK);
    // The same adapter with a firmware of another build.
    h = adapter(7, R"("flash": {"build": 4700})").handle;
    EXPECT_EQ(OrvUpdateFlash(buffer_.data(), kFlashCompare, h), ORV_STS_FLASH_MISMATCH);
    // Writing the set puts the saved firmware back; it then compares equal.
    EXPECT_EQ(OrvUpdateFlash(buffer_.data(), kFlashWrite, h), ORV_STS_OK);
    EXPECT_EQ(OrvUpdateFlash(buffer_.data(), kFlashCompare, h), ORV_STS_OK);
}

TEST_F(FlashTest, ASetForAnotherOemIsRefused) {
    ORV_HANDLE h = adapter(7, R"("flash": {"oem_id": 34})").handle;
    ASSERT_EQ(OrvSaveFirmwareImage(h, "/tmp/img", 0), ORV_STS_OK);
    EXPECT_EQ(load(h), ORV_STS_FLASH_WRONG_CONTROLLER);
    uint16_t vendor = 0, device = 0, subVendor = 0, subsystem = 0;
    ASSERT_EQ(OrvGetPCIIds(h, &vendor, &device, &subVendor, &subsystem), ORV_STS_OK);
    EXPECT_EQ(device, 0x207);
    EXPECT_EQ(subVendor, vendor);
}

}  // namespace
