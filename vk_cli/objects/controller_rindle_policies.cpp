// Controller-wide policies kept in the firmware of the newer families: the
// auto-carving size, auto-rebuild, mode page control, auto export, the force
// halt timer, force peer read and the PCI reset policy, and the report of the
// host bus. Nothing is cached: every value is read or written when asked.
#include <cstdlib>
#include <iostream>
#include <string>

#include "vk_cli/access/api/controller_info.h"
#include "vk_cli/access/api/controller_settings.h"
#include "vk_cli/access/api/policies.h"
#include "vk_cli/access/api/predicates.h"
#include "vk_cli/core/api_error.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/controller_rindle.h"
#include "vk_cli/shell/action_log.h"

namespace {

constexpr int kSetArgument = 14;   // "Invalid argument in set command."
constexpr int kBadValue = 31;      // "Invalid controller command."
constexpr int kBadSetValue = 33;   // "Invalid controller command value."
constexpr int kShowArgument = 56;  // "Invalid argument in show command."
constexpr int kBadCarveSize = 134;
constexpr int kBadModePage = 158;
constexpr int kBadAutoExport = 165;
constexpr int kBadHaltTimer = 166;
constexpr int kBadPeerRead = 167;
constexpr int kBadPciReset = 168;

// Family thresholds: getAutoRebuild answers "Not Supported." below family 6, and checkShow and
// checkSet refuse auto export, the halt timer, peer read and PCI reset below family 7 through
// hasLatePolicies.
constexpr int kFirstFamilyWithAutoRebuild = 6;
constexpr int kFirstFamilyWithLatePolicies = 7;  // auto export, halt timer, peer read, PCI reset

// Written when auto-rebuild is set on. getAutoRebuild shows any nonzero policy as "on", so a
// policy holding only some of these bits still reads back as on.
constexpr uint8_t kAutoRebuildOn = 0x2 | 0x1 | 0x4;
// Passed unchanged to both the get and the set auto export calls, so show and set address the same
// setting.
constexpr int32_t kAutoExportSelector = 1;
// Carve sizes are whole gigabytes in [1024, 32768]. A gigabyte is 2^30 / 512 = 2097152 sectors.
constexpr long kMinCarveGb = 1024, kMaxCarveGb = 32768;
constexpr uint64_t kSectorsPerGb = 2097152;  // 512-byte sectors
// 65534 has five digits, so a number with more than five significant digits can be refused without
// converting it.
constexpr unsigned long kMaxHaltSeconds = 65534;
constexpr size_t kMaxHaltDigits = 5;

// PCI reset policy values.
constexpr uint8_t kPciHard = 0, kPciSoft = 1, kPciDefault = 255;

// Bits of the host bus word.
enum : uint32_t {
    // Host bus word bits. decodeBusInfo tests the PCIe bits first, then PCI, then PCIX, so a word
    // with bits from several groups is reported as the first matching group.
    kBus64Bits = 0x4,
    kPci33 = 0x8,
    kPci66 = 0x10,
    kPcix66 = 0x20,
    kPcix100 = 0x40,
    kPcix133 = 0x80,
    kPcie25 = 0x100,
    kPcie50 = 0x200,
};
struct BitText {
    uint32_t bit;
    const char* text;
};
// firstOf returns the first row whose bit is set, so if several lane bits are set the earliest
// listed one wins.
const BitText kPcieLanes[] = {
    {0x800, "1 lane"}, {0x1000, "4 lanes"}, {0x2000, "8 lanes"}, {0x4000, "16 lanes"}};
const BitText kPcixSpeeds[] = {{kPcix66, "66 Mhz"}, {kPcix100, "100 Mhz"}, {kPcix133, "133 Mhz"}};

// Linear scan of the rows in order; returns none when no row's bit is set in the bus word.
const char* firstOf(uint32_t bus, const BitText* rows, size_t count, const char* none) {
    for (size_t i = 0; i < count; ++i)
        if (bus & rows[i].bit) return rows[i].text;
    return none;
}

// A getter the attribute printer calls: on "showmessage" the error goes to
// standard error, and the attribute shows empty either way.
template <class Read>
std::string quietText(const std::string& showMessage, Read&& read) {
    // Any VK_Exception from the read is swallowed here, so the attribute printer never sees the
    // failure.
    try {
        return read();
    } catch (VK_Exception& e) {
        // Only the exact string "showmessage" reports the error; any other value fails silently.
        if (showMessage == "showmessage") {
            std::cerr << e.getMessage() << std::endl;
            noteFailedRead();
        }
        return "";
    }
}

}  // namespace

// Example: 0x104 is PCIe at 2.5 Gbps/lane with lanes "Unknown", because no lane bit is set. 0x44
// is PCIX, 64 bits, 100 Mhz. With both PCIe speed bits set, 2.5 is shown. With both PCI speed bits
// set, 33 Mhz is shown.
ControllerRindle::BusText ControllerRindle::decodeBusInfo(uint32_t bus) {
    if (bus & (kPcie25 | kPcie50))
        return {"PCIe", firstOf(bus, kPcieLanes, std::size(kPcieLanes), "Unknown"),
                (bus & kPcie25) ? "2.5 Gbps/lane" : "5.0 Gbps/lane"};
    const char* width = (bus & kBus64Bits) ? "64 bits" : "32 bits";
    if (bus & (kPci33 | kPci66)) return {"PCI", width, (bus & kPci33) ? "33 Mhz" : "66 Mhz"};
    if (bus & (kPcix66 | kPcix100 | kPcix133))
        return {"PCIX", width, firstOf(bus, kPcixSpeeds, std::size(kPcixSpeeds), "Unknown")};
    return {"Unknown", "Unknown", "Unknown"};
}

void ControllerRindle::showControllerBus() {
    uint32_t bus = 0;
    // On failure the three lines are still printed, each as "Error", and the API error is thrown
    // only after they are written.
    const bool failed = vk::api_get_controller_bus_info(handle, &bus) != 0;
    BusText text = failed ? BusText{"Error", "Error", "Error"} : decodeBusInfo(bus);
    std::cout << "/" << name << " Controller Bus Type = " << text.type << "\n"
              << "/" << name << " Controller Bus Width = " << text.width << "\n"
              << "/" << name << " Controller Bus Speed = " << text.speed << std::endl;
    if (failed) throwApiError();
}

uint8_t ControllerRindle::readAutoRebuild() {
    uint8_t policy = 0;
    if (vk::api_get_controller_auto_rebuild(handle, &policy) != 0) throwApiError();
    return policy;
}

void ControllerRindle::writeAutoRebuild(uint8_t policy) {
    if (g_actionLog->setAutoRebuild(handle, policy) != 0) throwApiError();
}

// The value after any "=" is echoed before it is checked, so a bad value still prints the progress
// line and then "Failed.".
void ControllerRindle::setAutoRebuild(const std::string& word) {
    std::string value = settingValue(word);
    std::cout << "Setting Auto-Rebuild Policy on /" << name << " to " << value << " ... "
              << std::flush;
    if (value != "on" && value != "off") {
        std::cout << "Failed." << std::endl;
        throwError(kBadSetValue);
    }
    try {
        writeAutoRebuild(value == "on" ? kAutoRebuildOn : 0);
    } catch (VK_Exception&) {
        std::cout << "Failed." << std::endl;
        throw;
    }
    std::cout << "Done." << std::endl;
}

std::string ControllerRindle::getAutoRebuild(const std::string& showMessage) {
    // The family check comes first, so older families get the text without touching the
    // controller.
    if (family < kFirstFamilyWithAutoRebuild) return "Not Supported.";
    return quietText(showMessage, [&] { return std::string(readAutoRebuild() ? "on" : "off"); });
}

uint64_t ControllerRindle::readLunSize() {
    uint32_t size[2] = {0, 0};
    if (vk::api_get_controller_lun_size(handle, size) != 0) throwApiError();
    // The size comes back as two 32-bit halves, low word first, joined into one 64-bit sector
    // value.
    return (uint64_t(size[1]) << 32) | size[0];
}

void ControllerRindle::writeLunSize(uint64_t sectors) {
    if (g_actionLog->setLunSize(handle, sectors) != 0) throwApiError();
}

std::string ControllerRindle::getCarveSize(const std::string& showMessage) {
    // The stored size is the last sector's index. For example, 4294967295 + 1 = 4294967296
    // sectors, divided by 2097152, gives 2048 GB. Integer division truncates any remainder.
    return quietText(showMessage,
                     [&] { return std::to_string((readLunSize() + 1) / kSectorsPerGb) + " GB"; });
}

void ControllerRindle::setCarveSize(const std::string& word) {
    // The number at the start of the value; "2048GB" is 2048. A value that
    // does not begin with a number is out of range.
    std::string value = settingValue(word);
    char* end = nullptr;
    // strtol skips leading spaces and accepts a sign, so negative numbers reach the range check
    // and are refused there.
    long gigabytes = std::strtol(value.c_str(), &end, 10);
    if (end == value.c_str() || gigabytes < kMinCarveGb || gigabytes > kMaxCarveGb)
        throwError(kBadCarveSize);
    std::cout << "Setting Auto-Carving Size on /" << name << " to [" << value << " GB] ... "
              << std::flush;
    try {
        // Stored as the last sector's index. For example, 2048 GB becomes 2048 * 2097152 - 1 =
        // 4294967295.
        writeLunSize(uint64_t(gigabytes) * kSectorsPerGb - 1);
    } catch (VK_Exception&) {
        std::cout << "Failed." << std::endl;
        throw;
    }
    std::cout << "Done." << std::endl;
}

bool ControllerRindle::hasLatePolicies() const {
    return family >= kFirstFamilyWithLatePolicies;
}

// The family refusal is checked before extra arguments, so an unsupported controller always gets
// kRefused.
void ControllerRindle::checkShow(std::istream& rest, bool late) {
    if (late && !hasLatePolicies()) throwError(kRefused);
    if (!atEnd(rest)) throwError(kShowArgument);
}

// Returns the text after the first "=" of the word, or the whole word when it has none.
std::string ControllerRindle::checkSet(std::istream& rest, const std::string& word, bool late) {
    if (late && !hasLatePolicies()) throwError(kRefused);
    if (!atEnd(rest)) throwError(kBadValue);
    return settingValue(word);
}

// The split is at the first "=", so "a=b=c" yields "b=c".
std::string ControllerRindle::settingValue(const std::string& word) {
    size_t eq = word.find('=');
    return eq == std::string::npos ? word : word.substr(eq + 1);
}

// The caller has already printed the label. On failure the partial line is flushed before the API
// error is thrown; on success the text completes the line.
void ControllerRindle::finishShow(int32_t rc, const std::string& text) {
    if (rc != 0) {
        std::cout << std::flush;
        throwApiError();
    }
    std::cout << text << std::endl;
}

// Mode page control exists where the controller honours the DPO policy; a
// query that fails counts as not there.
void ControllerRindle::checkModePageControl() {
    // Support means the query succeeded and reported exactly 1.
    int32_t supported = 0;
    if (vk::api_is_dpo_policy_supported(handle, &supported) != 0 || supported != 1)
        throwError(kRefused);
}

void ControllerRindle::showModePageControl(std::istream& rest) {
    checkShow(rest, false);
    checkModePageControl();
    std::cout << "/" << name << " Mode Page Control setting = ";
    uint8_t value = 0;
    int32_t rc = vk::api_get_controller_mode_page_control(handle, &value);
    finishShow(rc, value == 1 ? "Ignore" : "Honor");
}

void ControllerRindle::setModePageControl(std::istream& rest, const std::string& word) {
    std::string value = checkSet(rest, word, false);
    checkModePageControl();
    // Support is checked before the value, so an unsupported controller is refused even when the
    // value is also wrong.
    if (value != "ignore" && value != "honor") throwError(kBadModePage);
    std::cout << "Setting Mode Page Control of /" << name << " to [" << value << "]" << std::flush;
    // ignore is sent as 1 and honor as 0, matching how showModePageControl reads the value back.
    if (vk::api_set_controller_mode_page_control(handle, value == "ignore" ? 1 : 0) != 0)
        throwApiError();
    std::cout << " ... Done." << std::endl;
}

void ControllerRindle::showAutoExport(std::istream& rest) {
    checkShow(rest, true);
    std::cout << "/" << name << " Auto Export = ";
    uint8_t value = 0;
    int32_t rc = vk::api_get_controller_auto_export(handle, kAutoExportSelector, &value);
    finishShow(rc, value != 0 ? "on" : "off");
}

void ControllerRindle::setAutoExport(std::istream& rest, const std::string& word) {
    std::string value = checkSet(rest, word, true);
    if (value != "on" && value != "off") throwError(kBadAutoExport);
    std::cout << "Setting Auto Export of /" << name << " to [" << value << "]" << std::flush;
    if (vk::api_set_controller_auto_export(handle, kAutoExportSelector, value == "on") != 0)
        throwApiError();
    std::cout << " ... Done." << std::endl;
}

void ControllerRindle::showForceHaltTimer(std::istream& rest) {
    checkShow(rest, true);
    std::cout << "/" << name << " Force Halt Timer = ";
    uint8_t enabled = 0;
    uint16_t seconds = 0;
    int32_t rc = vk::api_get_controller_force_halt_timer(handle, &enabled, &seconds);
    // When the timer is disabled, "off" is shown whatever the seconds field holds.
    finishShow(rc, enabled ? std::to_string(seconds) + " seconds" : "off");
}

void ControllerRindle::setForceHaltTimer(std::istream& rest, const std::string& word) {
    std::string value = checkSet(rest, word, true);
    unsigned long seconds = 0;
    // "off" skips parsing and leaves seconds at 0, which takes the disable path below.
    if (value != "off") {
        // Digits only; the leading zeros of "0100" are allowed, and a number
        // too long to be in range is refused before it is converted.
        if (value.find_first_not_of("0123456789") != std::string::npos) throwError(kBadHaltTimer);
        // first points past the leading zeros. For "00100", first is 2, leaving 3 significant
        // digits. For "0000" or an empty value, first is npos and the length check is skipped.
        size_t first = value.find_first_not_of('0');
        if (first != std::string::npos && value.size() - first > kMaxHaltDigits)
            throwError(kBadHaltTimer);
        // At most five significant digits reach stoul here, so the conversion cannot overflow.
        seconds = value.empty() ? 0 : std::stoul(value);
        if (seconds > kMaxHaltSeconds) throwError(kBadHaltTimer);
    }
    int32_t rc;
    // "off", "0", "000" and an empty value all reach this branch and disable the timer rather than
    // setting it to zero.
    if (seconds == 0) {
        std::cout << "Setting Force Halt Timer of /" << name << " to [off]" << std::flush;
        rc = vk::api_disable_controller_force_halt_timer(handle);
    } else {
        // The raw value is echoed, so "0100" is printed as typed rather than as 100.
        std::cout << "Setting Force Halt Timer of /" << name << " to [" << value << "] seconds"
                  << std::flush;
        rc = vk::api_set_controller_force_halt_timer(handle, static_cast<int32_t>(seconds));
    }
    if (rc != 0) throwApiError();
    std::cout << " ... Done." << std::endl;
}

void ControllerRindle::showForcePeerRead(std::istream& rest) {
    checkShow(rest, true);
    std::cout << "/" << name << " Force Peer Read = ";
    uint8_t value = 0;
    int32_t rc = vk::api_get_controller_force_peer_read(handle, &value);
    finishShow(rc, value != 0 ? "on" : "off");
}

void ControllerRindle::setForcePeerRead(std::istream& rest, const std::string& word) {
    std::string value = checkSet(rest, word, true);
    if (value != "on" && value != "off") throwError(kBadPeerRead);
    // Unlike the other setters, the progress line is printed only after the call succeeds.
    int32_t rc = value == "on" ? vk::api_enable_controller_force_peer_read(handle)
                               : vk::api_disable_controller_force_peer_read(handle);
    if (rc != 0) throwApiError();
    std::cout << "Setting Force Peer Read of /" << name << " to [" << value << "] ... Done."
              << std::endl;
}

void ControllerRindle::showPciReset(std::istream& rest) {
    checkShow(rest, true);
    std::cout << "/" << name << " PCI Reset policy = ";
    // Any policy value other than 0 or 1 is shown as "default".
    uint8_t policy = kPciDefault;
    int32_t rc = vk::api_get_controller_pci_reset_policy(handle, &policy);
    finishShow(rc, policy == kPciHard ? "hard" : policy == kPciSoft ? "soft" : "default");
}

void ControllerRindle::setPciReset(std::istream& rest, const std::string& word) {
    std::string value = checkSet(rest, word, true);
    uint8_t policy;
    if (value == "soft")
        policy = kPciSoft;
    else if (value == "hard")
        policy = kPciHard;
    else if (value == "default")
        policy = kPciDefault;
    else
        throwError(kBadPciReset);
    // The line is completed only after the call succeeds. For example, "soft" prints "... to
    // [soft] reset ... Done.", while default omits " reset".
    std::cout << "Setting PCI Reset policy of /" << name << std::flush;
    if (vk::api_set_controller_pci_reset_policy(handle, policy) != 0) throwApiError();
    std::cout << " to [" << value << (policy == kPciDefault ? "]" : "] reset") << " ... Done."
              << std::endl;
}
