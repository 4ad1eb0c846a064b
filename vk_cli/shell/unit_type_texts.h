// The texts of the library's unit type codes, one row per code: the legacy
// shell's column and the action log's column differ in case and in what they
// call the two disk kinds.
#pragma once

#include <cstdint>

namespace shell_text {

struct UnitTypeRow {
    uint8_t type;        // library unit type code
    const char* legacy;  // the legacy shell's text
    const char* log;     // the action log's text
    bool striped;        // the unit has a stripe size
};

// The row of a type code; nullptr for a code without a row ("UNKNOWN").
const UnitTypeRow* unitTypeRow(long type);

}  // namespace shell_text
