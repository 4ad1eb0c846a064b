/*
 * Tests the helpers that turn parsed command parameters into values the adapter can use. They
 * cover the open-adapter check and its banners, completing partial SCSI addresses, choosing a
 * cluster partner, tracking regions one command has already taken, a task's failure line, and
 * waiting on a task of an emulated adapter. Most tests drive a RecordingCli and compare what it
 * collected in `paged`. The task wait opens an emulated adapter, so its fixture clears the handle
 * table around each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/emu_ubo/ubo_emu_test_util.h"
#include "tests/ubocli/cli/cli_test_support.h"
#include "ubocli/api/core/adapter_open.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/cli/cmd_session.h"
#include "ubocli/cli/param_list.h"
#include "ubocli/cli/resolution.h"
#include "ubocli/os/access_type.h"

namespace {

using ubotest::RecordingCli;

TEST(Resolution, AdapterCheckRefusesWithoutAdapterAndShowsBanners) {
    RecordingCli cli;
    // A zero handle means no adapter, so the check is refused with a command error line.
    EXPECT_FALSE(ubo::CheckAdapterOpen(cli));
    EXPECT_EQ(cli.paged, "Command Error: <Adapter must be opened before this command is used.>\n");
    cli.paged.clear();
    cli.Session->Handle = 0x1000;
    EXPECT_TRUE(ubo::CheckAdapterOpen(cli));
    EXPECT_EQ(cli.paged, "");
    // With a handle set and both flags raised, the check still passes but prints one banner per
    // flag, maintenance mode first.
    cli.Session->GeneralInfo.maintenanceMode = 1;
    cli.Session->GeneralInfo.dirtyFileSystems = 1;
    EXPECT_TRUE(ubo::CheckAdapterOpen(cli));
    EXPECT_EQ(cli.paged,
              "************* Adapter In Maintenance Mode *************\n"
              "*** Full Verify File System Required For Dirty File Systems ***\n");
    cli.Session->Handle = 0;
}

// The first device of a command borrows from the default device, a further
// one from the device before it.
TEST(Resolution, DevicesAreCompletedFromTheDefaultThenFromTheLast) {
    RecordingCli cli;
    ubo::SetDefaultScsiDevice(cli, ubo::CParamScsiDevice(1, 4, 2));
    ubo::CParamList list;
    int pos = 0;
    ubo::CCliString line("0 1 (3,2)");
    ubo::CParamScsiDevice devices[3];
    for (ubo::CParamScsiDevice& d : devices) {
        ASSERT_TRUE(d.ParseAt(line, pos));
        line.SkipBlanks(pos);
    }
    // The flag is false only for the first device, which borrows bus and LUN from the default
    // (1,4,2), so "0" becomes (1,0,2). "1" then takes bus 1 and LUN 2 from (1,0,2). "(3,2)" keeps
    // its own bus 3 and ID 2 and borrows only LUN 2.
    for (int i = 0; i < 3; ++i) ubo::FixUpScsiDevice(cli, devices[i], i > 0);
    EXPECT_TRUE(devices[0].IsAddress(1, 0, 2));
    EXPECT_TRUE(devices[1].IsAddress(1, 1, 2));
    EXPECT_TRUE(devices[2].IsAddress(3, 2, 2));
    // Each fixup also records the completed device as the session's last one.
    EXPECT_TRUE(cli.Session->LastDevice.IsAddress(3, 2, 2));
}

TEST(Resolution, PartnerNumberIsNeededOnClustersAndBounded) {
    RecordingCli cli;
    cli.AdapterCount = 2;
    // With two adapters, a missing partner number yields 0 and a prompt; the range printed on
    // refusal is 0 to AdapterCount-1.
    EXPECT_EQ(ubo::ResolvePartnerAdapter(cli, nullptr), 0u);
    EXPECT_EQ(cli.paged, "\nClustered adapter, please specify adapter partner number\n");
    cli.paged.clear();
    ubo::CParamValue two{ubo::CParamInt(2)};
    EXPECT_EQ(ubo::ResolvePartnerAdapter(cli, &two), 0u);
    EXPECT_EQ(cli.paged,
              "\nClustered adapter specified is out of range, clustered adapter number must 0 "
              "thru 1 inclusive\n");
    cli.paged.clear();
    // A negative number names no partner either: it is refused alike, not
    // passed over without a word.
    ubo::CParamValue minus{ubo::CParamInt(-1)};
    EXPECT_EQ(ubo::ResolvePartnerAdapter(cli, &minus), 0u);
    EXPECT_EQ(cli.paged,
              "\nClustered adapter specified is out of range, clustered adapter number must 0 "
              "thru 1 inclusive\n");
}

ORV_FREE_SPACE Region(uint8_t target, uint64_t start, uint64_t size) {
    ORV_FREE_SPACE r{};
    r.device.target = target;
    r.start = start;
    r.size = size;
    return r;
}

TEST(Resolution, TakenRegionsMoveAFreeRegionOnAndRefuseA33rd) {
    ubo::TakenRegions table;
    ASSERT_TRUE(table.Add(Region(1, 0, 100)));
    ASSERT_TRUE(table.Add(Region(1, 100, 50)));
    ASSERT_TRUE(table.Add(Region(2, 0, 70)));  // another disk
    uint64_t start = 0, size = 1000;
    // Disk 1's taken regions cover 0-150 without a gap, so a free region starting at 0 moves past
    // both: start 150, size 1000-150 = 850. The region on disk 2 is not counted.
    table.Discount(Region(1, 0, 0).device, start, size);
    EXPECT_EQ(start, 150u);
    EXPECT_EQ(size, 850u);
    start = 0, size = 120;  // a region smaller than what was taken of it
    table.Discount(Region(1, 0, 0).device, start, size);
    // Start 0 and size 120 lie wholly inside the 150 already taken, so nothing is left and size
    // becomes 0.
    EXPECT_EQ(size, 0u);
    table.Clear();
    for (uint32_t i = 0; i < ubo::TakenRegions::kCapacity; ++i)
        ASSERT_TRUE(table.Add(Region(1, i, 1)));
    // One Add past kCapacity fails, and the count stays at kCapacity.
    EXPECT_FALSE(table.Add(Region(1, 99, 1)));
    EXPECT_EQ(table.Count(), ubo::TakenRegions::kCapacity);
}

// A task that finished is silent; one that failed or was stopped prints the
// line of its type.
TEST(Resolution, TaskFailureLinesFollowTheFinalState) {
    struct Case {
        uint32_t type, state;
        const char* line;
    } cases[] = {
        {9, 2, nullptr},
        {9, 0, nullptr},
        {9, 3, "\nThe raid5 scrub operation failed to complete successfully\n"},
        {1, 4, "\nThe disk verify task failed to completed successfully\n"},
        {16, 3, "\nThe format task failed to complete successfully\n"},
        {8, 3, "\nThe task failed to complete successfully\n"},
    };
    // A null answer means nothing is printed. States 3 and 4 both give a line worded by task type,
    // and type 8 gets the general one.
    for (const Case& c : cases) {
        const char* line = ubo::TaskFailureText(c.type, c.state);
        if (c.line == nullptr) {
            EXPECT_EQ(line, nullptr) << c.type << "/" << c.state;
        } else {
            EXPECT_STREQ(line, c.line) << c.type << "/" << c.state;
        }
    }
}

class TaskWaitTest : public ubotest::SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // The handle table and open switches are cleared before each test and the table freed
        // after, so adapters opened by one test are not seen by the next.
        ubo::FreeHandleTable();
        ubo::ResetOpenSwitchesForTest();
    }
    void TearDown() override {
        // The adapter is closed only if the test got as far as opening it.
        if (cli.Session->Handle != 0) ubo::OrvCloseAdapter(cli.Session->Handle);
        cli.Session->Handle = 0;
        ubo::FreeHandleTable();
    }
    RecordingCli cli;
};

// The adapter reports an ended task as finished: the wait answers 111 (the
// format command takes it as success) and prints nothing; a task of another
// type than the one waited for is not looked at.
TEST_F(TaskWaitTest, EndedTasksAnswerFinished) {
    load(R"({"ubo": {"adapters": [{"tasks": [{"id": 5, "job": "raid5_scrub", "container": 1,
        "state": "failed"}]}]}})");
    ubo::ORV_HANDLE h = 0;
    ASSERT_EQ(ubo::OrvOpenAdapterA("ubo0", nullptr, 7420, ubo::ORV_ACC_READ_WRITE, &h, nullptr), 1);
    cli.Session->Handle = h;
    // The task is recorded as failed, yet waiting on type 9, id 5 answers 111 and prints nothing.
    // Waiting on type 1 for container 1 answers 1, since the only task is of type 9.
    EXPECT_EQ(ubo::WaitForTaskAndReport(cli, 9, 5, nullptr, nullptr), 111);
    ORV_CONTAINER_ID container{1, 0, 0};
    EXPECT_EQ(ubo::WaitForTaskAndReport(cli, 1, 0, &container, nullptr), 1);
    EXPECT_EQ(cli.paged, "");
}

}  // namespace
