// Temperature sensors of an enclosure.
#include <algorithm>
#include <cstring>

#include "vk_cli/access/api/enclosure_elements.h"
#include "vk_cli/access/enclosure/elements.h"

namespace vk {

namespace {

// Answers temperature sensor queries for enclosure handles. Each single-sensor getter goes through
// encl_on_element under kSensorRule, then decodes a four-byte SES element status or reads SAF-TE
// configuration and status bytes. ses_sensor_status and ses_sensor_temperature hold the decoding
// shared by the single and list forms. List getters walk up to 32 handles through sensorWalk with
// one page buffer, fill preset local arrays and copy a bounded prefix to the caller. On SAF-TE,
// status is always 0, the temperature is read from the status buffer, and every other request gets
// encl_unsupported.
constexpr int kListMax = 32;
constexpr uint8_t kNotInstalled = 5;
constexpr int kSesOffset = 20;    // SES reports the temperature + 20
constexpr int kSafteOffset = 10;  // SAF-TE, + 10

uint8_t code(const uint8_t e[4]) {
    return e[0] & 0x0F;
}

// kSensorRule is applied to the whole list, then one page buffer serves every element read in the
// walk.
template <class Fn>
int32_t sensorWalk(const ApiHandleList32& sensors, Fn&& fn) {
    return encl_bulk(kSensorRule, sensors, [&] {
        uint8_t page[kPageBufferSize];
        return encl_walk_list(encl_cache(), sensors.handles, sensors.count, kSesTempSensor, page,
                              fn);
    });
}

// A negative list count counts as 0.
uint32_t listed(const ApiHandleList32& l) {
    return uint32_t(std::max(l.count, 0));
}

}  // namespace

// Checks run in order: not installed gives 2, code 1 gives 0 even with limit bits set, code 2 or
// any of the low four bits of byte 3 give 1, and anything else gives 128.
uint8_t ses_sensor_status(const uint8_t e[4]) {
    if (code(e) == kNotInstalled) return 2;
    if (code(e) == 1) return 0;
    if (code(e) == 2 || (e[3] & 0x0F)) return 1;
    return 128;
}

int32_t ses_sensor_temperature(const uint8_t e[4], int32_t* celsius) {
    uint8_t c = code(e);
    // Codes 0 and 6 and above are unknown, and 5 means a missing sensor.
    if (c == 0 || c >= 6) return err_api(kApiSensorStatusUnknown);
    if (c == kNotInstalled) return err_api(kApiNoSensor);
    // A zero reading byte is refused rather than read as -20; byte 65 gives 45 degrees.
    if (e[2] == 0) return err_api(kApiBadTemperature);
    *celsius = int32_t(e[2]) - kSesOffset;
    return 0;
}

int32_t safte_celsius(uint8_t byte, bool celsius) {
    // The byte minus 10 is kept, or converted from Fahrenheit with integer division: byte 110
    // gives 100, then (500-160)/9 = 37.
    int32_t t = int32_t(byte) - kSafteOffset;
    return celsius ? t : (5 * t - 160) / 9;
}

int32_t api_get_temp_sensor_count(ApiHandle enclosure, int32_t* count) {
    return encl_count(enclosure, kSesTempSensor, count,
                      [](const SafteConfig& c) { return c.sensors; });
}

int32_t api_get_temp_sensor_list(ApiHandle enclosure, ApiHandleList32* out) {
    return encl_make_list(
        enclosure, out, [&](int32_t* n) { return api_get_temp_sensor_count(enclosure, n); },
        api_make_temp_sensor_handle);
}

// SAF-TE sensors always report status 0.
int32_t api_get_temp_sensor_status(ApiHandle sensor, uint8_t* status) {
    return encl_on_element(
        kSensorRule, sensor,
        [&] {
            return encl_with_element(sensor, kSesTempSensor, [&](const uint8_t* e) -> int32_t {
                *status = ses_sensor_status(e);
                return 0;
            });
        },
        [&] {
            *status = 0;
            return 0;
        });
}

int32_t api_get_temp_sensor_limit_flags(ApiHandle sensor, uint8_t* flags) {
    return encl_on_element(
        kSensorRule, sensor,
        [&] {
            return encl_with_element(sensor, kSesTempSensor, [&](const uint8_t* e) -> int32_t {
                if (code(e) == kNotInstalled) return err_api(kApiNoSensor);
                *flags = e[3] & 0x0F;
                return 0;
            });
        },
        encl_unsupported);
}

int32_t api_get_temp_sensor_temperature(ApiHandle sensor, int32_t* celsius) {
    return encl_on_element(
        kSensorRule, sensor,
        [&] {
            return encl_with_element(sensor, kSesTempSensor, [&](const uint8_t* e) -> int32_t {
                return ses_sensor_temperature(e, celsius);
            });
        },
        [&] {
            SafteConfig cfg;
            if (encl_safte_config(sensor, &cfg) != 0) return -1;
            // The index must be below the configured sensor count.
            if (sensor.b[2] >= cfg.sensors) return err_api(kApiNoSensor);
            uint8_t buf[kPageBufferSize];
            if (encl_safte_status(sensor, buf) != 0) return -1;
            // Sensor bytes start two past the slot bytes, and the first of those two is the one
            // the door status read takes; bit 0x80 of the configuration flags selects Celsius.
            uint8_t b = buf[cfg.fans + cfg.supplies + cfg.slots + 2 + sensor.b[2]];
            *celsius = safte_celsius(b, cfg.flags & 0x80);
            return 0;
        });
}

int32_t api_set_temp_sensor_identify(ApiHandle sensor, int32_t on) {
    return encl_on_element(
        kSensorRule, sensor,
        [&] {
            // Any value whose low byte is not 1 clears the indicator.
            return encl_set_element_ident(encl_cache(), sensor, kSesTempSensor,
                                          uint8_t(on) == 1 ? 1 : 0);
        },
        encl_unsupported);
}

int32_t api_get_temp_sensor_identify(ApiHandle sensor, uint8_t* identify) {
    return encl_on_element(
        kSensorRule, sensor,
        [&] { return encl_get_element_ident(encl_cache(), sensor, kSesTempSensor, identify); },
        encl_unsupported);
}

int32_t api_get_temp_sensor_status_list(ApiHandleList32 sensors, uint8_t* status,
                                        uint32_t status_size, uint8_t* limits,
                                        uint32_t limit_size) {
    uint32_t n = listed(sensors);
    // Both outputs are required, and sizes count bytes, one per sensor.
    if (status == nullptr || limits == nullptr || status_size < n || limit_size < n)
        return err_api(kApiBadArgument);
    uint8_t st[kListMax], lim[kListMax] = {};
    // Unvisited positions keep status 128 and limits 0, and not-installed sensors also keep limits
    // 0.
    std::memset(st, 128, sizeof st);
    int32_t rc = sensorWalk(sensors, [&](int32_t i, const uint8_t* e) {
        st[i] = ses_sensor_status(e);
        if (code(e) != kNotInstalled) lim[i] = e[3] & 0x0F;
    });
    if (rc != 0) return -1;
    std::memcpy(status, st, std::min<uint32_t>(status_size, kListMax));
    std::memcpy(limits, lim, std::min<uint32_t>(limit_size, kListMax));
    return 0;
}

int32_t api_get_temp_sensor_temperature_list(ApiHandleList32 sensors, int32_t* celsius,
                                             uint32_t size) {
    // size is in bytes, four per sensor.
    if (celsius == nullptr || size < 4 * listed(sensors)) return err_api(kApiBadArgument);
    int32_t out[kListMax] = {};
    bool failed = false;
    int32_t rc = sensorWalk(sensors, [&](int32_t i, const uint8_t* e) {
        // A sensor without a reading keeps 0 and fails the call; the rest go on.
        if (ses_sensor_temperature(e, &out[i]) != 0) failed = true;
    });
    if (rc != 0) return -1;
    // The copy is capped at the local array's 128 bytes.
    std::memcpy(celsius, out, std::min<uint32_t>(size, sizeof out));
    return failed ? -1 : 0;
}

int32_t api_get_temp_sensor_identify_list(ApiHandleList32 sensors, uint8_t* identify,
                                          uint32_t size) {
    if (identify == nullptr || size < listed(sensors)) return err_api(kApiBadArgument);
    uint8_t out[kListMax] = {};
    // Identify is the top bit of byte 1, and unvisited positions stay 0.
    if (sensorWalk(sensors, [&](int32_t i, const uint8_t* e) { out[i] = e[1] >> 7; }) != 0)
        return -1;
    std::memcpy(identify, out, std::min<uint32_t>(size, kListMax));
    return 0;
}

}  // namespace vk
