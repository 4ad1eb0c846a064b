// The /dev node table and the kernel listings generated from the scenario.
#include <fcntl.h>
#include <sys/sysmacros.h>

#include <cerrno>

#include "emu_test_util.h"

using namespace emutest;

namespace {

// Helpers that go through the emulated file calls, not the real ones, each failing the test when
// the call does not return 0.
class Nodes : public EmuTest {
  protected:
    std::string readText(const std::string& path) {
        vkemu::OpenResult r;
        EXPECT_EQ(vkemu::emuOpen(path, O_RDONLY, r), 0) << path;
        return r.text;
    }
    std::vector<std::string> list(const std::string& path) {
        std::vector<std::string> names;
        EXPECT_EQ(vkemu::emuReadDir(path, names), 0) << path;
        return names;
    }
    // Passes true; the tests pass false to stat a symlink itself, as the link check below shows.
    bool exists(const std::string& path) {
        struct ::stat st {};
        return vkemu::emuStat(path, &st, true) == 0;
    }
    // Serial of the controller behind an opened node.
    std::string serialBehind(const std::string& node) {
        vkemu::OpenResult r;
        if (vkemu::emuOpen(node, O_RDWR, r) != 0) return "does not open";
        // The device numbers the open reports pick the controller; request 0x108 carries a read of
        // table 0x402 id 9, whose 20 bytes come back as the serial.
        auto req = corvaneParam(0x52, 0x402, 9, 20);
        EXPECT_EQ(vkemu::emuIoctl(r.major, r.minor, 0x108, req.b.data()), 0);
        return text(req.data() + 8, 20);
    }
};

// mknod, stat and unlink return -1 with errno as the real calls would: ENOENT before the node
// exists and after it is gone, EEXIST for a second mknod of the same name.
TEST_F(Nodes, MknodStatUnlinkBehaveLikeDev) {
    struct ::stat st {};
    EXPECT_EQ(vkemu::emuStat("/dev/vka3", &st, false), -1);
    EXPECT_EQ(errno, ENOENT);
    ASSERT_EQ(vkemu::emuMknod("/dev/vka3", S_IFCHR | 0600, makedev(254, 3)), 0);
    ASSERT_EQ(vkemu::emuStat("/dev/vka3", &st, false), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(major(st.st_rdev), 254u);
    EXPECT_EQ(minor(st.st_rdev), 3u);
    EXPECT_EQ(vkemu::emuMknod("/dev/vka3", S_IFCHR | 0600, makedev(254, 3)), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(vkemu::emuUnlink("/dev/vka3"), 0);
    EXPECT_EQ(vkemu::emuUnlink("/dev/vka3"), -1);
    EXPECT_EQ(errno, ENOENT);

    // Nothing but /dev/<name> can be made or removed.
    EXPECT_EQ(vkemu::emuMknod("/proc/devices", S_IFCHR | 0600, makedev(1, 1)), -1);
    // A path with a subdirectory under /dev is refused like one outside /dev.
    EXPECT_EQ(vkemu::emuMknod("/dev/sub/vka0", S_IFCHR | 0600, makedev(1, 1)), -1);
    // Only the unlink's errno is checked here: EACCES.
    EXPECT_EQ(vkemu::emuUnlink("/proc/devices"), -1);
    EXPECT_EQ(errno, EACCES);
}

// Every node kind the scenario can list; only the char node at minor 0 reaches the controller, so
// the char node at minor 1 and the block node both give ENXIO.
TEST_F(Nodes, NodeKindsOpenAsTheKernelWould) {
    load(R"({"controllers": [{"host": 0, "family": 7}],
             "devices": {
               "/dev/vka0": {"type": "char", "major": 254, "minor": 0},
               "/dev/vka1": {"type": "char", "major": 254, "minor": 1},
               "/dev/vka2": {"type": "block", "major": 254, "minor": 2},
               "/dev/vka3": {"type": "directory"},
               "/dev/vka4": {"type": "symlink", "target": "vka0"},
               "/dev/vka5": {"type": "symlink", "target": "/dev/vka5"},
               "/dev/vka6": {"type": "regular"}}})");
    // vka4 follows to vka0 and opens, but not with O_NOFOLLOW (ELOOP); vka5 names itself and gives
    // ELOOP; vka7 is not listed and gives ENOENT.
    struct Case {
        const char* path;
        int flags;
        int err;  // 0: opens
    } cases[] = {
        {"/dev/vka0", O_RDWR, 0},
        {"/dev/vka1", O_RDWR, ENXIO},  // no controller behind minor 1
        {"/dev/vka2", O_RDWR, ENXIO},
        {"/dev/vka3", O_RDWR, EISDIR},
        {"/dev/vka4", O_RDWR, 0},
        {"/dev/vka4", O_RDWR | O_NOFOLLOW, ELOOP},
        {"/dev/vka5", O_RDWR, ELOOP},
        {"/dev/vka6", O_RDONLY, 0},
        {"/dev/vka7", O_RDWR, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        vkemu::OpenResult r;
        // Cleared first, so a case that opens must leave errno at 0 to match.
        errno = 0;
        int rc = vkemu::emuOpen(c.path, c.flags, r);
        EXPECT_EQ(rc, c.err ? -1 : 0);
        EXPECT_EQ(errno, c.err);
    }
    // Opened through the link, the result describes the device it reaches, while stat with false
    // still sees the link.
    vkemu::OpenResult viaLink;
    ASSERT_EQ(vkemu::emuOpen("/dev/vka4", O_RDWR, viaLink), 0);
    EXPECT_TRUE(S_ISCHR(viaLink.st.st_mode)) << "fstat after open sees the device";
    EXPECT_EQ(viaLink.kind, vkemu::OpenResult::Kind::Device);
    struct ::stat st {};
    ASSERT_EQ(vkemu::emuStat("/dev/vka4", &st, false), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // The directory node cannot be unlinked: EISDIR.
    EXPECT_EQ(vkemu::emuUnlink("/dev/vka3"), -1);
    EXPECT_EQ(errno, EISDIR);
    // The listing holds every node, the self-naming link and the regular file included.
    EXPECT_EQ(list("/dev"),
              (std::vector<std::string>{"vka0", "vka1", "vka2", "vka3", "vka4", "vka5", "vka6"}));
}

// resetForTest starts over from the files under root, as a next process would, so only the stored
// table survives: vka0 made, vka9 made and then removed.
TEST_F(Nodes, NodeTableSurvivesIntoTheNextProcess) {
    ASSERT_EQ(vkemu::emuMknod("/dev/vka0", S_IFCHR | 0600, makedev(254, 0)), 0);
    ASSERT_EQ(vkemu::emuMknod("/dev/vka9", S_IFBLK | 0640, makedev(8, 1)), 0);
    ASSERT_EQ(vkemu::emuUnlink("/dev/vka9"), 0);
    // A number the kernel cannot hold (12-bit major) is refused, not stored
    // where the next process could not load it.
    EXPECT_EQ(vkemu::emuMknod("/dev/vka8", S_IFCHR | 0600, makedev(4096, 0)), -1);
    // Major 4096 does not fit 12 bits; refusing it keeps the stored table loadable.
    EXPECT_EQ(errno, EINVAL);
    vkemu::resetForTest(root.path());
    EXPECT_TRUE(exists("/dev/vka0"));
    EXPECT_FALSE(exists("/dev/vka9"));
    // After the reload, vka0 still reaches a controller of the default scenario.
    EXPECT_EQ(serialBehind("/dev/vka0"), "L3200A06180117");
}

// Each loaded driver is listed at its major: vka at 254, vkn at its 100, and vkavm once per
// controller node at 240 + node, so nodes 0 and 2 give 240 vkavm0 and 242 vkavm2; vke is not
// loaded and absent, and the host's char_devices entry is merged in by major.
TEST_F(Nodes, ProcDevicesListsLoadedDriversByMajor) {
    load(R"({"host": {"char_devices": [{"major": 250, "name": "vkafake"}]},
             "drivers": [{"prefix": "vke", "loaded": false}, {"prefix": "vka"},
                         {"prefix": "vkn", "major": 100}, {"prefix": "vkavm", "major": 240}],
             "controllers": [{"host": 4, "prefix": "vkavm", "node": 2, "family": 7},
                             {"host": 5, "prefix": "vkavm", "node": 0, "family": 7}]})");
    std::string devices = readText("/proc/devices");
    EXPECT_EQ(devices.rfind("Character devices:\n  1 mem\n", 0), 0u) << devices;
    EXPECT_EQ(devices.find("vke"), std::string::npos);
    size_t vkn = devices.find("100 vkn\n"), vm0 = devices.find("240 vkavm0\n"),
           vm2 = devices.find("242 vkavm2\n"), fake = devices.find("250 vkafake\n"),
           vka = devices.find("254 vka\n"), block = devices.find("Block devices:");
    ASSERT_NE(vkn, std::string::npos);
    ASSERT_NE(vm0, std::string::npos);
    ASSERT_NE(vm2, std::string::npos);
    ASSERT_NE(fake, std::string::npos);
    ASSERT_NE(vka, std::string::npos);
    // Ascending by major, all before the block section.
    EXPECT_TRUE(vkn < vm0 && vm0 < vm2 && vm2 < fake && fake < vka && vka < block);
    // Word pairs stay aligned for a reader that takes "%s %s" to the end.
    size_t words = 0;
    for (size_t i = 0; i < devices.size();) {
        while (i < devices.size() && isspace(static_cast<unsigned char>(devices[i]))) ++i;
        if (i < devices.size()) ++words;
        while (i < devices.size() && !isspace(static_cast<unsigned char>(devices[i]))) ++i;
    }
    EXPECT_EQ(words % 2, 0u);
}

// procfs groups controllers by driver directory, vn-kxxx holding families 7 and 4 and vn-xxxx
// family 3, in controller order rather than sorted; scsi_host lists the host's scsi_hosts first,
// then the controllers.
TEST_F(Nodes, HostListingsFollowTheStyle) {
    const char* controllers = R"("controllers": [{"host": 6, "family": 7}, {"host": 2, "family": 4},
                                                 {"host": 3, "family": 3}])";
    load(std::string(R"({"host": {"style": "procfs", "scsi_hosts": [{"host": 0, "stats": "ahci\n"},
                                                                     {"host": 1}]}, )") +
         controllers + "}");
    EXPECT_EQ(list("/proc/scsi"), (std::vector<std::string>{"vn-xxxx", "vn-kxxx"}));
    EXPECT_EQ(list("/proc/scsi/vn-kxxx"), (std::vector<std::string>{"6", "2"}));
    EXPECT_EQ(readText("/proc/scsi/vn-xxxx/3"), "vn-xxxx host 3\nDriver version: 1.26.00.039\n");
    EXPECT_EQ(list("/sys/class/scsi_host"),
              (std::vector<std::string>{"host0", "host1", "host6", "host2", "host3"}));
    EXPECT_EQ(readText("/sys/class/scsi_host/host6/stats"),
              "vn-kxxx Driver version: 2.26.08.006\n");
    // A scsi_hosts entry's stats is its given text; host1 gives none, so it has no stats file.
    EXPECT_EQ(readText("/sys/class/scsi_host/host0/stats"), "ahci\n");
    EXPECT_FALSE(exists("/sys/class/scsi_host/host1/stats"));
    // No vn-nv directory appears for these three controllers.
    EXPECT_FALSE(exists("/proc/scsi/vn-nv"));

    // sysfs drops /proc/scsi but keeps /proc/devices, and a driver's stats text replaces the
    // generated line: host 2, family 4, shows the vka driver's.
    load(std::string(R"({"host": {"style": "sysfs"}, "drivers": [{"prefix": "vka",
                        "stats": "Driver version 9\n"}, {"prefix": "vke"}], )") +
         controllers + "}");
    EXPECT_FALSE(exists("/proc/scsi"));
    EXPECT_TRUE(exists("/proc/devices"));
    EXPECT_EQ(readText("/sys/class/scsi_host/host2/stats"), "Driver version 9\n");

    // none makes neither listing.
    load(std::string(R"({"host": {"style": "none"}, )") + controllers + "}");
    EXPECT_FALSE(exists("/proc/scsi"));
    EXPECT_FALSE(exists("/sys/class/scsi_host"));

    vkemu::OpenResult r;
    // Listings are read-only: opening for write gives EACCES.
    EXPECT_EQ(vkemu::emuOpen("/proc/devices", O_WRONLY, r), -1);
    EXPECT_EQ(errno, EACCES);
}

TEST_F(Nodes, ControllersSitBehindTheNodesDiscoveryWillPick) {
    // Procfs, and sysfs on a kernel up to 2.6.23, hand out nodes from 15 down;
    // sysfs on a newer kernel from 0 up.
    struct Case {
        const char* style;
        const char* kernel;
        const char* first;
        const char* second;
    } cases[] = {
        {"procfs", "2.6.32", "/dev/vka15", "/dev/vka14"},
        {"sysfs", "2.6.32", "/dev/vka0", "/dev/vka1"},
        {"sysfs", "2.6.18-92.el5", "/dev/vka15", "/dev/vka14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.style << " " << c.kernel);
        load(std::string(R"({"host": {"style": ")") + c.style + R"(", "kernel": ")" + c.kernel +
             R"("}, "controllers": [{"host": 0, "family": 7, "serial": "FIRST"},
                                    {"host": 1, "family": 7, "serial": "SECOND"}]})");
        // All sixteen minors exist, so only where the controllers were put decides what opens;
        // minor 7 lies between the two ends and has none.
        for (int n = 0; n < 16; ++n) {
            std::string p = "/dev/vka" + std::to_string(n);
            ASSERT_EQ(vkemu::emuMknod(p, S_IFCHR | 0600, makedev(254, n)), 0);
        }
        EXPECT_EQ(serialBehind(c.first), "FIRST");
        EXPECT_EQ(serialBehind(c.second), "SECOND");
        EXPECT_EQ(serialBehind("/dev/vka7"), "does not open");
    }
    // A controller's own minor sets its node directly, outside the style's order.
    load(R"({"controllers": [{"host": 0, "family": 7, "minor": 9, "serial": "NINE"}]})");
    ASSERT_EQ(vkemu::emuMknod("/dev/vka9", S_IFCHR | 0600, makedev(254, 9)), 0);
    EXPECT_EQ(serialBehind("/dev/vka9"), "NINE");
}

}  // namespace
