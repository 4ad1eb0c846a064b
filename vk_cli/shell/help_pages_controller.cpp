// The blocks of the controller (/cx) help.
#include "vk_cli/shell/help_pages.h"

namespace help_pages {

namespace {
// clang-format off
// Attribute lines, then diag, alarms, rebuild, verify, selftest, phy and dpmstat.
constexpr HelpLine kControllerShowLines[] = {
    {""},
    {"  /cx show "},
    {"  /cx show Attribute [Attribute ...]           where Attribute is:"},
    {"           allunitstatus|autocarve(CorvikSX/SE/SA)|bios|firmware|driver|"},
    {"           autorebuild(CorvikSX/SE only)|carvesize(CorvikSX/SE/SA)|drivestatus|"},
    {"           exportjbod|ctlbus(CorvikSX/SE/SA)|memory|model|serial|monitor|"},
    {"           pcb|achip|pchip|numdrives|numports|numunits|unitstatus|"},
    {"           ondegrade(DelmireS only)|spinup|stagger"},
    {"  /cx show all          where all means Attributes and configurations."},
    {"  /cx show diag              "},
    {"  /cx show alarms [reverse]  "},
    {"  /cx show events [reverse]  "},
    {"  /cx show AENs [reverse]  "},
    {"  /cx show rebuild                                          (Corvane series)"},
    {"  /cx show rebuildrate                                                   "},
    {"  /cx show rebuildmode                                      (see note 3)"},
    {"  /cx show verify                                           (Corvane series)"},
    {"  /cx show verifyrate                                                    "},
    {"  /cx show verifymode                                       (see note 3)"},
    {"  /cx show selftest                                         (Corvane series)"},
    {"  /cx show phy                                              (see note 4)"},
    {"  /cx show dpmstat [type=<inst|ra|ext>]"},
    {"           (CorvikSX/SE/SA for type=inst and type=ra; CorvikSE/SA for type=ext)"},
    {""},
};

// Starts straight with syntax and closes with a blank entry. The RaidType list runs over two
// entries, the second indented to continue the brace list.
constexpr HelpLine kControllerAddLines[] = {
    {"  /cx add type=<RaidType> disk=<p:p|p-p|p:p-p> (where p = port or drive number)"},
    {"       [stripe=<size>] [nocache|nowrcache] [nordcache|rdcachebasic] (see note)"},
    {"       [group=<3|4|5|6|7|8|9|10|11|12|13|14|15|16>] (group=13-16 GavrinSA only)"},
    {"       [name=string (Corvane series)] [ignoreECC] [autoverify|noautoverify]"},
    {"       [v0=n|vol=a:b:c:d]  (n,a,b,c,d = size of volume in GB)  (Corvane series)"},
    {"       [noqpolicy] [noscan] [pellum=<protect|balance|perform>] (CorvikSX/SE/SA)"},
    {"       [tavrel=<all|rebuild|disable>]  (CorvikSE/SA only)"},
    {"       RaidType = { raid0, raid1, raid5, raid10, raid50, single,"},
    {"                                          spare, raid6 (FostrelSE and GavrinSA) }"},
    {"  /cx add rebuild=ddd:hh:duration                           (Corvane series)"},
    {"  /cx add verify=ddd:hh:duration                            (Corvane series)"},
    {"  /cx add selftest=ddd:hh                                   (Corvane series)"},
    {""},
};

// One line per schedule kind, matching the three schedule forms of the add table, then a closing
// blank entry.
constexpr HelpLine kControllerDelLines[] = {
    {"  /cx del rebuild=slot_id                                   (Corvane series)"},
    {"  /cx del verify=slot_id                                    (Corvane series)"},
    {"  /cx del selftest=slot_id                                  (Corvane series)"},
    {""},
};

// The qualifiers on the right are aligned with spaces inside each literal, so changing the syntax
// part of a row means re-padding it to keep the column. Ranges such as <1..5> and [1024..32768]
// are only text here; nothing in these tables checks a value.
constexpr HelpLine kControllerSetLines[] = {
    {"  /cx set ondegrade=cacheoff|follow                         (DelmireS only)"},
    {"  /cx set spinup=nn                                         (Corvane series)"},
    {"  /cx set stagger=nn                                        (Corvane series)"},
    {"  /cx set autocarve=on|off                                  (CorvikSX/SE/SA)"},
    {"  /cx set carvesize=[1024..32768]                           (CorvikSX/SE/SA)"},
    {"  /cx set rebuild=enable|disable|<1..5>  (enable|disable for Corvane series)"},
    {"  /cx set rebuildrate=<1..5>"},
    {"  /cx set rebuildmode=<adaptive|lowlatency>                 (see note 3)"},
    {"  /cx set verify=enable|disable|<1..5>   (enable|disable for Corvane series)"},
    {"  /cx set verify=advanced|basic|<1..5>                      (CorvikSE/SA only)"},
    {"  /cx set verifyrate=<1..5>"},
    {"  /cx set verifymode=<adaptive|lowlatency>                  (see note 3)"},
    {"  /cx set selftest=enable|disable [task=UDMA|SMART]         (Corvane series)"},
    {"  /cx set autorebuild=on|off                                (CorvikSX/SE/SA)"},
    {"  /cx set autodetect=on|off disk=<p:-p>|all                 (Corvane series)"},
    {"  /cx set dpmstat=on|off                                    (CorvikSX/SE/SX)"},
    {"  /cx set verify=basic [pref=ddd:hh]   where hh= {00..23} and"},
    {"                      ddd = {mon|tue|wed|thu|fri|sat|sun}   (CorvikSE/SX only)"},
    {""},
};

// From here most tables are a single line with no blank entry, so several printed in a row appear
// as adjacent lines. Only the rescan, createunit and notes tables end with a blank entry.
constexpr HelpLine kControllerUpdateLines[] = {
    {"  /cx update fw=filename_with_path [force]                  (Corvane series)"},
};

constexpr HelpLine kControllerFlushLines[] = {
    {"  /cx flush "},
};

constexpr HelpLine kControllerCommitLines[] = {
    {"  /cx commit                    (Windows only) (Also known as shutdown)"},
};

// Start and stop of mediascan sit in separate blocks, so each verb's help can show just its own
// line.
constexpr HelpLine kControllerStartLines[] = {
    {"  /cx start mediascan                                  (Tarsis/Umbrel only)"},
};

constexpr HelpLine kControllerStopLines[] = {
    {"  /cx stop mediascan                                   (Tarsis/Umbrel only)"},
};

// The note is part of the same literal as the syntax, so it prints on the same line; a blank entry
// follows it.
constexpr HelpLine kControllerRescanLines[] = {
    {"  /cx rescan [noscan] NOTE: Does not import non-JBOD on Tarsis/Umbrel models."},
    {""},
};

// Two forms: a unit, which takes noscan, and a port, which does not.
constexpr HelpLine kControllerRemoveLines[] = {
    {"  /cx remove u<u> [noscan] "},
    {"  /cx remove p<p>  "},
};

constexpr HelpLine kControllerDeleteunitLines[] = {
    {"  /cx deleteunit u<u> [noscan] "},
};

// Uses the letter-prefixed argument style (r, p, k, g) rather than the key=value style of
// kControllerAddLines; the second and third entries continue the first.
constexpr HelpLine kControllerCreateunitLines[] = {
    {"  /cx createunit r<RaidType> p<p:-p..> [k<stripe>] [noscan] [nocache] "},
    {"                             [g<3|4|5|6|7|8>] [autoverify] [ignoreECC]"},
    {"       RaidType = { raid0, raid1, raid5, raid10, raid50, single, spare } "},
    {""},
};

// The numbered notes are the targets of the '(see note 3)' and '(see note 4)' markers in the show
// and set tables and of '(see note)' in the add table, so renumbering a note means editing those
// literals too.
constexpr HelpLine kControllerNotesLines[] = {
    {"  Note:"},
    {"  (1) 'nowrcache' and 'nocache' disable the write cache and they behave"},
    {"      identically."},
    {"  (2) 'nordcache' is an override to the read cache default; use to"},
    {"      disable the read cache.  For Read Cache Basic use rdcachebasic."},
    {"      Read Cache is supported in the FostrelSE or newer controllers with "},
    {"      Release 9.5.2 or later."},
    {"  (3) 'rebuildmode' and 'verifymode' are supported in the FostrelSE or newer"},
    {"      controllers with Release 9.5.2 or later."},
    {"  (4) '/cx show phy' is supported in the FostrelSE or newer controllers"},
    {"      with Release 9.5.2 or later."},
    {""},
};

// clang-format on
}  // namespace

// Each span takes its length from the array's extent, so adding or removing a row needs no change
// here. The header's extern declarations, visible through the include above, give these const
// objects external linkage; without them a namespace-scope const would stay internal to this file
// and other files could not link to it. The initializers are constant expressions over arrays with
// static storage, so every span is set during constant initialization, before any dynamic
// initializer in another file runs.
const HelpBlock kControllerShow{kControllerShowLines};
const HelpBlock kControllerAdd{kControllerAddLines};
const HelpBlock kControllerDel{kControllerDelLines};
const HelpBlock kControllerSet{kControllerSetLines};
const HelpBlock kControllerUpdate{kControllerUpdateLines};
const HelpBlock kControllerFlush{kControllerFlushLines};
const HelpBlock kControllerCommit{kControllerCommitLines};
const HelpBlock kControllerStart{kControllerStartLines};
const HelpBlock kControllerStop{kControllerStopLines};
const HelpBlock kControllerRescan{kControllerRescanLines};
const HelpBlock kControllerRemove{kControllerRemoveLines};
const HelpBlock kControllerDeleteunit{kControllerDeleteunitLines};
const HelpBlock kControllerCreateunit{kControllerCreateunitLines};
const HelpBlock kControllerNotes{kControllerNotesLines};

}  // namespace help_pages
