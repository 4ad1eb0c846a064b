/*
 * Maps a parameter's type name to its ParamType by whole-word, case-insensitive lookup in a fixed
 * table, where several names share one type. It also defines the delimiter sets that end a value
 * or a word, and ASCII case folding. The parameter parsers use all of these.
 */
#include "ubocli/cli/param_types.h"

#include <cstring>

namespace ubo {
namespace {

struct TypeName {
    const char* name;
    ParamType type;
};

// Names are compared in full, and the table is searched in order.
constexpr TypeName kTypeNames[] = {
    {"boolean", kParamBool},
    {"integer", kParamInt},
    {"speed", kParamInt},
    {"device_id", kParamInt},
    {"seconds", kParamInt},
    {"degree", kParamInt},
    {"string", kParamString},
    {"scsi_device", kParamScsiDevice},
    {"free_space", kParamFreeSpace},
    {"container", kParamContainer},
    {"enclosure", kParamEnclosure},
    {"fan", kParamComponent},
    {"powersupply", kParamComponent},
    {"slot", kParamComponent},
    {"sensor", kParamComponent},
    {"door", kParamComponent},
};

}  // namespace

bool IsValueDelimiter(char c) {
    return c == '\0' || std::strchr(" \t\n\r\"'?),:=-+*/", c) != nullptr;
}

bool IsTextDelimiter(char c) {
    return c != ':' && c != '-' && IsValueDelimiter(c);
}

char FoldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool ParseParamType(const char* text, int& pos, ParamType& type) {
    int end = pos;
    while (!IsValueDelimiter(text[end])) ++end;
    // The length must match exactly, so "int" does not match "integer". For "Speed,", length is 5,
    // "speed" matches after folding, and `pos` moves 5.
    const int length = end - pos;
    for (const TypeName& t : kTypeNames) {
        if (static_cast<int>(std::strlen(t.name)) != length) continue;
        int i = 0;
        while (i < length && FoldCase(text[pos + i]) == t.name[i]) ++i;
        if (i == length) {
            type = t.type;
            pos = end;
            return true;
        }
    }
    // `pos` is left where it was.
    type = kParamNone;
    return false;
}

}  // namespace ubo
