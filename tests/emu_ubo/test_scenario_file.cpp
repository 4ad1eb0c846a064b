// The scenario file's own form and its lock, as the family-B emulator meets
// them: what is refused at load, and changes that cannot be written back.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "emu/ubo/handlers.h"
#include "tests/emu_ubo/ubo_emu_test_util.h"
#include "tests/support/scenario_forms.h"
#include "ubocli/os/os_seam.h"

namespace {

using namespace uboemu;
using scenarioforms::formOf;
using ubotest::readHostFile;
using ubotest::TempDir;

// A request that counts its calls in its adapter: a change the host asked for.
int countCall(Request& r) {
    Json& a = r.sc.adapterDoc(r.adapter);
    a["calls"] = a.value("calls", 0) + 1;
    r.changed = true;
    return 0;
}
constexpr Handler kTable[] = {{0x1000, "TEST_COUNT", ArgKind::Record, 8, countCall}};

class ScenarioFile : public ubotest::SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        setRequestTableForTest(kTable);
    }
    void TearDown() override { setRequestTableForTest({}); }

    std::string file() const { return inSandbox("/scenario.json"); }
    // One counted call on adapter 0: 0, or the errno it failed with.
    static int call() {
        auto& os = ubo::sys::os();
        os.mknod("/dev/ubo0", S_IFCHR | 0600, makedev(251, 0));
        int fd = os.open("/dev/ubo0", O_RDWR);
        EXPECT_GE(fd, 0);
        uint8_t rec[8] = {};
        int rc = os.ioctl(fd, 0x1000, rec) == 0 ? 0 : errno;
        os.close(fd);
        return rc;
    }
    static int64_t calls() {
        return Json::parse(scenarioText())["ubo"]["adapters"][0].value("calls", 0);
    }
};

// A scenario that turns unusable under a running program: its machine still
// answers, and a change to it fails as a failed write-back does, in this
// process too, and the file stays as the author left it.
TEST_F(ScenarioFile, ChangeIsRefusedWhileTheFileCannotBeUsed) {
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
    };
    std::vector<Case> cases = {
        {"text that is no JSON", [](const std::string& p) { std::ofstream(p) << "{"; }}};
    for (const scenarioforms::Form& f : scenarioforms::kScenarioForms)
        cases.push_back({f.name, f.make});
    ASSERT_EQ(call(), 0);
    const std::string good = readHostFile(file());
    ::testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(file());
        const std::string form = formOf(file());
        EXPECT_EQ(call(), EIO);
        EXPECT_EQ(calls(), 1);
        EXPECT_EQ(formOf(file()), form);
        std::filesystem::remove(file());
        if (std::filesystem::exists(file() + ".real")) {
            EXPECT_EQ(readHostFile(file() + ".real"), good);
            std::filesystem::remove(file() + ".real");
        }
        std::ofstream(file()) << good;
        EXPECT_EQ(calls(), 1);
    }
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot write " + file() + ": it cannot be used and is not written over"),
              std::string::npos)
        << err;
}

TEST_F(ScenarioFile, OnlyARegularFileOfBoundedSizeIsLoaded) {
    for (const scenarioforms::Form& f : scenarioforms::kScenarioForms) {
        SCOPED_TRACE(f.name);
        TempDir dir;
        const std::string path = dir.path() + "/scenario.json";
        std::ofstream(path) << defaultScenarioText();
        f.make(path);
        const std::string form = formOf(path);
        try {
            resetForTest(dir.path());
            ADD_FAILURE() << "loaded";
        } catch (const emucommon::ScenarioError& e) {
            EXPECT_EQ(std::string(e.what()), dir.path() + "/" + f.problem);
        }
        ubo::sys::os().mknod("/dev/ubo0", S_IFCHR | 0600, makedev(251, 0));
        EXPECT_EQ(formOf(path), form);
        if (std::filesystem::exists(path + ".real")) {
            EXPECT_EQ(readHostFile(path + ".real"), defaultScenarioText());
        }
    }
}

// Without the lock another process may be writing: reads go on, changes fail.
TEST_F(ScenarioFile, NoChangeIsMadeWithoutTheLock) {
    ASSERT_EQ(call(), 0);
    const std::string lock = inSandbox("/.scenario.lock");
    for (const scenarioforms::Form& f : scenarioforms::kLockForms) {
        SCOPED_TRACE(f.name);
        f.make(lock);
        const std::string before = readHostFile(file());
        ::testing::internal::CaptureStderr();
        resetForTest(root_.path());  // as the next program would start
        EXPECT_EQ(calls(), 1);
        EXPECT_EQ(call(), EIO);
        EXPECT_EQ(calls(), 1);
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(root_.path() + "/" + f.problem), std::string::npos) << err;
        EXPECT_TRUE(readHostFile(file()) == before) << "the scenario was written";
        std::filesystem::remove(lock);
        std::filesystem::remove(lock + ".real");
        resetForTest(root_.path());
    }
    EXPECT_EQ(call(), 0);
    EXPECT_EQ(calls(), 2);
}

}  // namespace
