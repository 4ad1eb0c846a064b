// The controller's event (AEN) queue as the driver hands it out: 112-byte
// driver events on control codes 0x102 (newest), 0x103 (oldest), 0x104 (next
// after a sequence id) and 0x105 (previous), driver status 0x1003 when there
// is none. Host events posted with firmware command 0x5B join the same queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vkemu {

class Scenario;
struct Controller;
struct CorvaneCall;

struct Event {
    uint32_t sequence = 0;
    uint32_t time = 0;  // seconds since the epoch, as the controller keeps it
    uint16_t code = 0;
    uint8_t severity = 3;  // 1 error, 2 warning, 3 information, 4 debug
    uint8_t byte11 = 0, byte12 = 0;
    std::string parameter;    // at most 97 characters reach the record
    std::string description;  // whatever room the parameter leaves
    // Bytes 14..111 exactly as written, no terminator added (for drivers that
    // hand out unterminated texts).
    std::optional<std::string> textArea;
};

constexpr size_t kDriverEventSize = 112;
constexpr size_t kDriverEventText = 14;

// The "events" array of a controller's document, in queue order (sequence
// ids strictly rising; absent ids follow the previous one, the first is 1).
// Throws ScenarioError naming the field.
std::vector<Event> compileEvents(const nlohmann::json& controller, const std::string& where);

// The 112-byte driver event of one queue entry.
void encodeEvent(const Event& e, uint8_t* out);

// Puts an event at the end of the queue with the next sequence id, in the
// model and in the document (with `extra` fields beside the event's own);
// none once the ids have reached their end, 4294967295.
void appendEvent(Scenario& sc, Controller& c, Event e, const nlohmann::json& extra);

void newestEvent(CorvaneCall& call);
void oldestEvent(CorvaneCall& call);
void nextEvent(CorvaneCall& call);
void previousEvent(CorvaneCall& call);

// Firmware command 0x5B: a host event joins the queue.
void postHostEvent(CorvaneCall& call);

}  // namespace vkemu
