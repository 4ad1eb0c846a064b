/*
 * Tests the phy and port calls: listing and counting a controller's phys, mapping a drive's port
 * to its phy and back, the per-family getters and link control. The fixture installs six slots
 * with different families. Each controller gets an SRL of 36, four phys and identical per-phy
 * values at 0x80 to 0x83, where 0x80 plus n belongs to phy n. Slot 2, reached through f, also gets
 * a drive map and a phy for each mapped port. Code 45 is recorded first so that a refusal that
 * leaves it in place shows.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/vk_cli/support/fake_firmware_ctl.h"
#include "vk_cli/access/api/phys.h"
#include "vk_cli/access/errors/error_record.h"

using namespace vk;
using vktest::FakeFirmwareCtl;
using vktest::FakeSeam;

namespace {

// Slots: 0 family 4, 1 family 6, 2 family 8, 3 Tarsis, 4 family 7, 5 family 9.
struct Phys : ::testing::Test {
    FakeSeam seam;
    FakeFirmwareCtl fw;
    vktest::FakeController& f = fw.ctl[2];
    void SetUp() override {
        fw.install(seam, {{0, 4}, {1, 6}, {2, 8}, {3, 3}, {4, 7}, {5, 9}});
        for (auto& c : fw.ctl) {
            // The SRL read that Family7NeedsSrlAbove35 checks. 36 passes and 35 is refused.
            c.set32(0x402, 11, 36);
            // The phy count, 4 by default. It is also the bound beyond which a phy index is
            // refused.
            c.set8(1, 2, 4);
            c.set8(0x403, 3, 8);
            for (unsigned p = 0x80; p < 0x84; ++p) {
                c.set8(p, 2, 3);
                c.set8(p, 3, 2);
                c.set8(p, 4, 0);
                c.set8(p, 5, 1);
                // The last address byte is the phy's parameter number, so phy 1 reports 0x81.
                c.setBytes(p, 6, {0x50, 0x06, 0x05, 0xB0, 0, 0, 0x72, uint8_t(p)});
            }
        }
        // Drives: port 0 on phy 2 directly, port 1 behind an enclosure on phy 3,
        // port 4 on phy 3 directly.
        std::vector<uint8_t> map(128, 0);
        // 0xFF marks ports 0, 1 and 4 as holding a drive. Port 2 stays empty and is refused with
        // 101.
        map[0] = map[1] = map[4] = 0xFF;
        f.setBytes(2, 3, map);
        // For port n, parameter 0x200 plus n has field 30, which is 0xFF for a direct drive and 0
        // behind an enclosure, and field 32, which is the phy.
        f.set8(0x200, 30, 0xFF), f.set8(0x200, 32, 2);
        f.set8(0x201, 30, 0), f.set8(0x201, 32, 3);
        f.set8(0x204, 30, 0xFF), f.set8(0x204, 32, 3);
        err_api(45);
    }
    static ApiHandle ctl(int slot) { return FakeFirmwareCtl::handle(slot); }
    static ApiHandle phy(int slot, uint8_t n) {
        ApiHandle h;
        api_make_phy_handle(uint8_t(slot), n, &h);
        return h;
    }
    static ApiHandle port(int slot, uint8_t n) {
        ApiHandle h;
        api_make_port_handle(uint8_t(slot), n, &h);
        return h;
    }
    int32_t apiCode() { return err_record().api_code; }
};

}  // namespace

// The count is read once for each of 128 indexes. A count of 0 still lists one phy, 200 is capped
// at 128, and the first unused entry has b[0] set to 0xFF.
TEST_F(Phys, PhyListReadsTheCountForEveryIndex) {
    struct Case {
        uint8_t count;
        int32_t listed;
    } cases[] = {{4, 4}, {0, 1}, {1, 1}, {200, 128}};
    for (const Case& c : cases) {
        f.set8(1, 2, c.count);
        f.reads.clear();
        ApiHandleList128 list;
        ASSERT_EQ(0, api_get_controller_phy_list(ctl(2), &list));
        EXPECT_EQ(c.listed, list.count) << int(c.count);
        for (int32_t i = 0; i < list.count; ++i) {
            EXPECT_EQ(kHandlePhy, list.handles[i].b[0]);
            EXPECT_EQ(2, list.handles[i].b[1]);
            EXPECT_EQ(i, list.handles[i].b[2]);
            EXPECT_EQ(0xFF, list.handles[i].b[3]);
        }
        if (c.listed < 128) {
            EXPECT_EQ(0xFF, list.handles[c.listed].b[0]);
        }
        EXPECT_EQ(128u, f.reads.size());
    }
    // A count that cannot be read fails the list: no phy is left out for it.
    f.fail(1, 2, 0x010C);
    ApiHandleList128 list;
    EXPECT_EQ(-1, api_get_controller_phy_list(ctl(2), &list));
}

TEST_F(Phys, PortToPhyOnFamily8) {
    ApiHandle h;
    ASSERT_EQ(0, api_get_port_phy(port(2, 0), &h)) << err_record().text;
    EXPECT_EQ(phy(2, 2), h);
    struct Case {
        uint8_t port;
        int32_t api;
    } cases[] = {{8, 11}, {0xFF, 11}, {2, 101}};
    for (const Case& c : cases) {
        ApiHandle p = port(2, 0);
        p.b[2] = c.port;
        EXPECT_EQ(-1, api_get_port_phy(p, &h)) << int(c.port);
        EXPECT_EQ(c.api, apiCode()) << int(c.port);
    }
    // A drive whose phy reads 0xFF has no phy and gives 101.
    f.set8(0x200, 32, 0xFF);
    EXPECT_EQ(-1, api_get_port_phy(port(2, 0), &h));
    EXPECT_EQ(101, apiCode());
}

// Phy 1 has no drive, gives 101 and blanks the output handle. Phy 4 is beyond the count of 4 and
// gives 120.
TEST_F(Phys, PhyToPortSkipsDrivesBehindAnEnclosure) {
    ApiHandle h;
    ASSERT_EQ(0, api_get_phy_port(phy(2, 2), &h));
    EXPECT_EQ(port(2, 0), h);
    // Port 1 matches phy 3 too, but sits behind an enclosure.
    ASSERT_EQ(0, api_get_phy_port(phy(2, 3), &h));
    EXPECT_EQ(port(2, 4), h);
    EXPECT_EQ(-1, api_get_phy_port(phy(2, 1), &h));
    EXPECT_EQ(101, apiCode());
    EXPECT_EQ(ApiHandle::blank(), h);
    EXPECT_EQ(-1, api_get_phy_port(phy(2, 4), &h));
    EXPECT_EQ(120, apiCode());
}

// On family 7, port and phy numbers map to each other unchanged (port 6 to phy 6) once the SRL
// passes. At SRL 35, each of the six calls fails with code 2.
TEST_F(Phys, Family7NeedsSrlAbove35) {
    ApiHandle h;
    ASSERT_EQ(0, api_get_port_phy(port(4, 6), &h));
    EXPECT_EQ(phy(4, 6), h);
    ASSERT_EQ(0, api_get_phy_port(phy(4, 6), &h));
    EXPECT_EQ(port(4, 6), h);
    // No controller access beyond the SRL read.
    auto& c = fw.ctl[4];
    c.reads.clear();
    ASSERT_EQ(0, api_get_port_phy(port(4, 1), &h));
    EXPECT_EQ((std::vector<vktest::ParamKey>{{0x402, 11}}), c.reads);

    c.set32(0x402, 11, 35);
    std::vector<std::pair<const char*, std::function<int32_t()>>> calls = {
        {"count",
         [&] {
             int32_t n;
             return api_get_controller_phy_count(ctl(4), &n);
         }},
        {"list",
         [&] {
             ApiHandleList128 l;
             return api_get_controller_phy_list(ctl(4), &l);
         }},
        {"port phy", [&] { return api_get_port_phy(port(4, 1), &h); }},
        {"phy port", [&] { return api_get_phy_port(phy(4, 1), &h); }},
        {"speeds",
         [&] {
             uint8_t v;
             return api_get_phy_link_speed_supported(phy(4, 1), &v);
         }},
        {"control", [&] { return api_set_phy_link_control(phy(4, 1), 1); }},
    };
    for (const auto& [what, call] : calls) {
        err_api(45);
        EXPECT_EQ(-1, call()) << what;
        EXPECT_EQ(2, apiCode()) << what;
    }
    // An SRL that cannot be read fails with that read's error.
    c.fail(0x402, 11, 0x010C);
    EXPECT_EQ(-1, api_get_port_phy(port(4, 1), &h));
    // The failed read's controller code, 0x10C, reaches the record.
    EXPECT_EQ(0x10C, err_record().controller_code);
}

// Family 8 passes all three getters. Family 7 passes every getter except the SAS address, and
// family 6 passes only the device type. Families 4 and 3 pass none. Family 9 fails the SAS address
// and leaves code 45 in place.
TEST_F(Phys, FamiliesOfThePhyGetters) {
    struct Case {
        int slot;
        int32_t sas, type, speed;
        int32_t api;
    } cases[] = {
        {2, 0, 0, 0, 0},    {4, -1, 0, 0, 2},   {1, -1, 0, -1, 2},
        {0, -1, -1, -1, 2}, {3, -1, -1, -1, 2}, {5, -1, -1, -1, 45},
    };
    for (const Case& c : cases) {
        uint8_t addr[8], v;
        err_api(45);
        EXPECT_EQ(c.sas, api_get_phy_sas_address(phy(c.slot, 1), addr)) << c.slot;
        if (c.sas) {
            EXPECT_EQ(c.api, apiCode()) << c.slot;
        }
        EXPECT_EQ(c.type, api_get_phy_device_type(phy(c.slot, 1), &v)) << c.slot;
        EXPECT_EQ(c.speed, api_get_phy_link_speed_enabled(phy(c.slot, 1), &v)) << c.slot;
    }
    uint8_t addr[8];
    ASSERT_EQ(0, api_get_phy_sas_address(phy(2, 1), addr));
    EXPECT_EQ(0x81, addr[7]);
}

// Unit, drive and controller handles each get code 120 from all three calls.
TEST_F(Phys, PhyFunctionsCheckTheHandleKindFirst) {
    ApiHandle unit, drive;
    api_make_unit_handle(2, 0xFF, 0, 0xFF, 0xFF, &unit);
    api_make_drive_handle(9, 1, &drive);
    for (ApiHandle h : {unit, drive, ctl(2)}) {
        uint8_t v;
        ApiHandle out;
        EXPECT_EQ(-1, api_get_phy_port(h, &out));
        EXPECT_EQ(120, apiCode());
        EXPECT_EQ(-1, api_get_phy_link_control(h, &v));
        EXPECT_EQ(120, apiCode());
        EXPECT_EQ(-1, api_set_phy_link_control(h, 1));
        EXPECT_EQ(120, apiCode());
    }
}

TEST_F(Phys, LinkControlIsTheLowByte) {
    // Only the low byte of 0x102 is stored, so phy 3's field at 0x83, 4 holds 2, and 2 is read
    // back.
    ASSERT_EQ(0, api_set_phy_link_control(phy(2, 3), 0x102));
    EXPECT_EQ(2u, f.value(0x83, 4));
    uint8_t v = 9;
    ASSERT_EQ(0, api_get_phy_link_control(phy(2, 3), &v));
    EXPECT_EQ(2, v);
    int32_t n = 0;
    ASSERT_EQ(0, api_get_controller_phy_count(ctl(2), &n));
    EXPECT_EQ(4, n);
}
