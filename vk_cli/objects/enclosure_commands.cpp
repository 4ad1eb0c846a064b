// The enclosure command (help and show), its status, element and summary
// tables and the texts an SES enclosure reports about itself.
#include <iostream>
#include <sstream>
#include <vector>

#include "vk_cli/access/api/enclosure_elements.h"
#include "vk_cli/access/api/enclosures.h"
#include "vk_cli/access/errors/api_errors.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/core/api_error.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/alarm.h"
#include "vk_cli/objects/device_text.h"
#include "vk_cli/objects/enclosure.h"
#include "vk_cli/objects/enclosure_element.h"
#include "vk_cli/objects/fan.h"
#include "vk_cli/objects/power_supply.h"
#include "vk_cli/objects/slot.h"
#include "vk_cli/objects/temp_sensor.h"
#include "vk_cli/shell/help.h"
#include "vk_cli/shell/shell.h"

namespace {

constexpr int kEnclosureSyntax = 115;   // "Invalid enclosure command syntax."
constexpr int kEnclosureCommand = 116;  // "Invalid enclosure command."
constexpr int kEnclosureShow = 117;     // "Invalid enclosure show command."
constexpr int kFamilyErraltSX6 = 6;     // the family whose enclosures have the /ex help page

// Alarm status codes that decide the enclosure's status text.
constexpr uint32_t kAlarmSounding = 1;
constexpr uint32_t kAlarmFailed = 4;
constexpr uint32_t kAlarmMutedSounding = 5;

const char* enclosureStatusText(uint32_t code) {
    switch (code) {
        case 1:
            return "OK";
        case 2:
            return "FAIL";
        case 3:
            return "WARNING";
        case 5:
            return "NOT-INSTALLED";
        case 6:
            return "UNKNOWN";
        default:
            return "-";
    }
}

bool isHelp(const std::string& word) {
    return word == "help" || word == "?";
}

// The whole command line a stream holds, path included.
std::string wholeLine(std::istream& args) {
    if (const auto* s = dynamic_cast<const std::stringstream*>(&args)) return s->str();
    if (const auto* s = dynamic_cast<const std::istringstream*>(&args)) return s->str();
    return "";
}

// Element numbers lie in 0..255 (one byte of the handle).
constexpr unsigned kMaxElementNumber = 255;

// Prints the elements of one map in ascending number: prefix0, prefix1, ...
// as far as needed to find every element, the header above the first.
template <class T>
void showElements(const std::map<std::string, T*>& map, const char* prefix) {
    bool first = true;
    for (unsigned next = 0; next <= kMaxElementNumber; ++next) {
        auto it = map.find(prefix + std::to_string(next));
        if (it == map.end()) continue;
        // A row whose read fails ends with its error; the other rows follow.
        try {
            it->second->showTableRow(first);
        } catch (VK_Exception& e) {
            if (e.getCode() != 0) throw;
            reportFailedRow(e);
        }
        first = false;
    }
}

enum { kSesLocation = 12, kSesStatus = 16, kOtherName = 8, kOtherStatus = 12 };
enum {
    kSummaryName = 14,
    kSummarySlots = 7,
    kSummaryDrives = 8,
    kSummaryFans = 6,
    kSummaryTemps = 9,
    kSummarySupplies = 9,
    kSummaryAlarms = 9
};

}  // namespace

int Enclosure::execute(std::istream& args) {
    args >> std::ws;
    std::string verb;
    if (args.eof() || !(args >> verb)) throw VK_Exception(kEnclosureSyntax);
    if (isHelp(verb))
        showHelpPage();
    else if (verb == "show")
        show(args);
    else
        throw VK_Exception(kEnclosureCommand);
    return 0;
}

void Enclosure::showHelpPage() {
    if (controllerFamily == kFamilyErraltSX6)
        g_shell->getHelp()->showTopLevelEnclosureHelp("all");
    else
        g_shell->getHelp()->showEnclosureHelp("all");
}

void Enclosure::show(std::istream& args) {
    args >> std::ws;
    if (args.eof()) {
        showAll();
        return;
    }
    // "all" anywhere on the line, whatever the words around it.
    if (wholeLine(args).find("all") != std::string::npos) {
        if (protocol == "SES")
            for (const char* word : {"vendor", "prodid", "prodrev"}) showAttribute(word);
        showAll();
        return;
    }
    for (std::string word; args >> word;) showAttribute(word);
}

void Enclosure::showAll() {
    showStatus();
    showFans();
    showTempSensors();
    showPowerSupplies();
    showSlots();
    showAlarms();
    // The elements that could be read are shown; a part that could not be
    // read ends the report.
    requireAllElements();
}

void Enclosure::showAttribute(const std::string& word) {
    const bool ses = protocol == "SES";
    const std::string sesPrefix = "/c" + std::to_string(controllerNumber) + "/" + name;
    // A table of elements ends with the error of a part that could not be
    // read.
    auto table = [this](void (Enclosure::*rows)()) {
        (this->*rows)();
        requireAllElements();
    };
    if (word == "slot" || word == "slots") {
        table(&Enclosure::showSlots);
    } else if (word == "fan" || word == "fans") {
        table(&Enclosure::showFans);
    } else if (word == "temp" || word == "temps" || word == "tempsensors") {
        table(&Enclosure::showTempSensors);
    } else if (word == "attribute") {
        // The status takes in the alarms of every part.
        table(&Enclosure::showStatus);
    } else if (word == "alarms" || word == "alms") {
        table(&Enclosure::showAlarms);
    } else if (word == "controllers" || word == "controller") {
        std::cout << "/" << name << " connects to controller /c" << controllerNumber << std::endl;
    } else if (word == "protocol") {
        // The prefix stands before the library is asked again.
        std::cout << (ses ? sesPrefix : "/" + name);
        std::cout << " Protocol = ";
        std::cout << getProtocolText() << std::endl;
    } else if (word == "pwrs" && ses) {
        table(&Enclosure::showPowerSupplies);
    } else if ((word == "diag" || word == "helptext") && ses) {
        showHelpText();
    } else if (word == "vendor" && ses) {
        std::cout << sesPrefix << " Vendor = " << getVendor() << std::endl;
    } else if (word == "prodid" && ses) {
        std::cout << sesPrefix << " Product ID = " << getProductId() << std::endl;
    } else if (word == "prodrev" && ses) {
        std::cout << sesPrefix << " Product Revision = " << getProductRevision() << std::endl;
    } else if (isHelp(word)) {
        showHelpPage();
    } else {
        throw VK_Exception(kEnclosureShow);
    }
}

std::string Enclosure::getLocationText() const {
    std::string text = "/c" + std::to_string(controllerNumber);
    if (controllerFamily > 7) text += "/" + name;
    return text;
}

void Enclosure::showStatus() {
    const bool ses = protocol == "SES";
    if (ses)
        std::cout << "\nEncl        Status      \n" << std::string(29, '-') << "\n";
    else
        std::cout << "\nEncl    Status      Controller\n" << std::string(33, '-') << "\n";
    // The row's first cell is written before the status is read: a status
    // that cannot be read ends the row there, its error follows, and the
    // report goes on.
    try {
        if (ses) {
            ElementRow row(getLocationText(), kSesLocation);
            row.cell(getStatusText(), kSesStatus);
        } else {
            ElementRow row(name, kOtherName);
            row.cell(getStatusText(), kOtherStatus);
            std::cout << getLocationText();
        }
    } catch (VK_Exception& e) {
        if (e.getCode() != 0) throw;
        reportFailedRow(e);
    }
}

std::string Enclosure::getStatusText() {
    if (protocol == "SES") {
        vk::ApiHandleList16 list;
        list.clear();
        list.count = 0;
        // An alarm list or an alarm that cannot be read is no silent alarm:
        // the status is not known.
        requireRead(vk::api_get_alarm_list(handle, &list));
        const int count = list.count >= 0 && list.count <= 16 ? list.count : 0;
        for (int i = 0; i < count; ++i) {
            uint32_t status = 0;
            requireRead(vk::api_get_alarm_status(list.handles[i], &status));
            if (status == kAlarmFailed) return "ALARM-FAIL";
            if (status == kAlarmSounding || status == kAlarmMutedSounding) return "ALARM-ACTIVATED";
        }
    }
    // The status alone: the summary's drive count, whose slot reads can fail
    // on their own, is no part of the status row.
    EnclosureSummary summary;
    readStatus(summary);
    summary.protocol = getProtocolText();
    if (summary.statusError) throw *summary.statusError;
    return summary.status;
}

void Enclosure::readStatus(EnclosureSummary& summary) {
    summary.status = "UNKNOWN";
    uint32_t code = 0;
    // An enclosure without a status element answers UNKNOWN itself; a read
    // that fails is kept for the caller to report. The status element lies in
    // the part (LUN) the enclosure's handle names: when that part could not
    // be read, the status is not known (UNKNOWN), and the part's error is
    // reported with what depends on it; a read that fails on a part that was
    // read fails with its own error.
    if (vk::api_get_enclosure_status(handle, &code) == 0) {
        summary.status = enclosureStatusText(code);
        return;
    }
    VK_Exception error = lastApiError();
    if (!unreadElements || vk::api_check_enclosure_part(handle) == 0) summary.statusError = error;
}

unsigned Enclosure::countDrives() {
    unsigned drives = 0;
    // A slot that cannot be read ("-") counts as holding a drive.
    for (auto& entry : slots)
        if (entry.second->getStatusText() != "NO-DEVICE") ++drives;
    return drives;
}

void Enclosure::showSlots() {
    showElements(slots, "slot");
}

void Enclosure::showFans() {
    showElements(fans, "fan");
}

void Enclosure::showTempSensors() {
    showElements(tempSensors, "temp");
}

void Enclosure::showPowerSupplies() {
    showElements(powerSupplies, "pwrs");
}

void Enclosure::showAlarms() {
    // A SAF-TE enclosure's alarm has no state of its own to list.
    if (protocol == "SAF-TE") return;
    showElements(alarms, "alm");
}

namespace {

// An enclosure text of at most size characters; a failed call throws.
template <size_t Size>
std::string identityText(int32_t (*call)(vk::ApiHandle, char*), vk::ApiHandle handle) {
    char text[Size + 1] = {};
    if (call(handle, text) != 0) throwLastApiError();
    return deviceText(text, Size);
}

}  // namespace

std::string Enclosure::getVendor() {
    return identityText<8>(vk::api_get_enclosure_vendor, handle);
}

std::string Enclosure::getProductId() {
    return identityText<16>(vk::api_get_enclosure_product_id, handle);
}

std::string Enclosure::getProductRevision() {
    return identityText<4>(vk::api_get_enclosure_product_revision, handle);
}

void Enclosure::showHelpText() {
    const std::string missing =
        "There is no enclosure help text for /" + name + " or the help text is not available.";
    // The length is asked with an empty buffer: an existing text answers
    // "buffer too small" together with its length.
    char probe = 0;
    int32_t length = 0;
    if (vk::api_get_enclosure_help_text(handle, &probe, &length) != 0 &&
        lastApiCode() != vk::kApiBufferTooSmall) {
        std::cout << missing << std::endl;
        return;
    }
    if (length <= 0) return;
    std::vector<char> text(static_cast<size_t>(length) + 1, 0);
    int32_t size = length;
    if (vk::api_get_enclosure_help_text(handle, text.data(), &size) != 0) {
        std::cout << missing << std::endl;
        return;
    }
    std::cout << "/" << name << " Diagnostic Help Text = " << std::endl
              << deviceText(text.data(), static_cast<size_t>(length), true);
}

void Enclosure::showTopLevelSummaryRow(bool withHeader) {
    // The rows show counts only: no status is read for them. An enclosure
    // whose protocol cannot be read shows nothing of its row.
    getProtocolText();
    if (withHeader)
        std::cout << "\n"
                  << Shell::padText("Encls", kSummaryName) << Shell::padText("Slots", kSummarySlots)
                  << Shell::padText("Drives", kSummaryDrives)
                  << Shell::padText("Fans", kSummaryFans)
                  << Shell::padText("TSUnits", kSummaryTemps)
                  << Shell::padText("PSUnits", kSummarySupplies) << "\n"
                  << std::string(53, '-') << "\n";
    showSummaryCells(false);
    reportAfterRow();
}

void Enclosure::showSummaryRow(bool withHeader) {
    getProtocolText();
    if (withHeader)
        std::cout << "\n"
                  << Shell::padText("Enclosure", kSummaryName)
                  << Shell::padText("Slots", kSummarySlots)
                  << Shell::padText("Drives", kSummaryDrives)
                  << Shell::padText("Fans", kSummaryFans)
                  << Shell::padText("TSUnits", kSummaryTemps)
                  << Shell::padText("PSUnits", kSummarySupplies)
                  << Shell::padText("Alarms", kSummaryAlarms) << "\n"
                  << std::string(62, '-') << std::endl;
    if (discoveryFailed) {
        std::cout << "Error: Enclosure elements discovery fail.\n";
        return;
    }
    showSummaryCells(true);
    reportAfterRow();
}

void Enclosure::showSummaryCells(bool withAlarms) {
    // The header stands above the row; the name and each count follow as
    // they are read, so that a slot whose status cannot be read for the
    // drive count ends the row after the counts before it. A kind whose list
    // could not be read (said at discovery, and the command fails) has no
    // count: the row ends there.
    ElementRow row(name, kSummaryName);
    if (!slotsListed) return;
    row.cell(static_cast<int>(slots.size()), kSummarySlots);
    row.cell(static_cast<int>(countDrives()), kSummaryDrives);
    if (!fansListed) return;
    row.cell(static_cast<int>(fans.size()), kSummaryFans);
    if (!sensorsListed) return;
    row.cell(static_cast<int>(tempSensors.size()), kSummaryTemps);
    if (!suppliesListed) return;
    row.cell(static_cast<int>(powerSupplies.size()), kSummarySupplies);
    if (withAlarms) row.cell(static_cast<int>(alarms.size()), kSummaryAlarms);
}

void Enclosure::reportAfterRow() const {
    // The row shows what could be read; the summary goes on with the other
    // rows and the command ends as failed.
    if (!unreadElements) return;
    VK_Exception error = *unreadElements;
    std::cerr << error.getMessage() << std::endl;
    noteFailedRead();
}
