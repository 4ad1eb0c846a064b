// The command-tree engine: matching words of a line against the command
// tables, reading switches and typed parameters into a parameter list,
// running the chosen row's handler and printing help from the tables.
#pragma once

#include <cstdint>

#include "ubocli/cli/cli_string.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/param_list.h"

namespace ubo {

class CTreskCmdCLI;

// Results of MatchCommand.
enum MatchResult : int {
    kMatchNone = 0,       // no row of the list matches
    kMatchAmbiguous = 1,  // two rows match by prefix
    kMatchPrefix = 2,     // one row matches by prefix
    kMatchWhole = 3,      // one row matches the whole word
    kMatchHelp = 4,       // "?" or "help": the list's help has been printed
};

// The whole keyword at `pos`, ending at a word end of the line (case folded).
bool MatchKeyword(const CCliString& line, const char* keyword, int& pos);
// At least one character of the keyword, all equal, up to the keyword's end
// or a word end of the line. Both leave `pos` unchanged on failure.
bool MatchKeywordPrefix(const CCliString& line, const char* keyword, int& pos);

// Matches the word at `pos` in `list` among the rows available under the
// interpreter's flags. For the chosen row: a group makes `list` its
// sub-list and `row` -1, a command sets `row`; its name and a blank are
// appended to `canonical`.
int MatchCommand(CTreskCmdCLI& cli, const CommandList*& list, const CCliString& line, int& pos,
                 CCliString& canonical, int& row);

// Reads the row's switches and positional parameters into `params`,
// appending their canonical texts. False when a parse error or the
// command's help was printed.
bool ParseCommandParameters(CTreskCmdCLI& cli, const CommandList& list, int row,
                            const CCliString& line, int& pos, CCliString& canonical,
                            CParamList& params);
bool ParseSwitches(CTreskCmdCLI& cli, const SwitchList& switches, const CCliString& line, int& pos,
                   CCliString& canonical, CParamList& params);
// An unset value for every switch of the list that was not given.
void AddDefaultSwitches(const SwitchList& switches, CParamList& params);
// Tests the row's mask once more and runs its handler.
int RunCommand(CTreskCmdCLI& cli, const CommandList& list, int row, CParamList& params);

// Help: one wrapped entry "name - text" from a catalog message or a text.
void PrintHelpText(CTreskCmdCLI& cli, int indent, int width, const char* name, uint32_t helpId);
void PrintHelpTextString(CTreskCmdCLI& cli, int indent, int width, const char* name,
                         const char* text);
// Every available row of the list (and of its groups, indented by 4).
void PrintHelpList(CTreskCmdCLI& cli, const CommandList& list, const char* prefix, int indent,
                   bool full);
// A command's help, its FORMAT line and its switches.
void PrintCommandFormat(CTreskCmdCLI& cli, const CommandList& list, const char* nameText, int row);
void PrintSwitchHelp(CTreskCmdCLI& cli, const SwitchList& switches);

// The deepest nesting of command scripts; a script named deeper is not run.
constexpr int kMaxScriptNesting = 16;
// Results of CTreskCmdCLI::RunScript.
enum ScriptResult : int {
    kScriptDone = 0,
    kScriptNotFound = 1,
    kScriptStopped = 2,
    kScriptTooDeep = 3,
};
// Lines a script may run before it is stopped: lines 0 to 4,096 run, the
// next one runs and stops the script.
constexpr int kMaxScriptLines = 4096;

}  // namespace ubo
