// The container handlers that no command row names: the flag word and the
// two-container operation. The test binds them to rows of its own.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tests/emu_ubo/ubo_emu_test_util.h"
#include "tests/ubocli/cli/cli_test_support.h"
#include "ubocli/api/core/adapter_open.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/cli/cli_session.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/os/access_type.h"

namespace {

using namespace ubo;
using Json = nlohmann::json;

// Each switch array ends with kSwitchEnd, and MakeSwitchList builds the list from that array.
constexpr SwitchRow kFlagSwitchRows[] = {{"/write_back", "boolean", 0, 0}, kSwitchEnd};
constexpr SwitchList kFlagSwitches = MakeSwitchList(kFlagSwitchRows);
constexpr SwitchRow kPairSwitchRows[] = {
    {"/always", "boolean", 0, 0}, {"/wait", "boolean", 0, 0}, kSwitchEnd};
constexpr SwitchList kPairSwitches = MakeSwitchList(kPairSwitchRows);
// These rows bind handlers that the shipped tables leave unnamed. Single-container commands take
// "!container"; pair takes two.
constexpr CommandRow kRows[] = {
    {"setflags", "!container", 0, &CmdContainerSetFlags, 0, nullptr, &kFlagSwitches, 0},
    {"clearflags", "!container", 0, &CmdContainerClearFlags, 0, nullptr, &kFlagSwitches, 0},
    {"pair", "!container !container", 0, &CmdContainerPairOperation, 0, nullptr, &kPairSwitches, 0},
    kCommandEnd};
// kRoot is the only root list added in SetUp, so these three commands are the only ones the
// session can reach.
constexpr CommandList kRoot = MakeCommandList(kRows);

class UnboundContainerCommands : public ubotest::SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        FreeHandleTable();
        load(R"({"ubo": {"adapters": [{
            "disks": [{"bus": 0, "target": 0, "capacity": 2097280}],
            "containers": [
              {"number": 0, "type": "volume", "user_flags": 6,
               "members": [{"disk": 0, "size": 204800}]},
              {"number": 1, "type": "volume", "members": [{"disk": 0, "size": 204800}]}]}]}})");
        ORV_HANDLE h = 0;
        ASSERT_EQ(OrvOpenAdapterA("ubo0", nullptr, 7420, ORV_ACC_READ_WRITE, &h, nullptr), 1);
        ASSERT_EQ(cli.AttachAdapter(h, 0), 1);
        cli.AddRootList(&kRoot);
        cli.SetFlags(kFlagsAll);
    }
    void TearDown() override {
        if (cli.Session->Handle != 0) OrvCloseAdapter(cli.Session->Handle);
        cli.Session->Handle = 0;
        FreeHandleTable();
    }
    // What the command printed after its echo.
    std::string Run(const std::string& line) {
        cli.paged.clear();
        cli.ExecuteLine(line.c_str());
        const size_t echo = cli.paged.find('\n', cli.paged.find("Executing: "));
        return echo == std::string::npos ? cli.paged : cli.paged.substr(echo + 1);
    }
    // Reads container 0's user_flags back from the emulator's current scenario text, using 0 when
    // the key is absent.
    static int flags() {
        const Json c = Json::parse(uboemu::scenarioText())["ubo"]["adapters"][0]["containers"][0];
        return c.value("user_flags", 0);
    }
    ubotest::RecordingCli cli;
};

TEST_F(UnboundContainerCommands, TheWriteBackFlagIsSetAndClearedButNeverGivenAsFalse) {
    const std::string setRefused =
        "Command Error: <You cannot specify a set to FA_FALSE with this command. Use \"container "
        "clear flags\" to clear them.>\n\n";
    const std::string clearRefused =
        "Command Error: <You cannot specify a FA_FALSE to any switches with this command.>\n\n";
    const struct {
        const char* line;
        std::string printed;
        int flags;
    } kCases[] = {
        {"setflags /write_back=TRUE 0", "\n", 7},
        {"setflags /write_back=FALSE 0", setRefused, 7},
        {"clearflags /write_back=FALSE 0", clearRefused, 7},
        {"clearflags /write_back=TRUE 0", "\n", 6},
        {"setflags 0", "\n", 6},  // no switch: an empty flag word
    };
    // The cases run in order on shared state. /write_back=TRUE turns 6 into 7, both refusals leave
    // 7, clearflags with TRUE returns it to 6, and setflags with no switch leaves 6.
    for (const auto& k : kCases) {
        EXPECT_EQ(Run(k.line), k.printed) << k.line;
        EXPECT_EQ(flags(), k.flags) << k.line;
    }
}

// The operation on two containers is not made on a local adapter; /always
// (whatever its value) asks for it without the checks of the second one.
TEST_F(UnboundContainerCommands, TheTwoContainerOperation) {
    const std::string notYet =
        "Command Error: <The routine called with the specified parameters is not implemented "
        "yet.>\n\n";
    const struct {
        const char* line;
        std::string printed;
    } kCases[] = {
        {"pair 0 1", notYet},
        {"pair /wait=FALSE 0 1", notYet},
        {"pair /always=FALSE 0 9", notYet},
    };
    // Container 9 does not exist, yet with /always the line still reaches the not-implemented
    // answer.
    for (const auto& k : kCases) EXPECT_EQ(Run(k.line), k.printed) << k.line;
    // Without /always the second container is checked first.
    EXPECT_NE(Run("pair 0 9"), notYet);
}

}  // namespace
