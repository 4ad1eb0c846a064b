/*
 * Provides the shared behaviour of the newer controller families. The constructor sets the family
 * code and creates the battery object before reading the auto-carve policy. The event listing
 * starts at the first or the last event of the controller queue and steps with next or previous
 * calls, hiding debug and clock-sync events and printing dates in UTC. Policy setters announce the
 * change on the current line and end it through finishCall, which prints "Done." or "Failed." and
 * raises the library's error. Policy getters use finishRead the same way.
 */
#include "vk_cli/objects/controller_rindle.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>

#include "vk_cli/access/api/controller_settings.h"
#include "vk_cli/access/api/events.h"
#include "vk_cli/objects/bbu.h"
#include "vk_cli/objects/device_text.h"
#include "vk_cli/shell/shell.h"

namespace {

constexpr int kBadValue = 31;     // "Invalid controller command."
constexpr int kAvModeValue = 33;  // "Invalid controller command value."
constexpr int kSetArgument = 14;  // "Invalid argument in set command."
constexpr int kBadSet = 62;       // "Invalid set command."

constexpr uint16_t kNoEvent = 0;
constexpr uint16_t kTimeSyncEvent = 0x0031;  // host/controller clock synchronisation
// Matches the last entry of getSeverityText. Events at this level are skipped in the listing, but
// the walk still steps past them.
constexpr uint8_t kSeverityDebug = 4;

enum { kNameColumn = 5, kDateColumn = 28, kSeverityColumn = 10, kRuleWidth = 78 };

// A walk ends at the first event whose code is 0. Against a controller that
// keeps answering, it also stops when a neighbour's sequence id does not move
// on (the controller going round in a circle) and when it passes the other
// end of the queue as read before the walk (a queue that never runs dry).
constexpr const char* kStoppedNoAdvance =
    "Event listing of /%s stopped: event %u followed event %u.";
constexpr const char* kStoppedPastEnd =
    "Event listing of /%s stopped: event %u lies past event %u, the end of the queue.";

// The message is cut to fit 160 bytes, so a very long controller name may shorten it. It goes to
// stderr, so the listing on stdout stays clean.
void reportStop(const char* format, const std::string& name, unsigned a, unsigned b) {
    char text[160];
    std::snprintf(text, sizeof text, format, name.c_str(), a, b);
    std::cerr << text << std::endl;
}

// Event times are shown in UTC whatever the host's zone.
std::string eventDate(uint32_t seconds) {
    time_t t = static_cast<time_t>(seconds);
    struct tm parts;
    char text[64] = "";
    if (gmtime_r(&t, &parts) != nullptr)
        strftime(text, sizeof text, "%a %b %d %Y %H:%M:%S", &parts);
    return text;
}

}  // namespace

ControllerRindle::ControllerRindle(const std::string& name, int number, vk::ApiHandle handle)
    : Controller(name, number, handle) {
    // The battery object reads the family as it is built: every newer
    // family has the same battery queries.
    family = kFamily;
    bbu = new BBU(this);
    // A virtual call made inside a constructor goes to ControllerRindle's or Controller's version,
    // never to a family subclass's override.
    autoCarveText = getAutoCarve("nomessage");
}

std::string ControllerRindle::getSeverityText(int severity) {
    // Severity 1 maps to index 0. Each text is padded to 8 characters, and a severity of 0 or 5
    // gives "UNKNOWN ".
    static const char* const kTexts[] = {"ERROR   ", "WARNING ", "INFO    ", "DEBUG   "};  // 1..4
    return severity >= 1 && severity <= 4 ? kTexts[severity - 1] : "UNKNOWN ";
}

void ControllerRindle::showAlarms() {
    walkEvents(false);
}

void ControllerRindle::showAlarmsReverse() {
    walkEvents(true);
}

void ControllerRindle::walkEvents(bool newestFirst) {
    std::cout << "\nCtl  Date                        Severity  AEN Message\n"
              << std::string(kRuleWidth, '-') << std::endl;
    vk::ApiEvent event;
    std::memset(&event, 0, sizeof event);
    int32_t rc = newestFirst ? vk::api_get_last_event(handle, &event)
                             : vk::api_get_first_event(handle, &event);
    if (rc != 0) throwApiError();
    if (event.code == kNoEvent) return;
    // The far end is read once, before the walk starts. Walking oldest-first from 10 with end 15,
    // a next event of 16 stops the listing with the past-end message.
    uint32_t end = otherEnd(newestFirst, event.sequence_id);
    for (;;) {
        if (event.severity != kSeverityDebug && event.code != kTimeSyncEvent) {
            size_t length = event.text_length;
            // The length the controller reports is capped at the buffer size before deviceText
            // reads the text.
            if (length > sizeof event.text) length = sizeof event.text;
            std::cout << Shell::padString(name, kNameColumn)
                      << Shell::padString("[" + eventDate(event.time) + "]", kDateColumn)
                      << Shell::padString(getSeverityText(event.severity), kSeverityColumn)
                      << deviceText(event.text, length) << std::endl;
        }
        // Saved before the memset clears the event, because the next call needs it.
        uint32_t sequence = event.sequence_id;
        std::memset(&event, 0, sizeof event);
        rc = newestFirst ? vk::api_get_previous_event(handle, sequence, &event)
                         : vk::api_get_next_event(handle, sequence, &event);
        if (rc != 0) throwApiError();
        if (event.code == kNoEvent) return;
        // Walking newest-first from 20, a previous event of 20 or 21 has not advanced, so the
        // listing stops with the no-advance message.
        bool advanced = newestFirst ? event.sequence_id < sequence : event.sequence_id > sequence;
        if (!advanced) return reportStop(kStoppedNoAdvance, name, event.sequence_id, sequence);
        bool past = newestFirst ? event.sequence_id < end : event.sequence_id > end;
        if (past) return reportStop(kStoppedPastEnd, name, event.sequence_id, end);
    }
}

// The sequence id of the event at the far end of the walk; when the queue
// has emptied meanwhile, the walk ends with the event it started from.
uint32_t ControllerRindle::otherEnd(bool newestFirst, uint32_t start) {
    vk::ApiEvent event;
    std::memset(&event, 0, sizeof event);
    int32_t rc = newestFirst ? vk::api_get_first_event(handle, &event)
                             : vk::api_get_last_event(handle, &event);
    if (rc != 0) throwApiError();
    return event.code == kNoEvent ? start : event.sequence_id;
}

// "avmode=on" gives "on", "a=b=c" gives "b=c", and "on" gives "".
std::string ControllerRindle::valueOf(const std::string& word) {
    size_t eq = word.find('=');
    return eq == std::string::npos ? std::string() : word.substr(eq + 1);
}

// Skipping blanks at the end of the stream sets eofbit, so a trailing space still counts as the
// end.
bool ControllerRindle::atEnd(std::istream& rest) {
    rest >> std::ws;
    return rest.eof();
}

int ControllerRindle::switchPolicy(std::istream& rest, const std::string& word, const char* policy,
                                   int32_t (*enable)(vk::ApiHandle),
                                   int32_t (*disable)(vk::ApiHandle)) {
    std::string value = valueOf(word);
    // The value is checked before the trailing words. Both failures use the same code 62.
    if (value != "on" && value != "off") throwError(kBadSet);
    if (!atEnd(rest)) throwError(kBadSet);
    const bool on = value == "on";
    // The announcement uses "/c" plus the number rather than the controller's name.
    std::cout << (on ? "Enabling" : "Disabling") << " controller /c" << number << " " << policy
              << " policy ... " << std::flush;
    return finishCall(on ? enable(handle) : disable(handle));
}

int ControllerRindle::setForceDriveCacheOn(std::istream& rest, const std::string& word) {
    return switchPolicy(rest, word, "force drive cache on",
                        vk::api_enable_controller_force_drive_cache,
                        vk::api_disable_controller_force_drive_cache);
}

std::string ControllerRindle::getForceDriveCacheOn() {
    uint8_t value = 0;
    finishRead(vk::api_get_controller_force_drive_cache(handle, &value));
    return value == 1 ? "ON" : "OFF";
}

int ControllerRindle::setAvMode(const std::string& word) {
    // Words after the keyword are not looked at.
    if (word == "avmode=on") {
        std::cout << "Enabling AV Mode Policy on /" << name << "... " << std::flush;
        return finishCall(vk::api_enable_controller_av_mode(handle));
    }
    if (word == "avmode=off") {
        std::cout << "Disabling AV Mode Policy on /" << name << "... " << std::flush;
        return finishCall(vk::api_disable_controller_av_mode(handle));
    }
    throwError(kAvModeValue);
}

std::string ControllerRindle::getAvMode() {
    uint8_t value = 0;
    finishRead(vk::api_get_controller_av_mode(handle, &value));
    // Any non-zero value reads as "on". getForceDriveCacheOn shows "ON" only for exactly 1, so a
    // raw 2 reads as "on" here but as "OFF" there.
    return value != 0 ? "on" : "off";
}

int ControllerRindle::finishCall(int32_t rc, const char* done) {
    if (rc != 0) {
        std::cout << "Failed." << std::endl;
        throwApiError();
    }
    std::cout << done << std::endl;
    return 0;
}

void ControllerRindle::finishRead(int32_t rc) {
    if (rc == 0) return;
    std::cout << "Failed." << std::endl;
    throwApiError();
}

std::string ControllerRindle::getVerifyRate() {
    int32_t rate = 0;
    // Raises the error without printing "Failed.". showListRow calls this getter while it fills a
    // cell.
    if (vk::api_get_controller_verify_rate(handle, &rate) != 0) throwApiError();
    return std::to_string(rate);
}

std::string ControllerRindle::getLbaReorder() {
    uint8_t value = 0;
    if (vk::api_get_controller_lba_reordering(handle, &value) != 0) {
        std::cout << " ... Failed." << std::endl;
        throwApiError();
    }
    return value != 0 ? "on" : "off";
}

int ControllerRindle::setLbaReorder(std::istream& rest, const std::string& word) {
    // Here the trailing words are checked before the value (code 14), and only then the value
    // itself (code 31).
    if (!atEnd(rest)) throwError(kSetArgument);
    std::string value = valueOf(word);
    if (value != "on" && value != "off") throwError(kBadValue);
    std::cout << "Setting LBA Reordering on /" << name << " to [" << value << "]" << std::flush;
    int32_t rc = value == "on" ? vk::api_enable_controller_lba_reordering(handle)
                               : vk::api_disable_controller_lba_reordering(handle);
    // A failed call raises the error without ending the "Setting ..." line that was announced.
    if (rc != 0) throwApiError();
    std::cout << " ... Done." << std::endl;
    return 0;
}
