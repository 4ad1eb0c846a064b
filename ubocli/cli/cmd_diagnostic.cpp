// The diagnostic commands: the controller's history and its text and
// structure dumps, boot-time parameters, loading containers in maintenance
// mode, the disks' soft-error reporting and the battery replacement; and
// the engineering set's break point, FIB time-out and file-system NVRAM
// rows of the same family.
#include <iterator>

#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/core/remote_stubs.h"
#include "ubocli/api/engine/soft_errors.h"
#include "ubocli/api/maintenance/controller_parameters.h"
#include "ubocli/api/maintenance/diagnostic_dump.h"
#include "ubocli/api/maintenance/nvram.h"
#include "ubocli/cli/cli_session.h"
#include "ubocli/cli/cmd_controller_reports.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/handler_params.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/resolution.h"

namespace ubo {
namespace {

// The soft-error modes the set, clear and disable commands send. CmdDiagnosticSoftErrorShow also
// uses them to name the mode read back, where any value other than set or disabled shows as
// CLEARED.
constexpr uint32_t kSoftErrorSet = 2, kSoftErrorCleared = 1, kSoftErrorDisabled = 0;
// The edition that names buses (B) rather than channels (C).
constexpr uint32_t kOemBusNames = 3;
// The code CmdConfigBreak sends; the panic-on-break command sends 1 or 0 through the same call.
constexpr uint32_t kBreakNow = 3;

// Indexed by the NVRAM state and battery fields through wordOf, which answers question marks past
// each table's end.
constexpr const char* kNvramStateWords[] = {"Disabled", "Enabled", "Error",
                                            "Not Checked (Battery low or dead)", "Unknown"};
constexpr const char* kBatteryStateWords[] = {"None or Dead", "Reconditioning", "Low power",
                                              "Normal"};

template <size_t N>
const char* wordOf(const char* const (&words)[N], uint32_t value) {
    return value < N ? words[value] : "?????";
}

ORV_HANDLE ownHandle(CTreskCmdCLI& cli) {
    return cli.Session->Handle;
}

ORV_HANDLE partnerOf(CTreskCmdCLI& cli, CParamList& params) {
    return ResolvePartnerAdapter(cli, GivenSwitch(params, "/cluster_partner"));
}

// A missing parameter yields the empty string, so callers pass the text on without testing for
// null.
const char* stringParam(CParamList& params, int i) {
    CParamValue* v = GivenParam(params, i);
    return v != nullptr ? v->GetString().GetCStr() : "";
}

// The callback of OrvEnumSoftErrors, with `data` carrying the interpreter. Only state 1 prints
// SET; every other state prints CLEARED.
void softErrorLine(int32_t bus, int32_t target, int32_t lun, uint32_t state, uint32_t supported,
                   void* data) {
    auto& cli = *static_cast<CTreskCmdCLI*>(data);
    // Target is padded to two digits, e.g. bus 0, target 5, lun 0 prints 0:05:0.
    cli.Print("%1d:%02d:%1d", bus, target, lun);
    cli.Print(state == 1 ? "  SET         " : "  CLEARED     ");
    cli.Print(supported != 0 ? "Yes\n" : "No\n");
}

// Shared body of the three soft-error commands; with no open adapter it returns 0 without an API
// call.
int setSoftErrorMode(CTreskCmdCLI& cli, uint32_t mode) {
    if (!CheckAdapterOpen(cli)) return 0;
    return ReportApiStatus(OrvSetSoftErrorMode(ownHandle(cli), mode), cli);
}

// One pass of the text dump: the controller report, then every section.
bool dumpPass(CTreskCmdCLI& cli, ORV_HANDLE handle) {
    PrintControllerDetails(cli);
    cli.Print("\n");
    // kSectionAll asks for every section; each line arrives through PrintTextLine with the
    // interpreter as its data.
    const uint32_t sections = kSectionAll;
    // True only when ReportApiStatus returns nonzero, which both callers treat as success.
    return ReportApiStatus(OrvDiagnostic(handle, kDiagnosticText, &sections, &PrintTextLine, &cli),
                           cli) != 0;
}

}  // namespace

int CmdDiagnosticShowHistory(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    // /old and /current are accepted; the controller keeps one history.
    const ORV_HANDLE partner = partnerOf(cli, params);
    if (partner == 0) return 0;
    // Only the history section is asked for, through the same line printer as the full dump.
    const uint32_t sections = kSectionHistory;
    // A failed read returns 0 and skips the completion banner.
    if (ReportApiStatus(OrvDiagnostic(partner, kDiagnosticText, &sections, &PrintTextLine, &cli),
                        cli) == 0)
        return 0;
    cli.Print("\n========================\n");
    cli.Print("History Output Complete.\n");
    return 1;
}

int CmdDiagnosticDumpText(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    // With the switch, one pass runs on the selected adapter; without it, one pass runs for each
    // of AdapterCount adapters, by index.
    if (GivenSwitch(params, "/cluster_partner") != nullptr) {
        const ORV_HANDLE partner = partnerOf(cli, params);
        if (partner == 0 || !dumpPass(cli, partner)) return 0;
    } else {
        for (uint32_t i = 0; i < cli.AdapterCount; ++i) {
            ORV_HANDLE handle = 0;
            // Each index is mapped to a handle through the open session. The first failure is
            // reported and ends the dump, and passes already printed stay on screen.
            const ORV_STATUS st = OrvGetHandleByIndex(ownHandle(cli), i, &handle);
            if (st != ORV_STS_OK) return ReportApiStatus(st, cli);
            if (!dumpPass(cli, handle)) return 0;
        }
    }
    // The banner appears only after every pass succeeded.
    cli.Print("\n==============\n");
    cli.Print("Dump Complete.\n");
    return 1;
}

int CmdDiagnosticDumpStructures(CTreskCmdCLI& cli, CParamList& params) {
    // The file name is read before the open check; a missing name becomes the empty string handed
    // to the API.
    const char* file = stringParam(params, 0);
    if (!CheckAdapterOpen(cli)) return 0;
    // Without the switch the first adapter of the list is dumped, even on
    // a cluster.
    ORV_HANDLE handle = 0;
    if (GivenSwitch(params, "/cluster_partner") != nullptr) {
        handle = partnerOf(cli, params);
        if (handle == 0) return 0;
    } else {
        const ORV_STATUS st = OrvGetHandleByIndex(ownHandle(cli), 0, &handle);
        if (st != ORV_STS_OK) return ReportApiStatus(st, cli);
    }
    // The structures go to the named file, so no line callback or data is passed.
    const ORV_STATUS st = OrvDiagnostic(handle, kDiagnosticStructures, file, nullptr, nullptr);
    if (st == ORV_STS_OK)
        cli.Print("Important internal container structure were dumped to file \"%s\"", file);
    return ReportApiStatus(st, cli);
}

int CmdDiagnosticShowBootParameter(CTreskCmdCLI& cli, CParamList& params) {
    // The name is passed as text and the value comes back in `value`.
    const char* name = stringParam(params, 0);
    if (!CheckAdapterOpen(cli)) return 0;
    const ORV_HANDLE partner = partnerOf(cli, params);
    if (partner == 0) return 0;
    uint32_t value = 0;
    const ORV_STATUS st = OrvBootParameter(partner, kBootParameterShow, name, &value);
    if (st == ORV_STS_OK)
        cli.Print("Parameter %s has value 0x%08X (%d decimal)", name, value,
                  static_cast<int>(value));
    return ReportApiStatus(st, cli);
}

int CmdDiagnosticSetBootParameter(CTreskCmdCLI& cli, CParamList& params) {
    const char* name = stringParam(params, 0);
    CParamValue* given = GivenParam(params, 1);
    if (!CheckAdapterOpen(cli)) return 0;
    const ORV_HANDLE partner = partnerOf(cli, params);
    if (partner == 0) return 0;
    // A parameter's value is any word, shown in decimal with its sign.
    uint32_t value = 0;
    // A value TakeWord rejects ends the command with 0 before the parameter is sent.
    if (!TakeWord(cli, given, value, kWord32)) return 0;
    const ORV_STATUS st = OrvBootParameter(partner, kBootParameterSet, name, &value);
    if (st == ORV_STS_OK)
        cli.Print("Parameter %s has been set to 0x%08X (%d decimal)", name, value,
                  static_cast<int>(value));
    return ReportApiStatus(st, cli);
}

int CmdDiagnosticClearBootParameters(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    const ORV_HANDLE partner = partnerOf(cli, params);
    if (partner == 0) return 0;
    // Clearing all parameters needs neither a name nor a value, so both are null.
    const ORV_STATUS st = OrvBootParameter(partner, kBootParameterClearAll, nullptr, nullptr);
    if (st == ORV_STS_OK) cli.Print("All boot time parameters cleared to default values.\n");
    return ReportApiStatus(st, cli);
}

int CmdDiagnosticLoadContainers(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    const ORV_HANDLE partner = partnerOf(cli, params);
    if (partner == 0) return 0;
    // The maintenance-mode load takes no sections, file or callback.
    return ReportApiStatus(
        OrvDiagnostic(partner, kDiagnosticLoadContainers, nullptr, nullptr, nullptr), cli);
}

int CmdDiagnosticSoftErrorSet(CTreskCmdCLI& cli, CParamList& /*params*/) {
    return setSoftErrorMode(cli, kSoftErrorSet);
}

int CmdDiagnosticSoftErrorClear(CTreskCmdCLI& cli, CParamList& /*params*/) {
    return setSoftErrorMode(cli, kSoftErrorCleared);
}

int CmdDiagnosticSoftErrorDisable(CTreskCmdCLI& cli, CParamList& /*params*/) {
    return setSoftErrorMode(cli, kSoftErrorDisabled);
}

int CmdDiagnosticSoftErrorShow(CTreskCmdCLI& cli, CParamList& params) {
    // Only whether /disks was given counts, not its value.
    const bool disks = GivenSwitch(params, "/disks") != nullptr;
    if (!CheckAdapterOpen(cli)) return 0;
    uint32_t mode = 0;
    ORV_STATUS st = OrvGetSoftErrorMode(ownHandle(cli), &mode);
    if (st != ORV_STS_OK) return ReportApiStatus(st, cli);
    cli.Print("\nController Information\n");
    cli.Print("----------------------\n");
    cli.Print("PER State: ");
    cli.Print(mode == kSoftErrorSet        ? "  SET     \n"
              : mode == kSoftErrorDisabled ? "  DISABLED\n"
                                           : "  CLEARED \n");
    // Without /disks only the controller state is shown, and the command returns 1.
    if (!disks) return 1;
    // On kOemBusNames the address column is headed B for bus, on other editions C for channel.
    cli.Print(cli.ContextInfo->oemCode == kOemBusNames ? "\nB:ID:L  PER State  PER Supported\n"
                                                       : "\nC:ID:L  PER State  PER Supported\n");
    cli.Print("------  ---------  -------------\n");
    // Each disk row is printed by softErrorLine during the enumeration; the status that ends it is
    // reported.
    st = OrvEnumSoftErrors(ownHandle(cli), &softErrorLine, &cli);
    return ReportApiStatus(st, cli);
}

int CmdDiagnosticBatteryReplace(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    const ORV_HANDLE partner = partnerOf(cli, params);
    if (partner == 0) return 0;
    ORV_NVRAM_INFO record{};
    record.batteryParameter = 0;
    return ReportApiStatus(OrvNvram(partner, kNvramBatteryReplaced, &record), cli);
}

int CmdConfigBreak(CTreskCmdCLI& cli, CParamList& /*params*/) {
    if (!CheckAdapterOpen(cli)) return 0;
    // The break point is taken on the open adapter with kBreakNow; no switch is consulted.
    return ReportApiStatus(OrvTakeABreakPoint(ownHandle(cli), kBreakNow), cli);
}

int CmdConfigDiagnosticPanicOnBreak(CTreskCmdCLI& cli, CParamList& params) {
    CParamValue* on = GivenParam(params, 0);
    if (!CheckAdapterOpen(cli)) return 0;
    // The option is set on the adapter the switch selected.
    const ORV_HANDLE partner = partnerOf(cli, params);
    if (partner == 0) return 0;
    // A missing parameter counts as off; a given one is on only when its boolean is nonzero.
    const uint32_t value = on != nullptr && on->GetBool().GetValue() != 0 ? 1 : 0;
    return ReportApiStatus(OrvTakeABreakPoint(partner, value), cli);
}

int CmdConfigDiagnosticFibTimeout(CTreskCmdCLI& cli, CParamList& params) {
    CParamValue* on = GivenParam(params, 0);
    if (!CheckAdapterOpen(cli)) return 0;
    if (partnerOf(cli, params) == 0) return 0;
    const uint32_t value = on != nullptr && on->GetBool().GetValue() != 0 ? 1 : 0;
    return ReportApiStatus(SetFibTimeoutMode(ownHandle(cli), value), cli);
}

int CmdConfigDiagnosticClearFsNvramCache(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    const ORV_HANDLE partner = partnerOf(cli, params);
    if (partner == 0) return 0;
    // Releasing orphans takes no record, so nullptr is passed.
    return ReportApiStatus(OrvNvram(partner, kNvramReleaseOrphans, nullptr), cli);
}

int CmdConfigDiagnosticShowFsNvramCache(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    const ORV_HANDLE partner = partnerOf(cli, params);
    if (partner == 0) return 0;
    ORV_NVRAM_INFO info{};
    // One read fills state, battery and total size, and they are printed only on success.
    const ORV_STATUS st = OrvNvram(partner, kNvramReadState, &info);
    if (st == ORV_STS_OK) {
        char size[kSizeTextRoom];
        cli.Print("\nNVRAM Information\n");
        cli.Print("=================\n");
        cli.Print("General State: %s\n", wordOf(kNvramStateWords, info.state));
        cli.Print("Battery State: %s\n", wordOf(kBatteryStateWords, info.battery));
        // FormatSize writes into the local buffer of kSizeTextRoom characters, and the text it
        // returns is printed.
        cli.Print("   Total size: %s\n", FormatSize(info.totalSize, size, sizeof size, 1));
    }
    return ReportApiStatus(st, cli);
}

}  // namespace ubo
