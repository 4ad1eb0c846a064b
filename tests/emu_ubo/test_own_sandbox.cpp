// Each test that ctest runs has a sandbox of its own: the emulated machine,
// its lock and its logs are never shared with another test of the program
// running at the same time.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "emu/ubo/emulator.h"
#include "tests/common/test_sandbox.h"

namespace {

TEST(OwnSandbox, OnlyAFilterThatNamesOneTestGetsADirectory) {
    struct Row {
        const char* filter;
        const char* test;
    };
    for (const Row& r :
         {Row{"Suite.Case", "Suite.Case"}, Row{"Rows/Suite.Case/3", "Rows/Suite.Case/3"},
          Row{"*", ""}, Row{"Suite.*", ""}, Row{"A.B:C.D", ""}, Row{"-A.B", ""}, Row{"A.?", ""},
          Row{"", ""}})
        EXPECT_EQ(raidtest::singleTest(r.filter), r.test) << r.filter;
    EXPECT_EQ(raidtest::testSandbox("/b/sandbox-x", "Suite.Case"), "/b/sandbox-x/Suite.Case");
    EXPECT_EQ(raidtest::testSandbox("/b", "Rows/Suite.Case/3"), "/b/Rows_Suite.Case_3");
}

// Run alone (as ctest runs it), the test's machine lies in the directory
// named after it; run with others in one process, they share the one given.
void expectOwnSandbox() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();
    if (raidtest::singleTest(GTEST_FLAG_GET(filter)) != name) GTEST_SKIP() << "not run alone";
    uboemu::hostInfo();  // the machine is read, and seeded, on first use
    const std::filesystem::path root = uboemu::sandboxRoot();
    EXPECT_EQ(root.filename(), name);
    EXPECT_TRUE(std::filesystem::exists(root / "scenario.json"));
}

TEST(OwnSandbox, OneTestsMachineIsInItsOwnDirectory) {
    expectOwnSandbox();
}

TEST(OwnSandbox, AnotherTestsMachineIsInAnother) {
    expectOwnSandbox();
}

}  // namespace
