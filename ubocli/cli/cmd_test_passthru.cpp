// clitest passthru: every storage device, then every vSCSI device, gets a
// standard INQUIRY and a LOG SENSE of the informational-exceptions page;
// SAF-TE enclosure processors also TEST UNIT READY, SEND DIAGNOSTIC and
// RECEIVE DIAGNOSTIC RESULTS. Each command block, reply and sense block is
// dumped.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "ubocli/api/devices/scsi_device.h"
#include "ubocli/api/devices/storage_device.h"
#include "ubocli/cli/cli_session.h"
#include "ubocli/cli/cmd_test_probes.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/resolution.h"

namespace ubo {
namespace {

// Enumeration status that ends a device list normally; any other non-OK status is reported after
// the count.
constexpr ORV_STATUS kStsNoMoreDevices = 10;
// The processorKind value that selects the SAF-TE command sequence in probe.
constexpr uint32_t kSafTe = 2;
// Transfer directions passed to OrvSendScsiCommand: no data, device to host, host to device.
constexpr uint32_t kDirNone = 0, kDirIn = 1, kDirOut = 2;
constexpr uint32_t kSrbSuccess = 1, kSrbError = 4, kSrbDataOverrun = 18;
// These sizes match the CDB allocation lengths: INQUIRY 0x24 = 36, LOG SENSE 0x0012 = 18, RECEIVE
// DIAGNOSTIC 0xFF = 255; sense is capped at 32.
constexpr uint32_t kInquiryBytes = 36, kLogBytes = 18, kDiagnosticBytes = 255, kSenseBytes = 32;

struct SrbName {
    uint32_t status;
    const char* name;
};
// Searched linearly by SrbStatusName; 12 and 23 to 31 are absent and so print "UNKNOWN".
constexpr SrbName kSrbNames[] = {
    {1, "ORV_SRB_STATUS_SUCCESS"},
    {2, "ORV_SRB_STATUS_ABORTED"},
    {3, "ORV_SRB_STATUS_ABORT_FAILED"},
    {4, "ORV_SRB_STATUS_ERROR"},
    {5, "ORV_SRB_STATUS_BUSY"},
    {6, "ORV_SRB_STATUS_INVALID_REQUEST"},
    {7, "ORV_SRB_STATUS_INVALID_PATH_ID"},
    {8, "ORV_SRB_STATUS_NO_DEVICE"},
    {9, "ORV_SRB_STATUS_TIMEOUT"},
    {10, "ORV_SRB_STATUS_SELECTION_TIMEOUT"},
    {11, "ORV_SRB_STATUS_COMMAND_TIMEOUT"},
    {13, "ORV_SRB_STATUS_MESSAGE_REJECTED"},
    {14, "ORV_SRB_STATUS_BUS_RESET"},
    {15, "ORV_SRB_STATUS_PARITY_ERROR"},
    {16, "ORV_SRB_STATUS_REQUEST_SENSE_FAILED"},
    {17, "ORV_SRB_STATUS_NO_HBA"},
    {18, "ORV_SRB_STATUS_DATA_OVERRUN"},
    {19, "ORV_SRB_STATUS_UNEXPECTED_BUS_FREE"},
    {20, "ORV_SRB_STATUS_PHASE_SEQUENCE_FAILURE"},
    {21, "ORV_SRB_STATUS_BAD_SRB_BLOCK_LENGTH"},
    {22, "ORV_SRB_STATUS_REQUEST_FLUSHED"},
    {32, "ORV_SRB_STATUS_INVALID_LUN"},
    {33, "ORV_SRB_STATUS_INVALID_TARGET_ID"},
    {34, "ORV_SRB_STATUS_BAD_FUNCTION"},
    {35, "ORV_SRB_STATUS_ERROR_RECOVERY"},
};

char printableOrBlank(uint8_t c) {
    // Only ASCII letters and digits are shown; spaces, punctuation and bytes 0x80 and above become
    // a blank.
    return std::isalnum(c) != 0 && c < 0x80 ? static_cast<char>(c) : ' ';
}

using Enumerate = ORV_STATUS (*)(ORV_HANDLE, uint32_t, const ORV_DEVICE_ID*,
                                 ORV_STORAGE_DEVICE_INFO*);

// One command to the device: its outcome (send status, SRB status, lengths).
struct Exchange {
    // A send that fails leaves status non-OK, and callers then ignore the other fields.
    ORV_STATUS status = 0;
    uint32_t srb = 0, transferred = 0, senseLength = 0;
    uint8_t sense[kSenseBytes] = {};
};

Exchange send(CTreskCmdCLI& cli, const ORV_DEVICE_ID& d, const uint8_t* cdb, uint32_t cdbLength,
              void* data, uint32_t dataLength, uint32_t direction, uint32_t senseWanted) {
    Exchange x;
    // senseWanted asks the call to return sense data into x.sense, with the capacity passed as
    // kSenseBytes.
    x.status = OrvSendScsiCommand(cli.Session->Handle, &d, cdbLength, cdb, &x.transferred, data,
                                  dataLength, direction, senseWanted, &x.senseLength, x.sense,
                                  kSenseBytes, &x.srb);
    // Never dump more than the buffers hold, whatever the lengths say.
    x.transferred = std::min(x.transferred, dataLength);
    x.senseLength = std::min<uint32_t>(x.senseLength, kSenseBytes);
    return x;
}

void header(CTreskCmdCLI& cli, const char* what, const ORV_DEVICE_ID& d, const uint8_t* cdb,
            uint32_t n) {
    cli.Print("Sending %s to %hhd:%hhd:%hhd, card: 0x%08X\n", what, d.bus, d.target, d.lun,
              d.hostAdapterId);
    cli.Print("CDB:\n");
    PrintHexDump(cli, cdb, n);
}

void senseBlock(CTreskCmdCLI& cli, const Exchange& x) {
    // Prints nothing when no sense bytes came back.
    if (x.senseLength == 0) return;
    cli.Print("Sense Data, Length sense data received: %d, max size: %d\n", x.senseLength,
              kSenseBytes);
    cli.Print("Sense DATA:\n");
    PrintHexDump(cli, x.sense, x.senseLength);
}

void probe(CTreskCmdCLI& cli, const ORV_STORAGE_DEVICE_INFO& record) {
    const ORV_DEVICE_ID& d = record.device;
    // Standard INQUIRY, opcode 0x12, with allocation length 0x24 = 36 in byte 4.
    static const uint8_t kInquiry[6] = {0x12, 0, 0, 0, 0x24, 0};
    uint8_t inquiry[kInquiryBytes] = {};
    header(cli, "Inquiry", d, kInquiry, sizeof kInquiry);
    // Sense is not requested here, and the dump below shows all 36 bytes even if fewer arrived;
    // bytes never received stay zero.
    Exchange x = send(cli, d, kInquiry, 6, inquiry, kInquiryBytes, kDirIn, 0);
    if (x.status == ORV_STS_OK) {
        cli.Print("Scsi Inquiry Command Results: %d - %s\n", x.srb, SrbStatusName(x.srb));
        cli.Print("Length results received: %d, expected: %d\n", x.transferred, kInquiryBytes);
        cli.Print("DATA:\n");
        PrintHexDump(cli, inquiry, kInquiryBytes);
    } else {
        cli.Print("Could not send Inquiry Scsi Command\n");
        ReportApiStatus(x.status, cli);
    }

    // LOG SENSE, opcode 0x4D; byte 2 is 0x6F, which gives page control 01 and page 0x2F; bytes 7
    // and 8 give an allocation length of 18.
    static const uint8_t kLogSense[10] = {0x4D, 0, 0x6F, 0, 0, 0, 0, 0, 0x12, 0};
    uint8_t log[kLogBytes] = {};
    header(cli, "Log Sense", d, kLogSense, sizeof kLogSense);
    x = send(cli, d, kLogSense, 10, log, kLogBytes, kDirIn, 1);
    if (x.status == ORV_STS_OK) {
        cli.Print("Scsi Log Sense Command Results: %d - %s\n", x.srb, SrbStatusName(x.srb));
        cli.Print("Length results received: %d, max size: %d, lengthOfSenseDataReturned: %d\n",
                  x.transferred, kLogBytes, x.senseLength);
        cli.Print("DATA:\n");
        // Unlike the inquiry dump, only the bytes actually transferred are shown.
        PrintHexDump(cli, log, x.transferred);
        senseBlock(cli, x);
    } else {
        cli.Print("Could not send Log Sense Scsi Command\n");
        ReportApiStatus(x.status, cli);
    }

    // Devices other than SAF-TE get only the two commands above.
    if (record.processorKind != kSafTe) return;
    cli.Print("Detected SAF-TE Device\n");
    static const uint8_t kTestUnitReady[6] = {0, 0, 0, 0, 0, 0};
    header(cli, "Test Unit Ready", d, kTestUnitReady, 6);
    x = send(cli, d, kTestUnitReady, 6, nullptr, 0, kDirNone, 1);
    if (x.status == ORV_STS_OK) {
        cli.Print("Test Unit Ready Results: %d - %s\n", x.srb, SrbStatusName(x.srb));
        senseBlock(cli, x);
    } else {
        cli.Print("Could not send Test Unit Ready Command\n");
        ReportApiStatus(x.status, cli);
    }

    // SEND DIAGNOSTIC, opcode 0x1D, with 0x10 (the PF bit) in byte 1 and a 4-byte parameter list
    // made entirely of zeros.
    static const uint8_t kSendDiagnostic[6] = {0x1D, 0x10, 0, 0, 4, 0};
    uint8_t page[4] = {};
    header(cli, "Send Diagnostic", d, kSendDiagnostic, 6);
    cli.Print("Write DATA:\n");
    PrintHexDump(cli, page, sizeof page);
    x = send(cli, d, kSendDiagnostic, 6, page, sizeof page, kDirOut, 1);
    if (x.status != ORV_STS_OK) {
        cli.Print("Could not send Send Diagnostic Command\n");
        ReportApiStatus(x.status, cli);
        return;
    }
    cli.Print("Send Diagnostic Results: %d - %s\n", x.srb, SrbStatusName(x.srb));
    // Any returned sense ends the sequence before RECEIVE DIAGNOSTIC is sent.
    if (x.senseLength != 0) {
        senseBlock(cli, x);
        return;
    }
    // Only SRB success or data overrun goes on to read the diagnostic results.
    if (x.srb != kSrbSuccess && x.srb != kSrbDataOverrun) return;

    // RECEIVE DIAGNOSTIC RESULTS, opcode 0x1C, with allocation length 0xFF = 255 in byte 4.
    static const uint8_t kReceiveDiagnostic[6] = {0x1C, 0, 0, 0, 0xFF, 0};
    uint8_t results[kDiagnosticBytes] = {};
    header(cli, "Receive Diagnostic", d, kReceiveDiagnostic, 6);
    x = send(cli, d, kReceiveDiagnostic, 6, results, kDiagnosticBytes, kDirIn, 1);
    if (x.status == ORV_STS_OK) {
        cli.Print("Receive Diagnostic Results: %d - %s\n", x.srb, SrbStatusName(x.srb));
        // When the SRB status is error, the data dump is skipped but the sense block is still
        // shown.
        if (x.srb != kSrbError) {
            cli.Print("DATA:\n");
            PrintHexDump(cli, results, x.transferred);
        }
        senseBlock(cli, x);
    } else {
        cli.Print("Could not send Send Diagnostic Command\n");
        ReportApiStatus(x.status, cli);
    }
}

// Walks the list one device at a time: the first call passes a null cursor, and each later call
// passes the last device returned.
void probeDevicesWithScsi(CTreskCmdCLI& cli, const char* label, Enumerate enumerate) {
    cli.Print("\nEnumerating %s\n", label);
    int count = 0;
    ORV_STORAGE_DEVICE_INFO record{};
    ORV_DEVICE_ID previous{};
    const ORV_DEVICE_ID* from = nullptr;
    ORV_STATUS st;
    while ((st = enumerate(cli.Session->Handle, 1, from, &record)) == ORV_STS_OK) {
        ++count;
        probe(cli, record);
        // The cursor is copied out of record because the next enumerate call writes into record.
        previous = record.device;
        from = &previous;
    }
    cli.Print("Found %d %s\n", count, label);
    // Reaching the end of the list is silent; any other stop status is reported after the count.
    if (st != kStsNoMoreDevices) ReportApiStatus(st, cli);
}

}  // namespace

const char* SrbStatusName(uint32_t status) {
    for (const SrbName& n : kSrbNames)
        if (n.status == status) return n.name;
    return "UNKNOWN";
}

void PrintHexDump(CTreskCmdCLI& cli, const uint8_t* bytes, uint32_t length) {
    // Prints rows of 8 bytes, e.g. length 18 gives rows of 8, 8 and 2.
    for (uint32_t at = 0; at < length; at += 8) {
        const uint32_t n = std::min<uint32_t>(8, length - at);
        // hex fits 8 two-digit bytes separated by single spaces (23 characters) and chars fits 8
        // characters with spaces between them (15), each plus a terminator.
        char hex[3 * 8 + 1] = {}, chars[2 * 8 + 1] = {};
        int h = 0, c = 0;
        for (uint32_t i = 0; i < 8; ++i) {
            if (i < n)
                h += std::snprintf(hex + h, sizeof hex - h, i ? " %02x" : "%02x", bytes[at + i]);
            else
                h += std::snprintf(hex + h, sizeof hex - h, "   ");
        }
        for (uint32_t i = 0; i < n; ++i)
            c += std::snprintf(chars + c, sizeof chars - c, i ? " %c" : "%c",
                               printableOrBlank(bytes[at + i]));
        // A single byte keeps the blanks of its format after its character.
        cli.Print("\t%s - %s%s\n", hex, chars, n == 1 ? "      " : "");
    }
}

int CmdClitestPassthru(CTreskCmdCLI& cli, CParamList& /*params*/) {
    if (!CheckAdapterOpen(cli)) return 0;
    // Controller-managed devices are probed first, then vSCSI devices, each with its own
    // enumeration function and count.
    probeDevicesWithScsi(cli, "Controller Managed Devices", OrvGetStorageDeviceInfo);
    probeDevicesWithScsi(cli, "vSCSI Devices", OrvGetScsiStorageDeviceInfo);
    // Returns 1 whenever the adapter was open, even if some commands could not be sent.
    return 1;
}

}  // namespace ubo
