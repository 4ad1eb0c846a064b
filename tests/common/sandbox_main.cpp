// The main of every unit-test program. ctest runs each test of a program as
// a process of its own, many at once; the sandbox that VK_EMU_ROOT and
// UBO_EMU_ROOT name is then made the running test's own directory below it,
// emptied first, so that no two tests share a scenario, a lock or a log and
// every run starts from the same machine. A run of several tests in one
// process (no filter, or a pattern) keeps the directory it was given.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/common/test_sandbox.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const std::string test = raidtest::singleTest(GTEST_FLAG_GET(filter));
    if (!test.empty()) {
        for (const char* name : {"VK_EMU_ROOT", "UBO_EMU_ROOT"}) {
            const char* base = std::getenv(name);
            if (!base || !*base) continue;
            const std::string own = raidtest::testSandbox(base, test);
            std::error_code ignored;
            std::filesystem::remove_all(own, ignored);
            setenv(name, own.c_str(), 1);
        }
    }
    return RUN_ALL_TESTS();
}
