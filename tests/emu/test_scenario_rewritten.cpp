// A scenario another hand rewrites in place to the same size, its time of
// writing set back: what it wrote is read, and never written over.
#include <string>
#include <vector>

#include "emu/common/sandbox.h"
#include "emu_test_util.h"
#include "tests/support/scenario_forms.h"

namespace {

class ScenarioRewritten : public emutest::EmuTest {
  protected:
    // Sets 0x403/17 on controller 0; the firmware's error word.
    static uint16_t set(uint8_t value) {
        auto req = emutest::corvaneParam(0x53, 0x403, 17, 1);
        req.data()[8] = value;
        EXPECT_EQ(req.send(0), 0);
        return req.errorWord();
    }
    static int get() {
        auto req = emutest::corvaneParam(0x52, 0x403, 17, 1);
        EXPECT_EQ(req.send(0), 0);
        return req.data()[8];
    }
    // The other hand's edit: 0x403/17 from 5 to 9, in place.
    static void editInPlace(const std::string& path) {
        std::string text = scenarioforms::readText(path);
        const size_t at = text.find("\"17\": 5");
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, 7, "\"17\": 9");
        scenarioforms::rewriteKeepingSizeAndTime(path, text);
    }
    static constexpr uint16_t kNotWritten = 0x0256;
};

// Between two requests, the next one reads the edit and builds on it; at
// the exchange of a write-back, the change is refused as one to a scenario
// changed since it was read, and the file keeps the edit.
TEST_F(ScenarioRewritten, AnEditThatKeepsSizeAndTimeIsReadAndKept) {
    for (const bool atTheExchange : {false, true}) {
        SCOPED_TRACE(atTheExchange ? "at the exchange" : "between requests");
        const std::string dir = root.path() + "/" + std::to_string(atTheExchange);
        const std::string path = dir + "/scenario.json";
        ASSERT_TRUE(emucommon::mkdirs(dir, 0700));
        vkemu::resetForTest(dir);
        ASSERT_EQ(set(5), 0);
        ::testing::internal::CaptureStderr();
        uint16_t answer;
        if (atTheExchange) {
            emucommon::ScenarioFile::setBeforeRenameForTest([&] { editInPlace(path); });
            answer = set(7);
            emucommon::ScenarioFile::setBeforeRenameForTest({});
        } else {
            scenarioforms::passChangeTime(path);
            editInPlace(path);
            EXPECT_EQ(get(), 9);
            answer = set(7);
        }
        const std::string err = ::testing::internal::GetCapturedStderr();
        const bool refused = atTheExchange;
        EXPECT_EQ(answer, refused ? kNotWritten : 0);
        EXPECT_EQ(err, refused ? "vk-emu: cannot write " + path +
                                     ": it changed since it was read and is not written over\n"
                               : "");
        const int now = refused ? 9 : 7;
        EXPECT_NE(scenarioforms::readText(path).find("\"17\": " + std::to_string(now)),
                  std::string::npos);
        EXPECT_EQ(scenarioforms::leftBeside(dir), std::vector<std::string>{});
        EXPECT_EQ(get(), now);
    }
}

}  // namespace
