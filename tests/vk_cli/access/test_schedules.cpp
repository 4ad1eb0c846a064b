/*
 * Checks the maintenance timetable calls of a family 6 controller. Each of seven slots holds a
 * self-test start (id 2, 16 bits), a rebuild word (id 3) and a verify word (id 4). Each word
 * carries its duration in the high 16 bits and its start minute in the low 16 bits, and 0xFFFF
 * marks an empty entry. Only when the fake reports the VM driver are start minutes shifted by the
 * seam's 3600-second offset, wrapping within a week of 10080 minutes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/vk_cli/support/fake_firmware_ctl.h"
#include "vk_cli/access/api/schedules.h"
#include "vk_cli/access/errors/error_record.h"

using namespace vk;
using vktest::FakeFirmwareCtl;
using vktest::FakeSeam;

namespace {

// Slots: 0 family 4, 1 family 6, 3 Tarsis, 5 family 9.
struct Schedules : ::testing::Test {
    FakeSeam seam;
    FakeFirmwareCtl fw;
    vktest::FakeController& f = fw.ctl[1];
    void SetUp() override {
        fw.install(seam, {{0, 4}, {1, 6}, {3, 3}, {5, 9}});
        // 3600 seconds is a shift of 60 minutes.
        seam.gmtoff = 3600;
        // Slots 0-2 hold tasks, 3-6 are empty.
        for (unsigned n = 0; n < 7; ++n) {
            bool used = n < 3;
            // Slots 0 to 2 start their self-test a day (1440 minutes) apart.
            f.set16(0x8410 + n, 2, used ? uint16_t(n * 1440) : 0xFFFF);
            // Rebuild duration 4; slot 1 starts at 10079, the last minute of the week, to test the
            // wrap.
            f.set32(0x8410 + n, 3, used ? (4u << 16 | (n == 1 ? 10079 : 0)) : 0xFFFF);
            // Verify duration 2, starting at minute 600.
            f.set32(0x8410 + n, 4, used ? (2u << 16 | 600) : 0xFFFF);
        }
        err_api(45);
    }
    static ApiHandle ctl(int slot) { return FakeFirmwareCtl::handle(slot); }
    int32_t apiCode() { return err_record().api_code; }
};

}  // namespace

TEST_F(Schedules, TimetableIsConvertedToLocalTimeOnlyOnTheVmDriver) {
    struct Case {
        bool vm;
        uint16_t slot0Rebuild, slot1Rebuild, slot1Selftest, slot2Verify;
    } cases[] = {{false, 0, 10079, 1440, 600}, {true, 60, 59, 1500, 660}};
    for (const Case& c : cases) {
        f.vm = c.vm;
        ApiSchedule s;
        // 0xAA fill shows which fields the call leaves untouched.
        std::memset(&s, 0xAA, sizeof s);
        ASSERT_EQ(0, api_get_controller_schedule(ctl(1), &s));
        EXPECT_EQ(c.slot0Rebuild, s.slots[0].rebuild_start);
        EXPECT_EQ(c.slot1Rebuild, s.slots[1].rebuild_start);
        EXPECT_EQ(c.slot1Selftest, s.slots[1].selftest_start);
        EXPECT_EQ(c.slot2Verify, s.slots[2].verify_start);
        EXPECT_EQ(4, s.slots[0].rebuild_duration);
        EXPECT_EQ(2, s.slots[2].verify_duration);
        for (int n = 3; n < 7; ++n) {
            EXPECT_EQ(0xFFFF, s.slots[n].selftest_start) << n;
            EXPECT_EQ(0xFFFF, s.slots[n].rebuild_start) << n;
            EXPECT_EQ(0xFFFF, s.slots[n].verify_start) << n;
        }
    }
    // A failing read leaves the caller's record alone.
    f.erase(0x8416, 4);
    ApiSchedule s;
    std::memset(&s, 0xAA, sizeof s);
    EXPECT_EQ(-1, api_get_controller_schedule(ctl(1), &s));
    EXPECT_EQ(0xAAAA, s.slots[0].rebuild_start);
}

// All 21 parameters are written in slot order, self-test then rebuild then verify, between a
// single lock and unlock.
TEST_F(Schedules, WholeTimetableIsWrittenUnderTheLock) {
    f.vm = true;
    ApiSchedule s;
    for (int n = 0; n < 7; ++n)
        s.slots[n] = {kScheduleEmpty, uint16_t(60 + n), 3, kScheduleEmpty, 0};
    ASSERT_EQ(0, api_set_controller_schedule(ctl(1), &s));
    ASSERT_EQ(21u, f.writes.size());
    for (int n = 0; n < 7; ++n) {
        const auto& w = f.writes;
        EXPECT_EQ(vktest::key(0x8410 + n, 2), vktest::key(w[3 * n].table, w[3 * n].id));
        EXPECT_EQ((std::vector<uint8_t>{0xFF, 0xFF}), w[3 * n].value);
        EXPECT_EQ(3u, w[3 * n + 1].id);
        // Local start 60 + n becomes controller minute n, stored little-endian with duration 3 in
        // the high half.
        EXPECT_EQ((std::vector<uint8_t>{uint8_t(n), 0, 3, 0}), w[3 * n + 1].value) << n;
        EXPECT_EQ(4u, w[3 * n + 2].id);
        // An empty verify start stays 0xFFFF without conversion, followed by a zero duration.
        EXPECT_EQ((std::vector<uint8_t>{0xFF, 0xFF, 0, 0}), w[3 * n + 2].value);
    }
    EXPECT_EQ(1, f.locks);
    EXPECT_EQ(1, f.unlocks);
    EXPECT_FALSE(f.locked);
}

TEST_F(Schedules, FailedWriteReleasesTheLockAndKeepsEarlierWrites) {
    ApiSchedule s = {};
    f.fail(0x8412, 4, 0x010C);
    EXPECT_EQ(-1, api_set_controller_schedule(ctl(1), &s));
    // The verify write of slot 2 fails as the ninth write, so eight writes came before it.
    EXPECT_EQ(8u, f.writes.size());  // slots 0-1, then self-test and rebuild of slot 2
    EXPECT_FALSE(f.locked);
    EXPECT_EQ(1, f.unlocks);
    EXPECT_EQ(0x010C, err_record().controller_code);

    // A release that fails as well leaves the write's error in the record.
    f.writes.clear();
    f.unlockRefused = true;
    EXPECT_EQ(-1, api_set_controller_schedule(ctl(1), &s));
    EXPECT_EQ(0x010C, err_record().controller_code);
    // The failed release does not replace the write's controller code and adds no driver code.
    EXPECT_EQ(0u, err_record().driver_code);
    f.unlockRefused = false;
    f.locked = false;

    // Another program holds the lock: nothing is written.
    f.writes.clear();
    f.locked = true;
    EXPECT_EQ(-1, api_set_controller_schedule(ctl(1), &s));
    EXPECT_TRUE(f.writes.empty());
    // The code of the refused lock lands in the driver field of the record.
    EXPECT_EQ(0x1002, err_record().driver_code);
}

TEST_F(Schedules, PerSlotTasks) {
    f.vm = true;
    ASSERT_EQ(0, api_set_controller_rebuild_task(ctl(1), 4, 60, 5));
    // Local minute 60 converts to controller minute 0, leaving only duration 5 in the high half.
    EXPECT_EQ(5u << 16, f.value(0x8414, 3));  // local 60 is controller 0
    ASSERT_EQ(0, api_set_controller_verify_task(ctl(1), 6, kScheduleEmpty, 0));
    EXPECT_EQ(0xFFFFu, f.value(0x8416, 4));  // deleting is not converted
    ASSERT_EQ(0, api_set_controller_selftest_task(ctl(1), 0, 1500));
    EXPECT_EQ(1440u, f.value(0x8410, 2));

    uint16_t start = 0, duration = 0;
    ASSERT_EQ(0, api_get_controller_rebuild_task(ctl(1), 1, &start, &duration));
    // Slot 1's stored 10079 converts back to 59, as in the timetable test.
    EXPECT_EQ(59, start);
    EXPECT_EQ(4, duration);
    ASSERT_EQ(0, api_get_controller_verify_task(ctl(1), 3, &start, &duration));
    EXPECT_EQ(0xFFFF, start);
    ASSERT_EQ(0, api_get_controller_selftest_task(ctl(1), 0, &start));
    EXPECT_EQ(1500, start);

    // Slots below 0 or above 6 are refused with code 122 by setters and getters alike, and nothing
    // is written.
    for (int slot : {-1, 7, 0x10}) {
        f.writes.clear();
        EXPECT_EQ(-1, api_set_controller_rebuild_task(ctl(1), slot, 0, 1)) << slot;
        EXPECT_EQ(122, apiCode());
        EXPECT_EQ(-1, api_get_controller_selftest_task(ctl(1), slot, &start)) << slot;
        EXPECT_TRUE(f.writes.empty());
    }
}

TEST_F(Schedules, VerifyStartAndSwitches) {
    f.vm = true;
    f.set16(0x840C, 11, 0xFFFF);
    uint16_t start = 0;
    ASSERT_EQ(0, api_get_controller_verify_start(ctl(1), &start));
    // Converted even though 0xFFFF is the empty marker: 0xFFFF minutes plus 3600 seconds, modulo
    // 604800 seconds, is taken back to minutes.
    EXPECT_EQ((0xFFFF * 60 + 3600) % 604800 / 60, start);  // converted whatever its value
    ASSERT_EQ(0, api_set_controller_verify_start(ctl(1), 60));
    EXPECT_EQ(0u, f.value(0x840C, 11));

    // Family 4 is refused with API code 2, while family 9 fails and keeps 45.
    EXPECT_EQ(-1, api_get_controller_verify_start(ctl(0), &start));
    EXPECT_EQ(2, apiCode());
    err_api(45);
    EXPECT_EQ(-1, api_get_controller_verify_start(ctl(5), &start));
    EXPECT_EQ(45, apiCode());

    using Set = int32_t (*)(ApiHandle);
    using Get = int32_t (*)(ApiHandle, uint8_t*);
    struct Case {
        Set set;
        Get get;
        unsigned id;
        uint8_t value;
    } cases[] = {
        {api_enable_controller_rebuild_schedule, api_get_controller_rebuild_schedule, 3, 1},
        {api_disable_controller_rebuild_schedule, api_get_controller_rebuild_schedule, 3, 2},
        {api_enable_controller_verify_schedule, api_get_controller_verify_schedule, 4, 1},
        {api_disable_controller_verify_schedule, api_get_controller_verify_schedule, 4, 2},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(0, c.set(ctl(1)));
        EXPECT_EQ(c.value, f.value(0x840C, c.id));
        uint8_t state = 0;
        ASSERT_EQ(0, c.get(ctl(1), &state));
        EXPECT_EQ(c.value, state);
        EXPECT_EQ(-1, c.set(ctl(3)));
        EXPECT_EQ(2, apiCode());
    }
}
