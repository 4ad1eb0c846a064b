// The emulated OS seam as the programs see it. The seam is an object library
// of the emulated programs; it is compiled in here to be tested on its own.
#include <sys/resource.h>

#include <filesystem>
#include <fstream>

#include "emu/seam/vk_emu_seam.cpp"
#include "emu_test_util.h"

using namespace emutest;

namespace {

class Seam : public EmuTest {
  protected:
    vk::sys::OsSeam& os = vk::sys::platformSeam();

    std::string readAll(const char* path) {
        int fd = os.open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) return "open failed";
        std::string out;
        char buf[7];  // small reads, as a line reader would do
        for (ssize_t n; (n = os.read(fd, buf, sizeof buf)) > 0;)
            out.append(buf, static_cast<size_t>(n));
        os.close(fd);
        return out;
    }
};

TEST_F(Seam, OtherAbsolutePathsLiveInTheSandbox) {
    int fd = os.open("/var/log/vk_mgmt.log", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(os.write(fd, "line\n", 5), 5);
    ASSERT_EQ(os.close(fd), 0);
    EXPECT_TRUE(std::filesystem::exists(root.path() + "/var/log/vk_mgmt.log"));
    EXPECT_EQ(readAll("/var/log/../log/./vk_mgmt.log"), "line\n");

    // ".." cannot climb out of the sandbox.
    fd = os.open("/../../tmp/escape", O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    os.close(fd);
    EXPECT_TRUE(std::filesystem::exists(root.path() + "/tmp/escape"));

    std::vector<std::string> names;
    ASSERT_EQ(os.readDir("/var/log", names), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"vk_mgmt.log"}));
    struct ::stat st {};
    EXPECT_EQ(os.stat("/var/log/vk_mgmt.log", &st), 0);
    EXPECT_EQ(os.unlink("/var/log/vk_mgmt.log"), 0);
    EXPECT_FALSE(std::filesystem::exists(root.path() + "/var/log/vk_mgmt.log"));

    // The standard devices are the real ones.
    EXPECT_EQ(readAll("/dev/null"), "");
}

TEST_F(Seam, DriverNodesAndKernelFilesGoToTheEmulator) {
    EXPECT_NE(readAll("/proc/devices").find("254 vka\n"), std::string::npos);
    ASSERT_EQ(os.mknod("/dev/vka0", S_IFCHR | 0600, makedev(254, 0)), 0);
    EXPECT_FALSE(std::filesystem::exists(root.path() + "/dev/vka0"));

    int fd = os.open("/dev/vka0", O_RDWR | O_NOFOLLOW);
    ASSERT_GE(fd, 0);
    struct ::stat st {};
    ASSERT_EQ(os.fstat(fd, &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(major(st.st_rdev), 254u);
    auto req = corvaneParam(0x52, 0x402, 8, 16);
    ASSERT_EQ(os.ioctl(fd, 0x108, req.b.data()), 0);
    EXPECT_EQ(text(req.data() + 8, 16), "RX-4408");
    char byte;
    EXPECT_EQ(os.read(fd, &byte, 1), -1);
    EXPECT_EQ(os.write(fd, &byte, 1), -1);

    // Emulated and real descriptors never share a number.
    int real = os.open("/tmp/real", O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(real, 0);
    EXPECT_NE(real, fd);
    EXPECT_EQ(os.ioctl(real, 0x108, req.b.data()), -1);
    os.close(real);
    ASSERT_EQ(os.close(fd), 0);
    EXPECT_EQ(os.fstat(fd, &st), -1) << "closed for good";
}

TEST_F(Seam, HostFactsComeFromTheScenario) {
    load(R"({"host": {"kernel": "2.6.18-92.el5", "machine": "x86_64", "hostname": "storage7",
                      "uid": 500, "time": 1262304000, "utc_offset": 7200}})");
    struct ::utsname u {};
    ASSERT_EQ(os.uname(&u), 0);
    EXPECT_STREQ(u.sysname, "Linux");
    EXPECT_STREQ(u.release, "2.6.18-92.el5");
    EXPECT_STREQ(u.machine, "x86_64");
    EXPECT_STREQ(u.nodename, "storage7");
    EXPECT_EQ(os.getuid(), 500u);
    char name[16];
    ASSERT_EQ(os.gethostname(name, sizeof name), 0);
    EXPECT_STREQ(name, "storage7");
    EXPECT_EQ(os.gethostname(name, 8), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_EQ(os.time(), 1262304000);
    struct ::tm tm {};
    ASSERT_TRUE(os.localtime(1262304000, &tm));  // 2010-01-01 00:00 UTC
    EXPECT_EQ(tm.tm_hour, 2);
    EXPECT_EQ(tm.tm_gmtoff, 7200);
    EXPECT_EQ(tm.tm_year, 110);

    load(R"({"host": {"utc_offset": -3600}})");
    EXPECT_EQ(os.getuid(), 0u);  // root unless the scenario says otherwise
    ASSERT_TRUE(os.localtime(0, &tm));
    EXPECT_EQ(tm.tm_year, 69);
    EXPECT_EQ(tm.tm_hour, 23);
    time_t now = ::time(nullptr);
    EXPECT_LE(std::abs(os.time() - now), 5) << "no fixed time: the real clock";
}

// The times this thread has given up its processor to wait (a sleep does,
// each time); a busy machine taking it away does not count.
long waitsOfThisThread() {
    struct ::rusage u {};
    ::getrusage(RUSAGE_THREAD, &u);
    return u.ru_nvcsw;
}

TEST_F(Seam, UsleepCountsInsteadOfSleeping) {
    const long waits = waitsOfThisThread();
    for (int i = 0; i < 1000; ++i) os.usleep(1000);
    EXPECT_LT(waitsOfThisThread() - waits, 1000) << "the calls slept";
    EXPECT_EQ(vkemu::usleepCount(), 1000u);
    EXPECT_EQ(vkemu::usleepMicroseconds(), 1000000u);
}

}  // namespace
