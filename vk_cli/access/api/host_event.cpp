/*
 * Builds the 128-byte event record that the firmware takes with opcode 0x5B and sends it to a
 * controller, so that host-made events join the controller's event stream.
 * api_post_controller_event checks the source and the handle kind, then dispatches.
 * corvane_post_controller_event builds the record and the command region and sends both.
 * corvane_build_event_record lays out the sense bytes, code, source, severity and the two texts.
 */
#include "vk_cli/access/api/host_event.h"

#include <algorithm>
#include <cstring>

#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/dispatch/dispatch.h"

namespace vk {

namespace {

// Room for both texts with their terminators, each at most a full
// description long; only the first kEventDescriptionSize bytes are sent.
constexpr size_t kDescriptionArea = 2 * (kEventDescriptionSize + 1);

// Copies at most kEventDescriptionSize bytes, terminates them and returns the offset just past the
// terminator, so a second text can follow.
size_t appendText(uint8_t* area, size_t at, const char* text, uint8_t length) {
    size_t n = std::min<size_t>(length, kEventDescriptionSize);
    std::memcpy(area + at, text, n);
    area[at + n] = 0;
    return at + n + 1;
}

}  // namespace

void corvane_build_event_record(const EventPostRecord* e, uint8_t out[kEventRecordSize]) {
    std::memset(out, 0, kEventRecordSize);
    // With the sense source, the caller's 18 sense bytes are copied whole; other sources get a
    // fixed header with only bytes 2, 12 and 13 taken from the caller.
    if (e->source & 0x80) {
        std::memcpy(out, e->sense, 18);
    } else {
        out[0] = 0xF1;
        out[2] = e->sense[2];
        out[7] = 0x75;
        out[12] = e->sense[12];
        out[13] = e->sense[13];
    }
    put16(out + 18, e->value & 0xFFFF);
    put16(out + 22, e->code);
    // Example: source 2 gives 0x32; the sense source gives 0x40.
    out[24] = (e->source & 0x80) ? 0x40 : uint8_t(e->source | 0x30);
    out[25] = e->severity;

    uint8_t area[kDescriptionArea] = {};
    // The detail starts right after the text's terminator, and only the first 98 bytes of the area
    // are sent, so a long text leaves little or no room for the detail.
    size_t at = appendText(area, 0, e->text, e->textLength);
    appendText(area, at, e->detail, e->detailLength);
    // Byte 97, the last byte sent, is always zeroed; a text longer than 96 bytes is also cut at
    // byte 96 so that it ends inside the sent bytes.
    if (e->textLength > 96) area[96] = 0;
    area[97] = 0;
    std::memcpy(out + 26, area, kEventDescriptionSize);

    out[124] = 0x80;
    out[127] = 0x12;
}

int32_t corvane_post_controller_event(ApiHandle controller, const EventPostRecord* event) {
    uint8_t record[kEventRecordSize];
    corvane_build_event_record(event, record);
    uint8_t region[kCorvaneRegionSize] = {};
    uint8_t* cmd = region + kCorvaneCommandOffset;
    cmd[0] = kOpPostEvent;
    cmd[1] = corvane_host_word_count();  // 2, or 3 on a 64-bit host
    put16(cmd + 6, 1);
    return corvane_firmware_command(controller, region, record, sizeof record);
}

int32_t api_post_controller_event(ApiHandle controller, const EventPostRecord* event) {
    // Only sources 0-3 and kEventSourceSense pass, and the source is checked before the handle
    // kind.
    if (event->source >= 4 && event->source != kEventSourceSense)
        return err_api(kApiUnknownEventSource);
    if (controller.kind() != kHandleController) return err_api(kApiBadControllerId);
    return dispatch(controller, kFamErraltHalvane, kKnownFamilies,
                    [&](int32_t) { return corvane_post_controller_event(controller, event); });
}

}  // namespace vk
