// A scenario whose owner or mode another hand changes while a write-back is
// under way: the write-back, which gives its file the owner and mode of the
// one it replaces, never sets them back.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "emu/common/sandbox.h"
#include "emu_test_util.h"
#include "tests/support/scenario_forms.h"

namespace {

class ScenarioOwnerAndMode : public emutest::EmuTest {
  protected:
    // Sets 0x403/17 on controller 0; the firmware's error word.
    static uint16_t set(uint8_t value) {
        auto req = emutest::corvaneParam(0x53, 0x403, 17, 1);
        req.data()[8] = value;
        EXPECT_EQ(req.send(0), 0);
        return req.errorWord();
    }
    // "Unable to write configuration to all disks": the change not written.
    static constexpr uint16_t kNotWritten = 0x0256;
    static int get() {
        auto req = emutest::corvaneParam(0x52, 0x403, 17, 1);
        EXPECT_EQ(req.send(0), 0);
        return req.data()[8];
    }
};

// Done between the write-back's last look and its exchange, the change is
// refused as one to a scenario changed since it was read: the file keeps
// its text and what the other hand gave it, and the next request reads it.
TEST_F(ScenarioOwnerAndMode, ChangedAtTheExchangeIsAnsweredAsAChangedScenario) {
    int n = 0;
    for (const scenarioforms::Retouch& row : scenarioforms::kOwnerAndModeChanges) {
        SCOPED_TRACE(row.what);
        if (row.asRoot && ::getuid() != 0) continue;
        const std::string dir = root.path() + "/" + std::to_string(n++);
        const std::string path = dir + "/scenario.json";
        ASSERT_TRUE(emucommon::mkdirs(dir, 0700));
        vkemu::resetForTest(dir);
        ASSERT_EQ(set(5), 0);
        emucommon::ScenarioFile::setBeforeRenameForTest([&] { row.make(path); });
        ::testing::internal::CaptureStderr();
        const uint16_t answer = set(7);
        const std::string err = ::testing::internal::GetCapturedStderr();
        emucommon::ScenarioFile::setBeforeRenameForTest({});
        EXPECT_EQ(answer, kNotWritten);
        EXPECT_NE(err.find("vk-emu: cannot write " + path +
                           ": it changed since it was read and is not written over\n"),
                  std::string::npos)
            << err;
        struct ::stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_TRUE(row.done(st));
        EXPECT_NE(scenarioforms::readText(path).find("\"17\": 5"), std::string::npos);
        EXPECT_EQ(scenarioforms::leftBeside(dir), std::vector<std::string>{});
        EXPECT_EQ(get(), 5);
    }
}

}  // namespace
