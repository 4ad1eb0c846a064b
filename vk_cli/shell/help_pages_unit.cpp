// The unit, port, phy and battery help blocks.
#include "vk_cli/shell/help_pages.h"

namespace help_pages {

namespace {
// clang-format off
constexpr HelpLine kUnitShowLines[] = {
    {""},
    {"  /cx/ux show"},
    {"  /cx/ux show Attribute [Attribute ...]       where Attribute is:"},
    {"              initializestatus|rebuildstatus|verifystatus|"},
    {"              cache|wrcache(1)|rdcache(2)|name(Corvane series)|"},
    {"              qpolicy(CorvikSX/SE/SA)|volumes(Corvane series)|"},
    {"              serial(Corvane series)|status|pellum(CorvikSX/SE/SA)|"},
    {"              autoverify(Corvane series)|ignoreECC(Corvane series)|"},
    {"              identify(CorvikSX/SE/SA)|tavrel(CorvikSE/SA only)|"},
    {"              parity(RAID-6 only)"},
    {"  /cx/ux show all"},
    {""},
};

// Start, pause, resume, stop and flush each get a one-line block with no blank entries, so printed
// in a row they form one listing; kUnitDelLines closes with a blank entry.
constexpr HelpLine kUnitStartRebuildLines[] = {
    {"  /cx/ux start rebuild disk=<p:-p...> [ignoreECC] "},
};

constexpr HelpLine kUnitStartVerifyLines[] = {
    {"  /cx/ux start verify"},
};

constexpr HelpLine kUnitPauseLines[] = {
    {"  /cx/ux pause rebuild                                 (Tarsis/Umbrel only)"},
};

constexpr HelpLine kUnitResumeLines[] = {
    {"  /cx/ux resume rebuild                                (Tarsis/Umbrel only)"},
};

constexpr HelpLine kUnitStopVerifyLines[] = {
    {"  /cx/ux stop verify"},
};

constexpr HelpLine kUnitFlushLines[] = {
    {"  /cx/ux flush"},
};

constexpr HelpLine kUnitDelLines[] = {
    {"  /cx/ux del [noscan] [quiet]"},
    {""},
};

// The '(see note 1)' and '(see note 2)' markers point at kUnitNotesLines. The tavrel row runs over
// two entries, the second saying when quiet applies.
constexpr HelpLine kUnitSetLines[] = {
    {"  /cx/ux set autoverify=on|off                         (Corvane series)"},
    {"  /cx/ux set cache=on|off [quiet]"},
    {"  /cx/ux set wrcache=on|off [quiet]                    (see note 1)"},
    {"  /cx/ux set rdcache=basic|intelligent|off             (see note 2)"},
    {"  /cx/ux set ignoreECC=on|off                          (Corvane series)"},
    {"  /cx/ux set name=string                               (Corvane series)"},
    {"  /cx/ux set qpolicy=on|off                            (CorvikSX/SE/SA)"},
    {"  /cx/ux set pellum=protect|balance|perform [quiet]  (CorvikSX/SE/SA)"},
    {"  /cx/ux set identify=on|off                           (CorvikSX/SE/SA)"},
    {"  /cx/ux set tavrel=all|rebuild|disable         (CorvikSE/SA only)"},
    {"                                [quiet] for 'disable' option"},
    {""},
};

constexpr HelpLine kUnitRemoveLines[] = {
    {"  /cx/ux remove [noscan] [quiet]"},
};

// Opens and closes with a blank entry, so it prints as a separate group; the RaidType list runs
// over two entries.
constexpr HelpLine kUnitMigrateLines[] = {
    {""},
    {"  /cx/ux migrate type=<RaidType> [disk=<p:-p..>]          (Corvane series)"},
    {"     [group=<3|4|5|6|7|8|9|10|11|12|13|14|15|16>] (group=13-16 GavrinSA only)"},
    {"     [stripe=<size>] [noscan] [nocache] [autoverify]"},
    {"     RaidType = { raid0, raid1, raid5, raid10, raid50, single,"},
    {"                                               raid6 (FostrelSE and GavrinSA) }"},
    {""},
};

// Notes (1) and (2) are the targets of the markers in the set table and of wrcache(1) and
// rdcache(2) in the show table. Note (2) has the same wording as note (2) in the controller notes,
// but the two are separate literals, so editing one leaves the other as it is.
constexpr HelpLine kUnitNotesLines[] = {
    {"  Note:"},
    {"  (1) 'wrcache' and 'cache' affect the write cache and they behave"},
    {"      identically.  'wrcache' was introduced with 'rdcache'."},
    {"  (2) 'nordcache' is an override to the read cache default; use to"},
    {"      disable the read cache.  For Read Cache Basic use rdcachebasic."},
    {"      Read Cache is supported in the FostrelSE or newer controllers with"},
    {"      Release 9.5.2 or later."},
    {""},
};

// No closing blank entry, so whatever block is printed next follows on the next line.
constexpr HelpLine kPortShowAllLines[] = {
    {""},
    {"  /cx/px show                                                      "},
    {"  /cx/px show Attribute [Attribute ...]       where Attribute is:  "},
    {"              status|model|firmware|serial|capacity|smart(SATA only)|"},
    {"              ncq|identify|lspeed|(CorvikSX/SE/SA only)"},
    {"              driveinfo|ports|connections|drvintf|wwn|(GavrinSA only)"},
    {"              rasect|pohrs|temperature|spindlespd|(CorvikSE/SA only)"},
    {"  /cx/px show all                                                  "},
};

// The default line tells the user that an omitted type acts like type=ra; that is text for the
// user, not logic here.
constexpr HelpLine kPortShowDpmstatLines[] = {
    {"  /cx/px show dpmstat [type=<inst|ra|lct|histdata|ext>]"},
    {"          (CorvikSX/SE/SA, except for type=ext which is CorvikSE/SA only)"},
    {"          (default: same as type=ra)"},
    {""},
};

// Remove and set each start with a blank entry and have no closing one.
constexpr HelpLine kPortRemoveLines[] = {
    {""},
    {"  /cx/px remove [quiet]"},
};

constexpr HelpLine kPortSetAllLines[] = {
    {""},
    {"  /cx/px set identify=on|off                      (CorvikSX/SE/SA)"},
};

// No blank entries, so when printed after kPortSetAllLines it continues that listing directly.
constexpr HelpLine kPortSetDpmstatLines[] = {
    {"  /cx/px set dpmstat=clear [type=<ra|lct|ext>]"},
    {"         (CorvikSX/SE/SA, except for type=ext which is CorvikSE/SA only)"},
    {"         (default: same as type=ra)"},
};

// Show and set each open with a blank entry; kPhyNoteLines adds the closing blank after its note.
constexpr HelpLine kPhyShowLines[] = {
    {""},
    {"  /cx/phyx show"},
};

// The link values auto, 1.5 and 3.0 are the only ones listed; they are text, not a check.
constexpr HelpLine kPhySetLines[] = {
    {""},
    {"  /cx/phyx set link=<auto|1.5|3.0>"},
};

constexpr HelpLine kPhyNoteLines[] = {
    {""},
    {"  (These commands are for the GavrinSA and FostrelSE with Release 9.5.2 or later.)"},
    {""},
};

// Only the show table has blank entries; the install, test, enable and disable tables are single
// lines without them.
constexpr HelpLine kBbuShowLines[] = {
    {""},
    {"  /cx/bbu show                                             (Corvane series)"},
    {"  /cx/bbu show Attribute [Attribute ...]       where Attribute is:"},
    {"          batinst|bootloader|cap|fw|lasttest|pcb|ready|serial|status"},
    {"          [temp|tempstat]|tempval|volt"},
    {"  /cx/bbu show all                                         (Corvane series)"},
    {""},
};

constexpr HelpLine kBbuInstallLines[] = {
    {"  /cx/bbu installBat                                       (Corvane series)"},
};

// quiet appears on test and disable but not on install or enable.
constexpr HelpLine kBbuTestLines[] = {
    {"  /cx/bbu test [quiet]                                     (Corvane series)"},
};

constexpr HelpLine kBbuEnableLines[] = {
    {"  /cx/bbu enable                                           (Corvane series)"},
};

constexpr HelpLine kBbuDisableLines[] = {
    {"  /cx/bbu disable [quiet]                                  (Corvane series)"},
};

// clang-format on
}  // namespace

// Each span views a whole table and takes its length from the array. A new table needs an extern
// in help_pages.h and a line here.
const HelpBlock kUnitShow{kUnitShowLines};
const HelpBlock kUnitStartRebuild{kUnitStartRebuildLines};
const HelpBlock kUnitStartVerify{kUnitStartVerifyLines};
const HelpBlock kUnitPause{kUnitPauseLines};
const HelpBlock kUnitResume{kUnitResumeLines};
const HelpBlock kUnitStopVerify{kUnitStopVerifyLines};
const HelpBlock kUnitFlush{kUnitFlushLines};
const HelpBlock kUnitDel{kUnitDelLines};
const HelpBlock kUnitSet{kUnitSetLines};
const HelpBlock kUnitRemove{kUnitRemoveLines};
const HelpBlock kUnitMigrate{kUnitMigrateLines};
const HelpBlock kUnitNotes{kUnitNotesLines};
const HelpBlock kPortShowAll{kPortShowAllLines};
const HelpBlock kPortShowDpmstat{kPortShowDpmstatLines};
const HelpBlock kPortRemove{kPortRemoveLines};
const HelpBlock kPortSetAll{kPortSetAllLines};
const HelpBlock kPortSetDpmstat{kPortSetDpmstatLines};
const HelpBlock kPhyShow{kPhyShowLines};
const HelpBlock kPhySet{kPhySetLines};
const HelpBlock kPhyNote{kPhyNoteLines};
const HelpBlock kBbuShow{kBbuShowLines};
const HelpBlock kBbuInstall{kBbuInstallLines};
const HelpBlock kBbuTest{kBbuTestLines};
const HelpBlock kBbuEnable{kBbuEnableLines};
const HelpBlock kBbuDisable{kBbuDisableLines};

}  // namespace help_pages
