// enclosure list and enclosure show: the enclosures of the open adapter
// with their fans, power supplies, slots, temperature sensors and general
// status. Without an enclosure number every enclosure is shown; one that
// does not answer gets a line of its own and the others are still shown.
#include "ubocli/cli/cmd_disk.h"
#include "ubocli/cli/cmd_enclosure.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/handler_params.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/resolution.h"

namespace ubo {
namespace {

// A status request of the show commands and the table it feeds.
struct ShowKind {
    // The request command sent for every enclosure this kind shows, paired with subCommand below.
    int32_t command;
    int32_t subCommand;
    // PrintTables calls this printer with the reply; when it is null, PrintEnclosureAllTables runs
    // instead and the component and header arguments are dropped.
    EnclosureTablePrinter print;  // null: every table
    // A printf format taking the enclosure index, printed in place of the tables when an
    // enclosure's request fails during the walk over all enclosures.
    const char* failure;          // of an enclosure in the walk
};

// The fan, power, slot and temperature kinds share this message; the status kind has its own
// wording.
constexpr char kWalkFailure[] = "\n%2d Attempt to communicate with the enclosure failed!!\n\n";

constexpr ShowKind kShowFan = {kEncCmdFan, 0x680, &PrintEnclosureFanTable, kWalkFailure};
constexpr ShowKind kShowPower = {kEncCmdPower, 0x880, &PrintEnclosurePowerTable, kWalkFailure};
// The slot list sends the same sub-command that CmdEnclosureSetScsiid sends to read slot addresses
// before it picks a new id.
constexpr ShowKind kShowSlot = {kEncCmdSlot, kEncSubSlotList, &PrintEnclosureSlotTable,
                                kWalkFailure};
constexpr ShowKind kShowTemperature = {kEncCmdTemperature, 0x1081, &PrintEnclosureTemperatureTable,
                                       kWalkFailure};
// With no printer, each enclosure in this kind gets all five tables, each with its own header.
constexpr ShowKind kShowStatus = {
    kEncCmdEnclosure, 0x280, nullptr,
    "\n!!Attempt to communicate with enclosure number %d failed!!\n\n"};

// Any parameter that is not an enclosure is read as a component; no plain number is accepted here.
uint32_t NumberOf(CParamValue* value) {
    return value->Kind() == kParamEnclosure ? value->GetEnclosure().GetValue()
                                            : value->GetComponent().GetValue();
}

void PrintTables(CTreskCmdCLI& cli, const ShowKind& kind, const ORV_ENCLOSURE_REQUEST& reply,
                 uint32_t enclosure, uint32_t component, int header) {
    if (kind.print == nullptr)
        PrintEnclosureAllTables(cli, reply, enclosure);
    else
        kind.print(cli, reply, enclosure, component, header);
}

// One given enclosure means one request whose failure is reported and ends the command. Without
// one, every enclosure is asked in turn, and a failing enclosure only gets the kind's failure
// line.
int Show(CTreskCmdCLI& cli, CParamList& params, const ShowKind& kind) {
    if (!CheckAdapterOpen(cli)) return 0;
    const ORV_HANDLE h = cli.Session->Handle;
    if (CParamValue* given = GivenParam(params, 0)) {
        const uint32_t enclosure = NumberOf(given);
        CParamValue* part = GivenParam(params, 1);
        // Without a component parameter every component is asked for, and the printers list as
        // many as the configuration counts.
        const uint32_t component = part != nullptr ? NumberOf(part) : kAllComponents;
        ORV_ENCLOSURE_REQUEST r =
            EnclosureRequest(kind.command, kind.subCommand, enclosure, component);
        ORV_STATUS st = OrvEnclosureMgt(h, &r);
        if (st != ORV_STS_OK) return ReportApiStatus(st, cli);
        // Header 0, so the one table printed here has its header.
        PrintTables(cli, kind, r, enclosure, component, 0);
        return 1;
    }
    const int count = GetEnclosureCount(cli);
    if (count < 0) return 0;  // reported: the count could not be read
    if (count == 0) {
        // Nothing failed, yet the command still returns 0.
        cli.Print("No enclosures found.\n");
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        const uint32_t enclosure = static_cast<uint32_t>(i);
        ORV_ENCLOSURE_REQUEST r =
            EnclosureRequest(kind.command, kind.subCommand, enclosure, kAllComponents);
        // The status is not passed to ReportApiStatus here, so the walk goes on. With 3 enclosures
        // where enclosure 1 fails, the tables of 0 and 2 are printed around the failure line for
        // 1.
        if (OrvEnclosureMgt(h, &r) != ORV_STS_OK) {
            cli.Print(kind.failure, i);
            continue;
        }
        // The index doubles as the header flag, so only enclosure 0 prints the table header and
        // later enclosures add rows under it.
        PrintTables(cli, kind, r, enclosure, kAllComponents, i);
    }
    // Returns 1 even when every enclosure in the walk failed.
    return 1;
}

// The configuration of one enclosure; the status of the request.
ORV_STATUS ReadConfiguration(CTreskCmdCLI& cli, uint32_t enclosure, ORV_ENCLOSURE_REQUEST& r) {
    // The whole record is overwritten. GetEnclosureComponentCount and FormatEnclosureAddress send
    // this same configuration request.
    r = EnclosureRequest(kEncCmdEnclosure, kEncSubInformation, enclosure, 0);
    return OrvEnclosureMgt(cli.Session->Handle, &r);
}

}  // namespace

int CmdEnclosureShowFan(CTreskCmdCLI& cli, CParamList& params) {
    return Show(cli, params, kShowFan);
}
int CmdEnclosureShowPower(CTreskCmdCLI& cli, CParamList& params) {
    return Show(cli, params, kShowPower);
}
int CmdEnclosureShowSlot(CTreskCmdCLI& cli, CParamList& params) {
    return Show(cli, params, kShowSlot);
}
int CmdEnclosureShowTemperature(CTreskCmdCLI& cli, CParamList& params) {
    return Show(cli, params, kShowTemperature);
}
int CmdEnclosureShowStatus(CTreskCmdCLI& cli, CParamList& params) {
    return Show(cli, params, kShowStatus);
}

int CmdEnclosureList(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    const bool full = SwitchIsTrue(params, "/full");
    CParamValue* given = GivenParam(params, 0);
    ORV_ENCLOSURE_REQUEST r{};
    // /all lists every enclosure even when an enclosure number is given.
    if (given == nullptr || SwitchIsTrue(params, "/all")) {
        const int count = GetEnclosureCount(cli);
        if (count < 0) return 0;  // reported: the count could not be read
        if (count == 0) {
            cli.Print("No enclosures found.\n");
            return 0;
        }
        for (int i = 0; i < count; ++i) {
            ORV_STATUS st = ReadConfiguration(cli, static_cast<uint32_t>(i), r);
            // Unlike the show walk, the first failing enclosure ends the list with its status
            // reported. Rows already printed stay on screen.
            if (st != ORV_STS_OK) {
                cli.Print("Enclosure %d not found.\n", i);
                return ReportApiStatus(st, cli);
            }
            // The index is the header flag, so the header comes out only before enclosure 0.
            PrintEnclosureListRow(cli, r, static_cast<uint32_t>(i), i, full);
        }
        return 1;
    }
    const uint32_t enclosure = NumberOf(given);
    ORV_STATUS st = ReadConfiguration(cli, enclosure, r);
    if (st != ORV_STS_OK) {
        cli.Print("enclosure %d not found.\n", static_cast<int>(enclosure));
        return ReportApiStatus(st, cli);
    }
    PrintEnclosureListRow(cli, r, enclosure, 0, full);
    return 1;
}

}  // namespace ubo
