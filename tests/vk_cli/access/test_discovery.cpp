#include <fcntl.h>
#include <gtest/gtest.h>

#include <deque>

#include "tests/vk_cli/support/fake_corvane.h"
#include "vk_cli/access/api/predicates.h"
#include "vk_cli/access/dispatch/dispatch.h"
#include "vk_cli/access/os/driver_manager.h"

using namespace vk;
using vktest::FakeCorvane;
using vktest::FakeSeam;

namespace {

const char* kDevices = "Character devices:\n  1 mem\n254 vka\n\nBlock devices:\n  8 sd\n";

ApiHandle ctl(uint8_t n) {
    ApiHandle h;
    api_make_controller_handle(n, &h);
    return h;
}

struct Discovery : ::testing::Test {
    FakeSeam seam;
    FakeCorvane fw;
    void SetUp() override {
        seam.files["/proc/devices"] = kDevices;
        seam.addNodes("vka", 254);
        fw.set32(0x402, 14, 4);  // family 4
        fw.attach(seam);
    }
    ApiHandleList16 list() {
        ApiHandleList16 l;
        EXPECT_EQ(0, api_get_controller_list(&l));
        return l;
    }
};

}  // namespace

TEST(Platform, BuildArchitectureRule) {
    struct Case {
        const char* machine;
        const char* build;
        bool accepted;
    } cases[] = {
        {"x86_64", "x86", false}, {"x86_64", "x86_64", true}, {"i686", "x86", true},
        {"i686", "x86_64", true}, {"ppc64", "x86", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.accepted, os_platform_accepts(c.machine, c.build)) << c.machine << c.build;
    EXPECT_STREQ(sizeof(void*) == 8 ? "x86_64" : "x86", os_build_arch());
}

TEST(Platform, OldKernelRule) {
    struct Case {
        const char* release;
        bool old;
    } cases[] = {{"2.6.18-92.el5", true}, {"2.6.23", true},  {"2.4.20", true},
                 {"2.6.24", false},       {"2.4.37", false}, {"3.0.0", false},
                 {"2.6.32", false},       {"2.6", true},     {"6.1.0-18-amd64", false}};
    for (const Case& c : cases) EXPECT_EQ(c.old, os_is_old_kernel(c.release)) << c.release;
}

// A longer name with a lower major used to shadow the driver's own line: the
// controllers vanished, or the VM driver's controller took the place of c0.
TEST(Platform, DriverMajorFromProcDevices) {
    struct Case {
        const char* devices;
        const char* prefix;
        long major;
    } cases[] = {
        {"Character devices:\n  1 mem\n254 vka\n", "vka", 254},
        {"Character devices:\n250 vkafake\n254 vka\n", "vka", 254},
        {"Character devices:\n240 vkavm0\n241 vkavm1\n254 vka\n", "vka", 254},
        {"Character devices:\n254 vka\n250 vkafake\n", "vka", 254},
        {"Character devices:\n250 vkafake\n", "vka", 250},  // no exact name: the prefix rule
        {"Character devices:\n240 vkavm0\n250 vkafake\n", "vka", 250},
        {"Character devices:\n240 vkavm0\n", "vka", -1},  // only the VM driver's names
        {"Character devices:\n240 vkavm0\n", "vkavm", 240},
        {"Character devices:\n  1 mem\n", "vka", -1},
        {"Character devices:\n253 vke\n254 vka\n252 vkn\n", "vkn", 252},
        {"Character devices:\n254 vka\n\nBlock devices:\n  8 vkablock\n", "vka", 254},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.major, os_driver_major(c.devices, c.prefix)) << c.prefix << " in " << c.devices;
}

TEST_F(Discovery, ProcfsHostsTakeNodesFromTheTop) {
    seam.dirs["/proc/scsi/vn-kxxx"] = {"0", "1", ".hidden"};
    os_mgr_reinit();
    ApiHandleList16 l = list();
    ASSERT_EQ(2, l.count);
    EXPECT_STREQ("/dev/vka15", os_mgr().nodes[0]);
    EXPECT_STREQ("/dev/vka14", os_mgr().nodes[1]);
    EXPECT_EQ(0, l.handles[0].controller());
    EXPECT_EQ(1, l.handles[1].controller());
}

TEST_F(Discovery, SysfsHostsFollowTheKernelAge) {
    seam.dirs["/sys/class/scsi_host"] = {"host0", "host1", "host2"};
    seam.files["/sys/class/scsi_host/host0/stats"] = "vn-kxxx Driver version: 9\n";
    seam.files["/sys/class/scsi_host/host1/stats"] = "Driver version 9\n";
    seam.files["/sys/class/scsi_host/host2/stats"] = "other\n";
    os_mgr_reinit();
    EXPECT_STREQ("/dev/vka0", os_mgr().nodes[0]);
    EXPECT_STREQ("/dev/vka1", os_mgr().nodes[1]);
    EXPECT_STREQ("", os_mgr().nodes[2]);

    seam.release = "2.6.18-92.el5";
    os_mgr_reinit();
    EXPECT_STREQ("/dev/vka15", os_mgr().nodes[0]);
    EXPECT_STREQ("/dev/vka14", os_mgr().nodes[1]);
}

TEST_F(Discovery, NodesThatDoNotOpenAreSkippedAndHighHostsIgnored) {
    seam.dirs["/proc/scsi/vn-kxxx"] = {"0", "40", "1"};
    seam.nodes["/dev/vka15"].opens = false;
    os_mgr_reinit();
    EXPECT_STREQ("/dev/vka14", os_mgr().nodes[0]);
    EXPECT_STREQ("/dev/vka12", os_mgr().nodes[1]);  // host 40 used vka13 but has no slot
    EXPECT_EQ(2, list().count);
}

TEST_F(Discovery, WrongNodesAreRecreatedButNeverADirectory) {
    seam.dirs["/proc/scsi/vn-kxxx"] = {"0"};
    seam.nodes["/dev/vka3"].mode = S_IFBLK | 0600;
    seam.nodes["/dev/vka5"].minor = 7;
    seam.nodes.erase("/dev/vka6");
    os_mgr_reinit();
    EXPECT_EQ(S_IFCHR | 0600, seam.nodes["/dev/vka3"].mode);
    EXPECT_EQ(5u, seam.nodes["/dev/vka5"].minor);
    EXPECT_EQ(254u, seam.nodes["/dev/vka6"].major);
    std::vector<std::string> expected = {"unlink /dev/vka3", "mknod /dev/vka3", "unlink /dev/vka5",
                                         "mknod /dev/vka5", "mknod /dev/vka6"};
    EXPECT_EQ(expected, seam.log);

    seam.log.clear();
    seam.nodes.erase("/dev/vka2");
    seam.dirs["/dev/vka2"] = {};
    os_mgr_reinit();
    EXPECT_TRUE(seam.log.empty());  // discovery of that driver stops; nothing removed
    EXPECT_TRUE(seam.dirs.count("/dev/vka2"));
    EXPECT_EQ(0, os_mgr().node_count);
    // The driver is not silently left out: the list fails with the reason.
    ApiHandleList16 l;
    EXPECT_EQ(-1, api_get_controller_list(&l));
    ApiErrorRecord r;
    api_get_last_error(&r);
    EXPECT_STREQ("(0x09:0x0015): Is a directory", r.text);
}

// Two processes discovering at once on a host whose nodes do not exist yet:
// the other one makes the node between this one's look and its mknod.
TEST_F(Discovery, ANodeAnotherProcessMadeMeanwhileIsLookedAtAgain) {
    struct Case {
        const char* what;
        mode_t mode;
        unsigned minor;
        std::vector<std::string> calls;
        int found;
    } cases[] = {
        {"the same node", S_IFCHR | 0600, 15, {"mknod /dev/vka15"}, 1},
        {"a wrong node",
         S_IFCHR | 0600,
         3,
         {"mknod /dev/vka15", "unlink /dev/vka15", "mknod /dev/vka15"},
         1},
        {"a directory", S_IFDIR | 0755, 0, {"mknod /dev/vka15"}, 0},
    };
    seam.dirs["/proc/scsi/vn-kxxx"] = {"0"};
    for (const Case& c : cases) {
        seam.addNodes("vka", 254);
        seam.nodes.erase("/dev/vka15");
        FakeSeam::Node made;
        made.mode = c.mode;
        made.major = 254;
        made.minor = c.minor;
        seam.racers["/dev/vka15"] = made;
        seam.log.clear();
        os_mgr_reinit();
        EXPECT_EQ(c.calls, seam.log) << c.what;
        EXPECT_EQ(c.found, os_mgr().node_count) << c.what;
        EXPECT_STREQ(c.found ? "/dev/vka15" : "", os_mgr().nodes[0]) << c.what;
    }
}

// The same on a host whose nodes are there but wrong (a driver reloaded with
// a new major): the other one removes a wrong node between this one's look
// and its unlink. The node is gone all the same, so this one makes it; when
// the other one made it first, the node is looked at again.
TEST_F(Discovery, AWrongNodeAnotherProcessRemovedMeanwhileIsMade) {
    seam.dirs["/proc/scsi/vn-kxxx"] = {"0"};
    for (bool otherMadeItFirst : {false, true}) {
        seam.addNodes("vka", 250);  // the old major
        seam.removedByOthers = {"/dev/vka15"};
        seam.racers.clear();
        if (otherMadeItFirst) {
            FakeSeam::Node made;
            made.major = 254;
            made.minor = 15;
            seam.racers["/dev/vka15"] = made;
        }
        seam.log.clear();
        os_mgr_reinit();
        std::vector<std::string> calls = {"unlink /dev/vka15", "mknod /dev/vka15"};
        EXPECT_EQ(calls, std::vector<std::string>(seam.log.end() - 2, seam.log.end()))
            << otherMadeItFirst;
        EXPECT_EQ(254u, seam.nodes["/dev/vka15"].major) << otherMadeItFirst;
        EXPECT_EQ(1, os_mgr().node_count) << otherMadeItFirst;
        EXPECT_STREQ("/dev/vka15", os_mgr().nodes[0]) << otherMadeItFirst;
    }
}

// Three processes discovering at once over wrong nodes (a driver reloaded
// with a new major): this one (A) and two others (B, C), whose steps on
// /dev/vka15 fall between this one's calls there. A row lists this
// process's calls on the node ("A lstat", "A unlink", "A mknod", "A open")
// and, before each, what the others do meanwhile: "B unlink" takes the
// node away, whatever it is; "C mknod" makes the right node where none is.
// Past the row's end the others are done.
struct Interleaving {
    FakeSeam& seam;
    std::deque<std::string> steps;
    std::vector<std::string> strays;  // calls of this process the row does not have

    static constexpr const char* kPath = "/dev/vka15";

    Interleaving(FakeSeam& s, std::vector<std::string> row)
        : seam(s), steps(row.begin(), row.end()) {
        seam.beforeCall = [this](const std::string& call, const std::string& path) {
            if (path != kPath) return;
            while (!steps.empty() && steps.front()[0] != 'A') {
                const std::string other = steps.front().substr(2);
                steps.pop_front();
                if (other == "unlink") seam.nodes.erase(kPath);
                if (other == "mknod" && !seam.nodes.count(kPath)) {
                    FakeSeam::Node right;
                    right.major = 254;
                    right.minor = 15;
                    seam.nodes[kPath] = right;
                }
            }
            if (steps.empty()) return;
            if (steps.front() == "A " + call) {
                steps.pop_front();
            } else {
                strays.push_back("A " + call + " where the row has " + steps.front());
                steps.clear();
            }
        };
    }
    ~Interleaving() { seam.beforeCall = nullptr; }
};

TEST_F(Discovery, ThreeProcessesOverWrongNodesKeepEveryHostOnItsNode) {
    seam.dirs["/proc/scsi/vn-kxxx"] = {"0"};
    struct Row {
        const char* what;
        std::vector<std::string> steps;
    } rows[] = {
        {"a third process removes the node another made, between two looks",
         {"A lstat", "A unlink",  // the wrong node
          "B mknod", "A mknod",   // B made it first: EEXIST
          "C unlink", "A lstat",  // C, which saw it wrong, removed it
          "C mknod", "A mknod",   // and made it again: EEXIST again
          "A lstat", "A open"}},  // right at last
        {"another removes the node after the look and before the unlink",
         {"A lstat", "B unlink", "A unlink",  // ENOENT: look again
          "B mknod", "A lstat", "A open"}},
        {"the node made is removed between its check and its open",
         {"A lstat", "A unlink", "A mknod",  // made right
          "C unlink", "A open",              // C saw it wrong before: gone
          "A lstat", "B mknod", "A mknod",   // checked and made again: EEXIST
          "A lstat", "A open"}},
        {"gone at the open and back by the look",
         {"A lstat", "A unlink", "A mknod", "B unlink", "A open", "C mknod", "A lstat", "A open"}},
    };
    for (const Row& row : rows) {
        seam.addNodes("vka", 250);  // the old major
        Interleaving others(seam, row.steps);
        os_mgr_reinit();
        EXPECT_EQ(std::vector<std::string>{}, others.strays) << row.what;
        EXPECT_TRUE(others.steps.empty()) << row.what;
        EXPECT_EQ(1, os_mgr().node_count) << row.what;
        // Host 0 keeps the node every other process gives it, never the next.
        EXPECT_STREQ("/dev/vka15", os_mgr().nodes[0]) << row.what;
        EXPECT_EQ(1, list().count) << row.what;
    }
}

// A node the others never leave alone is not had: the controller list fails
// with its error, rather than leaving the driver out or giving the host
// another node (as a directory standing where a node belongs does, above).
TEST_F(Discovery, ANodeThatCannotBeHadFailsTheControllerList) {
    seam.dirs["/proc/scsi/vn-kxxx"] = {"0"};
    seam.addNodes("vka", 250);
    std::vector<std::string> row = {"A lstat", "A unlink", "A mknod"};
    for (int i = 0; i < 1000; ++i)
        for (const char* step : {"B unlink", "A open", "A lstat", "A mknod"}) row.push_back(step);
    {
        Interleaving others(seam, row);
        os_mgr_reinit();
        EXPECT_EQ(std::vector<std::string>{}, others.strays);
        EXPECT_FALSE(others.steps.empty());  // it gave up
    }
    EXPECT_STREQ("", os_mgr().nodes[0]);
    ApiHandleList16 l;
    EXPECT_EQ(-1, api_get_controller_list(&l));
    EXPECT_EQ(0, l.count);
    ApiErrorRecord r;
    api_get_last_error(&r);
    EXPECT_STREQ("(0x09:0x0002): No such file or directory", r.text);
}

TEST_F(Discovery, SymlinkedNodeIsNotOpened) {
    seam.dirs["/proc/scsi/vn-kxxx"] = {"0"};
    seam.nodes["/dev/vka15"].mode = S_IFLNK | 0777;
    seam.nodes["/dev/vka15"].major = 254;
    seam.nodes["/dev/vka15"].minor = 15;
    // A symbolic link is not a character device: it is replaced.
    os_mgr_reinit();
    EXPECT_EQ(S_IFCHR | 0600, seam.nodes["/dev/vka15"].mode);
    EXPECT_STREQ("/dev/vka15", os_mgr().nodes[0]);
}

TEST_F(Discovery, NoDriverGivesAnEmptyList) {
    seam.files["/proc/devices"] = "Character devices:\n  1 mem\n";
    os_mgr_reinit();
    ApiHandleList16 l = list();
    EXPECT_EQ(0, l.count);
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&l);
    for (int i = 0; i < 128; ++i) ASSERT_EQ(0xFF, raw[i]);
    ApiErrorRecord r;
    api_get_last_error(&r);
    EXPECT_STREQ("(0x0B:0x0001): No controller", r.text);
    int32_t family = 77;
    EXPECT_EQ(-1, api_get_controller_family(ctl(0), &family));
    EXPECT_EQ(77, family);
}

TEST_F(Discovery, RefusedPlatformReportsApiError106) {
    if (sizeof(void*) == 8) GTEST_SKIP() << "a 64-bit build accepts a 64-bit kernel";
    seam.machine = "x86_64";
    os_mgr_reinit();
    ApiHandleList16 l;
    EXPECT_EQ(-1, api_get_controller_list(&l));
}

TEST_F(Discovery, VmDriverNodesAreCheckedAfterOpening) {
    seam.files["/proc/devices"] =
        "Character devices:\n250 vkavm0\n251 vkavm3\n252 vkavm99\n"
        "253 vkavm1/../x\n";
    seam.dirs["/proc/scsi/vn-kxxx_vm40"] = {};
    os_mgr_reinit();
    EXPECT_STREQ("/dev/vkavm0", os_mgr().nodes[0]);
    EXPECT_STREQ("/dev/vkavm3", os_mgr().nodes[3]);
    EXPECT_EQ(2, os_mgr().node_count);
    EXPECT_EQ(0u, seam.nodes.count("/dev/vkavm99"));
    EXPECT_EQ(0u, seam.nodes.count("/dev/vkavm1/../x"));
}

TEST_F(Discovery, FamilyFromArchitectureIdAndBusWord) {
    seam.dirs["/proc/scsi/vn-kxxx"] = {"0"};
    constexpr uint32_t kUnread = 0xFFFFFFFF;  // the read is refused
    // An unknown family is either an id no table knows or a read that failed;
    // only the latter says nothing about the controller.
    struct Case {
        uint32_t arch;
        uint32_t bus;
        int32_t family;
        bool unread;
    } cases[] = {{4, 0, 4, false},       {5, 0, 4, false},       {6, 0, 6, false},
                 {7, 0x100, 7, false},   {6, 0x200, 7, false},   {8, 0, 8, false},
                 {10, 0, 8, false},      {9, 0, 9, false},       {11, 0, -1, false},
                 {3, 0, -1, false},      {6, kUnread, -1, true}, {7, kUnread, -1, true},
                 {kUnread, 0, -1, true}, {0, 0, -1, true}};  // 0: the id as sent, a short reply
    for (const Case& c : cases) {
        fw.set32(0x402, 14, c.arch);
        fw.set32(0x403, 26, c.bus);
        if (c.arch == kUnread) fw.params.erase({0x402, 14});
        if (c.bus == kUnread) fw.params.erase({0x403, 26});
        os_mgr_reinit();
        int32_t family = 0;
        int32_t rc = api_get_controller_family(ctl(0), &family);
        if (c.family < 0) {
            EXPECT_EQ(-1, rc) << c.arch;
        } else {
            EXPECT_EQ(0, rc) << c.arch;
            EXPECT_EQ(c.family, family) << c.arch;
        }
        EXPECT_EQ(c.unread, os_mgr_family_unread(&os_mgr(), ctl(0))) << c.arch << " " << c.bus;
    }
}

TEST_F(Discovery, DispatcherRule) {
    seam.files["/proc/devices"] = "Character devices:\n  7 vke\n254 vka\n";
    seam.addNodes("vke", 7);
    seam.dirs["/proc/scsi/vn-xxxx"] = {"0"};
    seam.dirs["/proc/scsi/vn-kxxx"] = {"1"};
    fw.set32(0x402, 14, 9);  // family 9
    os_mgr_reinit();
    int32_t f;
    ASSERT_EQ(0, api_get_controller_family(ctl(0), &f));
    EXPECT_EQ(3, f);
    auto op = [](ApiHandle h) {
        return dispatch(h, kFamCorvane, kKnownFamilies, [](int32_t) { return 0; });
    };
    EXPECT_EQ(-1, op(ctl(0)));
    ApiErrorRecord r;
    api_get_last_error(&r);
    EXPECT_STREQ("(0x0B:0x0002): Feature not supported", r.text);

    err_api(45);
    EXPECT_EQ(-1, op(ctl(1)));  // family 9: silent
    EXPECT_EQ(-1, op(ctl(5)));  // no node: silent
    ApiHandle bogus = ctl(0);
    bogus.b[1] = 0xFF;  // a handle byte past the node table names no node
    EXPECT_EQ(-1, op(bogus));
    api_get_last_error(&r);
    EXPECT_EQ(45, r.api_code);
    int fd;
    EXPECT_EQ(-1, os_open_controller(bogus, &fd));
}

TEST_F(Discovery, FeaturePredicatesCompareTheSrlUnsigned) {
    seam.dirs["/proc/scsi/vn-kxxx"] = {"0"};
    fw.set32(0x402, 14, 6);
    fw.set32(0x403, 26, 0);
    os_mgr_reinit();
    using Pred = int32_t (*)(ApiHandle, int32_t*);
    Pred p35[] = {api_is_tavrel_supported, api_is_dpo_policy_supported,
                  api_is_ext_drive_stats_supported, api_is_phy_supported,
                  api_is_basic_verify_supported};
    Pred p36[] = {api_is_read_cache_supported, api_is_task_mode_supported};
    for (uint32_t srl : {35u, 36u, 37u, 0xFFFFFFFFu}) {
        fw.set32(0x402, 11, srl);
        for (Pred p : p35) {
            int32_t s = -1;
            ASSERT_EQ(0, p(ctl(0), &s));
            EXPECT_EQ(srl > 35 ? 1 : 0, s) << srl;
        }
        for (Pred p : p36) {
            int32_t s = -1;
            ASSERT_EQ(0, p(ctl(0), &s));
            EXPECT_EQ(srl > 36 ? 1 : 0, s) << srl;
        }
    }
    // Family 4: basic verify is never offered; read cache follows the SRL.
    fw.set32(0x402, 14, 4);
    fw.set32(0x402, 11, 40);
    os_mgr_reinit();
    int32_t s;
    ASSERT_EQ(0, api_is_read_cache_supported(ctl(0), &s));
    EXPECT_EQ(1, s);
    ASSERT_EQ(0, api_is_basic_verify_supported(ctl(0), &s));
    EXPECT_EQ(0, s);
}
