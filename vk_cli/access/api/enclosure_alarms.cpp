// Audible alarms of an enclosure.
#include "vk_cli/access/api/enclosure_elements.h"
#include "vk_cli/access/enclosure/elements.h"

namespace vk {

namespace {

// Element code for an alarm that is not installed; installed and ses_alarm_status both test it.
constexpr uint8_t kNotInstalled = 5;

// Masks for encl_write_alarm_control: mute and unmute write under kMaskMute, tone changes under
// kMaskTone.
enum : uint8_t {
    kMaskIdent = 0x1,
    kMaskMute = 0x2,
    kMaskTone = 0x8,
};

// Element code: the low four bits of byte 0 of an SES element.
uint8_t code(const uint8_t e[4]) {
    return e[0] & 0x0F;
}

// Reads the element and hands it to fn unless the alarm is not installed.
template <class Fn>
int32_t installed(ApiHandle alarm, Fn&& fn) {
    // An alarm that is not installed gives the no-alarm error and fn is not called; otherwise the
    // call returns 0 after fn runs.
    return encl_with_element(alarm, kSesAlarm, [&](const uint8_t* e) -> int32_t {
        if (code(e) == kNotInstalled) return err_api(kApiNoAlarm);
        fn(e);
        return 0;
    });
}

int32_t audibility(ApiHandle alarm, uint8_t audible) {
    return encl_on_element(
        kAlarmRule, alarm,
        [&] {
            // Bit 0x40 of byte 3 asks for mute. audible 1 clears it and any other value sets it,
            // so mute passes 0 and gets 0x40.
            uint8_t control[4] = {0x80, 0, 0, uint8_t(audible != 1 ? 0x40 : 0)};
            return encl_write_alarm_control(encl_cache(), alarm, kMaskMute, control);
        },
        [&] {
            // The SAF-TE path checks the alarm index against the alarm count first, so index 1
            // with a count of 1 is refused; here any nonzero audible means sound.
            int32_t count = 0;
            ApiHandle enclosure;
            api_get_element_enclosure(alarm, &enclosure);
            if (api_get_alarm_count(enclosure, &count) != 0) return -1;
            if (alarm.b[2] >= count) return err_api(kApiNoAlarm);
            return encl_safte_set_audible(encl_cache(), alarm, audible != 0);
        });
}

int32_t tone(ApiHandle alarm, uint8_t bits) {
    return encl_on_element(
        kAlarmRule, alarm,
        [&] {
            // Only the low four bits carry the tone, so off writes 0.
            uint8_t control[4] = {0x80, 0, 0, uint8_t(bits & 0x0F)};
            return encl_write_alarm_control(encl_cache(), alarm, kMaskTone, control);
        },
        encl_unsupported);
}

}  // namespace

// A set fail bit (0x40 in byte 1) outranks mute. E.g. code 1 with byte 3 = 0x40 gives 3, byte 3 =
// 0x43 gives 5, and code 2 with byte 3 = 0x40 also gives 5.
uint32_t ses_alarm_status(const uint8_t e[4]) {
    if (code(e) == kNotInstalled) return 2;
    if (e[1] & 0x40) return 4;
    bool sounding = (e[3] & 0x0F) != 0;
    if (e[3] & 0x40) return (code(e) == 2 || code(e) == 4 || sounding) ? 5 : 3;
    return sounding ? 1 : 0;
}

int32_t api_get_alarm_count(ApiHandle enclosure, int32_t* count) {
    // SAF-TE counts one alarm when its configuration has an alarm and none otherwise.
    return encl_count(enclosure, kSesAlarm, count,
                      [](const SafteConfig& c) { return c.alarm ? 1 : 0; });
}

int32_t api_get_alarm_list(ApiHandle enclosure, ApiHandleList16* out) {
    return encl_make_list(
        enclosure, out, [&](int32_t* n) { return api_get_alarm_count(enclosure, n); },
        api_make_alarm_handle);
}

int32_t api_get_alarm_status(ApiHandle alarm, uint32_t* status) {
    return encl_on_element(
        kAlarmRule, alarm,
        [&] {
            return encl_with_element(alarm, kSesAlarm, [&](const uint8_t* e) -> int32_t {
                *status = ses_alarm_status(e);
                return 0;
            });
        },
        [&] {
            SafteConfig cfg;
            if (encl_safte_config(alarm, &cfg) != 0) return -1;
            if (alarm.b[2] >= cfg.alarm) return err_api(kApiNoAlarm);
            uint8_t buf[kPageBufferSize];
            if (encl_safte_status(alarm, buf) != 0) return -1;
            *status = buf[cfg.fans + cfg.supplies + cfg.slots + 1 + alarm.b[2]];
            return 0;
        });
}

int32_t api_set_alarm_identify(ApiHandle alarm, int32_t value) {
    return encl_on_element(
        kAlarmRule, alarm,
        [&] { return encl_set_element_ident(encl_cache(), alarm, kSesAlarm, value == 1 ? 1 : 0); },
        encl_unsupported);
}

int32_t api_get_alarm_identify(ApiHandle alarm, uint8_t* identify) {
    return encl_on_element(
        kAlarmRule, alarm,
        [&] { return encl_get_element_ident(encl_cache(), alarm, kSesAlarm, identify); },
        encl_unsupported);
}

int32_t api_mute_alarm(ApiHandle alarm) {
    return audibility(alarm, 0);
}
int32_t api_unmute_alarm(ApiHandle alarm) {
    return audibility(alarm, 1);
}

int32_t api_get_alarm_mute(ApiHandle alarm, uint8_t* mute) {
    return encl_on_element(
        kAlarmRule, alarm,
        [&] { return installed(alarm, [&](const uint8_t* e) { *mute = (e[3] >> 6) & 1; }); },
        encl_unsupported);
}

int32_t api_set_alarm_on(ApiHandle alarm, int32_t t) {
    return tone(alarm, uint8_t(t & 0x0F));
}
int32_t api_set_alarm_off(ApiHandle alarm) {
    return tone(alarm, 0);
}

int32_t api_get_alarm_state(ApiHandle alarm, uint8_t* state) {
    return encl_on_element(
        kAlarmRule, alarm,
        [&] {
            // State is 1 when any of the four tone bits is set.
            return installed(alarm, [&](const uint8_t* e) { *state = (e[3] & 0x0F) != 0 ? 1 : 0; });
        },
        encl_unsupported);
}

}  // namespace vk
