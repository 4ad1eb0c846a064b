/*
 * Tests the profile and moderation calls on the emulated adapter. Each test opens a context
 * through openProfile, then checks the returned status, the file left in the sandbox, or the FIB
 * commands recorded since a count taken before the calls.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "emu/ubo/fib.h"
#include "tests/ubocli/api/core/config_fixture.h"
#include "ubocli/api/maintenance/profiling.h"

namespace {

using namespace ubo;
namespace fs = std::filesystem;

class ProfilingTest : public ubotest::ConfigTest {
  protected:
    // The JSON given becomes the value of "profile", opened read-write because a read-only open is
    // refused for these calls.
    ORVAPI_CONTEXT& openProfile(const std::string& profile) {
        return openWith(R"("profile": )" + profile, ORV_ACC_READ_WRITE);
    }
    // Maps a name under /tmp, as the API is given it, to its sandbox path; file("") is the
    // directory itself, which the tests list to find leftovers.
    std::string file(const char* name) { return inSandbox(std::string("/tmp/") + name); }
    // The FIB commands sent since `from`.
    static std::vector<uint32_t> fibsSince(uint64_t from) {
        std::vector<uint32_t> out;
        // Records of other codes are skipped; of each kSendFib record only the low 16 bits of word
        // 4 are kept.
        for (const auto& r : since(from))
            if (r.code == uboemu::kSendFib) out.push_back(word(r.record, 4) & 0xFFFF);
        return out;
    }
};

TEST_F(ProfilingTest, TheSavedFileIsTheRecordThenTheData) {
    ORVAPI_CONTEXT& c = openProfile(R"({"count": 10, "size": 70, "address": 8192})");
    { std::ofstream(file("prof.bin")) << "older profile"; }
    EXPECT_EQ(OrvProfile(c.handle, kProfileSave, "/tmp/prof.bin"), ORV_STS_OK);
    std::string bytes = ubotest::readHostFile(file("prof.bin"));
    // A 24-byte record of six words, then count times size bytes of data: 10 x 70 = 700.
    ASSERT_EQ(bytes.size(), 24u + 700u);
    uint32_t words[6];
    std::memcpy(words, bytes.data(), 24);
    EXPECT_EQ(words[1], 10u);
    EXPECT_EQ(words[2], 70u);
    EXPECT_EQ(words[3], 8192u);
    // The data must equal emulator memory from 8192 through 8891, so the older file's text is
    // wholly replaced.
    for (uint32_t i = 0; i < 700; ++i)
        ASSERT_EQ(static_cast<uint8_t>(bytes[24 + i]), uboemu::memoryByte(8192 + i)) << i;
    // Nothing is left behind next to the target.
    for (const auto& e : fs::directory_iterator(file("")))
        EXPECT_EQ(e.path().filename(), "prof.bin");
}

TEST_F(ProfilingTest, AZeroWordWritesNothingAndAFailedReadKeepsTheOldFile) {
    for (const char* profile : {R"({"count": 0, "size": 70, "address": 8192})",
                                R"({"count": 3, "size": 0, "address": 8192})",
                                R"({"count": 3, "size": 70, "address": 0})"}) {
        ORVAPI_CONTEXT& c = openProfile(profile);
        EXPECT_EQ(OrvProfile(c.handle, kProfileSave, "/tmp/none.bin"), ORV_STS_OK);
        EXPECT_FALSE(fs::exists(file("none.bin")));
    }
    // Memory beyond the adapter's: the read fails; the old file stays whole.
    ORVAPI_CONTEXT& c = openProfile(R"({"count": 1, "size": 4096, "address": 1048000})");
    { std::ofstream(file("prof.bin")) << "keep"; }
    EXPECT_NE(OrvProfile(c.handle, kProfileSave, "/tmp/prof.bin"), ORV_STS_OK);
    EXPECT_EQ(ubotest::readHostFile(file("prof.bin")), "keep");
    for (const auto& e : fs::directory_iterator(file("")))
        EXPECT_EQ(e.path().filename(), "prof.bin");
    // A link planted at the target is not followed.
    ORVAPI_CONTEXT& d = openProfile(R"({"count": 1, "size": 16, "address": 64})");
    // The link points at the kept file; saving through it must return 415 and leave "keep"
    // unchanged.
    fs::create_symlink(file("prof.bin"), file("link.bin"));
    EXPECT_EQ(OrvProfile(d.handle, kProfileSave, "/tmp/link.bin"), 415);
    EXPECT_EQ(ubotest::readHostFile(file("prof.bin")), "keep");
}

TEST_F(ProfilingTest, StartStopAndModerationAnswerTheExchange) {
    ORVAPI_CONTEXT& c = openProfile("{}");
    uint64_t before = uboemu::requestCount();
    EXPECT_EQ(OrvProfile(c.handle, kProfileStart, nullptr), ORV_STS_OK);
    EXPECT_EQ(OrvProfile(c.handle, kProfileStop, nullptr), ORV_STS_OK);
    // Operation 4 is refused with 456 and, like the unknown moderation operation, adds no FIB to
    // the six below.
    EXPECT_EQ(OrvProfile(c.handle, 4, nullptr), 456);
    uint32_t value = 250;
    EXPECT_EQ(OrvModeration(c.handle, kModerationSetTimer, &value), ORV_STS_OK);
    value = 8;
    EXPECT_EQ(OrvModeration(c.handle, kModerationSetCount, &value), ORV_STS_OK);
    value = 0;
    EXPECT_EQ(OrvModeration(c.handle, kModerationGetTimer, &value), ORV_STS_OK);
    EXPECT_EQ(value, 250u);
    EXPECT_EQ(OrvModeration(c.handle, kModerationGetCount, &value), ORV_STS_OK);
    EXPECT_EQ(value, 8u);
    // An unknown operation sends nothing.
    EXPECT_EQ(OrvModeration(c.handle, 7, &value), 92);
    // One code per successful call in order: start, stop, set timer, set count, then both reads,
    // which send the same code 128.
    std::vector<uint32_t> want = {121, 122, 126, 127, 128, 128};
    EXPECT_EQ(fibsSince(before), want);

    // A failed exchange is not reported as success, and leaves the value.
    load(R"({"ubo": {"adapters": [{"host": 0, "faults": [{"type": "errno", "errno": "EIO"}]}]}})");
    value = 77;
    // With the injected EIO the read returns 479 and leaves the caller's 77 in place; start and a
    // set fail the same way.
    EXPECT_EQ(OrvModeration(c.handle, kModerationGetTimer, &value), 479);
    EXPECT_EQ(value, 77u);
    EXPECT_EQ(OrvProfile(c.handle, kProfileStart, nullptr), 479);
    EXPECT_EQ(OrvModeration(c.handle, kModerationSetTimer, &value), 479);
}

TEST_F(ProfilingTest, AReadOnlyOpenIsRefused) {
    ORVAPI_CONTEXT& c = openWith("", ORV_ACC_READ_ONLY);
    uint32_t value = 1;
    uint64_t before = uboemu::requestCount();
    // Both calls are refused with 122 before any exchange, so no FIB is recorded.
    EXPECT_EQ(OrvModeration(c.handle, kModerationSetTimer, &value), 122);
    EXPECT_EQ(OrvProfile(c.handle, kProfileStart, nullptr), 122);
    EXPECT_TRUE(fibsSince(before).empty());
}

}  // namespace
