// The scenario file's own form: what may stand at it, its lock, the mode and
// owner a write-back keeps, and what a write-back that never finished left.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "emu_test_util.h"
#include "tests/support/scenario_forms.h"

using namespace emutest;

namespace {

class ScenarioFile : public EmuTest {
  protected:
    std::string file() const { return root.path() + "/scenario.json"; }
    // Sets 0x403/17 on controller 0; the firmware's error word.
    static uint16_t set(uint8_t value) {
        auto req = corvaneParam(0x53, 0x403, 17, 1);
        req.data()[8] = value;
        EXPECT_EQ(req.send(0), 0);
        return req.errorWord();
    }
    static int get() {
        auto req = corvaneParam(0x52, 0x403, 17, 1);
        EXPECT_EQ(req.send(0), 0);
        return req.data()[8];
    }
};

constexpr uint16_t kNotWritten = 0x0256;

// A scenario that turns unusable under a running program: its machine still
// answers, and a change to it fails as a failed write-back does, in this
// process too, and the file stays as the author left it.
TEST_F(ScenarioFile, ChangeIsRefusedWhileTheFileCannotBeUsed) {
    ASSERT_EQ(set(5), 0);
    ::testing::internal::CaptureStderr();
    scenarioforms::eachUnusableScenario(file(), [] {
        EXPECT_EQ(set(9), kNotWritten);
        EXPECT_EQ(get(), 5);
    });
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot write " + file() + ": it cannot be used and is not written over"),
              std::string::npos)
        << err;
    EXPECT_EQ(get(), 5);
}

TEST_F(ScenarioFile, OnlyARegularFileOfBoundedSizeIsLoaded) {
    scenarioforms::eachRefusedScenario(
        vkemu::defaultScenarioText(),
        [](const std::string& dir) {
            try {
                vkemu::resetForTest(dir);
            } catch (const vkemu::ScenarioError& e) {
                return std::string(e.what());
            }
            return std::string("loaded");
        },
        [] { EXPECT_EQ(vkemu::emuMknod("/dev/vka9", S_IFCHR | 0600, makedev(254, 9)), 0); });
}

// Without the lock another process may be writing: reads go on, changes fail.
TEST_F(ScenarioFile, NoChangeIsMadeWithoutTheLock) {
    ASSERT_EQ(set(5), 0);
    scenarioforms::eachLockThatCannotBeHad(root.path(), [this] {
        vkemu::resetForTest(root.path());  // as the next program would start
        EXPECT_EQ(get(), 5);
        EXPECT_EQ(set(9), kNotWritten);
        EXPECT_EQ(get(), 5);
    });
    vkemu::resetForTest(root.path());
    EXPECT_EQ(set(9), 0);
    EXPECT_EQ(get(), 9);
}

TEST_F(ScenarioFile, WriteBackKeepsModeAndOwner) {
    // Only root can give the file away; anyone else keeps their own.
    const bool asRoot = ::getuid() == 0;
    const uid_t uid = asRoot ? 4321 : ::getuid();
    const gid_t gid = asRoot ? 4322 : ::getgid();
    ASSERT_EQ(::chmod(file().c_str(), 0640), 0);
    ASSERT_EQ(::chown(file().c_str(), uid, gid), 0);
    ASSERT_EQ(set(7), 0);
    struct ::stat st {};
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_uid, uid);
    EXPECT_EQ(st.st_gid, gid);
    EXPECT_NE(scenarioforms::readText(file()).find("\"17\": 7"), std::string::npos);
}

// A write-back killed part way left its temporary file; one of a process
// that still runs may yet be renamed.
TEST_F(ScenarioFile, TemporaryFileOfAWriteBackThatDiedIsRemovedAtTheNextLoad) {
    pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string dead = file() + "." + std::to_string(gone) + ".tmp";
    const std::string live = file() + "." + std::to_string(::getppid()) + ".tmp";
    const std::string other = file() + ".x1.tmp";
    for (const std::string& p : {dead, live, other}) std::ofstream(p) << "{\"half\": ";
    vkemu::resetForTest(root.path());
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(live));
    EXPECT_TRUE(std::filesystem::exists(other));
}

}  // namespace
