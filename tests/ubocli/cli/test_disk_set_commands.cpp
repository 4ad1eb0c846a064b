// The disk_set commands where a transcript cannot show the behaviour: what
// reaches the adapter. A list of more drives than one request carries is
// refused before anything is sent, and the /init switch of create and add
// counts whenever it is given while that of remove counts only when TRUE.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "emu/ubo/emulator.h"
#include "emu/ubo/handlers.h"
#include "tests/emu_ubo/ubo_emu_test_util.h"
#include "tests/ubocli/cli/cli_test_support.h"
#include "tests/ubocli/os/fast_clock_seam.h"
#include "ubocli/api/core/adapter_open.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/os/access_type.h"

namespace {

using ubotest::RecordingCli;

// Bus 1 reaches a channel the partner node shares; the set of drives 1:00:0
// and 1:01:0 is this node's (host id 0xFAFAF001'00001111) and attached.
constexpr char kCabled[] = R"({"ubo": {"adapters": [{
    "info": {"serial": 4369, "serial_signature": 4210749441, "shared_channels": [255, 2]},
    "disks": [{"bus": 1, "target": 0, "disk_set": 0}, {"bus": 1, "target": 1, "disk_set": 0},
              {"bus": 1, "target": 2}, {"bus": 1, "target": 3}],
    "disk_sets": [{"label": "data", "stamp": 546106480739266314, "owner": "self",
                   "attached": true}]}]}})";
constexpr char kSet[] = "0x079428f36a00af0a 0xfafaf00100001111";
// The container command that writes a drive's partition table.
constexpr uint32_t kWriteMbr = 6;

class DiskSetCommandTest : public ubotest::SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ubo::FreeHandleTable();
        ubo::ResetOpenSwitchesForTest();
        ubo::ClusterForAll = 1;  // the disk_set rows belong to the cluster hosts
        cli.AddRootList(&ubo::kMainRootList);
        load(kCabled);
        ubo::ORV_HANDLE h = 0;
        ASSERT_EQ(ubo::OrvOpenAdapterA("ubo0", nullptr, 7420, ubo::ORV_ACC_READ_WRITE, &h, nullptr),
                  1);
        ASSERT_EQ(cli.AttachAdapter(h, 0), 1);
    }
    void TearDown() override {
        ubo::ClusterForAll = 0;
        if (cli.Session->Handle != 0) ubo::OrvCloseAdapter(cli.Session->Handle);
        cli.Session->Handle = 0;
        ubo::FreeHandleTable();
    }
    static uint32_t word(const std::vector<uint8_t>& r, size_t at) {
        uint32_t v = 0;
        if (at + 4 <= r.size()) std::memcpy(&v, r.data() + at, 4);
        return v;
    }
    // The partition tables the line wrote.
    size_t tablesWrittenBy(const std::string& line) {
        const uint64_t mark = uboemu::requestCount();
        cli.ExecuteLine(line.c_str());
        size_t n = 0;
        for (const uboemu::RecordedRequest& r : uboemu::ownRequestsSince(mark))
            if (r.code == uboemu::kSendFib && (word(r.record, 4) & 0xFFFF) == 500 &&
                word(r.record, 32) == 2 && word(r.record, 36) == kWriteMbr)
                ++n;
        return n;
    }
    RecordingCli cli;
};

TEST_F(DiskSetCommandTest, MoreThan64DrivesAreRefusedBeforeAnythingIsSent) {
    std::string drives;
    for (int i = 0; i < 65; ++i) drives += " (1,2)";
    for (const std::string& line :
         {"disk_set create" + drives, "disk_set add " + std::string(kSet) + drives,
          "disk_set remove " + std::string(kSet) + drives}) {
        cli.paged.clear();
        const uint64_t mark = uboemu::requestCount();
        cli.ExecuteLine(line.c_str());
        EXPECT_TRUE(uboemu::ownRequestsSince(mark).empty()) << line;
        EXPECT_NE(cli.paged.find(
                      "Command Error: <CLI does not support more than 64 devices in a disk set.>"),
                  std::string::npos)
            << cli.paged;
    }
}

TEST_F(DiskSetCommandTest, InitCountsWhenGivenForCreateAndAddButOnlyWhenTrueForRemove) {
    EXPECT_EQ(tablesWrittenBy("disk_set remove /init=FALSE " + std::string(kSet) + " (1,1)"), 0u);
    EXPECT_EQ(tablesWrittenBy("disk_set add /init=FALSE " + std::string(kSet) + " (1,1)"), 1u);
    EXPECT_EQ(tablesWrittenBy("disk_set remove /init=TRUE " + std::string(kSet) + " (1,1)"), 1u);
    EXPECT_EQ(tablesWrittenBy("disk_set create /init=FALSE (1,2) (1,3)"), 2u);
    EXPECT_EQ(tablesWrittenBy("disk_set create /label=other (1,1)"), 0u);
    EXPECT_EQ(cli.paged.find("Command Error"), std::string::npos) << cli.paged;
}

// The test bench's adapter search and host-name round visit every adapter,
// the Drovan ones after the family-B ones. A Drovan pass that fails (here its
// library's lock file cannot be opened) leaves the family-B answer as it is:
// the adapter that holds the set is found, and the name round succeeds.
class DrovanPassFailsTest : public ubotest::SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ubo::FreeHandleTable();
        ubo::ResetOpenSwitchesForTest();
        // The fast clock would run an adapter-event thread's start-up wait
        // out before a loaded machine lets that thread run; the rounds here
        // need no events.
        ubo::OrvDisableEventThreads();
        cli.AddRootList(&ubo::kTestRootList);
    }
    void TearDown() override {
        ubo::FreeHandleTable();
        ubo::ResetOpenSwitchesForTest();
    }
    RecordingCli cli;
};

TEST_F(DrovanPassFailsTest, TheFamilyBAnswerStands) {
    load(R"({"ubo": {"adapters": [{"host": 0, "disks": [{"target": 0}],
        "disk_sets": [{"label": "shared", "stamp": 1234567, "creator": 42}]}]},
      "drovan": {"adapters": [{"host": 3, "channels": [{"devices": [{"id": 0}]}]}]}})");
    std::filesystem::create_directories(inSandbox("/var/lock/.StorLock-512"));
    ubotest::FastClockSeam clock;  // the round's pause between its two passes
    EXPECT_EQ(cli.ExecuteLine("clutest GetAdapterByDiskSet 1234567 42"), 1);
    EXPECT_NE(cli.paged.find("The adapter that has the disk set is found: ubo0\n"),
              std::string::npos);
    EXPECT_TRUE(ubo::HandleTableContexts().empty());
    EXPECT_EQ(cli.ExecuteLine("clutest sendhostid"), 1);
    EXPECT_EQ(cli.paged.find("Command Error"), std::string::npos) << cli.paged;
}

}  // namespace
