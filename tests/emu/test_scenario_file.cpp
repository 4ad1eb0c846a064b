// The scenario file's own form: what may stand at it, its lock, the mode and
// owner a write-back keeps, and what a write-back that never finished left.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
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
// that still runs may yet be renamed, and one not of its own making (another
// inode than its name carries, or that inode written at another time) is
// never taken for it.
TEST_F(ScenarioFile, TemporaryFileOfAWriteBackThatDiedIsRemovedAtTheNextLoad) {
    pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string dead = file() + "." + std::to_string(gone) + ".tmp";
    const std::string live = file() + "." + std::to_string(::getppid()) + ".tmp";
    const std::string other = file() + ".x1.tmp";
    for (const std::string& p : {dead, live, other}) std::ofstream(p) << "{\"half\": ";
    // At the name it is exchanged from, which carries its inode and the
    // time it was written: its own text, or whatever the exchange brought
    // out there, which is another's.
    const auto atExchangeName = [&](const std::string& path, int64_t later) {
        struct ::stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0);
        return file() + "." + std::to_string(gone) + "." + std::to_string(st.st_ino) + "." +
               std::to_string(st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec + later) +
               ".tmp";
    };
    std::ofstream(file() + ".own") << "{\"half\": ";
    std::ofstream(file() + ".anothers") << "{\"editor\": 1}";
    std::ofstream(file() + ".reused") << "{\"editor\": 2}";
    const std::string deadOwn = atExchangeName(file() + ".own", 0);
    const std::string deadAnothers = atExchangeName(live, 0);
    const std::string deadReused = atExchangeName(file() + ".reused", -1);
    ASSERT_EQ(::rename((file() + ".own").c_str(), deadOwn.c_str()), 0);
    ASSERT_EQ(::rename((file() + ".anothers").c_str(), deadAnothers.c_str()), 0);
    ASSERT_EQ(::rename((file() + ".reused").c_str(), deadReused.c_str()), 0);
    vkemu::resetForTest(root.path());
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_FALSE(std::filesystem::exists(deadOwn));
    EXPECT_TRUE(std::filesystem::exists(live));
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_TRUE(std::filesystem::exists(deadAnothers));
    EXPECT_TRUE(std::filesystem::exists(deadReused));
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

// What another hand does at the rename that the write-back cannot undo, or
// that only the look after it shows: the request is answered as what
// happened. A change that is the scenario now is done, and the file it
// could not put back named; one that went to a sandbox moved away fails.
TEST_F(ScenarioFile, AChangeIsAnsweredAsWhatTheRenameDid) {
    struct Row {
        const char* what;
        void (*act)(const std::string& dir);
        uint16_t answer;
        const char* warning;  // after "vk-emu: ", the path
        int value;            // 0x403/17 at the sandbox's path after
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
         7},
        {"the sandbox moved aside and a copy put in its place",
         [](const std::string& dir) {
             ::rename(dir.c_str(), (dir + ".moved").c_str());
             std::filesystem::copy(dir + ".moved", dir);
         },
         kNotWritten, ": its directory was moved or replaced and it is not written over\n", 5},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string dir = root.path() + "/" + std::to_string(n++);
        const std::string path = dir + "/scenario.json";
        ASSERT_TRUE(emucommon::mkdirs(dir, 0700));
        vkemu::resetForTest(dir);
        ASSERT_EQ(set(5), 0);
        emucommon::ScenarioFile::setBeforeRenameForTest([&] { row.act(dir); });
        ::testing::internal::CaptureStderr();
        const uint16_t answer = set(7);
        const std::string err = ::testing::internal::GetCapturedStderr();
        emucommon::ScenarioFile::setBeforeRenameForTest({});
        emucommon::setRenameErrorAfterExchangeForTest(0);
        EXPECT_EQ(answer, row.answer);
        const std::string said = row.answer ? "vk-emu: cannot write " : "vk-emu: ";
        EXPECT_NE(err.find(said + path + row.warning), std::string::npos) << err;
        EXPECT_NE(scenarioforms::readText(path).find("\"17\": " + std::to_string(row.value)),
                  std::string::npos);
        EXPECT_EQ(get(), row.value);  // the next request builds on it
        if (row.answer == 0) {
            const size_t at = err.find(row.warning) + std::string(row.warning).size();
            EXPECT_EQ(scenarioforms::readText(err.substr(at, err.find('\n', at) - at)),
                      "{\"editor\": 1}");
        } else {
            EXPECT_NE(scenarioforms::readText(dir + ".moved/scenario.json").find("\"17\": 5"),
                      std::string::npos);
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

// The rename brought out another hand's file (an editor's, put in place at
// the rename) and it cannot be put back: that file is never removed, by the
// writer nor by the clean-up of the process after it once the writer is
// gone, but kept beside the scenario under a name nothing clears, or where
// the exchange left it when no such name can be had; the answer names where.
// When this text stays the scenario (the sandbox read-only from the exchange
// on), the change is answered done; when it went too, it is refused.
TEST_F(WriteBack, AFileThatCannotBePutBackIsLeftAndNamed) {
    struct Row {
        const char* what;
        bool namesTaken;    // every name to keep it under is taken
        int renameError;    // the swap back fails so; 0: this text is removed there
        bool written;       // the answer: this text is the scenario
        const char* where;  // the name it is left at: "kept", or "exchange"
    };
    const Row rows[] = {
        {"this text removed: kept aside", false, 0, false, "kept"},
        {"this text removed, no name to keep it under", true, 0, false, "exchange"},
        {"the sandbox read-only from the exchange on", false, EROFS, true, "exchange"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove_all(root.path());
        ASSERT_TRUE(emucommon::mkdirs(root.path(), 0700));
        std::ofstream(file()) << "{\"first\": 1}";
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        const pid_t writer = ::fork();
        if (writer == 0) {
            // Another process: it writes back and answers through the pipe.
            const std::string kept = file() + "." + std::to_string(::getpid()) + ".kept";
            if (row.namesTaken)
                for (int n = 0; n < 100; ++n)
                    std::ofstream(n == 0 ? kept : kept + "." + std::to_string(n)) << "taken";
            emucommon::ScenarioFile w;
            w.setRoot(root.path(), nullptr);
            std::string text, why;
            bool ok = w.lock([](const std::string&) {}) &&
                      w.read(text, why) == emucommon::ScenarioFile::Read::Ok;
            emucommon::ScenarioFile::setBeforeRenameForTest([this] {
                std::ofstream(file() + ".new") << "{\"editor\": 1}";
                std::rename((file() + ".new").c_str(), file().c_str());
            });
            emucommon::setBeforeSwapBackForTest([this, &row] {
                if (row.renameError)
                    emucommon::setRenameErrorAfterExchangeForTest(row.renameError);
                else
                    ::unlink(file().c_str());
            });
            ok = ok && w.write("{\"w\": 1}", why);
            emucommon::setRenameErrorAfterExchangeForTest(0);
            const std::string answer = (ok ? "1 " : "0 ") + why;
            // Its own next request leaves the file be too.
            w.unlock();
            if (w.lock([](const std::string&) {})) w.read(text, why);
            ::_exit(::write(out[1], answer.data(), answer.size()) ==
                            static_cast<ssize_t>(answer.size())
                        ? 0
                        : 1);
        }
        ::close(out[1]);
        std::string answer;
        char buf[4096];
        for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) answer.append(buf, n);
        ::close(out[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        ASSERT_EQ(status, 0);
        const std::string pid = std::to_string(writer);
        const std::string prefix = file() + "." + pid + ".";
        const std::string left = answer.substr(answer.rfind(' ') + 1);
        if (std::string(row.where) == "kept") {
            EXPECT_EQ(left, file() + "." + pid + ".kept");
        } else {  // at the name it was exchanged from: <pid>.<inode>.tmp
            EXPECT_EQ(left.compare(0, prefix.size(), prefix), 0) << left;
            EXPECT_EQ(left.substr(left.size() - 4), ".tmp") << left;
            EXPECT_NE(left, prefix + "tmp");
        }
        const std::string problem =
            row.renameError ? std::strerror(row.renameError) : "No such file or directory";
        if (row.written) {
            EXPECT_EQ(answer,
                      "1 written; the file found in its place had changed since it was "
                      "read and could not be put back (" +
                          problem + "): it is left at " + left);
            EXPECT_EQ(scenarioforms::readText(file()), "{\"w\": 1}");
        } else {
            EXPECT_EQ(answer,
                      "0 it changed since it was read and is not written over; the file "
                      "found in its place could not be put back (" +
                          problem + ") and is left at " + left);
            EXPECT_FALSE(std::filesystem::exists(file()));
        }
        // An editor saves it as a new file, which gets the inode number of the
        // text it names once that text is gone: a file of that number written
        // at another time (here that text itself, written over in place).
        if (row.written) {
            const std::string editing = file() + ".editing";
            ASSERT_EQ(::rename(file().c_str(), editing.c_str()), 0);
            std::ofstream(editing, std::ios::trunc) << "{\"editor\": 1}";
            const struct ::timespec when[2] = {{1, 0}, {1, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, editing.c_str(), when, 0), 0);
            ASSERT_EQ(::rename(editing.c_str(), left.c_str()), 0);
        }
        // The next process, the writer gone, leaves it be.
        std::string text, why;
        EXPECT_TRUE(b.lock(warn));
        b.read(text, why);
        b.unlock();
        EXPECT_TRUE(std::filesystem::exists(left)) << "removed";
        if (std::filesystem::exists(left)) {
            EXPECT_EQ(scenarioforms::readText(left), "{\"editor\": 1}");
        }
    }
}

// The sandbox moved aside, with or without a copy put at its path, after A
// locked it (before its write-back's check) or at its rename (after the
// check): B, which locks the directory at the path, writes its change
// there, and A's is refused rather than written to the directory moved away
// and answered done; the directory moved away keeps its scenario and no
// text of A's.
TEST_F(WriteBack, ADirectoryMovedAsideIsNotWrittenTo) {
    const std::string moved = root.path() + ".moved";
    for (bool atTheRename : {false, true}) {
        for (bool copied : {false, true}) {
            SCOPED_TRACE(std::string(copied ? "a copy put in its place" : "moved aside") +
                         (atTheRename ? ", at the rename" : ", once locked"));
            const auto move = [&] {
                ASSERT_EQ(::rename(root.path().c_str(), moved.c_str()), 0);
                if (!copied) return;
                std::filesystem::copy(moved, root.path());
                lockAndRead(b);
                std::string why;
                EXPECT_TRUE(b.write("{\"b\": 1}", why)) << why;
                b.unlock();
            };
            lockAndRead(a);
            bool moving = false;  // once: not again in B's write-back
            if (atTheRename)
                emucommon::ScenarioFile::setBeforeRenameForTest([&] {
                    if (!std::exchange(moving, true)) move();
                });
            else
                move();
            std::string why;
            EXPECT_FALSE(a.write("{\"a\": 1}", why));
            emucommon::ScenarioFile::setBeforeRenameForTest({});
            EXPECT_EQ(why, "its directory was moved or replaced and it is not written over");
            a.unlock();
            EXPECT_EQ(scenarioforms::readText(moved + "/scenario.json"), "{\"first\": 1}");
            std::set<std::string> names;
            for (const auto& e : std::filesystem::directory_iterator(moved))
                names.insert(e.path().filename().string());
            EXPECT_EQ(names, (std::set<std::string>{".scenario.lock", "scenario.json"}));
            if (copied) {
                EXPECT_EQ(scenarioforms::readText(file()), "{\"b\": 1}");
            }
            std::filesystem::remove_all(root.path());
            ASSERT_EQ(::rename(moved.c_str(), root.path().c_str()), 0);
        }
    }
}

}  // namespace
