#include "vk_cli/access/tarsis/tarsis_unit.h"

#include "vk_cli/access/errors/error_record.h"

namespace vk {

namespace {
int32_t notYet() {
    return err_api(kApiNotSupported);
}
}  // namespace

int32_t tarsis_get_unit_list(ApiHandle, ApiHandleList128*) {
    return notYet();
}
int32_t tarsis_get_unit_flags(ApiHandle, uint8_t*) {
    return notYet();
}
int32_t tarsis_get_unit_write_cache(ApiHandle, uint8_t*) {
    return notYet();
}
int32_t tarsis_get_unit_status(ApiHandle, uint8_t*) {
    return notYet();
}
int32_t tarsis_get_unit_progress(ApiHandle, int32_t*) {
    return notYet();
}
int32_t tarsis_get_unit_type(ApiHandle, uint32_t*) {
    return notYet();
}
int32_t tarsis_get_unit_capacity(ApiHandle, uint32_t[2]) {
    return notYet();
}
int32_t tarsis_get_unit_stripe_size(ApiHandle, int32_t*) {
    return notYet();
}
int32_t tarsis_get_subunit_list(ApiHandle, ApiHandleList128*) {
    return notYet();
}
int32_t tarsis_get_drive_list(ApiHandle, ApiHandleList128*) {
    return notYet();
}
int32_t tarsis_get_port_list(ApiHandle, ApiHandleList128*) {
    return notYet();
}
int32_t tarsis_get_drive_unit(ApiHandle, ApiHandle*) {
    return notYet();
}
int32_t tarsis_get_unit_drive_list(ApiHandle, ApiHandleList128*) {
    return notYet();
}
int32_t tarsis_get_drive_status(ApiHandle, uint8_t*) {
    return notYet();
}
int32_t tarsis_get_drive_capacity(ApiHandle, uint32_t[2]) {
    return notYet();
}
int32_t tarsis_get_drive_model(ApiHandle, char[64]) {
    return notYet();
}
int32_t tarsis_get_drive_serial(ApiHandle, char[32]) {
    return notYet();
}
int32_t tarsis_get_drive_firmware_version(ApiHandle, char[32]) {
    return notYet();
}
int32_t tarsis_get_drive_smart_data(ApiHandle, uint8_t[512]) {
    return notYet();
}
int32_t tarsis_get_drive_identify_data(ApiHandle, uint8_t[512]) {
    return notYet();
}
int32_t tarsis_ata_passthrough(ApiHandle, int32_t, int32_t, uint16_t*, uint16_t*, uint16_t*,
                               uint16_t*, uint16_t*, uint8_t*, uint8_t*, void*, uint32_t) {
    return notYet();
}

}  // namespace vk
