/*
 * Tests how os_notify_unit_change tells the kernel that a unit was added or removed, through the
 * sysfs scan and delete files or through /proc/scsi/scsi, along with the /proc/scsi/scsi device
 * lookup and the local-time conversions. Each test runs against a FakeSeam that serves files from
 * its files map and records each write in written, and a FakeFirmwareCtl that answers parameter
 * reads for controller slots, each installed with a family. The fixture sets API code 45 before
 * each test. A success must leave that code in place, and a failure replaces it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vk_cli/support/fake_firmware_ctl.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/os_awareness.h"

using namespace vk;
using vktest::FakeFirmwareCtl;
using vktest::FakeSeam;

namespace {

constexpr const char* kProcScsi = "/proc/scsi/scsi";
constexpr const char* kScan2 = "/sys/class/scsi_host/host2/scan";

struct OsAwareness : ::testing::Test {
    FakeSeam seam;
    FakeFirmwareCtl fw;
    ApiHandle unit5;
    void SetUp() override {
        // Slot 2 is family 8, slot 3 family 3 and slot 5 family 9. VolumeCountByFamily depends on
        // these pairings.
        fw.install(seam, {{2, 8}, {3, 3}, {5, 9}});
        // Target 5 on controller 2: it appears as the middle field of each scan line, as in "0 5
        // 0", and as "2:0:5:n" in the delete paths.
        api_make_unit_handle(2, 0xFF, 5, 0xFF, 0xFF, &unit5);
        err_api(45);  // a known record that success must leave alone
    }
    // Keeps the writes in the order they reached path, so a test checks both the lines and their
    // sequence.
    std::vector<std::string> writesTo(const std::string& path) {
        std::vector<std::string> out;
        for (auto& [p, text] : seam.written)
            if (p == path) out.push_back(text);
        return out;
    }
    int32_t apiCode() { return err_record().api_code; }
};

// Lists host 2, target 5, to match unit5, once per lun. For example, {0} yields a single "Lun: 00"
// entry.
std::string scsiList(std::initializer_list<int> luns) {
    std::string s = "Attached devices:\n";
    for (int lun : luns)
        s += "Host: scsi2 Channel: 00 Id: 05 Lun: 0" + std::to_string(lun) +
             "\n  Vendor: Varnok   Model: Unit\n";
    return s;
}

}  // namespace

TEST_F(OsAwareness, SysfsAddWritesOneScanLinePerVolume) {
    // A value of 3 here gives three scan lines, luns 0 to 2.
    fw.ctl[2].set8(0x305, 16, 3);
    seam.files[kScan2] = "";
    ASSERT_EQ(0, os_notify_unit_change(FakeFirmwareCtl::handle(2), unit5, 1));
    EXPECT_EQ((std::vector<std::string>{"0 5 0", "0 5 1", "0 5 2"}), writesTo(kScan2));
    EXPECT_EQ(45, apiCode());
}

TEST_F(OsAwareness, SysfsRemoveWritesEachDeleteFile) {
    fw.ctl[2].set8(0x305, 16, 2);
    seam.files[kScan2] = "";
    seam.files["/sys/bus/scsi/devices/2:0:5:0/delete"] = "";
    seam.files["/sys/bus/scsi/devices/2:0:5:1/delete"] = "";
    ASSERT_EQ(0, os_notify_unit_change(FakeFirmwareCtl::handle(2), unit5, 0));
    EXPECT_EQ(std::vector<std::string>{"1"}, writesTo("/sys/bus/scsi/devices/2:0:5:0/delete"));
    EXPECT_EQ(std::vector<std::string>{"1"}, writesTo("/sys/bus/scsi/devices/2:0:5:1/delete"));
    EXPECT_TRUE(writesTo(kScan2).empty());

    // A volume without its delete file cannot be removed.
    seam.files.erase("/sys/bus/scsi/devices/2:0:5:1/delete");
    // Removal now fails at lun 1 with code 69, although lun 0's delete file is still present.
    EXPECT_EQ(-1, os_notify_unit_change(FakeFirmwareCtl::handle(2), unit5, 0));
    EXPECT_EQ(69, apiCode());
}

// Adding stops at the first lun already listed, so {1, 3, {0}} writes nothing. Removing stops at
// the first lun not listed, so {0, 2, {0}} removes lun 0 only.
TEST_F(OsAwareness, ProcfsAddAndRemoveStopAtTheFirstVolumeInTheWantedState) {
    struct Case {
        uint8_t action;
        uint8_t volumes;
        std::initializer_list<int> listed;
        std::vector<std::string> lines;
    } cases[] = {
        {1, 1, {}, {"scsi add-single-device 2 0 5 0"}},
        {1, 2, {}, {"scsi add-single-device 2 0 5 0", "scsi add-single-device 2 0 5 1"}},
        {1, 3, {0}, {}},
        {0, 2, {0}, {"scsi remove-single-device 2 0 5 0"}},
        {0, 2, {}, {}},
    };
    for (const Case& c : cases) {
        fw.ctl[2].set8(0x305, 16, c.volumes);
        seam.files[kProcScsi] = scsiList(c.listed);
        // Cleared so that each case sees only its own writes.
        seam.written.clear();
        EXPECT_EQ(0, os_notify_unit_change(FakeFirmwareCtl::handle(2), unit5, c.action));
        EXPECT_EQ(c.lines, writesTo(kProcScsi)) << int(c.action) << " " << int(c.volumes);
    }
}

// Slot 2 has no volume count set in this test and still gets one scan line.
TEST_F(OsAwareness, VolumeCountByFamily) {
    // Tarsis units have one volume; an unreadable count counts as one.
    seam.files["/sys/class/scsi_host/host3/scan"] = "";
    ApiHandle tarsisUnit;
    api_make_unit_handle(3, 0xFF, 5, 0xFF, 0xFF, &tarsisUnit);
    ASSERT_EQ(0, os_notify_unit_change(FakeFirmwareCtl::handle(3), tarsisUnit, 1));
    EXPECT_EQ(std::vector<std::string>{"0 5 0"}, writesTo("/sys/class/scsi_host/host3/scan"));

    seam.files[kScan2] = "";
    ASSERT_EQ(0, os_notify_unit_change(FakeFirmwareCtl::handle(2), unit5, 1));
    EXPECT_EQ(std::vector<std::string>{"0 5 0"}, writesTo(kScan2));

    // Family 9 has no OS devices of its own: -1, record untouched, nothing written.
    seam.written.clear();
    err_api(45);
    seam.files["/sys/class/scsi_host/host5/scan"] = "";
    ApiHandle unit9;
    api_make_unit_handle(5, 0xFF, 5, 0xFF, 0xFF, &unit9);
    EXPECT_EQ(-1, os_notify_unit_change(FakeFirmwareCtl::handle(5), unit9, 1));
    EXPECT_EQ(45, apiCode());
    EXPECT_TRUE(seam.written.empty());
}

// Each of the three failures gives code 21.
TEST_F(OsAwareness, FailuresToReachTheScsiLayer) {
    fw.ctl[2].set8(0x305, 16, 1);
    // Neither interface present.
    EXPECT_EQ(-1, os_notify_unit_change(FakeFirmwareCtl::handle(2), unit5, 1));
    EXPECT_EQ(21, apiCode());
    // An unknown action.
    seam.files[kScan2] = "";
    EXPECT_EQ(-1, os_notify_unit_change(FakeFirmwareCtl::handle(2), unit5, 2));
    EXPECT_EQ(21, apiCode());
    // A device line that does not parse.
    seam.files[kProcScsi] = "Host: scsi2 Channel: xx Id: 05 Lun: 00\n";
    EXPECT_EQ(-1, os_notify_unit_change(FakeFirmwareCtl::handle(2), unit5, 1));
    EXPECT_EQ(21, apiCode());
}

// Only host, target and lun are compared. Channel 03 is never matched against anything, and the
// Type line is skipped. exists starts at 9 so that a value left unwritten would show.
TEST(ScsiDeviceLookup, ChannelIsNotComparedAndOtherLinesAreIgnored) {
    FakeSeam seam;
    seam.files[kProcScsi] =
        "Attached devices:\nHost: scsi1 Channel: 03 Id: 04 Lun: 02\n  Type:   Direct-Access\n";
    struct Case {
        uint8_t host, target, lun, exists;
    } cases[] = {{1, 4, 2, 1}, {1, 4, 1, 0}, {2, 4, 2, 0}, {1, 3, 2, 0}};
    for (const Case& c : cases) {
        uint8_t exists = 9;
        ASSERT_EQ(0, os_mgr_find_scsi_device(&os_mgr(), c.host, c.target, c.lun, &exists));
        EXPECT_EQ(c.exists, exists) << int(c.host) << int(c.target) << int(c.lun);
    }
}

// A week holds 10080 minutes. With a gmtoff of 7200 s, which is 120 minutes, converting 30 from
// local gives -90, and that wraps to 9990. With 3600, converting 10079 to local gives 10139, and
// that wraps to 59.
TEST(TimeConversion, WeekMinutesWrapAtTheWeekEnds) {
    FakeSeam seam;
    struct Case {
        long gmtoff;
        bool toLocal;
        int32_t minute, expected;
    } cases[] = {
        {7200, false, 30, 9990},   {7200, true, 30, 150},   {3600, true, 10079, 59},
        {3600, false, 60, 0},      {3600, true, 0, 60},     {-3600, true, 0, 10020},
        {-3600, false, 10079, 59}, {0, true, 10079, 10079},
    };
    for (const Case& c : cases) {
        seam.gmtoff = c.gmtoff;
        int32_t got =
            c.toLocal ? os_week_minutes_to_local(c.minute) : os_week_minutes_from_local(c.minute);
        EXPECT_EQ(c.expected, got) << c.gmtoff << (c.toLocal ? " to " : " from ") << c.minute;
    }
}

// Whole seconds take the offset unchanged: 1000000000 plus 7200 gives 1000007200.
TEST(TimeConversion, SecondsGetTheLocalOffset) {
    FakeSeam seam;
    seam.gmtoff = -18000;
    EXPECT_EQ(-18000, os_time_to_local(0));
    seam.gmtoff = 7200;
    EXPECT_EQ(1000007200, os_time_to_local(1000000000));
}
