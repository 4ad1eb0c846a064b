// One line of input to one handler call: help requests, comments, scripts,
// matching at the root lists and in the entered context, parameters, the
// echo and the run.

#include <cstring>

#include "ubocli/cli/engine.h"
#include "ubocli/cli/interpreter.h"

namespace ubo {
namespace {

// The outcome of matching the first word at the root lists.
struct RootMatch {
    int code = kMatchNone;
    const CommandList* rootList = nullptr;  // the root list matched in
    const CommandList* list = nullptr;      // after the match: a group's sub-list
    int row = -1;                           // a command row of `rootList`
    int pos = 0;
    CCliString canonical;
};

// "/" and a prefix of "full" after a help request. False (with the parse
// error printed) for any other switch.
bool ReadHelpSwitch(CTreskCmdCLI& cli, const CCliString& line, int& pos, bool& full) {
    line.SkipBlanks(pos);
    if (line.CStr()[pos] != '/') return true;
    ++pos;
    if (!MatchKeywordPrefix(line, "full", pos)) {
        cli.ShowParseError("Unrecognized switch for HELP command", line.CStr(), pos);
        return false;
    }
    full = true;
    line.SkipBlanks(pos);
    return true;
}

bool AtEnd(const CCliString& line, int pos) {
    line.SkipBlanks(pos);
    return line.CStr()[pos] == '\0';
}

}  // namespace

int CTreskCmdCLI::ExecuteLine(const char* text) {
    const CCliString line(text != nullptr ? text : "");
    const char* s = line.CStr();
    int pos = 0;
    if (!line.SkipBlanks(pos)) {
        PopContext();
        return 1;
    }
    bool help = false, full = false, helpOrCommand = false;
    if (s[pos] == '!') return 1;  // a comment
    if (s[pos] == '?') {
        help = true;
        ++pos;
        line.SkipBlanks(pos);
    } else if (MatchKeyword(line, "help", pos)) {
        help = true;
        if (!ReadHelpSwitch(*this, line, pos, full)) return 0;
    } else {
        int p = pos;
        helpOrCommand = MatchKeywordPrefix(line, "help", p);
    }

    if (s[pos] == '@' && !help) {
        int p = pos + 1;
        line.SkipBlanks(p);
        CCliString name;
        name.AssignFrom(s, p);
        name.TrimRight();
        const int result = RunScript(name.CStr());
        if (result == kScriptNotFound) Print("The file '%s' was not found.\n", name.CStr());
        if (result == kScriptStopped)
            Print("Execution of '%s' was terminated by user.\n", name.CStr());
        if (result == kScriptTooDeep)
            Print("The file '%s' was not run: scripts nest at most %d deep.\n", name.CStr(),
                  kMaxScriptNesting);
        return result == kScriptDone ? 1 : 0;
    }

    const bool inContext = GetContextList() != nullptr;
    RootMatch root;
    for (;;) {
        if (help && !inContext && AtEnd(line, pos)) {
            // Plain help at the top level: every available command of every root list.
            Print("Executing: help\n");
            for (uint32_t i = 0; i < RootListCount; ++i)
                PrintHelpList(*this, *RootLists[i], "", 0, full);
            return 0;
        }
        root = RootMatch();
        for (uint32_t i = 0; i < RootListCount; ++i) {
            const CommandList* list = RootLists[i];
            int p = pos;
            int row = -1;
            CCliString canonical;
            const int code = MatchCommand(*this, list, line, p, canonical, row);
            if (code == kMatchNone) continue;
            if (code == kMatchPrefix && root.code == kMatchPrefix) {
                root.code = kMatchAmbiguous;
                root.pos = p;
                break;
            }
            if (code == kMatchPrefix && root.code != kMatchNone) continue;
            root.code = code;
            root.rootList = RootLists[i];
            root.list = list;
            root.row = row;
            root.pos = p;
            root.canonical = canonical;
            if (code != kMatchPrefix) break;
        }
        if (!helpOrCommand) break;
        if (root.code == kMatchPrefix) {
            // A command's prefix that is also a prefix of "help".
            root.code = kMatchAmbiguous;
            root.pos = pos;
            break;
        }
        if (root.code != kMatchNone) break;
        // Nothing else begins so: the word asks for help.
        helpOrCommand = false;
        MatchKeywordPrefix(line, "help", pos);
        help = true;
        if (!ReadHelpSwitch(*this, line, pos, full)) return 0;
    }

    if (root.code == kMatchHelp) return 0;
    if (!inContext) {
        if (root.code == kMatchNone) {
            ShowParseError("Unrecognized command", s, pos);
            return 0;
        }
        if (root.code == kMatchAmbiguous) {
            ShowParseError("Ambiguous command", s, root.pos);
            return 0;
        }
    }

    // Where matching goes on: the root match, or the context's own list.
    const CommandList* list = nullptr;
    int row = -1;
    CCliString canonical;
    bool wordMatched = false, insideContext = false, remembered = false;
    RootMatch rememberedGroup;
    if (root.code == kMatchWhole || root.code == kMatchPrefix) {
        if (root.row >= 0 || !inContext) {
            // A command at the root runs directly, also inside a context.
            list = root.row >= 0 ? root.rootList : root.list;
            row = root.row;
            pos = root.pos;
            canonical = root.canonical;
            wordMatched = true;
        } else {
            // A group at the root inside a context: the context's list first.
            remembered = true;
            rememberedGroup = root;
        }
    }
    if (list == nullptr) {
        list = GetContextList();
        insideContext = true;
    }

    while (row < 0) {
        if (help && AtEnd(line, pos)) break;
        line.SkipBlanks(pos);
        const int code = MatchCommand(*this, list, line, pos, canonical, row);
        if (code == kMatchAmbiguous) {
            ShowParseError("Ambiguous subcommand", s, pos);
            return 0;
        }
        if (code == kMatchHelp) return 0;
        if (code != kMatchNone) {
            wordMatched = true;
            continue;
        }
        if (!wordMatched) {
            if (remembered) {
                // The word is no command of the context: take up the root's group.
                remembered = false;
                insideContext = false;
                list = rememberedGroup.list;
                pos = rememberedGroup.pos;
                canonical = rememberedGroup.canonical;
                wordMatched = true;
                continue;
            }
            ShowParseError("Unrecognized subcommand", s, pos);
            return 0;
        }
        if (!AtEnd(line, pos)) {
            line.SkipBlanks(pos);
            ShowParseError("Unrecognized subcommand", s, pos);
            return 0;
        }
        if (help) break;
        // Only group words: the group becomes the context.
        CCliString name;
        if (insideContext) {
            name = GetContextName();
            name.Append(canonical.CStr());
        } else {
            name = canonical;
            if (inContext)
                while (GetContextList() != nullptr) PopContext();
        }
        PushContext(list, name.CStr());
        return 0;
    }

    if (help) {
        Print("Executing: %shelp\n", canonical.CStr());
        if (row < 0)
            PrintHelpList(*this, *list, canonical.CStr(), 0, full);
        else
            PrintCommandFormat(*this, *list, canonical.CStr(), row);
        return 0;
    }

    CParamList params;
    if (!ParseCommandParameters(*this, *list, row, line, pos, canonical, params)) return 0;
    if (!AtEnd(line, pos)) {
        Print("Too many parameters\n");
        return 0;
    }
    canonical.Append("\n");
    CCliString echo;
    if (insideContext) echo = GetContextName();
    echo.Append(canonical.CStr());
    EchoCommand(echo.CStr());
    const int result = RunCommand(*this, *list, row, params);
    Print("\n");
    return result;
}

}  // namespace ubo
