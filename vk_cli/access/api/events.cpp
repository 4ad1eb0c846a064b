/*
 * Fetches controller events from the driver one record at a time and turns each 112-byte driver
 * record into the caller's ApiEvent. The api_get_* calls pick a back end by family. Tarsis
 * controllers use their own first and next functions, and the other accepted families use
 * corvane_get_event with the matching control code; last and previous are offered only for
 * Corvane9. corvane_get_event opens the controller, sends the request, closes it and passes the
 * raw record to corvane_build_event, which merges the parameter and the description into one
 * display text.
 */
#include "vk_cli/access/api/events.h"

#include <cstring>
#include <string>

#include "vk_cli/access/dispatch/dispatch.h"
#include "vk_cli/access/errors/messages.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/access/os/facade.h"
#include "vk_cli/access/os/os_awareness.h"
#include "vk_cli/access/tarsis/tarsis_controller.h"

namespace vk {

void corvane_build_event(ApiHandle controller, const uint8_t raw[kDriverEventSize], ApiEvent* out) {
    ApiEvent e;
    std::memset(&e, 0, sizeof e);
    // Header fields come from fixed offsets: sequence id at 0, time at 4, code at 8 and severity
    // at 10.
    e.sequence_id = get32(raw);
    e.time = get32(raw + 4);
    e.code = uint16_t(get16(raw + 8));
    e.severity = raw[10];
    e.byte11 = raw[11];
    e.byte12 = raw[12];

    // The parameter text and the description after it share bytes 14-111;
    // neither is trusted to carry its terminator.
    const char* area = reinterpret_cast<const char*>(raw + kDriverEventTextOffset);
    const size_t areaSize = kDriverEventSize - kDriverEventTextOffset;
    // The limit of areaSize - 1 keeps descStart inside the area. Example: with no NUL in the area,
    // paramLen is 97, descStart is 98 and the description is empty.
    size_t paramLen = strnlen(area, areaSize - 1);
    std::memcpy(e.parameter, area, paramLen);
    e.parameter_length = uint8_t(paramLen);

    size_t descStart = paramLen + 1;
    std::string description(area + descStart, strnlen(area + descStart, areaSize - descStart));
    // An empty description falls back to the message registered for the event code in class
    // kClassEvent.
    if (description.empty())
        description = err_get_message(err_global_ring(), kClassEvent, e.code, nullptr, 0);

    std::string text = description;
    if (paramLen != 0) text += ": " + std::string(e.parameter, paramLen);
    // The joined text is cut to 255 bytes; because e was zeroed, the byte after it already
    // terminates it.
    size_t textLen = std::min(text.size(), sizeof e.text - 1);
    std::memcpy(e.text, text.data(), textLen);
    e.text_length = uint8_t(textLen);

    // Only on the VM driver is the time converted to local time.
    if (os_is_vm_driver(controller) == 1) e.time = uint32_t(os_time_to_local(int32_t(e.time)));
    std::memcpy(out, &e, sizeof e);
}

int32_t corvane_get_event(ApiHandle controller, uint32_t control_code, uint32_t sequence_id,
                          ApiEvent* out) {
    ApiHandle ctl = controllerOf(controller);
    int fd;
    if (os_open_controller(ctl, &fd) != 0) return -1;
    uint8_t raw[kDriverEventSize] = {};
    // Only next and previous carry a sequence id in the record; oldest and newest send it zeroed.
    if (control_code == kCtlEventNext || control_code == kCtlEventPrevious) put32(raw, sequence_id);
    DriverCommandHeader header = {};
    header.control_code = control_code;
    uint8_t region[kCorvaneRegionSize] = {};
    int32_t rc = os_send_corvane_command(&fd, &header, region, raw, sizeof raw);
    // The controller is closed before the status is checked, so it is released on both outcomes.
    os_close_controller(fd);
    if (rc != 0) return -1;
    // An exhausted queue answers without data: the record is the code-0 event.
    if (header.driver_status == kDrvNoMoreEvents || header.driver_status == kDrvAenClobber)
        std::memset(raw, 0, sizeof raw);
    corvane_build_event(ctl, raw, out);
    return 0;
}

int32_t api_get_first_event(ApiHandle controller, ApiEvent* event) {
    return dispatch(controller, kFamTarsis | kFamCorvane9, kKnownWith9, [&](int32_t family) {
        if (family == kFamilyTarsis) return tarsis_get_first_event(controller, event);
        return corvane_get_event(controller, kCtlEventOldest, 0, event);
    });
}

int32_t api_get_last_event(ApiHandle controller, ApiEvent* event) {
    return dispatch(controller, kFamCorvane9, kKnownWith9, [&](int32_t) {
        return corvane_get_event(controller, kCtlEventNewest, 0, event);
    });
}

int32_t api_get_next_event(ApiHandle controller, uint32_t sequence_id, ApiEvent* event) {
    return dispatch(controller, kFamTarsis | kFamCorvane9, kKnownWith9, [&](int32_t family) {
        if (family == kFamilyTarsis) return tarsis_get_next_event(controller, sequence_id, event);
        return corvane_get_event(controller, kCtlEventNext, sequence_id, event);
    });
}

int32_t api_get_previous_event(ApiHandle controller, uint32_t sequence_id, ApiEvent* event) {
    return dispatch(controller, kFamCorvane9, kKnownWith9, [&](int32_t) {
        return corvane_get_event(controller, kCtlEventPrevious, sequence_id, event);
    });
}

}  // namespace vk
