// The scenario file's own form and its lock, as the family-B emulator meets
// them: what is refused at load, and changes that cannot be written back.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "emu/common/write_back_seam.h"
#include "emu/ubo/core.h"
#include "emu/ubo/handlers.h"
#include "tests/emu_ubo/ubo_emu_test_util.h"
#include "tests/support/scenario_forms.h"
#include "ubocli/os/os_seam.h"

namespace {

using namespace uboemu;

// A request that counts its calls in its adapter: a change the host asked for.
int countCall(Request& r) {
    Json& a = r.sc.adapterDoc(r.adapter);
    a["notes"] = a.value("notes", 0) + 1;
    r.changed = true;
    return 0;
}
// Whether, while a request runs, another open of the lock file at its path
// finds it locked: 1 when it does, 0 when it could take it.
int probeLock(Request& r) {
    const std::string lock = Core::get().root() + "/.scenario.lock";
    int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
    const bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (fd >= 0) ::close(fd);
    r.record[0] = held ? 1 : 0;
    return 0;
}
// Another writer as another process would be, in the sandbox: it takes the
// lock without waiting for it and adds "other" to the scenario. Whether it
// could.
bool otherWriterAddsItsChange(const std::string& root) {
    emucommon::ScenarioFile other;
    other.setRoot(root, nullptr);
    if (!other.lock([](const std::string&) {}, false)) return false;
    std::string text, why;
    bool done = other.read(text, why) == emucommon::ScenarioFile::Read::Ok;
    if (done) {
        Json doc = Json::parse(text);
        doc["other"] = 1;
        done = other.write(doc.dump(), why);
    }
    other.unlock();
    return done;
}
// A counted call during which the lock file is removed and another process
// tries to write: record[0] is 1 when it could.
int countWhileAnotherWrites(Request& r) {
    countCall(r);
    const std::string root = Core::get().root();
    EXPECT_EQ(::unlink((root + "/.scenario.lock").c_str()), 0);
    r.record[0] = otherWriterAddsItsChange(root) ? 1 : 0;
    return 0;
}
// A counted call during which the scenario is removed.
int countWhileTheScenarioIsRemoved(Request& r) {
    countCall(r);
    EXPECT_EQ(::unlink((Core::get().root() + "/scenario.json").c_str()), 0);
    return 0;
}
constexpr Handler kTable[] = {
    {0x1000, "TEST_COUNT", ArgKind::Record, 8, countCall},
    {0x1001, "TEST_PROBE_LOCK", ArgKind::Record, 8, probeLock},
    {0x1002, "TEST_COUNT_WHILE_ANOTHER_WRITES", ArgKind::Record, 8, countWhileAnotherWrites},
    {0x1003, "TEST_COUNT_WHILE_REMOVED", ArgKind::Record, 8, countWhileTheScenarioIsRemoved}};

class ScenarioFile : public ubotest::SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        setRequestTableForTest(kTable);
    }
    void TearDown() override { setRequestTableForTest({}); }

    std::string file() const { return inSandbox("/scenario.json"); }
    // One counted call on adapter 0 (or another request of the table): 0,
    // or the errno it failed with.
    static int call(unsigned long code = 0x1000) {
        auto& os = ubo::sys::os();
        os.mknod("/dev/ubo0", S_IFCHR | 0600, makedev(251, 0));
        int fd = os.open("/dev/ubo0", O_RDWR);
        EXPECT_GE(fd, 0);
        uint8_t rec[8] = {};
        int rc = os.ioctl(fd, code, rec) == 0 ? 0 : errno;
        os.close(fd);
        return rc;
    }
    // Whether the lock file at its path is held while a request runs.
    static bool lockHeldInRequest() {
        auto& os = ubo::sys::os();
        int fd = os.open("/dev/ubo0", O_RDWR);
        uint8_t rec[8] = {};
        EXPECT_EQ(os.ioctl(fd, 0x1001, rec), 0);
        os.close(fd);
        return rec[0] == 1;
    }
    static int64_t calls() {
        return Json::parse(scenarioText())["ubo"]["adapters"][0].value("notes", 0);
    }
};

// A scenario that turns unusable under a running program: its machine still
// answers, and a change to it fails as a failed write-back does, in this
// process too, and the file stays as the author left it.
TEST_F(ScenarioFile, ChangeIsRefusedWhileTheFileCannotBeUsed) {
    ASSERT_EQ(call(), 0);
    ::testing::internal::CaptureStderr();
    scenarioforms::eachUnusableScenario(file(), [] {
        EXPECT_EQ(call(), EIO);
        EXPECT_EQ(calls(), 1);
    });
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot write " + file() + ": it cannot be used and is not written over"),
              std::string::npos)
        << err;
    EXPECT_EQ(calls(), 1);
}

TEST_F(ScenarioFile, OnlyARegularFileOfBoundedSizeIsLoaded) {
    scenarioforms::eachRefusedScenario(
        defaultScenarioText(),
        [](const std::string& dir) {
            try {
                resetForTest(dir);
            } catch (const emucommon::ScenarioError& e) {
                return std::string(e.what());
            }
            return std::string("loaded");
        },
        [] { ubo::sys::os().mknod("/dev/ubo0", S_IFCHR | 0600, makedev(251, 0)); });
}

// Without the lock another process may be writing: reads go on, changes fail.
TEST_F(ScenarioFile, NoChangeIsMadeWithoutTheLock) {
    ASSERT_EQ(call(), 0);
    scenarioforms::eachLockThatCannotBeHad(root_.path(), [this] {
        resetForTest(root_.path());  // as the next program would start
        EXPECT_EQ(calls(), 1);
        EXPECT_EQ(call(), EIO);
        EXPECT_EQ(calls(), 1);
    });
    resetForTest(root_.path());
    EXPECT_EQ(call(), 0);
    EXPECT_EQ(calls(), 2);
}

// The lock is the file at its path when each request takes it: one removed
// or replaced under a running program (its descriptor then names another
// file) is opened again, so that a new process and this one never both
// think they hold it, and neither's change is lost to the other.
TEST_F(ScenarioFile, LockIsTheFileAtItsPathAtEveryRequest) {
    const std::string lock = inSandbox("/.scenario.lock");
    ASSERT_EQ(call(), 0);
    EXPECT_TRUE(lockHeldInRequest());
    ASSERT_EQ(::unlink(lock.c_str()), 0);
    EXPECT_TRUE(lockHeldInRequest());
    std::ofstream(lock + ".new") << "replaced";
    ASSERT_EQ(::rename((lock + ".new").c_str(), lock.c_str()), 0);
    EXPECT_TRUE(lockHeldInRequest());
    ASSERT_EQ(call(), 0);  // the count of the new lock says nothing of this machine
    EXPECT_EQ(calls(), 2);
}

// The lock file removed while a request runs: another process still cannot
// take the lock, and this request's change is refused all the same (a
// program that takes only the lock file could hold the new one); the next
// request is done.
TEST_F(ScenarioFile, ALockFileRemovedLetsNoSecondWriterIn) {
    ASSERT_EQ(call(), 0);
    ::testing::internal::CaptureStderr();
    auto& os = ubo::sys::os();
    int fd = os.open("/dev/ubo0", O_RDWR);
    uint8_t rec[8] = {};
    EXPECT_EQ(os.ioctl(fd, 0x1002, rec) == 0 ? 0 : errno, EIO);
    os.close(fd);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(rec[0], 0);  // the other writer did not get in
    EXPECT_NE(err.find("cannot write " + file() +
                       ": its lock was removed or replaced and it is not written over"),
              std::string::npos)
        << err;
    EXPECT_EQ(calls(), 1);
    EXPECT_FALSE(Json::parse(scenarioText()).contains("other"));
    ASSERT_EQ(call(), 0);
    EXPECT_EQ(calls(), 2);
}

// What another hand does while a write-back has made its last check and
// not yet renamed: no second writer gets in, however the lock file is
// dealt with, and a scenario removed or replaced there stays as that hand
// left it; the change is then refused rather than answered done.
TEST_F(ScenarioFile, NothingDoneBetweenTheCheckAndTheRenameIsLost) {
    struct Row {
        const char* what;
        void (*act)(const std::string& dir, bool& otherDone);
        bool written;       // this change is written back
        const char* after;  // the file's text after, when not this change
    };
    const Row rows[] = {
        {"the lock file replaced, then another writer",
         [](const std::string& dir, bool& otherDone) {
             ::unlink((dir + "/.scenario.lock").c_str());
             std::ofstream(dir + "/.scenario.lock") << "";
             otherDone = otherWriterAddsItsChange(dir);
         },
         true, nullptr},
        {"the lock file removed, then another writer",
         [](const std::string& dir, bool& otherDone) {
             ::unlink((dir + "/.scenario.lock").c_str());
             otherDone = otherWriterAddsItsChange(dir);
         },
         true, nullptr},
        {"the scenario removed",
         [](const std::string& dir, bool&) { ::unlink((dir + "/scenario.json").c_str()); }, false,
         nullptr},
        {"the scenario replaced by an editor",
         [](const std::string& dir, bool&) {
             std::ofstream(dir + "/new.json") << "{\"editor\": 1}";
             std::rename((dir + "/new.json").c_str(), (dir + "/scenario.json").c_str());
         },
         false, "{\"editor\": 1}"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string dir = inSandbox("/" + std::to_string(n++));
        ASSERT_TRUE(emucommon::mkdirs(dir, 0700));
        resetForTest(dir);
        ASSERT_EQ(call(), 0);
        bool otherDone = false, acted = false;  // once: not again in the other's write-back
        emucommon::ScenarioFile::setBeforeRenameForTest([&] {
            if (!std::exchange(acted, true)) row.act(dir, otherDone);
        });
        ::testing::internal::CaptureStderr();
        const int answer = call();
        const std::string err = ::testing::internal::GetCapturedStderr();
        emucommon::ScenarioFile::setBeforeRenameForTest({});
        const std::string path = dir + "/scenario.json";
        const std::string text = std::filesystem::exists(path) ? scenarioforms::readText(path) : "";
        EXPECT_FALSE(otherDone);  // the lock is still this process's
        if (otherDone) {
            EXPECT_NE(text.find("\"other\""), std::string::npos) << "lost";
        }
        if (row.written) {
            EXPECT_EQ(answer, 0);
            EXPECT_EQ(Json::parse(text)["ubo"]["adapters"][0]["notes"], 2) << text;
        } else {
            EXPECT_EQ(answer, EIO);
            EXPECT_NE(err.find("ubo-emu: cannot write " + path +
                               ": it changed since it was read and is not written over\n"),
                      std::string::npos)
                << err;
            EXPECT_EQ(text, row.after ? row.after : "");
            EXPECT_EQ(std::filesystem::exists(path), row.after != nullptr);
        }
    }
}

// What another hand does at the rename that the write-back cannot undo, or
// that only the look after it shows: the request is answered as what
// happened. A change that is the scenario now is done, and the file it
// could not put back named; one that went to a sandbox moved away fails.
TEST_F(ScenarioFile, AChangeIsAnsweredAsWhatTheRenameDid) {
    struct Row {
        const char* what;
        void (*act)(const std::string& dir);
        int answer;
        const char* warning;  // after "ubo-emu: ", the path
        int calls;            // counted in the file at the sandbox's path after
    };
    const Row rows[] = {
        {"an editor's file put in place, the sandbox read-only from the exchange on",
         [](const std::string& dir) {
             std::ofstream(dir + "/new.json") << "{\"editor\": 1}";
             std::rename((dir + "/new.json").c_str(), (dir + "/scenario.json").c_str());
             emucommon::setRenameErrorAfterExchangeForTest(EROFS);
         },
         0,
         ": written; the file found in its place had changed since it was read and could not "
         "be put back (Read-only file system): it is left at ",
         2},
        {"the sandbox moved aside and a copy put in its place",
         [](const std::string& dir) {
             ::rename(dir.c_str(), (dir + ".moved").c_str());
             std::filesystem::copy(dir + ".moved", dir);
         },
         EIO, ": its directory was moved or replaced and it is not written over\n", 1},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string dir = inSandbox("/" + std::to_string(n++));
        const std::string path = dir + "/scenario.json";
        ASSERT_TRUE(emucommon::mkdirs(dir, 0700));
        resetForTest(dir);
        ASSERT_EQ(call(), 0);
        bool acted = false;  // once: not again in a later write-back
        emucommon::ScenarioFile::setBeforeRenameForTest([&] {
            if (!std::exchange(acted, true)) row.act(dir);
        });
        ::testing::internal::CaptureStderr();
        const int answer = call();
        const std::string err = ::testing::internal::GetCapturedStderr();
        emucommon::ScenarioFile::setBeforeRenameForTest({});
        emucommon::setRenameErrorAfterExchangeForTest(0);
        EXPECT_EQ(answer, row.answer);
        const std::string said = row.answer ? "ubo-emu: cannot write " : "ubo-emu: ";
        EXPECT_NE(err.find(said + path + row.warning), std::string::npos) << err;
        EXPECT_EQ(Json::parse(scenarioforms::readText(path))["ubo"]["adapters"][0]["notes"],
                  row.calls);
        EXPECT_EQ(calls(), row.calls);  // the next request builds on it
        if (row.answer == 0) {
            const size_t at = err.find(row.warning) + std::string(row.warning).size();
            EXPECT_EQ(scenarioforms::readText(err.substr(at, err.find('\n', at) - at)),
                      "{\"editor\": 1}");
        } else {
            EXPECT_EQ(Json::parse(scenarioforms::readText(
                          dir + ".moved/scenario.json"))["ubo"]["adapters"][0]["notes"],
                      1);
        }
    }
}

// The scenario's owner or mode changed by another hand between the
// write-back's last look and its exchange: the change is refused as one to a
// scenario changed since it was read, never setting them back; the file
// keeps its text and what the other hand gave it, and the next request
// reads it.
TEST_F(ScenarioFile, OwnerOrModeChangedAtTheExchangeIsAnsweredAsAChangedScenario) {
    int n = 0;
    for (const scenarioforms::Retouch& row : scenarioforms::kOwnerAndModeChanges) {
        SCOPED_TRACE(row.what);
        if (row.asRoot && ::getuid() != 0) continue;
        const std::string dir = inSandbox("/" + std::to_string(n++));
        const std::string path = dir + "/scenario.json";
        ASSERT_TRUE(emucommon::mkdirs(dir, 0700));
        resetForTest(dir);
        ASSERT_EQ(call(), 0);
        emucommon::ScenarioFile::setBeforeRenameForTest([&] { row.make(path); });
        ::testing::internal::CaptureStderr();
        const int answer = call();
        const std::string err = ::testing::internal::GetCapturedStderr();
        emucommon::ScenarioFile::setBeforeRenameForTest({});
        EXPECT_EQ(answer, EIO);
        EXPECT_NE(err.find("ubo-emu: cannot write " + path +
                           ": it changed since it was read and is not written over\n"),
                  std::string::npos)
            << err;
        struct ::stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_TRUE(row.done(st));
        EXPECT_EQ(Json::parse(scenarioforms::readText(path))["ubo"]["adapters"][0]["notes"], 1);
        EXPECT_EQ(scenarioforms::leftBeside(dir), std::vector<std::string>{});
        EXPECT_EQ(calls(), 1);
    }
}

// The scenario rewritten in place by another hand, to the same size and with
// its time of writing set back: between two requests, the next one reads it
// and builds on it; at the exchange of a write-back, the change is refused
// as one to a scenario changed since it was read, and the file keeps it.
TEST_F(ScenarioFile, AnEditThatKeepsSizeAndTimeIsReadAndKept) {
    // The other hand's edit: the count from 1 to 8, in place.
    const auto editInPlace = [](const std::string& path) {
        std::string text = scenarioforms::readText(path);
        const size_t at = text.find("\"notes\": 1");
        ASSERT_NE(at, std::string::npos) << text;
        text[at + 9] = '8';
        scenarioforms::rewriteKeepingSizeAndTime(path, text);
    };
    for (const bool atTheExchange : {false, true}) {
        SCOPED_TRACE(atTheExchange ? "at the exchange" : "between requests");
        const std::string dir = inSandbox("/" + std::to_string(atTheExchange));
        const std::string path = dir + "/scenario.json";
        ASSERT_TRUE(emucommon::mkdirs(dir, 0700));
        resetForTest(dir);
        ASSERT_EQ(call(), 0);
        ::testing::internal::CaptureStderr();
        int answer;
        if (atTheExchange) {
            emucommon::ScenarioFile::setBeforeRenameForTest([&] { editInPlace(path); });
            answer = call();
            emucommon::ScenarioFile::setBeforeRenameForTest({});
        } else {
            scenarioforms::passChangeTime(path);
            editInPlace(path);
            EXPECT_EQ(calls(), 8);
            answer = call();
        }
        const std::string err = ::testing::internal::GetCapturedStderr();
        const bool refused = atTheExchange;
        EXPECT_EQ(answer, refused ? EIO : 0);
        EXPECT_EQ(err, refused ? "ubo-emu: cannot write " + path +
                                     ": it changed since it was read and is not written over\n"
                               : "");
        const int now = refused ? 8 : 9;
        EXPECT_EQ(Json::parse(scenarioforms::readText(path))["ubo"]["adapters"][0]["notes"], now);
        EXPECT_EQ(scenarioforms::leftBeside(dir), std::vector<std::string>{});
        EXPECT_EQ(calls(), now);
    }
}

// The scenario removed while a request runs: its change fails, nothing is
// written in the file's place, and the file is reported removed.
TEST_F(ScenarioFile, ChangeIsNotWrittenInPlaceOfAScenarioRemovedMeanwhile) {
    ASSERT_EQ(call(), 0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(call(0x1003), EIO);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(file() + ": removed"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(file()));
    EXPECT_EQ(call(), EIO);
    EXPECT_FALSE(std::filesystem::exists(file()));
}

}  // namespace
