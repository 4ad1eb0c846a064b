// The disk and enclosure commands where a transcript cannot show the
// behaviour: the emulated clock around a blink that is waited for, and a
// slot's new SCSI id while this session holds the adapter's I/O paused.
#include <gtest/gtest.h>

#include <string>

#include "tests/emu_ubo/ubo_emu_test_util.h"
#include "tests/ubocli/cli/cli_test_support.h"
#include "ubocli/api/core/adapter_open.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/api/devices/storage_device.h"
#include "ubocli/api/maintenance/pause_resume.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/os/access_type.h"
#include "ubocli/os/os_seam.h"

namespace {

using ubotest::RecordingCli;

class DiskEnclosureCommandTest : public ubotest::SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ubo::FreeHandleTable();
        ubo::ResetOpenSwitchesForTest();
        cli.AddRootList(&ubo::kMainRootList);
    }
    void TearDown() override {
        if (cli.Session->Handle != 0) ubo::OrvCloseAdapter(cli.Session->Handle);
        cli.Session->Handle = 0;
        ubo::FreeHandleTable();
    }
    void open(const char* scenario) {
        load(scenario);
        ubo::ORV_HANDLE h = 0;
        ASSERT_EQ(ubo::OrvOpenAdapterA("ubo0", nullptr, 7420, ubo::ORV_ACC_READ_WRITE, &h, nullptr),
                  1);
        ASSERT_EQ(cli.AttachAdapter(h, 0), 1);
    }
    // The emulated milliseconds a command line took.
    uint64_t timed(const char* line) {
        const uint64_t start = ubo::sys::os().monotonicMs();
        cli.ExecuteLine(line);
        return ubo::sys::os().monotonicMs() - start;
    }
    bool identifying(uint8_t target) {
        ORV_DEVICE_ID d{};
        d.target = target;
        ubo::ORV_STORAGE_DEVICE_INFO r{};
        EXPECT_EQ(ubo::OrvGetStorageDeviceInfo(cli.Session->Handle, 0, &d, &r), 1);
        return r.identifying != 0;
    }
    RecordingCli cli;
};

constexpr char kDisks[] = R"({"ubo": {"adapters": [{"disks": [
    {"bus": 0, "target": 0, "capacity": 2097280}, {"bus": 0, "target": 1, "capacity": 2097280}]}]}})";

// A waited blink lasts until the drive has stopped identifying itself: at
// least the seconds asked for. 0 seconds stops a blink; on a drive that
// does not blink it costs one look.
TEST_F(DiskEnclosureCommandTest, WaitedBlinkEndsWhenTheLightIsOff) {
    open(kDisks);
    EXPECT_GE(timed("disk blink /wait (0,1) 10"), 10000u);
    EXPECT_FALSE(identifying(1));

    const uint64_t look = timed("disk blink /wait (0,0) 0");
    EXPECT_GE(look, 1000u);
    EXPECT_LT(look, 5000u);  // other threads move the emulated clock too

    cli.ExecuteLine("disk blink (0,1) 600");
    EXPECT_TRUE(identifying(1));
    cli.ExecuteLine("disk blink /wait (0,1) 0");
    EXPECT_FALSE(identifying(1));
    EXPECT_EQ(cli.paged.find("Command Error"), std::string::npos) << cli.paged;
}

// While this session has paused the adapter's I/O a free id is given to
// the slot's device.
TEST_F(DiskEnclosureCommandTest, NewScsiIdWhilePaused) {
    open(R"({"ubo": {"adapters": [{"enclosures": [{"slots": [{"target": 0}, {"target": 1}]}]}]}})");
    ASSERT_EQ(ubo::OrvPauseResumeIo(cli.Session->Handle, 60), 1);
    cli.ExecuteLine("enclosure set scsiid 0 1 9");
    cli.ExecuteLine("enclosure show slot 0 1");
    EXPECT_EQ(cli.paged.find("Command Error"), std::string::npos) << cli.paged;
    EXPECT_NE(cli.paged.find(" 0  0:06:0   1    0:09:0 "), std::string::npos) << cli.paged;
}

}  // namespace
