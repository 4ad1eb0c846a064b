// The command interpreter of /cN: one verb word, and for set and show a
// keyword word chosen from a table.
#include <iostream>
#include <sstream>
#include <string>

#include "vk_cli/objects/controller.h"
#include "vk_cli/shell/shell.h"

namespace {

constexpr int kHelpArgument = 13;      // "Invalid argument in help command."
constexpr int kInvalidCommand = 31;    // "Invalid controller command."
constexpr int kInvalidSyntax = 32;     // "Invalid controller command syntax."
constexpr int kInvalidValue = 33;      // "Invalid controller command value."
constexpr int kShowArgument = 56;      // "Invalid argument in show command."
constexpr int kAddArgument = 57;       // "Invalid argument in add command."
constexpr int kInvalidUpdate = 92;     // "Invalid update command."
constexpr int kInvalidImageName = 95;  // "Invalid image filename or update command syntax."
constexpr int kNoSlot = 0;             // outside 1..7: refused by the schedule

// Matches the text anywhere in the word, not just at its start, so "autorebuild=on" also contains
// "rebuild=". The first-match order in setCommand and in scheduleKind relies on this.
bool contains(const std::string& word, const char* text) {
    return word.find(text) != std::string::npos;
}

bool isHelp(const std::string& word) {
    return word == "?" || word == "help";
}

// Returns the text after the first '=' (for example "rebuild=3" gives "3"). A word without '='
// comes back whole, so "mediascan" gives "mediascan".
std::string valueOf(const std::string& word) {
    size_t eq = word.find('=');
    return eq == std::string::npos ? word : word.substr(eq + 1);
}

// Nothing but blanks left: the command has no further word.
bool atEnd(std::istream& args) {
    // std::ws sets eof when only blanks remain, so a line that ends in spaces counts as having no
    // further word.
    args >> std::ws;
    return args.eof();
}

void help(const std::string& topic) {
    g_shell->getHelp()->showControllerHelp(topic);
}

// A task slot number: the integer at the start of the value, as a stream
// extracts it ("3x", "003" and "+3" are 3). A value that does not begin with
// a number is no slot at all, which the schedule refuses like any number
// outside its range.
int slotNumber(const std::string& text) {
    std::istringstream in(" " + text);
    int slot = 0;
    // A failed extraction gives kNoSlot: "x3" and an empty value both become 0, which the schedule
    // then refuses.
    return in >> slot ? slot : kNoSlot;
}

// Checked in this order, first match wins. A null result means the word is not a schedule word,
// and each caller uses it to fall through to its other cases.
const char* scheduleKind(const std::string& word) {
    if (contains(word, "rebuild=")) return "rebuild";
    if (contains(word, "verify=")) return "verify";
    if (contains(word, "selftest=")) return "selftest";
    return nullptr;
}

}  // namespace

// Each handler reads the rest of the command itself. Their return values are dropped: a failure
// leaves as an exception from throwError, so reaching the end means success.
int Controller::execute(std::istream& args) {
    std::string verb;
    // atEnd catches a missing or blank-only verb; the extraction check catches a stream that is
    // already failed.
    if (atEnd(args) || !(args >> verb)) throwError(kInvalidSyntax);
    if (isHelp(verb)) {
        help("all");
    } else if (verb == "set") {
        setCommand(args);
    } else if (verb == "show") {
        showCommand(args);
    } else if (verb == "get") {
        getCommand(args);
    } else if (verb == "remove" || verb == "export") {
        removeCommand(args);
    } else if (verb == "deleteunit") {
        deleteUnitCommand(args);
    } else if (verb == "flush") {
        flushUnits(args);
    } else if (verb == "start") {
        startCommand(args);
    } else if (verb == "stop") {
        stopCommand(args);
    } else if (verb == "createunit") {
        createUnit(args);
    } else if (verb == "commit" || verb == "shutdown") {
        commit();
    } else if (verb == "rescan") {
        rescanCommand(args);
    } else if (verb == "add") {
        addCommand(args);
    } else if (verb == "del") {
        delCommand(args);
    } else if (verb == "update") {
        updateCommand(args, true);
    } else {
        throwError(kInvalidCommand);
    }
    return 0;
}

// Words come in any order, and a later fw= replaces an earlier one. Help returns at once, so
// nothing is updated. execute passes showWarning as true, and updateFirmware receives it
// unchanged.
int Controller::updateCommand(std::istream& args, bool showWarning) {
    if (atEnd(args)) throwError(kInvalidSyntax);
    std::string file;
    bool force = false;
    std::string word;
    while (args >> word) {
        if (contains(word, "fw=")) {
            file = valueOf(word);
        } else if (word == "force") {
            force = true;
        } else if (isHelp(word)) {
            help("update");
            return 0;
        } else {
            throwError(kInvalidImageName);
        }
    }
    // For example "update force" with no fw= word ends here with code 92.
    if (file.empty()) throwError(kInvalidUpdate);
    updateFirmware(file, force, showWarning);
    return 0;
}

// Each schedule word deletes its task as soon as it is read. So in "del rebuild=1 bogus" the
// rebuild task is already deleted before code 33 is thrown. Help does not stop the loop.
int Controller::delCommand(std::istream& args) {
    if (atEnd(args)) throwError(kInvalidSyntax);
    std::string word;
    while (args >> word) {
        if (const char* kind = scheduleKind(word))
            deleteScheduleTask(slotNumber(valueOf(word)), kind);
        else if (isHelp(word))
            help("del");
        else
            throwError(kInvalidValue);
    }
    return 0;
}

// Schedule words act as they are read; the first other word starts a unit
// whose words are all the rest.
int Controller::addCommand(std::istream& args) {
    if (atEnd(args)) throwError(kInvalidSyntax);
    std::string word;
    while (args >> word) {
        if (const char* kind = scheduleKind(word)) {
            addScheduleTask(valueOf(word), kind, true);
        } else if (isHelp(word)) {
            help("add");
        } else {
            // The first non-schedule word starts the unit, and this inner loop takes every
            // remaining word. A later rebuild= word therefore becomes a unit option, not a
            // schedule task. For "add verify=x type=raid5 disk=0-3" the verify task is added
            // first, then createUnitOfType gets options " disk=0-3" and type "raid5".
            std::string type;
            std::string words;
            do {
                if (contains(word, "type=")) {
                    type = valueOf(word);
                } else if (isHelp(word)) {
                    help("add");
                    return 0;
                } else {
                    words += " " + word;
                }
            } while (args >> word);
            // A unit needs a type= word somewhere among its words; without one, nothing is created
            // and the command ends with code 57.
            if (type.empty()) throwError(kAddArgument);
            std::istringstream options(words);
            return createUnitOfType(options, type, "new");
        }
    }
    return 0;
}

int Controller::startCommand(std::istream& args) {
    return mediaScanWords(args, "start");
}

int Controller::stopCommand(std::istream& args) {
    return mediaScanWords(args, "stop");
}

// start and stop: every mediascan word runs the action, help shows its page.
int Controller::mediaScanWords(std::istream& args, const std::string& action) {
    if (atEnd(args)) throwError(kInvalidSyntax);
    std::string word;
    while (args >> word) {
        if (contains(word, "mediascan"))
            mediaScan(action);
        else if (isHelp(word))
            help(action);
        else
            throwError(kInvalidValue);
    }
    return 0;
}

// Only the keyword word is read here. Handlers that take args read what follows; those given only
// the word leave any further words unread and unchecked.
int Controller::setCommand(std::istream& args) {
    std::string word;
    if (atEnd(args) || !(args >> word)) throwError(kInvalidSyntax);
    // First match wins: the order keeps autorebuild= away from rebuild=,
    // and the mode and rate words away from rebuild= and verify=.
    if (contains(word, "exportjbod")) {
        setExportJbod(word);
    } else if (contains(word, "ondegrade")) {
        setOnDegrade(word);
    } else if (contains(word, "spinup")) {
        setSpinup(word);
    } else if (contains(word, "stagger")) {
        setStagger(word);
    } else if (contains(word, "carvesize")) {
        setCarveSize(word);
    } else if (contains(word, "autocarve")) {
        setAutoCarve(word);
    } else if (contains(word, "autorebuild=")) {
        setAutoRebuild(word);
    } else if (contains(word, "rebuild=")) {
        setRebuild(args, word);
    } else if (contains(word, "rebuildmode")) {
        // The third parameter is an int, so false and true arrive as 0 and 1: the mode words pass
        // 0 and the rate words pass 1.
        setRebuildBackgroundTask(args, word, false);
    } else if (contains(word, "rebuildrate")) {
        setRebuildBackgroundTask(args, word, true);
    } else if (contains(word, "verify=")) {
        setVerify(args, word);
    } else if (contains(word, "verifymode")) {
        setVerifyBackgroundTask(args, word, false);
    } else if (contains(word, "verifyrate")) {
        setVerifyBackgroundTask(args, word, true);
    } else if (contains(word, "selftest=")) {
        setSelftest(args, word);
    } else if (contains(word, "ignorefuawrite=")) {
        setIgnoreFuaWrite(args, word);
    } else if (contains(word, "forcedrivecacheon=")) {
        setForceDriveCacheOn(args, word);
    } else if (contains(word, "avmode")) {
        setAvMode(word);
    } else if (contains(word, "autodetect")) {
        setAutoDetect(args, word);
    } else if (contains(word, "lbareorder")) {
        setLbaReorder(args, word);
    } else if (contains(word, "capturemode")) {
        // capturemode is tested before capture because every capturemode word also contains
        // "capture".
        setCaptureMode(args, word);
    } else if (contains(word, "capture")) {
        setCaptureCommand(args, word);
    } else if (contains(word, "pmstat")) {  // dpmstat as well
        setPerformanceMonitor(args, word);
    } else if (contains(word, "drvcoercionfactor") || contains(word, "dcf")) {
        // Either spelling matches anywhere in the word, so any word containing "dcf" is routed
        // here.
        setCoercionFactor(args, word);
    } else if (contains(word, "modepgctl")) {
        setModePageControl(args, word);
    } else if (contains(word, "autoexport")) {
        setAutoExport(args, word);
    } else if (contains(word, "forcehalttimer")) {
        setForceHaltTimer(args, word);
    } else if (contains(word, "forcepeerread")) {
        setForcePeerRead(args, word);
    } else if (contains(word, "pcireset")) {
        setPciReset(args, word);
    } else if (isHelp(word)) {
        help("set");
    } else {
        throwError(kInvalidCommand);
    }
    return 0;
}

int Controller::showCommand(std::istream& args) {
    // With no word after show, the controller summary is printed.
    if (atEnd(args)) {
        showSummary();
        return 0;
    }
    std::string word;
    args >> word;
    if (word == "all") {
        // "all" must stand alone. It shows, with all set to true, every attribute name
        // writeAttributeList lists for this controller's family.
        if (!atEnd(args)) throwError(kShowArgument);
        // The list is written as space-separated names and read back word by word from the same
        // stream.
        std::stringstream list;
        writeAttributeList(list);
        std::string attribute;
        while (list >> attribute) showAttribute(attribute, true);
    } else if (isHelp(word)) {
        if (!atEnd(args)) throwError(kHelpArgument);
        help("show");
    } else if (word == "pmstat" || word == "dpmstat") {
        showPerformanceStats(args);
    } else if (word == "capture" || word == "capturemode") {
        showEventCapture();
    } else if (word == "capture=debug") {
        // Only the exact word "capture=debug" shows the mask; any other capture= word falls to the
        // attribute loop below.
        showEventCaptureMask(args);
    } else if (word == "alarms" || word == "aens" || word == "events") {
        showAlarmsCommand(args);
    } else if (word == "drvcoercionfactor" || word == "dcf") {
        showCoercionFactor(args);
    } else if (word == "modepgctl") {
        showModePageControl(args);
    } else if (word == "autoexport") {
        showAutoExport(args);
    } else if (word == "forcehalttimer") {
        showForceHaltTimer(args);
    } else if (word == "forcepeerread") {
        showForcePeerRead(args);
    } else if (word == "pcireset") {
        showPciReset(args);
    } else {
        // Any other word, and each word after it, is shown as a single attribute with all set to
        // false. showAttribute decides what a name it does not know does.
        do {
            showAttribute(word, false);
        } while (args >> word);
    }
    return 0;
}

// With no further word the alarms are listed by showAlarms. "reverse" lists them the other way,
// any other word ends with code 31, and words after "reverse" are not checked.
int Controller::showAlarmsCommand(std::istream& args) {
    if (atEnd(args)) {
        showAlarms();
        return 0;
    }
    std::string word;
    args >> word;
    if (word != "reverse") throwError(kInvalidCommand);
    showAlarmsReverse();
    return 0;
}

// The names depend on the family number. Family 4 gets numports numdrives numunits, exportjbod
// spinup stagger, ondegrade and bbustatus. Family 8 and above get the ctlrphys group, spinup
// stagger, the autocarve group and bbustatus. Family 3 and below get only the common names plus
// allunitstatus, unitstatus and drivestatus.
void Controller::writeAttributeList(std::ostream& out) {
    const int f = family;
    // Each group ends with a space so the next group's first name stays a separate word when the
    // list is read back.
    out << "driver model memory firmware bios monitor serial pcb pchip achip ";
    if (f >= 8)
        out << "ctlrphys connectioncnt drvcnt unitcnt activedrvcnt activeunitcnt maxdrivesperunit ";
    else if (f > 3)
        out << "numports numdrives numunits ";
    out << "allunitstatus ";
    if (f >= 8)
        out << "spinup stagger ";
    else if (f > 3)
        out << "exportjbod spinup stagger ";
    if (f == 4) out << "ondegrade ";
    if (f > 5)
        out << "autocarve carvesize autorebuild rebuildmode rebuildrate verifymode verifyrate "
               "ctlbus ";
    out << "unitstatus drivestatus ";
    if (f > 3) out << "bbustatus ";
}
