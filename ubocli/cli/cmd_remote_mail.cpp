/*
 * Checks the arguments and switches of the remote and mail commands, then forwards each to a
 * network service call and reports its status. CmdRemoteList and RemoteHostCallback share a
 * RemoteListContext. The list command creates the end-of-list semaphore and waits on it. The
 * callback prints one row per host and posts the semaphore on the no-hosts and end-of-list codes.
 * The mail message commands first gather events through CollectMailEvents, and when it gathers
 * none they stop before calling the service.
 */
#include "ubocli/cli/cmd_remote_mail.h"

#include <cctype>
#include <cstring>
#include <cwchar>

#include "ubocli/api/core/adapter_queries.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/handler_params.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/interpreter.h"

namespace ubo {
namespace {

// These statuses are reported here without calling any service.
constexpr ORV_STATUS kStsBadProtocol = 253;           // the protocol text names none
constexpr ORV_STATUS kStsDomainAndNetware = 422;      // both /domain and /netware=TRUE
constexpr ORV_STATUS kStsListDomainAndNetware = 463;  // a name and /netware=TRUE
constexpr uint32_t kHostRow = 1, kNoHosts = 2, kEndOfList = 99;
// A host name is converted into at most this many bytes; the buffer adds one for the terminator.
constexpr size_t kComputerChars = 52;

struct Protocol {
    const char* name;
    int32_t code;
};
// Matching is exact after upper-casing, so "tcpip" gives 0 and "tcp" gives -1.
constexpr Protocol kProtocols[] = {{"TCPIP", 0}, {"SPX", 1}, {"NETBEUI", 2}};

// The cast to unsigned char keeps std::toupper away from negative char values.
void upperCase(char* text) {
    for (; *text != '\0'; ++text)
        *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
}

const char* stringOf(CParamList& params, int i) {
    CParamValue* v = GivenParam(params, i);
    return v != nullptr ? v->GetString().GetCStr() : nullptr;
}

const char* switchText(CParamList& params, const char* name) {
    CParamValue* v = GivenSwitch(params, name);
    return v != nullptr ? v->GetString().GetCStr() : nullptr;
}

// The domain argument of delete, lock and unlock; false (status 422) when
// both a domain and NetWare are asked for.
bool domainArgument(CParamList& params, const char*& domain) {
    // Without /netware set true, the domain is whatever /domain gave, or null. With /netware true
    // and no domain, the NetWare marker takes the domain's place.
    domain = switchText(params, "/domain");
    if (!SwitchIsTrue(params, "/netware")) return true;
    if (domain != nullptr) return false;
    domain = kNetwareMarker;
    return true;
}

// lock is 1 to lock and 0 to unlock; the computer name is null when the line gives none.
int lockOrUnlock(CTreskCmdCLI& cli, CParamList& params, uint32_t lock) {
    const char* computer = stringOf(params, 0);
    const char* domain = nullptr;
    if (!domainArgument(params, domain)) return ReportApiStatus(kStsDomainAndNetware, cli);
    return ReportApiStatus(NetworkLockMachine(domain, computer, lock), cli);
}

// The event switches select no mail messages on this host.
uint32_t CollectMailEvents(CParamList& /*params*/, uint32_t* /*events*/, bool /*all*/) {
    return 0;
}
constexpr uint32_t kMailEventRoom = 60;

}  // namespace

// At most 127 characters are copied into a zeroed buffer, so the terminator survives. Null text is
// treated as empty and answers -1.
int32_t RemoteProtocolCode(const char* protocol) {
    char text[128] = {};
    std::strncpy(text, protocol != nullptr ? protocol : "", sizeof text - 1);
    upperCase(text);
    for (const Protocol& p : kProtocols)
        if (std::strcmp(text, p.name) == 0) return p.code;
    return -1;
}

int RemoteHostCallback(uint32_t code, const wchar_t* computer, uint32_t locked, void* data) {
    auto* context = static_cast<RemoteListContext*>(data);
    if (code == kHostRow) {
        char name[kComputerChars + 1] = {};
        if (computer != nullptr) {
            std::mbstate_t state{};
            const wchar_t* src = computer;
            // On a conversion failure the name is emptied. The next line terminates a name that
            // filled all 52 bytes.
            size_t n = std::wcsrtombs(name, &src, kComputerChars, &state);
            if (n == static_cast<size_t>(-1)) name[0] = '\0';
            name[kComputerChars] = '\0';
        }
        const char* lockWord = locked != 0 ? "     L         " : "     U         ";
        // With a name, a row reads as the lock word, three backslashes, the name, two backslashes
        // and the computer. Without one, it reads as the lock word, two backslashes and the
        // computer.
        if (context->name[0] != '\0')
            context->cli->Print("%s\\\\\\%s\\\\%s\n", lockWord, context->name, name);
        else
            context->cli->Print("%s\\\\%s\n", lockWord, name);
    } else if (code == kNoHosts) {
        context->cli->Print("\nNo Remote Hosts Found.\n");
        // Posting the semaphore ends CmdRemoteList's wait.
        OrvPHSetSemaphore(context->endOfList);
    } else if (code == kEndOfList) {
        OrvPHSetSemaphore(context->endOfList);
    }
    return 1;
}

int CmdRemoteList(CTreskCmdCLI& cli, CParamList& params) {
    RemoteListContext context{&cli, nullptr, {}};
    OrvPHCreateSemaphore(&context.endOfList);
    const char* name = stringOf(params, 0);
    // The last byte stays zero from the initialiser, so a name longer than 263 characters is cut
    // but still terminated.
    if (name != nullptr) std::strncpy(context.name, name, sizeof context.name - 1);
    cli.Print("\n");
    cli.Print("Lock Status    Computer\n");
    cli.Print("--------------------------------------\n");
    bool netware = SwitchIsTrue(params, "/netware");
    ORV_STATUS status;
    // A name together with /netware true is refused with 463, and no service call is made.
    if (name != nullptr && netware) {
        status = kStsListDomainAndNetware;
    } else {
        if (name != nullptr) upperCase(context.name);
        // This host keeps no connection database: the service answers at
        // once and never calls back.
        status = NetworkListMachines();
        // The wait happens only when the service answered OK.
        if (status == ORV_STS_OK) status = OrvPHWaitForSemaphore(context.endOfList);
    }
    // Every path that created the semaphore reaches this destroy.
    OrvPHDestroySemaphore(context.endOfList);
    return ReportApiStatus(status, cli);
}

int CmdRemoteUsers(CTreskCmdCLI& cli, CParamList& /*params*/) {
    return ReportApiStatus(NetworkListUsers(), cli);
}

int CmdRemoteScan(CTreskCmdCLI& cli, CParamList& /*params*/) {
    return ReportApiStatus(NetworkScanMachines(), cli);
}

int CmdRemoteAdd(CTreskCmdCLI& cli, CParamList& params) {
    // The protocol is positional value 1. Missing or unknown text returns 253 before the service
    // is called.
    if (RemoteProtocolCode(stringOf(params, 1)) < 0) return ReportApiStatus(kStsBadProtocol, cli);
    return ReportApiStatus(NetworkAddMachine(), cli);
}

int CmdRemoteDelete(CTreskCmdCLI& cli, CParamList& params) {
    const char* domain = nullptr;
    if (!domainArgument(params, domain)) return ReportApiStatus(kStsDomainAndNetware, cli);
    return ReportApiStatus(NetworkDeleteMachine(), cli);
}

int CmdRemoteLock(CTreskCmdCLI& cli, CParamList& params) {
    return lockOrUnlock(cli, params, 1);
}

int CmdRemoteUnlock(CTreskCmdCLI& cli, CParamList& params) {
    return lockOrUnlock(cli, params, 0);
}

int CmdMailSetServer(CTreskCmdCLI& cli, CParamList& /*params*/) {
    return ReportApiStatus(MailSetServer(), cli);
}

int CmdMailShowServer(CTreskCmdCLI& cli, CParamList& /*params*/) {
    char server[257] = {};
    ORV_STATUS status = MailGetServer();
    if (status == ORV_STS_OK) cli.Print("Mail Server : %s\n", server);
    return ReportApiStatus(status, cli);
}

int CmdMailTest(CTreskCmdCLI& cli, CParamList& /*params*/) {
    return ReportApiStatus(MailSendTestMessage(), cli);
}

int CmdMailSetMessage(CTreskCmdCLI& cli, CParamList& params) {
    uint32_t events[kMailEventRoom] = {};
    // When no events are gathered, the notice is printed and 1 is returned without calling the
    // service.
    if (CollectMailEvents(params, events, SwitchIsTrue(params, "/all")) == 0) {
        cli.Print("\n");
        cli.Print("No mail messages were set because no messages were specified.\n");
        return 1;
    }
    return ReportApiStatus(MailWriteMessageSettings(), cli);
}

int CmdMailClearMessage(CTreskCmdCLI& cli, CParamList& params) {
    uint32_t events[kMailEventRoom] = {};
    if (CollectMailEvents(params, events, SwitchIsTrue(params, "/all")) == 0) {
        cli.Print("\n");
        cli.Print("No mail messages were cleared because none were specified.\n");
        return 1;
    }
    return ReportApiStatus(MailClearMessageSettings(), cli);
}

int CmdMailShowMessage(CTreskCmdCLI& cli, CParamList& params) {
    uint32_t events[kMailEventRoom] = {};
    uint32_t n = CollectMailEvents(params, events, SwitchIsTrue(params, "/all"));
    // A first pass that gathered nothing is retried as if /all were given; if that also gathers
    // nothing, the command returns 1 silently.
    if (n == 0) n = CollectMailEvents(params, events, true);
    if (n == 0) return 1;
    return ReportApiStatus(MailShowMessageSettings(), cli);
}

}  // namespace ubo
