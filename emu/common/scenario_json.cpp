#include "emu/common/scenario_json.h"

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

}  // namespace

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
