// The family-B emulator's sandbox and its scenario file.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "emu/common/default_machines.h"
#include "emu/common/json_fields.h"
#include "tests/emu_ubo/ubo_emu_test_util.h"
#include "ubocli/os/os_seam.h"

namespace {

using ubotest::readHostFile;
using ubotest::SandboxTest;
using ubotest::TempDir;
namespace fs = std::filesystem;

// The sandbox is checked as the fixture left it, with no load in this test. The seeded scenario is
// compared section by section because it draws on two defaults: ubo, drovan and the hostname come
// from this family's, while the kernel, controllers and drivers come from family A's.
TEST_F(SandboxTest, FreshSandboxIsSeededWithTheDefaultMachine) {
    // This family's default machine, and family A's beside it for vk_cli-emu
    // in the same sandbox; the host is this family's, with what family A's
    // adds.
    const emucommon::Json seeded =
        emucommon::Json::parse(readHostFile(inSandbox("/scenario.json")));
    // Both defaults are parsed, so sections compare as JSON values and the key order or spacing of
    // the seeded file does not matter.
    const emucommon::Json own = emucommon::Json::parse(uboemu::defaultScenarioText());
    const emucommon::Json vk = emucommon::Json::parse(emucommon::vkDefaultMachine());
    EXPECT_EQ(seeded["ubo"], own["ubo"]);
    EXPECT_EQ(seeded["drovan"], own["drovan"]);
    EXPECT_EQ(seeded["host"]["hostname"], own["host"]["hostname"]);
    EXPECT_EQ(seeded["host"]["kernel"], vk["host"]["kernel"]);
    EXPECT_EQ(seeded["controllers"], vk["controllers"]);
    EXPECT_EQ(seeded["drivers"], vk["drivers"]);
    // Each directory is checked on the host side, through inSandbox, as a real directory under the
    // sandbox root.
    for (const char* dir : {"/var/log", "/var/lock", "/tmp", "/etc"})
        EXPECT_TRUE(fs::is_directory(inSandbox(dir))) << dir;
    std::string devices;
    // /proc/devices is read through the os seam, not the host's file. The emulated major must
    // stand as a whole line: the newline on each side keeps 251 from matching inside a longer
    // number or name.
    ASSERT_TRUE(ubo::sys::readFile("/proc/devices", devices));
    EXPECT_NE(devices.find("\n251 qazraid\n"), std::string::npos);
}

// A path the emulator gives no special meaning goes to the same path under the sandbox root.
TEST_F(SandboxTest, OtherPathsLandInTheSandbox) {
    // O_CREAT with O_EXCL fails when the file already exists, so this also shows that the fresh
    // sandbox held no such lock file.
    int fd = ubo::sys::os().open("/var/lock/.ubo0lock", O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ubo::sys::os().write(fd, "x", 1), 1);
    ubo::sys::os().close(fd);
    // readHostFile reads the host file under the sandbox root, which shows the byte went there and
    // not to the host's own /var/lock.
    EXPECT_EQ(readHostFile(inSandbox("/var/lock/.ubo0lock")), "x");
    struct ::stat st {};
    // A leading "/.." would climb above the sandbox on the host. Here it resolves to the root
    // itself, as "/.." does at a real root, so this names the same one-byte file.
    EXPECT_EQ(ubo::sys::os().stat("/../var/lock/.ubo0lock", &st), 0);  // stays below the root
    EXPECT_EQ(st.st_size, 1);
}

// A node made by a forked child is seen by the parent, so the change is kept in the scenario file
// and not only in the child's memory.
TEST_F(SandboxTest, ChangesPersistAcrossProcesses) {
    // Nothing in this program runs a thread at this point: the child takes
    // over no lock another thread holds.
    pid_t child = ::fork();
    // fork gives -1 on failure, 0 in the child and the child's pid in the parent.
    ASSERT_GE(child, 0);
    // The child leaves through _exit and never returns. A return would run the rest of this test
    // and gtest's teardown a second time, in the child.
    if (child == 0) {
        // The child maps mknod's result to exit code 0 or 1; 251 is the major that /proc/devices
        // lists in the first test.
        int rc = ubo::sys::os().mknod("/dev/ubo0", S_IFCHR | 0600, makedev(251, 0));
        ::_exit(rc == 0 ? 0 : 1);
    }
    int status = 0;
    // status is only meaningful when waitpid returns this child's pid.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Exit code 0 means the child's mknod returned 0.
    ASSERT_EQ(WEXITSTATUS(status), 0);
    struct ::stat st {};
    // The parent looks the node up through its own seam; it finds the node only if the child's
    // change reached the shared scenario.
    ASSERT_EQ(ubo::sys::os().stat("/dev/ubo0", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    // major() takes back the major that makedev packed into st_rdev.
    EXPECT_EQ(major(st.st_rdev), 251u);
    // The node is recorded in scenario.json under its own path.
    EXPECT_NE(readHostFile(inSandbox("/scenario.json")).find("/dev/ubo0"), std::string::npos);
}

// load replaces the scenario with this text. The write-back caused by the mknod below must carry
// through fields the emulator does not interpret.
TEST_F(SandboxTest, FieldsTheEmulatorDoesNotOwnAreWrittenBackAsWritten) {
    // "comment" at the top level and "notes" inside a container are both left unread by the
    // emulator; "notes" is the name that the next test's comment reserves for the author.
    load(
        R"({"comment": "kept", "ubo": {"adapters": [{"host": 3, "containers": [{"notes": 1}]}]}})");
    // mknod changes the scenario, so it is written back, and that write must keep both unread
    // fields.
    ASSERT_EQ(ubo::sys::os().mknod("/dev/ubo0", S_IFCHR | 0600, makedev(251, 0)), 0);
    auto doc = emucommon::Json::parse(readHostFile(inSandbox("/scenario.json")));
    EXPECT_EQ(doc["comment"], "kept");
    EXPECT_EQ(doc["ubo"]["adapters"][0]["containers"][0]["notes"], 1);
    // The node is stored under devices, keyed by its path, with its major as a number.
    EXPECT_EQ(doc["devices"]["/dev/ubo0"]["major"], 251);
}

// Under the tests' reload check a machine may give no field of this
// family's sections that its load leaves unread: read from the file or
// written back, the program ends naming each such field. A field named
// `notes` is the author's; a test that allows unread fields only loads.
TEST_F(SandboxTest, AFieldTheLoadDoesNotReadEndsTheProgram) {
    // In the threadsafe style each death test's child runs the test binary afresh up to this test,
    // instead of only forking the current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each death message must hold this phrase as well as the field's path.
    const std::string unread = "which its load does not check";
    // named is a regex for EXPECT_DEATH, which is why its brackets are escaped as "\\[".
    struct Row {
        const char* machine;
        const char* named;  // empty: it loads
    };
    // The first four rows each hide one unread field in a different place: an adapter, ubo itself,
    // drovan and a device node. The last row holds only "notes" and a top-level "comment", which
    // are let through.
    const Row rows[] = {
        {R"({"ubo": {"adapters": [{"host": 0, "unread": 1}]}})", "ubo.adapters\\[0\\].unread"},
        {R"({"ubo": {"unread": [], "adapters": []}})", "ubo.unread"},
        {R"({"drovan": {"unread": 1}})", "drovan.unread"},
        {R"({"devices": {"/dev/x": {"type": "char", "major": 1, "minor": 2, "unread": 1}}})",
         "devices./dev/x.unread"},
        {R"({"ubo": {"adapters": [{"host": 0, "notes": {"any": 1}}]}, "comment": 1})", ""},
    };
    // readAgain writes the machine straight into the sandbox file and resets the emulator on it,
    // which is the "read from the file" way in. load is the other way, and there the field is
    // found at the write-back.
    const auto readAgain = [&](const char* machine) {
        // The temporary ofstream closes at the end of the statement, so the file is complete
        // before the reset reads it.
        std::ofstream(inSandbox("/scenario.json")) << machine;
        uboemu::resetForTest(root_.path());
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.machine);
        // An empty named string marks the row that must load.
        if (*row.named) {
            // EXPECT_DEATH matches one regex against stderr, so the shared phrase and the field's
            // path are checked in two separate runs.
            EXPECT_DEATH(readAgain(row.machine), unread);
            EXPECT_DEATH(readAgain(row.machine), row.named);
            // Through load, the program ends only once the mknod forces a write-back, so both
            // steps sit inside the death statement.
            EXPECT_DEATH(
                {
                    load(row.machine);
                    ubo::sys::os().mknod("/dev/ubo0", S_IFCHR | 0600, makedev(251, 0));
                },
                row.named);
        } else {
            // For the allowed row, both ways in succeed, and the write-back after the mknod
            // returns 0.
            readAgain(row.machine);
            load(row.machine);
            EXPECT_EQ(ubo::sys::os().mknod("/dev/ubo0", S_IFCHR | 0600, makedev(251, 0)), 0);
        }
        // Each row, the failing ones too, must read, load and write back once allowFieldsNotRead
        // is called. The call is made in a child process, so the allowance ends with that child,
        // and the empty regex accepts any stderr.
        EXPECT_EXIT(
            {
                uboemu::allowFieldsNotRead();
                readAgain(row.machine);
                load(row.machine);
                ubo::sys::os().mknod("/dev/ubo1", S_IFCHR | 0600, makedev(251, 1));
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// n arrays around one number.
std::string nested(int n) {
    // nested(3) is "[[[1]]]": n opening brackets, the number, then n closing brackets, making n
    // levels of arrays.
    return std::string(size_t(n), '[') + "1" + std::string(size_t(n), ']');
}

// A field of the author's nested deep inside an adapter comes back from a
// write-back on one line below the eighth level, so a write-back grows no
// faster than the scenario: laid out a line a level, a file of 20,000 levels
// came back as gigabytes (levels beyond 32 are refused at the load).
TEST_F(SandboxTest, WriteBackGrowsLinearlyWithNesting) {
    // written loads a notes list of 50 copies of nested(depth) into adapter 0 and returns the size
    // of the scenario file afterward.
    auto written = [&](int depth) {
        std::string field = "[";
        // The first copy gets no comma; for depth 1 the list reads "[[1],[1],...]" with 50
        // entries.
        for (int i = 0; i < 50; ++i) field += (i ? "," : "") + nested(depth);
        load(R"({"ubo": {"adapters": [{"host": 0, "notes": )" + field + "]}]}}");
        return readHostFile(inSandbox("/scenario.json")).size();
    };
    // The document, ubo, the adapters, the adapter, "notes" and its list are
    // six levels; 27 more make 32.
    const size_t shallow = written(8), deep = written(26);
    // Going from 8 to 26 levels adds 18 bracket pairs to each copy, that is 36 bytes, or 1800
    // bytes over the 50 copies. The bound of 2 × 50 × 40 = 4000 allows that growth, but not a
    // newline and an indent for every level.
    EXPECT_LE(deep - shallow, 2u * 50 * 40) << shallow << " -> " << deep;
    // The last load was at depth 26; its 50th entry must parse back to the same value, so the
    // compact layout loses nothing.
    const auto doc = emucommon::Json::parse(readHostFile(inSandbox("/scenario.json")));
    EXPECT_EQ(doc["ubo"]["adapters"][0]["notes"][49], emucommon::Json::parse(nested(26)));
}

// Each bad scenario is refused with a message that names the faulty field's path, and the file on
// disk stays byte for byte as written.
TEST_F(SandboxTest, UnusableScenarioIsReportedAndNeverOverwritten) {
    // problem only has to appear somewhere in the message.
    struct Case {
        const char* json;
        const char* problem;
    };
    // The rows are grouped under the comments between them; several give only the tail of a path
    // or a phrase, and that is enough for the substring match below.
    const Case cases[] = {
        {R"({"ubo": {"adapters": [{"host": 1}, {"host": 1}]}})",
         "ubo.adapters[1].host: used twice"},
        {R"({"ubo": {"driver": {"major": "x"}}})", "ubo.driver.major: expected an integer"},
        {R"({"ubo": {"adapters": [{"faults": [{"type": "melt"}]}]}})",
         "ubo.adapters[0].faults[0].type: expected one of errno, open"},
        {R"({"ubo": {"adapters": [{"faults": [{"type": "errno", "errno": "EWHAT"}]}]}})",
         "unknown errno name"},
        {R"({"ubo": {"adapters": [{"faults": [{"type": "errno", "thread": "event"}]}]}})",
         "ubo.adapters[0].faults[0].thread: expected \"main\""},
        {R"({"drovan": {"adapters": [{"host": 3, "faults": [{"thread": 1}]}]}})",
         "drovan.adapters[0].faults[0].thread: expected \"main\""},
        {R"({"devices": {"/dev/x/y": {}}})", "nodes are named /dev/<name>"},
        {R"({"ubo": {"adapters": [{"containers": [{"number": 1, "type": "stripe", "parent": 1}]}]}})",
         "a container cannot be a member of itself"},
        {"[1, 2", "parse error"},
        // A Drovan spare names a drive of its adapter, and the array it serves.
        {R"({"drovan": {"adapters": [{"host": 3, "channels": [{"devices": [{"id": 0}]}],
             "arrays": [{"raid": "spare", "members": [{"channel": 0, "id": 3}]}]}]}})",
         "drovan.adapters[0].arrays[0].members[0]: no device 3 on channel 0"},
        {R"({"drovan": {"adapters": [{"host": 3, "channels": [{"devices": [{"id": 0}]}],
             "arrays": [{"raid": "spare", "members": [{"channel": 1, "id": 0}]}]}]}})",
         "drovan.adapters[0].arrays[0].members[0]: no device 0 on channel 1"},
        {R"({"drovan": {"adapters": [{"host": 3, "arrays": [{"raid": "spare"}]}]}})",
         "drovan.adapters[0].arrays[0].members: a spare names one drive"},
        {R"({"drovan": {"adapters": [{"host": 3, "channels": [{"devices": [{"id": 0}, {"id": 1}]}],
             "arrays": [{"raid": "single", "members": [{"channel": 0, "id": 0}]},
                        {"raid": "spare", "members": [{"channel": 0, "id": 1}], "for": 0}]}]}})",
         "drovan.adapters[0].arrays[1].for: entry 0 is no array (raid0, raid1 or raid10)"},
        {R"({"drovan": {"adapters": [{"host": 3, "channels": [{"devices": [{"id": 0}]}],
             "arrays": [{"raid": "spare", "members": [{"channel": 0, "id": 0}], "for": 4}]}]}})",
         "drovan.adapters[0].arrays[0].for: entry 4 is no array"},
        // A Drovan drive is used by one array, single or spare at a time.
        {R"({"drovan": {"adapters": [{"host": 3, "channels": [{"devices": [
               {"id": 0, "capacity": 1000}, {"id": 1, "capacity": 1000, "fail_after": 0},
               {"id": 2, "capacity": 1000}]}],
             "arrays": [{"raid": "raid1", "members": [{"channel": 0, "id": 0}, {"channel": 0, "id": 1}]},
                        {"raid": "spare", "members": [{"channel": 0, "id": 0}], "for": 0}]}]}})",
         "drovan.adapters[0].arrays[1].members[0]: device 0 on channel 0 is already used by "
         "arrays[0]"},
        {R"({"drovan": {"adapters": [{"host": 3, "channels": [{"devices": [
               {"id": 0, "capacity": 1000}, {"id": 1, "capacity": 1000}, {"id": 2, "capacity": 1000}]}],
             "arrays": [{"raid": "raid0", "members": [{"channel": 0, "id": 0}, {"channel": 0, "id": 1}]},
                        {"raid": "raid1", "members": [{"channel": 0, "id": 2}, {"channel": 0, "id": 1}]}]}]}})",
         "drovan.adapters[0].arrays[1].members[1]: device 1 on channel 0 is already used by "
         "arrays[0]"},
        {R"({"drovan": {"adapters": [{"host": 3, "channels": [{"devices": [{"id": 0}, {"id": 2}]}],
             "arrays": [{"raid": "spare", "members": [{"channel": 0, "id": 2}]},
                        {"raid": "spare", "members": [{"channel": 0, "id": 2}]}]}]}})",
         "drovan.adapters[0].arrays[1].members[0]: device 2 on channel 0 is already used by "
         "arrays[0]"},
        {R"({"drovan": {"adapters": [{"host": 3, "channels": [{"devices": [{"id": 0, "capacity": 9}]}],
             "arrays": [{"raid": "raid1", "members": [{"channel": 0, "id": 0}, {"channel": 0, "id": 0}]}]}]}})",
         "drovan.adapters[0].arrays[0].members[1]: device 0 on channel 0 is already used by "
         "arrays[0]"},
        // A Drovan number is a whole number within what its field holds.
        {R"({"drovan": {"adapters": [{"host": 3, "channels": [{"devices": [{"id": 0, "capacity": -5}]}]}]}})",
         "drovan.adapters[0].channels[0].devices[0].capacity: value -5 outside 0..4294967295"},
        {R"({"drovan": {"adapters": [{"host": 3, "channels": [{"devices": [{"id": 0, "capacity": 4294967301}]}]}]}})",
         "devices[0].capacity: value 4294967301 outside 0..4294967295"},
        {R"({"drovan": {"adapters": [{"host": 3, "channels": [{"devices": [{"id": 0, "capacity": true}]}]}]}})",
         "devices[0].capacity: expected an integer"},
        {R"({"drovan": {"adapters": [{"host": 3, "channels": [{"devices": [{"id": 65536}]}]}]}})",
         "devices[0].id: value 65536 outside 0..65535"},
        {R"({"drovan": {"adapters": [{"host": 3, "unique_id": -1}]}})",
         "drovan.adapters[0].unique_id: value -1 outside 0..4294967295"},
        {R"({"drovan": {"adapters": [{"host": 3, "channels": [{"devices": [{"id": 0}]}],
             "arrays": [{"raid": "single", "members": [{"channel": 0, "id": true}]}]}]}})",
         "drovan.adapters[0].arrays[0].members[0].id: expected an integer"},
        {R"({"drovan": {"adapters": [{"host": 3, "channels": [{"devices": [{"id": 0}]}],
             "arrays": [{"raid": "raid0", "members": [{"channel": 0, "id": 0, "blocks": 4294967296}]}]}]}})",
         "arrays[0].members[0].blocks: value 4294967296 outside 0..4294967295"},
        // Family B's identity words, read when the scenario loads.
        {R"({"ubo": {"adapters": [{"info": {"type": "soon"}}]}})",
         "ubo.adapters[0].info.type: expected an integer"},
        {R"({"ubo": {"adapters": [{"info": {"board_oem": -1}}]}})",
         "ubo.adapters[0].info.board_oem: value -1 outside 0..4294967295"},
        {R"({"ubo": {"adapters": [{"pci": {"bus": 256}}]}})",
         "ubo.adapters[0].pci.bus: value 256 outside 0..255"},
        {R"({"ubo": {"adapters": [{"pci": {"slot": true}}]}})",
         "ubo.adapters[0].pci.slot: expected an integer"},
        // The reader's edges, in the load's one line.
        {R"({"ubo": {"adapters": [{"host": 0, "host": 1}]}})", "ubo.adapters[0].host: given twice"},
        {R"({"ubo": {"driver": {"major": 18446744073709551615}}})",
         "ubo.driver.major: value 18446744073709551615 outside 1..4095"},
        // Fields of what the firmware reports, checked when the scenario loads.
        {R"({"ubo": {"adapters": [{"info": {"cpu_speed": "fast"}}]}})",
         "ubo.adapters[0].info.cpu_speed: expected an integer"},
        {R"({"ubo": {"adapters": [{"info": {"bios_revision": {"major": 256}}}]}})",
         "ubo.adapters[0].info.bios_revision.major: value 256 outside 0..255"},
        {R"({"ubo": {"adapters": [{"disks": [{}], "containers": [{"type": "volume",
             "created": "2009-13-02 17:45:06", "members": [{"disk": 0, "size": 8}]}]}]}})",
         "containers[0].created: expected YYYY-MM-DD HH:MM:SS"},
        {R"({"ubo": {"adapters": [{"disk_sets": [{"shared": "maybe"}]}]}})",
         "disk_sets[0].shared: expected true, false or \"mixed\""},
        {R"({"ubo": {"adapters": [{"disks": [{"block_size": "4096 bytes"}]}]}})",
         "disks[0].block_size: expected an integer"},
        {R"({"ubo": {"adapters": [{"tasks": [{"kept": "yes"}]}]}})",
         "tasks[0].kept: expected true or false"},
        {R"({"ubo": {"adapters": [{"flash": {"images": 3}}]}})", "flash.images: value 3"},
        {R"({"ubo": {"adapters": [{"enclosures": [{"temperature_abnormal": 1}]}]}})",
         "enclosures[0].temperature_abnormal: expected true or false"},
        {R"({"ubo": {"adapters": [{"enclosures": [{"id": "soon"}]}]}})",
         "enclosures[0].id: expected an integer"},
        {R"({"ubo": {"adapters": [{"enclosures": [{"temperatures": [72, "hot"]}]}]}})",
         "enclosures[0].temperatures[1]: expected an integer"},
        {R"({"ubo": {"adapters": [{"enclosures": [{"fans": [{"state": 256}]}]}]}})",
         "enclosures[0].fans[0].state: value 256 outside 0..255"},
        {R"({"ubo": {"adapters": [{"enclosures": [{"slots": [{"insertions": -1}]}]}]}})",
         "enclosures[0].slots[0].insertions: value -1 outside 0..65535"},
        {R"({"ubo": {"adapters": [{"faults": [{"type": "firmware_reply", "vm": "disk"}]}]}})",
         "faults[0].vm: expected container, ioctl, enclosure or a number"},
        {R"({"ubo": {"adapters": [{"faults": [{"type": "firmware_reply", "words": {"120": 1}}]}]}})",
         "faults[0].words.120: expected a reply word number below 120"},
        {R"({"ubo": {"adapters": [{"faults": [{"type": "srb", "sense": [300]}]}]}})",
         "faults[0].sense: expected bytes 0 to 255"},
        {R"({"ubo": {"adapters": [{"disks": [{"self_test": {"page": "x"}}]}]}})",
         "self_test.page: expected an array of bytes"},
        {R"({"ubo": {"proc_hosts": [0, "one"]}})", "ubo.proc_hosts[1]: expected an integer"},
        {R"({"ubo": {"proc_devices": 7}})", "ubo.proc_devices: expected a text"},
        {R"({"drovan": {"adapters": [{"host": 3, "channels": [{"devices": [{"id": 0}]}],
             "arrays": [{"raid": "raid0", "members": [{"channel": 0, "id": 0}], "path": [48]}]}]}})",
         "path: at most 46 bytes, of a single drive or spare"},
        {R"({"ubo": {"adapters": [{"battery": {"present": true, "voltage": {"mV": 4100}}}]}})",
         "ubo.adapters[0].battery.voltage: expected an integer"},
        {R"({"ubo": {"adapters": [{"battery": [1]}]}})",
         "ubo.adapters[0].battery: expected an object"},
        {R"({"ubo": {"adapters": [{"disks": [{"target": 1, "not_ready": [2, 1000]}]}]}})",
         "ubo.adapters[0].disks[0].not_ready[1]: value 1000 outside 0..255"},
        {R"({"ubo": {"adapters": [{"scsi_devices": [{"target": 5, "not_ready": "busy"}]}]}})",
         "ubo.adapters[0].scsi_devices[0].not_ready: expected [key, asc]"},
        {R"({"ubo": {"adapters": [{"scsi_devices": [{"target": 5, "vendor": ["A"]}]}]}})",
         "ubo.adapters[0].scsi_devices[0].vendor: expected a text"},
        {R"({"ubo": {"adapters": [{"scsi_devices": [{"target": {"id": 5}}]}]}})",
         "ubo.adapters[0].scsi_devices[0].target: expected an integer"},
        // Every Drovan field of the kind its request reads, at its full path.
        {R"({"drovan": {"adapters": [{"host": 3, "faults": [{"type": 5}]}]}})",
         "drovan.adapters[0].faults[0].type: expected one of open, ioctl, status, quiet"},
        {R"({"drovan": {"adapters": [{"host": 3, "faults": [{"errno": true}]}]}})",
         "drovan.adapters[0].faults[0].errno: expected an integer"},
        {R"({"drovan": {"adapters": [{"host": 3, "faults": [{"type": "status", "sense": [1, 256]}]}]}})",
         "drovan.adapters[0].faults[0].sense[1]: value 256 outside 0..255"},
        {R"({"drovan": {"adapters": [{"host": 3,
             "events": [{"path": [18446744073709551616, 1], "qualifier": 3, "key": 3, "code": 130}]}]}})",
         "drovan.adapters[0].events[0].path[0]: value 18446744073709551616 outside 0..255"},
        {R"({"drovan": {"adapters": [{"host": 3, "events": [{"path": [32, -1]}]}]}})",
         "drovan.adapters[0].events[0].path[1]: value -1 outside 0..255"},
        {R"({"drovan": {"adapters": [{"host": 3, "events": [{"path": "32 1"}]}]}})",
         "drovan.adapters[0].events[0].path: expected an array"},
        {R"({"drovan": {"adapters": [{"host": 3, "events": [7]}]}})",
         "drovan.adapters[0].events[0]: expected an object"},
        {R"({"drovan": {"adapters": [{"host": 3, "channels": [{"devices": [{"id": 0, "not_ready": [2, 300]}]}]}]}})",
         "drovan.adapters[0].channels[0].devices[0].not_ready[1]: value 300 outside 0..255"},
        {R"({"drovan": {"adapters": [{"host": 3, "channels": [{"devices": [{"id": 0, "not_ready": [2]}]}]}]}})",
         "drovan.adapters[0].channels[0].devices[0].not_ready: expected [key, asc]"},
        {R"({"drovan": {"adapters": [{"host": 3, "channels": [{}, {"type": "fc"}]}]}})",
         "drovan.adapters[0].channels[1].type: expected one of sata, scsi"},
        {R"({"drovan": {"adapters": [{"host": 3, "channels": [5]}]}})",
         "drovan.adapters[0].channels[0]: expected an object"},
        {R"({"drovan": {"adapters": [{"host": 3, "channels": [{"devices": [{"id": 0, "vendor": 7}]}]}]}})",
         "drovan.adapters[0].channels[0].devices[0].vendor: expected a text"},
        {R"({"drovan": {"adapters": [{"host": 3, "channels": [{"devices": [{"id": 0, "pfa": "yes"}]}]}]}})",
         "drovan.adapters[0].channels[0].devices[0].pfa: expected true or false"},
        {R"({"drovan": {"adapters": [{"host": 3, "channels": [{"devices": [{"id": 0, "type": "printer"}]}]}]}})",
         "drovan.adapters[0].channels[0].devices[0].type: expected one of disk, tape, enclosure, "
         "cdrom"},
        {R"({"drovan": {"adapters": [{"host": 3, "channels": [{"devices": [{"id": 0, "sector0": "0g"}]}]}]}})",
         "drovan.adapters[0].channels[0].devices[0].sector0: expected pairs of hexadecimal digits"},
        {R"({"drovan": {"adapters": [{"host": 3, "channels": [{"devices": [{"id": 6, "type": "enclosure",
             "safte": {"temperatures": [70, 512]}}]}]}]}})",
         "drovan.adapters[0].channels[0].devices[0].safte.temperatures[1]: value 512 outside "
         "0..255"},
        {R"({"drovan": {"adapters": [{"host": 3, "arrays": [{"raid": "single"}, {"raid": "raid5"}]}]}})",
         "drovan.adapters[0].arrays[1].raid: expected one of raid0, raid1, raid10, single, spare"},
        {R"({"drovan": {"adapters": [{"host": 3, "channels": [{"devices": [{"id": 0}]}],
             "arrays": [{"raid": "single", "members": [{"channel": 0, "id": 0, "state": "gone"}]}]}]}})",
         "drovan.adapters[0].arrays[0].members[0].state: expected one of ok, failed, missing, "
         "rebuilding"},
        {R"({"drovan": {"adapters": [{"host": 3, "arrays": [{"raid": "raid1", "task": {"kind": 256}}]}]}})",
         "drovan.adapters[0].arrays[0].task.kind: value 256 outside 0..255"},
        {R"({"drovan": {"adapters": [{"host": 3, "pci": 4}]}})",
         "drovan.adapters[0].pci: expected an object"},
        {R"({"drovan": {"adapters": [{"host": 3, "quick_init": "on"}]}})",
         "drovan.adapters[0].quick_init: expected true or false"},
        // A number no double holds, at its field; another family's stops nothing.
        {R"({"controllers": [{"host": 1e400}], "drovan": {"adapters": [{"host": 1e400}]}})",
         "drovan.adapters[0].host: value 1e400 outside"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh directory, so one refused scenario cannot affect the next.
        TempDir dir;
        { std::ofstream(dir.path() + "/scenario.json") << c.json; }
        try {
            // resetForTest must throw ScenarioError for every case; reaching the next line means
            // the scenario loaded, and the failure shows its text.
            uboemu::resetForTest(dir.path());
            ADD_FAILURE() << c.json;
        } catch (const emucommon::ScenarioError& e) {
            EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
        }
        // This mknod would change a loaded scenario. Its result is not checked here; what matters
        // is that the refused file is not rewritten.
        ubo::sys::os().mknod("/dev/ubo0", S_IFCHR | 0600, makedev(251, 0));
        // The file must still hold exactly the case's text.
        EXPECT_EQ(readHostFile(dir.path() + "/scenario.json"), c.json);
    }
}

// No adapter holds more than 255 logical drives (arrays and single drives)
// or 255 spares: a list of more is refused by its count, before any work
// grows with it (100,000 entries once took minutes to load).
TEST_F(SandboxTest, DrovanArraysNoAdapterHoldsAreRefusedByTheirCount) {
    // count copies of entry fill one adapter's arrays list; problem is the expected message, or
    // null when the list must load.
    struct Case {
        const char* entry;
        size_t count;
        const char* problem;  // none: it loads
    };
    // 255 single drives load and 256 are refused. 256 spares are refused on their own count, so
    // spares are counted apart from arrays and single drives.
    const Case cases[] = {
        {R"({"raid": "single"})", 255, nullptr},
        {R"({"raid": "single"})", 256,
         "drovan.adapters[0].arrays: 256 arrays and single drives; an adapter holds at most 255"},
        {R"({"raid": "spare"})", 256,
         "drovan.adapters[0].arrays: 256 spares; an adapter holds at most 255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::string list;
        // The first entry gets no comma, so a count of 3 gives three copies of the entry separated
        // by two commas.
        for (size_t i = 0; i < c.count; ++i) list += (i ? "," : "") + std::string(c.entry);
        TempDir dir;
        // Again a temporary stream, closed when the statement ends and so complete before the
        // reset.
        std::ofstream(dir.path() + "/scenario.json")
            << R"({"drovan": {"adapters": [{"host": 3, "arrays": [)" + list + "]}]}}";
        try {
            uboemu::resetForTest(dir.path());
            // A successful load is right only when the case has no problem.
            EXPECT_EQ(c.problem, nullptr);
        } catch (const emucommon::ScenarioError& e) {
            EXPECT_EQ(std::string(e.what()).substr(std::string(e.what()).find("drovan.")),
                      c.problem ? c.problem : "loads");
        }
    }
}

// How long this thread has run or stood ready to run, from the scheduler's
// own account. The rest of the time it passes asleep or blocked, which a
// busy machine does not lengthen.
std::chrono::nanoseconds ranOrReady() {
    // The first two numbers in schedstat are the thread's nanoseconds on a CPU and its nanoseconds
    // waiting on a run queue.
    std::ifstream in("/proc/thread-self/schedstat");
    // Starting at -1 lets the check below catch a read that got nothing.
    int64_t ran = -1, ready = -1;
    in >> ran >> ready;
    EXPECT_TRUE(in && ran >= 0 && ready >= 0) << "no scheduler statistics";
    // If the read fails, the sum is meaningless, but the EXPECT above has already failed the test.
    return std::chrono::nanoseconds(ran + ready);
}

// Host facts come from the scenario's host section, and sleeps move a virtual clock forward
// instead of waiting.
TEST_F(SandboxTest, HostFactsAndTheVirtualClock) {
    load(R"({"host": {"hostname": "ArrayHost", "uid": 500, "time": 1000000000}})");
    auto& os = ubo::sys::os();
    char name[64];
    ASSERT_EQ(os.gethostname(name, sizeof name), 0);
    EXPECT_STREQ(name, "ArrayHost");
    // A 5-byte buffer cannot hold "ArrayHost" and its terminator, which take 10 bytes, so the call
    // fails with -1.
    EXPECT_EQ(os.gethostname(name, 5), -1);
    // The one uid field sets both the real and the effective id.
    EXPECT_EQ(os.getuid(), 500u);
    EXPECT_EQ(os.geteuid(), 500u);

    ubo::sys::SystemTime t;
    os.systemTime(t);
    // The wall clock starts at the scenario's time.
    EXPECT_EQ(t.seconds, 1000000000);
    // Monotonic milliseconds are taken before the sleeps so they can be compared after them.
    uint64_t mono = os.monotonicMs();
    const auto start = std::chrono::steady_clock::now();
    // The thread's ran-or-ready time is sampled at the same moment as the steady clock.
    const std::chrono::nanoseconds ranBefore = ranOrReady();
    // 2400 sleeps of 50 ms make 120,000 ms of virtual time.
    for (int i = 0; i < 2400; ++i) os.sleepMs(50);  // a two-minute poll
    // Elapsed steady time minus the time spent running or waiting for a CPU leaves the time
    // actually asleep or blocked, which a loaded machine does not stretch.
    const auto asleep = std::chrono::steady_clock::now() - start - (ranOrReady() - ranBefore);
    // Real sleeps would add up to two minutes here; under one minute shows they did not wait.
    EXPECT_LT(asleep, std::chrono::minutes(1)) << "the two minutes were slept";
    os.systemTime(t);
    // 1,000,000,000 seconds plus the 120 seconds slept.
    EXPECT_EQ(t.seconds, 1000000120);
    // The monotonic clock must have moved at least the 120,000 ms slept.
    EXPECT_GE(os.monotonicMs() - mono, 120000u);
    // The emulator counts each sleep and their total: 2400 calls of 50 ms make 120,000 ms.
    EXPECT_EQ(uboemu::sleepCount(), 2400u);
    EXPECT_EQ(uboemu::sleptMilliseconds(), 120000u);
    // Every sync call is counted on its own, so these two calls give 2.
    os.sync();
    os.sync();
    EXPECT_EQ(uboemu::syncCount(), 2u);
}

}  // namespace
