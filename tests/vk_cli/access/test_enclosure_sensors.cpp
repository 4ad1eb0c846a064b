/*
 * Checks how temperature sensors and power supplies in emulated SES and SAF-TE enclosures are
 * decoded and reported through the access API. Table-driven tests feed raw element bytes to the
 * pure decoders ses_sensor_status, ses_sensor_temperature, safte_celsius and ses_supply_status.
 * The other tests build an EnclosureRig from a JSON scenario, make element handles from an
 * enclosure handle and an index, and then call the API. A failing call returns -1 and leaves a
 * code that EnclosureRig::apiCode reads back. Some tests also compare vkemu::ioctlCount before and
 * after a call to show that it reached no device.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/vk_cli/support/enclosure_rig.h"
#include "vk_cli/access/api/enclosure_elements.h"

using namespace vk;
using vktest::EnclosureRig;

namespace {

// Builds the handle of temperature sensor i of enclosure e and fails the test unless the make call
// returns 0; the handle starts blank, so a failed make returns a blank handle.
ApiHandle sensorOf(ApiHandle e, uint8_t i) {
    ApiHandle h = ApiHandle::blank();
    EXPECT_EQ(0, api_make_temp_sensor_handle(e, i, &h));
    return h;
}

// Builds the handle of power supply i of enclosure e, with the same check and blank start as
// sensorOf.
ApiHandle supplyOf(ApiHandle e, uint8_t i) {
    ApiHandle h = ApiHandle::blank();
    EXPECT_EQ(0, api_make_power_supply_handle(e, i, &h));
    return h;
}

// Returns n empty JSON objects separated by commas, e.g. many(3) is "{}, {}, {}"; any n below 2
// still gives one object.
std::string many(int n) {
    std::string s = "{}";
    for (int i = 1; i < n; ++i) s += ", {}";
    return s;
}

}  // namespace

// Each row pairs four raw element bytes with the expected status, the temperature return code, and
// either the decoded Celsius value or the API code left on failure. The temperatures fit byte 2
// minus 20: 45 gives 25 and 10 gives -10, while a byte 2 of 0 is refused with code 121.
TEST(EnclosureSensors, Decodings) {
    struct Case {
        uint8_t e[4];
        uint8_t status;
        int32_t rc, celsius, api;
    } cases[] = {
        {{0x01, 0, 45, 0x04}, 0, 0, 25, 0},  // OK with a limit bit still OK
        {{0x03, 0, 45, 0x00}, 128, 0, 25, 0},   {{0x03, 0, 45, 0x01}, 1, 0, 25, 0},
        {{0x02, 0, 10, 0x00}, 1, 0, -10, 0},    {{0x01, 0, 0, 0x00}, 0, -1, 0, 121},
        {{0x05, 0, 45, 0x0F}, 2, -1, 0, 111},   {{0x00, 0, 45, 0x00}, 128, -1, 0, 125},
        {{0x06, 0, 45, 0x00}, 128, -1, 0, 125},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.status, ses_sensor_status(c.e)) << int(c.e[0]);
        // t starts at 999, so a decode that succeeds must have written it.
        int32_t t = 999;
        EXPECT_EQ(c.rc, ses_sensor_temperature(c.e, &t)) << int(c.e[0]);
        if (c.rc == 0) {
            EXPECT_EQ(c.celsius, t);
        } else {
            // The API code is only meaningful after a failed decode, so rows that succeed skip it.
            EXPECT_EQ(c.api, EnclosureRig::apiCode());
        }
    }
    struct Safte {
        uint8_t byte;
        bool celsius;
        int32_t t;
    } safte[] = {{87, false, 25}, {35, false, -3}, {35, true, 25}, {0, true, -10}};
    // The rows fit a raw value of byte minus 10, read as Fahrenheit unless the flag is set: 87
    // gives 77 °F, which is 25 °C; 35 gives 25 °F, about -3.9 °C, truncated to -3; with the flag
    // set, 35 is 25 °C and 0 is -10 °C.
    for (const Safte& c : safte) EXPECT_EQ(c.t, safte_celsius(c.byte, c.celsius)) << int(c.byte);
}

// Sensor 1 is not installed, so reading its limit flags fails with 111, while list calls still
// cover the other two sensors.
TEST(EnclosureSensors, SesSensors) {
    EnclosureRig rig({{0, 7,
                       R"([{"position": 0, "sensors": [{"celsius": 25, "limits": 4},
                            {"state": "not-installed", "limits": 15}, {"celsius": 41, "ident": true}]}])"}});
    ApiHandle e = EnclosureRig::enclosure(0, 0);
    int32_t t = 0;
    uint8_t flags = 0, status = 0, ident = 0;
    ASSERT_EQ(0, api_get_temp_sensor_temperature(sensorOf(e, 0), &t));
    EXPECT_EQ(25, t);
    ASSERT_EQ(0, api_get_temp_sensor_limit_flags(sensorOf(e, 0), &flags));
    EXPECT_EQ(4, flags);
    EXPECT_EQ(-1, api_get_temp_sensor_limit_flags(sensorOf(e, 1), &flags));
    EXPECT_EQ(111, EnclosureRig::apiCode());
    ASSERT_EQ(0, api_set_temp_sensor_identify(sensorOf(e, 0), 1));
    ASSERT_EQ(0, api_get_temp_sensor_identify(sensorOf(e, 0), &ident));
    EXPECT_EQ(1, ident);

    ApiHandleList32 l;
    ASSERT_EQ(0, api_get_temp_sensor_list(e, &l));
    ASSERT_EQ(3, l.count);
    int32_t temps[4] = {-7, -7, -7, -7};
    // The size is in bytes, and 12 fits exactly three int32 values. The call reports sensor 1's
    // failure with -1 but still writes 25 and 41 for the others and 0 for the missing one, and it
    // leaves temps[3] untouched.
    EXPECT_EQ(-1, api_get_temp_sensor_temperature_list(l, temps, 12));
    EXPECT_EQ(111, EnclosureRig::apiCode());
    EXPECT_EQ(25, temps[0]);
    EXPECT_EQ(0, temps[1]);
    EXPECT_EQ(41, temps[2]);
    EXPECT_EQ(-7, temps[3]);
    uint8_t st[3], lim[3], ids[3];
    // Both buffers take one byte per sensor; the missing sensor reports status 2 and no limit
    // bits.
    ASSERT_EQ(0, api_get_temp_sensor_status_list(l, st, 3, lim, 3));
    EXPECT_EQ(0, st[0]);
    EXPECT_EQ(4, lim[0]);
    EXPECT_EQ(2, st[1]);
    EXPECT_EQ(0, lim[1]) << "not installed: no limit flags";
    ASSERT_EQ(0, api_get_temp_sensor_identify_list(l, ids, 3));
    EXPECT_EQ(1, ids[0]);
    EXPECT_EQ(0, ids[1]);
    EXPECT_EQ(1, ids[2]);
    // A null limit buffer is refused with 122 even though a size is given for it.
    EXPECT_EQ(-1, api_get_temp_sensor_status_list(l, st, 3, nullptr, 3));
    EXPECT_EQ(122, EnclosureRig::apiCode());
    // 11 bytes is one short of three int32 values, so the size check fails with 122.
    EXPECT_EQ(-1, api_get_temp_sensor_temperature_list(l, temps, 11));
    EXPECT_EQ(122, EnclosureRig::apiCode());
    // A count of 33 is more than ApiHandleList32 accepts (see ListCapacity), so the call fails
    // with 122 even though the 64-byte buffer would fit.
    l.count = 33;
    EXPECT_EQ(-1, api_get_temp_sensor_identify_list(l, ids, 64));
    EXPECT_EQ(122, EnclosureRig::apiCode());
    // Index 0xFF names no sensor and fails with 111, the same code as an absent sensor.
    EXPECT_EQ(-1, api_get_temp_sensor_status(sensorOf(e, 0xFF), &status));
    EXPECT_EQ(111, EnclosureRig::apiCode());
    // Rewriting b[0] to kHandlePowerSupply retypes a valid sensor handle, and the sensor call
    // rejects the wrong type with 110.
    ApiHandle supply = sensorOf(e, 0);
    supply.b[0] = kHandlePowerSupply;
    EXPECT_EQ(-1, api_get_temp_sensor_status(supply, &status));
    EXPECT_EQ(110, EnclosureRig::apiCode());
}

// The SAF-TE shelf reports in Fahrenheit and sits at position 1, so its handle is enclosure(0, 1).
TEST(EnclosureSensors, SafteSensors) {
    EnclosureRig rig({{0, 7,
                       R"([{"position": 1, "protocol": "saf-te", "fahrenheit": true,
                            "fans": [{}], "supplies": [{}, {}], "slots": [{"port": 0}, {}],
                            "sensors": [{"celsius": 25}, {"celsius": -4}]}])"}});
    ApiHandle e = EnclosureRig::enclosure(0, 1);
    int32_t t = 0, n = 0;
    uint8_t status = 9, flags;
    ASSERT_EQ(0, api_get_temp_sensor_count(e, &n));
    EXPECT_EQ(2, n);
    ASSERT_EQ(0, api_get_temp_sensor_temperature(sensorOf(e, 0), &t));
    EXPECT_EQ(25, t);
    ASSERT_EQ(0, api_get_temp_sensor_temperature(sensorOf(e, 1), &t));
    EXPECT_EQ(-3, t) << "25 F, truncated toward zero";
    // A SAF-TE sensor's status comes back as 0 without any ioctl, which the unchanged counter
    // shows.
    uint64_t before = vkemu::ioctlCount();
    EXPECT_EQ(0, api_get_temp_sensor_status(sensorOf(e, 1), &status));
    EXPECT_EQ(0, status);
    EXPECT_EQ(before, vkemu::ioctlCount());
    // Only two sensors exist, so index 2 fails with 111.
    EXPECT_EQ(-1, api_get_temp_sensor_temperature(sensorOf(e, 2), &t));
    EXPECT_EQ(111, EnclosureRig::apiCode());
    // SAF-TE sensors carry no limit flags, so the call fails with code 2.
    EXPECT_EQ(-1, api_get_temp_sensor_limit_flags(sensorOf(e, 0), &flags));
    EXPECT_EQ(2, EnclosureRig::apiCode());
}

// 33 sensors overflow the 32-entry list, so listing fails with 110.
TEST(EnclosureSensors, ListCapacity) {
    EnclosureRig rig({{0, 7, R"([{"position": 0, "sensors": [)" + many(33) + "]}]"}});
    ApiHandleList32 l;
    EXPECT_EQ(-1, api_get_temp_sensor_list(EnclosureRig::enclosure(0, 0), &l));
    EXPECT_EQ(110, EnclosureRig::apiCode());
}

// Each row pairs raw element bytes with a supply status; the rows differ mostly in byte 3, which
// is why that byte is printed when a row fails.
TEST(EnclosureSupplies, Decodings) {
    struct Case {
        uint8_t e[4];
        uint8_t status;
    } cases[] = {
        {{0x01, 0, 0, 0x10}, 3}, {{0x01, 0, 0, 0x50}, 1}, {{0x03, 0, 0, 0x00}, 128},
        {{0x05, 0, 0, 0x50}, 2}, {{0x01, 0, 0, 0x20}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.status, ses_supply_status(c.e)) << int(c.e[3]);
}

// Controller 0 has four SES supplies: one faulted, one not installed, one faulted with identify
// on, and one that ignores control requests. Controller 1 has 17 supplies, one more than
// ApiHandleList16 accepts.
TEST(EnclosureSupplies, SesSupplies) {
    EnclosureRig rig({{0, 8,
                       R"([{"position": 0, "supplies": [{"faults": 5}, {"state": "not-installed"},
                            {"faults": 2, "ident": true}, {"ignores_control": true}]}])"},
                      {1, 8, R"([{"position": 0, "supplies": [)" + many(17) + "]}]"}});
    ApiHandle e = EnclosureRig::enclosure(0, 0);
    uint8_t fault = 0, status = 0;
    ASSERT_EQ(0, api_get_power_supply_fault(supplyOf(e, 0), &fault));
    EXPECT_EQ(5, fault) << "over-voltage and over-current";
    // A supply that is not installed has no fault bits to read and fails with 118.
    EXPECT_EQ(-1, api_get_power_supply_fault(supplyOf(e, 1), &fault));
    EXPECT_EQ(118, EnclosureRig::apiCode());
    ApiHandleList16 l;
    ASSERT_EQ(0, api_get_power_supply_list(e, &l));
    ASSERT_EQ(4, l.count);
    uint8_t st[4], fl[4], ids[4];
    // Each buffer takes one byte per supply; the missing supply reports status 2 and no fault
    // bits.
    ASSERT_EQ(0, api_get_power_supply_status_list(l, st, 4, fl, 4));
    EXPECT_EQ(0, st[0]);
    EXPECT_EQ(5, fl[0]);
    EXPECT_EQ(2, st[1]);
    EXPECT_EQ(0, fl[1]);
    EXPECT_EQ(2, fl[2]);
    ASSERT_EQ(0, api_get_power_supply_identify_list(l, ids, 4));
    EXPECT_EQ(1, ids[2]);
    // A status buffer of 3 bytes for four supplies fails with 122, even though the fault buffer is
    // large enough.
    EXPECT_EQ(-1, api_get_power_supply_status_list(l, st, 3, fl, 4));
    EXPECT_EQ(122, EnclosureRig::apiCode());
    // 17 is more than the 16 entries the list type accepts, so the call fails with 122.
    l.count = 17;
    EXPECT_EQ(-1, api_get_power_supply_identify_list(l, ids, 64));
    EXPECT_EQ(122, EnclosureRig::apiCode());

    // Off and on again, read back from the enclosure.
    int32_t state = -1;
    // After supply 0 is turned off, status 3 and power state 1 are read back, and the scenario's
    // "on" field shows the change.
    ASSERT_EQ(0, api_set_power_supply_off(supplyOf(e, 0)));
    ASSERT_EQ(0, api_get_power_supply_status(supplyOf(e, 0), &status));
    EXPECT_EQ(3, status);
    ASSERT_EQ(0, api_get_power_supply_power_state(supplyOf(e, 0), &state));
    EXPECT_EQ(1, state);
    EXPECT_FALSE(EnclosureRig::scenario()["controllers"][0]["enclosures"][0]["supplies"][0]["on"]);
    ASSERT_EQ(0, api_set_power_supply_on(supplyOf(e, 0)));
    ASSERT_EQ(0, api_get_power_supply_status(supplyOf(e, 0), &status));
    EXPECT_EQ(0, status);
    // An enclosure that does not carry the request out.
    EXPECT_EQ(-1, api_set_power_supply_off(supplyOf(e, 3)));
    EXPECT_EQ(2, EnclosureRig::apiCode());
    EXPECT_EQ(-1, api_set_power_supply_on(supplyOf(e, 1)));
    EXPECT_EQ(118, EnclosureRig::apiCode());

    // Setting byte 2 of the handle to 16 points past the four supplies, and the call fails with
    // 118.
    ApiHandle bad = supplyOf(e, 0);
    bad.b[2] = 16;
    EXPECT_EQ(-1, api_get_power_supply_status(bad, &status));
    EXPECT_EQ(118, EnclosureRig::apiCode());
    // The enclosure with 17 supplies cannot be listed, and the call fails with 117.
    EXPECT_EQ(-1, api_get_power_supply_list(EnclosureRig::enclosure(1, 0), &l));
    EXPECT_EQ(117, EnclosureRig::apiCode());
}

// Identify on a supply is refused with 2, and on a handle retyped to kHandleFan with 117; the
// unchanged counter shows that neither call issues an ioctl.
TEST(EnclosureSupplies, IdentifyIsNeverSet) {
    EnclosureRig rig({{0, 6, R"([{"position": 0, "supplies": [{}]}])"}});
    ApiHandle s = supplyOf(EnclosureRig::enclosure(0, 0), 0), fan = s;
    fan.b[0] = kHandleFan;
    uint64_t before = vkemu::ioctlCount();
    EXPECT_EQ(-1, api_set_power_supply_identify(s, 1));
    EXPECT_EQ(2, EnclosureRig::apiCode());
    EXPECT_EQ(-1, api_set_power_supply_identify(fan, 1));
    EXPECT_EQ(117, EnclosureRig::apiCode());
    EXPECT_EQ(before, vkemu::ioctlCount());
}

TEST(EnclosureSupplies, SafteSupplies) {
    EnclosureRig rig(
        {{0, 7, R"([{"position": 0, "protocol": "saf-te", "supplies": [{"fail": true}, {}]}])"}});
    ApiHandle e = EnclosureRig::enclosure(0, 0);
    int32_t n = 0;
    uint8_t status = 9, fault;
    ASSERT_EQ(0, api_get_power_supply_count(e, &n));
    EXPECT_EQ(2, n);
    EXPECT_EQ(0, api_get_power_supply_status(supplyOf(e, 0), &status));
    EXPECT_EQ(0, status) << "SAF-TE supplies always report OK";
    // These three calls work only over SES. Each is preceded by err_api(45), so reading code 2
    // afterwards shows that the call itself recorded the refusal.
    const std::function<int32_t()> sesOnly[] = {
        [&] { return api_get_power_supply_fault(supplyOf(e, 0), &fault); },
        [&] { return api_set_power_supply_off(supplyOf(e, 0)); },
        [&] { return api_get_power_supply_identify(supplyOf(e, 0), &fault); }};
    for (const auto& call : sesOnly) {
        err_api(45);
        EXPECT_EQ(-1, call());
        EXPECT_EQ(2, EnclosureRig::apiCode());
    }
}
