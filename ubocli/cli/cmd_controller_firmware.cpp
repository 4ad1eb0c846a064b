// The controller's firmware: written from a flash-image set, compared with
// one, or saved as one.
#include <memory>
#include <new>

#include "ubocli/api/maintenance/flash_update.h"
#include "ubocli/api/maintenance/ufi_format.h"
#include "ubocli/cli/cli_session.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/handler_params.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/resolution.h"

namespace ubo {
namespace {

const char* fileParam(CParamList& params) {
    CParamValue* file = GivenParam(params, 0);
    return file != nullptr ? file->GetString().GetCStr() : "";
}

// Loads the set into a buffer of its own (room for the header, the
// directory and the largest image) and writes or compares it; the text is
// printed when the flash request succeeded.
int flashFromSet(CTreskCmdCLI& cli, CParamList& params, uint32_t mode, const char* success) {
    if (!CheckAdapterOpen(cli)) return 0;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kFlashImageBufferBytes]);
    if (!buffer) return ReportApiStatus(ORV_STS_OUT_OF_MEMORY, cli);
    const ORV_HANDLE handle = cli.Session->Handle;
    ORV_STATUS status =
        OrvCreateUFIfromFile(handle, fileParam(params), buffer.get(), kFlashImageBufferBytes);
    if (status == ORV_STS_OK) {
        status = OrvUpdateFlash(buffer.get(), mode, handle);
        if (status == ORV_STS_OK) cli.Print("%s", success);
    }
    return ReportApiStatus(status, cli);
}

}  // namespace

int CmdControllerFirmwareUpdate(CTreskCmdCLI& cli, CParamList& params) {
    return flashFromSet(cli, params, kFlashWrite,
                        "\n!!The controller's firmware has been successfully updated; you need to "
                        "restart the system!!.\n");
}

int CmdControllerFirmwareCompare(CTreskCmdCLI& cli, CParamList& params) {
    return flashFromSet(
        cli, params, kFlashCompare,
        "\nThe controller's firmware matches the firmware in the specified flash image file.\n");
}

int CmdControllerFirmwareSave(CTreskCmdCLI& cli, CParamList& params) {
    if (!CheckAdapterOpen(cli)) return 0;
    const uint32_t unconditional = SwitchIsTrue(params, "/unconditional") ? 1 : 0;
    return ReportApiStatus(
        OrvSaveFirmwareImage(cli.Session->Handle, fileParam(params), unconditional), cli);
}

}  // namespace ubo
