// The adapter lock of a program installed setuid root and run by another
// user: the lock file it makes belongs to the user it acts as, and that file
// is its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/fork_alone.h"
#include "tests/ubocli/os/fast_clock_seam.h"
#include "ubocli/api/core/orv_status.h"
#include "ubocli/os/access_type.h"
#include "ubocli/os/adapter_lock.h"

namespace {

// The real seam with the lock directory moved to one of the test's own.
class LockPathSeam : public ubotest::FastClockSeam {
  public:
    explicit LockPathSeam(std::string dir) : dir_(std::move(dir)) {}
    int open(const char* p, int f, mode_t m) override {
        const std::string path(p);
        const std::string lockDir = std::string(ubo::kLockDirectory) + "/";
        if (path.starts_with(lockDir))
            return FastClockSeam::open((dir_ + "/" + path.substr(lockDir.size())).c_str(), f, m);
        return FastClockSeam::open(p, f, m);
    }

  private:
    std::string dir_;
};

// In a child whose real user is `real` and effective user root: the users
// the seam answers and what a read-write take of ubo0 answers.
std::string TakeAs(uid_t real, const std::string& dir) {
    int p[2];
    if (::pipe(p) != 0) return "no pipe";
    const pid_t pid = ubotest::forkAlone();
    if (pid == 0) {
        ::close(p[0]);
        std::string answer;
        if (::setresuid(real, 0, 0) != 0) {
            answer = std::string("setresuid: ") + std::strerror(errno);
        } else {
            LockPathSeam seam(dir);
            answer = "uid " + std::to_string(ubo::sys::os().getuid()) + " euid " +
                     std::to_string(ubo::sys::os().geteuid()) + " take ";
            try {
                answer += std::to_string(
                    ubo::TakeAdapter(ubo::AdapterLockList(), "ubo0", ubo::ORV_ACC_READ_WRITE));
            } catch (ubo::ORV_STATUS s) {
                answer += "status " + std::to_string(s);
            }
        }
        (void)!::write(p[1], answer.data(), answer.size());
        ::_exit(0);
    }
    ::close(p[1]);
    std::string answer;
    char buf[256];
    for (ssize_t n; (n = ::read(p[0], buf, sizeof buf)) > 0;)
        answer.append(buf, static_cast<size_t>(n));
    ::close(p[0]);
    ::waitpid(pid, nullptr, 0);
    return answer;
}

TEST(LinuxSeam, ASetuidProgramTakesTheAdapterLockItMakes) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run as another user and root at once";
    const std::string dir = std::filesystem::temp_directory_path().string() + "/ubo-setuid-lock-" +
                            std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(std::filesystem::create_directory(dir));
    const std::string answer = TakeAs(65534, dir);
    if (answer.rfind("setresuid: ", 0) == 0) {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "this root cannot run as user 65534 (" << answer << ")";
    }
    EXPECT_EQ(answer, "uid 65534 euid 0 take 1");
    struct ::stat st {};
    EXPECT_EQ(::lstat((dir + "/.ubo0lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    std::filesystem::remove_all(dir);
}

}  // namespace
