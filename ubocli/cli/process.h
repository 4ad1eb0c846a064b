// Process-wide state of the program: the flags that the command-line
// options set, the orderly exit, the mode accessors, the forwarders of the
// terminal's output flags and small helpers of the command handlers.
#pragma once

#include <cstdint>

#include "ubocli/api/core/adapter_open.h"

namespace ubo {

class CTreskCmdCLI;

extern int UseCurses;             // the curses terminal, or plain standard I/O
extern int ExitAfterCommands;     // exit once the command-line commands ran
extern int HaveCommandWords;      // the command line holds commands
extern int ClusterForAll;         // every OS-family row of the tables is offered
extern int ConfigSetEnabled;      // the hidden engineering set is pushed
extern int TestSetsEnabled;       // the hidden test sets are pushed
extern char CommandSeparator[2];  // splits the command-line text into commands

// The settings that hold the access words of the hidden sets, and the words
// they hold while unset.
constexpr const char* kConfigWordVariable = "UBOCLI_CONFIG_WORD";
constexpr const char* kConfigWordDefault = "pmv";
constexpr const char* kTestWordVariable = "UBOCLI_TEST_WORD";
constexpr const char* kTestWordDefault = "kgrz";

// Room of an option text with the value appended to it (29 characters).
constexpr int kOptionBuffer = 30;

// Reads the options; every argument consumed becomes null in argv. False
// when an option was refused (its message has been printed).
bool ParseCommandLineOptions(int argc, char** argv, CTreskCmdCLI& cli);
// Ends the terminal when it runs and exits with the status.
[[noreturn]] void ExitCli(int status);
void PrintUsage(CTreskCmdCLI& cli);
void PrintBanner(CTreskCmdCLI& cli);

void SetQaMode();
void ClearQaMode();
int GetQaMode();
int IsQaMode();
void SetLabMode();
void ClearLabMode();
int GetLabMode();
int IsLabMode();

bool CliIsOutputOn();
void CliSetOutputOn();
void CliSetOutputOff();
// COLS - 1 with curses, 79 without.
int CliGetScreenWidth();
void CliResetWindow();

// Enumerates the adapters of a machine (null: this one) through the
// library's wide-string routine.
ORV_STATUS EnumerateAdapters(const char* machine, const char* domain, CTreskCmdCLI* cli,
                             OrvEnumCallback callback);
// An adapter or host name as 8-bit text, at most 17 bytes, terminated.
void WideNameToChar(char* destination, const wchar_t* wide);
// The catalog text of a message into the buffer; the buffer whatever the
// lookup answered.
char* GetCatalogText(char* buffer, uint32_t capacity, uint32_t id);
// The callback the open command hands to the adapter open: 6 to every call.
uint32_t OpenStatusCallback(char* user, char* password, void* data);
int SwitchToEnglish();
void SwitchToOldLanguage();

}  // namespace ubo
