// The machine kept in memory, as the fuzz targets run it: changes stay in the
// process, the sandbox's scenario file is neither written nor re-read, and
// the machine goes back to what was loaded on request.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>

#include "tests/emu/emu_test_util.h"

namespace {

using emutest::EmuTest;

class InMemoryTest : public EmuTest {
  protected:
    void TearDown() override { vkemu::resetForTest(root.path()); }  // back to the file
    std::string onDisk() const {
        std::ifstream in(root.path() + "/scenario.json");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static bool nodeExists(const char* path) {
        struct ::stat st {};
        return vkemu::emuStat(path, &st, true) == 0;
    }
    static int makeNode() { return vkemu::emuMknod("/dev/vka0", S_IFCHR | 0600, makedev(254, 0)); }
};

TEST_F(InMemoryTest, ChangesStayInTheProcessAndTheFileIsNotWritten) {
    const std::string before = onDisk();
    vkemu::keepInMemory();
    load(vkemu::defaultScenarioText());
    ASSERT_EQ(makeNode(), 0);
    EXPECT_TRUE(nodeExists("/dev/vka0"));
    EXPECT_EQ(onDisk(), before);
}

TEST_F(InMemoryTest, AnotherWriterOfTheFileIsNotSeen) {
    vkemu::keepInMemory();
    load(vkemu::defaultScenarioText());
    const std::string loaded = vkemu::scenarioText();
    std::ofstream(root.path() + "/scenario.json", std::ios::trunc) << R"({"controllers": []})";
    EXPECT_EQ(vkemu::scenarioText(), loaded);
}

TEST_F(InMemoryTest, RestoreGoesBackToTheMachineLastLoadedAndZeroesTheCounters) {
    vkemu::keepInMemory();
    load(vkemu::defaultScenarioText());
    const std::string loaded = vkemu::scenarioText();
    ASSERT_EQ(makeNode(), 0);
    vkemu::noteUsleep(1000);
    ASSERT_NE(vkemu::scenarioText(), loaded);
    vkemu::restoreLoadedScenario();
    EXPECT_EQ(vkemu::scenarioText(), loaded);
    EXPECT_FALSE(nodeExists("/dev/vka0"));
    EXPECT_EQ(vkemu::usleepCount(), 0u);
}

TEST_F(InMemoryTest, ResetGoesBackToTheFile) {
    vkemu::keepInMemory();
    vkemu::resetForTest(root.path());
    load(vkemu::defaultScenarioText());
    EXPECT_EQ(onDisk(), vkemu::scenarioText());
}

}  // namespace
