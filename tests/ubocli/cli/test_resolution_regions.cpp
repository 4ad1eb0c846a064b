#include <gtest/gtest.h>

#include <string>

#include "tests/ubocli/api/core/open_fixture.h"
#include "tests/ubocli/cli/cli_test_support.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/params.h"
#include "ubocli/cli/resolution.h"
#include "ubocli/os/access_type.h"

namespace {

using ubotest::RecordingCli;

constexpr uint64_t kSector = 512;

// An open emulated adapter behind the interpreter's session.
class ResolutionAdapterTest : public ubotest::OpenTest {
  protected:
    void TearDown() override {
        cli.Session->Handle = 0;
        OpenTest::TearDown();
    }
    ubo::ORV_HANDLE openAdapter(const wchar_t* name) {
        ubo::ORV_HANDLE h = 0;
        EXPECT_EQ(open(name, ubo::ORV_ACC_READ_WRITE, &h), ubo::ORV_STS_OK);
        return h;
    }
    void openFirst(const std::string& adapters) {
        load(R"({"ubo": {"adapters": [)" + adapters + "]}}");
        cli.Session->Handle = openAdapter(L"ubo0");
    }
    // A free space as typed on a command line.
    static ubo::CParamFreeSpace space(const char* text) {
        ubo::CParamFreeSpace s;
        int pos = 0;
        EXPECT_TRUE(s.ParseAt(ubo::CCliString(text), pos)) << text;
        return s;
    }
    // Resolves and answers "start/size" or the line printed.
    std::string resolve(ubo::CParamFreeSpace s, int follow) {
        cli.paged.clear();
        if (!ubo::ResolveFreeSpace(cli, s, follow)) return cli.paged;
        uint64_t start = 0, size = 0;
        s.GetOffset(start);
        s.GetSize(size);
        return std::to_string(start) + "/" + std::to_string(size);
    }
    static std::string at(uint64_t start, uint64_t size) {
        return std::to_string(start) + "/" + std::to_string(size);
    }

    RecordingCli cli;
};

// Disk (0,0): free 128-1127, a volume 1128-2127, free 2128-3127, a volume
// 3128-4127, free 4128-10127. Disk (0,1): 137 free sectors; disk (0,2):
// 117.
const char* const kGaps = R"({"disks": [
    {"bus": 0, "target": 0, "capacity": 10128},
    {"bus": 0, "target": 1, "capacity": 265},
    {"bus": 0, "target": 2, "capacity": 245}],
  "containers": [
    {"number": 0, "type": "volume", "members": [{"disk": 0, "start": 1128, "size": 1000}]},
    {"number": 1, "type": "volume", "members": [{"disk": 0, "start": 3128, "size": 1000}]}]})";

// Free spaces without a size: each takes the next free region, in whole
// 64K units; what is left of a region is not handed out as another one.
TEST_F(ResolutionAdapterTest, FreeSpacesOfOneCommandTakeDistinctRegions) {
    openFirst(kGaps);
    const uint64_t unitsOf1000 = 7 * 65536, unitsOf6000 = 46 * 65536;
    EXPECT_EQ(resolve(space("0"), 0), at(128 * kSector, unitsOf1000));
    EXPECT_EQ(resolve(space("0"), 1), at(2128 * kSector, unitsOf1000));
    EXPECT_EQ(resolve(space("0"), 1), at(4128 * kSector, unitsOf6000));
    // The leftovers of the three regions are no free space of their own.
    EXPECT_EQ(resolve(space("0"), 1),
              "Command Error: <Free space (BUS=0,ID=0,LUN=0) cannot be located on adapter>\n");
    // A new command starts over.
    EXPECT_EQ(resolve(space("0"), 0), at(128 * kSector, unitsOf1000));
    // 137 sectors (70,144 bytes) give one 64K unit; 117 (59,904) are too few.
    EXPECT_EQ(resolve(space("1"), 0), at(128 * kSector, 65536));
    EXPECT_EQ(resolve(space("2"), 0),
              "Command Error: <There is less than 64K bytes left on device (BUS=0,ID=2,LUN=0)>\n");
    EXPECT_EQ(resolve(space("5"), 0),
              "Command Error: <Free space (BUS=0,ID=5,LUN=0) cannot be located on adapter>\n");
}

TEST_F(ResolutionAdapterTest, FreeSpacesWithASizeOrAPlace) {
    openFirst(kGaps);
    // The first free region large enough; the size stays as given.
    EXPECT_EQ(resolve(space("(0,600000)"), 0), at(4128 * kSector, 600000));
    EXPECT_EQ(resolve(space("(0,1G)"), 1),
              "Command Error: <1,073,741,824  bytes cannot be found on device "
              "(BUS=0,ID=0,LUN=0)>\n");
    // Offset and size must name a whole region, and a free one.
    struct Case {
        uint64_t start, size;
        std::string result;
    } cases[] = {
        {2128 * kSector, 1000 * kSector, at(2128 * kSector, 1000 * kSector)},
        {1128 * kSector, 1000 * kSector,
         "Command Error: <Specified free space is actually used.>\n"},
        {2128 * kSector, 1000,
         "Command Error: <1,000  bytes cannot be found on device (BUS=0,ID=0,LUN=0)>\n"},
    };
    for (const Case& c : cases) {
        ubo::CParamFreeSpace s = space("0");
        s.SetOffset(c.start);
        s.SetSize(c.size);
        EXPECT_EQ(resolve(s, 0), c.result) << c.start << "/" << c.size;
    }
}

// A command keeps at most 32 regions apart; a 33rd is refused rather than
// handed out again.
TEST_F(ResolutionAdapterTest, AThirtyThirdFreeSpaceIsRefused) {
    openFirst(kGaps);
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(resolve(space("(0,512)"), i), at(128 * kSector + 512 * i, 512)) << i;
    EXPECT_EQ(resolve(space("(0,512)"), 1),
              "Command Error: <Too many elements were specified to create a container.>\n");
    EXPECT_EQ(resolve(space("(0,512)"), 0), at(128 * kSector, 512));
}

TEST_F(ResolutionAdapterTest, NoFreeSpaceWithoutAnOpenAdapter) {
    ubo::CParamFreeSpace s = space("0");
    EXPECT_FALSE(ubo::ResolveFreeSpace(cli, s, 0));
    EXPECT_EQ(cli.paged, "Command Error: <Adapter must be opened before this command is used.>\n");
    ubo::CParamContainer c;
    c.SetValue(1, 0, 0);
    EXPECT_FALSE(ubo::ResolveContainer(cli, c));
}

// Two adapters of a cluster, each with a container 1; container 2 only on
// the partner, whose containers lie on a shared disk set.
class ClusterResolutionTest : public ResolutionAdapterTest {
  protected:
    void SetUp() override {
        ResolutionAdapterTest::SetUp();
        openFirst(R"(
            {"host": 0, "disks": [{"bus": 0, "target": 0, "capacity": 100128}],
             "containers": [{"number": 1, "disk": "sdb", "type": "volume",
                             "members": [{"disk": 0, "size": 1000}]},
                            {"number": 3, "type": "volume", "members": [{"disk": 0, "size": 64}]}]},
            {"host": 1, "disk_sets": [{"label": "S", "stamp": 1, "owner": "self"}],
             "disks": [{"bus": 0, "target": 2, "capacity": 100128, "disk_set": 0}],
             "containers": [{"number": 1, "type": "volume", "members": [{"disk": 0, "size": 500}]},
                            {"number": 2, "type": "volume",
                             "members": [{"disk": 0, "size": 800}]}]})");
        partner = openAdapter(L"ubo1");
        ubo::ORVAPI_CONTEXT& own = *ubo::HandleToContext(cli.Session->Handle);
        ownId = own.adapterList[0].adapterId;
        partnerId = ubo::HandleToContext(partner)->adapterList[0].adapterId;
        ASSERT_NE(ownId, partnerId);
        // What the open of a clustered adapter leaves: the partner in the
        // adapter list.
        own.adapterList[1] = {partner, partnerId, 0};
        own.adapterListCount = 2;
        cli.AdapterCount = 2;
    }
    static ubo::CParamContainer container(uint32_t number) {
        ubo::CParamContainer c;
        c.SetValue(number, 0, 0);
        return c;
    }
    ubo::ORV_HANDLE partner = 0;
    uint32_t ownId = 0, partnerId = 0;
};

TEST_F(ClusterResolutionTest, AContainerNumberIsLookedForOnEveryAdapter) {
    // Only on the partner: it is the partner's.
    ubo::CParamContainer onlyThere = container(2);
    uint64_t length = 0;
    ASSERT_TRUE(ubo::ResolveContainer(cli, onlyThere, &length));
    EXPECT_EQ(onlyThere.GetAdapterId(), partnerId);
    EXPECT_NE(onlyThere.GetValue().uid, 0u);
    EXPECT_EQ(length, 800 * kSector);
    // Only here: this adapter's.
    ubo::CParamContainer onlyHere = container(3);
    ASSERT_TRUE(ubo::ResolveContainer(cli, onlyHere, &length));
    EXPECT_EQ(onlyHere.GetAdapterId(), ownId);
    EXPECT_EQ(length, 64 * kSector);
    EXPECT_EQ(cli.paged, "");

    // On both: the user must say which.
    ubo::CParamContainer both = container(1);
    EXPECT_FALSE(ubo::ResolveContainer(cli, both));
    EXPECT_EQ(cli.paged,
              "\nMultiple containers with container number 1 found, please specify cluster "
              "partner number.");
    cli.paged.clear();
    both.SetPartner(1);
    ASSERT_TRUE(ubo::ResolveContainer(cli, both));
    EXPECT_EQ(both.GetAdapterId(), partnerId);
    EXPECT_EQ(cli.paged, "");
}

// The list of one container looks for its number on every adapter too.
TEST_F(ClusterResolutionTest, AListOfOneContainerLooksOnEveryAdapter) {
    cli.AddRootList(&ubo::kMainRootList);
    cli.ExecuteLine("container list 1");
    EXPECT_NE(cli.paged.find("\nMultiple containers with container number 1 found, please specify "
                             "cluster partner number."),
              std::string::npos)
        << cli.paged;
    EXPECT_EQ(cli.paged.find("Volume"), std::string::npos) << cli.paged;
    cli.paged.clear();
    cli.ExecuteLine("container list 2");  // only on the partner
    EXPECT_NE(cli.paged.find(" 2    Volume"), std::string::npos) << cli.paged;
}

TEST_F(ClusterResolutionTest, AMovesDestinationDefaultsToTheSourcesAdapter) {
    ubo::CParamContainer unset;
    EXPECT_EQ(ubo::ResolveTargetContainer(cli, unset, partnerId), 1);
    EXPECT_EQ(unset.GetAdapterId(), partnerId);
    ubo::CParamContainer given = container(3);
    ubo::ResolveTargetContainer(cli, given, partnerId);
    EXPECT_EQ(given.GetAdapterId(), ownId);
}

// The device path only for a container the host can see as a device.
TEST_F(ClusterResolutionTest, ACreatedContainerIsReportedWithItsDevice) {
    struct Case {
        uint32_t number;
        const char* line;
    } cases[] = {
        {1, "Container 1 created at /dev/sdb"},
        {3, "Container 3 created"},
        {30, "Container 30 created"},
    };
    for (const Case& c : cases) {
        cli.paged.clear();
        ubo::PrintContainerCreated(cli, {c.number, 0, ownId});
        EXPECT_EQ(cli.paged, c.line);
    }
}

}  // namespace
