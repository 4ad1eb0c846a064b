// Topic dispatch and the page calls that object handlers make directly. The
// full texts of the pages are checked by the help transcripts.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "shell_seam.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/shell/help.h"

namespace {

// What a call printed and how it ended: 0 normal end, the catalog code of a
// refusal, or -1 for a refusal without a code (its text in error).
struct Outcome {
    // Everything the call printed, including pages printed before a refusal.
    std::string out;
    int code = 0;
    std::string error;
};

// Runs one call on a fresh Help with VK_CLI_STYLE set to "old" or unset. Help is constructed after
// the variable is set, and the EnvVar restores the environment when run returns.
Outcome run(bool oldStyle, const std::function<void(Help&)>& call) {
    EnvVar style("VK_CLI_STYLE", oldStyle ? "old" : nullptr);
    Help help;
    Outcome o;
    ::testing::internal::CaptureStdout();
    // Only VK_Exception is caught. The stdout capture is ended whether the call returns normally
    // or throws that exception.
    try {
        call(help);
    } catch (VK_Exception& e) {
        // A zero code becomes -1 so that a codeless refusal cannot be mistaken for a normal end.
        o.code = e.getCode() ? e.getCode() : -1;
        o.error = e.getMessage();
    }
    o.out = ::testing::internal::GetCapturedStdout();
    return o;
}

// The words reach showTopic as a stream to read in turn. The mode defaults to "all".
Outcome topic(bool oldStyle, const std::string& words, const std::string& mode = "all") {
    return run(oldStyle, [&](Help& h) {
        std::istringstream args(words);
        h.showTopic(args, mode);
    });
}

const std::string kQuitNew = "\n  quit\n    Synonyms: q exit\n\n";
// The old style adds a one-line description before the same block the new style prints.
const std::string kQuitOld = "\n  This command quits the CLI\n\n" + kQuitNew;
const std::string kCtlDel =
    "  /cx del rebuild=slot_id                                   (Corvane series)\n"
    "  /cx del verify=slot_id                                    (Corvane series)\n"
    "  /cx del selftest=slot_id                                  (Corvane series)\n\n";
const std::string kUnitPause =
    "  /cx/ux pause rebuild                                 (Tarsis/Umbrel only)\n";
const std::string kPhyShow = "\n  /cx/phyx show\n";
const std::string kPhyNote =
    "\n  (These commands are for the GavrinSA and FostrelSE with Release 9.5.2 or later.)\n\n";

// Words match exactly and with case, so "Quit" is refused. A bad word after a good one keeps the
// page already printed. The /cx topic takes one sub-topic and then reads topics again, so "del
// del" fails on the second del. The /cx/phyx path takes every remaining word as a sub-topic, and
// /ex/phyx is accepted like /cx/phyx. A trailing slash in /cx/ux/ is refused.
TEST(HelpTopics, WordsDispatchInTurnAndAnUnknownWordIsCode13) {
    struct Case {
        const char* words;
        bool oldStyle;
        std::string out;
        int code;
    } cases[] = {
        {"quit", false, kQuitNew, 0},
        {"q", true, kQuitOld, 0},
        {"exit quit", false, kQuitNew + kQuitNew, 0},
        {"xyz", false, "", 13},
        {"Quit", false, "", 13},
        // Pages printed for earlier words stay printed.
        {"quit xyz", false, kQuitNew, 13},
        {"alarms", false, "", 13},
        {"/cx del", false, kCtlDel, 0},
        // The controller takes one sub-topic; the next word is a topic again.
        {"/cx del quit", false, kCtlDel + kQuitNew, 0},
        {"/cx del del", false, kCtlDel, 13},
        {"/cx get", false, "", 13},
        // Other paths take every remaining word as a sub-topic.
        {"/cx/phyx show show", false, kPhyShow + kPhyNote + kPhyShow + kPhyNote, 0},
        {"/ex/phyx show", false, kPhyShow + kPhyNote, 0},
        {"/cx/phyx show quit", false, kPhyShow + kPhyNote, 13},
        {"/cx/ux pause", false, kUnitPause + "\n", 0},
        {"/cx/ux/", false, "", 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        Outcome o = topic(c.oldStyle, c.words);
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(o.code, c.code);
        // Every code-13 case must carry the catalog text for an invalid help argument.
        if (c.code == 13) {
            EXPECT_EQ(o.error, "Error: (CLI:013) Invalid argument in help command.\n");
        }
    }
}

TEST(HelpTopics, NoWordPrintsTheGeneralPageWithTheFocusLineOnlyInFocusMode) {
    const std::string focusLine =
        "focus     Changes from one object to another.  For Interactive Mode Only!\n";
    // A string of spaces counts as no word at all.
    Outcome all = topic(false, "   ", "all");
    Outcome focus = topic(false, "", "focus");
    EXPECT_EQ(all.out.find(focusLine), std::string::npos);
    const size_t at = focus.out.find(focusLine);
    ASSERT_NE(at, std::string::npos);
    // Cutting the focus line out of the focus page must give exactly the "all" page, so that line
    // is the only difference between the two modes.
    EXPECT_EQ(focus.out.substr(0, at) + focus.out.substr(at + focusLine.size()), all.out);
    const std::string head =
        "\nOstrane/Varnok CLI (version 2.01.09.004)\n\n\nCommands  Description\n";
    // The general page starts with a blank line, the CLI's name and version, two blank lines and
    // the column heading.
    EXPECT_EQ(all.out.substr(0, head.size()), head);
}

// Calls that the object handlers make with their own sub-topics.
TEST(HelpPages, DirectCallsPrintTheirBlockOrRefuseBeforePrinting) {
    // Each handler checks its sub-topic before printing. An unknown word prints nothing and gives
    // code 13, while some accepted words print only a blank line ("unit stop rebuild") or nothing
    // ("port show ncq"). bbu matches "installbat" only in lower case.
    struct Case {
        const char* name;
        std::function<void(Help&)> call;
        std::string out;
        int code;
    } cases[] = {
        {"unit pause alone", [](Help& h) { h.showUnitPauseHelp("all"); }, kUnitPause, 0},
        {"unit pause rebuild", [](Help& h) { h.showUnitPauseHelp("rebuild"); }, kUnitPause, 0},
        {"unit pause verify", [](Help& h) { h.showUnitPauseHelp("verify"); }, "", 13},
        {"unit stop rebuild", [](Help& h) { h.showUnitStopHelp("rebuild"); }, "\n", 0},
        {"unit stop verify", [](Help& h) { h.showUnitStopHelp("verify"); },
         "  /cx/ux stop verify\n\n", 0},
        {"unit start verify", [](Help& h) { h.showUnitStartHelp("verify"); },
         "  /cx/ux start verify\n\n", 0},
        {"unit resume x", [](Help& h) { h.showUnitResumeHelp("x"); }, "", 13},
        {"unit get", [](Help& h) { h.showUnitHelp("get"); }, "", 13},
        {"unit flush", [](Help& h) { h.showUnitHelp("flush"); }, "  /cx/ux flush\n\n", 0},
        {"port show ncq", [](Help& h) { h.printPortShowUsage("ncq"); }, "", 0},
        {"port set ncq", [](Help& h) { h.printPortSetUsage("ncq"); }, "", 0},
        {"port remove", [](Help& h) { h.showPortHelp("remove"); }, "\n  /cx/px remove [quiet]\n\n",
         0},
        {"port identify", [](Help& h) { h.showPortHelp("identify"); }, "", 13},
        {"bbu installbat", [](Help& h) { h.showBbuHelp("installbat"); },
         "  /cx/bbu installBat                                       (Corvane series)\n\n", 0},
        {"bbu installBat", [](Help& h) { h.showBbuHelp("installBat"); }, "", 13},
        {"controller del", [](Help& h) { h.showControllerHelp("del"); }, kCtlDel, 0},
        {"controller get", [](Help& h) { h.showControllerHelp("get"); }, "", 13},
        {"slot identify", [](Help& h) { h.showSlotHelp("identify"); }, "", 13},
        {"top slot identify", [](Help& h) { h.showTopLevelSlotHelp("identify"); }, "", 13},
        {"enclosure set", [](Help& h) { h.showEnclosureHelp("set"); }, "", 13},
        {"top enclosure set", [](Help& h) { h.showTopLevelEnclosureHelp("set"); }, "", 13},
        {"top fan set", [](Help& h) { h.showTopLevelFanHelp("set"); }, "", 13},
        {"temp set", [](Help& h) { h.showTempSensorHelp("set"); },
         "\n  /cx/ex/tempx set identify\n\n", 0},
        {"temp all", [](Help& h) { h.showTempSensorHelp("all"); },
         "\n  /cx/ex/tempx show\n  /cx/ex/tempx show identify\n\n", 0},
        {"alarm identify", [](Help& h) { h.showAlarmHelp("identify"); }, "", 13},
        {"shell focus", [](Help& h) { h.showShellCommandHelp("focus"); }, "\n  focus URI    \n\n",
         0},
        {"shell get", [](Help& h) { h.showShellCommandHelp("get"); }, "", 13},
        {"maint bogus", [](Help& h) { h.showMaintHelp("bogus"); }, "", -1},
        {"maint export", [](Help& h) { h.showMaintHelp("export"); },
         "  remove c<c> u<u> [noscan] \n  remove c<c> p<p>  \n", 0},
        {"maint shutdown", [](Help& h) { h.showMaintHelp("shutdown"); },
         "  commit c<c>             (Windows only) (Also known as shutdown)\n", 0},
        {"createunit usage", [](Help& h) { h.printCreateunitUsage(); },
         "  createunit c<c> r<RaidType> p<p:-p..> [k<stripe>] [noscan] [nocache] "
         "[g<3|4|5|6|7|8|9|10|11|12>] [autoverify] [ignoreECC]\n"
         "        RaidType = { raid0, raid1, raid5, raid10, raid50, single, spare } \n",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome o = run(false, c.call);
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(o.code, c.code);
        // The one codeless refusal, from showMaintHelp, carries a bare message without the catalog
        // prefix.
        if (c.code == -1) {
            EXPECT_EQ(o.error, "Invalid argument.\n");
        }
    }
}

// "all" must equal the show, flush, rescan, update and commit blocks in that order, with the focus
// block left out.
TEST(HelpPages, ShellCommandAllIsTheFiveBlocksWithoutFocus) {
    Outcome all = run(false, [](Help& h) { h.showShellCommandHelp("all"); });
    std::string blocks;
    for (const char* t : {"show", "flush", "rescan", "update", "commit"})
        blocks += run(false, [&](Help& h) { h.showShellCommandHelp(t); }).out;
    EXPECT_EQ(all.out, blocks);
}

}  // namespace
