// The line engine over small tables of its own: parameters and switches
// reach the handler, the echo, parse errors, help requests and contexts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture_cli.h"
#include "ubocli/cli/engine.h"

namespace ubo {
namespace {

// What the last handler call received.
struct Received {
    int calls = 0;
    std::vector<std::string> params;
    std::vector<std::string> switches;  // "name=text" in table order
} received;

// Record is the handler on every runnable row. It keeps each parameter's canonical text, or
// "<empty>" when a slot holds no object, and the three switches in a fixed order. Tests can then
// compare what the engine parsed rather than what was typed. It returns 7, so a handler run is
// told apart from the 0 that parse errors, help and context changes return and the 1 of blank and
// comment lines.
int Record(CTreskCmdCLI& /*cli*/, CParamList& params) {
    ++received.calls;
    // Both vectors are cleared on each call, so only the most recent call is kept while calls
    // keeps counting.
    received.params.clear();
    received.switches.clear();
    for (int i = 0; i < params.GetParamCount(); ++i) {
        CParamBase* p = params.GetParam(i)->Object();
        received.params.push_back(p != nullptr ? p->GetValueText() : "<empty>");
    }
    // Switches are looked up by full name. A declared switch the line omitted still has a value
    // object whose text is the unset marker, as ParametersReachTheHandler expects.
    for (const char* name : {"/flag", "/num", "/name"}) {
        CParamValue* v = params.GetSwitch(name);
        if (v != nullptr && v->Object() != nullptr)
            received.switches.push_back(std::string(name) + "=" + v->Object()->GetValueText());
    }
    return 7;
}

// The /never row carries 0x20000 in its third column, as the hidden root row does, and
// ParseErrorsPointAtTheColumn expects both to be reported as unrecognized.
constexpr SwitchRow kSwitchRows[] = {
    {"/flag", "boolean", 0, 595},
    {"/num", "integer", 0, 595},
    {"/name", "string", 0, 595},
    {"/never", "boolean", 0x20000, 595},
    kSwitchEnd,
};
constexpr SwitchList kSwitches = MakeSwitchList(kSwitchRows);

// Rows with a null syntax and a sublist pointer lead one level down, while rows with a handler
// run. root → grp → sub → deep gives the three levels that the context tests walk.
constexpr CommandRow kSubRows[] = {
    {"deep", "", 596, &Record, 0, nullptr, nullptr, 0},
    kCommandEnd,
};
constexpr CommandList kSub = MakeCommandList(kSubRows);

// The help FORMAT line shows how run's syntax reads: "!" required {integer}, "?" optional
// [{scsi_device}], "~" repeated [{boolean}...]. Only run has a switch list, so a switch given to
// rest is refused.
constexpr CommandRow kGroupRows[] = {
    {"run", "!integer ?scsi_device ~boolean", 595, &Record, 0, nullptr, &kSwitches, 0},
    {"rest", "", 597, &Record, 0, nullptr, nullptr, 0},
    {"sub", nullptr, 598, nullptr, 0, &kSub, nullptr, 0},
    kCommandEnd,
};
constexpr CommandList kGroup = MakeCommandList(kGroupRows);

// A second root group, so the context tests can leave grp for a group that grp's context does not
// contain.
constexpr CommandRow kOtherRows[] = {
    {"go", "", 596, &Record, 0, nullptr, nullptr, 0},
    kCommandEnd,
};
constexpr CommandList kOther = MakeCommandList(kOtherRows);

constexpr CommandRow kRootRows[] = {
    {"grp", nullptr, 595, nullptr, 0, &kGroup, nullptr, 0},
    {"quit", "", 597, &Record, 0, nullptr, nullptr, 0},
    {"other", nullptr, 596, nullptr, 0, &kOther, nullptr, 0},
    {"hidden", "", 597, &Record, 0x20000, nullptr, nullptr, 0},
    kCommandEnd,
};
constexpr CommandList kRoot = MakeCommandList(kRootRows);

class Engine : public ::testing::Test {
  protected:
    void SetUp() override {
        // received is a global shared by all tests, so it is reset before each one.
        received = Received();
        cli.SetFlags(0xFFEC01F4);
        cli.AddRootList(&kRoot);
    }
    // Each line's output is compared exactly, so what Take returns must hold only the text printed
    // for that line.
    std::string Run(const char* line, int expect) {
        EXPECT_EQ(cli.ExecuteLine(line), expect) << line;
        return cli.Take();
    }
    std::string Prompt() {
        CCliString p;
        cli.BuildPrompt(p);
        return p.CStr();
    }
    test::CaptureCli cli;
};

TEST_F(Engine, ParametersReachTheHandler) {
    // An integer's canonical text ends in a blank of its own.
    EXPECT_EQ(Run("grp run 5", 7), "Executing: grp run 5  \n\n");
    // The optional device stands in unset; the repeated item takes nothing.
    EXPECT_EQ(received.params, (std::vector<std::string>{"5 ", "*** NO VALUE SPECIFIED ***"}));
    // Every switch of the row is present, unset when not given.
    EXPECT_EQ(received.switches, (std::vector<std::string>{"/flag=*** NO VALUE SPECIFIED ***",
                                                           "/num=*** NO VALUE SPECIFIED ***",
                                                           "/name=*** NO VALUE SPECIFIED ***"}));
    // The words are matched without regard to case, and "Ru" is taken as run. "1K" is read as
    // 1,024, "(1:2)" becomes BUS=1,ID=2, and t, of and yes become TRUE FALSE TRUE. That gives 1
    // integer + 1 device + 3 repeats = 5 parameters.
    EXPECT_EQ(Run("GRP Ru 1K (1:2) t of yes", 7),
              "Executing: grp run 1,024  (BUS=1,ID=2) TRUE FALSE TRUE \n\n");
    EXPECT_EQ(received.params.size(), 5u);
}

TEST_F(Engine, SwitchesComeFirstAndEchoInFull) {
    // The switches are parsed before the positional integer. "/fl" is completed to /flag, and a
    // boolean switch with no "=" becomes TRUE. Blanks around "=" are allowed and 2+1 is evaluated
    // to 3. The quoted string keeps its quotes in the echo.
    EXPECT_EQ(Run("grp run /fl /num = 2+1 /name='a b' 4", 7),
              "Executing: grp run /flag=TRUE /num=3  /name=\"a b\" 4  \n\n");
    EXPECT_EQ(received.switches,
              (std::vector<std::string>{"/flag=TRUE", "/num=3 ", "/name=\"a b\""}));
    // rest declares neither parameters nor switches, so "/flag" is refused as a parameter, and
    // calls stays at the 1 from the first line.
    EXPECT_EQ(Run("grp rest /flag", 0), "Too many parameters\n");
    EXPECT_EQ(received.calls, 1);
}

// The column is the caret's zero-based offset in the echoed line. For example, "grp run" expects
// the integer at 7, just past the end, while "grp frob" points at 4, the start of the unknown
// word.
TEST_F(Engine, ParseErrorsPointAtTheColumn) {
    struct {
        const char* line;
        const char* message;
        int column;
    } const cases[] = {
        {"grp run", "Bad parameter, expecting to find integer", 7},
        {"grp run x", "Bad parameter, expecting to find integer", 8},
        {"grp run 1 (1,", "Bad parameter, expecting to find scsi_device", 10},
        {"grp run /flag /flag 1", "Bad parameter, expecting to find boolean", 19},
        {"grp run /flag=maybe 1", "Bad parameter, expecting to find boolean", 14},
        {"grp run /n 1", "Ambiguous switch", 9},
        {"grp run /x 1", "Unrecognized switch", 9},
        {"grp run /never 1", "Unrecognized switch", 9},
        {"grp run /num 1", "Expecting \"=\" after switch\n", 13},
        {"grp r", "Ambiguous subcommand", 5},
        {"grp frob", "Unrecognized subcommand", 4},
        {"frob", "Unrecognized command", 0},
        {"hidden", "Unrecognized command", 0},
        {"help /x", "Unrecognized switch for HELP command", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string caret(static_cast<size_t>(c.column), ' ');
        EXPECT_EQ(Run(c.line, 0), std::string("Parsing Error: <") + c.message + ">\n>>> " + c.line +
                                      "\n>>> " + caret + "^\n");
    }
    // No case in the table may reach the handler.
    EXPECT_EQ(received.calls, 0);
}

TEST_F(Engine, BlankCommentAndHelpLines) {
    // Blank lines and lines starting with "!" return 1 and print nothing.
    EXPECT_EQ(Run("   ", 1), "");
    EXPECT_EQ(Run("! grp run 1", 1), "");
    // A "?" after a command prints its help instead of running it. Longer switch descriptions
    // wrap, and each continuation line is indented under the start of the text.
    EXPECT_EQ(Run("grp run ?", 0),
              "grp run - Closes the currently opened controller when all access is completed.\n"
              "  FORMAT - grp run {integer} [{scsi_device}] [{boolean}...]\n"
              "    /flag - Closes the currently opened controller when all access is\n"
              "            completed.\n"
              "    /num - Closes the currently opened controller when all access is completed.\n"
              "    /name - Closes the currently opened controller when all access is\n"
              "            completed.\n");
    // "help grp rest" is echoed with help after the command words.
    const std::string help = Run("help grp rest", 0);
    EXPECT_EQ(help.substr(0, help.find('\n') + 1), "Executing: grp rest help\n");
    EXPECT_NE(help.find("  FORMAT - grp rest\n"), std::string::npos);
    // A lone "?" runs help over the whole tree. Nested commands appear indented, and the hidden
    // row is left out.
    const std::string all = Run("?", 0);
    EXPECT_EQ(all.substr(0, 16), "Executing: help\n");
    EXPECT_NE(all.find("\n        grp sub deep - "), std::string::npos);
    EXPECT_EQ(all.find("hidden"), std::string::npos);
    EXPECT_EQ(received.calls, 0);
}

TEST_F(Engine, ContextsAndTheirPrompt) {
    EXPECT_EQ(Prompt(), "CLI > ");
    // A group word alone enters that group as a context; it prints nothing and returns 0.
    EXPECT_EQ(Run("grp", 0), "");
    EXPECT_EQ(Prompt(), "_grp > ");
    // Words of the context run with the context's words in the echo.
    EXPECT_EQ(Run("rest", 7), "Executing: grp rest \n\n");
    // A command at the root runs directly.
    EXPECT_EQ(Run("quit", 7), "Executing: quit \n\n");
    EXPECT_EQ(Run("sub", 0), "");
    EXPECT_EQ(Prompt(), "_grp sub > ");
    EXPECT_EQ(Run("deep", 7), "Executing: grp sub deep \n\n");
    // A group at the root that the context does not know: it replaces the
    // whole stack.
    EXPECT_EQ(Run("other go", 7), "Executing: other go \n\n");
    EXPECT_EQ(Prompt(), "_grp sub > ");
    EXPECT_EQ(Run("other", 0), "");
    EXPECT_EQ(Prompt(), "_other > ");
    // An empty line leaves one context. Because "other" replaced the whole stack, one empty line
    // reaches the root, and a second one at the root changes nothing.
    EXPECT_EQ(Run("", 1), "");
    EXPECT_EQ(Prompt(), "CLI > ");
    EXPECT_EQ(Run("", 1), "");
    EXPECT_EQ(Prompt(), "CLI > ");
}

TEST_F(Engine, TheContextStackHoldsSixteen) {
    // 20 pushes, yet the prompt shows c15, so pushes past sixteen are dropped rather than
    // replacing the top, and sixteen pops empty the stack.
    for (int i = 0; i < 20; ++i) cli.PushContext(&kGroup, ("c" + std::to_string(i) + " ").c_str());
    EXPECT_EQ(Prompt(), "_c15 > ");
    EXPECT_EQ(cli.GetContextName().CStr(), std::string("c15 "));
    for (int i = 0; i < 16; ++i) cli.PopContext();
    EXPECT_EQ(cli.GetContextList(), nullptr);
    // The first argument is the prompt at the root; the second is the format for a context, with
    // %s taking the context name.
    cli.SetPrompt("UBO0> ", "_%s> ");
    EXPECT_EQ(Prompt(), "UBO0> ");
}

}  // namespace
}  // namespace ubo
