// The event store on the real seam: the system's own calls, with /var/lock
// moved to a directory of the test's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/ubocli/drovan/beside_the_store.h"
#include "tests/ubocli/drovan/lock_watch.h"
#include "tests/ubocli/os/fast_clock_seam.h"

namespace {

// Passes each call to the real seam, but the path calls overridden here take a path beginning with
// /var/lock/ to the same name in the round's own directory; flock results also go to lockWatch.
class LockDirSeam : public ubotest::FastClockSeam {
  public:
    explicit LockDirSeam(std::string dir) : dir_(std::move(dir)) {}

    int open(const char* p, int f, mode_t m) override {
        return FastClockSeam::open(at(p).c_str(), f, m);
    }
    int stat(const char* p, struct ::stat* s) override {
        return FastClockSeam::stat(at(p).c_str(), s);
    }
    int lstat(const char* p, struct ::stat* s) override {
        const int rc = FastClockSeam::lstat(at(p).c_str(), s);
        // foreignAt is compared with the path as asked, before the move; on a match the owner
        // shown becomes getuid() + 1, never this user. An empty foreignAt matches nothing.
        if (rc == 0 && !foreignAt.empty() && foreignAt == p) s->st_uid = getuid() + 1;
        return rc;
    }
    int unlink(const char* p) override { return FastClockSeam::unlink(at(p).c_str()); }
    int rename(const char* a, const char* b) override {
        return FastClockSeam::rename(at(a).c_str(), at(b).c_str());
    }
    int renameWith(const char* a, const char* b, unsigned f) override {
        return FastClockSeam::renameWith(at(a).c_str(), at(b).c_str(), f);
    }
    int mkdir(const char* p, mode_t m) override { return FastClockSeam::mkdir(at(p).c_str(), m); }
    int readDir(const char* p, std::vector<ubo::sys::DirEntry>& e) override {
        return FastClockSeam::readDir(at(p).c_str(), e);
    }
    int flock(int fd, int op) override {
        const int rc = FastClockSeam::flock(fd, op);
        // Told after the call with its result, so refused requests are recorded as well as granted
        // ones.
        lockWatch.flocked(op, rc);
        return rc;
    }

    // A path whose lstat shows it as another user's.
    std::string foreignAt;
    // The locks taken and what was said while one was held.
    besidetest::LockWatch lockWatch;

  private:
    // Only the exact prefix with its slash moves: /var/lock/store.db becomes dir/store.db, while
    // /var/lockx and /var/lock itself stay as given.
    std::string at(const char* p) const {
        const std::string path(p);
        const std::string lock = "/var/lock/";
        return path.starts_with(lock) ? dir_ + "/" + path.substr(lock.size()) : path;
    }
    std::string dir_;
};

// A directory of its own for each round, standing for /var/lock.
void inLockDir(
    const std::function<void(const std::string&, std::string&, besidetest::LockWatch&)>& run) {
    // Counts this process's rounds, so each call gets a new name such as ubo-store-<pid>-0, then
    // -1; the removal clears what an earlier run with the same pid left.
    static int rounds = 0;
    const std::string dir = std::filesystem::temp_directory_path().string() + "/ubo-store-" +
                            std::to_string(::getpid()) + "-" + std::to_string(rounds++);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directory(dir);
    {
        LockDirSeam seam(dir);
        run(dir, seam.foreignAt, seam.lockWatch);
    }
    std::filesystem::remove_all(dir);
}

TEST(RealStore, AppendsGoOnPastWhatOthersLeftBesideTheStore) {
    inLockDir(besidetest::appendsGoOnPastWhatOthersLeft);
}

TEST(RealStore, LeftoversOfDeadWritersAreClearedOrNamed) {
    inLockDir(besidetest::leftoversOfDeadWritersAreClearedOrNamed);
}

TEST(RealStore, AStandardErrorNobodyReadsHoldsUpNoOtherAppend) {
    inLockDir(besidetest::aStandardErrorNobodyReadsHoldsUpNoOtherAppend);
}

}  // namespace
