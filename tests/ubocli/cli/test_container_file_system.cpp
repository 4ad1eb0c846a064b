// The file-system commands exist only for hosts with drive letters; this
// host hides them, so the tests run them with every row offered.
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

// Each test starts from a fresh handle table and one adapter holding volume 0. That adapter is
// opened read-write and attached as the session's adapter 0. kFlagsAll offers the rows this host
// would hide.
class FileSystemCommands : public ubotest::SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // Freeing the table before loading drops handles left by earlier tests, so the open below
        // starts clean.
        ubo::FreeHandleTable();
        load(R"({"ubo": {"adapters": [{
            "disks": [{"bus": 0, "target": 0, "capacity": 2097280}],
            "containers": [{"number": 0, "type": "volume",
                            "members": [{"disk": 0, "size": 204800}]}]}]}})");
        ubo::ORV_HANDLE h = 0;
        ASSERT_EQ(ubo::OrvOpenAdapterA("ubo0", nullptr, 7420, ubo::ORV_ACC_READ_WRITE, &h, nullptr),
                  1);
        ASSERT_EQ(cli.AttachAdapter(h, 0), 1);
        cli.AddRootList(&ubo::kMainRootList);
        cli.SetFlags(ubo::kFlagsAll);
        // Output from set-up is cleared so it cannot leak into the first Run.
        cli.paged.clear();
    }
    void TearDown() override {
        // Only an attached handle is closed, and zeroing it afterwards keeps a later TearDown from
        // closing it twice.
        if (cli.Session->Handle != 0) ubo::OrvCloseAdapter(cli.Session->Handle);
        cli.Session->Handle = 0;
        ubo::FreeHandleTable();
    }
    // What the command printed after its echo.
    std::string Run(const char* line) {
        cli.paged.clear();
        cli.ExecuteLine(line);
        // Output is kept from the line after the "Executing: " echo. When no echo or no newline
        // after it is found, the whole output is returned.
        const size_t echo = cli.paged.find('\n', cli.paged.find("Executing: "));
        return echo == std::string::npos ? cli.paged : cli.paged.substr(echo + 1);
    }
    RecordingCli cli;
};

constexpr char kNotOnThisOs[] =
    "Command Error: <The requested function is not currently available on this operating "
    "system.>\n\n";

TEST_F(FileSystemCommands, FormatChecksTheKindAndTheLetterBeforeAskingTheHost) {
    const struct {
        const char* line;
        std::string printed;
    } kCases[] = {
        // Kinds are compared exactly.
        {"container format /file_system=Fat e:",
         "Command Error: <The file system type specified is not valid.>\n\n"},
        {"container format /file_system=ext2 e",
         "Command Error: <The file system type specified is not valid.>\n\n"},
        {"container format e:\\", "Command Error: <The drive letter specified is invalid.>\n\n"},
        {"container format ef", "Command Error: <The drive letter specified is invalid.>\n\n"},
        // Accepted: the host has no format of its own.
        {"container format e:", kNotOnThisOs},
        {"container format /file_system=FAT32 /quick=TRUE e", kNotOnThisOs},
        {"container format /file_system=fat /wait=TRUE e", kNotOnThisOs},
    };
    // Bad kinds and letters fail with their own errors, while accepted ones reach the host and get
    // kNotOnThisOs.
    for (const auto& c : kCases) EXPECT_EQ(Run(c.line), c.printed) << c.line;
}

TEST_F(FileSystemCommands, TheTableHasNoRowsWhereTheHostAnswersNoFileSystem) {
    const std::string header =
        "\n    Total  Free   Block Frag   Inode  Max Extend\n"
        "Ctr Size   Space  Size  Size  Density    Size\n"
        "--- ------ ------ ----- ----- ------- -----------\n";
    // With no file-system rows, listing prints only the header and a blank line. Naming container
    // 0 prints the header and then the host's refusal.
    EXPECT_EQ(Run("container show file_system"), header + "\n");
    EXPECT_EQ(Run("container show file_system 0"), header + kNotOnThisOs);
    EXPECT_EQ(Run("container extend file_system 0"), kNotOnThisOs);
}

}  // namespace
