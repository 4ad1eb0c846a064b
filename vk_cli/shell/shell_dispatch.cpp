// One command line: help, the end of input, the old-style verbs, or the
// object a path names. Every line that does work sees the controllers as the
// drivers report them now, through a registry of its own.
#include <iostream>
#include <memory>
#include <new>
#include <sstream>
#include <string>

#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/read_cache.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/logical_disk.h"
#include "vk_cli/shell/controller_mgr.h"
#include "vk_cli/shell/shell.h"

namespace {

// Printed by show ver and show version, next to the API version.
constexpr const char* kCliVersion = "2.01.09.004";
constexpr int kInfoArgument = 12;         // "Invalid argument in info command."
constexpr int kMaintArgument = 16;        // "Invalid argument in maint command."
constexpr int kFailedToInstantiate = 21;  // "Failed to instantiate an object."
constexpr int kInvalidShellCommand = 41;  // "Invalid shell command."
constexpr int kInvalidSyntax = 43;        // "Invalid shell command syntax."
constexpr int kInvalidRescan = 89;        // "Invalid rescan command."
constexpr int kInvalidFlush = 91;         // "Invalid flush command."
constexpr int kInvalidUpdate = 92;        // "Invalid update command."
constexpr int kInvalidCommit = 93;        // "Invalid commit command."

// Both "help" and "?" ask for help wherever a verb or argument is read.
bool isHelp(const std::string& word) {
    return word == "help" || word == "?";
}

// The next word, or the empty word when the line has none.
std::string nextWord(std::istream& in) {
    std::string word;
    in >> word;
    return word;
}

// The old-style verbs that name a controller, or a controller and a unit,
// in the words that follow them; false for any other verb.
bool unitVerb(ControllerMgr& mgr, const std::string& verb, std::istream& rest) {
    // remove and export run the same controller command. Each branch reads the controller word
    // first, and rebuild and verify then read a unit word; the remaining words go to the called
    // method.
    if (verb == "remove" || verb == "export") {
        mgr.getController(nextWord(rest))->removeCommand(rest);
    } else if (verb == "deleteunit") {
        mgr.getController(nextWord(rest))->deleteUnitCommand(rest);
    } else if (verb == "rebuild" || verb == "verify") {
        Controller* controller = mgr.getController(nextWord(rest));
        LogicalDisk* unit = controller->getUnit(nextWord(rest));
        if (verb == "rebuild")
            unit->rebuild(rest);
        else
            unit->verify(rest);
    } else if (verb == "mediascan") {
        mgr.getController(nextWord(rest))->mediaScanCommand(rest);
    } else if (verb == "createunit") {
        mgr.getController(nextWord(rest))->createUnit(rest);
    } else {
        return false;
    }
    return true;
}

}  // namespace

// Help, blank lines, "#" and the quit words return before any controllers are read. Only quit,
// exit and q return 0, which ends the interactive loop and the command-file loop. Help shows the
// "focus" topic interactively and "all" otherwise.
int Shell::runCommand(std::stringstream& line) {
    std::string first = nextWord(line);
    if (isHelp(first)) {
        help->showTopic(line, interactive ? "focus" : "all");
        return 1;
    }
    if (first.empty() || first == "#") return 1;
    if (first == "quit" || first == "exit" || first == "q") return 0;

    // The line's status is decided at its end, however it ends.
    LineStatus status;
    // Every command reads the controllers afresh.
    vk::CommandReadScope reads;
    // mgr is declared after status and reads, so on every exit it is destroyed before them, and
    // the line's status is decided last.
    std::unique_ptr<ControllerMgr> mgr;
    try {
        mgr = std::make_unique<ControllerMgr>();
    } catch (const std::bad_alloc&) {
        throw VK_Exception(kFailedToInstantiate);
    }
    // The member verbs below reach this line's controllers through registry. It is cleared on each
    // way out, so it never outlives mgr.
    registry = mgr.get();
    try {
        // These verbs read the line as typed. Every other line is first passed through applyFocus,
        // and its first word then decides the command.
        if (first == "info") {
            infoCommand(line);
        } else if (first == "alarms") {
            mgr->alarmsCommand(line);
        } else if (first == "maint") {
            maintCommand(line);
        } else if (first == "sched") {
            mgr->schedCommand(line);
        } else if (first == "focus" || first == "cf") {
            focusCommand(line);
        } else {
            std::string text = line.str();
            applyFocus(text);
            std::stringstream command(text);
            std::string word = nextWord(command);
            if (!word.empty() && word[0] == '/') {
                // A word beginning with '/' is a path; the object it resolves to in this line's
                // registry runs the remaining words.
                resolvePath(*mgr, word)->execute(command);
            } else if (word == "show") {
                showCommand(command);
            } else if (word == "set") {
                mgr->setCommand(command);
                // set, update and rescan print a blank line of their own before the one at the end
                // of the line.
                std::cout << std::endl;
            } else if (word == "update") {
                updateCommand(command);
                std::cout << std::endl;
            } else if (word == "rescan") {
                mgr->rescanCommand(command);
                std::cout << std::endl;
            } else if (word == "commit" || word == "shutdown") {
                std::string target;
                // Unless "help" or '?' appears anywhere in the line, a word after the verb names
                // one controller: "commit c0" commits c0. A bare "commit" fails the read and
                // reaches commitCommand with an exhausted stream, which commits all controllers.
                if (text.find("help") == std::string::npos && text.find('?') == std::string::npos &&
                    command >> target)
                    mgr->getController(target)->commit();
                else
                    commitCommand(command);
            } else if (word == "flush") {
                // As with commit, but the words after the controller go to flushUnits; a bare
                // "flush" flushes all controllers.
                std::string target;
                if (text.find("help") == std::string::npos && text.find('?') == std::string::npos &&
                    command >> target)
                    mgr->getController(target)->flushUnits(command);
                else
                    flushCommand(command);
            } else if (!unitVerb(*mgr, word, command)) {
                throw VK_Exception(kInvalidShellCommand);
            }
        }
    } catch (VK_Exception& e) {
        // Only a VK_Exception is recorded as the error the line ends in; other exceptions pass
        // through unrecorded.
        registry = nullptr;
        status.endsIn(e);
        throw;
    } catch (...) {
        registry = nullptr;
        throw;
    }
    registry = nullptr;
    mgr.reset();
    std::cout << std::endl;
    return 1;
}

// Leading blanks are skipped first, so a path with nothing after it throws kInvalidSyntax. Like
// the other member verbs, this depends on registry, which is set only while runCommand runs.
int Shell::execute(std::istream& args) {
    args >> std::ws;
    if (args.eof()) throw VK_Exception(kInvalidSyntax);
    std::string verb = nextWord(args);
    if (verb == "show") {
        showCommand(args);
    } else if (verb == "commit") {
        commitCommand(args);
    } else if (verb == "flush") {
        flushCommand(args);
    } else if (verb == "rescan") {
        rescanCommand(args);
    } else if (verb == "set") {
        registry->setCommand(args);
        std::cout << std::endl;
    } else if (verb == "update") {
        updateCommand(args);
    } else if (isHelp(verb)) {
        help->showTopic(args, "focus");
    } else {
        throw VK_Exception(kInvalidShellCommand);
    }
    return 0;
}

// With no words, prints the controller list and the enclosure summary. Otherwise each word runs in
// turn, so "show ver diag" prints both. An unknown word throws after the words before it have
// printed. After alarms, aens or events, the next word is taken as its argument: "show alarms
// reverse" calls showAlarmsReverse("reverse").
int Shell::showCommand(std::istream& rest) {
    std::string word;
    if (!(rest >> word)) {
        registry->showControllerList();
        registry->showEnclosureSummary();
        return 0;
    }
    do {
        if (word == "ver" || word == "version") {
            std::cout << "CLI Version = " << kCliVersion << "\n"
                      << "API Version = " << vk::api_get_version() << std::endl;
        } else if (word == "alarms" || word == "aens" || word == "events") {
            std::string more;
            if (rest >> more)
                registry->showAlarmsReverse(more);
            else
                registry->showAlarms();
        } else if (word == "diag") {
            registry->showDiagAll();
        } else if (word == "rebuild") {
            registry->showRebuildSchedules();
        } else if (word == "verify") {
            registry->showVerifySchedules();
        } else if (word == "selftest") {
            registry->showSelftestSchedules();
        } else if (isHelp(word)) {
            help->showShellCommandHelp("show");
        } else {
            throw VK_Exception(kInvalidShellCommand);
        }
    } while (rest >> word);
    return 0;
}

int Shell::flushCommand(std::istream& rest) {
    std::string word;
    // A bare flush returns flushAll's result; any word other than help is refused.
    if (!(rest >> word)) return registry->flushAll();
    if (isHelp(word)) {
        help->showShellCommandHelp("flush");
        return 0;
    }
    throw VK_Exception(kInvalidFlush);
}

int Shell::commitCommand(std::istream& rest) {
    std::string word;
    // A bare commit returns commitAll's result; any word other than help is refused.
    if (!(rest >> word)) return registry->commitAll();
    if (isHelp(word)) {
        help->showShellCommandHelp("commit");
        return 0;
    }
    throw VK_Exception(kInvalidCommit);
}

int Shell::updateCommand(std::istream& rest) {
    std::string word;
    if (!(rest >> word)) throw VK_Exception(kInvalidUpdate);
    if (isHelp(word)) {
        help->showShellCommandHelp("update");
        return 0;
    }
    // The first word must contain "fw=". For "update fw=/tmp/Img.bin force", the text
    // "fw=/tmp/Img.bin force" goes to updateAll, with the file name's case kept by lowerCaseWord.
    if (word.find("fw=") == std::string::npos) throw VK_Exception(kInvalidUpdate);
    // The firmware words themselves go on, never a search of the line.
    std::string text = word;
    while (rest >> word) text += " " + word;
    std::stringstream words(text);
    return registry->updateAll(words);
}

int Shell::rescanCommand(std::istream& rest) {
    bool scan = true;
    std::string word;
    // noscan may appear anywhere: "rescan noscan" calls rescanAll(false). A help word returns
    // without rescanning, and an unknown word throws before anything is scanned.
    while (rest >> word) {
        if (word == "noscan") {
            scan = false;
        } else if (isHelp(word)) {
            help->showShellCommandHelp("rescan");
            return 0;
        } else {
            throw VK_Exception(kInvalidRescan);
        }
    }
    return registry->rescanAll(scan);
}

int Shell::infoCommand(std::istream& rest) {
    std::string word;
    if (!(rest >> word)) {
        registry->showControllerList();
    } else if (word[0] == 'c') {
        registry->getController(word)->info(rest);
    } else if (isHelp(word)) {
        help->showInfoHelp();
    } else {
        throw VK_Exception(kInfoArgument);
    }
    return 0;
}

int Shell::maintCommand(std::istream& rest) {
    // A missing word reads as empty, matches nothing, and ends in kMaintArgument. Unlike the
    // top-level verbs, maint flush and maint commit always read a controller word.
    std::string word = nextWord(rest);
    if (word == "rescan") {
        registry->rescanCommand(rest);
        std::cout << std::endl;
    } else if (word == "flush") {
        registry->getController(nextWord(rest))->flushUnits(rest);
    } else if (word == "commit" || word == "shutdown") {
        registry->getController(nextWord(rest))->commit();
    } else if (isHelp(word)) {
        help->showMaintHelp("maint");
    } else if (!unitVerb(*registry, word, rest)) {
        throw VK_Exception(kMaintArgument);
    }
    return 0;
}
