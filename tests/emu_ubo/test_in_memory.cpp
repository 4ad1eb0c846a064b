// The machine kept in memory, as the fuzz targets run it: changes stay in the
// process, the sandbox's scenario file is neither written nor re-read, and
// the machine goes back to what was loaded on request.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "tests/emu_ubo/ubo_emu_test_util.h"
#include "ubocli/os/os_seam.h"

namespace {

using ubotest::readHostFile;
using ubotest::SandboxTest;

constexpr const char* kMachine = R"({"ubo": {"adapters": [{"host": 0}]}})";

bool nodeExists(const char* path) {
    struct ::stat st {};
    return ubo::sys::os().stat(path, &st) == 0;
}

class InMemoryTest : public SandboxTest {
  protected:
    void TearDown() override { uboemu::resetForTest(root_.path()); }  // back to the file
};

TEST_F(InMemoryTest, ChangesStayInTheProcessAndTheFileIsNotWritten) {
    const std::string onDisk = readHostFile(inSandbox("/scenario.json"));
    uboemu::keepInMemory();
    load(kMachine);
    ASSERT_EQ(ubo::sys::os().mknod("/dev/ubo0", S_IFCHR | 0600, makedev(251, 0)), 0);
    EXPECT_TRUE(nodeExists("/dev/ubo0"));
    EXPECT_NE(uboemu::scenarioText().find("/dev/ubo0"), std::string::npos);
    EXPECT_EQ(readHostFile(inSandbox("/scenario.json")), onDisk);
}

TEST_F(InMemoryTest, AnotherWriterOfTheFileIsNotSeen) {
    uboemu::keepInMemory();
    load(kMachine);
    const std::string loaded = uboemu::scenarioText();
    std::ofstream(inSandbox("/scenario.json"), std::ios::trunc) << R"({"ubo": {"adapters": []}})";
    EXPECT_EQ(uboemu::scenarioText(), loaded);
}

TEST_F(InMemoryTest, RestoreGoesBackToTheMachineLastLoaded) {
    uboemu::keepInMemory();
    load(kMachine);
    const std::string loaded = uboemu::scenarioText();
    ASSERT_EQ(ubo::sys::os().mknod("/dev/ubo0", S_IFCHR | 0600, makedev(251, 0)), 0);
    ubo::sys::os().sleepMs(5000);
    ASSERT_NE(uboemu::scenarioText(), loaded);
    uboemu::restoreLoadedScenario();
    EXPECT_EQ(uboemu::scenarioText(), loaded);
    EXPECT_FALSE(nodeExists("/dev/ubo0"));
    EXPECT_EQ(uboemu::virtualOffsetMs(), 0);
    EXPECT_EQ(uboemu::sleepCount(), 0u);
}

TEST_F(InMemoryTest, WithoutALoadTheSandboxFileIsTheMachine) {
    const std::string onDisk = uboemu::scenarioText();
    uboemu::keepInMemory();
    ASSERT_EQ(ubo::sys::os().mknod("/dev/ubo0", S_IFCHR | 0600, makedev(251, 0)), 0);
    uboemu::restoreLoadedScenario();
    EXPECT_EQ(uboemu::scenarioText(), onDisk);
}

TEST_F(InMemoryTest, ResetGoesBackToTheFile) {
    uboemu::keepInMemory();
    uboemu::resetForTest(root_.path());
    load(kMachine);
    EXPECT_EQ(readHostFile(inSandbox("/scenario.json")), uboemu::scenarioText());
}

}  // namespace
