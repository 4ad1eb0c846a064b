// What a controller prints of itself: its row of the controller list, its
// summary with the unit, drive and battery tables, its attribute lines, and
// the texts of unit types, unit states, drive states and capacities.
#include <iostream>
#include <string>

#include "vk_cli/access/api/controller_info.h"
#include "vk_cli/objects/bbu.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/logical_disk.h"
#include "vk_cli/objects/port.h"
#include "vk_cli/shell/shell.h"

namespace {

constexpr int kFamilyErraltSX = 7;

// Columns of the controller list row.
enum { kCtl = 6, kModel = 13, kPorts = 10, kDrives = 9, kUnits = 8, kNotOpt = 8, kRRate = 8 };
enum { kVRate = 7, kBbu = 9 };

struct CodeText {
    int code;
    const char* text;
};

const CodeText kUnitTypes[] = {
    {0, "RAID-0"},   {1, "RAID-1"},  {2, "RAID-1"},  {5, "RAID-5"}, {6, "RAID-10"},
    {7, "RAID-6"},   {8, "RAID-50"}, {11, "SINGLE"}, {12, "DISK"},  {13, "SPARE"},
    {14, "SUBUNIT"}, {15, "JBOD"},   {64, "DEAD"},
};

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

template <size_t N>
std::string lookup(const CodeText (&table)[N], int code) {
    for (const CodeText& row : table)
        if (row.code == code) return row.text;
    return "UNKNOWN";
}

// The attribute lines: "/" name + label + value (+ " of " + limit).
struct TextAttribute {
    const char* word;
    const char* label;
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
    {"numunits",
     " Number of Units = ", [](Controller& c) { return std::to_string(c.getUnitCount()); }},
    {"numdrives",
     " Number of Drives = ", [](Controller& c) { return std::to_string(c.getDriveCount()); }},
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
    int (*limit)(Controller&);
};
const LimitAttribute kLimitAttributes[] = {
    {"connectioncnt", " Connections = ", [](Controller& c) { return c.getPortCount(); },
     [](Controller& c) { return c.getMaxConnections(); }},
    {"activedrvcnt", " Active Drives = ", [](Controller& c) { return c.getActiveDriveCount(); },
     [](Controller& c) { return c.getMaxDrives(); }},
    {"drvcnt", " Drives = ", [](Controller& c) { return c.getDriveCount(); },
     [](Controller& c) { return c.getMaxDrives(); }},
    {"unitcnt", " Units = ", [](Controller& c) { return c.getUnitCount(); },
     [](Controller& c) { return c.getMaxUnits(); }},
    {"activeunitcnt", " Active Units = ", [](Controller& c) { return c.getActiveUnitCount(); },
     [](Controller& c) { return c.getMaxActiveUnits(); }},
};

// Words that print a table or their own lines.
struct ActionAttribute {
    const char* word;
    void (*run)(Controller&, bool all);
};
const ActionAttribute kActionAttributes[] = {
    {"ctlbus", [](Controller& c, bool) { c.showControllerBus(); }},
    {"unitstatus",
     [](Controller& c, bool) {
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
    {"bbustatus",
     [](Controller& c, bool) {
         if (c.getBbu()) c.getBbu()->showTable();
     }},
    {"diag", [](Controller& c, bool) { c.showDiag(); }},
    {"rebuild", [](Controller& c, bool) { c.showRebuildSchedule(); }},
    {"verify", [](Controller& c, bool) { c.showVerifySchedule(); }},
    {"selftest", [](Controller& c, bool) { c.showSelftestSchedule(); }},
    {"rebuildrate", [](Controller& c, bool all) { c.showBackgroundTask(0, 1, all); }},
    {"rebuildmode", [](Controller& c, bool all) { c.showBackgroundTask(0, 0, all); }},
    {"verifyrate", [](Controller& c, bool all) { c.showBackgroundTask(1, 1, all); }},
    {"verifymode", [](Controller& c, bool all) { c.showBackgroundTask(1, 0, all); }},
};

}  // namespace

std::string Controller::getUnitTypeText(unsigned type) {
    return type > 0xFF ? "UNKNOWN" : lookup(kUnitTypes, static_cast<int>(type));
}

std::string Controller::getUnitStatusText(int status) {
    return lookup(kUnitStates, status & 0xFF);
}

std::string Controller::getDriveStatusText(int status) {
    return lookup(kDriveStates, status & 0xFF);
}

std::string Controller::formatCapacity(uint64_t blocks) {
    char text[Shell::kCapacityTextSize];
    Shell::formatCapacity(blocks, text);
    return text;
}

bool Controller::usesVirtualPorts() const {
    return family > kFamilyErraltSX || (family == kFamilyErraltSX && basicVerifySupported == 1);
}

void Controller::showListRow() {
    // Each cell is printed as soon as it is known: a getter that throws ends
    // the row where it stands.
    std::cout << Shell::padString(name, kCtl) << Shell::padString(getModel(), kModel) << std::flush;
    std::cout << Shell::padInt(getPortCount(), kPorts) << std::flush;
    std::cout << Shell::padInt(getDriveCount(), kDrives) << std::flush;
    std::cout << Shell::padInt(getUnitCount(), kUnits) << std::flush;
    std::cout << Shell::padInt(getNotOptimalUnitCount(), kNotOpt) << std::flush;
    std::cout << Shell::padInt(getRebuildRate(), kRRate) << std::flush;
    std::cout << Shell::padString(getVerifyRate(), kVRate) << std::flush;
    std::cout << Shell::padString(bbu ? bbu->getSummary() : "-", kBbu) << std::endl;
}

void Controller::showSummary() {
    showUnitTable();
    showDriveTable();
    if (bbu) bbu->showTable();
}

void Controller::showUnitTable() {
    std::cout << "\nUnit  UnitType  Status         %RCmpl  %V/I/M  Stripe  Size(GB)  Cache  AVrfy\n"
              << std::string(78, '-') << std::endl;
    // Numeric order: u2 before u10.
    size_t printed = 0;
    for (int k = 0; printed < units.size() && k < 256; ++k) {
        auto it = units.find("u" + std::to_string(k));
        if (it == units.end()) continue;
        it->second->showTableRow();
        ++printed;
    }
}

int Controller::showDriveTable() {
    if (usesVirtualPorts())
        std::cout << "\nVPort Status         Unit Size      Type  Phy Encl-Slot    Model\n"
                  << std::string(78, '-') << std::endl;
    else
        std::cout << "\nPort   Status           Unit   Size        Blocks        Serial\n"
                  << std::string(63, '-') << std::endl;
    // A failed count lists no port.
    int32_t count = 0;
    if (vk::api_get_controller_port_count(handle, &count) != 0) count = 0;
    for (int i = 0; i < count; ++i) {
        auto it = ports.find("p" + std::to_string(i));
        if (it != ports.end()) it->second->showRow(false);
    }
    return count;
}

void Controller::showAllUnitStatus() {
    int notOptimal = 0;
    for (auto& entry : units) {
        std::string status = entry.second->getStatusText();
        if (status != "OK" && status != "VERIFYING" && status != "VERIFY-PAUSED") ++notOptimal;
    }
    std::cout << "/" << name << " Total Optimal Units = " << units.size() - notOptimal << "\n"
              << "/" << name << " Not Optimal Units = " << notOptimal << " " << std::endl;
}

void Controller::showAttribute(const std::string& word, bool all) {
    if (word == "numports") {
        if (family <= kFamilyErraltSX) {
            int count = getPortCount();
            std::cout << "/" << name << " Number of Ports = " << count << std::endl;
        } else {
            int limit = getMaxConnections();
            int count = getPortCount();
            std::cout << "/" << name << " Connections = " << count << " of " << limit << std::endl;
        }
        return;
    }
    for (const TextAttribute& a : kTextAttributes) {
        if (word != a.word) continue;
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
    if (word == "?" || word == "help") {
        if (g_shell && g_shell->getHelp()) g_shell->getHelp()->showControllerHelp("show");
        return;
    }
    std::cout << "'" << word << "' is not a valid controller parameter of the show command."
              << std::endl;
}
