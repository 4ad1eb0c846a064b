// The command interpreter of a unit path /cN/uM: the verb table, the
// operation collectors of start, stop, pause and resume, show, flush,
// remove, del and migrate. The set verb is in logical_disk_set.cpp.
#include <iostream>
#include <sstream>
#include <vector>

#include "vk_cli/access/api/predicates.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/logical_disk.h"
#include "vk_cli/shell/help.h"
#include "vk_cli/shell/shell.h"

namespace {

constexpr int kInvalidHelp = 13;         // "Invalid argument in help command."
constexpr int kInvalidUnitCommand = 38;  // "Invalid unit command."
constexpr int kInvalidUnitSyntax = 39;   // "Invalid unit command syntax."
constexpr int kInvalidUnitValue = 40;    // "Invalid unit command value."
constexpr int kInvalidUnitShow = 66;     // "Invalid unit show command."
constexpr int kInvalidFlush = 67;        // "Invalid flush command."
constexpr int kInvalidStart = 68;        // "Invalid start command."
constexpr int kInvalidStop = 71;         // "Invalid stop command."
constexpr int kInvalidPause = 74;        // "Invalid pause command."
constexpr int kInvalidResume = 76;       // "Invalid resume command."
constexpr int kInvalidUnitDel = 78;      // "Invalid unit del command."
constexpr int kInvalidUnitExport = 79;   // "Invalid unit export command."

// Unit types that writeAllAttributeNames leaves out of the ignoreecc list or the pellum and
// qpolicy lists.
constexpr int kTypeRaid0 = 0;
constexpr int kTypeRaid6 = 7;
constexpr int kTypeSingle = 11;
constexpr int kTypeSpare = 13;
constexpr int kTypeJbod = 15;

bool isHelpWord(const std::string& word) {
    return word == "help" || word == "?";
}

// Consumes leading whitespace, so "   " counts as the end, and the next extraction starts at a
// word.
bool atEnd(std::istream& in) {
    in >> std::ws;
    return in.peek() == std::char_traits<char>::eof();
}

// Dereferences g_shell and its help object unconditionally, so both must exist before any help is
// printed.
Help& help() {
    return *g_shell->getHelp();
}

// A verb whose words name one operation, in any order among the others.
struct Operation {
    const char* word;
    int (LogicalDisk::*handler)(std::istream&);
};

// One verb's operation words, the catalog code thrown for any syntax fault, and the help page
// printed for a help word.
struct Collector {
    std::vector<Operation> operations;
    int error;
    void (Help::*helpPage)(const std::string&);
};

// Separates the operation word from its options, e.g. "start disk=2 rebuild ignoreecc" names
// rebuild and passes " disk=2 ignoreecc" to startRebuildCommand. A help word anywhere prints the
// page and returns at once, running nothing even if an operation was already named.
int collect(LogicalDisk& unit, std::istream& args, const Collector& verb) {
    if (atEnd(args)) LogicalDisk::throwCatalogError(verb.error);
    const Operation* named = nullptr;
    std::stringstream forwarded;
    std::string word;
    while (args >> word) {
        const Operation* match = nullptr;
        for (const Operation& op : verb.operations)
            if (word == op.word) match = &op;
        if (match) {
            // A second operation word fails the command, e.g. "start rebuild verify". So does a
            // repeat such as "rebuild rebuild".
            if (named) LogicalDisk::throwCatalogError(verb.error);
            named = match;
        } else if (isHelpWord(word)) {
            (help().*verb.helpPage)("all");
            return 0;
        } else {
            forwarded << ' ' << word;
        }
    }
    // Words with no operation word, such as "start ignoreecc", are refused.
    if (!named) LogicalDisk::throwCatalogError(verb.error);
    return (unit.*named->handler)(forwarded);
}

}  // namespace

int LogicalDisk::execute(std::istream& args) {
    std::string verb;
    // A missing verb is a syntax error, not an invalid command.
    if (atEnd(args) || !(args >> verb)) throwCatalogError(kInvalidUnitSyntax);
    struct Verb {
        const char* word;
        int (LogicalDisk::*handler)(std::istream&);
    };
    static const Verb kVerbs[] = {
        {"migrate", &LogicalDisk::migrateCommand}, {"show", &LogicalDisk::showCommand},
        {"flush", &LogicalDisk::flushCommand},     {"export", &LogicalDisk::removeCommand},
        {"remove", &LogicalDisk::removeCommand},   {"del", &LogicalDisk::delCommand},
        {"resume", &LogicalDisk::resumeCommand},   {"pause", &LogicalDisk::pauseCommand},
        {"set", &LogicalDisk::setCommand},         {"start", &LogicalDisk::startCommand},
        {"stop", &LogicalDisk::stopCommand},
    };
    if (isHelpWord(verb)) {
        help().showUnitHelp("all");
        return 0;
    }
    // Accepted for the unit path, with nothing to do.
    if (verb == "import") return 0;
    for (const Verb& v : kVerbs) {
        // remove and del may drop this very object: nothing of it is touched
        // after the handler returns.
        if (verb == v.word) return (this->*v.handler)(args), 0;
    }
    throwCatalogError(kInvalidUnitCommand);
}

int LogicalDisk::startCommand(std::istream& args) {
    // The collector tables are built once, on the first call.
    static const Collector kStart{{{"rebuild", &LogicalDisk::startRebuildCommand},
                                   {"verify", &LogicalDisk::startVerifyCommand}},
                                  kInvalidStart,
                                  &Help::showUnitStartHelp};
    return collect(*this, args, kStart);
}

int LogicalDisk::stopCommand(std::istream& args) {
    static const Collector kStop{
        {{"verify", &LogicalDisk::stopVerifyCommand}}, kInvalidStop, &Help::showUnitStopHelp};
    return collect(*this, args, kStop);
}

int LogicalDisk::pauseCommand(std::istream& args) {
    static const Collector kPause{
        {{"rebuild", &LogicalDisk::pauseRebuildCommand}}, kInvalidPause, &Help::showUnitPauseHelp};
    return collect(*this, args, kPause);
}

int LogicalDisk::resumeCommand(std::istream& args) {
    static const Collector kResume{{{"rebuild", &LogicalDisk::resumeRebuildCommand}},
                                   kInvalidResume,
                                   &Help::showUnitResumeHelp};
    return collect(*this, args, kResume);
}

int LogicalDisk::startRebuildCommand(std::istream& words) {
    // The forwarded words must not be empty, so a plain "start rebuild" with no disk= word is
    // refused.
    if (atEnd(words)) throwCatalogError(kInvalidStart);
    // The ignore-ECC flag starts from the unit's current setting, except on kFamilyTarsis where it
    // starts off. The ignoreecc word only turns it on.
    bool ignore = controller->getFamily() != vk::kFamilyTarsis && getIgnoreEcc(false);
    std::string word;
    while (words >> word) {
        size_t at = word.find("disk=");
        if (at != std::string::npos) {
            size_t eq = word.find('=');
            // Any word containing "disk=" counts. The text after its first '=' gets a "p" in
            // front, so "disk=2" becomes parseDriveList("p2").
            parseDriveList("p" + word.substr(eq + 1));
        } else if (word == "ignoreecc") {
            ignore = true;
        } else {
            throwCatalogError(kInvalidStart);
        }
    }
    return startRebuild(ignore);
}

int LogicalDisk::startVerifyCommand(std::istream& words) {
    // Verify, stop, pause and resume take no options, e.g. "start verify ignoreecc" fails with
    // kInvalidStart.
    if (!atEnd(words)) throwCatalogError(kInvalidStart);
    return startVerify();
}

int LogicalDisk::stopVerifyCommand(std::istream& words) {
    if (!atEnd(words)) throwCatalogError(kInvalidStop);
    return stopVerify();
}

int LogicalDisk::pauseRebuildCommand(std::istream& words) {
    if (!atEnd(words)) throwCatalogError(kInvalidPause);
    return pauseRebuild();
}

int LogicalDisk::resumeRebuildCommand(std::istream& words) {
    if (!atEnd(words)) throwCatalogError(kInvalidResume);
    return resumeRebuild();
}

// Builds the space-separated names that "show all" walks, chosen by controller family, unit type
// and controller support queries. A spare unit never gets rdcache, ignoreecc, pellum, qpolicy,
// tavrel or parity. It still gets volumes, name and serial when the family isn't kFamilyTarsis,
// and autoverify above it.
void LogicalDisk::writeAllAttributeNames(std::ostream& out) {
    int family = controller->getFamily();
    vk::ApiHandle c = controller->getHandle();
    // A support query that fails counts as no support.
    auto supported = [&](int32_t (*query)(vk::ApiHandle, int32_t*)) {
        // The answer starts at 0, so a query that fails or answers anything but 1 hides the name.
        int32_t answer = 0;
        return query(c, &answer) == 0 && answer == 1;
    };
    out << "status rebuildstatus verifystatus initializestatus wrcache";
    if (typeCode != kTypeSpare && supported(vk::api_is_read_cache_supported)) out << " rdcache";
    if (family != vk::kFamilyTarsis) out << " volumes name serial";
    if (family > vk::kFamilyTarsis && typeCode != kTypeRaid0 && typeCode != kTypeSpare &&
        typeCode != kTypeSingle && typeCode != kTypeJbod)
        out << " ignoreecc";
    if (family > vk::kFamilyTarsis) out << " autoverify";
    if (family >= vk::kFamilyErraltSX && typeCode != kTypeSpare) {
        out << " pellum qpolicy";
        // Types eligible for tavrel; the controller must also report support for it.
        static const int kTavrelTypes[] = {1, 2, 5, 6, 7, 8, 32};
        bool tavrelType = false;
        for (int t : kTavrelTypes) tavrelType = tavrelType || typeCode == t;
        if (tavrelType && supported(vk::api_is_tavrel_supported)) out << " tavrel";
    }
    if (family >= vk::kFamilyErraltSX && typeCode == kTypeRaid6) out << " parity";
}

int LogicalDisk::showCommand(std::istream& args) {
    if (atEnd(args)) {
        showSummary(true);
        return 0;
    }
    std::string word;
    args >> word;
    // "all" means every listed attribute only as the first word and alone. In "status all", "all"
    // goes to showAttribute as an unknown parameter.
    if (word == "all") {
        if (!atEnd(args)) throwCatalogError(kInvalidUnitShow);
        std::stringstream names;
        writeAllAttributeNames(names);
        std::string name;
        while (names >> name) showAttribute(name);
        showSummary(true);
    } else if (isHelpWord(word)) {
        // "show help" takes nothing after it.
        if (!atEnd(args)) throwCatalogError(kInvalidHelp);
        help().showUnitHelp("show");
    } else {
        // The first word was already read, so it is shown before the loop reads the rest.
        do showAttribute(word);
        while (args >> word);
    }
    return 0;
}

int LogicalDisk::flushCommand(std::istream& args) {
    std::string word;
    // Flush's result is dropped. After a help word any further words are ignored.
    if (!(args >> word)) return flush(), 0;
    if (!isHelpWord(word)) throwCatalogError(kInvalidFlush);
    help().printUnitFlushUsage();
    return 0;
}

int LogicalDisk::removeCommand(std::istream& args) {
    bool makeOsAware = true, exportOnly = false, quiet = false;
    std::string word;
    // Options may repeat and come in any order. An unknown word throws before anything is removed.
    while (args >> word) {
        if (word == "noscan") {
            makeOsAware = false;
        } else if (word == "unitonly") {
            exportOnly = true;
        } else if (word == "quiet" || word == "q") {
            quiet = true;
        } else if (isHelpWord(word)) {
            help().printUnitRemoveUsage();
            return 0;
        } else {
            throwCatalogError(kInvalidUnitExport);
        }
    }
    // The controller drops this object: nothing of it may be used afterwards.
    std::string id = unitId;
    controller->removeUnit(id, makeOsAware, exportOnly, quiet);
    return 0;
}

// Like remove without unitonly, and with its own catalog code for an unknown word.
int LogicalDisk::delCommand(std::istream& args) {
    bool makeOsAware = true, quiet = false;
    std::string word;
    while (args >> word) {
        if (word == "noscan") {
            makeOsAware = false;
        } else if (word == "quiet" || word == "q") {
            quiet = true;
        } else if (isHelpWord(word)) {
            help().printUnitDelUsage();
            return 0;
        } else {
            throwCatalogError(kInvalidUnitDel);
        }
    }
    std::string id = unitId;
    controller->deleteUnit(id, makeOsAware, quiet);
    return 0;
}

int LogicalDisk::migrateCommand(std::istream& args) {
    std::string type;
    std::stringstream forwarded;
    std::string word;
    while (args >> word) {
        // A word containing "type=" sets the type to the text after its first '='; a later one
        // overrides. E.g. "type=raid5 disk=3" gives type "raid5" and forwards " disk=3".
        if (word.find("type=") != std::string::npos) {
            type = word.substr(word.find('=') + 1);
        } else if (isHelpWord(word)) {
            help().printUnitMigrateUsage();
            return 0;
        } else {
            forwarded << ' ' << word;
        }
    }
    // A missing type, or an empty one such as "type=", is refused before the controller is asked.
    if (type.empty()) throwCatalogError(kInvalidUnitValue);
    controller->migrateUnit(unitId, type, forwarded);
    return 0;
}
