/*
 * Handles the /cN/bbu object: it answers the bbu verbs enable, disable, show and test, prints the
 * battery table row and attribute lines, and turns the library's status codes into texts. The
 * constructor reads the online state and module presence once and keeps them in `present`, with
 * any read failure kept in `setupFailure`. The verbs that need the battery refuse through
 * throwAbsent while `present` is false. The texts themselves are read from the library each time
 * they are shown. The changing verbs ask for confirmation through confirm and then go through the
 * management log.
 */
#include "vk_cli/objects/bbu.h"

#include <cctype>
#include <iostream>
#include <sstream>

#include "vk_cli/access/api/battery.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/core/api_error.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/device_text.h"
#include "vk_cli/shell/action_log.h"
#include "vk_cli/shell/shell.h"

namespace {

using vk::kFamilyTarsis;
// The ready code the library gives for a ready unit; readyText maps it to "Yes", 0 to "No" and any
// other value to "Unknown".
constexpr int32_t kReadyYes = 8;

// Indexed directly by the library's status code, so the order must match those codes; statusText
// checks the range before indexing.
const char* const kStatusTexts[] = {"OK",    "-",     "NoBattery", "Testing", "Charging",
                                    "Fault", "Error", "WeakBat",   "Failed"};  // codes 0..8
// Indexed by voltage or temperature level code; levelText checks 0..4 before indexing.
const char* const kLevelTexts[] = {"OK", "Low", "High", "TooLow", "TooHigh"};  // codes 0..4

// The table columns.
enum { kName = 6, kOnline = 13, kReady = 10, kStatus = 10, kVolt = 9, kTemp = 9, kHours = 7 };
// The widths in both enums add up to the 75 dashes under the table header.
enum { kLastTest = 13 };

// The attributes "show all" prints, in order.
const char* const kAllAttributes[] = {"fw",   "serial", "module",   "ready",   "status",     "volt",
                                      "temp", "cap",    "lasttest", "batinst", "bootloader", "pcb"};

// Skips blanks first, so a line with only trailing spaces counts as ended.
bool atEnd(std::istream& in) {
    in >> std::ws;
    return in.peek() == std::char_traits<char>::eof();
}

// A text attribute read into a buffer; "-" when the controller does not
// have it. A read that fails ends the listing with its error.
template <size_t N>
std::string textOr(int32_t (*call)(vk::ApiHandle, char*), vk::ApiHandle h) {
    // Zero-filled so that a library call that writes no terminator still leaves text that
    // deviceText can bound by N.
    char text[N] = {};
    // An unsupported attribute gives "-"; a real failure is not caught here and ends the listing.
    if (!readIfSupported(call(h, text))) return "-";
    return deviceText(text, N);
}

// The module's presence. The library answers "not present" also for a
// status word it could not read, with that read's error left in its record:
// here that is the read's failure (-1), never an absent module. A read that
// succeeds leaves the record as it was.
int32_t readPresent(vk::ApiHandle h, int32_t* present) {
    // The error record is saved so that a read that succeeds leaves it as the caller had it.
    vk::ApiErrorRecord before;
    vk::api_get_last_error(&before);
    // The record is cleared so that any flags seen afterwards can only come from this presence
    // read.
    vk::err_clear();
    if (vk::api_get_bbu_present(h, present) != 0) return -1;
    vk::ApiErrorRecord after;
    vk::api_get_last_error(&after);
    // A "not present" answer with an error flag set means the status word could not be read, so it
    // is reported as a failure and not as an absent module.
    if (*present == 0 && after.flags != 0) return -1;
    vk::err_restore(before);
    return 0;
}

}  // namespace

// On a controller of family Tarsis or older nothing is read, so `present` stays false and every
// battery verb refuses with catalog 59.
BBU::BBU(Controller* owner) : owner(owner) {
    // From here on only newer families are handled.
    if (owner->getFamily() <= kFamilyTarsis) return;
    // Set up with the controller, for every command: a read that fails here
    // fails nothing yet. Its error is kept for the verbs that need the
    // battery, which answer it rather than "not present".
    try {
        // An exception here must not escape the constructor, because creating the controller would
        // then fail for every command.
        onlineState = getOnlineState();
    } catch (const VK_Exception& e) {
        onlineState = "-";
        setupFailure = e;
    }
    // A module that is off or unknown is not asked for presence, so `present` stays false.
    if (onlineState != "On") return;
    int32_t value = 0;
    if (readPresent(owner->getHandle(), &value) == 0)
        present = value == 1;
    else
        setupFailure = lastApiError();
}

// Always throws: the stored set-up error if there is one, else catalog 59.
void BBU::throwAbsent() const {
    if (setupFailure) throw *setupFailure;
    throw VK_Exception(59);
}

// For example, 0 gives "No", 8 gives "Yes" and 3 gives "Unknown".
std::string BBU::readyText(int ready) {
    if (ready == 0) return "No";
    return ready == kReadyYes ? "Yes" : "Unknown";
}

// For example, 4 gives "Charging"; 9 or -1 give "Unknown".
std::string BBU::statusText(int status) {
    if (status >= 0 && status <= 8) return kStatusTexts[status];
    return "Unknown";
}

// Here -1 means the library could not judge the level, while any other value outside 0..4 gives
// "-"; for example, 3 gives "TooLow".
std::string BBU::levelText(int level) {
    if (level == -1) return "Unknown";
    if (level >= 0 && level <= 4) return kLevelTexts[level];
    return "-";
}

// With `useCached` it returns what the constructor or the last live read stored; otherwise it
// reads again and updates the cache.
bool BBU::isPresent(bool useCached) {
    if (useCached) return present;
    int32_t value = 0;
    if (readPresent(owner->getHandle(), &value) != 0) throwLastApiError();
    present = value == 1;
    return present;
}

// `batteryPresent` is only set by a live read, so a cached answer is false until hasBattery(false)
// has run once.
bool BBU::hasBattery(bool useCached) {
    if (useCached) return batteryPresent;
    int32_t value = 0;
    requireRead(vk::api_get_bbu_battery_present(owner->getHandle(), &value));
    batteryPresent = value == 1;
    return batteryPresent;
}

// An unsupported read gives "-", which callers treat as not "On".
std::string BBU::getOnlineState() {
    int32_t state = 0;
    if (!readIfSupported(vk::api_get_bbu_online_state(owner->getHandle(), &state))) return "-";
    return state == 1 ? "On" : "Off";
}

std::string BBU::getReadyText() {
    // Older families have no ready state, so "-" is shown without asking the library.
    if (owner->getFamily() <= kFamilyTarsis) return "-";
    int32_t ready = 0;
    if (vk::api_get_bbu_ready(owner->getHandle(), &ready) != 0) throwLastApiError();
    return readyText(ready);
}

std::string BBU::getStatusText() {
    if (owner->getFamily() <= kFamilyTarsis) return "-";
    int32_t status = -1;
    if (vk::api_get_bbu_status(owner->getHandle(), &status) != 0) throwLastApiError();
    return statusText(status);
}

// The checks go in order, and the first one that applies decides: an older family gives "-", "Off"
// gives "Off", a missing module or battery gives "-", and otherwise the status text is returned.
std::string BBU::getSummary() {
    if (owner->getFamily() <= kFamilyTarsis) return "-";
    if (getOnlineState() == "Off") return "Off";
    if (!isPresent(false)) return "-";
    if (!hasBattery(false)) return "-";
    return getStatusText();
}

void BBU::showTable() {
    // The table is printed only for an online module that is present when read now, so `present`
    // from set-up is not used here.
    if (owner->getFamily() <= kFamilyTarsis || getOnlineState() != "On" || !isPresent(false))
        return;
    std::cout << "\nName  OnlineState  BBUReady  Status    Volt     Temp     Hours  LastCapTest\n"
              << std::string(75, '-') << std::endl;
    // A read that fails ends the row (with a line end) after the cells
    // printed.
    std::cout << Shell::padText("bbu", kName) << std::flush;
    // The name cell is flushed before any read, so a failure still leaves the row's start on
    // screen.
    try {
        std::cout << Shell::padString(getOnlineState(), kOnline)
                  << Shell::padString(getReadyText(), kReady);
        // Without a battery pack the row still has all its columns, filled with "NoBattery" and
        // dashes.
        if (hasBattery(false)) {
            std::cout << Shell::padString(getStatusText(), kStatus)
                      << Shell::padString(getVoltageText(), kVolt)
                      << Shell::padString(getTemperatureText(), kTemp)
                      << Shell::padString(getBackupCapacityText(), kHours)
                      << Shell::padString(getLastCapacityTestText(), kLastTest);
        } else {
            std::cout << Shell::padText("NoBattery", kStatus) << Shell::padText("-", kVolt)
                      << Shell::padText("-", kTemp) << Shell::padText("-", kHours)
                      << Shell::padText("-", kLastTest);
        }
        std::cout << std::endl;
    } catch (...) {
        // Ends the partly printed row before the error is passed on, so the error message starts
        // on its own line.
        std::cout << std::endl;
        throw;
    }
}

int BBU::getVoltageStatus() {
    int32_t v = -1;
    if (vk::api_get_bbu_voltage_status(owner->getHandle(), &v) != 0) throwLastApiError();
    return v;
}

std::string BBU::getVoltageText() {
    return levelText(getVoltageStatus());
}

int BBU::getTemperatureStatus() {
    int32_t v = -1;
    if (vk::api_get_bbu_temperature_status(owner->getHandle(), &v) != 0) throwLastApiError();
    return v;
}

std::string BBU::getTemperatureText() {
    return levelText(getTemperatureStatus());
}

int BBU::getTemperature() {
    int32_t celsius = 0;
    if (vk::api_get_bbu_temperature(owner->getHandle(), &celsius) != 0) throwLastApiError();
    return celsius;
}

int BBU::getBackupCapacity() {
    int32_t hours = 0;
    if (vk::api_get_bbu_backup_capacity(owner->getHandle(), &hours) != 0) throwLastApiError();
    return hours;
}

std::string BBU::getBackupCapacityText() {
    return std::to_string(getBackupCapacity());
}

std::string BBU::getInstallDateText() {
    return textOr<16>(vk::api_get_bbu_battery_install_date, owner->getHandle());
}

std::string BBU::getLastCapacityTestText() {
    return textOr<16>(vk::api_get_bbu_last_capacity_test, owner->getHandle());
}

std::string BBU::getSerialNumberText() {
    return textOr<32>(vk::api_get_bbu_serial, owner->getHandle());
}

std::string BBU::getFirmwareVersionText() {
    return textOr<32>(vk::api_get_bbu_firmware_version, owner->getHandle());
}

std::string BBU::getBootloaderVersionText() {
    return textOr<32>(vk::api_get_bbu_bootloader_version, owner->getHandle());
}

std::string BBU::getPcbRevisionText() {
    int32_t revision = 0;
    if (!readIfSupported(vk::api_get_bbu_pcb_revision(owner->getHandle(), &revision))) return "-";
    return std::to_string(revision);
}

void BBU::printHelp(const char* topic) {
    if (g_shell && g_shell->getHelp()) g_shell->getHelp()->showBbuHelp(topic);
}

int BBU::execute(std::istream& args) {
    if (atEnd(args)) throw VK_Exception(52);
    std::string verb;
    args >> verb;
    if (verb == "enable") return enable(args);
    if (verb == "disable") return disable(args);
    if (verb == "show") return show(args);
    if (verb == "test") return test(args);
    if (verb == "?" || verb == "help") {
        if (!atEnd(args)) throw VK_Exception(13);
        printHelp("all");
        return 0;
    }
    throw VK_Exception(51);
}

int BBU::show(std::istream& args) {
    if (!present) {
        std::string word;
        // Without a module only a help word passes; any other word, or an empty line, gets the
        // set-up error or catalog 59.
        if (!(args >> word) || (word != "?" && word != "help")) throwAbsent();
        printHelp("show");
    }
    if (atEnd(args)) {
        showTable();
        return 0;
    }
    // The whole line counts: "all" anywhere in it asks for every attribute.
    const auto* line = dynamic_cast<const std::stringstream*>(&args);
    // The whole buffered line can only be taken from a string stream, so other stream types never
    // match "all" and fall through to reading word by word.
    const auto* input = dynamic_cast<const std::istringstream*>(&args);
    std::string text = line ? line->str() : input ? input->str() : "";
    // The match is on a substring of the whole line, so any word that contains "all" selects the
    // full list in kAllAttributes order.
    if (text.find("all") != std::string::npos) {
        for (const char* word : kAllAttributes) showAttribute(word);
        return 0;
    }
    std::string word;
    while (args >> word) showAttribute(word);
    return 0;
}

namespace {

// The attribute lines: "/cN" + label + value; all labels are 33 wide.
struct BbuAttribute {
    // The word the user types after "show".
    const char* word;
    const char* otherWord;  // a second spelling, or null
    const char* label;
    // Reads the value live through the BBU's getters, which may throw.
    std::string (*value)(BBU&);
};
const BbuAttribute kAttributes[] = {
    {"status", nullptr, "/bbu BBU Status                = ",
     [](BBU& b) {
         // The library's short texts "WeakBat" and "Failed" are spelled out in full here; any
         // other status passes through unchanged.
         std::string text = b.getStatusText();
         if (text.find("Weak") != std::string::npos) return std::string("Weak Battery");
         if (text.find("Failed") != std::string::npos) return std::string("Failed Battery");
         return text;
     }},
    {"module", nullptr,
     "/bbu Online State              = ", [](BBU& b) { return b.getOnlineState(); }},
    {"battery", nullptr, "/bbu Battery Pack              = ",
     [](BBU& b) { return std::string(b.hasBattery(false) ? "Present" : "Not Present"); }},
    {"batinst", nullptr,
     "/bbu Battery Installation Date = ", [](BBU& b) { return b.getInstallDateText(); }},
    {"lasttest", nullptr,
     "/bbu Last Capacity Test        = ", [](BBU& b) { return b.getLastCapacityTestText(); }},
    {"volt", nullptr,
     "/bbu Battery Voltage           = ", [](BBU& b) { return b.getVoltageText(); }},
    {"temp", "tempstat",
     "/bbu Battery Temperature Status= ", [](BBU& b) { return b.getTemperatureText(); }},
    {"tempval", nullptr, "/bbu Battery Temperature Value = ",
     [](BBU& b) { return std::to_string(b.getTemperature()) + " deg C"; }},
    {"cap", "capacity", "/bbu Estimated Backup Capacity = ",
     [](BBU& b) { return b.getBackupCapacityText() + " Hours"; }},
    {"serial", nullptr,
     "/bbu Serial Number             = ", [](BBU& b) { return b.getSerialNumberText(); }},
    {"fw", nullptr,
     "/bbu Firmware Version          = ", [](BBU& b) { return b.getFirmwareVersionText(); }},
    {"bootloader", nullptr,
     "/bbu Bootloader Version        = ", [](BBU& b) { return b.getBootloaderVersionText(); }},
    {"pcb", nullptr,
     "/bbu PCB Revision              = ", [](BBU& b) { return b.getPcbRevisionText(); }},
    {"ready", nullptr,
     "/bbu BBU Ready                 = ", [](BBU& b) { return b.getReadyText(); }},
};

}  // namespace

void BBU::showAttribute(const std::string& word) {
    for (const BbuAttribute& a : kAttributes) {
        // Each entry can be matched by its main word or by its optional second spelling, for
        // example "temp" or "tempstat".
        if (word != a.word && !(a.otherWord && word == a.otherWord)) continue;
        // A value that cannot be read ends only its own line: its error
        // stands in place of the line, the next attribute goes on and the
        // command ends as failed. A refusal (a catalog error) still ends it.
        std::string value;
        try {
            value = a.value(*this);
        } catch (VK_Exception& e) {
            // A nonzero code is a catalog refusal and ends the command; code 0 is a library read
            // error, which is reported for this line only.
            if (e.getCode() != 0) throw;
            reportFailedRow(e);
            return;
        }
        // For example, with owner "c0" and word "volt" the output is "/c0/bbu Battery Voltage
        // = OK".
        std::cout << "/" << owner->getName() << a.label << value << std::endl;
        return;
    }
    if (word == "?" || word == "help") {
        printHelp("show");
        return;
    }
    std::cout << "'" << word << "' is not a valid bbu parameter of the show command." << std::endl;
}

bool BBU::confirm(const std::string& warning, const std::string& abortText) {
    std::string answer = "any";
    // Keeps asking until a yes or no answer is given; any other answer shows the prompt again.
    while (answer != "y" && answer != "yes" && answer != "n" && answer != "no") {
        std::cout << warning << "Do you want to continue? Y|N [N]: " << std::flush;
        // A whole line is read, so no rest of a long one becomes the next answer.
        if (!std::getline(std::cin, answer)) answer.clear();
        if (answer.empty()) answer = "n";
        // Lowercased before comparing, so "Y" and "YES" are accepted.
        for (char& c : answer) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (answer == "n" || answer == "no") {
            std::cout << abortText << std::flush;
            return false;
        }
    }
    return true;
}

bool BBU::helpWord(const std::string& word, std::istream& args, const char* topic) {
    if (word != "?" && word != "help") return false;
    // A help word must be the last word; anything after it is catalog 13.
    if (!atEnd(args)) throw VK_Exception(13);
    printHelp(topic);
    return true;
}

int BBU::test(std::istream& args) {
    bool quiet = false;
    std::string word;
    // Options are parsed before presence is checked, so "test help" works without a module, while
    // a bad word fails with catalog 52 first.
    while (args >> word) {
        if (helpWord(word, args, "test")) return 0;
        // Both "q" and "quiet" skip the confirmation prompt.
        if (word == "q" || word == "quiet")
            quiet = true;
        else
            throw VK_Exception(52);
    }
    // A refused capacity test throws before any prompt or message is shown.
    if (!present) throwAbsent();
    const std::string ctl = owner->getName();
    if (!quiet && !confirm("Depending on the Pellum setting, performing the battery capacity "
                           "test may\ndisable the write cache on controller /" +
                               ctl + " for up to 24 hours.\n",
                           "Command aborted.  The battery capacity test command on controller /" +
                               ctl + " is not issued.\n"))
        return 0;
    std::cout << "Sending battery capacity test message to /" << ctl << "/bbu ... " << std::flush;
    // Only a nonzero return from the log counts as failure; "Done." is printed only after a
    // successful send.
    if (g_actionLog->startBbuTest(owner->getHandle()) != 0) throwLastApiError();
    std::cout << "Done.\nThe write cache will be resumed when the test is completed\nwith no error."
              << std::endl;
    return 0;
}

int BBU::disable(std::istream& args) {
    bool quiet = false;
    std::string word;
    while (args >> word) {
        if (helpWord(word, args, "disable")) return 0;
        // Only the full word "quiet" is accepted here; "q" is rejected with catalog 52.
        if (word == "quiet")
            quiet = true;
        else
            throw VK_Exception(52);
    }
    const std::string ctl = owner->getName();
    if (!quiet &&
        !confirm("Disabling BBU will leave the write cache on controller /" + ctl +
                     " unprotected\nagainst power failure.\n",
                 "Command aborted.  The BBU is not disabled on controller /" + ctl + ".\n"))
        return 0;
    std::cout << "Sending disable BBU message to /" << ctl << "/bbu ... " << std::flush;
    if (g_actionLog->disableBbu(owner->getHandle()) != 0) throwLastApiError();
    std::cout << "Done." << std::endl;
    std::cout << "Disabling of all unit write caching on controller /" << ctl << " is recommended."
              << std::endl;
    return 0;
}

int BBU::enable(std::istream& args) {
    std::string word;
    // Enable takes no options: any word other than a lone help word is catalog 52.
    if (args >> word) {
        if (helpWord(word, args, "enable")) return 0;
        throw VK_Exception(52);
    }
    std::cout << "Sending enable BBU message to /" << owner->getName() << "/bbu ... " << std::flush;
    if (g_actionLog->enableBbu(owner->getHandle()) != 0) throwLastApiError();
    std::cout << "Done." << std::endl;
    return 0;
}
