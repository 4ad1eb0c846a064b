// Parameter replies: the controller's identity, settings, timetable and
// battery, and the drive parameters, as the firmware (or a fuzzer) answers.
#include "tests/fuzz/fuzz_driver.h"
#include "vk_cli/access/api/battery.h"
#include "vk_cli/access/api/controller_info.h"
#include "vk_cli/access/api/controller_settings.h"
#include "vk_cli/access/api/drive_info.h"
#include "vk_cli/access/api/predicates.h"
#include "vk_cli/access/api/schedules.h"
#include "vk_cli/access/dispatch/dispatch.h"

namespace {

using namespace vk;
using vkfuzz::anyController;
using FDP = FuzzedDataProvider;

// Every identity getter runs once, with its return code ignored; all text getters share one
// 2048-byte buffer and all counts share one int.
void identity(FDP& in) {
    ApiHandle c = anyController(in);
    char text[2048];
    int32_t n;
    uint32_t u;
    api_get_controller_model(c, text);
    api_get_controller_serial(c, text);
    api_get_controller_firmware_version(c, text);
    api_get_controller_bios_version(c, text);
    api_get_controller_monitor_version(c, text);
    api_get_controller_pcb_version(c, text);
    api_get_controller_achip_version(c, text);
    api_get_controller_pchip_version(c, text);
    api_get_controller_port_count(c, &n);
    api_get_controller_drive_count(c, &n);
    api_get_controller_unit_count(c, &n);
    api_get_controller_memory_size(c, &u);
    api_get_controller_bus_info(c, &u);
    api_get_controller_max_units(c, &n);
    api_get_controller_firmware_srl(c, &u);
    api_get_driver_version(c, text);
    api_get_controller_family(c, &n);
}

void logs(FDP& in) {
    // static keeps the kControllerLogSize buffer off the stack; it is shared between runs.
    static char buffer[kControllerLogSize];
    ApiHandle c = anyController(in);
    // The input's bool picks either the diagnostic log or the ordinary log.
    if (in.ConsumeBool())
        api_get_controller_diag_log(c, buffer);
    else
        api_get_controller_log(c, buffer);
}

// The settings are read first, then the rebuild rate is written with any int32, negative and very
// large values included, and then AV mode is enabled.
void settings(FDP& in) {
    ApiHandle c = anyController(in);
    uint8_t b;
    int32_t n;
    uint16_t w;
    uint32_t size[2];
    api_get_controller_export_jbod(c, &b);
    api_get_controller_auto_rebuild(c, &b);
    api_get_controller_rebuild_rate(c, &n);
    api_get_controller_verify_rate(c, &n);
    api_get_controller_selftest_flags(c, &w);
    api_get_controller_spinups(c, &n);
    api_get_controller_stagger_time(c, &n);
    api_get_controller_coercion_factor(c, &n);
    api_get_controller_lun_size(c, size);
    int32_t rate = in.ConsumeIntegral<int32_t>();
    api_set_controller_rebuild_rate(c, &rate);
    api_enable_controller_av_mode(c);
}

void schedule(FDP& in) {
    ApiHandle c = anyController(in);
    ApiSchedule s;
    uint16_t start, hours;
    uint8_t state;
    api_get_controller_schedule(c, &s);
    // The slot runs from -1 to 8, so one negative slot is tried; the same slot is used for the
    // rebuild, self-test and verify tasks below.
    int32_t slot = in.ConsumeIntegralInRange<int32_t>(-1, 8);
    api_get_controller_rebuild_task(c, slot, &start, &hours);
    api_get_controller_selftest_task(c, slot, &start);
    api_get_controller_verify_start(c, &start);
    api_get_controller_rebuild_schedule(c, &state);
    // The two verify-task values are any int32s the input gives.
    api_set_controller_verify_task(c, slot, in.ConsumeIntegral<int32_t>(),
                                   in.ConsumeIntegral<int32_t>());
}

// The battery getters share 64-byte text buffers and ignore their results; the test is started
// only after every read.
void battery(FDP& in) {
    ApiHandle c = anyController(in);
    int32_t n;
    uint32_t u;
    char text[64];
    api_get_bbu_online_state(c, &n);
    api_get_bbu_status_word(c, &u);
    api_get_bbu_temperature(c, &n);
    api_get_bbu_serial(c, text);
    api_get_bbu_firmware_version(c, text);
    api_get_bbu_info_text(c, text);
    api_get_bbu_battery_install_date(c, text);
    api_get_bbu_last_capacity_test(c, text);
    api_get_bbu_backup_capacity(c, &n);
    api_get_bbu_status(c, &n);
    api_start_bbu_test(c);
}

// The drive comes from anyDrive, chosen by the input, and each drive parameter getter runs on it
// once, with its result ignored.
void driveParams(FDP& in) {
    ApiHandle d = vkfuzz::anyDrive(in);
    uint8_t b;
    uint8_t two[2];
    uint32_t u;
    uint32_t blocks[2];
    int32_t n;
    char text[64];
    // The WWN buffer is 8 bytes.
    uint8_t wwn[8];
    api_get_drive_status(d, &b);
    api_get_drive_capacity(d, blocks);
    api_get_drive_model(d, text);
    api_get_drive_serial(d, text);
    api_get_drive_firmware_version(d, text);
    api_get_drive_flags(d, &b);
    api_get_drive_link_speeds(d, two);
    api_get_drive_interface(d, &b);
    api_get_drive_port_count(d, &u);
    api_get_drive_reallocated_sectors(d, &u);
    api_get_drive_temperature(d, &n);
    api_get_drive_wwn(d, wwn);
}

// The six operations are handed to runOne together with the input.
const vkfuzz::Op kOps[] = {
    {"identity", identity}, {"logs", logs},       {"settings", settings},
    {"schedule", schedule}, {"battery", battery}, {"drive parameters", driveParams},
};

}  // namespace

// The whole input goes to runOne, and its result is returned.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vkfuzz::runOne(kOps, data, size);
}
