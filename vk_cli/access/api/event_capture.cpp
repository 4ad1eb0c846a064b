/*
 * Exposes the controller's event-capture settings as 32-bit parameters of one parameter table,
 * read and written through corvane_get_param and corvane_set_param. Each public call runs inside
 * dispatch, limited to the Corvane families. readWord and writeWord do the raw transfer. getWord
 * and setWord wrap a single transfer in that dispatch, while calls that touch several parameters
 * run their whole sequence inside one dispatch. Reading a segment is a two-step exchange: the
 * segment index is written first, then the segment data parameter is read.
 */
#include "vk_cli/access/api/event_capture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/dispatch/dispatch.h"

namespace vk {

namespace {

// The table that holds every capture setting; the enum below gives the parameter ids within it.
constexpr uint16_t kCaptureTable = 0x407;
enum : uint16_t {
    kSegmentSize = 3,
    kSegmentCount = 4,
    kSegmentIndex = 5,
    kSegmentData = 6,
    kEvents = 7,
    kMode = 8,
    kControl = 9,
    kHostMask = 10,
    kIntUnmask = 11,
    kIntMask = 12,
};

// Runs serve only when dispatch accepts the handle for the Corvane families; the family argument
// is ignored because each capture call has a single back end.
template <class Serve>
int32_t served(ApiHandle h, Serve&& serve) {
    return dispatch(h, kFamCorvane, kKnownFamilies, [&](int32_t) { return serve(); });
}

// On failure *out is left untouched and -1 is returned, whatever code the get call gave.
int32_t readWord(ApiHandle h, uint16_t id, uint32_t* out) {
    uint8_t v[4] = {};
    if (corvane_get_param(controllerOf(h), v, sizeof v, kCaptureTable, id, 4) != 0) return -1;
    *out = get32(v);
    return 0;
}

// Returns the set call's own status, unlike readWord, which turns any failure into -1.
int32_t writeWord(ApiHandle h, uint16_t id, uint32_t value) {
    uint8_t v[4];
    put32(v, value);
    return corvane_set_param(controllerOf(h), v, sizeof v, kCaptureTable, id, 4);
}

// The unsigned word is reinterpreted as int32_t, so stored values above INT32_MAX come back
// negative.
int32_t getWord(ApiHandle h, uint16_t id, int32_t* out) {
    return served(h, [&] {
        uint32_t v;
        if (readWord(h, id, &v) != 0) return -1;
        *out = int32_t(v);
        return 0;
    });
}

int32_t setWord(ApiHandle h, uint16_t id, uint32_t value) {
    return served(h, [&] { return writeWord(h, id, value); });
}

}  // namespace

// Disabling is its own call: 0 events is refused before anything is sent.
int32_t api_enable_controller_event_capture(ApiHandle c, int32_t events) {
    return served(c, [&] {
        // Zero is kept for the disable call, so it is refused here with an API error and nothing
        // reaches the controller.
        if (events == 0) return err_api(kApiBadCaptureSize);
        return writeWord(c, kEvents, uint32_t(events));
    });
}
int32_t api_disable_controller_event_capture(ApiHandle c) {
    return setWord(c, kEvents, 0);
}
int32_t api_set_controller_event_capture_mode(ApiHandle c, int32_t mode) {
    return setWord(c, kMode, uint32_t(mode));
}
int32_t api_start_controller_event_capture(ApiHandle c) {
    return setWord(c, kControl, 1);
}
int32_t api_stop_controller_event_capture(ApiHandle c) {
    return setWord(c, kControl, 0);
}

// The count is read first and stays stored when the size read fails.
int32_t api_get_controller_event_capture_size(ApiHandle c, uint32_t* segment_size,
                                              int32_t* segment_count) {
    return served(c, [&] {
        uint32_t v;
        if (readWord(c, kSegmentCount, &v) != 0) return -1;
        *segment_count = int32_t(v);
        if (readWord(c, kSegmentSize, &v) != 0) return -1;
        *segment_size = v;
        return 0;
    });
}

// The segment is read whole (the firmware answers only the full record) and
// its beginning copied to a smaller buffer.
int32_t api_read_controller_event_capture_segment(ApiHandle c, int32_t index, void* buffer,
                                                  int32_t size) {
    return served(c, [&] {
        // The segment is selected first; if that write fails, nothing is read and the caller's
        // buffer is left untouched.
        if (writeWord(c, kSegmentIndex, uint32_t(index)) != 0) return -1;
        size_t wanted = size > 0 ? size_t(size) : 0;
        // The buffer is zeroed before the read, so after a failed read it holds zeros rather than
        // stale bytes; a negative size counts as 0 and nothing is written.
        if (wanted) std::memset(buffer, 0, wanted);
        std::vector<uint8_t> segment(kEventCaptureSegmentSize);
        int32_t rc = corvane_get_param(controllerOf(c), segment.data(), kEventCaptureSegmentSize,
                                       kCaptureTable, kSegmentData, kEventCaptureSegmentSize);
        // Example: size 100 copies 100 bytes; size 40000 copies 32832 bytes and leaves the rest
        // zero.
        size_t n = std::min<size_t>(wanted, kEventCaptureSegmentSize);
        if (rc == 0 && n) std::memcpy(buffer, segment.data(), n);
        return rc;
    });
}

int32_t api_get_controller_event_capture_mode(ApiHandle c, int32_t* mode) {
    return getWord(c, kMode, mode);
}

int32_t api_get_controller_event_capture_state(ApiHandle c, int32_t* enabled, int32_t* events) {
    return served(c, [&] {
        uint32_t v;
        if (readWord(c, kEvents, &v) != 0) return -1;
        *enabled = v != 0 ? 1 : 0;
        *events = v == 1 ? kEventCaptureDefaultEvents : int32_t(v);
        return 0;
    });
}

int32_t api_get_controller_event_capture_control(ApiHandle c, int32_t* started) {
    return getWord(c, kControl, started);
}
int32_t api_get_controller_event_capture_host_mask(ApiHandle c, int32_t* mask) {
    return getWord(c, kHostMask, mask);
}
int32_t api_set_controller_event_capture_host_mask(ApiHandle c, int32_t mask) {
    return setWord(c, kHostMask, uint32_t(mask));
}
int32_t api_get_controller_event_capture_int_mask(ApiHandle c, int32_t* mask) {
    return getWord(c, kIntMask, mask);
}
int32_t api_set_controller_event_capture_int_mask(ApiHandle c, int32_t mask) {
    return setWord(c, kIntMask, uint32_t(mask));
}
int32_t api_get_controller_event_capture_int_unmask(ApiHandle c, int32_t* mask) {
    return getWord(c, kIntUnmask, mask);
}
int32_t api_set_controller_event_capture_int_unmask(ApiHandle c, int32_t mask) {
    return setWord(c, kIntUnmask, uint32_t(mask));
}

}  // namespace vk
