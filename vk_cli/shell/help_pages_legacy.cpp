// The pages of the old verb syntax: info, alarms, set, maint, sched and quit.
#include "vk_cli/shell/help_pages.h"

namespace help_pages {

namespace {
// clang-format off
constexpr HelpLine kInfoPageLines[] = {
    {"", kOldStyle},
    {"  This command will show you various pieces of information about controllers", kOldStyle},
    {""},
    {"  info "},
    {"  info c<c> [driver|model|firmware|bios|monitor|serial|pcb|pchip|achip"},
    {"             numports|numunits|numdrives|unitstatus|drivestatus|allunitstatus"},
    {"             ondegrade|spinup|stagger]"},
    {"  info c<c> u<u> [status|rebuildstatus|verifystatus|initializestatus]"},
    {"  info c<c> p<p> [status|model|serial|capacity|smart|firmware]"},
    {"  info c<c> diag"},
    {"  c - the controller id", kOldStyle},
    {"  u - the unit id", kOldStyle},
    {"  p - the port id", kOldStyle},
    {"  - If u is specified, item can be one of the following:", kOldStyle},
    {"    status, rebuildstatus, verifystatus, initializestatus", kOldStyle},
    {"  - If p is specified, item can be one of the following: ", kOldStyle},
    {"    status, model, serial, capacity, smart", kOldStyle},
    {"  - If neither u or p is specified, item can be one of the following", kOldStyle},
    {"    driver, model, firmware, bios, monitor, serial, pcb, pchip, achip,", kOldStyle},
    {"    numports, numunits, numdrives, unitstatus, drivestatus", kOldStyle},
    {"", kOldStyle},
    {""},
};

// In the old style all seven entries print. In the other style the three flagged ones drop out,
// leaving four lines: a blank, 'alarms', 'alarms c<c> [c<c> ...]' and a closing blank. The
// unflagged blank after the flagged description gives the new style its leading blank line.
constexpr HelpLine kAlarmsPageLines[] = {
    {"", kOldStyle},
    {"  This command will display alarms for each controller", kOldStyle},
    {"", kOldStyle},
    {""},
    {"  alarms"},
    {"  alarms c<c> [c<c> ...]"},
    {""},
};

// The flagged explanation rows come after the syntax rows, so outside the old style the page is
// just a blank, the five syntax lines and a blank.
constexpr HelpLine kSetPageLines[] = {
    {"", kOldStyle},
    {"  This command will adjust and display certain settings on the controllers", kOldStyle},
    {"", kOldStyle},
    {""},
    {"  set rebuild c<c> <1..5> "},
    {"  set cache c<c> u<u> on|off"},
    {"  set verify  c<c> <1..5>                (Note: Corvane series)"},
    {"  set autoverify c<c> u<u> on|off        (Note: Corvane series)"},
    {"  set overwriteECC c<c> u<u> on|off      (Note: Corvane series)"},
    {"  c - the controller id", kOldStyle},
    {"  u - the unit id", kOldStyle},
    {"  - If set is called without a sub-command and only a specified", kOldStyle},
    {"    controller, it will display all the settings for that controller.", kOldStyle},
    {"  - The rebuild and verify sub-commands apply to Corvane controllers only while", kOldStyle},
    {"  - The autoverify and overwriteECC sub-commands apply to Corvane controllers only.", kOldStyle},
    {""},
};

// The last entry is the bare 'maint' heading with no blank after it, so the sub-verb blocks print
// directly under it.
constexpr HelpLine kMaintHeaderLines[] = {
    {"", kOldStyle},
    {"  This command will perform certain maintenance functions on the controllers", kOldStyle},
    {"", kOldStyle},
    {""},
    {"maint             "},
};

// None of the sub-verb blocks are flagged, so their syntax lines appear in both styles.
constexpr HelpLine kMaintRescanLines[] = {
    {"  rescan [c<c> ...] [noscan] NOTE: Does not import non-JBOD on Tarsis/Umbrel models."},
};

// Two forms: a unit, which takes noscan, and a port, which does not. The flagged notes in
// kMaintNotesLines say the same.
constexpr HelpLine kMaintRemoveLines[] = {
    {"  remove c<c> u<u> [noscan] "},
    {"  remove c<c> p<p>  "},
};

constexpr HelpLine kMaintDeleteunitLines[] = {
    {"  deleteunit c<c> u<u> [noscan] "},
};

// Kept as one entry, so it prints as one wide line rather than wrapping like the /cx createunit
// table.
constexpr HelpLine kMaintCreateunitLines[] = {
    {"  createunit c<c> r<RaidType> p<p:-p..> [k<stripe>] [noscan] [nocache] [g<3|4|5|6|7|8|9|10|11|12>] [autoverify] [ignoreECC]"},
    {"        RaidType = { raid0, raid1, raid5, raid10, raid50, single, spare } "},
};

// Pause and resume are entries of the same block as the start form, so they always print with it.
constexpr HelpLine kMaintRebuildLines[] = {
    {"  rebuild c<c> u<u> p<p:-p...> [ignoreECC] "},
    {"  rebuild c<c> u<u> pause  (Tarsis/Umbrel only)"},
    {"  rebuild c<c> u<u> resume  (Tarsis/Umbrel only)"},
};

// u is optional here; the notes block covers the case with no unit.
constexpr HelpLine kMaintFlushLines[] = {
    {"  flush c<c> [u<u>] "},
};

constexpr HelpLine kMaintVerifyLines[] = {
    {"  verify c<c> u<u> [stop]"},
};

constexpr HelpLine kMaintMediascanLines[] = {
    {"  mediascan c<c> start|stop (Tarsis/Umbrel only)"},
};

// Same syntax as the shell-level commit page, but with a c<c> argument instead of a path.
constexpr HelpLine kMaintCommitLines[] = {
    {"  commit c<c>             (Windows only) (Also known as shutdown)"},
};

// Every entry but the final blank is flagged, so outside the old style the whole notes block
// reduces to one blank line that ends the maint page.
constexpr HelpLine kMaintNotesLines[] = {
    {"", kOldStyle},
    {"  c - the controller id", kOldStyle},
    {"  u - the unit id", kOldStyle},
    {"  p - the port id, use '-' to specify a range, eg 1:4-7", kOldStyle},
    {"  - For createunit, RAID50 & 'single disk' are not valid for Tarsis/Umbrel series models.", kOldStyle},
    {"  - For createunit, the k argument (stripe) is only valid for the following:", kOldStyle},
    {"    raid0, raid10, raid5, and raid50", kOldStyle},
    {"    raid0, raid10, and raid5", kOldStyle},
    {"    Valid values for the k argument (stripe) are the following (in KB):", kOldStyle},
    {"    64, 128, 256, 512, 1024. *NOTE* RAID5 on Tarsis/Umbrel series models, can only be 64.", kOldStyle},
    {"    Corvane currently only supports 16, 64, 256.", kOldStyle},
    {"    64, 128, 256, 512, 1024.  *NOTE* RAID5 can only be 64.", kOldStyle},
    {"    k64 is default stripe size if not specified.", kOldStyle},
    {"  - If no unit is specified for flush, it will flush the cache on all units", kOldStyle},
    {"  - For remove if p is specified, it will remove a drive from the controller,", kOldStyle},
    {"    if u is specified, it will remove a unit, and all the drives that make up", kOldStyle},
    {"    the unit, from the controller", kOldStyle},
    {"  - The \"noscan\" option for createunit, deleteunit and remove prevents CLI from", kOldStyle},
    {"    notifying the operating system of the unit change.  *NOTE* for remove, if a", kOldStyle},
    {"    port p is specified, \"noscan\" cannot be used.", kOldStyle},
    {"  - For createunit (RAID 50 only), the g option specifies number of disks per group.", kOldStyle},
    {"", kOldStyle},
    {""},
};

// The letter arguments d, h, t, n and s are explained only in the flagged rows, so the other style
// lists the syntax without their ranges. The ranges are printed text, not checks.
constexpr HelpLine kSchedPageLines[] = {
    {"", kOldStyle},
    {"  This command will set the schedule on the controllers", kOldStyle},
    {"", kOldStyle},
    {""},
    {"  sched rebuild c<c> "},
    {"  sched rebuild c<c> add d<d> h<h> t<t> "},
    {"  sched rebuild c<c> remove <n> "},
    {"  sched rebuild c<c> enable|disable"},
    {"  sched verify c<c> "},
    {"  sched verify c<c> add d<d> h<h> t<t> "},
    {"  sched verify c<c> remove <n> "},
    {"  sched verify c<c> enable|disable"},
    {"  sched selftest c<c>"},
    {"  sched selftest c<c> add d<d> h<h> "},
    {"  sched selftest c<c> remove <n> "},
    {"  sched selftest c<c> enable|disable [s<s>]"},
    {"  c - the controller id", kOldStyle},
    {"  d - the day of the schedule (0=Sunday - 6=Saturday)", kOldStyle},
    {"  h - the hour of the schedule (0=12am - 23=11pm)", kOldStyle},
    {"  t - the duration of the schedule (1 - 24)", kOldStyle},
    {"  n - the schedule slot you want to remove (1 - 7)", kOldStyle},
    {"  s - the selftest task you wish to enable or disable (see list below)", kOldStyle},
    {"      0 - Upgrade UDMA mode", kOldStyle},
    {"      1 - Check S.M.A.R.T. threshholds", kOldStyle},
    {"  - If nothing is specified after the controller number, then either the", kOldStyle},
    {"    rebuild, verify or selftest schedule will be displayed", kOldStyle},
    {"", kOldStyle},
    {""},
};

// The synonyms line is unflagged, so it shows in both styles.
constexpr HelpLine kQuitPageLines[] = {
    {"", kOldStyle},
    {"  This command quits the CLI", kOldStyle},
    {"", kOldStyle},
    {""},
    {"  quit"},
    {"    Synonyms: q exit"},
    {""},
};

// clang-format on
}  // namespace

// Each span covers the full table, flagged rows included. Leaving out kOldStyle rows is up to
// whatever prints the block, since the span itself does not filter.
const HelpBlock kInfoPage{kInfoPageLines};
const HelpBlock kAlarmsPage{kAlarmsPageLines};
const HelpBlock kSetPage{kSetPageLines};
const HelpBlock kMaintHeader{kMaintHeaderLines};
const HelpBlock kMaintRescan{kMaintRescanLines};
const HelpBlock kMaintRemove{kMaintRemoveLines};
const HelpBlock kMaintDeleteunit{kMaintDeleteunitLines};
const HelpBlock kMaintCreateunit{kMaintCreateunitLines};
const HelpBlock kMaintRebuild{kMaintRebuildLines};
const HelpBlock kMaintFlush{kMaintFlushLines};
const HelpBlock kMaintVerify{kMaintVerifyLines};
const HelpBlock kMaintMediascan{kMaintMediascanLines};
const HelpBlock kMaintCommit{kMaintCommitLines};
const HelpBlock kMaintNotes{kMaintNotesLines};
const HelpBlock kSchedPage{kSchedPageLines};
const HelpBlock kQuitPage{kQuitPageLines};

}  // namespace help_pages
