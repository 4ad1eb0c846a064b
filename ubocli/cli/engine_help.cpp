// Help output from the command tables: wrapped "name - text" entries, the
// lists of available commands, and a command's FORMAT line and switches.

#include <algorithm>
#include <cstring>
#include <string>

#include "ubocli/api/core/msg_catalog.h"
#include "ubocli/cli/engine.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/process.h"

namespace ubo {
namespace {

constexpr uint32_t kHelpTextBuffer = 400;  // bytes of one catalog help text

// Where the line that starts at `from` breaks: the end of the text when it
// ends within `room` characters, else the last blank among them, else
// after `room` characters.
int FindBreak(const char* text, int length, int from, int room) {
    if (length - from <= room) return length;
    for (int i = from + room - 1; i > from; --i)
        if (text[i] == ' ') return i;
    return from + room;
}

}  // namespace

void PrintHelpTextString(CTreskCmdCLI& cli, int indent, int width, const char* name,
                         const char* text) {
    std::string lead(static_cast<size_t>(std::max(indent, 0)), ' ');
    lead += name;
    if (*name != '\0') lead += " - ";
    const int leadLength = static_cast<int>(lead.size());
    const int hang = std::min(leadLength, width / 3);
    const int length = static_cast<int>(std::strlen(text));
    // The first line follows the lead; further lines hang by `hang` blanks.
    int from = 0;
    int room = std::max(width - leadLength, 1);
    std::string prefix = lead;
    for (;;) {
        const int brk = FindBreak(text, length, from, room);
        std::string line = prefix;
        line.append(text + from, static_cast<size_t>(brk - from));
        cli.Print("%s\n", line.c_str());
        if (brk >= length) return;
        // A blank at the break is not printed; a word cut for want of a
        // blank goes on in full on the next line.
        from = text[brk] == ' ' ? brk + 1 : brk;
        room = std::max(width - hang - 1, 1);
        prefix.assign(static_cast<size_t>(hang), ' ');
    }
}

void PrintHelpText(CTreskCmdCLI& cli, int indent, int width, const char* name, uint32_t helpId) {
    char text[kHelpTextBuffer];
    uint32_t size = sizeof text;
    // A help id without a catalog text shows the name and " - " alone.
    if (MsgGetText(text, size, helpId) != kMsgOk) text[0] = '\0';
    PrintHelpTextString(cli, indent, width, name, text);
}

void PrintSwitchHelp(CTreskCmdCLI& cli, const SwitchList& switches) {
    const int width = CliGetScreenWidth();
    for (uint32_t i = 0; i < switches.count; ++i) {
        const SwitchRow& r = switches.rows[i];
        if (IsCommandAvailable(r.mask, cli.GetFlags()))
            PrintHelpText(cli, 4, width, r.name, r.helpId);
    }
}

void PrintCommandFormat(CTreskCmdCLI& cli, const CommandList& list, const char* nameText, int row) {
    const CommandRow& r = list.rows[row];
    const int width = CliGetScreenWidth();
    // The words only: trailing blanks and any switches of the canonical text go.
    CCliString name(nameText);
    if (const char* slash = std::strchr(name.CStr(), '/')) {
        int cut = static_cast<int>(slash - name.CStr());
        while (cut > 0 && name.CStr()[cut - 1] != ' ') --cut;
        CCliString words;
        words.AssignN(name.CStr(), cut);
        name = words;
    }
    name.TrimRight();
    PrintHelpText(cli, 0, width, name.CStr(), r.helpId);
    if (r.paramSpec != nullptr && IsCommandAvailable(r.mask, cli.GetFlags())) {
        CCliString format(name);
        const char* spec = r.paramSpec;
        int i = 0;
        for (;;) {
            while (spec[i] == ' ' || spec[i] == '\t') ++i;
            if (spec[i] == '\0') break;
            const char kind = spec[i++];
            int end = i;
            while (spec[end] != '\0' && !std::strchr(" \t\r\n", spec[end])) ++end;
            CCliString type;
            type.AssignRange(spec, i, end);
            format.Append(kind == '!' ? " {" : " [{");
            format.Append(type.CStr());
            format.Append(kind == '!' ? "}" : kind == '?' ? "}]" : "}...]");
            i = end;
        }
        PrintHelpTextString(cli, 2, width, "FORMAT", format.CStr());
    }
    if (r.switches != nullptr) PrintSwitchHelp(cli, *r.switches);
}

void PrintHelpList(CTreskCmdCLI& cli, const CommandList& list, const char* prefix, int indent,
                   bool full) {
    const int width = CliGetScreenWidth();
    const size_t prefixLength = std::strlen(prefix);
    for (uint32_t i = 0; i < list.count; ++i) {
        const CommandRow& r = list.rows[i];
        if (!IsCommandAvailable(r.mask, cli.GetFlags())) continue;
        CCliString name(prefix);
        if (prefixLength != 0 && prefix[prefixLength - 1] != ' ') name.Append(" ");
        name.Append(r.name);
        if (full)
            PrintCommandFormat(cli, list, name.CStr(), static_cast<int>(i));
        else
            PrintHelpText(cli, indent, width, name.CStr(), r.helpId);
        if (r.subList != nullptr) PrintHelpList(cli, *r.subList, name.CStr(), indent + 4, full);
    }
}

}  // namespace ubo
