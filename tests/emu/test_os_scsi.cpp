// The kernel's SCSI device list and the files that change it: /proc/scsi/scsi
// on procfs hosts, host<N>/scan and <h:c:t:l>/delete in sysfs.
#include <fcntl.h>

#include <cerrno>

#include "emu_test_util.h"

using namespace emutest;

namespace {

// Each test loads its machine through host() first; the other helpers call the emulator's emuOpen,
// emuReadDir and emuWrite with paths inside that machine.
class OsScsi : public EmuTest {
  protected:
    // The style picks the kernel interface the tests expect (procfs, sysfs or none), and the
    // family 7 controller sits on host 2; devices is spliced in as raw JSON and must be an array
    // text.
    void host(const char* style, const char* devices = "[]") {
        load(std::string(R"({"host": {"style": ")") + style + R"(", "scsi_devices": )" + devices +
             R"(, "scsi_hosts": [{"host": 0, "stats": "ahci\n"}]},
              "controllers": [{"host": 2, "family": 7}]})");
    }
    // A refused open comes back as the text "open: <errno>", so a test compares a failure the same
    // way as file contents.
    std::string read(const std::string& path) {
        vkemu::OpenResult r;
        if (vkemu::emuOpen(path, O_RDONLY, r) != 0) return "open: " + std::to_string(errno);
        return r.text;
    }
    std::vector<std::string> list(const std::string& path) {
        std::vector<std::string> names;
        EXPECT_EQ(vkemu::emuReadDir(path, names), 0) << path;
        return names;
    }
    // Opens for writing and writes once, as the kernel interfaces are used: 0 or errno.
    int write(const std::string& path, const std::string& text) {
        vkemu::OpenResult r;
        if (vkemu::emuOpen(path, O_WRONLY, r) != 0) return errno;
        // A write that takes fewer bytes than given also counts as a failure and returns errno.
        if (vkemu::emuWrite(path, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            return errno;
        return 0;
    }
};

TEST_F(OsScsi, ProcScsiListsAndTakesAddAndRemove) {
    // Given out of order; the listing is ordered by address, scsi0 first, and the model number
    // counts up in listing order.
    host("procfs", R"(["2:0:1:0", "0:0:0:0"])");
    EXPECT_EQ(read("/proc/scsi/scsi"),
              "Attached devices:\n"
              "Host: scsi0 Channel: 00 Id: 00 Lun: 00\n"
              "  Vendor: VK       Model: Logical Disk 0  Rev: 1.00\n"
              "  Type:   Direct-Access                    ANSI  SCSI revision: 05\n"
              "Host: scsi2 Channel: 00 Id: 01 Lun: 00\n"
              "  Vendor: VK       Model: Logical Disk 1  Rev: 1.00\n"
              "  Type:   Direct-Access                    ANSI  SCSI revision: 05\n");
    // Rows run in order on one machine: the second removal of 2 0 1 0 finds nothing and gets
    // ENXIO, and the repeated add of 2 0 5 1 leaves one entry.
    struct Case {
        const char* text;
        int err;
    } cases[] = {
        {"scsi add-single-device 2 0 5 0", 0},       {"scsi add-single-device 2 0 5 1", 0},
        {"scsi add-single-device 2 0 5 1", 0},  // already there: no change
        {"scsi remove-single-device 2 0 1 0", 0},    {"scsi remove-single-device 2 0 1 0", ENXIO},
        {"scsi add-single-device 7 0 5 0", ENXIO},  // no such host
        {"scsi add-single-device 2 0 5", EINVAL},    {"scsi add-single-device 2 0 5 x", EINVAL},
        {"scsi frob-single-device 2 0 5 0", EINVAL},
    };
    for (const Case& c : cases) EXPECT_EQ(write("/proc/scsi/scsi", c.text), c.err) << c.text;
    // Reloading shows what the writes left in the scenario file: 2:0:1:0 gone, each add kept once,
    // nothing for host 7.
    vkemu::resetForTest(root.path());
    EXPECT_EQ(scenario()["host"]["scsi_devices"],
              (nlohmann::json{"0:0:0:0", "2:0:5:0", "2:0:5:1"}));
    std::string listing = read("/proc/scsi/scsi");
    EXPECT_NE(listing.find("Host: scsi2 Channel: 00 Id: 05 Lun: 01\n"), std::string::npos);
    EXPECT_EQ(listing.find("Id: 01"), std::string::npos);
}

TEST_F(OsScsi, SysfsScanAddsAndDeleteRemoves) {
    host("sysfs");
    EXPECT_EQ(write("/proc/scsi/scsi", "scsi add-single-device 2 0 5 0"), ENOENT);
    EXPECT_EQ(list("/sys/class/scsi_host/host2"), (std::vector<std::string>{"scan", "stats"}));
    // scan only takes writes; opening it to read fails with EACCES.
    EXPECT_EQ(read("/sys/class/scsi_host/host2/scan"), "open: " + std::to_string(EACCES));
    // Each text is channel, id and lun on the path's host, so these add 2:0:5:0 through 2:0:5:2.
    for (const char* t : {"0 5 0", "0 5 1", "0 5 2"})
        EXPECT_EQ(write("/sys/class/scsi_host/host2/scan", t), 0) << t;
    // The machine began with no devices, so 0:0:0:0 in the listing below comes from this write.
    EXPECT_EQ(write("/sys/class/scsi_host/host0/scan", "0 0 0"), 0);  // another driver's host
    EXPECT_EQ(write("/sys/class/scsi_host/host2/scan", "0 5"), EINVAL);
    EXPECT_EQ(write("/sys/class/scsi_host/host9/scan", "0 5 0"), ENOENT);
    EXPECT_EQ(list("/sys/bus/scsi/devices"),
              (std::vector<std::string>{"0:0:0:0", "2:0:5:0", "2:0:5:1", "2:0:5:2"}));
    EXPECT_EQ(list("/sys/bus/scsi/devices/2:0:5:1"), std::vector<std::string>{"delete"});

    // Only "1" deletes; a second delete finds the directory gone with the device.
    EXPECT_EQ(write("/sys/bus/scsi/devices/2:0:5:1/delete", "0"), EINVAL);
    EXPECT_EQ(write("/sys/bus/scsi/devices/2:0:5:1/delete", "1"), 0);
    EXPECT_EQ(write("/sys/bus/scsi/devices/2:0:5:1/delete", "1"), ENOENT);  // gone with it
    vkemu::resetForTest(root.path());
    EXPECT_EQ(list("/sys/bus/scsi/devices"),
              (std::vector<std::string>{"0:0:0:0", "2:0:5:0", "2:0:5:2"}));
}

TEST_F(OsScsi, OnlyTheKernelInterfacesTakeWrites) {
    host("procfs");
    EXPECT_EQ(write("/proc/devices", "x"), EACCES);
    EXPECT_EQ(write("/sys/class/scsi_host/host2/stats", "x"), EACCES);
    // With style none neither interface exists, so both paths give ENOENT.
    host("none");
    EXPECT_EQ(write("/sys/class/scsi_host/host2/scan", "0 5 0"), ENOENT);
    EXPECT_EQ(write("/proc/scsi/scsi", "scsi add-single-device 2 0 5 0"), ENOENT);
    EXPECT_THROW(load(R"({"host": {"scsi_devices": ["2:0:5"]}})"), vkemu::ScenarioError);
}

}  // namespace
