// Word matching, switches and parameters of one command line.

#include <cstring>

#include "ubocli/cli/engine.h"
#include "ubocli/cli/interpreter.h"

namespace ubo {
namespace {

// Format fills %s with the type name of the spec item or switch, e.g. "Bad parameter, expecting to
// find integer".
constexpr const char* kBadParameter = "Bad parameter, expecting to find %s";

// Compares the keyword with the line from `pos` through FoldCase up to the
// keyword's end or a word end; answers the characters compared equal, or
// -1 on a difference.
int CompareWord(const char* s, int pos, const char* keyword) {
    int n = 0;
    // Stops at the keyword's end even when the line word goes on: against "list", "listx" gives 4,
    // "lis" gives 3 and "lit" gives -1.
    while (keyword[n] != '\0' && !IsValueDelimiter(s[pos + n])) {
        if (FoldCase(s[pos + n]) != FoldCase(keyword[n])) return -1;
        ++n;
    }
    return n;
}

void SkipBlanks(const CCliString& line, int& pos) {
    line.SkipBlanks(pos);
}

// A "?" counts even when it is glued to the next word, while "help" must be a whole word. `pos` is
// taken by value, so it never moves.
bool AtHelpRequest(const CCliString& line, int pos) {
    return line.CStr()[pos] == '?' || MatchKeyword(line, "help", pos);
}

void ShowBadParameter(CTreskCmdCLI& cli, const CCliString& line, int pos, const char* type) {
    CCliString message;
    message.Format(kBadParameter, type);
    cli.ShowParseError(message.CStr(), line.CStr(), pos);
}

// The type name of a spec item or switch row as text, for the message.
CCliString TypeNameAt(const char* text, int start) {
    // Ends at a blank, tab, CR, LF or the text's end: spec "!integer !integer" from 1 gives
    // "integer".
    int end = start;
    while (text[end] != '\0' && !std::strchr(" \t\r\n", text[end])) ++end;
    CCliString name;
    name.AssignRange(text, start, end);
    return name;
}

}  // namespace

bool MatchKeyword(const CCliString& line, const char* keyword, int& pos) {
    const char* s = line.CStr();
    const int n = CompareWord(s, pos, keyword);
    // All three must hold: no difference, the keyword used up, and a word end on the line. So
    // "help" matches "HELP" but not "helper" or "hel".
    if (n < 0 || keyword[n] != '\0' || !IsValueDelimiter(s[pos + n])) return false;
    pos += n;
    return true;
}

bool MatchKeywordPrefix(const CCliString& line, const char* keyword, int& pos) {
    const int n = CompareWord(line.CStr(), pos, keyword);
    // One equal character is enough. A longer line word passes too, with its remaining characters
    // left at `pos`.
    if (n < 1) return false;
    pos += n;
    return true;
}

int MatchCommand(CTreskCmdCLI& cli, const CommandList*& list, const CCliString& line, int& pos,
                 CCliString& canonical, int& row) {
    // A help request is tested before any row and lists the rows, prefixed by the canonical words
    // so far.
    if (AtHelpRequest(line, pos)) {
        PrintHelpList(cli, *list, canonical.CStr(), 0, false);
        return kMatchHelp;
    }
    const int start = pos;
    int chosen = -1, prefixRow = -1, prefixEnd = start;
    int code = kMatchNone;
    // Rows are scanned in table order; a whole match ends the scan at once, even after an earlier
    // row matched by prefix.
    for (uint32_t i = 0; i < list->count; ++i) {
        const CommandRow& r = list->rows[i];
        if (!IsCommandAvailable(r.mask, cli.GetFlags())) continue;
        int p = start;
        if (MatchKeyword(line, r.name, p)) {
            chosen = static_cast<int>(i);
            pos = p;
            code = kMatchWhole;
            break;
        }
        p = start;
        if (MatchKeywordPrefix(line, r.name, p)) {
            // A second prefix match makes the word ambiguous: "d" in the clutest rows hits
            // dsstartevent and then dsfinishevent. `list` and `row` stay as they were.
            if (prefixRow >= 0) {
                pos = prefixEnd;  // where the first prefix match ended
                return kMatchAmbiguous;
            }
            prefixRow = static_cast<int>(i);
            prefixEnd = p;
        }
    }
    // A lone prefix stands for its row, e.g. "dss" for dsstartevent, with `pos` after the three
    // matched characters.
    if (code == kMatchNone) {
        if (prefixRow < 0) return kMatchNone;
        chosen = prefixRow;
        pos = prefixEnd;
        code = kMatchPrefix;
    }
    const CommandRow& r = list->rows[chosen];
    if (r.subList != nullptr) {
        list = r.subList;
        row = -1;
    } else {
        row = chosen;
    }
    // The full row name goes to the canonical text whatever prefix was typed: "clit l" yields
    // "clitest list ".
    canonical.Append(r.name);
    canonical.Append(" ");
    return code;
}

bool ParseSwitches(CTreskCmdCLI& cli, const SwitchList& switches, const CCliString& line, int& pos,
                   CCliString& canonical, CParamList& params) {
    const char* s = line.CStr();
    // Switches are read until the next word does not start with '/', so they must come before the
    // positional parameters.
    for (;;) {
        SkipBlanks(line, pos);
        if (s[pos] != '/') return true;
        ++pos;
        const int nameStart = pos;
        const SwitchRow* chosen = nullptr;
        const SwitchRow* candidate = nullptr;
        int candidateEnd = nameStart;
        for (uint32_t i = 0; i < switches.count; ++i) {
            const SwitchRow& r = switches.rows[i];
            if (!IsCommandAvailable(r.mask, cli.GetFlags())) continue;
            int p = nameStart;
            // `r.name + 1` passes over the row's leading slash, which `pos` is already past.
            if (MatchKeyword(line, r.name + 1, p)) {
                chosen = &r;
                pos = p;
                break;
            }
            p = nameStart;
            if (MatchKeywordPrefix(line, r.name + 1, p)) {
                // Unlike MatchCommand, an ambiguous switch prints its error here, pointing at the
                // name: "/vo" among /volume, /vofv and /vofm.
                if (candidate != nullptr) {
                    cli.ShowParseError("Ambiguous switch", s, nameStart);
                    return false;
                }
                candidate = &r;
                candidateEnd = p;
            }
        }
        if (chosen == nullptr) {
            if (candidate == nullptr) {
                cli.ShowParseError("Unrecognized switch", s, nameStart);
                return false;
            }
            chosen = candidate;
            pos = candidateEnd;
        }
        int t = 0;
        ParamType type = kParamNone;
        ParseParamType(chosen->typeName, t, type);
        // A repeated bare boolean is pointed at where its value would stand.
        int valueAt = pos;
        SkipBlanks(line, pos);
        CCliString text;
        bool ok = false;
        // Blanks may stand around "=", so "/label = x" reads like "/label=x".
        if (s[pos] == '=') {
            ++pos;
            SkipBlanks(line, pos);
            valueAt = pos;
            ok = params.ParseSwitch(line, pos, type, chosen->name, &text);
        } else if (type == kParamBool) {
            // A boolean switch alone reads as true.
            int p = 0;
            // The literal "true" goes through the same parser, so the canonical text is the
            // parser's own.
            ok = params.ParseSwitch(CCliString("true"), p, type, chosen->name, &text);
        } else {
            // A non-boolean switch with no "=" fails here, e.g. "/offset 4".
            cli.ShowParseError("Expecting \"=\" after switch\n", s, pos);
            return false;
        }
        if (!ok) {
            ShowBadParameter(cli, line, valueAt, chosen->typeName);
            return false;
        }
        // The canonical text gets the full switch name, so "/str" is echoed as "/stripe=" with its
        // value text and a blank.
        canonical.Append(chosen->name);
        canonical.Append("=");
        canonical.Append(text.CStr());
        canonical.Append(" ");
    }
}

// Each row is handed to AddDefaultSwitch, whether or not the line gave it and whatever its mask.
void AddDefaultSwitches(const SwitchList& switches, CParamList& params) {
    for (uint32_t i = 0; i < switches.count; ++i) {
        int t = 0;
        ParamType type = kParamNone;
        ParseParamType(switches.rows[i].typeName, t, type);
        params.AddDefaultSwitch(type, switches.rows[i].name);
    }
}

bool ParseCommandParameters(CTreskCmdCLI& cli, const CommandList& list, int row,
                            const CCliString& line, int& pos, CCliString& canonical,
                            CParamList& params) {
    const CommandRow& r = list.rows[row];
    // Switches are read first and then their defaults are added; only after that come the
    // positional items of the spec.
    if (r.switches != nullptr) {
        if (!ParseSwitches(cli, *r.switches, line, pos, canonical, params)) return false;
        AddDefaultSwitches(*r.switches, params);
    }
    const char* spec = r.paramSpec != nullptr ? r.paramSpec : "";
    const char* s = line.CStr();
    int item = 0;
    for (;;) {
        SkipBlanks(line, pos);
        // A help request at any parameter position prints the command's format with the words read
        // so far and ends the line.
        if (AtHelpRequest(line, pos)) {
            PrintCommandFormat(cli, list, canonical.CStr(), row);
            return false;
        }
        while (spec[item] == ' ' || spec[item] == '\t') ++item;
        // Once the spec is used up, this returns true without looking at the line; any words left
        // over are for the caller to report.
        if (spec[item] == '\0') return true;
        const char kind = spec[item];
        int t = item + 1;
        ParamType type = kParamNone;
        // ParseParamType moves `t` past the type name, to where the next item starts.
        if ((kind != '!' && kind != '?' && kind != '~') || !ParseParamType(spec, t, type))
            return false;  // a table fault: no message
        // Tested after SkipBlanks, so trailing blanks count as the end.
        const bool atEnd = s[pos] == '\0';
        // An optional item at the line's end gets a default and the spec goes on: "all" given five
        // values defaults its container.
        if (kind == '?' && atEnd) {
            params.AddDefaultParam(type);
            item = t;
            continue;
        }
        // A repeated item ends the parameters when the line ends, so it may take no value at all.
        if (kind == '~' && atEnd) return true;
        CCliString text;
        if (!params.ParseParam(line, pos, type, &text)) {
            // The message names the type written in the spec, e.g. "free_space", and points at
            // `pos` as ParseParam left it.
            ShowBadParameter(cli, line, pos, TypeNameAt(spec, item + 1).CStr());
            return false;
        }
        canonical.Append(text.CStr());
        canonical.Append(" ");
        // With create's "!free_space ~free_space", the second item is taken for every further
        // value until the line ends.
        if (kind != '~') item = t;  // a repeated item is taken again
    }
}

int RunCommand(CTreskCmdCLI& cli, const CommandList& list, int row, CParamList& params) {
    const CommandRow& r = list.rows[row];
    // The mask is tested again at run time; a row without a handler, or no longer available,
    // answers 0 without running.
    if (r.handler == nullptr || !IsCommandAvailable(r.mask, cli.GetFlags())) return 0;
    return r.handler(cli, params);
}

}  // namespace ubo
