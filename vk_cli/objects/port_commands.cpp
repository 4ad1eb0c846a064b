// The verbs of a drive port path /cN/pM: help, show, set, and remove (also
// spelled export).
#include <iostream>
#include <sstream>
#include <string>

#include "vk_cli/objects/command_words.h"
#include "vk_cli/objects/port.h"
#include "vk_cli/shell/help.h"
#include "vk_cli/shell/shell.h"

namespace {

using cmdwords::atEnd;
using cmdwords::isHelp;

constexpr int kHelpArgument = 13;   // "Invalid argument in help command."
constexpr int kInvalidSyntax = 32;  // "Invalid controller command syntax."
constexpr int kBadCommand = 35;     // "Invalid port command."
constexpr int kBadSyntax = 36;      // "Invalid port command syntax."
constexpr int kBadShowAll = 84;     // "Invalid port show command."
constexpr int kBadRemove = 85;      // "Invalid port remove/export command."
constexpr int kBadSetCommand = 87;  // "Invalid port set command."

void help(const std::string& topic) {
    g_shell->getHelp()->showPortHelp(topic);
}

}  // namespace

// Reads one word as the verb and hands the rest of the stream to that verb's handler, so "export"
// and "remove" both reach removeCommand. Every failure leaves through throwError, so 0 is the only
// value ever returned.
int Port::execute(std::istream& args) {
    std::string verb;
    if (atEnd(args) || !(args >> verb)) throwError(kBadSyntax);
    if (isHelp(verb))
        help("all");
    else if (verb == "show")
        showCommand(args);
    else if (verb == "export" || verb == "remove")
        removeCommand(args);
    else if (verb == "set")
        setCommand(args);
    else
        throwError(kBadCommand);
    return 0;
}

// With nothing after show, the port's row is printed with its header. "all" expands the
// space-separated list from writeAllAttributeNames and shows each name in turn. Otherwise every
// remaining word is taken as an attribute name, so "show a b" shows a, then b.
int Port::showCommand(std::istream& args) {
    if (atEnd(args)) {
        showRow(true);
        return 0;
    }
    std::string word;
    args >> word;
    if (word == "all") {
        if (!atEnd(args)) throwError(kBadShowAll);
        std::string names;
        writeAllAttributeNames(names);
        std::istringstream list(names);
        while (list >> word) showAttribute(word);
    } else if (isHelp(word)) {
        if (!atEnd(args)) throwError(kHelpArgument);
        help("show");
    } else if (word == "pmstat" || word == "dpmstat") {
        showStatsCommand(args);
    } else {
        // A do-while is used because the first word has already been read above.
        do {
            showAttribute(word);
        } while (args >> word);
    }
    return 0;
}

// A word that contains "identify=" anywhere goes to setIdentify with its value still attached. The
// pmstat words must match "=clear" exactly.
int Port::setCommand(std::istream& args) {
    std::string word;
    if (atEnd(args) || !(args >> word)) throwError(kInvalidSyntax);
    if (word.find("identify=") != std::string::npos)
        setIdentify(args, word);
    else if (word == "pmstat=clear" || word == "dpmstat=clear")
        clearStatsCommand(args);
    else if (isHelp(word))
        help("set");
    else
        throwError(kBadSetCommand);
    return 0;
}

// help anywhere stops the command before anything is removed. Any other unknown word throws while
// the loop is still running, so remove is reached only after every word has been accepted. For
// example, "remove q" calls remove(true) and skips the confirmation.
int Port::removeCommand(std::istream& args) {
    bool quiet = false;
    std::string word;
    while (args >> word) {
        if (isHelp(word)) {
            help("remove");
            return 0;
        }
        if (word == "quiet" || word == "q")
            quiet = true;
        else
            throwError(kBadRemove);
    }
    remove(quiet);
    return 0;
}
