/*
 * Turns a controller's scenario "events" into its Event queue and encodes queue entries as
 * 112-byte driver records. It also adds new events to both the model and the document, and answers
 * the four queue requests. Each request handler first checks that the call length equals one
 * record, then writes the chosen event into the call data, or driver status 0x1003 when no event
 * fits. The ids rise along the queue, which both compileEvents and appendEvent maintain.
 */
#include "emu/vk/events.h"

#include <cstring>
#include <ctime>

#include "emu/vk/field_reader.h"
#include "emu/vk/handlers.h"

namespace vkemu {

namespace {

using namespace fields;

// The index is the severity value. named() reads these names, and eventJson writes them back for
// values 0-4.
const char* const kSeverities[] = {"none", "error", "warning", "info", "debug"};

constexpr size_t kTextArea = kDriverEventSize - kDriverEventText;  // 98
constexpr size_t kMaxParameter = kTextArea - 1;                    // 97 and a NUL

// On a size mismatch, the firmware error is set and the caller writes no event.
bool eventRequest(CorvaneCall& call) {
    if (call.length != kDriverEventSize) {
        call.firmwareError(kErrSizeMismatch);
        return false;
    }
    return true;
}

void answer(CorvaneCall& call, const Event* e) {
    if (!e) return call.driverStatus(kDrvNoMoreEvents);
    encodeEvent(*e, call.data());
}

Json eventJson(const Event& e) {
    Json j = {
        {"sequence", e.sequence}, {"time", e.time}, {"code", e.code}, {"severity", e.severity}};
    // A severity of 5 or more stays a number in the document.
    if (e.severity < 5) j["severity"] = kSeverities[e.severity];
    if (!e.parameter.empty()) j["parameter"] = bytesJson(e.parameter);
    if (!e.description.empty()) j["description"] = bytesJson(e.description);
    return j;
}

}  // namespace

std::vector<Event> compileEvents(const Json& controller, const std::string& where) {
    std::vector<Event> out;
    const Json* list = member(controller, "events");
    if (!list) return out;
    std::string w = at(where, "events");
    if (!list->is_array()) fail(w, "expected an array");
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& ej = (*list)[i];
        std::string ew = at(w, i);
        if (!ej.is_object()) fail(ew, "expected an object");
        Event e;
        // This is computed in 64 bits so it cannot wrap. After id 4294967295 the next id is
        // 4294967296, so an entry without a sequence fails here, and one with a sequence fails the
        // rising check.
        int64_t next = out.empty() ? 1 : int64_t{out.back().sequence} + 1;
        if (next > 0xFFFFFFFF && !member(ej, "sequence"))
            fail(ew, "no sequence id is left after 4294967295");
        e.sequence = static_cast<uint32_t>(integer(ej, "sequence", ew, next, 1, 0xFFFFFFFF));
        if (!out.empty() && e.sequence <= out.back().sequence)
            fail(at(ew, "sequence"), "sequence ids must rise along the queue");
        e.time = static_cast<uint32_t>(integer(ej, "time", ew, 0, 0, 0xFFFFFFFF));
        e.code = static_cast<uint16_t>(integer(ej, "code", ew, 0, 0, 0xFFFF));
        // Severity defaults to 3 and may be given as a name or as a number up to 255.
        e.severity = named(ej, "severity", ew, 3, kSeverities, 255);
        e.byte11 = static_cast<uint8_t>(integer(ej, "byte11", ew, 0, 0, 255));
        e.byte12 = static_cast<uint8_t>(integer(ej, "byte12", ew, 0, 0, 255));
        e.parameter = bytesField(ej, "parameter", ew);
        e.description = bytesField(ej, "description", ew);
        // NUL is the separator inside the text area, so a text containing one would be cut short.
        if (e.parameter.find('\0') != std::string::npos ||
            e.description.find('\0') != std::string::npos)
            fail(ew, "texts hold no NUL");
        // When a text area is given, encodeEvent uses it in place of parameter and description.
        if (const Json* raw = member(ej, "text_area")) {
            if (!raw->is_string()) fail(at(ew, "text_area"), "expected a text");
            e.textArea = raw->get<std::string>();
        }
        out.push_back(std::move(e));
    }
    return out;
}

void encodeEvent(const Event& e, uint8_t* out) {
    // Zeroing provides both terminators and all padding, so the writes below never need to add a
    // NUL.
    std::memset(out, 0, kDriverEventSize);
    putU32(out, e.sequence);
    putU32(out + 4, e.time);
    putU16(out + 8, e.code);
    out[10] = e.severity;
    out[11] = e.byte11;
    out[12] = e.byte12;
    uint8_t* area = out + kDriverEventText;
    if (e.textArea) {
        // At most 98 bytes are copied, with no terminator added.
        size_t n = std::min(e.textArea->size(), kTextArea);
        std::memcpy(area, e.textArea->data(), n);
        return;
    }
    // Parameter, NUL, description, NUL: both terminated inside the record.
    size_t p = std::min(e.parameter.size(), kMaxParameter);
    std::memcpy(area, e.parameter.data(), p);
    // This is the room left after the parameter and its NUL. The description gets one byte less,
    // so its own NUL fits. For example, a 10-byte parameter leaves room 87, allowing 86
    // description bytes with the NUL at byte 111. A 97-byte parameter leaves no description.
    size_t room = kTextArea - (p + 1);
    size_t d = room ? std::min(e.description.size(), room - 1) : 0;
    if (d) std::memcpy(area + p + 1, e.description.data(), d);
}

void appendEvent(Scenario& sc, Controller& c, Event e, const Json& extra) {
    // Once the last id is UINT32_MAX, the event is dropped from both the model and the document
    // without notice.
    if (!c.events.empty() && c.events.back().sequence == UINT32_MAX) return;  // the ids' end
    // Any sequence id already in e is replaced.
    e.sequence = c.events.empty() ? 1 : c.events.back().sequence + 1;
    Json j = eventJson(e);
    // Extra fields override same-named fields of the event.
    for (const auto& [k, v] : extra.items()) j[k] = v;
    Json& cj = sc.docOf(c);
    if (!cj["events"].is_array()) cj["events"] = Json::array();
    cj["events"].push_back(std::move(j));
    c.events.push_back(std::move(e));
}

void oldestEvent(CorvaneCall& call) {
    if (!eventRequest(call)) return;
    const auto& q = call.ctl.events;
    answer(call, q.empty() ? nullptr : &q.front());
}

void newestEvent(CorvaneCall& call) {
    if (!eventRequest(call)) return;
    const auto& q = call.ctl.events;
    answer(call, q.empty() ? nullptr : &q.back());
}

// The first event after the reference id in bytes 0-3.
void nextEvent(CorvaneCall& call) {
    if (!eventRequest(call)) return;
    uint32_t ref = getU32(call.data());
    // Ids rise along the queue, so the first greater id is the next one. For example, with ids 3,
    // 5, 9 and ref 5, the answer is 9.
    for (const Event& e : call.ctl.events)
        if (e.sequence > ref) return answer(call, &e);
    answer(call, nullptr);
}

// The last event before the reference id in bytes 0-3.
void previousEvent(CorvaneCall& call) {
    if (!eventRequest(call)) return;
    uint32_t ref = getU32(call.data());
    const Event* found = nullptr;
    for (const Event& e : call.ctl.events)
        if (e.sequence < ref) found = &e;
    answer(call, found);
}

}  // namespace vkemu
