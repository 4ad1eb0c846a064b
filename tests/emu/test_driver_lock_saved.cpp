// The driver's lock is every program's: taken or given up, it is written
// back before it is answered, and when that write-back is refused the
// driver answers in its own words, the lock as the scenario holds it.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <utility>

#include "emu/common/sandbox.h"
#include "emu_test_util.h"
#include "tests/support/scenario_forms.h"

namespace {

class DriverLockSaved : public emutest::EmuTest {
  protected:
    static constexpr uint32_t kTenMinutes = 600000;  // no run comes near it
    // 0x106 or 0x107 on controller 0: the driver's status, or the errno of a
    // failed ioctl as a negative number.
    static int64_t ask(uint32_t code) {
        emutest::Corvane c(code, 12);
        if (code == 0x106) emutest::put32(c.data(), kTenMinutes);
        errno = 0;
        return c.send(0) == 0 ? c.driverStatus() : -int64_t{errno};
    }
    static bool lockInFile(const std::string& path) {
        const auto doc = nlohmann::json::parse(scenarioforms::readText(path));
        for (const auto& c : doc["controllers"])
            if (c["host"] == 0) return c.contains("lock");
        return false;
    }
};

// What another hand does at the exchange of the lock's write-back, and again
// at its release's: the lock is not taken ("Already locked", which the
// library tries again), nor given up (busy, which the transport tries again);
// each is, once the scenario can be written.
TEST_F(DriverLockSaved, ALockOrReleaseThatCannotBeWrittenIsNotMade) {
    // Each changes the file from what it was, whatever that was.
    struct Row {
        const char* what;
        void (*act)(const std::string& path);
    };
    const Row rows[] = {
        {"its mode changed",
         [](const std::string& p) {
             struct ::stat st {};
             ASSERT_EQ(::stat(p.c_str(), &st), 0);
             EXPECT_EQ(::chmod(p.c_str(), (st.st_mode & 07777) == 0640 ? 0600 : 0640), 0);
         }},
        {"its time of writing changed", scenarioforms::moveTimeOfWriting},
        {"rewritten to the same size, its time set back",
         [](const std::string& p) {
             std::string text = scenarioforms::readText(p);
             size_t at = text.find("\"17\": ");
             ASSERT_NE(at, std::string::npos);
             at += 6;
             text[at] = text[at] == '5' ? '9' : '5';
             scenarioforms::rewriteKeepingSizeAndTime(p, text);
         }},
    };
    constexpr int64_t kAlreadyLocked = 0x1002;
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string dir = root.path() + "/" + std::to_string(n++);
        const std::string path = dir + "/scenario.json";
        ASSERT_TRUE(emucommon::mkdirs(dir, 0700));
        vkemu::resetForTest(dir);
        auto set = emutest::corvaneParam(0x53, 0x403, 17, 1);
        set.data()[8] = 5;
        ASSERT_EQ(set.send(0), 0);
        ::testing::internal::CaptureStderr();
        for (const uint32_t code : {0x106u, 0x107u}) {
            SCOPED_TRACE(code == 0x106 ? "the lock" : "the release");
            const bool held = code == 0x107;
            bool acted = false;
            emucommon::ScenarioFile::setBeforeRenameForTest([&] {
                if (!std::exchange(acted, true)) row.act(path);
            });
            EXPECT_EQ(ask(code), held ? -EBUSY : kAlreadyLocked);
            EXPECT_TRUE(acted);
            EXPECT_EQ(vkemu::driverLockHeld(0), held);
            EXPECT_EQ(lockInFile(path), held);
            EXPECT_EQ(ask(code), 0);  // asked again, on what the scenario now holds
            emucommon::ScenarioFile::setBeforeRenameForTest({});
            EXPECT_EQ(vkemu::driverLockHeld(0), !held);
            EXPECT_EQ(lockInFile(path), !held);
        }
        // Said once: the library asks again at once.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "vk-emu: cannot write " + path +
                      ": it changed since it was read and is not written over\n");
    }
}

}  // namespace
