/*
 * Tests how an adapter name becomes a device node, a lock and an open channel. The name checks run
 * without the emulator. The fixture tests load a scenario, open adapters, and then inspect the
 * emulated /dev, /var/lock and request log. They cover refused names, remaking or removing nodes
 * by file type, a missing driver, adapter numbers, a read-write lock held by another process, the
 * driver revision check, and enumeration info.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/fork_alone.h"
#include "tests/ubocli/api/core/adapter_fixture.h"
#include "ubocli/api/core/device_nodes.h"
#include "ubocli/api/core/driver_channel.h"
#include "ubocli/api/core/wide_string.h"
#include "ubocli/os/debug_log.h"
#include "ubocli/os/os_seam.h"

namespace {

using namespace ubo;
namespace fs = std::filesystem;
using DeviceNodeTest = ubotest::AdapterTest;

TEST(AdapterNames, AnyNameThatBeginsWithThePrefixIsAnAdapterName) {
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"ubo0", true}, {"UBO0", true},  {"Ubo15", true},     {"ubo16", true},   {"ubo01", true},
        {"ubo", true},  {"ubo 1", true}, {"ubo1x", true},     {"qaz0", false},   {"kuv0", false},
        {"", false},    {"ub", false},   {"ubo/../x", false}, {"ubo0/x", false}, {"ubo..", false},
    };
    // Case does not matter, a bare prefix passes, and anything may follow the prefix except a '/'
    // or "..".
    for (const Case& c : cases) EXPECT_EQ(faux_IsAdapterNameValid(c.name), c.valid) << c.name;
    char buf[17];
    // The name comes back lowercased.
    faux_mbAdapterNameFromWide(L"UBO12", buf, sizeof buf);
    EXPECT_STREQ(buf, "ubo12");
    // A 16-byte buffer gets an empty string even though the name needs only 6 bytes, so the size
    // check is on the buffer alone.
    faux_mbAdapterNameFromWide(L"UBO12", buf, 16);
    EXPECT_STREQ(buf, "");
    char path[32];
    // The path is built from the lowercased name.
    faux_GetDevicePath("UBO3", path, sizeof path);
    EXPECT_STREQ(path, "/dev/ubo3");
    // A 22-byte buffer also gets an empty string, even though "/dev/ubo3" needs only 10 bytes.
    faux_GetDevicePath("ubo3", path, 22);
    EXPECT_STREQ(path, "");
}

TEST_F(DeviceNodeTest, AMalformedNameIsRefusedBeforeAnythingIsTouched) {
    for (const wchar_t* name : {L"qaz0", L"ubo/../ubo0", L"ubo..", L"../ubo0"}) {
        ORVAPI_CONTEXT c;
        c.accessType = ORV_ACC_READ_WRITE;
        uint64_t before = uboemu::requestCount();
        ORV_STATUS thrown = 0;
        try {
            // Each name is refused with a throw before any driver request, lock file or node is
            // made.
            faos_OpenChannelToAdapter(c, name);
        } catch (ORV_STATUS s) {
            thrown = s;
        }
        EXPECT_EQ(thrown, ORV_STS_UX_INVALID_ADAPTER_TYPE);
        EXPECT_EQ(c.channel, nullptr);
        EXPECT_EQ(uboemu::requestCount(), before);
    }
    EXPECT_TRUE(fs::is_empty(inSandbox("/var/lock")));
    EXPECT_EQ(uboemu::scenarioText().find("/dev/"), std::string::npos);  // no node made
}

TEST_F(DeviceNodeTest, TheOpenMakesTheNodeAndTakesTheLockForReadWrite) {
    ORVAPI_CONTEXT& c = open(L"UBO1", ORV_ACC_READ_WRITE);
    ASSERT_NE(c.channel, nullptr);
    EXPECT_STREQ(c.channel->name, "ubo1");
    struct ::stat st {};
    ASSERT_EQ(sys::os().lstat("/dev/ubo1", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    // The node is a character device with major 251 and the adapter number as its minor.
    EXPECT_EQ(major(st.st_rdev), 251u);
    EXPECT_EQ(minor(st.st_rdev), 1u);
    // The lock file for a read-write open holds its own path.
    EXPECT_EQ(ubotest::readHostFile(inSandbox("/var/lock/.ubo1lock")), "/var/lock/.ubo1lock");
}

TEST_F(DeviceNodeTest, NodesAreRemadeOrRemovedOnlyWhenTheyAreCharacterDevices) {
    load(R"({"ubo": {"adapters": [{"host": 0}, {"host": 1}, {"host": 2}, {"host": 3}]},
             "devices": {
               "/dev/ubo3": {"type": "char", "major": 99, "minor": 7},
               "/dev/ubo2": {"type": "directory"},
               "/dev/ubo1": {"type": "symlink", "target": "/dev/null"}}})");
    // An existing character node with the wrong numbers is replaced by one with 251:3.
    faux_MakeDeviceNode("/dev/ubo3");
    struct ::stat st {};
    ASSERT_EQ(sys::os().lstat("/dev/ubo3", &st), 0);
    EXPECT_EQ(major(st.st_rdev), 251u);
    EXPECT_EQ(minor(st.st_rdev), 3u);
    faux_MakeDeviceNode("/dev/ubo2");
    // A directory or a symlink at the node's path is left as it is.
    faux_MakeDeviceNode("/dev/ubo1");
    ASSERT_EQ(sys::os().lstat("/dev/ubo2", &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    ASSERT_EQ(sys::os().lstat("/dev/ubo1", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    // No adapter at the position: the character node goes.
    load(R"({"ubo": {"adapters": [{"host": 0}, {"host": 1}]},
             "devices": {"/dev/ubo3": {"type": "char", "major": 251, "minor": 3}}})");
    // With only two adapters, there is none at position 3, so the character node is removed and
    // nothing takes its place.
    faux_MakeDeviceNode("/dev/ubo3");
    EXPECT_NE(sys::os().lstat("/dev/ubo3", &st), 0);
}

TEST_F(DeviceNodeTest, WithoutTheDriverNoNodeIsMadeAndTheChannelDoesNotOpen) {
    load(R"({"ubo": {"driver": {"name": "otherraid"}, "adapters": [{"host": 0}]}})");
    ORVAPI_CONTEXT c;
    // A driver under another name makes the open return false rather than throw, and no node is
    // made.
    EXPECT_FALSE(faos_OpenChannelToAdapter(c, L"ubo0"));
    struct ::stat st {};
    EXPECT_NE(sys::os().lstat("/dev/ubo0", &st), 0);
}

// The number after the prefix picks the adapter; a name without an adapter
// behind it opens nothing. Every open, opened or not, ends with its exit line.
TEST_F(DeviceNodeTest, TheNumberAfterThePrefixPicksTheAdapter) {
    load(R"({"ubo": {"adapters": [{"host": 0}, {"host": 1}, {"host": 2}, {"host": 3}]}})");
    OrvUxDbgResetForTest();
    std::string level = "-L3", group = "-MALL";
    ASSERT_EQ(OrvUxDbgParseOption(level.data()), 1);
    ASSERT_EQ(OrvUxDbgParseOption(group.data()), 1);
    // The leading zero still picks adapter 3, and the node keeps the name as given.
    ORVAPI_CONTEXT& c = open(L"ubo03");
    ASSERT_NE(c.channel, nullptr);
    struct ::stat st {};
    ASSERT_EQ(sys::os().lstat("/dev/ubo03", &st), 0);
    EXPECT_EQ(minor(st.st_rdev), 3u);
    // ubo16 is past the four adapters and the bare prefix has no number, so both opens return
    // false.
    for (const wchar_t* name : {L"ubo16", L"ubo"}) {
        ORVAPI_CONTEXT none;
        EXPECT_FALSE(faos_OpenChannelToAdapter(none, name));
        EXPECT_EQ(none.channel, nullptr);
    }
    EXPECT_NE(sys::os().lstat("/dev/ubo16", &st), 0);
    const std::string log = ubotest::readHostFile(inSandbox("/var/log/dbg.api"));
    OrvUxDbgResetForTest();
    size_t exits = 0;
    for (size_t at = log.find(" <- faos_OpenChannelToAdapter\n"); at != std::string::npos;
         at = log.find(" <- faos_OpenChannelToAdapter\n", at + 1))
        ++exits;
    // Three exits: the open of ubo03 and the two failed opens.
    EXPECT_EQ(exits, 3u) << log;
}

TEST_F(DeviceNodeTest, WhileAnotherProcessHasItReadWriteTheOpenGives134) {
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    // The child opens adapter 0 read-write, reports y or n on ready, and holds the channel until a
    // byte arrives on done.
    pid_t pid = ubotest::forkAlone();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ORVAPI_CONTEXT c;
        c.accessType = ORV_ACC_READ_WRITE;
        char byte = faos_OpenChannelToAdapter(c, L"ubo0") ? 'y' : 'n';
        (void)!write(ready[1], &byte, 1);
        (void)!read(done[0], &byte, 1);
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    ORVAPI_CONTEXT c;
    c.accessType = ORV_ACC_READ_WRITE;
    ORV_STATUS thrown = 0;
    try {
        faos_OpenChannelToAdapter(c, L"ubo0");
    } catch (ORV_STATUS s) {
        thrown = s;
    }
    // The child's read-write open makes this read-write open throw.
    EXPECT_EQ(thrown, ORV_STS_OPENED_READ_WRITE);
    c.accessType = ORV_ACC_READ_ONLY;  // reading needs no lock
    EXPECT_TRUE(faos_OpenChannelToAdapter(c, L"ubo0"));
    faos_CloseChannelToAdapter(c);
    (void)!write(done[1], &byte, 1);
    int status = 0;
    waitpid(pid, &status, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

TEST_F(DeviceNodeTest, TheDriverRevisionCheck) {
    struct Case {
        const char* driver;
        ORV_STATUS status;
    } cases[] = {
        {R"({})", 1},
        {R"({"accepts_library": false})", 87},
        {R"({"build": 2119})", 84},
        {R"({"build": 2120, "version": 67174400})", 1},
    };
    // Each case reloads the scenario and opens afresh. A result of 1 also fills in the miniport
    // driver's build number.
    for (const Case& k : cases) {
        load(std::string(R"({"ubo": {"adapters": [{"host": 0}], "driver": )") + k.driver + "}}");
        ORVAPI_CONTEXT& c = open();
        EXPECT_EQ(faos_CheckDriverCompatibility(c), k.status) << k.driver;
        if (k.status == 1) {
            EXPECT_NE(c.generalInformation.miniportDriverVersion.buildNumber, 0u);
        }
        faos_CloseChannelToAdapter(c);
    }
}

TEST_F(DeviceNodeTest, AdapterInfoForEnumerationAndThePciPosition) {
    load(R"({"host": {"hostname": "a-host-name-of-sixty-characters-which-is-cut-at-fifty-one"},
             "ubo": {"adapters": [{"host": 4, "info": {"type": 8, "board_oem": 2},
                                   "pci": {"bus": 3, "slot": 9}}]}})");
    ORV_ADAPTER_RECORD r;
    // Index 0 is enumerated without opening the adapter, and 0 means it was found.
    EXPECT_EQ(faos_GetAdapterInfo(0, r), 0);
    char name[32];
    NarrowFromWide(name, r.deviceName, sizeof name);
    EXPECT_STREQ(name, "ubo0");
    EXPECT_EQ(r.adapterClass, 6u);
    EXPECT_EQ(r.availability, 3u);  // nobody holds it
    // The longer host name is cut to 51 wide characters.
    EXPECT_EQ(WideStrLen(r.hostName), 51u);
    // There is no adapter at index 1.
    EXPECT_EQ(faos_GetAdapterInfo(1, r), -1);

    ORVAPI_CONTEXT& c = open();
    int16_t bus = 0, slot = 0;
    // Bus and slot come from the scenario's pci entry.
    faos_GetPCIBusAndSlotInfo(c, bus, slot);
    EXPECT_EQ(bus, 3);
    EXPECT_EQ(slot, 9);
}

}  // namespace
