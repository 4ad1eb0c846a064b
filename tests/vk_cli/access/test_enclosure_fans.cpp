/*
 * Checks the fan, door and alarm calls of the enclosure API against the emulated rig. It covers
 * decoding of SES element status bytes, listing and counting elements, reading speed, rpm, door
 * and alarm state, and which setters are refused. Element handles come from the api_make_*_handle
 * calls, and reads are served from the SES status page or the SAF-TE status bytes. Bulk list reads
 * must read one page per list and refuse short buffers before sending anything. Mute and tone
 * changes are checked both in the command sent and in the emulated scenario.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/vk_cli/support/enclosure_rig.h"
#include "vk_cli/access/api/enclosure_elements.h"

using namespace vk;
using vktest::EnclosureRig;

namespace {

// Reports a refused index through EXPECT without stopping the test, and then returns the blank
// handle.
ApiHandle fanOf(ApiHandle e, uint8_t i) {
    ApiHandle h = ApiHandle::blank();
    EXPECT_EQ(0, api_make_fan_handle(e, i, &h));
    return h;
}

ApiHandle alarmOf(ApiHandle e, uint8_t i) {
    ApiHandle h = ApiHandle::blank();
    EXPECT_EQ(0, api_make_alarm_handle(e, i, &h));
    return h;
}

// Wraps an element body into a one-enclosure scenario at position 0 with no protocol given.
std::string ses(const std::string& body) {
    return R"([{"position": 0, )" + body + "}]";
}

}  // namespace

TEST(EnclosureFans, StatusDecoding) {
    struct Case {
        uint8_t e[4];
        uint8_t status;
    } cases[] = {
        {{0x01, 0, 0, 0x50}, 1},  // FAIL and OFF: FAIL first
        {{0x05, 0, 0, 0x50}, 2},  // not installed, whatever byte 3 holds
        {{0x01, 0, 0, 0x10}, 3},    {{0x01, 0, 0, 0x00}, 0},
        {{0x03, 0, 0, 0x00}, 0x80}, {{0x06, 0, 0, 0x00}, 0x80},
    };
    // Byte 0's low bits carry the element status code and byte 3 the fan flags. Code 5 gives 2
    // whatever byte 3 holds. With code 1, bit 0x40 of byte 3 gives 1 ahead of bit 0x10, which
    // gives 3, and neither bit gives 0. Codes 3 and 6 give 0x80.
    for (const Case& c : cases) EXPECT_EQ(c.status, ses_fan_status(c.e)) << int(c.e[0]);
}

TEST(EnclosureFans, ListsAndCounts) {
    // 17 fans, one more than ApiHandleList16 holds.
    std::string seventeen = "{}";
    for (int i = 1; i < 17; ++i) seventeen += ", {}";
    EnclosureRig rig(
        {{0, 7, ses(R"("fans": [{}, {}, {}])")}, {1, 7, ses(R"("fans": [)" + seventeen + "]")}});
    ApiHandle e = EnclosureRig::enclosure(0, 0);
    ApiHandleList16 l;
    ASSERT_EQ(0, api_get_fan_list(e, &l));
    ASSERT_EQ(3, l.count);
    // Fan handles carry type 5 in byte 0, the fan index in byte 2 and target 64 in byte 4; unused
    // entries are blank.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ((ApiHandle{{5, 0, uint8_t(i), 0xFF, 64, 0, 2, 1}}), l.handles[i]);
    for (int i = 3; i < 16; ++i) EXPECT_EQ(ApiHandle::blank(), l.handles[i]);
    // 17 fans: the list cannot hold them and is not written.
    std::memset(&l, 0xAB, sizeof l);
    int32_t n = 0;
    // The count still reports all 17; only the list refuses them.
    ASSERT_EQ(0, api_get_fan_count(EnclosureRig::enclosure(1, 0), &n));
    EXPECT_EQ(17, n);
    EXPECT_EQ(-1, api_get_fan_list(EnclosureRig::enclosure(1, 0), &l));
    EXPECT_EQ(93, EnclosureRig::apiCode());
    EXPECT_EQ(0xABABABAB, uint32_t(l.count));
    // A fan handle passed where an enclosure is wanted gives 92.
    EXPECT_EQ(-1, api_get_fan_list(fanOf(e, 0), &l));
    EXPECT_EQ(92, EnclosureRig::apiCode());
}

TEST(EnclosureFans, SpeedAndRpm) {
    struct Case {
        const char* fan;
        int32_t stepRc, step, rpmRc, rpm, api;
    } cases[] = {
        {R"({"rpm": 5280, "speed_code": 2})", 0, 2, 0, 5280, 0},
        {R"({"rpm": 0, "speed_code": 3})", 0, 3, -1, 0, 2},  // running, no speed reported
        {R"({"rpm": 0, "speed_code": 3, "state": "critical"})", 0, 3, 0, 0, 0},
        {R"({"state": "not-installed"})", -1, 0, -1, 0, 97},
    };
    // Rpm 0 is an error (2) while the fan runs, but reads as 0 once the fan is critical; a fan not
    // installed refuses both the speed step and the rpm with 97.
    for (const Case& c : cases) {
        EnclosureRig rig({{0, 6, ses(std::string(R"("fans": [)") + c.fan + "]")}});
        ApiHandle fan = fanOf(EnclosureRig::enclosure(0, 0), 0);
        uint8_t step = 0xEE;
        int32_t rpm = -5;
        EXPECT_EQ(c.stepRc, api_get_fan_speed_step(fan, &step)) << c.fan;
        if (c.stepRc == 0) {
            EXPECT_EQ(c.step, step) << c.fan;
        }
        EXPECT_EQ(c.rpmRc, api_get_fan_rpm(fan, &rpm)) << c.fan;
        if (c.rpmRc == 0) {
            EXPECT_EQ(c.rpm, rpm) << c.fan;
        } else {
            EXPECT_EQ(c.api, EnclosureRig::apiCode()) << c.fan;
        }
    }
}

// Fan 0 after a 12-slot header and a 2-supply header: position 12 + 1 + 2 +
// 1 + 1 = 17 of page 2, offset 76.
TEST(EnclosureFans, ElementPositionInPageTwo) {
    std::string slots = "{}";
    for (int i = 1; i < 12; ++i) slots += ", {}";
    EnclosureRig rig({{0, 7,
                       ses(R"("slots": [)" + slots +
                           R"(], "supplies": [{}, {}], "fans": [{"rpm": 1230}, {}, {}, {}])")}});
    ApiHandle e = EnclosureRig::enclosure(0, 0);
    // 12 slots take overall 0 and elements 1-12, and 2 supplies take overall 13 and elements
    // 14-15. The fans' overall element is therefore 16, so fan 0 is element 17, at byte 8 + 4 * 17
    // = 76.
    EXPECT_EQ(16u, encl_cache()[0].sub[0].firstIndex[1]);
    int32_t rpm = 0;
    ASSERT_EQ(0, api_get_fan_rpm(fanOf(e, 0), &rpm));
    EXPECT_EQ(1230, rpm);
    uint8_t page[kPageBufferSize];
    ASSERT_EQ(0, encl_ses_read_page(encl_cache(), e, 2, page, kPageBufferSize));
    // 1230 rpm is kept in units of 10, so byte 2 of the element holds 123.
    EXPECT_EQ(123, page[76 + 2]);
}

TEST(EnclosureFans, SafteFans) {
    EnclosureRig rig({{0, 7,
                       R"([{"position": 1, "protocol": "saf-te",
                            "fans": [{}, {"fail": true}, {"state": "not-installed"},
                                     {"state": "unknown"}]}])"}});
    ApiHandle e = EnclosureRig::enclosure(0, 1);
    // SAF-TE fan states: working 0, failed 1, not installed 2, unknown 0x80. Only the working fan
    // reports power state 0; the rest report 128.
    uint8_t expected[] = {0x00, 0x01, 0x02, 0x80};
    for (uint8_t i = 0; i < 4; ++i) {
        uint8_t s = 0xEE;
        int32_t state = -1;
        EXPECT_EQ(0, api_get_fan_status(fanOf(e, i), &s));
        EXPECT_EQ(expected[i], s);
        EXPECT_EQ(0, api_get_fan_power_state(fanOf(e, i), &state));
        EXPECT_EQ(i == 0 ? 0 : 128, state);
    }
    uint8_t s;
    // Index 4 past the four fans and index 0xFF both give 97, and SAF-TE has no rpm, so that read
    // gives 2.
    EXPECT_EQ(-1, api_get_fan_status(fanOf(e, 4), &s));
    EXPECT_EQ(97, EnclosureRig::apiCode());
    int32_t rpm;
    EXPECT_EQ(-1, api_get_fan_rpm(fanOf(e, 0), &rpm));
    EXPECT_EQ(2, EnclosureRig::apiCode());
    EXPECT_EQ(-1, api_get_fan_status(fanOf(e, 0xFF), &s));
    EXPECT_EQ(97, EnclosureRig::apiCode());
}

TEST(EnclosureFans, SettersAreRefused) {
    EnclosureRig rig({{0, 7, ses(R"("fans": [{}])")}, {1, 9, "[]"}});
    ApiHandle fan = fanOf(EnclosureRig::enclosure(0, 0), 0);
    // Copies of the fan's address, one with the enclosure type byte and one moved to controller 1,
    // which the rig sets up as family 9.
    ApiHandle enclosure = fan, nine = fan;
    enclosure.b[0] = kHandleEnclosure;
    nine.b[1] = 1;
    uint64_t before = vkemu::ioctlCount();
    struct Case {
        ApiHandle h;
        int32_t api;
    } cases[] = {{fan, 2}, {enclosure, 93}, {nine, 45}};
    using Setter = int32_t (*)(ApiHandle);
    const Setter setters[] = {[](ApiHandle h) { return api_set_fan_speed_step(h, 1); },
                              [](ApiHandle h) { return api_set_fan_identify(h, 1); },
                              api_set_fan_on, api_set_fan_off};
    // Every setter is refused for each handle: a fan with 2, an enclosure handle with 93, and
    // family 9 leaving the preset 45. The ioctl count below shows none reached the driver.
    for (const Case& c : cases) {
        for (Setter set : setters) {
            err_api(45);
            EXPECT_EQ(-1, set(c.h));
            EXPECT_EQ(c.api, EnclosureRig::apiCode());
        }
    }
    EXPECT_EQ(before, vkemu::ioctlCount());
}

TEST(EnclosureFans, BulkReads) {
    EnclosureRig rig(
        {{0, 7, ses(R"("fans": [{"rpm": 1000, "speed_code": 1}, {"state": "not-installed"},
                                       {"rpm": 3000, "speed_code": 4, "ident": true}])")},
         {1, 7, R"([{"position": 0, "protocol": "saf-te", "fans": [{}]}])"}});
    ApiHandleList16 l;
    ASSERT_EQ(0, api_get_fan_list(EnclosureRig::enclosure(0, 0), &l));
    uint8_t steps[16], ident[16], status[16];
    int32_t rpms[16];
    std::memset(steps, 0xEE, sizeof steps);
    uint64_t before = vkemu::ioctlCount();
    // Capacities are byte counts that must cover the list's count: 3 bytes for three steps, 12
    // bytes for three int32 rpms.
    ASSERT_EQ(0, api_get_fan_speed_list(l, steps, 3, nullptr, 0));
    EXPECT_EQ(before + 1, vkemu::ioctlCount()) << "one page read for the list";
    EXPECT_EQ(1, steps[0]);
    EXPECT_EQ(0x80, steps[1]) << "a fan not installed keeps the initial value";
    EXPECT_EQ(4, steps[2]);
    EXPECT_EQ(0xEE, steps[3]) << "no more than the capacity";
    // Either speed output can be skipped with nullptr and 0, so steps and rpms are read in
    // separate calls.
    ASSERT_EQ(0, api_get_fan_speed_list(l, nullptr, 0, rpms, 12));
    EXPECT_EQ(1000, rpms[0]);
    EXPECT_EQ(0, rpms[1]);
    EXPECT_EQ(3000, rpms[2]);
    ASSERT_EQ(0, api_get_fan_identify_list(l, ident, 16));
    EXPECT_EQ(0, ident[0]);
    EXPECT_EQ(1, ident[2]);
    ASSERT_EQ(0, api_get_fan_status_list(l, status, 3));
    EXPECT_EQ(0, status[0]);
    // The fan that is not installed reports status 2, matching ses_fan_status.
    EXPECT_EQ(2, status[1]);

    struct Case {
        const char* what;
        std::function<int32_t()> call;
    } refusals[] = {
        {"status capacity 2", [&] { return api_get_fan_status_list(l, status, 2); }},
        {"status buffer missing", [&] { return api_get_fan_status_list(l, nullptr, 16); }},
        {"no speed buffer", [&] { return api_get_fan_speed_list(l, nullptr, 16, nullptr, 64); }},
        {"RPM capacity 8", [&] { return api_get_fan_speed_list(l, nullptr, 0, rpms, 8); }},
        {"identify capacity 1", [&] { return api_get_fan_identify_list(l, ident, 1); }},
    };
    // Each refusal gives 122 before any ioctl is sent. The causes are a capacity below the three
    // fans (status 2 bytes, rpm 8 bytes, identify 1 byte), a missing status buffer, or both speed
    // outputs absent.
    for (const Case& c : refusals) {
        uint64_t sent = vkemu::ioctlCount();
        err_api(45);
        EXPECT_EQ(-1, c.call()) << c.what;
        EXPECT_EQ(122, EnclosureRig::apiCode()) << c.what;
        EXPECT_EQ(sent, vkemu::ioctlCount()) << c.what << ": nothing sent";
    }
    // A count beyond the list's 16 entries is refused, never read past.
    ApiHandleList16 tooMany = l;
    tooMany.count = 17;
    EXPECT_EQ(-1, api_get_fan_status_list(tooMany, status, 64));
    EXPECT_EQ(122, EnclosureRig::apiCode());
    // SAF-TE: the bulk reads are SES only.
    ApiHandleList16 safte;
    ASSERT_EQ(0, api_get_fan_list(EnclosureRig::enclosure(1, 0), &safte));
    EXPECT_EQ(-1, api_get_fan_status_list(safte, status, 16));
    EXPECT_EQ(2, EnclosureRig::apiCode());
}

TEST(EnclosureDoors, StatusAndRefusals) {
    EnclosureRig rig(
        {{0, 7,
          ses(R"("doors": [{}, {"locked": false}, {"state": "not-installed"}, {"state": "critical"}])")},
         {1, 7,
          R"([{"position": 0, "protocol": "saf-te", "fans": [{}, {}, {}, {}], "supplies": [{}, {}],
               "slots": [{"port": 8}, {"port": 9}, {"port": 10}, {"port": 11}, {"port": 12},
                         {"port": 13}, {"port": 14}, {"port": 15}],
               "doors": [{"locked": false}], "alarms": [{}], "audible": true}])",
          16}});
    ApiHandle e = EnclosureRig::enclosure(0, 0);
    // A door given no fields reads 0, an unlocked one 1, one not installed 2, a critical one 128.
    int32_t expected[] = {0, 1, 2, 128};
    for (uint8_t i = 0; i < 4; ++i) {
        ApiHandle d;
        ASSERT_EQ(0, api_make_door_handle(e, i, &d));
        int32_t s = -1;
        EXPECT_EQ(0, api_get_door_status(d, &s));
        EXPECT_EQ(expected[i], s);
    }
    // SAF-TE: 4 fans, 2 supplies, 8 slots: the door lock is status byte 14,
    // the speaker byte 15.
    ApiHandle safte = EnclosureRig::enclosure(1, 0), door, alarm;
    ASSERT_EQ(0, api_make_door_handle(safte, 0, &door));
    int32_t s = -1;
    EXPECT_EQ(0, api_get_door_status(door, &s));
    // The SAF-TE door is unlocked and reads 1, as on SES.
    EXPECT_EQ(1, s);
    uint32_t a = 9;
    ASSERT_EQ(0, api_make_alarm_handle(safte, 0, &alarm));
    EXPECT_EQ(0, api_get_alarm_status(alarm, &a));
    // The enclosure is audible, so the SAF-TE alarm reads status 1.
    EXPECT_EQ(1u, a);
    ASSERT_EQ(0, api_make_door_handle(safte, 1, &door));
    // Only one SAF-TE door exists, so door 1 gives 98.
    EXPECT_EQ(-1, api_get_door_status(door, &s));
    EXPECT_EQ(98, EnclosureRig::apiCode());

    // A hand-built handle on controller 15, which the rig never sets up; every door call answers 2
    // for it.
    ApiHandle nowhere{{7, 15, 0, 0, 64, 0, 0, 1}};
    uint8_t ident;
    const std::function<int32_t()> calls[] = {
        [&] { return api_lock_door(nowhere); }, [&] { return api_unlock_door(nowhere); },
        [&] { return api_set_door_identify(nowhere, 1); },
        [&] { return api_get_door_identify(nowhere, &ident); }};
    for (const auto& call : calls) {
        err_api(45);
        EXPECT_EQ(-1, call());
        EXPECT_EQ(2, EnclosureRig::apiCode());
    }
}

TEST(EnclosureAlarms, StatusDecoding) {
    struct Case {
        uint8_t e[4];
        uint32_t status;
    } cases[] = {
        {{0x05, 0x40, 0, 0x4F}, 2}, {{0x01, 0x40, 0, 0x40}, 4}, {{0x01, 0, 0, 0x40}, 3},
        {{0x02, 0, 0, 0x40}, 5},    {{0x01, 0, 0, 0x41}, 5},    {{0x01, 0, 0, 0x08}, 1},
        {{0x01, 0, 0, 0x10}, 0},
    };
    // Byte 0 code 5 gives 2. Bit 0x40 of byte 3 gives 3, or 4 with bit 0x40 of byte 1. Byte 3 of
    // 0x41, or code 2, gives 5, while byte 3 of 0x08 gives 1 and 0x10 gives 0.
    for (const Case& c : cases)
        EXPECT_EQ(c.status, ses_alarm_status(c.e)) << int(c.e[0]) << "/" << int(c.e[3]);
}

TEST(EnclosureAlarms, MuteReadsBack) {
    EnclosureRig rig({{0, 8, ses(R"("alarms": [{"tone": 2}])")}});
    ApiHandle alarm = alarmOf(EnclosureRig::enclosure(0, 0), 0);
    uint8_t mute = 9;
    uint32_t status = 9;
    ASSERT_EQ(0, api_mute_alarm(alarm));
    // Finds the request whose CDB opcode at buffer offset 648 = 640 + 8 is 0x1D, SEND DIAGNOSTIC.
    const std::vector<uint8_t> sent = [] {
        for (auto& r : vkemu::recentRequests())
            if (r.buffer[648] == 0x1D) return r.buffer;
        return std::vector<uint8_t>{};
    }();
    ASSERT_FALSE(sent.empty());
    // Slots none, so the alarm is the first element after its overall one.
    const uint8_t* control = sent.data() + 1536 + 8 + 4;
    EXPECT_EQ(0x80, control[0] & 0x80) << "SELECT";
    EXPECT_EQ(0x40, control[3] & 0x40) << "SET MUTE";
    ASSERT_EQ(0, api_get_alarm_mute(alarm, &mute));
    EXPECT_EQ(1, mute);
    ASSERT_EQ(0, api_get_alarm_status(alarm, &status));
    EXPECT_EQ(5u, status) << "muted while a tone is reported";
    // The emulated alarm keeps the mute as well.
    EXPECT_TRUE(EnclosureRig::scenario()["controllers"][0]["enclosures"][0]["alarms"][0]["muted"]);
    ASSERT_EQ(0, api_unmute_alarm(alarm));
    ASSERT_EQ(0, api_get_alarm_mute(alarm, &mute));
    EXPECT_EQ(0, mute);
}

TEST(EnclosureAlarms, Tones) {
    EnclosureRig rig(
        {{0, 7, ses(R"("alarms": [{"tone": 1, "tones": 3}, {"state": "not-installed"}])")}});
    ApiHandle e = EnclosureRig::enclosure(0, 0);
    ApiHandle alarm = alarmOf(e, 0);
    // Reads the tone bits the emulated alarm is sounding.
    auto tone = [] {
        return int(
            EnclosureRig::scenario()["controllers"][0]["enclosures"][0]["alarms"][0]["tone"]);
    };
    uint8_t state = 9;
    // Tone 1 is sounding and tones 3 (bits 1 and 2) are available, so asking for 2 gives 1 | 2 =
    // 3, while asking for 4 gives 132.
    ASSERT_EQ(0, api_set_alarm_on(alarm, 2));
    EXPECT_EQ(3, tone()) << "the requested bit joins those sounding";
    ASSERT_EQ(0, api_get_alarm_state(alarm, &state));
    EXPECT_EQ(1, state);
    EXPECT_EQ(-1, api_set_alarm_on(alarm, 4)) << "a tone the alarm does not have";
    EXPECT_EQ(132, EnclosureRig::apiCode());
    ASSERT_EQ(0, api_set_alarm_off(alarm));
    EXPECT_EQ(0, tone());
    ASSERT_EQ(0, api_get_alarm_state(alarm, &state));
    EXPECT_EQ(0, state);
    // Alarm 1 is not installed, so each call on it gives 99.
    ApiHandle missing = alarmOf(e, 1);
    uint8_t mute;
    const std::function<int32_t()> calls[] = {[&] { return api_mute_alarm(missing); },
                                              [&] { return api_set_alarm_on(missing, 1); },
                                              [&] { return api_get_alarm_mute(missing, &mute); },
                                              [&] { return api_get_alarm_state(missing, &state); }};
    for (const auto& call : calls) {
        err_api(45);
        EXPECT_EQ(-1, call());
        EXPECT_EQ(99, EnclosureRig::apiCode());
    }
    uint8_t ident = 9;
    ASSERT_EQ(0, api_set_alarm_identify(alarm, 1));
    ASSERT_EQ(0, api_get_alarm_identify(alarm, &ident));
    EXPECT_EQ(1, ident);
}

TEST(EnclosureAlarms, SafteAudibilityUnderTheDriverLock) {
    EnclosureRig rig(
        {{0, 7, R"([{"position": 3, "protocol": "saf-te", "alarms": [{}], "fans": [{}]}])"}});
    ApiHandle alarm = alarmOf(EnclosureRig::enclosure(0, 3), 0);
    uint32_t status = 9;
    ASSERT_EQ(0, api_mute_alarm(alarm));
    // Muting a SAF-TE alarm must leave the driver lock released afterwards.
    EXPECT_FALSE(vkemu::driverLockHeld(0));
    EXPECT_EQ(0, api_get_alarm_status(alarm, &status));
    // A muted SAF-TE alarm reads status 0; after unmuting it reads 1.
    EXPECT_EQ(0u, status);
    EXPECT_FALSE(EnclosureRig::scenario()["controllers"][0]["enclosures"][0]["audible"]);
    ASSERT_EQ(0, api_unmute_alarm(alarm));
    EXPECT_EQ(0, api_get_alarm_status(alarm, &status));
    EXPECT_EQ(1u, status);
    uint8_t mute;
    // SAF-TE has no mute readback (2), and a second alarm that does not exist gives 99.
    EXPECT_EQ(-1, api_get_alarm_mute(alarm, &mute));
    EXPECT_EQ(2, EnclosureRig::apiCode());
    ApiHandle second = alarmOf(EnclosureRig::enclosure(0, 3), 1);
    EXPECT_EQ(-1, api_mute_alarm(second));
    EXPECT_EQ(99, EnclosureRig::apiCode());
}

TEST(EnclosureAlarms, RepeatedAlarmsCountedOnceOnSomeEnclosures) {
    const char* subs = R"("subenclosures": [{"alarms": [{}], "fans": [{}, {}], "doors": [{}]},
                                             {"alarms": [{}], "fans": [{}], "doors": [{}]}])";
    struct Case {
        const char* vendor;
        int32_t alarms, doors, fans;
    } cases[] = {{"AMI", 1, 1, 3}, {"OTHER", 2, 2, 3}};
    // For the first vendor, the alarm and door repeated in each sub-enclosure count once; for the
    // other vendor they add up. Fans add up to 2 + 1 = 3 either way.
    for (const Case& c : cases) {
        EnclosureRig rig(
            {{0, 7,
              std::string(R"([{"position": 0, "vendor": ")") + c.vendor + "\", " + subs + "}]"}});
        ApiHandle e = EnclosureRig::enclosure(0, 0);
        int32_t n = 0;
        EXPECT_EQ(0, api_get_alarm_count(e, &n));
        EXPECT_EQ(c.alarms, n) << c.vendor;
        EXPECT_EQ(0, api_get_door_count(e, &n));
        EXPECT_EQ(c.doors, n) << c.vendor;
        EXPECT_EQ(0, api_get_fan_count(e, &n));
        EXPECT_EQ(c.fans, n) << c.vendor;
    }
}
