// The process flags, the orderly exit, the mode accessors, the forwarders of
// the terminal's output flags and the helpers of the command handlers.

#include "ubocli/cli/process.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

#include "ubocli/api/core/msg_catalog.h"
#include "ubocli/cli/cli_session.h"
#include "ubocli/cli/fcux.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/os/debug_log.h"

namespace ubo {

int UseCurses = 1;
int ExitAfterCommands = 1;
int HaveCommandWords = 0;
int ClusterForAll = 0;
int ConfigSetEnabled = 0;
int TestSetsEnabled = 0;
char CommandSeparator[2] = ":";

namespace {

int QaMode = 0;
int LabMode = 0;

constexpr size_t kWideNameBuffer = 40;  // bytes of the narrow intermediate
constexpr size_t kWideNameMax = 17;     // bytes taken of a converted name

// A narrow text as a wide one: 4 x length + 4 bytes, length + 1 characters.
std::vector<wchar_t> Widen(const char* text) {
    const size_t n = std::strlen(text);
    std::vector<wchar_t> wide(n + 1, L'\0');
    if (std::mbstowcs(wide.data(), text, n + 1) == static_cast<size_t>(-1)) wide.assign(1, L'\0');
    return wide;
}

}  // namespace

void ExitCli(int status) {
    // An adapter still open is closed first: its event thread must stop
    // before the process tears down what the thread reads.
    MyCli.CloseSessionAdapter();
    MyCli.Session->Handle = 0;
    fcux_EndCurses();
    // Output that could not all be written (a reader that went away) makes
    // the run a failed one, whatever its commands did.
    if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && status == 0) status = 1;
    std::exit(status);
}

void SetQaMode() {
    QaMode = 1;
}
void ClearQaMode() {
    QaMode = 0;
}
int GetQaMode() {
    return QaMode;
}
int IsQaMode() {
    return GetQaMode();
}
void SetLabMode() {
    LabMode = 1;
}
void ClearLabMode() {
    LabMode = 0;
}
int GetLabMode() {
    return LabMode;
}
int IsLabMode() {
    return GetLabMode();
}

bool CliIsOutputOn() {
    return fcux_IsOutputOn() != 0;
}
void CliSetOutputOn() {
    fcux_SetOutputOn();
}
void CliSetOutputOff() {
    fcux_SetOutputOff();
}
int CliGetScreenWidth() {
    return fcux_GetScreenWidth();
}
void CliResetWindow() {
    fcux_ResetWindow();
}

ORV_STATUS EnumerateAdapters(const char* machine, const char* domain, CTreskCmdCLI* cli,
                             OrvEnumCallback callback) {
    std::vector<wchar_t> wideMachine, wideDomain;
    if (machine != nullptr) wideMachine = Widen(machine);
    if (domain != nullptr) wideDomain = Widen(domain);
    return OrvEnumAdaptersW(machine != nullptr ? wideMachine.data() : nullptr,
                            domain != nullptr ? wideDomain.data() : nullptr, cli, callback);
}

void WideNameToChar(char* destination, const wchar_t* wide) {
    char narrow[kWideNameBuffer] = {};
    const size_t n = std::wcstombs(narrow, wide, kWideNameMax);
    if (n == static_cast<size_t>(-1)) narrow[0] = '\0';
    narrow[kWideNameMax] = '\0';
    std::strcpy(destination, narrow);
}

char* GetCatalogText(char* buffer, uint32_t capacity, uint32_t id) {
    uint32_t size = capacity;
    if (MsgGetText(buffer, size, id) != kMsgOk && capacity != 0) buffer[0] = '\0';
    return buffer;
}

uint32_t OpenStatusCallback(char* /*user*/, char* /*password*/, void* /*data*/) {
    return 6;
}

int SwitchToEnglish() {
    OrvUxDbgPrint(kDbgLater, 1, "%s:%s", "fcux_misc", "SwitchToEnglish");
    return 0;
}

void SwitchToOldLanguage() {
    OrvUxDbgPrint(kDbgLater, 1, "%s:%s", "fcux_misc", "SwitchToOldLanguage");
}

}  // namespace ubo
