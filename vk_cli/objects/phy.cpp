/*
 * Serves the commands of one phy of a controller and prints that phy's row of the phy table,
 * reading every cell from the library as it is printed. execute takes the verb and passes the rest
 * of the stream to show or set. show prints the row or help; set applies each link= word through
 * setLinkSpeed. The row printer flushes each cell as it goes and, on any exception, ends the line
 * before rethrowing, so the cells already printed stay. The path /<controller>/<name> is built
 * once in the constructor and used in the set message.
 */
#include "vk_cli/objects/phy.h"

#include <cstdio>
#include <iostream>

#include "vk_cli/access/api/phys.h"
#include "vk_cli/access/errors/api_errors.h"
#include "vk_cli/core/api_error.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/shell/shell.h"

namespace {

constexpr int kInvalidPhyCommand = 137;  // "Invalid phy command."
constexpr int kInvalidPhyShow = 138;     // "Invalid phy show command."
constexpr int kInvalidHelp = 13;         // "Invalid argument in help command."

// Link speed control codes.
enum : int32_t { kLinkAuto = 0, kLink15 = 1, kLink30 = 2 };

// Columns of the row.
enum { kPhy = 8, kAddress = 21, kType = 9, kDevice = 11, kSupported = 11, kEnabled = 9 };
enum { kControl = 7 };

// Skips and consumes leading whitespace, then reports whether nothing is left, so a stream of only
// spaces counts as at its end.
bool atEnd(std::istream& in) {
    in >> std::ws;
    return in.peek() == std::char_traits<char>::eof();
}

// The text of one link speed byte; a read that fails ends the row.
std::string speedCell(int32_t (*call)(vk::ApiHandle, uint8_t*), vk::ApiHandle h,
                      std::string (*text)(int)) {
    // Calls the given library getter for one byte and formats it with the given text function; if
    // requireRead throws, showRow's handler closes the line.
    uint8_t value = 0;
    requireRead(call(h, &value));
    return text(value);
}

}  // namespace

Phy::Phy(Controller* owner, const std::string& name, int number, vk::ApiHandle handle)
    : owner(owner), name(name), number(number), handle(handle) {
    // The path is fixed here from the owner's name, e.g. owner "c0" and name "phy2" give
    // "/c0/phy2".
    path = "/" + owner->getName() + "/" + name;
}

std::string Phy::deviceTypeText(int type) {
    static const char* const kTexts[] = {"SATA", "SAS", "ENCL", "ENCL-ERR"};  // 1..4
    // Codes 1 to 4 index the table one below, so 2 gives "SAS"; 0 and anything above 4 give "-".
    return type >= 1 && type <= 4 ? kTexts[type - 1] : "-";
}

std::string Phy::supportedSpeedText(int value) {
    static const char* const kTexts[] = {"", "1.5", "3.0", "1.5-3.0"};  // 0..3
    // Indexed directly by the value, so 3 gives "1.5-3.0"; a value outside 0..3 gives an empty
    // cell.
    return value >= 0 && value <= 3 ? kTexts[value] : "";
}

std::string Phy::enabledSpeedText(int value) {
    // Only 1 and 2 are named here, so 3 shows "-", unlike in supportedSpeedText.
    return value == 1 ? "1.5" : value == 2 ? "3.0" : "-";
}

std::string Phy::controlText(int value) {
    // Mirrors the link code enum, so a value written by setLinkSpeed reads back under the same
    // text.
    return value == 0 ? "Auto" : value == 1 ? "1.5" : value == 2 ? "3.0" : "-";
}

void Phy::printHelp(const char* topic) {
    // Help is printed only when a shell with a help object exists; otherwise nothing is printed.
    if (g_shell && g_shell->getHelp()) g_shell->getHelp()->showPhyHelp(topic);
}

int Phy::execute(std::istream& args) {
    std::string verb;
    // An empty or blank argument list is refused with 137 before any verb is read.
    if (atEnd(args) || !(args >> verb)) throw VK_Exception(kInvalidPhyCommand);
    if (verb == "help" || verb == "?") {
        printHelp("all");
        return 0;
    }
    if (verb == "show") return show(args);
    if (verb == "set") return set(args);
    throw VK_Exception(kInvalidPhyCommand);
}

int Phy::show(std::istream& args) {
    std::string word;
    // With no word after show, the full row is printed with its header, the same as "show all".
    if (!(args >> word)) {
        showRow(false);
        return 0;
    }
    if (word == "all") {
        // "all" must be the last word, or the command is refused with 138; extra words after help
        // are refused with 13.
        if (!atEnd(args)) throw VK_Exception(kInvalidPhyShow);
        showRow(false);
    } else if (word == "help" || word == "?") {
        if (!atEnd(args)) throw VK_Exception(kInvalidHelp);
        printHelp("show");
    } else {
        throw VK_Exception(kInvalidPhyShow);
    }
    return 0;
}

int Phy::set(std::istream& args) {
    // set needs at least one word. Words are then handled in order, so a link setting from an
    // earlier word is already applied when a later bad word throws 137.
    if (atEnd(args)) throw VK_Exception(kInvalidPhyCommand);
    std::string word;
    while (args >> word) {
        // Any word containing "link=" passes the text after its first '=', e.g. "link=3.0" passes
        // "3.0".
        if (word.find("link=") != std::string::npos)
            setLinkSpeed(word.substr(word.find('=') + 1));
        else if (word == "help" || word == "?")
            printHelp("set");
        else
            throw VK_Exception(kInvalidPhyCommand);
    }
    return 0;
}

void Phy::setLinkSpeed(const std::string& value) {
    // The message starts before the value is checked, so an invalid value leaves "... to [" on the
    // line when 137 is thrown.
    std::cout << "Setting Link Speed Control on " << path << " to [" << std::flush;
    int32_t code;
    if (value == "auto") {
        code = kLinkAuto;
        std::cout << "auto] ... " << std::flush;
    } else if (value == "1.5") {
        code = kLink15;
        std::cout << "1.5 Gbps] ... " << std::flush;
    } else if (value == "3.0") {
        code = kLink30;
        std::cout << "3.0 Gbps] ... " << std::flush;
    } else {
        throw VK_Exception(kInvalidPhyCommand);
    }
    // A nonzero return throws the library's last error after the bracketed value and dots are
    // already printed.
    if (vk::api_set_phy_link_control(handle, code) != 0) throwLastApiError();
    std::cout << "Done.\nThe link speed change will take effect after system reboot." << std::endl;
}

void Phy::showHeader() {
    std::cout << "\n"
              << "                             Device              --- Link Speed (Gbps) ---\n"
              << "Phy     SAS Address          Type     Device     Supported  Enabled  Control\n"
              << std::string(77, '-') << std::endl;
}

std::string Phy::getSasAddressText() {
    uint8_t address[8] = {};
    // The cell is "-" when readIfSupported yields no value or the address's first byte is zero.
    if (!readIfSupported(vk::api_get_phy_sas_address(handle, address)) || address[0] == 0)
        return "-";
    char text[17];
    // Each byte becomes two lowercase hex digits; size 3 leaves room for the terminator, and the
    // last call puts it at text[16].
    for (int i = 0; i < 8; ++i) snprintf(text + 2 * i, 3, "%02x", address[i]);
    return text;
}

std::string Phy::getDeviceTypeText() {
    uint8_t type = 0;
    requireRead(vk::api_get_phy_device_type(handle, &type));
    return deviceTypeText(type);
}

std::string Phy::getAttachedDrivePath() {
    // A phy with no drive on it shows "-"; a read that fails ends the row.
    vk::ApiHandle port = vk::ApiHandle::blank();
    uint8_t controller = 0, portNumber = 0;
    // A port read failing with the not-connected code gives "-", as does an undecodable port
    // handle; only the port number is used, e.g. port 5 under "c0" gives "/c0/p5".
    if (!readUnless(vk::api_get_phy_port(handle, &port), {vk::kApiPortNotConnected})) return "-";
    if (vk::api_decode_port_handle(port, &controller, &portNumber) != 0) return "-";
    return "/" + owner->getName() + "/p" + std::to_string(portNumber);
}

void Phy::showRow(bool headerPrinted) {
    // With false the header is printed first; true prints the row alone.
    if (!headerPrinted) showHeader();
    // Each cell is printed as soon as it is read: a read that fails ends the
    // row (with a line end) where it stands, its name kept.
    std::cout << Shell::padString(name, kPhy) << std::flush;
    try {
        std::cout << Shell::padString(getSasAddressText(), kAddress) << std::flush;
        std::string type = getDeviceTypeText();
        std::cout << Shell::padString(type, kType) << std::flush;
        // Any other type, "ENCL-ERR" or "-" for an unknown code, gets dashes in the four remaining
        // cells with no further reads.
        if (type != "ENCL" && type != "SATA" && type != "SAS") {
            std::cout << Shell::padText("-", kDevice) << Shell::padText("-", kSupported)
                      << Shell::padText("-", kEnabled) << Shell::padText("-", kControl)
                      << std::endl;
            return;
        }
        // An enclosure phy shows "N/A" without a port read but still has its three speed cells
        // read.
        std::string device = type == "ENCL" ? "N/A" : getAttachedDrivePath();
        std::cout << Shell::padString(device, kDevice) << std::flush;
        std::cout << Shell::padString(speedCell(vk::api_get_phy_link_speed_supported, handle,
                                                supportedSpeedText),
                                      kSupported)
                  << std::flush;
        std::cout << Shell::padString(
                         speedCell(vk::api_get_phy_link_speed_enabled, handle, enabledSpeedText),
                         kEnabled)
                  << std::flush;
        std::cout << Shell::padString(speedCell(vk::api_get_phy_link_control, handle, controlText),
                                      kControl)
                  << std::endl;
    } catch (...) {
        // Ends the partial line, then rethrows the same exception so the caller still sees the
        // failure.
        std::cout << std::endl;
        throw;
    }
}
