// The scenario file's own form: what may stand at it, its lock, the mode and
// owner a write-back keeps, and what a write-back that never finished left.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <utility>

#include "emu/common/sandbox.h"
#include "emu/common/write_back_seam.h"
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

// Another writer as another process would be, in this sandbox: it takes the
// lock without waiting for it and adds "other" to the scenario. Whether it
// could.
bool otherWriterAddsItsChange(const std::string& dir) {
    emucommon::ScenarioFile other;
    other.setRoot(dir, nullptr);
    if (!other.lock([](const std::string&) {}, false)) return false;
    std::string text, why;
    bool done = other.read(text, why) == emucommon::ScenarioFile::Read::Ok;
    if (done) {
        nlohmann::json doc = nlohmann::json::parse(text);
        doc["other"] = 1;
        done = other.write(doc.dump(), why);
    }
    other.unlock();
    return done;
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
        const std::string dir = root.path() + "/" + std::to_string(n++);
        ASSERT_TRUE(emucommon::mkdirs(dir, 0700));
        vkemu::resetForTest(dir);
        ASSERT_EQ(set(5), 0);
        bool otherDone = false, acted = false;  // once: not again in the other's write-back
        emucommon::ScenarioFile::setBeforeRenameForTest([&] {
            if (!std::exchange(acted, true)) row.act(dir, otherDone);
        });
        ::testing::internal::CaptureStderr();
        const uint16_t answer = set(7);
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
            EXPECT_NE(text.find("\"17\": 7"), std::string::npos) << text;
        } else {
            EXPECT_EQ(answer, kNotWritten);
            EXPECT_NE(err.find("vk-emu: cannot write " + path +
                               ": it changed since it was read and is not written over\n"),
                      std::string::npos)
                << err;
            EXPECT_EQ(text, row.after ? row.after : "");
            EXPECT_EQ(std::filesystem::exists(path), row.after != nullptr);
        }
    }
}

// Two processes' write-backs, each a ScenarioFile of its own: one that read
// the scenario writes it back only while the file is the one it read and
// its lock is still the file at the lock's path, so that no change another
// answered as done is written over.
class WriteBack : public ::testing::Test {
  protected:
    std::string file() const { return root.path() + "/scenario.json"; }
    std::string lockPath() const { return root.path() + "/.scenario.lock"; }
    // Locks and reads as a request does; the text it read.
    static std::string lockAndRead(emucommon::ScenarioFile& f) {
        EXPECT_TRUE(f.lock(warn));
        std::string text, why;
        EXPECT_EQ(f.read(text, why), emucommon::ScenarioFile::Read::Ok) << why;
        return text;
    }
    static void warn(const std::string& m) { ADD_FAILURE() << m; }
    void SetUp() override {
        a.setRoot(root.path(), nullptr);
        b.setRoot(root.path(), nullptr);
        std::ofstream(file()) << "{\"first\": 1}";
    }
    TempRoot root;
    emucommon::ScenarioFile a, b;
};

// The lock file removed or replaced while A holds the lock: B cannot take
// it (the directory stays locked), A's write-back is refused all the same,
// and once A is done B takes the lock at its path and reads what is there.
TEST_F(WriteBack, ALockFileRemovedOrReplacedLetsNoSecondWriterIn) {
    for (bool replaced : {false, true}) {
        lockAndRead(a);
        ASSERT_EQ(::unlink(lockPath().c_str()), 0);
        if (replaced) std::ofstream(lockPath()) << "";
        std::vector<std::string> warned;
        EXPECT_FALSE(b.lock([&](const std::string& m) { warned.push_back(m); }, false));
        EXPECT_EQ(warned, std::vector<std::string>{"cannot lock " + root.path() +
                                                   ": Resource temporarily unavailable"});
        std::string why;
        EXPECT_FALSE(a.write("{\"a\": 1}", why)) << replaced;
        EXPECT_EQ(why, "its lock was removed or replaced and it is not written over");
        EXPECT_EQ(scenarioforms::readText(file()), "{\"first\": 1}");
        a.unlock();
        EXPECT_EQ(lockAndRead(b), "{\"first\": 1}");
        b.unlock();
    }
}

// The scenario removed (or put in place by another hand) between A's read
// and its write-back: the write-back fails rather than bring it back.
TEST_F(WriteBack, FailsWhenTheScenarioWasRemovedOrReplacedSinceItWasRead) {
    lockAndRead(a);
    ASSERT_EQ(::unlink(file().c_str()), 0);
    std::string why;
    EXPECT_FALSE(a.write("{\"a\": 1}", why));
    EXPECT_EQ(why, "it changed since it was read and is not written over");
    EXPECT_FALSE(std::filesystem::exists(file()));
    std::ofstream(file() + ".new") << "{\"editor\": 1}";
    ASSERT_EQ(::rename((file() + ".new").c_str(), file().c_str()), 0);
    EXPECT_FALSE(a.write("{\"a\": 1}", why));
    EXPECT_EQ(scenarioforms::readText(file()), "{\"editor\": 1}");
    a.unlock();
}

// The sandbox moved aside between A's lock and its write-back, with or
// without a copy put at its path: B, which locks the directory at the path,
// writes its change there, and A's is refused rather than written to the
// directory moved away and answered done.
TEST_F(WriteBack, ADirectoryMovedAsideSinceItWasLockedIsNotWrittenTo) {
    const std::string moved = root.path() + ".moved";
    for (bool copied : {false, true}) {
        SCOPED_TRACE(copied ? "a copy put in its place" : "moved aside");
        lockAndRead(a);
        ASSERT_EQ(::rename(root.path().c_str(), moved.c_str()), 0);
        if (copied) {
            std::filesystem::copy(moved, root.path());
            lockAndRead(b);
            std::string why;
            EXPECT_TRUE(b.write("{\"b\": 1}", why)) << why;
            b.unlock();
        }
        std::string why;
        EXPECT_FALSE(a.write("{\"a\": 1}", why));
        EXPECT_EQ(why, "its directory was moved or replaced and it is not written over");
        a.unlock();
        EXPECT_EQ(scenarioforms::readText(moved + "/scenario.json"), "{\"first\": 1}");
        if (copied) {
            EXPECT_EQ(scenarioforms::readText(file()), "{\"b\": 1}");
        }
        std::filesystem::remove_all(root.path());
        ASSERT_EQ(::rename(moved.c_str(), root.path().c_str()), 0);
    }
}

// The rename brought out another hand's file and it cannot be put back (the
// new text was removed meanwhile): that file is never removed, but kept
// beside the scenario under a name nothing clears, or at the temporary name
// when no such name can be had, and the warning names where it is.
TEST_F(WriteBack, AFileThatCannotBePutBackIsLeftAndNamed) {
    const std::string tmp = file() + "." + std::to_string(::getpid()) + ".tmp";
    const std::string kept = file() + "." + std::to_string(::getpid()) + ".kept";
    for (bool namesTaken : {false, true}) {
        SCOPED_TRACE(namesTaken ? "no name to keep it under" : "kept aside");
        if (namesTaken)
            for (int n = 0; n < 100; ++n)
                std::ofstream(n == 0 ? kept : kept + "." + std::to_string(n)) << "taken";
        std::ofstream(file()) << "{\"first\": 1}";
        lockAndRead(a);
        emucommon::ScenarioFile::setBeforeRenameForTest([this] {
            std::ofstream(file() + ".new") << "{\"editor\": 1}";
            std::rename((file() + ".new").c_str(), file().c_str());
        });
        emucommon::setBeforeSwapBackForTest([this] { ::unlink(file().c_str()); });
        std::string why;
        EXPECT_FALSE(a.write("{\"a\": 1}", why));
        emucommon::ScenarioFile::setBeforeRenameForTest({});
        emucommon::setBeforeSwapBackForTest({});
        const std::string left = namesTaken ? tmp : kept;
        EXPECT_EQ(why,
                  "it changed since it was read and is not written over; the file found in its "
                  "place could not be put back (No such file or directory) and is left at " +
                      left);
        a.unlock();
        // The next request of this process, and of another, leave it be.
        std::string text;
        EXPECT_TRUE(a.lock(warn));
        EXPECT_EQ(a.read(text, why), emucommon::ScenarioFile::Read::Missing);
        a.unlock();
        EXPECT_TRUE(b.lock(warn));
        EXPECT_EQ(b.read(text, why), emucommon::ScenarioFile::Read::Missing);
        b.unlock();
        EXPECT_EQ(scenarioforms::readText(left), "{\"editor\": 1}");
    }
}

}  // namespace
