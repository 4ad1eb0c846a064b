#include <gtest/gtest.h>

#include "tests/ubocli/api/core/open_fixture.h"
#include "tests/ubocli/cli/cli_test_support.h"
#include "ubocli/cli/cli_session.h"
#include "ubocli/cli/process.h"

namespace {

using ubo::IsCommandAvailable;
using ubotest::RecordingCli;

// No adapter open, this platform (OS type 5), OEM code 3.
constexpr uint32_t kNoAdapter = 0xFFEC01F4;
// An adapter open whose feature flags have bit 11 and neither bit 0 nor 1,
// with adapter word 19 neither 4 nor 5, without lab mode.
constexpr uint32_t kAdapterOpen = 0xEFE801F4;

struct ClusterForAllScope {
    explicit ClusterForAllScope(int on) { ubo::ClusterForAll = on; }
    ~ClusterForAllScope() { ubo::ClusterForAll = 0; }
};

TEST(Availability, MasksAgainstFlags) {
    struct Case {
        uint32_t mask;
        uint32_t flags;
        int clusterForAll;
        bool available;
    } cases[] = {
        {0x0, 0x0, 0, true},  // a mask of 0 is always there
        // OS families of ids 1 and 10 with OEM 3 or 4: only with clusterforall.
        {0x309, kNoAdapter, 0, false},
        {0x309, kNoAdapter, 1, true},
        // Lab rows come with bit 28 (no adapter, or lab mode) whatever the rest.
        {0x1000050F, kNoAdapter, 0, true},
        {0x1000050F, kNoAdapter & ~0xFFu & ~0xFF00u, 0, true},
        // Without bit 28 they need one OS bit and OEM bit 8 or 10.
        {0x1000050F, kAdapterOpen, 0, true},
        {0x1000050F, (kAdapterOpen & ~0x100u) | 0x200u, 0, false},
        {0x1000050F, kAdapterOpen & ~0xFu, 0, false},
        // Battery rows go once adapter word 19 is 4 or 5 (bit 19 clear).
        {0x800FF, kAdapterOpen, 0, true},
        {0x800FF, kAdapterOpen & ~0x80000u, 0, false},
        // Feature bits need all of theirs; the OS and OEM bytes any of theirs.
        {0x240000, kNoAdapter, 0, true},
        {0x240000, kNoAdapter & ~0x40000u, 0, false},
        {0x20000, kNoAdapter, 1, false},  // bit 17 never comes, not even with clusterforall
        {0x600, kNoAdapter, 0, false},
        {0x500, kNoAdapter, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "mask 0x" << c.mask << " flags 0x" << c.flags
                                        << " clusterforall " << c.clusterForAll);
        ClusterForAllScope scope(c.clusterForAll);
        EXPECT_EQ(IsCommandAvailable(c.mask, c.flags), c.available);
    }
}

class ContextFlagsTest : public ubotest::OpenTest {
  protected:
    void TearDown() override {
        ubo::ClearLabMode();
        OpenTest::TearDown();
    }
    // The flags with the adapter of this scenario open.
    uint32_t flagsWithAdapter(const char* info) {
        load(std::string(R"({"ubo": {"adapters": [{"host": 0, "info": )") + info + "}]}}");
        ubo::ORV_HANDLE handle = 0;
        EXPECT_EQ(open(L"ubo0", 1, &handle), ubo::ORV_STS_OK);
        RecordingCli cli;
        cli.Session->Handle = handle;
        cli.ComputeContextFlags();
        cli.Session->Handle = 0;  // the fixture closes it
        return cli.GetFlags();
    }
};

TEST_F(ContextFlagsTest, WithoutAnAdapterTheBuildsRecordDecides) {
    RecordingCli cli;
    cli.ComputeContextFlags();
    EXPECT_EQ(cli.GetFlags(), kNoAdapter);
    EXPECT_EQ(cli.ContextInfo->osType, 5u);
}

TEST_F(ContextFlagsTest, AnOpenAdapterWithdrawsWhatItLacks) {
    EXPECT_EQ(flagsWithAdapter(R"({"features": 2048})"), kAdapterOpen);
    EXPECT_EQ(flagsWithAdapter(R"({"features": 2048, "word76": 5})"), kAdapterOpen & ~0x80000u);
    EXPECT_EQ(flagsWithAdapter(R"({"features": 2048, "word76": 4})"), kAdapterOpen & ~0x80000u);
    // No alarm without feature bit 11; snapshot rows stay away on this host.
    EXPECT_EQ(flagsWithAdapter(R"({"features": 3})"), kAdapterOpen & ~0x200000u);
    ubo::SetLabMode();
    EXPECT_EQ(flagsWithAdapter(R"({"features": 2048})"), kAdapterOpen | 0x10000000u);
}

}  // namespace
