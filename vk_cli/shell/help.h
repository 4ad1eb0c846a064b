// The help pages of the command language and the dispatch of help topics.
// Every page goes to standard output; a topic that no page knows is refused
// with catalog code 13 before that page prints anything.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "vk_cli/shell/help_pages.h"

// True when the environment variable holds exactly the word, ignoring case.
bool environmentSays(const char* variable, const char* word);

class Help {
  public:
    // Reads VK_CLI_STYLE: "OLD" in any case selects the old style.
    Help();
    virtual ~Help();

    bool isNewStyle() const { return newStyle; }

    // The help command: the words after "help" are topics. mode is "focus"
    // (the general page lists the focus command) or "all".
    void showTopic(std::istream& args, const std::string& mode);
    void printGeneralHelp(const std::string& mode);
    void printErrorCodes();
    // show, flush, update, commit, rescan, focus, or "all" for the first five.
    void showShellCommandHelp(const std::string& topic);

    // Old verb syntax.
    void showInfoHelp();
    void showAlarmsHelp();
    void showSetHelp();
    // "maint" or one of its sub-commands; anything else is "Invalid argument.".
    void showMaintHelp(const std::string& word);
    void printCreateunitUsage();
    void showSchedHelp();
    void showQuitHelp();

    // Controller /cx.
    void showControllerHelp(const std::string& topic);

    // Unit /cx/ux.
    void showUnitHelp(const std::string& topic);
    void showUnitStartHelp(const std::string& topic);
    void showUnitPauseHelp(const std::string& topic);
    void showUnitResumeHelp(const std::string& topic);
    void showUnitStopHelp(const std::string& topic);
    void printUnitFlushUsage();
    void printUnitDelUsage();
    void printUnitSetUsage();
    void printUnitRemoveUsage();
    void printUnitMigrateUsage();

    // Port /cx/px, phy /cx/phyx, battery /cx/bbu.
    void showPortHelp(const std::string& topic);
    // Print their lines for "all" or "dpmstat" and nothing for other topics.
    void printPortShowUsage(const std::string& topic);
    void printPortSetUsage(const std::string& topic);
    void showPhyHelp(const std::string& topic);
    void showBbuHelp(const std::string& topic);

    // Enclosures and elements: /cx/ex/... and the top-level /ex/... forms.
    void showTopLevelEnclosureHelp(const std::string& topic);
    void showEnclosureHelp(const std::string& topic);
    void showTopLevelSlotHelp(const std::string& topic);
    void showSlotHelp(const std::string& topic);
    void printTopLevelSlotShowUsage();
    void printSlotShowUsage();
    void printTopLevelSlotSetUsage();
    void printSlotSetUsage();
    void showFanHelp(const std::string& topic);
    void showTopLevelFanHelp(const std::string& topic);
    void showTempSensorHelp(const std::string& topic);
    void showTopLevelTempSensorHelp(const std::string& topic);
    void showPowerSupplyHelp(const std::string& topic);
    void showAlarmHelp(const std::string& topic);

  private:
    using TopicHandler = void (Help::*)(const std::string&);
    struct TopicRow;

    static const TopicRow* findRow(const std::vector<TopicRow>& rows, const std::string& topic);

    // Prints the blocks of the row that answers the topic, or throws code 13
    // before anything is printed.
    void printTopic(const std::vector<TopicRow>& rows, const std::string& topic);

    void print(help_pages::HelpBlock block);
    void printBlank();
    // Dispatches one top-level topic word; path topics take their sub-topics
    // from args. False when the word is not a topic.
    bool dispatchTopic(const std::string& word, std::istream& args);

    bool newStyle;
};
