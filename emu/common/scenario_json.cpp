#include "emu/common/scenario_json.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace emucommon {

namespace {

// The top-level sections each family reads besides `host` and `devices`.
constexpr const char* kVkSections[] = {"drivers", "controllers"};
constexpr const char* kUboSections[] = {"ubo", "drovan"};

bool space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

size_t skipSpace(const std::string& t, size_t i) {
    while (i < t.size() && space(t[i])) ++i;
    return i;
}

// Past the closing quote of the string that opens at i.
size_t stringEnd(const std::string& t, size_t i) {
    for (++i; i < t.size(); ++i) {
        if (t[i] == '\\')
            ++i;
        else if (t[i] == '"')
            return i + 1;
    }
    return t.size();
}

// Past the value that starts at i: a string, an object or array (counting
// brackets outside strings, so as deep as it is), or a literal.
size_t valueEnd(const std::string& t, size_t i) {
    size_t depth = 0;
    while (i < t.size()) {
        const char c = t[i];
        if (c == '"') {
            i = stringEnd(t, i);
            if (depth == 0) return i;
            continue;
        }
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth == 0) return i;
            if (--depth == 0) return i + 1;
        } else if (depth == 0 && (c == ',' || space(c))) {
            return i;
        }
        ++i;
    }
    return i;
}

// The JSON reader keeps a number only as a 64-bit integer or a double: a
// whole number beyond 64 bits written without fraction or exponent, and one
// beyond the range of a double (which it refuses with no place named).
bool outsized(const std::string& token) {
    if (token.find_first_of(".eE") == std::string::npos) {
        const size_t digits = token.size() - (token[0] == '-' ? 1 : 0);
        if (digits < 19) return false;
        errno = 0;
        if (token[0] == '-')
            (void)std::strtoll(token.c_str(), nullptr, 10);
        else
            (void)std::strtoull(token.c_str(), nullptr, 10);
        return errno == ERANGE;
    }
    return !std::isfinite(std::strtod(token.c_str(), nullptr));
}

}  // namespace

std::vector<std::string> numbersAsWritten(const std::string& text, std::string& parsable) {
    std::vector<std::string> tokens;
    size_t copied = 0;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"') {
            i = stringEnd(text, i);
            continue;
        }
        if (c != '-' && (c < '0' || c > '9')) {
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < text.size() && std::strchr("0123456789+-.eE", text[end]) && text[end] != 0)
            ++end;
        const std::string token = text.substr(i, end - i);
        if (outsized(token)) {
            if (tokens.empty()) parsable.clear();
            parsable.append(text, copied, i - copied);
            parsable += "\"\\u0000#" + std::to_string(tokens.size()) + "\"";
            tokens.push_back(token);
            copied = end;
        }
        i = end;
    }
    if (!tokens.empty()) parsable.append(text, copied, std::string::npos);
    return tokens;
}

bool ownSection(Family family, const std::string& key) {
    if (key == "host" || key == "devices") return true;
    if (family == Family::Vk) {
        for (const char* s : kVkSections)
            if (key == s) return true;
    } else {
        for (const char* s : kUboSections)
            if (key == s) return true;
    }
    return false;
}

std::vector<std::pair<std::string, std::string>> topLevelMembers(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;  // a byte-order mark
    i = skipSpace(text, i);
    if (i >= text.size() || text[i] != '{') return out;
    i = skipSpace(text, i + 1);
    while (i < text.size() && text[i] == '"') {
        const size_t keyEnd = stringEnd(text, i);
        std::string key = Json::parse(text.substr(i, keyEnd - i)).get<std::string>();
        i = skipSpace(text, keyEnd);
        i = skipSpace(text, i + 1);  // past the colon
        const size_t end = valueEnd(text, i);
        out.emplace_back(std::move(key), text.substr(i, end - i));
        i = skipSpace(text, end);
        if (i < text.size() && text[i] == ',') i = skipSpace(text, i + 1);
    }
    return out;
}

}  // namespace emucommon
