#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "tests/emu_ubo/ubo_emu_test_util.h"
#include "tests/ubocli/cli/cli_test_support.h"
#include "ubocli/api/core/adapter_open.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/cli/cmd_controller_reports.h"
#include "ubocli/os/access_type.h"

namespace {

using ubotest::RecordingCli;

// One row per adapter; an availability the table has no word for reads as
// unknown, and notices other than an adapter print nothing.
TEST(ControllerReports, AdapterRows) {
    struct Case {
        uint32_t availability, clustered;
        const char* row;
    } cases[] = {
        {3, 0, "ubo0               Raider 9               read/write         No\n"},
        {0, 1, "ubo0               Raider 9               Unavailable        Yes\n"},
        {7, 0, "ubo0               Raider 9               Unknown            No\n"},
    };
    for (const Case& c : cases) {
        RecordingCli cli;
        ubo::ORV_ADAPTER_RECORD r{};
        std::wcscpy(r.deviceName, L"ubo0");
        std::wcscpy(r.modelName, L"Raider 9");
        r.availability = c.availability;
        r.clustered = c.clustered;
        EXPECT_EQ(ubo::AdapterListCallback(ubo::kEnumAdapter, &r, &cli), 1u);
        EXPECT_EQ(cli.paged, c.row);
        EXPECT_EQ(ubo::AdapterListCallback(ubo::kEnumComplete, &r, &cli), 1u);
        EXPECT_EQ(cli.paged, c.row);
    }
}

TEST(ControllerReports, SpeedWords) {
    EXPECT_STREQ(ubo::SpeedName(0), "NoInfo");
    EXPECT_STREQ(ubo::SpeedName(10), "Ultra320");
    EXPECT_STREQ(ubo::SpeedName(11), "SATA");
    EXPECT_STREQ(ubo::SpeedName(12), "Unknown");
}

// A channel row: a speed code past the table reads as unknown, the unused
// usage word as no information; this host shows no cluster columns.
TEST(ControllerReports, ChannelRow) {
    RecordingCli cli;
    ubo::ORV_CHANNEL_INFO ch{};
    ch.channel = 1;
    ch.hostId = 6;
    ch.devicesPerBus = 16;
    ch.transferType = 12;
    ch.sharedChannel = -1;
    ubo::ChannelListCallback(2, &ch, &cli);
    EXPECT_EQ(cli.paged, "  1    6       16      Unknown    NoInfo   \n");
}

class ControllerDetailsTest : public ubotest::SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ubo::FreeHandleTable();
        ubo::ResetOpenSwitchesForTest();
    }
    void TearDown() override { ubo::FreeHandleTable(); }
};

// An adapter of the list whose record cannot be had (a handle no longer
// open, an entry past the adapter list) is reported, never shown as a
// controller of the local record's "No Information"; the blocks before it
// stay.
TEST_F(ControllerDetailsTest, AnAdapterWhoseRecordCannotBeHadIsReported) {
    load(R"({"ubo": {"adapters": [{}]}})");
    ubo::ORV_HANDLE open = 0;
    ASSERT_EQ(ubo::OrvOpenAdapterA("ubo0", nullptr, 7420, ubo::ORV_ACC_READ_WRITE, &open, nullptr),
              1);
    ubo::ORV_HANDLE closed = 0;
    ASSERT_EQ(ubo::OrvOpenAdapterA("ubo0", nullptr, 7420, ubo::ORV_ACC_READ_ONLY, &closed, nullptr),
              1);
    ASSERT_EQ(ubo::OrvCloseAdapter(closed), 1);
    const struct Case {
        ubo::ORV_HANDLE handle;
        uint32_t adapters;
        const char* before;  // what is printed before the error
        const char* error;
    } cases[] = {
        {closed, 1, "",
         "Command Error: <The handle used in the call is not valid for this process.>\n"},
        {open, 2, "Device Name: UBO0",
         "Command Error: <The requested controller does not exist.>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adapters);
        RecordingCli cli;
        cli.Session->Handle = c.handle;
        cli.AdapterCount = c.adapters;
        EXPECT_EQ(ubo::PrintControllerDetails(cli), 0);
        EXPECT_EQ(cli.paged.find("No Information"), std::string::npos) << cli.paged;
        const size_t error = cli.paged.find("Command Error:");
        ASSERT_NE(error, std::string::npos) << cli.paged;
        EXPECT_EQ(cli.paged.substr(error), c.error);
        EXPECT_NE(cli.paged.substr(0, error).find(c.before), std::string::npos) << cli.paged;
        EXPECT_EQ(c.before[0] == '\0', error == 0) << cli.paged;
        cli.Session->Handle = 0;
    }
    ubo::OrvCloseAdapter(open);
}

}  // namespace
