// Small readers of command words that the object command handlers share.
#pragma once

#include <istream>
#include <string>

namespace cmdwords {

// The text after the first "=" of a word, or the whole word without one.
inline std::string valueOf(const std::string& word) {
    size_t eq = word.find('=');
    return eq == std::string::npos ? word : word.substr(eq + 1);
}

// Nothing but blanks left: the command has no further word.
inline bool atEnd(std::istream& args) {
    args >> std::ws;
    return args.eof();
}

inline bool contains(const std::string& word, const char* text) {
    return word.find(text) != std::string::npos;
}

inline bool isHelp(const std::string& word) {
    return word == "help" || word == "?";
}

}  // namespace cmdwords
