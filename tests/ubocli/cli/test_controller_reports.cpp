#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "tests/ubocli/cli/cli_test_support.h"
#include "ubocli/api/core/adapter_open.h"
#include "ubocli/cli/cmd_controller_reports.h"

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

}  // namespace
