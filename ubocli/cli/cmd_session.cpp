// open, close, exit, toggle_more, history_size, reset_window, logfile start
// and end, and disk show default.
#include "ubocli/cli/cmd_session.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/core/adapter_open.h"
#include "ubocli/api/core/adapter_queries.h"
#include "ubocli/api/core/api_cleanup.h"
#include "ubocli/api/events/task_list.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/handler_params.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/process.h"
#include "ubocli/cli/resolution.h"
#include "ubocli/os/access_type.h"

namespace ubo {

namespace {

constexpr const char* kNoAdapterPrompt = "CLI > ";
constexpr const char* kContextPromptFormat = "_%s> ";
// The adapter and domain names are copied into rooms of 256 characters.
constexpr size_t kNameRoom = 255;
// A log file error line: the path (at most a parameter's length) and the
// system's text.
constexpr size_t kLogErrorText = 1024;

// Server kinds handed to the open (only remote opens read them).
constexpr uint32_t kServerDefault = 1;
constexpr uint32_t kServerNetware = 2;
constexpr uint32_t kServerNotNetware = 3;

// General information field 48 (partner mode): 1 the adapter has a
// partner; 2 with field 49 set it belongs to a cluster.
constexpr uint32_t kPartnerModePartner = 1;
constexpr uint32_t kPartnerModeCluster = 2;

std::string StringParam(CParamList& params, int i) {
    CParamValue* value = GivenParam(params, i);
    if (value == nullptr || value->Kind() != kParamString) return {};
    return value->GetString().GetValue();
}

bool ExpectsPartner(const ORV_GENERAL_INFO& info) {
    return info.partnerMode == kPartnerModePartner ||
           (info.partnerMode == kPartnerModeCluster && info.partnerPresent != 0);
}

void ClearSession(CTreskCmdCLI& cli) {
    cli.Session->Handle = 0;
    cli.AdapterCount = 0;
}

}  // namespace

ORV_STATUS TakeSessionAdapter(CTreskCmdCLI& cli, ORV_HANDLE handle) {
    CliSession& session = *cli.Session;
    session.Handle = handle;
    uint32_t count = 0;
    if (OrvGetAdapterIdList(handle, &count, cli.AdapterIds, sizeof cli.AdapterIds) != ORV_STS_OK) {
        count = 1;  // the adapter itself
    }
    cli.AdapterCount =
        count < CTreskCmdCLI::kAdapterIdSlots ? count : CTreskCmdCLI::kAdapterIdSlots;
    OrvGetGeneralInformation(handle, &session.GeneralInfo);
    // Task 0: a progress line for every task of the adapter from now on.
    return OrvGetTaskProgress(handle, 0, 0, TaskProgressCallback, &cli);
}

ORV_STATUS CTreskCmdCLI::AttachAdapter(ORV_HANDLE handle, uint32_t openCloseAllowed) {
    Session->OpenCloseAllowed = openCloseAllowed;
    return TakeSessionAdapter(*this, handle);
}

int CmdOpen(CTreskCmdCLI& cli, CParamList& params) {
    CliSession& session = *cli.Session;
    const std::string name = StringParam(params, 0).substr(0, kNameRoom);
    std::string domain;
    if (CParamValue* value = GivenSwitch(params, "/domain");
        value != nullptr && value->Kind() == kParamString) {
        domain = std::string(value->GetString().GetValue()).substr(0, kNameRoom);
    }
    const bool readOnly = SwitchIsTrue(params, "/readonly");
    const bool snapshot = SwitchIsTrue(params, "/snapshot");
    uint32_t serverKind = kServerDefault;
    if (SwitchIsTrue(params, "/netware")) serverKind = kServerNetware;
    if (SwitchIsFalse(params, "/netware")) serverKind = kServerNotNetware;

    if (session.OpenCloseAllowed == 0) {
        cli.PrintCommandNotFound();
        return 0;
    }
    if (session.Handle != 0) {
        OrvCloseAdapter(session.Handle);  // the next open replaces it whatever it answers
        ClearSession(cli);
    }
    cli.SetPrompt(kNoAdapterPrompt, kContextPromptFormat);
    if (readOnly && snapshot) {
        cli.PrintCommandError("Conflicting switch settings.");
        return 0;
    }
    uint32_t access = ORV_ACC_READ_WRITE;
    if (readOnly) access = ORV_ACC_READ_ONLY;
    if (snapshot) access = ORV_ACC_SNAPSHOT;
    if (ClusterForAll != 0) OrvSetClusterForAll();

    ORV_STATUS status = ORV_STS_API_TOO_OLD;
    ORV_HANDLE handle = 0;
    ORV_HANDLE partner = 0;
    ORV_GENERAL_INFO local{};
    OrvGetGeneralInformation(0, &local);
    if (local.apiVersion.buildNumber > kOldestApiBuild) {
        status = OrvOpenAdapter2A(name.c_str(), domain.empty() ? nullptr : domain.c_str(),
                                  kCliBuildNumber, access, serverKind, OpenStatusCallback, &cli,
                                  &handle, &partner);
    }
    if (status == ORV_STS_OK || status == ORV_STS_PARTNER_NOT_FOUND) {
        TakeSessionAdapter(cli, handle);
        const ORV_GENERAL_INFO& info = session.GeneralInfo;
        if (info.maintenanceMode != 0) {
            cli.Print("************* Adapter In Maintenance Mode *************\n");
        }
        if (info.dirtyFileSystems != 0) {
            cli.Print("*** Full Verify File System Required For Dirty File Systems ***\n");
        }
        if (status == ORV_STS_OK && partner == 0 && ExpectsPartner(info)) {
            status = ORV_STS_PARTNER_NOT_FOUND;
        }
        std::string prompt = name;
        for (char& c : prompt) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        prompt += "> ";
        cli.SetPrompt(prompt.c_str(), kContextPromptFormat);
        if (partner != 0) {
            cli.Print("************* Adapter In Cluster Configuration *************\n");
        } else if (status == ORV_STS_PARTNER_NOT_FOUND) {
            // A clustered adapter without its partner is still usable.
            cli.Print("************* Couldn't Open Partner Adapter *************\n");
            status = ORV_STS_OK;
        }
    }
    cli.ComputeContextFlags();
    return ReportApiStatus(status, cli);
}

int CmdClose(CTreskCmdCLI& cli, CParamList& /*params*/) {
    if (!CheckAdapterOpen(cli)) return 0;
    CliSession& session = *cli.Session;
    if (session.OpenCloseAllowed == 0) {
        cli.PrintCommandNotFound();
        return 0;
    }
    const ORV_STATUS status = OrvCloseAdapter(session.Handle);
    ClearSession(cli);
    cli.ComputeContextFlags();
    cli.SetPrompt(kNoAdapterPrompt, kContextPromptFormat);
    return ReportApiStatus(status, cli);
}

int CmdExit(CTreskCmdCLI& cli, CParamList& /*params*/) {
    CliSession& session = *cli.Session;
    if (session.OpenCloseAllowed == 0) {
        cli.PrintCommandNotFound();
        return 0;
    }
    if (session.Handle != 0) {
        OrvCloseAdapter(session.Handle);
        ClearSession(cli);
    }
    OrvApiCleanup();
    ExitCli(0);
}

int CmdToggleMore(CTreskCmdCLI& cli, CParamList& /*params*/) {
    cli.MoreEnabled = cli.MoreEnabled == 0 ? 1 : 0;
    cli.Print("     <Press any key to continue> has been turned %s.\n",
              cli.MoreEnabled != 0 ? "on" : "off");
    return 1;
}

int CmdHistorySize(CTreskCmdCLI& cli, CParamList& params) {
    CParamValue* value = GivenParam(params, 0);
    // Without a number (the parser asks for one) the stored word is shown.
    long long shown = cli.HistorySize;
    if (value != nullptr && value->Kind() == kParamInt && value->GetInt().IsSet()) {
        // The size is a 32-bit word that the history compares unsigned, so
        // a negative number keeps every line as the largest ones do: any
        // number the word holds, either way, is taken and shown as typed; a
        // wider one would be some other size than the one typed.
        if (!TakeWord(cli, value, cli.HistorySize, kWord32)) return 0;
        shown = value->GetInt().GetValue();
    }
    cli.Print("\t\tHistory size has been set to %lld\n", shown);
    return 1;
}

int CmdResetWindow(CTreskCmdCLI& /*cli*/, CParamList& /*params*/) {
    CliResetWindow();
    return 1;
}

int CmdLogfileStart(CTreskCmdCLI& cli, CParamList& params) {
    const std::string path = StringParam(params, 0);
    const int append = SwitchIsTrue(params, "/append") ? 1 : 0;
    if (path.empty() || cli.OpenLogFile(path.c_str(), append) == 0) {
        cli.PrintCommandError("Could not open log file.");
        return 0;
    }
    // The file is in place: this line is the first it receives.
    cli.Print("File %s receiving all output.\n", path.c_str());
    return 1;
}

int CmdLogfileEnd(CTreskCmdCLI& cli, CParamList& /*params*/) {
    CTreskCmdCLI::LogFileErrors errors;
    if (cli.CloseLogFile(&errors) == 0) {
        cli.PrintCommandError("Could not close log file.");
        return 0;
    }
    if (errors.write == 0 && errors.close == 0) {
        cli.Print("Log file closed.");
        return 1;
    }
    // The file is closed all the same; the user learns it does not hold
    // the whole session.
    char text[kLogErrorText];
    const char* path = cli.LogFilePath().c_str();
    if (errors.write != 0) {
        std::snprintf(text, sizeof text, "Log file %s is incomplete: writing to it failed (%s).",
                      path, std::strerror(errors.write));
        cli.PrintCommandError(text);
    }
    if (errors.close != 0) {
        std::snprintf(text, sizeof text, "Could not close log file %s: %s.", path,
                      std::strerror(errors.close));
        cli.PrintCommandError(text);
    }
    return 0;
}

int CmdDiskShowDefault(CTreskCmdCLI& cli, CParamList& /*params*/) {
    CParamScsiDevice& device = cli.Session->DefaultDevice;
    if (device.IsSet()) {
        cli.Print("\nDefault Scsi: %s\n", device.GetValueText());
    } else {
        cli.Print("\nNo Default\n");
    }
    return 0;
}

}  // namespace ubo
