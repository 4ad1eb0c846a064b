/*
 * Per-drive queries are tested against the fake firmware of UnitRig, which is filled with drive
 * statuses, unit trees built from node and disk entries, and raw parameter bytes or text. The
 * tests cover presence and drive lists, finding a drive's unit handle by walking the unit tree,
 * reading a status list in one go, and decoding drive values. They also cover the filters on ATA
 * and SCSI passthrough. Where a call is refused, the ioctl counter on rig.seam shows that nothing
 * reached the firmware.
 */
#include <gtest/gtest.h>

#include "tests/vk_cli/support/fake_firmware_units.h"
#include "vk_cli/access/api/drive_info.h"
#include "vk_cli/access/errors/error_record.h"

using namespace vk;
using vktest::disk;
using vktest::driveOn;
using vktest::lastText;
using vktest::node;
using vktest::unitPath;

namespace {

// Collects the port of each of the first l.count handles, in list order.
std::vector<int> ports(const ApiHandleList128& l) {
    std::vector<int> p;
    for (int i = 0; i < l.count; ++i) p.push_back(l.handles[i].port());
    return p;
}

struct Drives : ::testing::Test {
    vktest::UnitRig rig;
};

}  // namespace

// The third argument sets the status byte. Ports 0 and 5 have bit 7 set and are listed; port 1
// (0x7F) is not.
TEST_F(Drives, PresenceIsBitSevenOfTheStatus) {
    rig.fw.setDrive(0, 0xFF, 0xFF);
    rig.fw.setDrive(1, 0xFF, 0x7F);
    rig.fw.setDrive(5, 0xFF, 0x80);
    ApiHandleList128 list;
    ASSERT_EQ(0, api_get_drive_list(driveOn(0), &list));
    EXPECT_EQ((std::vector<int>{0, 5}), ports(list));

    ApiHandle unit = driveOn(9);
    // A drive that is not present fails the look-up with code 62, yet the output is still
    // overwritten with a unit handle whose bytes 0 and 1 are kHandleUnit and 0.
    EXPECT_EQ(-1, api_get_drive_unit(driveOn(1), &unit));
    EXPECT_EQ(62, err_get_api_code());
    ApiHandle none = ApiHandle::blank();
    none.b[0] = kHandleUnit, none.b[1] = 0;
    EXPECT_EQ(none, unit);  // written also on this failure
    // Port 0 reaches the same handle, whose unit number reads 0xFF.
    ASSERT_EQ(0, api_get_drive_unit(driveOn(0), &unit));
    EXPECT_EQ(none, unit);
    EXPECT_EQ(0xFF, unit.unitNumber());
}

// The expected handle path is the unit number followed by the position taken at each level below
// it. Port 7 is the second disk of the second subnode of unit 1, giving {1,1,1}. Port 8 is the
// first disk of unit 2, giving {2,0}.
TEST_F(Drives, DriveUnitDepthFollowsTheTree) {
    vktest::Entry alone = node(0, 11);
    alone.port = 0;
    rig.fw.setUnit(0, {alone});
    for (uint8_t p = 0; p < 4; ++p) rig.fw.setDrive(4 + p, 1);
    rig.fw.setUnit(1, {node(2, 0), node(2, 1), disk(4), disk(5), node(2, 1), disk(6), disk(7)});
    rig.fw.setDrive(0, 0);
    rig.fw.setDrive(8, 2);
    rig.fw.setUnit(2, {node(2, 1), disk(8), disk(9)});
    ApiHandle mirror = unitPath({2, 0});
    ApiHandle single = unitPath({0});
    // The single-drive unit needs byte 4 set to 0 explicitly to match what the look-up returns.
    single.b[4] = 0;
    ApiHandle deep = unitPath({1, 1, 1});
    struct Case {
        uint8_t port;
        ApiHandle unit;
    } cases[] = {{0, single}, {7, deep}, {8, mirror}};
    for (const Case& c : cases) {
        ApiHandle out;
        ASSERT_EQ(0, api_get_drive_unit(driveOn(c.port), &out)) << int(c.port);
        EXPECT_EQ(c.unit, out) << int(c.port);
    }
}

// Each case replaces unit 0 with a raw list. A repeated real port is listed once ({4,4} gives
// {4}), but repeated 0xFF entries are all kept. A path one level down keeps only the disks under
// that subnode.
TEST_F(Drives, UnitDriveLists) {
    struct Case {
        std::vector<vktest::Entry> list;
        ApiHandle unit;
        std::vector<int> ports;
    } cases[] = {
        {{node(2, 1), disk(4), disk(4)}, unitPath({0}), {4}},
        {{node(2, 1), disk(4), disk(0xFF)}, unitPath({0}), {4, 0xFF}},
        {{node(2, 1), disk(0xFF), disk(0xFF)}, unitPath({0}), {0xFF, 0xFF}},
        {{node(2, 32), node(2, 1), disk(0), disk(1), node(3, 5), disk(0), disk(1), disk(2)},
         unitPath({0}),
         {0, 1, 2}},
        {{node(2, 0), node(2, 1), disk(0), disk(1), node(2, 1), disk(2), disk(3)},
         unitPath({0, 0}),
         {0, 1}},
        {{node(2, 0), node(2, 1), disk(0), disk(1), node(2, 1), disk(2), disk(3)},
         unitPath({0, 1, 0}),
         {2}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> raw;
        for (const auto& e : c.list) {
            auto b = e.bytes();
            raw.insert(raw.end(), b.begin(), b.end());
        }
        rig.fw.setUnitRaw(0, raw, uint16_t(c.list.size()), 20);
        ApiHandleList128 list;
        ASSERT_EQ(0, api_get_unit_drive_list(c.unit, &list));
        EXPECT_EQ(c.ports, ports(list));
    }
    // The active drive count reflects the last list left in unit 0, the four-disk tree. It drops
    // to 0 once unit 0's status is 0 and the change is published.
    int32_t count = -1;
    ASSERT_EQ(0, api_get_controller_active_drive_count(driveOn(0), &count));
    EXPECT_EQ(4, count);  // the RAID-10 above, whole
    rig.fw.unitStatus[0] = 0;
    rig.fw.publish();
    ASSERT_EQ(0, api_get_controller_active_drive_count(driveOn(0), &count));
    EXPECT_EQ(0, count);
}

// The list holds ports 3, 0xFF and 3, but out is sized 2. That fails with code 122 before any
// ioctl.
TEST_F(Drives, StatusListReadsOnceAndChecksItsSize) {
    rig.fw.setDrive(3, 0xFF, 0xF5);
    ApiHandleList128 list;
    list.clear();
    int32_t n = 0;
    list.append(driveOn(3), n);
    list.append(driveOn(0xFF), n);
    list.append(driveOn(3), n);
    list.count = n;
    uint8_t out[3] = {9, 9, 9};
    rig.seam.ioctls = 0;
    EXPECT_EQ(-1, api_get_drive_status_list(list, out, 2));
    EXPECT_EQ(122, err_get_api_code());
    EXPECT_EQ(0, rig.seam.ioctls);
    EXPECT_EQ(-1, api_get_drive_status_list(list, nullptr, 3));
    // With room for three entries, port 0xFF yields 0 and both entries for port 3 yield 0xF5.
    // Parameter 2/3 is read only once for the whole list.
    ASSERT_EQ(0, api_get_drive_status_list(list, out, 3));
    EXPECT_EQ(0xF5, out[0]);
    EXPECT_EQ(0, out[1]);
    EXPECT_EQ(0xF5, out[2]);
    EXPECT_EQ(1, rig.fw.reads(2, 3));
}

// Values are little-endian. For example, bytes F6 FF form 0xFFF6, read as signed -10 degrees, and
// 10 27 form 0x2710, which is 10000 rpm. Model and firmware text lose leading and trailing spaces,
// tabs and newlines, while a 20-character serial fills its field whole.
TEST_F(Drives, PerDriveValues) {
    rig.fw.setDrive(2, 0xFF);
    rig.fw.setBytes(0x202, 22, {0xF6, 0xFF});
    rig.fw.setBytes(0x202, 33, {0x10, 0x27});
    rig.fw.setText(0x202, 3, "  Model X 2000 \n", 40);
    rig.fw.setText(0x202, 4, std::string(20, 'Z'), 20);
    rig.fw.setText(0x202, 14, "\tFW1.0  ", 8);
    rig.fw.setBytes(0x202, 2, {0x10, 0, 0, 0});
    rig.fw.setBytes(0x202, 23, {0x20, 0, 0, 0, 1, 0, 0, 0});
    int32_t temp = 0;
    ASSERT_EQ(0, api_get_drive_temperature(driveOn(2), &temp));
    EXPECT_EQ(-10, temp);
    uint32_t rpm;
    ASSERT_EQ(0, api_get_drive_spindle_speed(driveOn(2), &rpm));
    EXPECT_EQ(10000u, rpm);
    char model[64], serial[32], fw[32];
    ASSERT_EQ(0, api_get_drive_model(driveOn(2), model));
    EXPECT_STREQ("Model X 2000", model);
    ASSERT_EQ(0, api_get_drive_serial(driveOn(2), serial));
    EXPECT_EQ(std::string(20, 'Z'), serial);
    ASSERT_EQ(0, api_get_drive_firmware_version(driveOn(2), fw));
    EXPECT_STREQ("FW1.0", fw);

    // At SRL 32 the capacity comes from the 4-byte parameter 2, giving low 0x10 and high 0. At SRL
    // 33 it comes from the 8-byte parameter 23, giving low 0x20 and high 1.
    struct Srl {
        uint32_t srl, low, high;
    } srls[] = {{32, 0x10, 0}, {33, 0x20, 1}};
    for (const Srl& s : srls) {
        rig.fw.set32(0x402, 11, s.srl);
        uint32_t blocks[2] = {};
        ASSERT_EQ(0, api_get_drive_capacity(driveOn(2), blocks));
        EXPECT_EQ(s.low, blocks[0]) << s.srl;
        EXPECT_EQ(s.high, blocks[1]) << s.srl;
    }
    // A status read that fails is a failure, not a status: the byte is left alone.
    rig.fw.params.erase({2, 3});
    uint8_t status = 0x42;
    EXPECT_EQ(-1, api_get_drive_status(driveOn(2), &status));
    EXPECT_EQ(0x42, status);
}

// A port count of 0 still lists one port, and 200 is capped at 128. In every case the first handle
// is port 0.
TEST_F(Drives, PortListFollowsThePortCount) {
    struct Case {
        uint8_t count;
        size_t listed;
    } cases[] = {{4, 4}, {0, 1}, {1, 1}, {200, 128}};
    for (const Case& c : cases) {
        rig.fw.setBytes(0x403, 3, {c.count});
        ApiHandleList128 list;
        ASSERT_EQ(0, api_get_port_list(driveOn(0), &list));
        EXPECT_EQ(c.listed, size_t(list.count)) << int(c.count);
        EXPECT_EQ(0, list.handles[0].port());
    }
}

// Each accepted command maps to a parameter word; refused ones give -1. A refused 0xB0 (SMART)
// feature sets code 84, and any other refused command sets 83.
TEST_F(Drives, AtaCommandsAreFilteredByClass) {
    struct Case {
        uint8_t command;
        uint16_t features;
        int32_t word;
    } cases[] = {{0xEC, 0, 13}, {0xB0, 0xD0, 13}, {0xB0, 0xD6, 15}, {0xB0, 0xDA, 8}, {0x25, 0, 9},
                 {0xE8, 0, 15}, {0xB0, 0xD3, -1}, {0x30, 0, -1},    {0x92, 0, -1},   {0xCA, 0, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.word, ata_command_parameter_word(c.command, c.features)) << int(c.command);
        if (c.word < 0) {
            EXPECT_EQ(c.command == 0xB0 ? 84 : 83, err_get_api_code());
        }
    }
    // The SMART feature 0xD3, which the table refuses, must fail with its text and issue no ioctl.
    uint16_t f = 0xD3, sc = 1, lo = 0, mid = 0x4F, hi = 0xC2;
    uint8_t dev = 0, cmd = 0xB0, data[512];
    rig.seam.ioctls = 0;
    EXPECT_EQ(-1, api_send_ata_command(driveOn(2), 1, &f, &sc, &lo, &mid, &hi, &dev, &cmd, data,
                                       sizeof data));
    EXPECT_EQ("(0x0B:0x0054): ATA SMART feature is not supported", lastText());
    EXPECT_EQ(0, rig.seam.ioctls);
}

// 0xA3 with 0x2C is accepted because 0x2C & 0x1F is 0x0C, the accepted service action.
TEST_F(Drives, ScsiCommandsAreFilteredToReadsAndReports) {
    struct Case {
        uint8_t op, action;
        bool accepted;
    } cases[] = {{0x28, 0, true},    {0x2A, 0, false},    {0xA3, 0x0C, true}, {0xA3, 0x06, false},
                 {0x9E, 0x10, true}, {0x9E, 0x11, false}, {0xAB, 0x01, true}, {0x3B, 0, false},
                 {0xA3, 0x2C, true}};  // only the low five bits are the service action
    for (const Case& c : cases) {
        uint8_t cdb[16] = {c.op, c.action};
        EXPECT_EQ(c.accepted, scsi_command_accepted(cdb, sizeof cdb)) << int(c.op);
    }
    // A one-byte CDB for 0x9E has no service action byte and is refused.
    uint8_t one = 0x9E;
    EXPECT_FALSE(scsi_command_accepted(&one, 1));

    uint8_t write10[10] = {0x2A};
    uint8_t buf[512], status = 0, sense[18];
    EXPECT_EQ(-1, api_send_drive_scsi_command(driveOn(2), 0, 0x81, write10, 10, &status, sense, 18,
                                              buf, 512, 0));
    EXPECT_EQ("(0x0B:0x007B): SCSI command is not supported", lastText());
    // A null CDB fails with code 122.
    EXPECT_EQ(-1, api_send_drive_scsi_command(driveOn(2), 0, 0x80, nullptr, 10, &status, sense, 18,
                                              nullptr, 0, 0));
    EXPECT_EQ(122, err_get_api_code());
    // An accepted report goes out with 0xF1 at byte 128 of the command region, and the firmware
    // reply lands at the start of buf.
    uint8_t report[12] = {0xA3, 0x0C};
    rig.fw.reply = {1, 2, 3};
    ASSERT_EQ(0, api_send_drive_scsi_command(driveOn(2), 0, 0x81, report, 12, &status, sense, 18,
                                             buf, 512, 0));
    EXPECT_EQ(0xF1, rig.fw.lastRegion[128]);
    EXPECT_EQ(3, buf[2]);
}

// SMART and identify reads go out with the same passthrough layout and differ only in features,
// the mid and high registers and the command byte. The whole 512-byte reply is copied back, which
// checking its first and last bytes confirms.
TEST_F(Drives, SmartAndIdentifyPages) {
    struct Case {
        bool identify;
        uint8_t command, features, mid, high;
    } cases[] = {{false, 0xB0, 0xD0, 0x4F, 0xC2}, {true, 0xEC, 0, 0, 0}};
    for (const Case& c : cases) {
        rig.fw.reply.assign(512, 0);
        rig.fw.reply[0] = c.command;
        rig.fw.reply[511] = 0xA5;
        uint8_t page[512] = {};
        ASSERT_EQ(0, c.identify ? api_get_drive_identify_data(driveOn(6), page)
                                : api_get_drive_smart_data(driveOn(6), page));
        const auto& cmd = rig.fw.lastRegion;
        EXPECT_EQ(0xB1, cmd[128]);
        EXPECT_EQ(6, cmd[128 + 3]);
        EXPECT_EQ(1, cmd[128 + 5]);               // protocol 1, no time-out
        EXPECT_EQ(13u, vktest::rd16(&cmd[134]));  // PIO data in
        EXPECT_EQ(c.features, cmd[136]);
        EXPECT_EQ(1, cmd[138]);
        EXPECT_EQ(c.mid, cmd[142]);
        EXPECT_EQ(c.high, cmd[144]);
        EXPECT_EQ(c.command, cmd[147]);
        EXPECT_EQ(512u, rig.fw.lastLength);
        EXPECT_EQ(c.command, page[0]);
        EXPECT_EQ(0xA5, page[511]);
    }
}

// os_mgr_reinit re-reads the family after each change. Family 4 refuses the drive temperature and
// link speed reads with code 2, and family 6 with bus word 0 refuses the WWN read.
TEST_F(Drives, GettersOfNewerFamiliesRefuseFamilyFour) {
    rig.fw.set32(0x402, 14, 4);
    os_mgr_reinit();
    int32_t temp;
    uint8_t out[2];
    EXPECT_EQ(-1, api_get_drive_temperature(driveOn(2), &temp));
    EXPECT_EQ(2, err_get_api_code());
    EXPECT_EQ(-1, api_get_drive_link_speeds(driveOn(2), out));
    uint8_t wwn[8];
    rig.fw.set32(0x402, 14, 6);
    rig.fw.set32(0x403, 26, 0);
    os_mgr_reinit();
    EXPECT_EQ(-1, api_get_drive_wwn(driveOn(2), wwn));
    EXPECT_EQ(2, err_get_api_code());
}
