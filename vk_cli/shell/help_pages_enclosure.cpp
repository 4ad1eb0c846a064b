// The enclosure and enclosure-element help blocks, in both path forms.
#include "vk_cli/shell/help_pages.h"

namespace help_pages {

namespace {
// clang-format off
constexpr HelpLine kTopLevelEnclosureShowLines[] = {
    {""},
    {"  /ex show                                      (CorvikSX/SE only)    "},
    {"  /ex show Attribute [Attribute]               where Attribute is:"},
    {"           controllers|protocol|fans|slots|temp"},
    {"  /ex show all       where all means Attributes and configurations."},
    {""},
};

// Unlike its /ex partner, this table adds a note sending the user to element-level help, since
// identify is an element command. Its attribute list also has two more entries, pwrs and alms.
constexpr HelpLine kEnclosureShowLines[] = {
    {""},
    {"  /cx/ex show                                      (GavrinSA only)  "},
    {"  /cx/ex show Attribute [Attribute]               where Attribute is:"},
    {"              controllers|protocol|fans|slots|temp|pwrs|alms"},
    {"  /cx/ex show all       where all means Attributes and configurations."},
    {""},
    {"  Note:"},
    {"  Identify commands apply to enclosure elements, not enclosures."},
    {"  For help on enclosure element identify, use 'help /cx/ex/elementx',"},
    {"  where element={fan, slot, temp, pwrs...}"},
    {""},
};

// Slot, fan and temperature tables come as a TopLevel /ex form and a /cx/ex form. Both share the
// layout of a blank entry, the syntax lines and a closing blank entry.
constexpr HelpLine kTopLevelSlotShowLines[] = {
    {""},
    {"  /ex/slotx show                                           "},
    {"  /ex/slotx show identify                         (CorvikSX/SE only)"},
    {""},
};

constexpr HelpLine kSlotShowLines[] = {
    {""},
    {"  /cx/ex/slotx show                                           "},
    {"  /cx/ex/slotx show identify                       (GavrinSA only)"},
    {""},
};

// The /ex and /cx/ex slot set tables differ only in their path prefix and padding.
constexpr HelpLine kTopLevelSlotSetLines[] = {
    {""},
    {"  /ex/slotx set identify=on|off                (CorvikSX/SE/SX only)"},
    {""},
};

constexpr HelpLine kSlotSetLines[] = {
    {""},
    {"  /cx/ex/slotx set identify=on|off            (CorvikSX/SE/SX only)"},
    {""},
};

constexpr HelpLine kFanShowLines[] = {
    {""},
    {"  /cx/ex/fanx show"},
    {"  /cx/ex/fanx show identify"},
    {""},
};

// Speed is listed as 0 to 7 and the note names the two ends; the values are text only.
constexpr HelpLine kFanSetLines[] = {
    {""},
    {"  /cx/ex/fanx set identify=<on|off>"},
    {"  /cx/ex/fanx set speed=<0|1|2|3|4|5|6|7>"},
    {""},
    {"  Note: Fan speed 0 = off; Fan speed 7 = highest."},
    {""},
};

// The /ex fan table has only the plain show line, while the /cx/ex one also lists show identify.
constexpr HelpLine kTopLevelFanShowLines[] = {
    {""},
    {"  /ex/fanx show"},
    {""},
};

constexpr HelpLine kTempSensorShowLines[] = {
    {""},
    {"  /cx/ex/tempx show"},
    {"  /cx/ex/tempx show identify"},
    {""},
};

// Lists identify with no =on|off value, unlike the fan and power supply set tables.
constexpr HelpLine kTempSensorSetLines[] = {
    {""},
    {"  /cx/ex/tempx set identify"},
    {""},
};

constexpr HelpLine kTopLevelTempSensorShowLines[] = {
    {""},
    {"  /ex/tempx show"},
    {""},
};

constexpr HelpLine kPowerSupplyShowLines[] = {
    {""},
    {"  /cx/ex/pwsx show"},
    {"  /cx/ex/pwsx show identify"},
    {""},
};

constexpr HelpLine kPowerSupplySetLines[] = {
    {""},
    {"  /cx/ex/pwsx set identify=<on|off>"},
    {""},
};

// Holds the lines of both kAlarmShowLines and kAlarmSetLines for each path form, so a change to
// either of those tables needs a matching change here. Two empty entries in a row leave a double
// gap between the two forms.
constexpr HelpLine kAlarmAllLines[] = {
    {""},
    {"For FostrelSE w/ CCU or SAF-TE support:"},
    {"  /ex/almx show"},
    {"  /ex/almx set alarm=<mute|unmute|off>"},
    {""},
    {""},
    {"For GavrinSA and FostrelSE with SES support:"},
    {"  /cx/ex/almx show"},
    {"  /cx/ex/almx set alarm=<mute|unmute|off>"},
    {""},
};

// Has no closing blank entry, unlike kAlarmSetLines, so the next printed line follows straight
// after the last path.
constexpr HelpLine kAlarmShowLines[] = {
    {""},
    {"For FostrelSE w/ CCU or SAF-TE support:"},
    {"  /ex/almx show"},
    {""},
    {""},
    {"For GavrinSA and FostrelSE with SES support:"},
    {"  /cx/ex/almx show"},
};

constexpr HelpLine kAlarmSetLines[] = {
    {""},
    {"For FostrelSE w/ CCU or SAF-TE support:"},
    {"  /ex/almx set alarm=<mute|unmute|off>"},
    {""},
    {""},
    {"For GavrinSA and FostrelSE with SES support:"},
    {"  /cx/ex/almx set alarm=<mute|unmute|off>"},
    {""},
};

// clang-format on
}  // namespace

// Each span views one table above and takes its length from the array, as in the other help files.
const HelpBlock kTopLevelEnclosureShow{kTopLevelEnclosureShowLines};
const HelpBlock kEnclosureShow{kEnclosureShowLines};
const HelpBlock kTopLevelSlotShow{kTopLevelSlotShowLines};
const HelpBlock kSlotShow{kSlotShowLines};
const HelpBlock kTopLevelSlotSet{kTopLevelSlotSetLines};
const HelpBlock kSlotSet{kSlotSetLines};
const HelpBlock kFanShow{kFanShowLines};
const HelpBlock kFanSet{kFanSetLines};
const HelpBlock kTopLevelFanShow{kTopLevelFanShowLines};
const HelpBlock kTempSensorShow{kTempSensorShowLines};
const HelpBlock kTempSensorSet{kTempSensorSetLines};
const HelpBlock kTopLevelTempSensorShow{kTopLevelTempSensorShowLines};
const HelpBlock kPowerSupplyShow{kPowerSupplyShowLines};
const HelpBlock kPowerSupplySet{kPowerSupplySetLines};
const HelpBlock kAlarmAll{kAlarmAllLines};
const HelpBlock kAlarmShow{kAlarmShowLines};
const HelpBlock kAlarmSet{kAlarmSetLines};

}  // namespace help_pages
