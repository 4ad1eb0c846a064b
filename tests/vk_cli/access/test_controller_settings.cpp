/*
 * Tests the controller settings setters and getters against one fake controller per family slot.
 * SetUp gives every fake rebuild and verify rate bytes of 120 (parameters 5 and 6 of table
 * 0x840C), zero mode bytes at 13 and 14, an SRL of 37 at parameter 11 of table 0x402 and the byte
 * 4 at parameter 3 of table 0x403, then seeds API code 45. Tests change these values per slot and
 * inspect the fake's writes, writesTo counts, stored values and commands, together with the error
 * record's text, API code, controller code and flags.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "tests/vk_cli/support/fake_firmware_ctl.h"
#include "vk_cli/access/api/controller_settings.h"
#include "vk_cli/access/errors/error_record.h"

using namespace vk;
using vktest::FakeFirmwareCtl;
using vktest::FakeSeam;

namespace {

// Slots: 0 family 4, 1 family 6, 2 family 8, 3 Tarsis, 4 family 7, 5 family 9.
struct ControllerSettings : ::testing::Test {
    FakeSeam seam;
    FakeFirmwareCtl fw;
    void SetUp() override {
        fw.install(seam, {{0, 4}, {1, 6}, {2, 8}, {3, 3}, {4, 7}, {5, 9}});
        // Every fake gets the same defaults, so a test only needs to change what it is checking.
        for (auto& c : fw.ctl) {
            c.set8(0x840C, 5, 120);
            c.set8(0x840C, 6, 120);
            c.set8(0x840C, 13, 0);
            c.set8(0x840C, 14, 0);
            // An SRL of 37 is above the threshold of 36 that the low latency and task mode tests
            // rely on.
            c.set32(0x402, 11, 37);
            c.set8(0x403, 3, 4);
        }
        err_api(45);
    }
    static ApiHandle ctl(int slot) { return FakeFirmwareCtl::handle(slot); }
    int32_t apiCode() { return err_record().api_code; }
    std::string text() { return err_record().text; }
};

}  // namespace

TEST_F(ControllerSettings, TaskRatesOutsideOneToFiveAreRefused) {
    // 0 and 6 lie just outside 1 to 5, and -1 is a negative value.
    for (int32_t rate : {0, 6, -1}) {
        EXPECT_EQ(-1, api_set_controller_rebuild_rate(ctl(0), &rate)) << rate;
        EXPECT_EQ("(0x0B:0x002D): Invalid task rate", text());
        EXPECT_EQ(-1, api_set_controller_verify_rate(ctl(0), &rate)) << rate;
    }
    // A refused rate never reaches the controller.
    EXPECT_TRUE(fw.ctl[0].writes.empty());
}

TEST_F(ControllerSettings, TaskRateBytes) {
    struct Case {
        int32_t rate;
        uint8_t byte;
    } cases[] = {{1, 220}, {2, 170}, {3, 120}, {4, 70}, {5, 20}};
    // A rate is stored as 270 - 50 * rate; for example rate 3 gives 270 - 150 = 120, and rate 5
    // gives 20.
    for (const Case& c : cases) {
        ASSERT_EQ(0, api_set_controller_rebuild_rate(ctl(0), &c.rate)) << text();
        EXPECT_EQ(c.byte, fw.ctl[0].value(0x840C, 5)) << c.rate;
        ASSERT_EQ(0, api_set_controller_verify_rate(ctl(0), &c.rate));
        EXPECT_EQ(c.byte, fw.ctl[0].value(0x840C, 6)) << c.rate;
    }
    struct Read {
        uint8_t byte;
        int32_t rate;
    } reads[] = {{220, 1}, {170, 2}, {20, 5}, {0, 5}, {255, 0}};
    // Reading maps 220 to 1 and 20 to 5, and also maps 0 to 5 and 255 to 0.
    for (const Read& r : reads) {
        fw.ctl[0].set8(0x840C, 5, r.byte);
        fw.ctl[0].set8(0x840C, 6, r.byte);
        int32_t rate = -9;
        ASSERT_EQ(0, api_get_controller_rebuild_rate(ctl(0), &rate));
        EXPECT_EQ(r.rate, rate) << int(r.byte);
        ASSERT_EQ(0, api_get_controller_verify_rate(ctl(0), &rate));
        EXPECT_EQ(r.rate, rate) << int(r.byte);
    }
}

TEST_F(ControllerSettings, LowLatencyModeFollowsTheRate) {
    struct Case {
        uint32_t srl;
        uint8_t modeBefore;
        int32_t rate;
        uint8_t modeAfter;
        size_t modeWrites;
    } cases[] = {
        {37, 1, 1, 2, 1}, {37, 2, 3, 1, 1}, {37, 2, 1, 2, 0}, {37, 0, 1, 0, 0}, {36, 1, 1, 1, 0},
    };
    // All cases run on family 8 (slot 2). With SRL 37, mode 1 and rate 1 rewrite the mode to 2,
    // mode 2 and rate 3 rewrite it to 1, mode 2 and rate 1 need no write, and mode 0 stays 0. With
    // SRL 36 the mode is left alone.
    for (const Case& c : cases) {
        auto& f = fw.ctl[2];
        f.set32(0x402, 11, c.srl);
        f.set8(0x840C, 13, c.modeBefore);
        // Clearing the writes makes writesTo count only the writes of this call.
        f.writes.clear();
        ASSERT_EQ(0, api_set_controller_rebuild_rate(ctl(2), &c.rate));
        EXPECT_EQ(c.modeAfter, f.value(0x840C, 13)) << c.srl << " " << int(c.modeBefore);
        EXPECT_EQ(c.modeWrites, f.writesTo(0x840C, 13));
    }
    // The verify pair uses its own rate and mode bytes.
    fw.ctl[2].set32(0x402, 11, 37);
    fw.ctl[2].set8(0x840C, 14, 1);
    int32_t rate = 1;
    // The verify rate of 1 moves the verify mode byte at 14 from 1 to 2, separately from the
    // rebuild pair.
    ASSERT_EQ(0, api_set_controller_verify_rate(ctl(2), &rate));
    EXPECT_EQ(2u, fw.ctl[2].value(0x840C, 14));
}

TEST_F(ControllerSettings, TaskModes) {
    struct Case {
        uint8_t rateByte;
        int32_t mode;
        uint8_t stored;
    } cases[] = {{220, 1, 2}, {170, 1, 1}, {20, 1, 1}, {220, 0, 0}};
    // Mode 1 is stored as 2 when the rebuild rate byte is 220 (rate 1) and as 1 for other rates.
    // The getter returns 1 for either stored value.
    for (const Case& c : cases) {
        fw.ctl[2].set8(0x840C, 5, c.rateByte);
        ASSERT_EQ(0, api_set_controller_rebuild_mode(ctl(2), c.mode));
        EXPECT_EQ(c.stored, fw.ctl[2].value(0x840C, 13)) << int(c.rateByte);
        uint8_t mode = 9;
        ASSERT_EQ(0, api_get_controller_rebuild_mode(ctl(2), &mode));
        EXPECT_EQ(c.mode, mode);
    }
    // Family 7 (slot 4) follows the same rule with the verify rate byte at 6 and the mode byte at
    // 14.
    fw.ctl[4].set8(0x840C, 6, 220);
    ASSERT_EQ(0, api_set_controller_verify_mode(ctl(4), 1));
    EXPECT_EQ(2u, fw.ctl[4].value(0x840C, 14));

    // Availability: families 7 and 8 with firmware SRL above 36.
    fw.ctl[2].set32(0x402, 11, 36);
    uint8_t mode;
    // Families 4, 6, 8 (now at SRL 36) and Tarsis are refused with API code 2; family 9 and a
    // missing node fail silently.
    struct Avail {
        int slot;
        int32_t apiCode;  // 45: record untouched
    } avail[] = {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {5, 45}, {9, 45}};
    for (const Avail& a : avail) {
        err_api(45);
        EXPECT_EQ(-1, api_get_controller_verify_mode(ctl(a.slot), &mode)) << a.slot;
        EXPECT_EQ(a.apiCode, apiCode()) << a.slot;
    }
    // With the SRL unreadable the setter fails, and the controller code 0x10C from the failed read
    // is left in the record.
    fw.ctl[4].erase(0x402, 11);
    EXPECT_EQ(-1, api_set_controller_rebuild_mode(ctl(4), 0));
    EXPECT_EQ(0x10C, err_record().controller_code);
}

TEST_F(ControllerSettings, RangeLimits) {
    // A non-zero apiCode is the code a refused value must leave. Spinups 4, stagger 60, ext
    // stagger 30 and coercion factor 100 are accepted, and their neighbours and negative values
    // are refused.
    struct Case {
        const char* what;
        std::function<int32_t(int32_t)> set;
        int32_t value;
        int32_t apiCode;  // 0: accepted
    } cases[] = {
        {"spinups", [](int32_t v) { return api_set_controller_spinups_allowed(ctl(0), v); }, 4, 0},
        {"spinups", [](int32_t v) { return api_set_controller_spinups_allowed(ctl(0), v); }, 5, 57},
        {"spinups", [](int32_t v) { return api_set_controller_spinups_allowed(ctl(0), v); }, 0, 57},
        {"stagger", [](int32_t v) { return api_set_controller_stagger_time(ctl(0), v); }, 60, 0},
        {"stagger", [](int32_t v) { return api_set_controller_stagger_time(ctl(0), v); }, 61, 58},
        {"stagger", [](int32_t v) { return api_set_controller_stagger_time(ctl(0), v); }, -1, 58},
        {"ext", [](int32_t v) { return api_set_controller_stagger_time_ext(ctl(1), v); }, 30, 0},
        {"ext", [](int32_t v) { return api_set_controller_stagger_time_ext(ctl(1), v); }, 31, 58},
        {"ext", [](int32_t v) { return api_set_controller_stagger_time_ext(ctl(1), v); }, -5, 58},
        {"ext on 4", [](int32_t v) { return api_set_controller_stagger_time_ext(ctl(0), v); }, 1,
         2},
        {"coercion", [](int32_t v) { return api_set_controller_coercion_factor(ctl(0), v); }, 100,
         0},
        {"coercion", [](int32_t v) { return api_set_controller_coercion_factor(ctl(0), v); }, 0,
         122},
        {"coercion", [](int32_t v) { return api_set_controller_coercion_factor(ctl(3), v); }, 101,
         122},
    };
    for (const Case& c : cases) {
        for (auto& f : fw.ctl) f.writes.clear();
        // Clearing the record makes an accepted call show API code 0.
        err_clear();
        int32_t rc = c.set(c.value);
        EXPECT_EQ(c.apiCode ? -1 : 0, rc) << c.what << " " << c.value;
        EXPECT_EQ(c.apiCode, apiCode()) << c.what << " " << c.value;
        // The sum over slots 0, 1 and 3 must be one write for an accepted value and none for a
        // refused one.
        size_t writes = fw.ctl[0].writes.size() + fw.ctl[1].writes.size() + fw.ctl[3].writes.size();
        EXPECT_EQ(c.apiCode ? 0u : 1u, writes) << c.what << " " << c.value;
    }
    // Accepted values are stored at parameters 7, 8 and 42.
    EXPECT_EQ(4u, fw.ctl[0].value(0x403, 7));
    EXPECT_EQ(60u, fw.ctl[0].value(0x403, 8));
    EXPECT_EQ(30u, fw.ctl[1].value(0x403, 42));
}

TEST_F(ControllerSettings, CoercionFactorIsStoredInUnitsOfOneBillion) {
    ASSERT_EQ(0, api_set_controller_coercion_factor(ctl(0), 100));
    // The factor 100 is stored as 100 * 1000000000 in a 64-bit parameter.
    EXPECT_EQ(100000000000ull, fw.ctl[0].value(0x403, 21));
    fw.ctl[0].set64(0x403, 21, 2500000000ull);
    int32_t factor = 0;
    // 2500000000 reads back as 2, so the division truncates.
    ASSERT_EQ(0, api_get_controller_coercion_factor(ctl(0), &factor));
    EXPECT_EQ(2, factor);
    uint32_t size[2] = {};
    // The two 32-bit halves of the LUN size are stored and read back unchanged.
    ASSERT_EQ(0, api_set_controller_lun_size(ctl(0), 0xFFFFFFFF, 0x1F));
    ASSERT_EQ(0, api_get_controller_lun_size(ctl(0), size));
    EXPECT_EQ(0xFFFFFFFFu, size[0]);
    EXPECT_EQ(0x1Fu, size[1]);
}

TEST_F(ControllerSettings, AvModeToleratesFirmwareWithoutLbaReordering) {
    // fail makes writes to parameter 5 of table 10 fail with the given controller code.
    fw.ctl[0].fail(10, 5, 0x010C);
    // The code 0x010C on the reordering write is tolerated: AV mode still switches on and no flags
    // are set.
    ASSERT_EQ(0, api_enable_controller_av_mode(ctl(0)));
    EXPECT_EQ(1u, fw.ctl[0].value(0x403, 10));
    EXPECT_EQ(0u, err_record().flags);

    fw.ctl[0].fail(10, 5, 0x010B);
    // Any other code, here 0x010B, fails the whole call and ends up in the record.
    EXPECT_EQ(-1, api_enable_controller_av_mode(ctl(0)));
    EXPECT_EQ(0x10B, err_record().controller_code);

    fw.ctl[0].failing.clear();
    fw.ctl[0].set8(10, 5, 1);
    ASSERT_EQ(0, api_enable_controller_av_mode(ctl(0)));
    // When the reordering write works, enabling AV mode clears parameter 5 of table 10.
    EXPECT_EQ(0u, fw.ctl[0].value(10, 5));
    ASSERT_EQ(0, api_enable_controller_av_mode_only(ctl(0)));
    EXPECT_EQ(0u, fw.ctl[0].writesTo(10, 5) - 1);
}

TEST_F(ControllerSettings, OnOffPoliciesByFamily) {
    using Get = int32_t (*)(ApiHandle, uint8_t*);
    using Set = int32_t (*)(ApiHandle);
    struct Case {
        Get get;
        Set on, off;
        unsigned table, id;
        // The table and id name the parameter. servedSlot is a family that serves the setting, and
        // refusedSlot is one that refuses it with API code 2.
        int servedSlot, refusedSlot;  // refused: API error 2
    } cases[] = {
        {api_get_controller_export_jbod, api_enable_controller_export_jbod,
         api_disable_controller_export_jbod, 0x403, 17, 1, 3},
        {api_get_controller_degrade_cache_off, api_enable_controller_degrade_cache_off,
         api_disable_controller_degrade_cache_off, 0x403, 18, 0, 2},
        {api_get_controller_ignore_fua, api_enable_controller_ignore_fua,
         api_disable_controller_ignore_fua, 0x403, 22, 0, 4},
        {api_get_controller_force_drive_cache, api_enable_controller_force_drive_cache,
         api_disable_controller_force_drive_cache, 0x403, 23, 2, 3},
        {api_get_controller_multi_lun_policy, api_enable_controller_multi_lun_policy,
         api_disable_controller_multi_lun_policy, 0x403, 24, 4, 3},
        {api_get_controller_lba_reordering, api_enable_controller_lba_reordering,
         api_disable_controller_lba_reordering, 10, 5, 0, 3},
        {api_get_controller_av_mode, api_enable_controller_av_mode_only,
         api_disable_controller_av_mode, 0x403, 10, 1, 3},
    };
    for (const Case& c : cases) {
        auto& f = fw.ctl[c.servedSlot];
        uint8_t v = 9;
        // On writes 1 and off writes 0 to the same parameter, and the getter reads the stored
        // byte.
        ASSERT_EQ(0, c.on(ctl(c.servedSlot))) << c.id;
        EXPECT_EQ(1u, f.value(c.table, c.id));
        ASSERT_EQ(0, c.get(ctl(c.servedSlot), &v));
        EXPECT_EQ(1, v);
        ASSERT_EQ(0, c.off(ctl(c.servedSlot)));
        EXPECT_EQ(0u, f.value(c.table, c.id));

        EXPECT_EQ(-1, c.get(ctl(c.refusedSlot), &v)) << c.id;
        EXPECT_EQ(2, apiCode());
        err_api(45);
        // Family 9 fails the setter without touching the record.
        EXPECT_EQ(-1, c.on(ctl(5)));  // family 9: silent
        EXPECT_EQ(45, apiCode());

        // A failed read leaves the caller's byte zeroed.
        f.erase(c.table, c.id);
        v = 9;
        EXPECT_EQ(-1, c.get(ctl(c.servedSlot), &v));
        EXPECT_EQ(0, v);
    }
    uint8_t v;
    ASSERT_EQ(0, api_set_controller_mode_page_control(ctl(1), 0x101));
    // 0x101 is stored as 1, its low byte.
    EXPECT_EQ(1u, fw.ctl[1].value(0x403, 52));
    EXPECT_EQ(-1, api_get_controller_mode_page_control(ctl(0), &v));
    EXPECT_EQ(2, apiCode());
    ASSERT_EQ(0, api_set_controller_auto_rebuild(ctl(0), 7));
    ASSERT_EQ(0, api_get_controller_auto_rebuild(ctl(0), &v));
    EXPECT_EQ(7, v);
    EXPECT_EQ(-1, api_controller_setting_unsupported(ctl(0)));
    EXPECT_EQ(2, apiCode());
}

TEST_F(ControllerSettings, PortAutoDetectSendsOneBitmapCommand) {
    ApiHandleList128 list;
    list.clear();
    list.count = 0;
    fw.ioctls = 0;
    // An empty list succeeds without any ioctl.
    ASSERT_EQ(0, api_enable_port_auto_detect(ctl(2), &list));
    EXPECT_EQ(0, fw.ioctls);

    // Ports 0 and 9 of controller 2 set bit 0 of byte 8 and bit 1 of byte 9 of the bitmap, which
    // are the 0x01 and 0x02 checked below.
    api_make_port_handle(2, 0, &list.handles[0]);
    api_make_port_handle(2, 9, &list.handles[1]);
    list.count = 2;
    struct Case {
        uint32_t srl;
        bool enable;
        uint8_t byte1, mode;
    } cases[] = {{35, true, 6, 0}, {34, false, 3, 1}};
    for (const Case& c : cases) {
        fw.ctl[2].set32(0x402, 11, c.srl);
        fw.ctl[2].commands.clear();
        ASSERT_EQ(0, c.enable ? api_enable_port_auto_detect(ctl(2), &list)
                              : api_disable_port_auto_detect(ctl(2), &list));
        ASSERT_EQ(1u, fw.ctl[2].commands.size());
        const auto& cmd = fw.ctl[2].commands[0];
        EXPECT_EQ(0x06, cmd[0]);
        EXPECT_EQ(c.byte1, cmd[1]);
        EXPECT_EQ(c.mode, cmd[6]);
        EXPECT_EQ(0x01, cmd[8]);
        EXPECT_EQ(0x02, cmd[9]);
        // The rest of the bitmap stays zero.
        for (int i = 10; i < 40; ++i) EXPECT_EQ(0, cmd[i]) << i;
    }
    // A port handle of controller 1 in the list makes the call fail with API code 24 before
    // anything is sent.
    api_make_port_handle(1, 3, &list.handles[2]);
    list.count = 3;
    fw.ctl[2].commands.clear();
    EXPECT_EQ(-1, api_enable_port_auto_detect(ctl(2), &list));
    EXPECT_EQ(24, apiCode());
    EXPECT_TRUE(fw.ctl[2].commands.empty());
}
