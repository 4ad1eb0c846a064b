// The value types of command parameters and switches: their type names, the
// delimiter sets that end a value or a word, and case folding.
#pragma once

#include <cstdint>

#include "ubocli/cli/cli_string.h"

namespace ubo {

enum ParamType : uint32_t {
    kParamBool = 0,        // boolean
    kParamInt = 1,         // integer, speed, device_id, seconds, degree
    kParamString = 2,      // string
    kParamScsiDevice = 3,  // scsi_device
    kParamFreeSpace = 4,   // free_space
    kParamContainer = 5,   // container
    kParamEnclosure = 6,   // enclosure
    kParamComponent = 7,   // fan, powersupply, slot, sensor, door
    kParamNone = 8,        // any other name: an empty value
};

// Blank, tab, line feed, carriage return, end of text, the two quotes and
// ? ) , : = - + * /.
bool IsValueDelimiter(char c);
// The value delimiters without ":" and "-" (they may occur inside a word).
bool IsTextDelimiter(char c);
// A to Z to lower case; nothing else changes.
char FoldCase(char c);

// Reads a type name as a whole word (up to the next value delimiter, any
// case) at `pos` of `text`: true with its type and `pos` after the name;
// false with kParamNone and `pos` unchanged for any other name.
bool ParseParamType(const char* text, int& pos, ParamType& type);

}  // namespace ubo
