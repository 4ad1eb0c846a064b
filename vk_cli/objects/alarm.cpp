/*
 * Shows an enclosure alarm's table row and applies alarm settings from the rest of a command line.
 * show with nothing after it prints the header and one row. set passes a word containing "alarm"
 * to setAlarm, which either sends a single mute, unmute or off request or turns the alarm on with
 * a tone from 1 to 4. Bad input throws catalog messages 124, 155, 156 or 157, and library failures
 * throw the library's own text.
 */
#include "vk_cli/objects/alarm.h"

#include <iostream>

#include "vk_cli/access/api/enclosure_elements.h"
#include "vk_cli/access/errors/api_errors.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/core/api_error.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/shell/help.h"
#include "vk_cli/shell/shell.h"

namespace {

using namespace element_words;

constexpr int kAlarmSyntax = 124;        // "Invalid alarm command syntax."
constexpr int kAlarmCommand = 155;       // "Invalid enclosure alarm command."
constexpr int kAlarmStateRequest = 156;  // "Invalid alarm state change request."
constexpr int kMuteNotSupported =
    157;  // "The Mute setting is not supported for the alarm specified."
constexpr int kLowestTone = 1;
constexpr int kHighestTone = 4;

enum { kNameColumn = 10, kStatusColumn = 16, kStateColumn = 10, kAudibilityColumn = 13 };

// Codes 0 and 3 both show "OK", and 1 and 5 both show "ACTIVATED". Any code from 6 up shows "-".
const char* statusText(uint32_t status) {
    static const char* const kTexts[] = {"OK", "ACTIVATED", "NOT-INSTALLED",
                                         "OK", "FAIL",      "ACTIVATED"};  // 0..5
    return status < 6 ? kTexts[status] : "-";
}

}  // namespace

// A failed read ends the row with its error; only an alarm that answers it
// is not installed, or that it has no state or audibility to read (a SAF-TE
// alarm), shows "-".
std::string Alarm::getText(int which) {
    if (which == kStatus) {
        uint32_t status = 0;
        // A status read has no absent case, so any failure throws.
        requireRead(vk::api_get_alarm_status(handle, &status));
        return statusText(status);
    }
    uint8_t value = 0;
    if (which == kState) {
        if (!readUnless(vk::api_get_alarm_state(handle, &value),
                        {vk::kApiNoAlarm, vk::kApiNotSupported}))
            return "-";
        // A state value other than 0 or 1 also shows "-".
        return value == 0 ? "OFF" : value == 1 ? "ON" : "-";
    }
    // Any which other than status or state reads audibility.
    if (!readUnless(vk::api_get_alarm_mute(handle, &value),
                    {vk::kApiNoAlarm, vk::kApiNotSupported}))
        return "-";
    return value == 0 ? "UNMUTE" : value == 1 ? "MUTE" : "-";
}

void Alarm::showTableRow(bool withHeader) {
    if (withHeader)
        std::cout << "\nAlarm     Status          State     Audibility\n"
                  << std::string(48, '-') << "\n";
    ElementRow row(name, kNameColumn);
    const std::string status = getText(kStatus);
    row.cell(status, kStatusColumn);
    // State and audibility mean something only for a working alarm.
    const bool working = status == "OK" || status == "ACTIVATED";
    // For a status other than OK or ACTIVATED, state and audibility are never read, so their
    // failures cannot end the row.
    row.cell(working ? getText(kState) : "-", kStateColumn);
    row.cell(working ? getText(kAudibility) : "-", kAudibilityColumn);
}

void Alarm::showHelpPage(const std::string& topic) {
    help().showAlarmHelp(topic);
}

void Alarm::show(std::istream& args) {
    // Nothing after show prints the header with the row. The only word accepted is a help word,
    // and anything else throws 124.
    if (atEnd(args)) {
        showTableRow(true);
        return;
    }
    std::string word;
    args >> word;
    if (!isHelp(word)) throw VK_Exception(kAlarmSyntax);
    help().showAlarmHelp("show");
}

void Alarm::set(std::istream& args) {
    if (atEnd(args)) throw VK_Exception(kAlarmSyntax);
    std::string word;
    args >> word;
    // A word containing "alarm" goes to setAlarm along with the rest of the stream. A help word
    // shows the set help, and anything else throws 124.
    if (contains(word, "alarm"))
        setAlarm(args, word);
    else if (isHelp(word))
        help().showAlarmHelp("set");
    else
        throw VK_Exception(kAlarmSyntax);
}

void Alarm::setAlarm(std::istream& args, const std::string& word) {
    const std::string value = valueOf(word);
    if (value == "mute" || value == "unmute" || value == "off") {
        // A single request: nothing, not even a blank, may follow it.
        if (!atEnd(args)) throw VK_Exception(kAlarmCommand);
        int32_t rc = value == "mute"     ? vk::api_mute_alarm(handle)
                     : value == "unmute" ? vk::api_unmute_alarm(handle)
                                         : vk::api_set_alarm_off(handle);
        // Only a refused mute maps not-supported to message 157. Unmute and off report the
        // library's text for every failure.
        if (rc != 0) {
            if (value == "mute" && lastApiCode() == vk::kApiNotSupported)
                throw VK_Exception(kMuteNotSupported);
            throwLastApiError();
        }
        // off reports as a change of state, while mute and unmute report as a change of
        // audibility.
        std::cout << (value == "off" ? "Setting alarm state of " : "Setting alarm audibility of ")
                  << address() << " to [" << value << "] ... Done.\n";
        return;
    }
    // Only "on" remains. It needs a following word containing "tone": a missing word throws 156,
    // and a word without "tone" throws 155.
    if (value != "on") throw VK_Exception(kAlarmCommand);
    if (atEnd(args)) throw VK_Exception(kAlarmStateRequest);
    std::string toneWord;
    args >> toneWord;
    if (!contains(toneWord, "tone")) throw VK_Exception(kAlarmCommand);
    // Example: tone 0 or 5 throws 156, while tone 3 reaches api_set_alarm_on.
    const int tone = toInt32(valueOf(toneWord));
    if (tone < kLowestTone || tone > kHighestTone) throw VK_Exception(kAlarmStateRequest);
    if (vk::api_set_alarm_on(handle, tone) != 0) throwLastApiError();
    std::cout << "Setting alarm state of " << address() << " to [" << value << "] with tone=["
              << tone << "] ... Done.\n";
}
