// The general page and the pages of the top-level commands.
#include "vk_cli/shell/help_pages.h"

namespace help_pages {

namespace {
// clang-format off
// The banner and the head of the command table.
constexpr HelpLine kGeneralHeadLines[] = {
    {""},
    {"Ostrane/Varnok CLI (version 2.01.09.004)"},
    {""},
    {""},
    {"Commands  Description"},
    {"-------------------------------------------------------------------"},
};

// Shown only where the focus command exists.
constexpr HelpLine kGeneralFocusLineLines[] = {
    {"focus     Changes from one object to another.  For Interactive Mode Only!"},
};

// The command names are padded to ten characters so every description starts in the column of
// 'Description' in the head. 'show' plus six spaces and '/cx/phyx' plus two spaces both make ten,
// as does 'Commands' plus two.
constexpr HelpLine kGeneralBodyLines[] = {
    {"show      Displays information about controller(s), unit(s) and port(s)."},
    {"flush     Flush write cache data to units in the system."},
    {"rescan    Rescan all empty ports for new unit(s) and disk(s)."},
    {"update    Update controller firmware from an image file."},
    {"commit    Commit dirty DCB to storage on controller(s).     (Windows only)"},
    {"/cx       Controller specific commands."},
    {"/cx/ux    Unit specific commands."},
    {"/cx/px    Port specific commands."},
    {"/cx/phyx  Phy specific commands."},
    {"/cx/bbu   BBU specific commands.                               (Corvane only)"},
    {"/cx/ex    Enclosure specific commands.                       (GavrinSA only)"},
    {"/ex       Enclosure specific commands.                      (CorvikSX/SE only)"},
    {""},
    {"Certain commands are qualified with constraints of controller type/model"},
    {"support.  Please consult the vk_cli documentation for explanation of the"},
    {"controller-qualifiers."},
    {""},
    {"Type help <command> to get more details about a particular command."},
    {"For more detail information see vk_cli's documentation. "},
    {""},
};

// Each shell-level page is wrapped in a blank entry at both ends, unlike most /cx tables, so it
// prints as a separate page.
constexpr HelpLine kShellShowLines[] = {
    {""},
    {"  show          "},
    {"  show ver      "},
    {"  show alarms [reverse]"},
    {"  show events [reverse]"},
    {"  show AENs [reverse]"},
    {"  show diag     "},
    {"  show rebuild                                              (Corvane series)"},
    {"  show verify                                               (Corvane series)"},
    {"  show selftest                                             (Corvane series)"},
    {""},
};

constexpr HelpLine kShellFlushLines[] = {
    {""},
    {"  flush      "},
    {""},
};

// Same syntax as the /cx commit line, without the path.
constexpr HelpLine kShellCommitLines[] = {
    {""},
    {"  commit                        (Windows only) (Also known as shutdown)"},
    {""},
};

// Same as the /cx update line without its prefix; the qualifier stays at the right.
constexpr HelpLine kShellUpdateLines[] = {
    {""},
    {"  update fw=filename_with_path [force]                  (Corvane series)"},
    {""},
};

constexpr HelpLine kShellRescanLines[] = {
    {""},
    {"  rescan [noscan]"},
    {""},
};

constexpr HelpLine kShellFocusLines[] = {
    {""},
    {"  focus URI    "},
    {""},
};

// clang-format on
}  // namespace

// kGeneralFocusLine uses the same ten-character name column ('focus' plus five spaces). When it is
// printed between kGeneralHead and kGeneralBody, it lines up with the rest of the command table.
const HelpBlock kGeneralHead{kGeneralHeadLines};
const HelpBlock kGeneralFocusLine{kGeneralFocusLineLines};
const HelpBlock kGeneralBody{kGeneralBodyLines};
const HelpBlock kShellShow{kShellShowLines};
const HelpBlock kShellFlush{kShellFlushLines};
const HelpBlock kShellCommit{kShellCommitLines};
const HelpBlock kShellUpdate{kShellUpdateLines};
const HelpBlock kShellRescan{kShellRescanLines};
// Each span covers a whole table and takes its length from the array, so adding a row needs no
// edit here.
const HelpBlock kShellFocus{kShellFocusLines};

}  // namespace help_pages
