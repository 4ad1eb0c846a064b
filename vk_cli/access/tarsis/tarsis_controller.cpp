#include "vk_cli/access/tarsis/tarsis_controller.h"

#include "vk_cli/access/errors/error_record.h"

namespace vk {

// Not offered on this generation yet: each records "Feature not supported".
int32_t tarsis_get_controller_model(ApiHandle, char*) {
    return err_api(kApiNotSupported);
}
int32_t tarsis_get_controller_serial(ApiHandle, char*) {
    return err_api(kApiNotSupported);
}
int32_t tarsis_get_controller_pcb_version(ApiHandle, char*) {
    return err_api(kApiNotSupported);
}
int32_t tarsis_get_controller_achip_version(ApiHandle, char*) {
    return err_api(kApiNotSupported);
}
int32_t tarsis_get_controller_pchip_version(ApiHandle, char*) {
    return err_api(kApiNotSupported);
}
int32_t tarsis_get_controller_firmware_version(ApiHandle, char*) {
    return err_api(kApiNotSupported);
}
int32_t tarsis_get_controller_bios_version(ApiHandle, char*) {
    return err_api(kApiNotSupported);
}
int32_t tarsis_get_controller_monitor_version(ApiHandle, char*) {
    return err_api(kApiNotSupported);
}
int32_t tarsis_get_controller_port_count(ApiHandle, int32_t*) {
    return err_api(kApiNotSupported);
}
int32_t tarsis_get_controller_drive_count(ApiHandle, int32_t*) {
    return err_api(kApiNotSupported);
}
int32_t tarsis_get_controller_unit_count(ApiHandle, int32_t*) {
    return err_api(kApiNotSupported);
}
int32_t tarsis_get_controller_memory_size(ApiHandle, uint32_t*) {
    return err_api(kApiNotSupported);
}
int32_t tarsis_get_controller_diag_log(ApiHandle, char*) {
    return err_api(kApiNotSupported);
}
int32_t tarsis_start_controller_media_scan(ApiHandle) {
    return err_api(kApiNotSupported);
}
int32_t tarsis_stop_controller_media_scan(ApiHandle) {
    return err_api(kApiNotSupported);
}

int32_t tarsis_get_controller_rebuild_rate(ApiHandle, int32_t*) {
    return err_api(kApiNotSupported);
}
int32_t tarsis_set_controller_rebuild_rate(ApiHandle, const int32_t*) {
    return err_api(kApiNotSupported);
}
int32_t tarsis_get_controller_verify_rate(ApiHandle, int32_t*) {
    return err_api(kApiNotSupported);
}
int32_t tarsis_set_controller_verify_rate(ApiHandle, const int32_t*) {
    return err_api(kApiNotSupported);
}

int32_t tarsis_get_first_event(ApiHandle, ApiEvent*) {
    return err_api(kApiNotSupported);
}
int32_t tarsis_get_next_event(ApiHandle, uint32_t, ApiEvent*) {
    return err_api(kApiNotSupported);
}

}  // namespace vk
