// /proc and /dev as the family-B driver makes them.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

#include "tests/emu_ubo/ubo_emu_test_util.h"
#include "ubocli/os/os_seam.h"

namespace {

using ubotest::SandboxTest;

// Returns the names of a directory's entries, or a single "<errno>" item when the read fails, so a
// failure shows up in the comparison itself.
std::vector<std::string> names(const char* path) {
    std::vector<ubo::sys::DirEntry> entries;
    std::vector<std::string> out;
    if (ubo::sys::os().readDir(path, entries) != 0) return {"<" + std::to_string(errno) + ">"};
    for (auto& e : entries) out.push_back(e.name);
    return out;
}

bool exists(const char* path) {
    struct ::stat st {};
    return ubo::sys::os().stat(path, &st) == 0;
}

// The driver's major and each char_devices entry are placed among the built-in lines by number:
// 120 falls between 29 fb and 128 ptm, and 250 falls after 189 and before the block section.
TEST_F(SandboxTest, ProcDevicesListsTheDriversMajorInOrder) {
    load(R"({"ubo": {"driver": {"major": 120},
              "char_devices": [{"major": 250, "name": "qazfake"}, {"major": 2, "name": "pty"}],
              "adapters": [{}]}})");
    std::string text;
    ASSERT_TRUE(ubo::sys::readFile("/proc/devices", text));
    EXPECT_EQ(text.substr(0, 45), "Character devices:\n  1 mem\n  2 pty\n  4 /dev/v");
    size_t driver = text.find("\n120 qazraid\n"), fake = text.find("\n250 qazfake\n");
    EXPECT_NE(driver, std::string::npos);
    EXPECT_LT(text.find("\n 29 fb\n"), driver);
    EXPECT_LT(driver, text.find("\n128 ptm\n"));
    EXPECT_LT(text.find("\n189 usb_device\n"), fake);
    EXPECT_LT(fake, text.find("\nBlock devices:\n"));
}

TEST_F(SandboxTest, ScsiHostsOfTheAdapters) {
    load(R"({"ubo": {"adapters": [{"host": 2}, {"host": 4}]}})");
    // Each adapter's host number, in decimal, is a file under the driver's directory; lookups
    // match the name exactly, so 02 is not host 2.
    EXPECT_EQ(names("/proc/scsi"), (std::vector<std::string>{"qazraid", "scsi"}));
    EXPECT_EQ(names("/proc/scsi/qazraid"), (std::vector<std::string>{"2", "4"}));
    EXPECT_TRUE(exists("/proc/scsi/qazraid/2"));
    EXPECT_FALSE(exists("/proc/scsi/qazraid/3"));
    EXPECT_FALSE(exists("/proc/scsi/qazraid/02"));
    EXPECT_FALSE(exists("/proc/scsi/other"));
    std::string text;
    EXPECT_TRUE(ubo::sys::readFile("/proc/scsi/qazraid/4", text));
    EXPECT_EQ(text, "qazraid adapter at SCSI host 4\n");
}

TEST_F(SandboxTest, DriverNotLoadedLeavesNoTrace) {
    // With the driver not loaded, neither its /proc/devices line nor its /proc/scsi directory
    // exists.
    load(R"({"ubo": {"driver": {"loaded": false}, "adapters": [{}]}})");
    std::string text;
    ASSERT_TRUE(ubo::sys::readFile("/proc/devices", text));
    EXPECT_EQ(text.find("qaz"), std::string::npos);
    EXPECT_FALSE(exists("/proc/scsi/qazraid"));
    EXPECT_EQ(names("/proc/scsi"), (std::vector<std::string>{"scsi"}));
}

TEST_F(SandboxTest, KernelFilesAreReadOnly) {
    auto& os = ubo::sys::os();
    // Opening for writing fails with EACCES, and neither creating nor unlinking under /proc
    // succeeds.
    EXPECT_EQ(os.open("/proc/devices", O_WRONLY), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(os.open("/proc/new", O_WRONLY | O_CREAT, 0600), -1);
    EXPECT_EQ(os.unlink("/proc/devices"), -1);
    EXPECT_EQ(os.open("/proc/nothing", O_RDONLY), -1);
    EXPECT_EQ(errno, ENOENT);
}

// The kernel's device numbers have a 12-bit major and a 20-bit minor: mknod
// refuses others, so the node table stays one the next process can load.
TEST_F(SandboxTest, MknodRefusesNumbersTheKernelCannotHold) {
    struct Case {
        const char* path;
        unsigned major, minor;
        int err;
    };
    // Each major and minor at its limit is taken and one past it is refused: 4095 = 2^12-1 and
    // 1048575 = 2^20-1.
    const Case cases[] = {
        {"/dev/ubo0", 4095, 0, 0},
        {"/dev/ubo1", 4096, 0, EINVAL},
        {"/dev/ubo2", 251, 1048575, 0},
        {"/dev/ubo3", 251, 1048576, EINVAL},
    };
    for (const Case& c : cases) {
        errno = 0;
        int rc = ubo::sys::os().mknod(c.path, S_IFCHR | 0600, makedev(c.major, c.minor));
        EXPECT_EQ(rc == 0 ? 0 : errno, c.err) << c.path;
    }
    // Reloading from the file must not throw, and only the accepted nodes come back.
    ASSERT_NO_THROW(uboemu::resetForTest(root_.path()));
    for (const Case& c : cases) EXPECT_EQ(exists(c.path), c.err == 0) << c.path;
}

TEST_F(SandboxTest, DeviceNodes) {
    load(R"({"ubo": {"adapters": [{"host": 5}, {"host": 7}]},
             "devices": {"/dev/link": {"type": "symlink", "target": "/dev/ubo0"}}})");
    auto& os = ubo::sys::os();
    // The mode given to mknod is kept as given, as the stat below checks.
    ASSERT_EQ(os.mknod("/dev/ubo0", S_IFCHR | 0640, makedev(251, 0)), 0);
    ASSERT_EQ(os.mknod("/dev/ubo1", S_IFCHR | 0600, makedev(251, 1)), 0);
    ASSERT_EQ(os.mknod("/dev/ubo2", S_IFCHR | 0600, makedev(251, 2)), 0);
    // A node with another driver's major is still made; only opening it fails.
    ASSERT_EQ(os.mknod("/dev/wrong", S_IFCHR | 0600, makedev(250, 0)), 0);
    // A second mknod on a path already in use fails with EEXIST.
    EXPECT_EQ(os.mknod("/dev/ubo0", S_IFCHR | 0600, makedev(251, 0)), -1);
    EXPECT_EQ(errno, EEXIST);

    struct ::stat st {};
    ASSERT_EQ(os.stat("/dev/ubo0", &st), 0);
    EXPECT_EQ(st.st_mode, static_cast<mode_t>(S_IFCHR | 0640));
    struct Case {
        const char* path;
        int flags;
        int err;  // 0: opens
    };
    // Per the case notes, minor n reaches the adapter at the lowest host plus n: ubo0 is host 5,
    // ubo2 is host 7, and ubo1 would be host 6, which has no adapter.
    const Case cases[] = {
        {"/dev/ubo0", O_RDWR, 0},       // host 5, the lowest
        {"/dev/ubo2", O_RDWR, 0},       // host 7
        {"/dev/ubo1", O_RDWR, ENXIO},   // no adapter at host 6
        {"/dev/wrong", O_RDWR, ENXIO},  // another driver's major
        {"/dev/ubo9", O_RDWR, ENOENT},
        {"/dev/link", O_RDWR, 0},
        {"/dev/link", O_RDWR | O_NOFOLLOW, ELOOP},
    };
    // The scenario's symlink is followed unless O_NOFOLLOW is given, in which case the open fails
    // with ELOOP.
    for (const Case& c : cases) {
        errno = 0;
        int fd = os.open(c.path, c.flags);
        EXPECT_EQ(fd < 0 ? errno : 0, c.err) << c.path;
        if (fd >= 0) {
            struct ::stat fst {};
            EXPECT_EQ(os.fstat(fd, &fst), 0);
            EXPECT_TRUE(S_ISCHR(fst.st_mode));
            char b;
            EXPECT_EQ(os.read(fd, &b, 1), -1);  // a node answers requests only
            os.close(fd);
        }
    }
    // The listing comes back in name order and includes the node with the wrong major and the
    // symlink.
    EXPECT_EQ(names("/dev"), (std::vector<std::string>{"link", "ubo0", "ubo1", "ubo2", "wrong"}));
    // Unlinking removes a node once; a second unlink reports ENOENT.
    EXPECT_EQ(os.unlink("/dev/ubo1"), 0);
    EXPECT_EQ(os.unlink("/dev/ubo1"), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(exists("/dev/ubo1"));
    EXPECT_TRUE(exists("/dev/null"));  // the real one
}

}  // namespace
