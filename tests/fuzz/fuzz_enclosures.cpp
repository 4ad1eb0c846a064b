// Enclosure pages: discovery (INQUIRY, the SES configuration page or the
// SAF-TE configuration buffer), then the status of the enclosure and of each
// of its elements, single and in lists, and the control pages written back.
#include "tests/fuzz/fuzz_driver.h"
#include "vk_cli/access/api/enclosure_elements.h"
#include "vk_cli/access/api/enclosures.h"

namespace {

using namespace vk;
using FDP = FuzzedDataProvider;

// The first enclosure the controller reports, or any address the input names.
bool enclosure(FDP& in, ApiHandle* out) {
    // With a true bool the input names the enclosure address as any byte, whether or not it
    // exists; the function returns true only when the make call reports 0.
    ApiHandle c = vkfuzz::anyController(in);
    if (in.ConsumeBool()) {
        return api_make_enclosure_handle(c.controller(), in.ConsumeIntegral<uint8_t>(), out) == 0;
    }
    // The list is cleared first so its count starts from a known value. A failed call, or a count
    // outside 1..16, is refused before indexing, because the pick below ranges over 0..count-1; a
    // count of 3, for example, picks from handles 0, 1 or 2.
    ApiHandleList16 list;
    list.clear();
    if (api_get_enclosure_list(c, &list) != 0 || list.count <= 0 || list.count > 16) return false;
    *out = list.handles[in.ConsumeIntegralInRange<int32_t>(0, list.count - 1)];
    return true;
}

// Every identity getter runs on one enclosure, with its return code ignored, so each call runs
// whatever the previous one did; the text getters share one 128-byte buffer.
void identity(FDP& in) {
    ApiHandle e;
    if (!enclosure(in, &e)) return;
    char text[128];
    uint8_t bytes[128];
    uint32_t status;
    // The help-text call is told a length from 0 up to 128, the size of text, so zero and short
    // lengths are tried as well as the full buffer.
    int32_t length = in.ConsumeIntegralInRange<int32_t>(0, sizeof text);
    api_get_enclosure_vendor(e, text);
    api_get_enclosure_product_id(e, text);
    api_get_enclosure_product_revision(e, text);
    api_get_enclosure_logical_id(e, bytes);
    api_get_enclosure_serial_number(e, bytes);
    api_get_enclosure_help_text(e, text, &length);
    api_get_enclosure_status(e, &status);
    int32_t count;
    // The all-enclosure count takes no handle, so it runs whichever enclosure was picked.
    api_get_all_enclosure_count(&count);
}

// A single index byte is tried against each element kind. The make call may refuse it, and only a
// handle made with 0 is read and then controlled.
void elements(FDP& in) {
    ApiHandle e;
    if (!enclosure(in, &e)) return;
    uint8_t index = in.ConsumeIntegral<uint8_t>();
    ApiHandle h;
    uint8_t b;
    uint32_t u;
    int32_t n;
    if (api_make_fan_handle(e, index, &h) == 0) {
        api_get_fan_status(h, &b);
        api_get_fan_rpm(h, &n);
        // The speed step is any byte the input gives.
        api_set_fan_speed_step(h, in.ConsumeIntegral<uint8_t>());
    }
    if (api_make_alarm_handle(e, index, &h) == 0) {
        api_get_alarm_status(h, &u);
        api_mute_alarm(h);
    }
    if (api_make_door_handle(e, index, &h) == 0) api_get_door_status(h, &n);
    if (api_make_slot_handle(e, index, &h) == 0) {
        api_get_slot_status(h, &u);
        // Whether identify is switched on or off also comes from the input.
        api_set_slot_identify(h, in.ConsumeBool());
        ApiHandle port;
        api_get_slot_port(h, &port);
    }
    if (api_make_temp_sensor_handle(e, index, &h) == 0) api_get_temp_sensor_temperature(h, &n);
    if (api_make_power_supply_handle(e, index, &h) == 0) {
        api_get_power_supply_status(h, &b);
        api_set_power_supply_off(h);
    }
}

// Each list call is given the capacity of its array: 16 for fans and supplies, 128 for slots and
// 32 for sensors. Only the fan status list and the slot status list take an input-chosen capacity,
// from 0 up to their array length, so short outputs are tried.
void lists(FDP& in) {
    ApiHandle e;
    if (!enclosure(in, &e)) return;
    uint8_t first[256], second[256];
    uint32_t flags[128];
    int32_t celsius[32];
    ApiHandleList16 fans, supplies;
    fans.clear();
    supplies.clear();
    if (api_get_fan_list(e, &fans) == 0) {
        api_get_fan_status_list(fans, first, in.ConsumeIntegralInRange<uint32_t>(0, 16));
        api_get_fan_speed_list(fans, first, 16, celsius, 16);
    }
    if (api_get_power_supply_list(e, &supplies) == 0)
        api_get_power_supply_status_list(supplies, first, 16, second, 16);
    ApiHandleList128 slots;
    slots.clear();
    if (api_get_slot_list(e, &slots) == 0) {
        api_get_slot_status_list(slots, flags, in.ConsumeIntegralInRange<uint32_t>(0, 128));
        api_get_slot_identify_list(slots, first, 128);
    }
    ApiHandleList32 sensors;
    sensors.clear();
    if (api_get_temp_sensor_list(e, &sensors) == 0) {
        api_get_temp_sensor_temperature_list(sensors, celsius, 32);
        api_get_temp_sensor_status_list(sensors, first, 32, second, 32);
    }
}

// ConsumeBytes may return fewer than cdbLength bytes when the input runs out; the rest of cdb
// stays zero, while the length passed is still cdbLength.
void raw(FDP& in) {
    ApiHandle e;
    if (!enclosure(in, &e)) return;
    uint8_t cdb[16] = {};
    int32_t cdbLength = in.ConsumeIntegralInRange<int32_t>(0, 16);
    std::vector<uint8_t> typed = in.ConsumeBytes<uint8_t>(size_t(cdbLength));
    std::copy(typed.begin(), typed.end(), cdb);
    uint8_t status = 0, sense[252] = {};
    // static keeps the 64 KiB buffer off the stack; its contents carry over from one run to the
    // next.
    static uint8_t data[64 * 1024];
    // The sense length runs from 0 to 252 and the data length from 0 to 65536, so each stays
    // within its array.
    api_send_enclosure_scsi_command(e, cdb, cdbLength, &status, sense,
                                    in.ConsumeIntegralInRange<int32_t>(0, sizeof sense), data,
                                    in.ConsumeIntegralInRange<int32_t>(0, sizeof data));
}

// Each entry pairs a name with one operation, and this table is handed to runOne together with the
// input.
const vkfuzz::Op kOps[] = {
    {"enclosure identity", identity},
    {"one element of each kind", elements},
    {"element lists", lists},
    {"raw command with sense", raw},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vkfuzz::runOne(kOps, data, size);
}
