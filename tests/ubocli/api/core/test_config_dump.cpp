/*
 * Checks how MSC_DumpConfigData lays out an adapter's configuration dump in the sandbox. The dump
 * is a 512-byte header holding the slice count and serial number, then an 8192-byte block, then
 * 65536 bytes for each slice in slice order. Each test loads an emulated adapter, opens it
 * read-write and dumps through a wrapper that turns the thrown status into a return value, then
 * reads the file back. The failure cases cover an unreadable slice, an oversized slice count, and
 * unsafe or missing target paths. A last test checks the PnP hooks.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/ubocli/api/core/open_fixture.h"
#include "ubocli/api/core/config_dump.h"
#include "ubocli/api/core/handle_table.h"

namespace {

using namespace ubo;

class DumpTest : public ubotest::OpenTest {
  protected:
    // Builds a disk list such as {"bus": 0, "target": 0},{"bus": 0, "target": 1} for disks=2. The
    // extra text is spliced in after the disks array, inside the same adapter object, so it must
    // begin with a comma.
    ORVAPI_CONTEXT& openAdapter(int disks, const char* extra = "") {
        std::string list;
        for (int i = 0; i < disks; ++i)
            list +=
                std::string(i ? "," : "") + R"({"bus": 0, "target": )" + std::to_string(i) + "}";
        load(std::string(R"({"ubo": {"adapters": [{"disks": [)") + list + "]" + extra + "}]}}");
        ORV_HANDLE h = 0;
        EXPECT_EQ(open(L"ubo0", ORV_ACC_READ_WRITE, &h), ORV_STS_OK);
        return *HandleToContext(h);
    }
    // The dump reports failure by throwing ORV_STATUS. Catching it here lets each test compare a
    // single status, where ORV_STS_OK means nothing was thrown.
    static ORV_STATUS dump(ORVAPI_CONTEXT& c, const char* path) {
        try {
            MSC_DumpConfigData(c, path);
            return ORV_STS_OK;
        } catch (ORV_STATUS st) {
            return st;
        }
    }
    std::string file(const char* path) { return ubotest::readHostFile(inSandbox(path)); }
};

// Expected byte i of the emulated slice, truncated to 8 bits. For example, sliceByte(2, 513) = 74
// + 1 + 513 = 588, which is stored as 76.
uint8_t sliceByte(uint32_t slice, size_t i) {
    return static_cast<uint8_t>(slice * 37 + i / 512 + i);
}

TEST_F(DumpTest, AnAdapterWithoutSlicesGivesTheHeaderAndTheNvram) {
    ORVAPI_CONTEXT& c = openAdapter(0);
    ASSERT_EQ(dump(c, "/tmp/dump0"), ORV_STS_OK);
    std::string d = file("/tmp/dump0");
    // 8704 is the 512-byte header plus the 8192-byte block, with no slice data after it.
    ASSERT_EQ(d.size(), 8704u);
    uint32_t count = 99, serial = 0;
    std::memcpy(&count, d.data(), 4);
    std::memcpy(&serial, d.data() + 4, 4);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(serial, c.generalInformation.serialNumber);
    EXPECT_EQ(d.substr(12, 500).find_first_not_of('\0'), std::string::npos);  // zeros
    // (300 * 7) ^ (300 >> 8) = 2100 ^ 1 = 2101, which truncates to 53.
    EXPECT_EQ(static_cast<uint8_t>(d[512 + 300]), static_cast<uint8_t>((300 * 7) ^ (300 >> 8)));
    struct stat st {};
    ASSERT_EQ(::stat(inSandbox("/tmp/dump0").c_str(), &st), 0);
    // The dump is created readable and writable by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DumpTest, EverySliceHasItsPlace) {
    ORVAPI_CONTEXT& c = openAdapter(3);
    ASSERT_EQ(dump(c, "/tmp/dump3"), ORV_STS_OK);
    std::string d = file("/tmp/dump3");
    // 8704 + 3 * 65536 = 205312. Slice 2 starts at 8704 + 2 * 65536 = 139776.
    ASSERT_EQ(d.size(), 205312u);
    for (size_t i : {0ul, 1ul, 513ul, 65535ul})
        EXPECT_EQ(static_cast<uint8_t>(d[139776 + i]), sliceByte(2, i)) << i;
    EXPECT_EQ(static_cast<uint8_t>(d[8704 + 65536 + 5]), sliceByte(1, 5));
}

TEST_F(DumpTest, ASliceThatCannotBeReadLeavesAFileOfZeros) {
    load(R"({"ubo": {"adapters": [{"disks": [{"bus": 0, "target": 0},
        {"bus": 0, "target": 1, "unreadable": true}, {"bus": 0, "target": 2}]}]}})");
    ORV_HANDLE h = 0;
    ASSERT_EQ(open(L"ubo0", ORV_ACC_READ_WRITE, &h), ORV_STS_OK);
    ORVAPI_CONTEXT& c = *HandleToContext(h);
    // Reading the disk marked unreadable fails. The file keeps its full size, but every byte is
    // zero, so neither header values nor slice data survive.
    EXPECT_EQ(dump(c, "/tmp/dumpz"), ORV_STS_DUMP_SLICE_READ);
    std::string d = file("/tmp/dumpz");
    EXPECT_EQ(d.size(), 8704u + 3 * 65536);
    EXPECT_EQ(d.find_first_not_of('\0'), std::string::npos);
}

TEST_F(DumpTest, ASliceCountBeyondWhatAnAdapterHoldsIsRefused) {
    ORVAPI_CONTEXT& c =
        openAdapter(1, R"(, "faults": [{"type": "reply", "code": 1, "reply": 4294967295}])");
    EXPECT_EQ(dump(c, "/tmp/dumpbig"), ORV_STS_DUMP_SLICE_READ);
    EXPECT_FALSE(std::filesystem::exists(inSandbox("/tmp/dumpbig")));
}

TEST_F(DumpTest, TheDumpIsNeverWrittenThroughALinkNorIntoAMissingDirectory) {
    ORVAPI_CONTEXT& c = openAdapter(1);
    EXPECT_EQ(dump(c, "/tmp/no/such/dir/dump"), ORV_STS_DUMP_OPEN);
    std::string target = inSandbox("/tmp/precious");
    { std::ofstream(target) << "keep"; }
    ASSERT_EQ(::symlink(target.c_str(), inSandbox("/tmp/link").c_str()), 0);
    // A symlink at the path is refused, and the file it points to keeps its contents.
    EXPECT_EQ(dump(c, "/tmp/link"), ORV_STS_DUMP_OPEN);
    EXPECT_EQ(ubotest::readHostFile(target), "keep");
    // An existing regular file is replaced whole; a directory is left alone.
    { std::ofstream(inSandbox("/tmp/old")) << std::string(300000, 'x'); }
    EXPECT_EQ(dump(c, "/tmp/old"), ORV_STS_OK);
    // The 300000-byte file is truncated to one header block plus one slice.
    EXPECT_EQ(file("/tmp/old").size(), 8704u + 65536);
    std::filesystem::create_directory(inSandbox("/tmp/dir"));
    EXPECT_EQ(dump(c, "/tmp/dir"), ORV_STS_DUMP_OPEN);
}

TEST(PnPWindow, TheHooksAnswerAtOnce) {
    EXPECT_EQ(faos_OpenPnPWindow(), 1u);
    faos_ClosePnPWindow();
    // Both waits answer 1 at once, whatever the timeout.
    EXPECT_EQ(faos_WaitForPnPArrival("CT_CreateNewContainer", 60000), 1u);
    EXPECT_EQ(faos_WaitForPnPRemoval("OrvContainer", 60000), 1u);
    EXPECT_EQ(faos_IsMutexLocked(nullptr), 0u);
}

}  // namespace
