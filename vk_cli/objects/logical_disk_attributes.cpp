// The attribute lines of a unit, "/cN/uM <label> = <value>", and its end of
// the old-style info command.
#include <iostream>
#include <vector>

#include "vk_cli/access/api/drive_info.h"
#include "vk_cli/access/api/enclosure_elements.h"
#include "vk_cli/access/api/policies.h"
#include "vk_cli/access/api/predicates.h"
#include "vk_cli/access/api/unit_info.h"
#include "vk_cli/access/api/unit_maintenance.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/core/api_error.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/device_text.h"
#include "vk_cli/objects/logical_disk.h"
#include "vk_cli/shell/shell.h"

namespace {

using vk::kFamilyTarsis;
// Units of this typeCode take rebuild and verify state from the group status text rather than the
// status byte, and only they show a parity number.
constexpr int kTypeRaid6 = 7;
constexpr int kTypeSpare = 13;
constexpr int kNotSupported = 149;  // "Feature not supported."
// Values of the byte from api_get_unit_status that mean a task is running; showTaskStatus and
// showInitializeStatus compare against them.
constexpr uint8_t kRebuilding = 223;
constexpr uint8_t kVerifying = 251;
constexpr uint8_t kInitializing = 247;

// Byte 1 gives "on" and 0 gives "off"; any other value, such as 2 or 255, gives "unknown".
const char* onOffUnknown(uint8_t value) {
    return value == 1 ? "on" : value == 0 ? "off" : "unknown";
}

}  // namespace

// If getName() gives "c0" and unitId is "u1", this is "/c0/u1"; every label passed after it
// therefore starts with a space.
std::string LogicalDisk::prefix() const {
    return "/" + controller->getName() + "/" + unitId;
}

// Writes the prefix and label first and flushes them, so they are on screen before value() reads.
// Exceptions thrown inside value() stop here and never reach showAttribute, unlike a refusal
// thrown before reported is called.
void LogicalDisk::reported(const char* label, const std::function<std::string()>& value) {
    std::cout << prefix() << label << std::flush;
    try {
        std::string text = value();
        std::cout << text << std::endl;
    } catch (VK_Exception& e) {
        // The message goes to stderr, so the stdout line holds only the prefix and label.
        std::cerr << e.getMessage() << std::endl;
        // A read that failed (a library error, not a refusal of the program's
        // own) ends the value's line with nothing after the label, and the
        // command as failed.
        if (e.getCode() == 0) {
            std::cout << std::endl;
            noteFailedRead();
        }
    }
}

void LogicalDisk::showAttribute(const std::string& word) {
    // A value that cannot be read ends only its own line: its error stands in
    // place of the line, the next attribute goes on and the command ends as
    // failed. A refusal (a catalog error) still ends the command.
    try {
        showAttributeLine(word);
    } catch (VK_Exception& e) {
        if (e.getCode() != 0) throw;
        reportFailedRow(e);
    }
}

// Looks the word up in a fixed table of member printers. "cache" and "wrcache" share one printer,
// as do "tavrel" and "tvr".
void LogicalDisk::showAttributeLine(const std::string& word) {
    struct Row {
        const char* word;
        void (LogicalDisk::*print)();
    };
    static const Row kRows[] = {
        {"status", &LogicalDisk::showStatus},
        {"rebuildstatus", &LogicalDisk::showRebuildStatus},
        {"verifystatus", &LogicalDisk::showVerifyStatus},
        {"initializestatus", &LogicalDisk::showInitializeStatus},
        {"volumes", &LogicalDisk::showVolumeCount},
        {"name", &LogicalDisk::showName},
        {"serial", &LogicalDisk::showSerial},
        {"qpolicy", &LogicalDisk::showQueuePolicy},
        {"pellum", &LogicalDisk::showPellumPolicyLine},
        {"identify", &LogicalDisk::showIdentify},
        {"parity", &LogicalDisk::showParityNumber},
        {"ignoreecc", &LogicalDisk::showIgnoreEcc},
        {"autoverify", &LogicalDisk::showAutoVerify},
        {"rdcache", &LogicalDisk::showReadCachePolicy},
        {"cache", &LogicalDisk::showWriteCachePolicy},
        {"wrcache", &LogicalDisk::showWriteCachePolicy},
        {"writedpo", &LogicalDisk::showWriteDpoPolicy},
        {"tavrel", &LogicalDisk::showTavrel},
        {"tvr", &LogicalDisk::showTavrel},
    };
    for (const Row& row : kRows) {
        if (word != row.word) continue;
        (this->*row.print)();
        return;
    }
    // An unknown word prints a message and returns without throwing, so the command goes on with
    // the next word.
    std::cout << "'" << word << "' is not a valid unit parameter of the show command." << std::endl;
}

void LogicalDisk::showStatus() {
    // The status is read before anything is printed, so a failed read leaves no partial line.
    std::string status = getStatusText();
    std::cout << prefix() << " status = " << status << std::endl;
}

// Shared by rebuildstatus and verifystatus; rebuild picks the wording and which task counts as
// busy.
void LogicalDisk::showTaskStatus(bool rebuild) {
    const char* doing = rebuild ? " is rebuilding with percent completion = "
                                : " is verifying with percent completion = ";
    const char* notDoing = rebuild ? " is not rebuilding, its current state is "
                                   : " is not verifying, its current state is ";
    if (typeCode == kTypeRaid6) {
        std::string word = getGroupStatusText();
        std::cout << prefix();
        // The task counts as running when the group status text contains either spelling, e.g.
        // "RBLD" or "REBUILD" for a rebuild.
        bool busy = rebuild ? (word.find("REBUILD") != std::string::npos ||
                               word.find("RBLD") != std::string::npos)
                            : (word.find("VERIFY") != std::string::npos ||
                               word.find("VRFY") != std::string::npos);
        if (!busy) {
            std::cout << notDoing << getStatusText() << std::endl;
            return;
        }
        // Each progress text starts as "-", and that is what prints if getGroupProgressTexts
        // leaves it untouched.
        std::string rebuildText = "-", vim = "-";
        getGroupProgressTexts(rebuildText, vim);
        std::cout << doing << (rebuild ? rebuildText : vim) << std::endl;
        return;
    }
    uint8_t status = 0;
    if (vk::api_get_unit_status(handle, &status) != 0) throwLastApiError();
    // With rebuild set, status 223 prints the percentage. Status 251 during a rebuild query prints
    // the "not rebuilding" line with the status text.
    if (status == (rebuild ? kRebuilding : kVerifying)) {
        std::string percent = getCompletionText();
        std::cout << prefix() << doing << percent << std::endl;
    } else {
        std::string text = getStatusText();
        std::cout << prefix() << notDoing << text << std::endl;
    }
}

void LogicalDisk::showRebuildStatus() {
    showTaskStatus(true);
}

void LogicalDisk::showVerifyStatus() {
    showTaskStatus(false);
}

void LogicalDisk::showInitializeStatus() {
    uint8_t status = 0;
    if (vk::api_get_unit_status(handle, &status) != 0) throwLastApiError();
    if (status == kInitializing) {
        std::string percent = getCompletionText();
        std::cout << prefix() << " is initializing with Percent Completion = " << percent
                  << std::endl;
        return;
    }
    // Families up to kFamilyTarsis have no initialized flag, so they only report the current
    // state.
    if (controller->getFamily() <= kFamilyTarsis) {
        std::string text = getStatusText();
        std::cout << prefix() << " is not initializing. Its current state is " << text << std::endl;
        return;
    }
    // Only 0 and 1 print a line; any other value the library returns prints nothing at all.
    uint8_t initialized = 0xFF;
    if (vk::api_get_unit_initialized(handle, &initialized) != 0) throwLastApiError();
    if (initialized == 0) std::cout << prefix() << " is not initialized." << std::endl;
    if (initialized == 1) std::cout << prefix() << " is initialized." << std::endl;
}

void LogicalDisk::showVolumeCount() {
    // The refusal is thrown before any output, and showAttribute rethrows it, so it ends the whole
    // command.
    if (controller->getFamily() == kFamilyTarsis) throwCatalogError(104);
    reported(" volume(s) = ", [this] {
        uint32_t count = 0;
        if (vk::api_get_unit_volume_count(handle, &count) != 0) throwLastApiError();
        return std::to_string(count);
    });
}

void LogicalDisk::showName() {
    if (controller->getFamily() == kFamilyTarsis) throwCatalogError(102);
    reported(" name = ", [this] {
        // Zero-filled 21-byte buffer that the library fills; its size bounds the text deviceText
        // reads. The result is padded to 21 columns.
        char text[21] = {};
        if (vk::api_get_unit_name(handle, text) != 0) throwLastApiError();
        return Shell::padString(deviceText(text, sizeof text), 21);
    });
}

void LogicalDisk::showSerial() {
    if (controller->getFamily() == kFamilyTarsis) throwCatalogError(103);
    reported(" serial number = ", [this] {
        char text[21] = {};
        if (vk::api_get_unit_serial_number(handle, text) != 0) throwLastApiError();
        return Shell::padString(deviceText(text, sizeof text), 21);
    });
}

void LogicalDisk::showQueuePolicy() {
    if (controller->getFamily() < vk::kFamilyErraltSX) throwCatalogError(107);
    reported(" Command Queuing Policy = ", [this] {
        // Spare units print N/A without querying the controller.
        if (typeCode == kTypeSpare) return Shell::padText("N/A", 10);
        uint8_t policy = 0xFF;
        if (vk::api_get_unit_queuing(handle, &policy) != 0) throwLastApiError();
        return Shell::padText(onOffUnknown(policy), 10);
    });
}

// Also called from the write-cache step after unit creation. Mode 0 to 2 picks a word, and any
// other value reads "unknown".
std::string LogicalDisk::getPellumPolicyText() {
    if (controller->getFamily() < vk::kFamilyErraltSX) throwCatalogError(109);
    uint8_t mode = 0xFF;
    if (vk::api_get_unit_pellum_mode(handle, &mode) != 0) throwLastApiError();
    static const char* const kWords[] = {"protection", "balance", "performance"};  // 0..2
    return mode < 3 ? kWords[mode] : "unknown";
}

int LogicalDisk::showPellumPolicy() {
    // This check runs before reported, so a failure here escapes showAttribute's error handling of
    // a failed read.
    requireTypeFeature(TypeFeature::Cache);
    reported(" Pellum Policy = ", [this] { return Shell::padString(getPellumPolicyText(), 12); });
    return 0;
}

// Adapts the int-returning printer to the void member type the attribute table needs.
void LogicalDisk::showPellumPolicyLine() {
    showPellumPolicy();
}

void LogicalDisk::showParityNumber() {
    reported(" Parity Number = ", [this]() -> std::string {
        if (typeCode != kTypeRaid6) return "Not Supported";
        return Shell::padInt(getParityNumber(), 10);
    });
}

void LogicalDisk::showIgnoreEcc() {
    // This printer does not go through reported, so a failed read prints no part of its line
    // before showAttribute handles the error.
    if (controller->getFamily() <= kFamilyTarsis) throwCatalogError(kNotSupported);
    uint8_t policy = 0xFF;
    if (vk::api_get_unit_ignore_ecc(handle, &policy) != 0) throwLastApiError();
    std::cout << prefix() << " Ignore ECC policy = " << Shell::padText(onOffUnknown(policy), 10)
              << std::endl;
}

void LogicalDisk::showAutoVerify() {
    if (controller->getFamily() <= kFamilyTarsis) throwCatalogError(kNotSupported);
    uint8_t policy = 0xFF;
    if (vk::api_get_unit_auto_verify(handle, &policy) != 0) throwLastApiError();
    std::cout << prefix() << " Auto Verify Policy = " << Shell::padText(onOffUnknown(policy), 10)
              << std::endl;
}

void LogicalDisk::showWriteCachePolicy() {
    uint8_t value = 0xFF;
    // No family check: every unit can show its write cache. An unexpected value uses the separate
    // "Write Cache state" label.
    if (vk::api_get_unit_write_cache(handle, &value) != 0) throwLastApiError();
    if (value == 1)
        std::cout << prefix() << " Write Cache = on" << std::endl;
    else if (value == 0)
        std::cout << prefix() << " Write Cache = off" << std::endl;
    else
        std::cout << prefix() << " Write Cache state = unknown" << std::endl;
}

void LogicalDisk::info(std::istream& args) {
    // Skipping whitespace first makes trailing blanks count as no words.
    args >> std::ws;
    if (args.peek() == std::char_traits<char>::eof()) {
        // A null g_shell is treated like the new style.
        if (g_shell == nullptr || g_shell->isNewStyle())
            showSummary(true);
        else
            showLegacyInfo(handle);
        return;
    }
    std::string word;
    while (args >> word) showAttribute(word);
}
