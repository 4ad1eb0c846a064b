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

// A FIB carries the addresses of its buffers: the same calls after a restore
// send the same bytes only if the addresses start over too.
TEST_F(InMemoryTest, RestoreMapsBuffersFromTheFirstAddressAgain) {
    uboemu::keepInMemory();
    load(kMachine);
    uint8_t buffer[16] = {};
    auto mapOnce = [&] {
        const uint32_t address = uboemu::mapHostBuffer(buffer, sizeof buffer);
        uboemu::unmapHostBuffer(address);
        return address;
    };
    const uint32_t first = mapOnce();
    ASSERT_NE(mapOnce(), first);
    uboemu::restoreLoadedScenario();
    EXPECT_EQ(mapOnce(), first);
    // A buffer mapped still keeps its address to itself.
    const uint32_t held = uboemu::mapHostBuffer(buffer, sizeof buffer);
    uboemu::restoreLoadedScenario();
    EXPECT_NE(mapOnce(), held);
    uboemu::unmapHostBuffer(held);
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
