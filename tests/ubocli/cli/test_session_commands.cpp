#include <gtest/gtest.h>

#include <string>

#include "tests/emu_ubo/ubo_emu_test_util.h"
#include "tests/ubocli/cli/cli_test_support.h"
#include "ubocli/api/core/adapter_open.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/param_list.h"
#include "ubocli/cli/text_list.h"
#include "ubocli/os/access_type.h"

namespace {

using ubotest::RecordingCli;

class SessionTest : public ubotest::SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ubo::FreeHandleTable();
        ubo::ResetOpenSwitchesForTest();
    }
    void TearDown() override {
        if (cli.Session->Handle != 0) ubo::OrvCloseAdapter(cli.Session->Handle);
        cli.Session->Handle = 0;
        ubo::FreeHandleTable();
    }
    RecordingCli cli;
};

// An adapter opened elsewhere joins the session as the open command's
// would; without the open-close right, open and close refuse.
TEST_F(SessionTest, AnAttachedAdapterServesTheSessionAndLocksOpenAndClose) {
    load(R"({"ubo": {"adapters": [{"tasks": [{"id": 7, "job": "raid5_rebuild", "container": 2,
        "total": 1000, "done": 250}]}]}})");
    ubo::ORV_HANDLE h = 0;
    ASSERT_EQ(ubo::OrvOpenAdapterA("ubo0", nullptr, 7420, ubo::ORV_ACC_READ_WRITE, &h, nullptr), 1);
    EXPECT_EQ(cli.AttachAdapter(h, 0), 1);
    EXPECT_EQ(cli.Session->Handle, h);
    EXPECT_EQ(cli.AdapterCount, 1u);
    EXPECT_EQ(cli.Session->GeneralInfo.machineName[0], L'.');
    EXPECT_EQ(cli.status, "Stat:OK!, Task:   7, Func:R5R Ctr: 2, State:RUN  25.0%\n");

    ubo::CParamList params;
    EXPECT_EQ(ubo::CmdClose(cli, params), 0);
    EXPECT_EQ(ubo::CmdOpen(cli, params), 0);
    EXPECT_EQ(cli.paged, "Command not found.\nCommand not found.\n");
    EXPECT_EQ(cli.Session->Handle, h);
}

// Repeated under the sanitizers with the tests that start threads: the open
// of an adapter whose event thread takes configuration changes (each marks
// the partition cache stale) while the session primes the progress of its
// tasks (one on a container the adapter does not hold, whose id the cache
// is asked for) and the drive listing walks the partitions.
TEST_F(SessionTest, OpenAndListWhileTheEventThreadTakesConfigurationChanges) {
    cli.AddRootList(&ubo::kGeneralRootList);
    cli.AddRootList(&ubo::kMainRootList);
    for (int round = 0; round < 8; ++round) {
        load(R"({"ubo": {"adapters": [{
            "events": [{"event": "config_change"}, {"event": "container_added"},
                       {"event": "config_change"}],
            "disks": [{"bus": 0, "target": 0, "capacity": 2097280},
                      {"bus": 0, "target": 1, "capacity": 2097280}],
            "containers": [{"number": 1, "type": "volume", "members": [{"disk": 0, "size": 20480}]}],
            "tasks": [{"id": 3, "job": "container_clear", "container": 9, "total": 1000},
                      {"id": 4, "job": "device_verify", "device": {"bus": 0, "target": 1},
                       "total": 1000, "done": 250}]}]}})");
        cli.paged.clear();
        cli.ExecuteLine("open ubo0");
        cli.ExecuteLine("disk list /full");
        cli.ExecuteLine("close");
        EXPECT_EQ(cli.paged.find("Command Error"), std::string::npos) << cli.paged;
        EXPECT_NE(cli.paged.find("0:01:0"), std::string::npos) << cli.paged;
    }
}

// The history size takes every number its 32-bit word holds, read either
// way, and shows it as typed; the history compares the word unsigned, so a
// negative size keeps every line as the largest ones do. A wider number is
// refused and the size stays.
TEST_F(SessionTest, TheHistorySizeTakesItsWordEitherWay) {
    cli.AddRootList(&ubo::kGeneralRootList);
    cli.SetFlags(ubo::kFlagsAll);
    struct Case {
        const char* number;
        const char* shown;  // null: refused
        uint32_t word;
    } cases[] = {
        {"25", "25", 25},
        {"2147483648", "2147483648", 0x80000000u},
        {"3000000000", "3000000000", 3000000000u},
        {"4294967295", "4294967295", 0xFFFFFFFFu},
        {"-1", "-1", 0xFFFFFFFFu},
        {"-2147483648", "-2147483648", 0x80000000u},
        {"4294967296", nullptr, 200},
        {"-2147483649", nullptr, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        cli.HistorySize = 200;
        cli.paged.clear();
        cli.ExecuteLine((std::string("history_size ") + c.number).c_str());
        const std::string answer =
            c.shown != nullptr ? std::string("\t\tHistory size has been set to ") + c.shown + "\n"
                               : "Command Error: <Bad parameter, expecting to find integer.>\n";
        EXPECT_NE(cli.paged.find(answer), std::string::npos) << cli.paged;
        EXPECT_EQ(cli.HistorySize, c.word);
        // Three lines under the size first given, and one under this one:
        // only a size below three drops a line.
        ubo::TextList history;
        for (const char* line : {"one", "two", "three"}) history.AddCommand(200, line);
        history.AddCommand(cli.GetHistorySize(), "four");
        EXPECT_EQ(history.getNumberNodes(), 4);
    }
}

}  // namespace
