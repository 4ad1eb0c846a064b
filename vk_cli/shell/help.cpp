/*
 * Prints the command language's help pages to standard output. `showTopic` reads topic words and
 * hands each one to `dispatchTopic`. A path topic such as "/cx/ux" goes through a member-function
 * pointer to its page handler, and a verb such as "maint" goes straight to its page. Most handlers
 * look up the topic in a static `TopicRow` table through `findRow` and `printTopic`, so an unknown
 * topic is refused before anything prints. `newStyle` is set once, in the constructor. `print`
 * uses it to drop old-style-only lines, and `dispatchTopic` uses it to hide "alarms".
 */
#include "vk_cli/shell/help.h"

#include <strings.h>

#include <iostream>
#include <vector>

#include "vk_cli/access/os/process.h"
#include "vk_cli/core/message_catalog.h"
#include "vk_cli/core/vk_exception.h"

using namespace help_pages;

namespace {

constexpr int kInvalidHelpArgument = 13;

// A block holding one empty line, printed by `printBlank` and also placed at the end of several
// rows as a trailing spacer.
constexpr HelpLine kBlankLines[] = {{""}};
const HelpBlock kBlank{kBlankLines};

}  // namespace

// One row of a page's topic table: the topic words it answers and the blocks
// it prints, in order.
struct Help::TopicRow {
    // Several words can answer the same row, for example "remove" and "export" in the maint and
    // controller tables.
    std::vector<const char*> topics;
    std::vector<HelpBlock> blocks;
};

// Linear search with exact, case-sensitive comparison, so the first row listing the word wins.
// Returns `nullptr` when no row lists it, and callers turn that into an error.
const Help::TopicRow* Help::findRow(const std::vector<TopicRow>& rows, const std::string& topic) {
    for (const TopicRow& row : rows)
        for (const char* t : row.topics)
            if (topic == t) return &row;
    return nullptr;
}

bool environmentSays(const char* variable, const char* word) {
    // An unset variable gives false. The whole value must equal the word apart from case, so "old"
    // matches "OLD" but "older" does not.
    const char* value = vk::sys::environmentValue(variable);
    return value != nullptr && strcasecmp(value, word) == 0;
}

// `newStyle` is true unless `VK_CLI_STYLE` says OLD. It is read only here, so changing the
// environment later does not affect an existing `Help` object.
Help::Help() : newStyle(!environmentSays("VK_CLI_STYLE", "OLD")) {}

Help::~Help() {}

void Help::print(HelpBlock block) {
    // Lines marked `oldStyleOnly` print only in the old style; every other line prints in both
    // styles. Output is flushed once per block.
    for (const HelpLine& line : block)
        if (!line.oldStyleOnly || !newStyle) std::cout << line.text << '\n';
    std::cout.flush();
}

void Help::printBlank() {
    print(kBlank);
}

void Help::printTopic(const std::vector<TopicRow>& rows, const std::string& topic) {
    // The row is found before any block prints, so an unknown topic throws code 13 with no partial
    // page on screen.
    const TopicRow* row = findRow(rows, topic);
    if (row == nullptr) throw VK_Exception(kInvalidHelpArgument);
    for (const HelpBlock& block : row->blocks) print(block);
}

// ---------------------------------------------------------------------------
// Topic dispatch

void Help::showTopic(std::istream& args, const std::string& mode) {
    std::string word;
    // "help" with no words prints the general page for the given mode.
    if (!(args >> word)) {
        printGeneralHelp(mode);
        return;
    }
    args >> std::ws;
    // Topic words are handled in turn. A path topic reads its own sub-topics from `args`, and the
    // loop resumes after whatever it consumed. An unknown word throws, but the topics before it
    // have already printed; for example, "help info bogus" prints the info page and then fails.
    do {
        if (!dispatchTopic(word, args)) throw VK_Exception(kInvalidHelpArgument);
    } while (args >> word);
}

bool Help::dispatchTopic(const std::string& word, std::istream& args) {
    // Object-path topics and the page that serves each.
    static const std::vector<std::pair<const char*, TopicHandler>> pathTopics = {
        {"/cx", &Help::showControllerHelp},
        {"/cx/ex", &Help::showEnclosureHelp},
        {"/ex", &Help::showTopLevelEnclosureHelp},
        {"/cx/bbu", &Help::showBbuHelp},
        {"/cx/ux", &Help::showUnitHelp},
        {"/cx/px", &Help::showPortHelp},
        {"/cx/phyx", &Help::showPhyHelp},
        {"/cx/ex/slotx", &Help::showSlotHelp},
        {"/ex/slotx", &Help::showTopLevelSlotHelp},
        {"/cx/ex/fanx", &Help::showFanHelp},
        {"/ex/fanx", &Help::showTopLevelFanHelp},
        {"/cx/ex/tempx", &Help::showTempSensorHelp},
        {"/ex/tempx", &Help::showTopLevelTempSensorHelp},
        {"/cx/ex/pwrsx", &Help::showPowerSupplyHelp},
        {"/cx/ex/almx", &Help::showAlarmHelp},
        {"/ex/phyx", &Help::showPhyHelp},
    };
    // Only an exact match selects a path topic. "/ex/phyx" and "/cx/phyx" both lead to
    // `showPhyHelp`.
    for (const auto& [topic, handler] : pathTopics) {
        if (word != topic) continue;
        std::string sub;
        // A path topic with no word after it is treated as the sub-topic "all".
        if (!(args >> sub)) {
            (this->*handler)("all");
        } else if (word == "/cx") {
            // The controller takes one sub-topic; what follows is a new topic.
            (this->*handler)(sub);
        } else {
            // Every other path topic takes all remaining words as its own sub-topics. For example,
            // "help /cx/ux show info" passes "info" to `showUnitHelp`, which finds no row and
            // throws code 13 after the show page has printed.
            do (this->*handler)(sub);
            while (args >> sub);
        }
        return true;
    }

    // Verb topics take no sub-topic, so the next word read by `showTopic`'s loop is another topic.
    if (word == "info") {
        showInfoHelp();
    } else if (word == "alarms" && !newStyle) {
        showAlarmsHelp();
    } else if (word == "set") {
        showSetHelp();
    } else if (word == "maint") {
        showMaintHelp("maint");
    } else if (word == "sched") {
        showSchedHelp();
    } else if (word == "quit" || word == "q" || word == "exit") {
        showQuitHelp();
    } else if (word == "error") {
        printErrorCodes();
    } else if (word == "show" || word == "flush" || word == "update" || word == "rescan" ||
               word == "commit" || word == "focus") {
        // The word itself is the sub-topic, so "all" can never reach `showShellCommandHelp` from
        // this dispatch.
        showShellCommandHelp(word);
    } else {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// General page, error listing and top-level commands

void Help::printGeneralHelp(const std::string& mode) {
    print(kGeneralHead);
    // Focus mode adds one line between the head and the body of the general page.
    if (mode == "focus") print(kGeneralFocusLine);
    print(kGeneralBody);
}

void Help::printErrorCodes() {
    // Prints every message the catalog holds. The flush keeps this output in step with the flushed
    // help blocks.
    MessageCatalog::getInstance()->printAll();
    std::cout.flush();
}

void Help::showShellCommandHelp(const std::string& topic) {
    // The "all" row covers five commands and leaves out focus, as the header says.
    static const std::vector<TopicRow> rows = {
        {{"all"}, {kShellShow, kShellFlush, kShellRescan, kShellUpdate, kShellCommit}},
        {{"flush"}, {kShellFlush}},
        {{"focus"}, {kShellFocus}},
        {{"rescan"}, {kShellRescan}},
        {{"show"}, {kShellShow}},
        {{"commit"}, {kShellCommit}},
        {{"update"}, {kShellUpdate}},
    };
    printTopic(rows, topic);
}

// ---------------------------------------------------------------------------
// Old verb syntax

void Help::showInfoHelp() {
    print(kInfoPage);
}

void Help::showAlarmsHelp() {
    print(kAlarmsPage);
}

void Help::showSetHelp() {
    print(kSetPage);
}

void Help::showMaintHelp(const std::string& word) {
    static const std::vector<TopicRow> rows = {
        {{"maint"},
         {kMaintHeader, kMaintRescan, kMaintRemove, kMaintDeleteunit, kMaintCreateunit,
          kMaintRebuild, kMaintFlush, kMaintVerify, kMaintMediascan, kMaintCommit, kMaintNotes}},
        {{"rescan"}, {kMaintRescan}},
        {{"remove", "export"}, {kMaintRemove}},
        {{"deleteunit"}, {kMaintDeleteunit}},
        {{"createunit"}, {kMaintCreateunit}},
        {{"rebuild"}, {kMaintRebuild}},
        {{"commit", "shutdown"}, {kMaintCommit}},
        {{"mediascan"}, {kMaintMediascan}},
        {{"verify"}, {kMaintVerify}},
        {{"flush"}, {kMaintFlush}},
    };
    // Same lookup-before-print order as `printTopic`, but an unknown word throws a text message
    // instead of code 13.
    const TopicRow* row = findRow(rows, word);
    if (row == nullptr) throw VK_Exception("Invalid argument.");
    for (const HelpBlock& block : row->blocks) print(block);
}

void Help::printCreateunitUsage() {
    print(kMaintCreateunit);
}

void Help::showSchedHelp() {
    print(kSchedPage);
}

void Help::showQuitHelp() {
    print(kQuitPage);
}

// ---------------------------------------------------------------------------
// Controller

void Help::showControllerHelp(const std::string& topic) {
    static const std::vector<TopicRow> rows = {
        {{"all"},
         {kControllerShow, kControllerAdd, kControllerDel, kControllerSet, kControllerUpdate,
          kControllerFlush, kControllerCommit, kControllerStart, kControllerStop, kControllerRescan,
          kControllerNotes}},
        {{"set"}, {kControllerSet, kControllerNotes}},
        {{"show"}, {kControllerShow, kControllerNotes}},
        {{"remove", "export"}, {kControllerRemove}},
        {{"deleteunit"}, {kControllerDeleteunit}},
        {{"createunit"}, {kControllerCreateunit}},
        {{"flush"}, {kControllerFlush}},
        {{"commit", "shutdown"}, {kControllerCommit}},
        {{"start"}, {kControllerStart}},
        {{"stop"}, {kControllerStop}},
        {{"rescan"}, {kControllerRescan}},
        {{"add"}, {kControllerAdd, kControllerNotes}},
        {{"del"}, {kControllerDel}},
        {{"update"}, {kControllerUpdate}},
    };
    printTopic(rows, topic);
}

// ---------------------------------------------------------------------------
// Unit

void Help::showUnitHelp(const std::string& topic) {
    static const std::vector<TopicRow> rows = {
        {{"show"}, {kUnitShow, kUnitNotes}},
        {{"migrate"}, {kUnitMigrate}},
        {{"del"}, {kUnitDel}},
        {{"set"}, {kUnitSet, kUnitNotes}},
        {{"remove"}, {kUnitRemove}},
        {{"flush"}, {kUnitFlush, kBlank}},
    };
    // Unit help has no single table. "all", start, pause, resume and stop are built from the
    // sub-page handlers, each called with "all", and the remaining topics fall back to the table.
    if (topic == "all") {
        print(kUnitShow);
        showUnitStartHelp("all");
        showUnitPauseHelp("all");
        showUnitResumeHelp("all");
        showUnitStopHelp("all");
        printUnitFlushUsage();
        printUnitDelUsage();
        printUnitSetUsage();
        printUnitRemoveUsage();
        printUnitMigrateUsage();
        print(kUnitNotes);
    } else if (topic == "start") {
        showUnitStartHelp("all");
    } else if (topic == "pause") {
        // The pause and resume rows carry no trailing blank block, unlike the start and stop "all"
        // rows, so one blank line is added here to match.
        showUnitPauseHelp("all");
        printBlank();
    } else if (topic == "resume") {
        showUnitResumeHelp("all");
        printBlank();
    } else if (topic == "stop") {
        showUnitStopHelp("all");
    } else {
        printTopic(rows, topic);
    }
}

void Help::showUnitStartHelp(const std::string& topic) {
    static const std::vector<TopicRow> rows = {
        {{"all"}, {kUnitStartRebuild, kUnitStartVerify, kBlank}},
        {{"rebuild"}, {kUnitStartRebuild, kBlank}},
        {{"verify"}, {kUnitStartVerify, kBlank}},
    };
    printTopic(rows, topic);
}

void Help::showUnitPauseHelp(const std::string& topic) {
    // "all" and "rebuild" answer the same row and print the same single block.
    static const std::vector<TopicRow> rows = {{{"all", "rebuild"}, {kUnitPause}}};
    printTopic(rows, topic);
}

void Help::showUnitResumeHelp(const std::string& topic) {
    static const std::vector<TopicRow> rows = {{{"all", "rebuild"}, {kUnitResume}}};
    printTopic(rows, topic);
}

void Help::showUnitStopHelp(const std::string& topic) {
    // Asking about stopping a rebuild prints only a blank line.
    static const std::vector<TopicRow> rows = {
        {{"all", "verify"}, {kUnitStopVerify, kBlank}},
        {{"rebuild"}, {kBlank}},
    };
    printTopic(rows, topic);
}

void Help::printUnitFlushUsage() {
    print(kUnitFlush);
}

void Help::printUnitDelUsage() {
    print(kUnitDel);
}

void Help::printUnitSetUsage() {
    print(kUnitSet);
}

void Help::printUnitRemoveUsage() {
    print(kUnitRemove);
}

void Help::printUnitMigrateUsage() {
    print(kUnitMigrate);
}

// ---------------------------------------------------------------------------
// Port, phy and battery

void Help::showPortHelp(const std::string& topic) {
    // Port help calls both usage printers twice, once with "all" and once with "dpmstat", so each
    // prints its own block in turn. An unknown topic throws before anything prints.
    if (topic == "all") {
        printPortShowUsage("all");
        printPortShowUsage("dpmstat");
        print(kPortRemove);
        printPortSetUsage("all");
        printPortSetUsage("dpmstat");
    } else if (topic == "show") {
        printPortShowUsage("all");
        printPortShowUsage("dpmstat");
    } else if (topic == "remove") {
        print(kPortRemove);
    } else if (topic == "set") {
        printPortSetUsage("all");
        printPortSetUsage("dpmstat");
    } else {
        throw VK_Exception(kInvalidHelpArgument);
    }
    // Every accepted port topic ends with one blank line.
    printBlank();
}

void Help::printPortShowUsage(const std::string& topic) {
    if (topic == "all") print(kPortShowAll);
    if (topic == "dpmstat") print(kPortShowDpmstat);
}

void Help::printPortSetUsage(const std::string& topic) {
    if (topic == "all") print(kPortSetAll);
    if (topic == "dpmstat") print(kPortSetDpmstat);
}

void Help::showPhyHelp(const std::string& topic) {
    // Every phy row ends with the note block.
    static const std::vector<TopicRow> rows = {
        {{"all"}, {kPhyShow, kPhySet, kPhyNote}},
        {{"show"}, {kPhyShow, kPhyNote}},
        {{"set"}, {kPhySet, kPhyNote}},
    };
    printTopic(rows, topic);
}

void Help::showBbuHelp(const std::string& topic) {
    // Each battery row ends in a blank line. "installbat" has its own row but is not included in
    // "all".
    static const std::vector<TopicRow> rows = {
        {{"all"}, {kBbuShow, kBbuTest, kBbuEnable, kBbuDisable, kBlank}},
        {{"show"}, {kBbuShow, kBlank}},
        {{"installbat"}, {kBbuInstall, kBlank}},
        {{"test"}, {kBbuTest, kBlank}},
        {{"enable"}, {kBbuEnable, kBlank}},
        {{"disable"}, {kBbuDisable, kBlank}},
    };
    printTopic(rows, topic);
}

// ---------------------------------------------------------------------------
// Enclosures and elements

void Help::showTopLevelEnclosureHelp(const std::string& topic) {
    // For the top-level enclosure, "all" and "show" print the same block.
    static const std::vector<TopicRow> rows = {{{"all", "show"}, {kTopLevelEnclosureShow}}};
    printTopic(rows, topic);
}

void Help::showEnclosureHelp(const std::string& topic) {
    static const std::vector<TopicRow> rows = {{{"all", "show"}, {kEnclosureShow}}};
    printTopic(rows, topic);
}

void Help::showTopLevelSlotHelp(const std::string& topic) {
    static const std::vector<TopicRow> rows = {
        {{"all"}, {kTopLevelSlotShow, kTopLevelSlotSet}},
        {{"show"}, {kTopLevelSlotShow}},
        {{"set"}, {kTopLevelSlotSet}},
    };
    printTopic(rows, topic);
}

void Help::showSlotHelp(const std::string& topic) {
    static const std::vector<TopicRow> rows = {
        {{"all"}, {kSlotShow, kSlotSet}},
        {{"show"}, {kSlotShow}},
        {{"set"}, {kSlotSet}},
    };
    printTopic(rows, topic);
}

void Help::printTopLevelSlotShowUsage() {
    print(kTopLevelSlotShow);
}

void Help::printSlotShowUsage() {
    print(kSlotShow);
}

void Help::printTopLevelSlotSetUsage() {
    print(kTopLevelSlotSet);
}

void Help::printSlotSetUsage() {
    print(kSlotSet);
}

void Help::showFanHelp(const std::string& topic) {
    static const std::vector<TopicRow> rows = {
        {{"all"}, {kFanShow, kFanSet}},
        {{"show"}, {kFanShow}},
        {{"set"}, {kFanSet}},
    };
    printTopic(rows, topic);
}

void Help::showTopLevelFanHelp(const std::string& topic) {
    static const std::vector<TopicRow> rows = {{{"all", "show"}, {kTopLevelFanShow}}};
    printTopic(rows, topic);
}

void Help::showTempSensorHelp(const std::string& topic) {
    // For the temperature sensor, "all" prints only the show block; the set block needs the topic
    // "set".
    static const std::vector<TopicRow> rows = {
        {{"all", "show"}, {kTempSensorShow}},
        {{"set"}, {kTempSensorSet}},
    };
    printTopic(rows, topic);
}

void Help::showTopLevelTempSensorHelp(const std::string& topic) {
    static const std::vector<TopicRow> rows = {{{"all", "show"}, {kTopLevelTempSensorShow}}};
    printTopic(rows, topic);
}

void Help::showPowerSupplyHelp(const std::string& topic) {
    static const std::vector<TopicRow> rows = {
        {{"all"}, {kPowerSupplyShow, kPowerSupplySet}},
        {{"show"}, {kPowerSupplyShow}},
        {{"set"}, {kPowerSupplySet}},
    };
    printTopic(rows, topic);
}

void Help::showAlarmHelp(const std::string& topic) {
    // "all" prints its own alarm block instead of combining the show and set blocks.
    static const std::vector<TopicRow> rows = {
        {{"all"}, {kAlarmAll}},
        {{"show"}, {kAlarmShow}},
        {{"set"}, {kAlarmSet}},
    };
    printTopic(rows, topic);
}
