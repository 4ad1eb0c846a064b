// The help texts as data: every block is a table of output lines, printed
// one line each. Lines flagged kOldStyle appear only in the old output style.
#pragma once

#include <span>

namespace help_pages {

// One printed line of a help table. Tables build it by aggregate initialization, so an entry
// written {"text"} leaves oldStyleOnly at false and the line shows in every style, while {"text",
// kOldStyle} sets the flag.
struct HelpLine {
    // Points at a string literal in one of the tables, so it stays valid for the whole program;
    // its spaces, trailing ones included, are part of the text.
    const char* text;
    bool oldStyleOnly = false;
};

// Named form of true, passed as the second initializer of a HelpLine so that a table row reads as
// a flag instead of a bare boolean.
constexpr bool kOldStyle = true;

using HelpBlock = std::span<const HelpLine>;

// General page and top-level commands.
extern const HelpBlock kGeneralHead;
// Kept as its own one-line block, apart from kGeneralHead and kGeneralBody, so the general page
// can be printed with it or without it.
extern const HelpBlock kGeneralFocusLine;
extern const HelpBlock kGeneralBody;
extern const HelpBlock kShellShow;
extern const HelpBlock kShellFlush;
extern const HelpBlock kShellCommit;
extern const HelpBlock kShellUpdate;
extern const HelpBlock kShellRescan;
extern const HelpBlock kShellFocus;

// Old verb syntax.
extern const HelpBlock kInfoPage;
extern const HelpBlock kAlarmsPage;
extern const HelpBlock kSetPage;
// The maint page is split into a header, one block per sub-verb and a notes block. The sub-verb
// blocks hold only syntax lines with no blank entries, so printed one after another they form a
// single listing under the header.
extern const HelpBlock kMaintHeader;
extern const HelpBlock kMaintRescan;
extern const HelpBlock kMaintRemove;
extern const HelpBlock kMaintDeleteunit;
extern const HelpBlock kMaintCreateunit;
extern const HelpBlock kMaintRebuild;
extern const HelpBlock kMaintFlush;
extern const HelpBlock kMaintVerify;
extern const HelpBlock kMaintMediascan;
extern const HelpBlock kMaintCommit;
extern const HelpBlock kMaintNotes;
extern const HelpBlock kSchedPage;
extern const HelpBlock kQuitPage;

// Controller /cx.
extern const HelpBlock kControllerShow;
extern const HelpBlock kControllerAdd;
extern const HelpBlock kControllerDel;
extern const HelpBlock kControllerSet;
extern const HelpBlock kControllerUpdate;
extern const HelpBlock kControllerFlush;
extern const HelpBlock kControllerCommit;
extern const HelpBlock kControllerStart;
extern const HelpBlock kControllerStop;
extern const HelpBlock kControllerRescan;
extern const HelpBlock kControllerRemove;
extern const HelpBlock kControllerDeleteunit;
extern const HelpBlock kControllerCreateunit;
extern const HelpBlock kControllerNotes;

// Unit, port, phy and battery.
extern const HelpBlock kUnitShow;
extern const HelpBlock kUnitStartRebuild;
extern const HelpBlock kUnitStartVerify;
extern const HelpBlock kUnitPause;
extern const HelpBlock kUnitResume;
extern const HelpBlock kUnitStopVerify;
extern const HelpBlock kUnitFlush;
extern const HelpBlock kUnitDel;
extern const HelpBlock kUnitSet;
extern const HelpBlock kUnitRemove;
extern const HelpBlock kUnitMigrate;
extern const HelpBlock kUnitNotes;
extern const HelpBlock kPortShowAll;
extern const HelpBlock kPortShowDpmstat;
extern const HelpBlock kPortRemove;
extern const HelpBlock kPortSetAll;
extern const HelpBlock kPortSetDpmstat;
extern const HelpBlock kPhyShow;
extern const HelpBlock kPhySet;
extern const HelpBlock kPhyNote;
extern const HelpBlock kBbuShow;
extern const HelpBlock kBbuInstall;
extern const HelpBlock kBbuTest;
extern const HelpBlock kBbuEnable;
extern const HelpBlock kBbuDisable;

// Enclosures and their elements.
extern const HelpBlock kTopLevelEnclosureShow;
// Each TopLevel block holds the /ex form of a path. Its partner without that prefix holds the
// /cx/ex form.
extern const HelpBlock kEnclosureShow;
extern const HelpBlock kTopLevelSlotShow;
extern const HelpBlock kSlotShow;
extern const HelpBlock kTopLevelSlotSet;
extern const HelpBlock kSlotSet;
extern const HelpBlock kFanShow;
extern const HelpBlock kFanSet;
extern const HelpBlock kTopLevelFanShow;
extern const HelpBlock kTempSensorShow;
extern const HelpBlock kTempSensorSet;
extern const HelpBlock kTopLevelTempSensorShow;
extern const HelpBlock kPowerSupplyShow;
extern const HelpBlock kPowerSupplySet;
// kAlarmAll carries both the show lines and the set lines, which kAlarmShow and kAlarmSet also
// hold separately.
extern const HelpBlock kAlarmAll;
extern const HelpBlock kAlarmShow;
extern const HelpBlock kAlarmSet;

}  // namespace help_pages
