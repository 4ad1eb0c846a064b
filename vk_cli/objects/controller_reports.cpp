// What a controller prints of itself: its row of the controller list, its
// summary with the unit, drive and battery tables, its attribute lines, and
// the texts of unit types, unit states, drive states and capacities.
#include <cctype>
#include <cstdlib>
#include <iostream>
#include <string>

#include "vk_cli/access/api/controller_info.h"
#include "vk_cli/access/api/drive_info.h"
#include "vk_cli/access/api/unit_info.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/core/api_error.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/bbu.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/device_text.h"
#include "vk_cli/objects/logical_disk.h"
#include "vk_cli/objects/port.h"
#include "vk_cli/shell/shell.h"

namespace {

using vk::kFamilyErraltSXBus;

constexpr int kRefused = 24;  // "Invalid operation(s) for the specified controller."
// The "phy" word is refused for any family up to this value. Families above it print the phy
// table.
constexpr int kLastFamilyWithoutPhyTable = 6;

// Columns of the controller list row.
enum { kCtl = 6, kModel = 13, kPorts = 10, kDrives = 9, kUnits = 8, kNotOpt = 8, kRRate = 8 };
enum { kVRate = 7, kBbu = 9 };

// A row of a code-to-text table. lookup returns the text of the first row whose code matches.
struct CodeText {
    int code;
    const char* text;
};

// Two type codes share the text RAID-1. A code missing from this table, such as 3, reads as
// UNKNOWN.
const CodeText kUnitTypes[] = {
    {0, "RAID-0"},   {1, "RAID-1"},  {2, "RAID-1"},  {5, "RAID-5"}, {6, "RAID-10"},
    {7, "RAID-6"},   {8, "RAID-50"}, {11, "SINGLE"}, {12, "DISK"},  {13, "SPARE"},
    {14, "SUBUNIT"}, {15, "JBOD"},   {64, "DEAD"},
};

// Keyed by the low byte of a status, because getUnitStatusText masks with 0xFF before the lookup.
const CodeText kUnitStates[] = {
    {0, "INOPERABLE"},     {17, "UNKNOWN"},     {175, "MIGRATING"},
    {191, "RECOVERY"},     {223, "REBUILDING"}, {239, "DEGRADED"},
    {247, "INITIALIZING"}, {251, "VERIFYING"},  {255, "OK"},
};

const CodeText kDriveStates[] = {
    {0, "NOT-PRESENT"},    {1, "OFFLINE-JBOD"},     {2, "DRIVE-REMOVED"},  {217, "UNCONV-DCB"},
    {219, "UNSUPP-DCB"},   {221, "DCB-DATA-CHECK"}, {223, "ORPHAN"},       {232, "CFG-OP-FAIL"},
    {236, "READ-FAILURE"}, {238, "READ-TIMEOUT"},   {241, "DEVICE-ERROR"}, {245, "SMART-FAILURE"},
    {249, "ECC-ERROR"},    {254, "NOT-SUPPORTED"},  {255, "OK"},
};

// A linear scan in table order, so a duplicated code would show the earlier text. Any code that is
// not present gives "UNKNOWN".
template <size_t N>
std::string lookup(const CodeText (&table)[N], int code) {
    for (const CodeText& row : table)
        if (row.code == code) return row.text;
    return "UNKNOWN";
}

// The attribute lines: "/" name + label + value (+ " of " + limit).
struct TextAttribute {
    // The word after "show /cN" (or "info /cN") that selects this line.
    const char* word;
    const char* label;
    // Called only after the word has matched. Its result is kept whole before anything is printed,
    // so a getter that throws leaves no partial line.
    std::string (*value)(Controller&);
};
const TextAttribute kTextAttributes[] = {
    {"driver", " Driver Version = ", [](Controller& c) { return c.getDriverVersion(); }},
    {"model", " Model = ", [](Controller& c) { return c.getModel(); }},
    {"memory", " Available Memory = ", [](Controller& c) { return c.getMemorySizeText(); }},
    {"autocarve",
     " Auto-Carving Policy = ", [](Controller& c) { return c.getAutoCarve("showmessage"); }},
    {"carvesize",
     " Auto-Carving Size = ", [](Controller& c) { return c.getCarveSize("showmessage"); }},
    {"autorebuild",
     " Auto-Rebuild Policy = ", [](Controller& c) { return c.getAutoRebuild("showmessage"); }},
    {"firmware", " Firmware Version = ", [](Controller& c) { return c.getFirmwareVersion(); }},
    {"bios", " Bios Version = ", [](Controller& c) { return c.getBiosVersion(); }},
    {"monitor", " Boot Loader Version = ", [](Controller& c) { return c.getMonitorVersion(); }},
    {"serial", " Serial Number = ", [](Controller& c) { return c.getSerialNumber(); }},
    {"pcb", " PCB Version = ", [](Controller& c) { return c.getPcbVersion(); }},
    {"pchip", " PCHIP Version = ", [](Controller& c) { return c.getPchipVersion(); }},
    {"achip", " ACHIP Version = ", [](Controller& c) { return c.getAchipVersion(); }},
    {"numunits", " Number of Units = ",
     [](Controller& c) {
         // Runs before the count is read, as every unit count in this file does.
         c.coverUnits();
         return std::to_string(c.getUnitCount());
     }},
    {"numdrives",
     " Number of Drives = ", [](Controller& c) { return std::to_string(c.getDriveCount()); }},
    {"exportjbod", " JBOD Export Policy = ", [](Controller& c) { return c.getExportJbodText(); }},
    {"spinup", " Disk Spinup Policy = ", [](Controller& c) { return c.getSpinupText(); }},
    {"stagger",
     " Spinup Stagger Time Policy (sec) = ", [](Controller& c) { return c.getStaggerText(); }},
    {"ondegrade", " Cache on Degrade Policy = ", [](Controller& c) { return c.getOnDegrade(); }},
    {"ignorefuawrite",
     " Ignore FUA on Write Policy = ", [](Controller& c) { return c.getIgnoreFuaWrite(); }},
    {"forcedrivecacheon",
     " Force Drive Cache On       = ", [](Controller& c) { return c.getForceDriveCacheOn(); }},
    {"avmode", " AV Mode Policy = ", [](Controller& c) { return c.getAvMode(); }},
    {"lbareorder", " LBA Reordering state = ", [](Controller& c) { return c.getLbaReorder(); }},
    {"maxdrivesperunit", " Max Drives Per Unit = ",
     [](Controller& c) { return std::to_string(c.getMaxDrivesPerUnit()); }},
    {"ctlrphys",
     " Controller Phys = ", [](Controller& c) { return std::to_string(c.getPhyCount()); }},
    {"sata_encl_lim", " SATA Drive Link Speed Control/Limit in Enclosures = ",
     [](Controller& c) { return c.getSataEnclosureLinkLimit(); }},
    {"sas_encl_lim", " SAS Drive Link Speed Control/Limit in Enclosures = ",
     [](Controller& c) { return c.getSasEnclosureLinkLimit(); }},
};

// Lines with a limit: the limit is read first, so a refusal prints nothing.
struct LimitAttribute {
    const char* word;
    const char* label;
    int (*value)(Controller&);
    // Called before value, which is what keeps a refused limit from printing a partial line.
    int (*limit)(Controller&);
};
const LimitAttribute kLimitAttributes[] = {
    {"activedrvcnt", " Active Drives = ", [](Controller& c) { return c.getActiveDriveCount(); },
     [](Controller& c) { return c.getMaxDrives(); }},
    {"drvcnt", " Drives = ", [](Controller& c) { return c.getDriveCount(); },
     [](Controller& c) { return c.getMaxDrives(); }},
    {"unitcnt", " Units = ",
     [](Controller& c) {
         c.coverUnits();
         return c.getUnitCount();
     },
     [](Controller& c) { return c.getMaxUnits(); }},
    {"activeunitcnt", " Active Units = ",
     [](Controller& c) {
         c.coverUnits();
         return c.getActiveUnitCount();
     },
     [](Controller& c) { return c.getMaxActiveUnits(); }},
};

// The port count line below family 8, the connection count line with its
// limit (read first, so that a refusal prints nothing) from it on. A count
// that cannot be read shows its error, and no count line.
void showPortCountLine(Controller& c, bool connections) {
    // A plain port count never reads a limit and prints 0 in its place.
    const int limit = connections ? c.getMaxConnections() : 0;
    int count = 0;
    // When readShownPortCount fails, it has already shown the error, so the line is skipped and
    // the command goes on.
    if (!c.readShownPortCount(&count)) return;
    const std::string path = "/" + c.getName();
    if (connections)
        std::cout << path << " Connections = " << count << " of " << limit << std::endl;
    else
        std::cout << path << " Number of Ports = " << count << std::endl;
}

// Words that print a table or their own lines.
struct ActionAttribute {
    const char* word;
    void (*run)(Controller&, bool all);
};
// These words print tables or multi-line output themselves. Their own partial output stays if they
// throw.
const ActionAttribute kActionAttributes[] = {
    {"ctlbus", [](Controller& c, bool) { c.showControllerBus(); }},
    {"unitstatus",
     [](Controller& c, bool) {
         // Without a shell the new table style is used. Only a shell set to the old style gets the
         // legacy list.
         if (!g_shell || g_shell->isNewStyle())
             c.showUnitTable();
         else
             c.showLegacyUnitList();
     }},
    {"drivestatus",
     [](Controller& c, bool) {
         if (!g_shell || g_shell->isNewStyle())
             c.showDriveTable();
         else
             c.showLegacyPortList();
     }},
    {"allunitstatus", [](Controller& c, bool) { c.showAllUnitStatus(); }},
    {"iostat", [](Controller& c, bool) { c.showIostat(); }},
    {"bbustatus",
     [](Controller& c, bool) {
         // A controller with no battery object prints nothing for "bbustatus" and raises no error.
         if (c.getBbu()) c.getBbu()->showTable();
     }},
    {"diag", [](Controller& c, bool) { c.showDiag(); }},
    {"phy",
     [](Controller& c, bool) {
         // Refused before any of the table is printed.
         if (c.getFamily() <= kLastFamilyWithoutPhyTable) Controller::throwError(kRefused);
         c.showPhyTable();
     }},
    {"rebuild", [](Controller& c, bool) { c.showRebuildSchedule(); }},
    {"verify", [](Controller& c, bool) { c.showVerifySchedule(); }},
    {"selftest", [](Controller& c, bool) { c.showSelftestSchedule(); }},
    {"rebuildrate", [](Controller& c, bool all) { c.showBackgroundTask(0, 1, all); }},
    {"rebuildmode", [](Controller& c, bool all) { c.showBackgroundTask(0, 0, all); }},
    {"verifyrate", [](Controller& c, bool all) { c.showBackgroundTask(1, 1, all); }},
    {"verifymode", [](Controller& c, bool all) { c.showBackgroundTask(1, 0, all); }},
};

}  // namespace

// The type is not masked the way the status codes are, so 0x105 reads as UNKNOWN rather than
// RAID-5.
std::string Controller::getUnitTypeText(unsigned type) {
    return type > 0xFF ? "UNKNOWN" : lookup(kUnitTypes, static_cast<int>(type));
}

// Only the low byte counts: 0x1FF becomes 0xFF, which reads as "OK", while 0x100 becomes 0, which
// reads as "INOPERABLE".
std::string Controller::getUnitStatusText(int status) {
    return lookup(kUnitStates, status & 0xFF);
}

std::string Controller::getDriveStatusText(int status) {
    return lookup(kDriveStates, status & 0xFF);
}

// Shell::formatCapacity is expected to fill the buffer with an ended text no longer than
// Shell::kCapacityTextSize.
std::string Controller::formatCapacity(uint64_t blocks) {
    char text[Shell::kCapacityTextSize];
    Shell::formatCapacity(blocks, text);
    return text;
}

// Decides which header and columns showDriveTable prints. The family named kFamilyErraltSXBus
// counts only when basicVerifySupported is exactly 1, and every higher family always counts.
bool Controller::usesVirtualPorts() const {
    return family > kFamilyErraltSXBus ||
           (family == kFamilyErraltSXBus && basicVerifySupported == 1);
}

void Controller::showListRow() {
    // Each cell is printed as soon as it is known: a getter that throws ends
    // the row (with a line end) where it stands. Its unit cells count the
    // controller's units.
    coverUnits();
    // The name cell is printed outside the try, so even a row that fails shows which controller it
    // belongs to.
    std::cout << Shell::padString(name, kCtl) << std::flush;
    try {
        std::cout << Shell::padString(getRowModel(), kModel) << std::flush;
        std::cout << Shell::padInt(getRowPortCount(), kPorts) << std::flush;
        std::cout << Shell::padInt(getDriveCount(), kDrives) << std::flush;
        std::cout << Shell::padInt(getUnitCount(), kUnits) << std::flush;
        std::cout << Shell::padInt(getNotOptimalUnitCount(), kNotOpt) << std::flush;
        std::cout << Shell::padInt(getRebuildRate(), kRRate) << std::flush;
        std::cout << Shell::padString(getVerifyRate(), kVRate) << std::flush;
        // A controller without a battery object shows "-" in the last cell.
        std::cout << Shell::padString(bbu ? bbu->getSummary() : "-", kBbu) << std::endl;
    } catch (VK_Exception&) {
        // The line is ended so that the caller's error report starts on a fresh line, and the same
        // exception is rethrown unchanged.
        std::cout << std::endl;
        throw;
    }
}

// Order of the sections is units, then drives, then the battery. The battery section is shown only
// when a BBU object exists.
void Controller::showSummary() {
    showUnitTable();
    showDriveTable();
    if (bbu) bbu->showTable();
}

void Controller::showUnitTable() {
    coverUnits();
    std::cout << "\nUnit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy\n"
              << std::string(78, '-') << std::endl;
    // Numeric order: u2 before u10.
    size_t printed = 0;
    // Rows are visited in numeric key order, u0 to u255, and the loop stops once every entry has
    // been printed. For units {u2, u10}, k=2 and k=10 print, and the loop ends at k=11. A key
    // outside that form never prints, so the loop then runs all 256 keys.
    for (int k = 0; printed < units.size() && k < 256; ++k) {
        auto it = units.find("u" + std::to_string(k));
        if (it == units.end()) continue;
        // A row whose read fails ends with its error; the other rows follow.
        try {
            it->second->showTableRow();
        } catch (VK_Exception& e) {
            reportFailedRow(e);
        }
        // Failed rows are counted as well; otherwise a single failure would keep the loop running
        // up to 256.
        ++printed;
    }
}

// The virtual-port layout uses a 78-dash rule and the port layout a 63-dash rule. The header is
// printed before the count is queried.
int Controller::showDriveTable() {
    if (usesVirtualPorts())
        std::cout << "\nVPort Status         Unit Size      Type  Phy Encl-Slot    Model\n"
                  << std::string(78, '-') << std::endl;
    else
        std::cout << "\nPort   Status           Unit   Size        Blocks        Serial\n"
                  << std::string(63, '-') << std::endl;
    // A failed count lists no port.
    int32_t count = 0;
    // On a failed query the header stands with no rows, and the method returns 0.
    if (vk::api_get_controller_port_count(handle, &count) != 0) count = 0;
    for (int i = 0; i < count; ++i) {
        // Ports are looked up as p0 up to p(count-1). A number missing from the map is skipped,
        // and map entries at or above count are not shown.
        auto it = ports.find("p" + std::to_string(i));
        if (it == ports.end()) continue;
        try {
            it->second->showRow(false);
        } catch (VK_Exception& e) {
            reportFailedRow(e);
        }
    }
    // Returns the count used for the listing: the library's value, or 0 when the query failed.
    return count;
}

void Controller::showAllUnitStatus() {
    coverUnits();
    int notOptimal = 0;
    for (auto& entry : units) {
        std::string status = entry.second->getStatusText();
        // OK, VERIFYING and VERIFY-PAUSED count as optimal. Three units with one DEGRADED print 2
        // optimal and 1 not optimal. A status read that throws ends the method before anything is
        // printed.
        if (status != "OK" && status != "VERIFYING" && status != "VERIFY-PAUSED") ++notOptimal;
    }
    std::cout << "/" << name << " Total Optimal Units = " << units.size() - notOptimal << "\n"
              << "/" << name << " Not Optimal Units = " << notOptimal << " " << std::endl;
}

void Controller::showAttribute(const std::string& word, bool all) {
    // A value that cannot be read ends only its own line: its error stands
    // in place of the line (a table or lines of its own stay as far as they
    // got), the next attribute goes on and the command ends as failed. A
    // refusal (a catalog error) still ends the command with nothing of the
    // line printed.
    try {
        showAttributeLine(word, all);
    } catch (VK_Exception& e) {
        if (e.getCode() != 0) throw;
        reportFailedRow(e);
    }
}

// Matching order is: the port count words, the text lines, the limit lines, the action words, then
// help. The first match wins. An unknown word only prints a message and returns without an error.
void Controller::showAttributeLine(const std::string& word, bool all) {
    if (word == "numports" || word == "connectioncnt") {
        // "numports" on a family above kFamilyErraltSXBus also prints the Connections line, and it
        // reads the limit first.
        showPortCountLine(*this, word == "connectioncnt" || family > kFamilyErraltSXBus);
        return;
    }
    for (const TextAttribute& a : kTextAttributes) {
        if (word != a.word) continue;
        // Read before any output, so a failing getter prints nothing of the "/name label" prefix.
        std::string value = a.value(*this);
        std::cout << "/" << name << a.label << value << std::endl;
        return;
    }
    for (const LimitAttribute& a : kLimitAttributes) {
        if (word != a.word) continue;
        int limit = a.limit(*this);
        int value = a.value(*this);
        std::cout << "/" << name << a.label << value << " of " << limit << std::endl;
        return;
    }
    for (const ActionAttribute& a : kActionAttributes) {
        if (word != a.word) continue;
        a.run(*this, all);
        return;
    }
    // Without a shell or its help object, nothing is printed.
    if (word == "?" || word == "help") {
        if (g_shell && g_shell->getHelp()) g_shell->getHelp()->showControllerHelp("show");
        return;
    }
    std::cout << "'" << word << "' is not a valid controller parameter of the show command."
              << std::endl;
}

namespace {

// Consumes the leading blanks, so the next extraction starts on a word. The result is true only
// when no character is left.
bool atEnd(std::istream& in) {
    in >> std::ws;
    return in.peek() == std::char_traits<char>::eof();
}

bool newStyle() {
    return !g_shell || g_shell->isNewStyle();
}

}  // namespace

void Controller::info(std::istream& args) {
    if (atEnd(args)) {
        if (newStyle())
            showSummary();
        else
            showLegacyInfo();
        return;
    }
    std::string word;
    args >> word;
    // A word counts as numbered only when its second character is a digit. So "u0" goes to the
    // unit, while "unitstatus" falls through to the attributes.
    bool numbered = word.size() > 1 && std::isdigit(static_cast<unsigned char>(word[1]));
    if (word[0] == 'u' && numbered) {
        getUnit(word)->info(args);
    } else if (word[0] == 'p' && numbered) {
        // Port words may hold only 'p' and digits: "p3" is accepted and "p3x" gets code 9.
        if (word.find_first_not_of("p0123456789") != std::string::npos) throwError(9);
        showPortInfo(word, args);
    } else if (word == "diag") {
        // Handled here directly, so trailing words are not checked and an error is not turned into
        // a failed row by showAttribute.
        showDiag();
    } else {
        if (!atEnd(args)) throwError(12);  // "Invalid argument in info command."
        // info always passes false for all, unlike a show command that may pass true.
        showAttribute(word, false);
    }
}

// With no further words, the whole port is shown. Otherwise each word prints one field, in the
// order the words were given.
void Controller::showPortInfo(const std::string& portWord, std::istream& rest) {
    if (atEnd(rest)) {
        if (newStyle())
            getPort(portWord)->showRow(true);
        else
            showLegacyPortBlock(portWord);
        return;
    }
    // Looked up once before the loop, so a bad port fails before any field is printed.
    Port* port = getPort(portWord);
    struct Row {
        const char* word;
        void (Port::*print)();
    };
    static const Row kRows[] = {
        {"status", &Port::showStatus}, {"model", &Port::showModel},
        {"serial", &Port::showSerial}, {"capacity", &Port::showCapacity},
        {"smart", &Port::showSmart},   {"firmware", &Port::showFirmware},
    };
    std::string word;
    while (rest >> word) {
        const Row* row = nullptr;
        for (const Row& r : kRows)
            if (word == r.word) row = &r;
        // Fields already printed for earlier words stay on screen. For "p3 model bogus", the model
        // is shown and then code 12 is raised.
        if (row == nullptr) throwError(12);
        (port->*row->print)();
    }
}

void Controller::showLegacyPortBlock(const std::string& portWord) {
    // The word is "p" and digits (checked by the caller).
    long n = std::strtol(portWord.c_str() + 1, nullptr, 10);
    int32_t count = 0;
    // The port number is checked against the controller's live port count, not against the port
    // map.
    if (vk::api_get_controller_port_count(handle, &count) != 0) throwApiError();
    // With 8 ports, p0 to p7 pass and p8 gets code 9.
    if (n < 0 || n >= count) throwError(9);
    vk::ApiHandle drive;
    // The narrowing to uint8_t relies on the range check above.
    if (vk::api_make_drive_handle(static_cast<uint8_t>(number), static_cast<uint8_t>(n), &drive) !=
        0)
        throwApiError();
    uint8_t status = 0;
    if (vk::api_get_drive_status(drive, &status) != 0) throwApiError();
    // A status of 0 ends the block with code 20 before any drive detail is read.
    if (status == 0) throwError(20);
    char model[64] = "N/A", serial[32] = "N/A", firmware[32] = "N/A";
    uint32_t blocks[2] = {0, 0};
    vk::ApiHandle unit = vk::ApiHandle::blank();
    // The reads run in order and stop at the first failure. The whole block is then dropped,
    // because nothing has been printed yet.
    if (vk::api_get_drive_model(drive, model) != 0 ||
        vk::api_get_drive_serial(drive, serial) != 0 ||
        vk::api_get_drive_firmware_version(drive, firmware) != 0 ||
        vk::api_get_drive_unit(drive, &unit) != 0 || vk::api_get_drive_capacity(drive, blocks) != 0)
        throwApiError();
    // The capacity comes from two 32-bit words, low word first: {0x10, 0x1} gives 0x100000010
    // blocks.
    uint64_t count64 = uint64_t(blocks[0]) | uint64_t(blocks[1]) << 32;
    std::cout << "Controller " << number << ", Port " << n << "\n"
              << "----------------------\n"
              << "Status:    " << getDriveStatusText(status) << "\n"
              << "Model:     " << deviceText(model, sizeof model) << "\n"
              << "Size:      " << formatCapacity(count64) << " (" << count64 << " blocks)\n"
              << "Serial #:  " << deviceText(serial, sizeof serial) << "\n"
              << "FW:        " << deviceText(firmware, sizeof firmware) << std::endl;
    // The unit number is preset to 255, and a decoded 255 is shown as NO UNIT.
    uint8_t c = 0, l3 = 0, unitNumber = 255, l1 = 0, l2 = 0;
    if (vk::api_decode_unit_handle(unit, &c, &l3, &unitNumber, &l1, &l2) != 0) throwApiError();
    if (unitNumber == 255)
        std::cout << "Unit:      NO UNIT" << std::endl;
    else
        std::cout << "Unit:      " << int(unitNumber) << std::endl;
}
