// A reconfiguration the controller carries out and still answers with a
// failure: the command reports the failure, and the session's next listing
// shows the container as the controller now holds it. The adapter is opened
// without its event thread, whose configuration events would otherwise
// refresh the listing on their own, sooner or later.
#include <gtest/gtest.h>

#include <string>

#include "tests/emu_ubo/ubo_emu_test_util.h"
#include "tests/ubocli/cli/cli_test_support.h"
#include "ubocli/api/core/adapter_open.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/os/access_type.h"

namespace {

using ubotest::RecordingCli;

class CarriedOutFailure : public ubotest::SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ubo::FreeHandleTable();
        ubo::OrvDisableEventThreads();
        cli.AddRootList(&ubo::kMainRootList);
    }
    void TearDown() override {
        if (cli.Session->Handle != 0) ubo::OrvCloseAdapter(cli.Session->Handle);
        cli.Session->Handle = 0;
        ubo::FreeHandleTable();
    }
    void open(const std::string& answer) {
        load(R"({"host": {"time": 1000000000, "clock": "held"},
          "ubo": {"adapters": [{"info": {"job_step": 0},
            "disks": [{"bus": 0, "target": 0, "capacity": 2097280},
                      {"bus": 0, "target": 1, "capacity": 2097280},
                      {"bus": 0, "target": 2, "capacity": 2097280}],
            "containers": [{"number": 0, "type": "volume", "label": "Data",
                            "members": [{"disk": 0, "size": 204800}]}],
            "faults": [{"type": "firmware_reply", "code": 109, )" +
             answer + R"(, "count": 1}]}]}})");
        ubo::ORV_HANDLE h = 0;
        ASSERT_EQ(ubo::OrvOpenAdapterA("ubo0", nullptr, 7420, ubo::ORV_ACC_READ_WRITE, &h, nullptr),
                  1);
        ASSERT_EQ(cli.AttachAdapter(h, 0), 1);
    }
    std::string run(const char* line) {
        cli.paged.clear();
        cli.ExecuteLine(line);
        return cli.paged;
    }
    RecordingCli cli;
};

TEST_F(CarriedOutFailure, TheNextListingShowsWhatTheControllerHolds) {
    const struct {
        const char* answer;
        const char* error;
    } cases[] = {
        {R"("status": 2)",
         "Command Error: <The container-specific packet that was sent to the controller has a "
         "bad status.>"},
        {R"("reply": 261)",
         "Command Error: <The function specified is not supported for this controller.>"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.answer);
        open(k.answer);
        EXPECT_NE(run("container list").find(" 0    Volume  100MB"), std::string::npos);
        EXPECT_NE(run("container reconfigure /raid5=TRUE 0 1 2").find(k.error), std::string::npos);
        const std::string listed = run("container list");
        EXPECT_NE(listed.find(" 0    RAID-5  200MB       64KB UnMap'd 0:00:0 64.0KB: 100MB \n"
                              " Data                                  0:01:0 64.0KB: 100MB \n"
                              "                                       0:02:0 64.0KB: 100MB \n"),
                  std::string::npos)
            << listed;
        // The new member's place on drive 1 is taken: a volume made there
        // goes behind it.
        const std::string created = run("container create volume ((0,1,0),10M)");
        EXPECT_NE(created.find("Container 1 created"), std::string::npos) << created;
        const std::string after = run("container list");
        EXPECT_NE(after.find(" 1    Volume 10.0MB            Valid   0:01:0  100MB:10.0MB \n"),
                  std::string::npos)
            << after;
        TearDown();
    }
}

}  // namespace
