// The enclosure processor's replies as tables: its configuration (the
// enclosure list) and its status (general status, fans, power supplies,
// slots, temperature sensors). Component counts come from the
// configuration; the status reply describes at most 16 of each kind, so a
// processor that claims more gets its first 16 shown.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ubocli/api/devices/storage_device.h"
#include "ubocli/cli/cmd_disk.h"
#include "ubocli/cli/cmd_enclosure.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/resolution.h"

namespace ubo {
namespace {

// The configuration reply (request 2 / 0x240), offsets in the reply.
namespace config {
// Byte offsets into the data of the configuration reply. The counts and the speaker flag are
// 4-byte words. The address holds three bytes (bus, target, lun). Vendor, product and firmware are
// 8, 16 and 4 bytes wide, the sizes ConfigText reads them with.
constexpr size_t kStandard = 0, kFans = 4, kPowerSupplies = 8, kSlots = 12, kDoors = 16,
                 kSensors = 20, kSpeaker = 24, kAddress = 32, kDiagnostic = 44, kVendor = 45,
                 kProduct = 53, kFirmware = 69, kEnclosureId = 76;
// The standard word value that the list prints as SAF-TE; any other value prints UNKNOWN.
constexpr uint32_t kSafTe = 16;
}  // namespace config

// The status reply (332 bytes, 16 components of each kind).
namespace status {
// Fans, power supplies and doors take one byte per component (16 bytes each, 28 to 76). The 16
// two-byte temperatures end at 108, where the slot addresses (kEncSlotAddresses) begin. 16 times 8
// bytes ends at 236 for the two-byte insertion counts, and 268 plus 16 state words ends at 332.
constexpr size_t kUptime = 0, kPowerCycles = 4, kAlarm = 8, kAbnormal = 12, kThreshold = 16,
                 kInterval = 20, kFans = 28, kPowerSupplies = 44, kDoors = 60, kTemperatures = 76,
                 kInsertions = 236, kSlotStates = 268;
}  // namespace status

// The uptime word counts minutes. 1565 minutes gives day 1565/1440 = 1, hour 125/60 = 2 and minute
// 1565%60 = 5, printed as 1:02:05.
constexpr uint32_t kMinutesPerDay = 1440, kMinutesPerHour = 60;

// The text of a state value; nothing for a value without one.
struct StateText {
    uint32_t value;
    const char* text;
};
template <size_t N>
const char* TextOf(const StateText (&table)[N], uint32_t value) {
    // A linear search on exact equality. A value missing from the table gives the empty string, so
    // that cell stays blank.
    for (const StateText& s : table)
        if (s.value == value) return s.text;
    return "";
}

// The texts are padded to the column width, so the columns after them stay aligned.
constexpr StateText kDoorStates[] = {{0, "UNKNOWN  "}, {1, "LOCKED   "}, {2, "UNLOCKED "}};
constexpr StateText kFanStates[] = {
    {0, "UNKNOWN      "}, {1, "OK           "}, {2, "BAD          "}, {4, "NOT INSTALLED"}};
// Each state is matched as one whole value, not as bits. A byte with two of these bits set, such
// as 5, matches none and prints nothing.
constexpr StateText kPowerStates[] = {{0, "UNKNOWN       UNKNOWN"}, {1, "ON            OK     "},
                                      {2, "OFF           OK     "}, {4, "ON            BAD    "},
                                      {8, "OFF           BAD    "}, {16, "INSTALLED     UNKNOWN"},
                                      {32, "NOT INSTALLED -------"}};
constexpr StateText kDiagnosticStates[] = {
    {0, " UNKNOWN    "}, {1, " PASSED     "}, {2, " FAILED     "}};

// The slot state word's bits 1 to 9, each printed when set.
constexpr const char* kSlotConditions[] = {
    "FAULTY ",  "REBUILD ",  "FAILED ",   "CRITICAL ",    "SCRUB ",
    "WARNING ", "UNCONFIG ", "HOTSPARE ", "REBUILDSTOP ",
};
// Bit 0 chooses OK or ERROR; bits 24 to 26 mark presence, insert/remove readiness and activation.
constexpr uint32_t kSlotOk = 1u << 0, kSlotPresent = 1u << 24, kSlotReady = 1u << 25,
                   kSlotActivated = 1u << 26;

uint8_t ReplyByte(const ORV_ENCLOSURE_REQUEST& r, size_t offset) {
    return r.data[offset];
}

// The header every table starts with.
void PrintHeader(CTreskCmdCLI& cli, const char* heading, const char* dashes) {
    // Each heading and dash line carries its own newline; only the ID column heading text comes
    // from AddressHeading.
    cli.Print("\n");
    cli.Print("Enclosure\n");
    cli.Print("ID (%s) %s", AddressHeading(cli), heading);
    cli.Print("%s", dashes);
}

// The components a table lists: the one asked for, or every one the
// configuration counts.
struct Components {
    // A half-open range: first is included, end is not.
    uint32_t first, end;
};
Components ComponentsOf(CTreskCmdCLI& cli, uint32_t enclosure, uint32_t component, uint32_t kind) {
    // A named component is used as given, without reading the configuration; component 3 gives the
    // range 3 to 4.
    if (component != kAllComponents) return {component, component + 1};
    int n = GetEnclosureComponentCount(cli, enclosure, kind);
    // A failed count (-1, already reported) gives an empty range, so the table keeps its header
    // but lists no rows.
    return {0, n > 0 ? static_cast<uint32_t>(n) : 0};
}

// A text field of the configuration reply, cut and terminated.
template <size_t N>
struct ConfigText {
    ConfigText(const ORV_ENCLOSURE_REQUEST& r, size_t offset) {
        // Exactly N bytes are copied and then terminated, so a field with no zero byte shows all N
        // characters, and an inner zero byte ends it early.
        std::memcpy(text, r.data + offset, N);
        text[N] = '\0';
    }
    char text[N + 1];
};

}  // namespace

ORV_ENCLOSURE_REQUEST EnclosureRequest(int32_t command, int32_t subCommand, uint32_t enclosure,
                                       uint32_t component, uint32_t value) {
    // Value-initialised, so every field not set below is zero.
    ORV_ENCLOSURE_REQUEST r{};
    r.command = command;
    r.subCommand = subCommand;
    r.param1 = enclosure;
    r.param2 = component;
    r.param3 = value;
    return r;
}

int GetEnclosureCount(CTreskCmdCLI& cli) {
    if (!CheckAdapterOpen(cli)) return 0;
    ORV_ENCLOSURE_REQUEST r = EnclosureRequest(kEncCmdCount, 0, 0, 0);
    ORV_STATUS st = OrvEnclosureMgt(cli.Session->Handle, &r);
    if (st != ORV_STS_OK) {
        ReportApiStatus(st, cli);
        return -1;
    }
    // Clamped to INT32_MAX so that a huge count stays positive and -1 keeps meaning a reported
    // failure.
    return static_cast<int>(std::min<uint32_t>(ReplyWord(r, 0), INT32_MAX));
}

int GetEnclosureComponentCount(CTreskCmdCLI& cli, uint32_t enclosure, uint32_t kind) {
    // Every call sends a fresh configuration request, so each table costs one for the address and
    // one more for the count.
    ORV_ENCLOSURE_REQUEST r = EnclosureRequest(kEncCmdEnclosure, kEncSubInformation, enclosure, 0);
    ORV_STATUS st = OrvEnclosureMgt(cli.Session->Handle, &r);
    if (st != ORV_STS_OK) {
        ReportApiStatus(st, cli);
        return -1;
    }
    size_t offset;
    switch (kind) {
        case kEncFans:
            offset = config::kFans;
            break;
        case kEncPowerSupplies:
            offset = config::kPowerSupplies;
            break;
        case kEncSlots:
            offset = config::kSlots;
            break;
        case kEncSensors:
            offset = config::kSensors;
            break;
        case kEncDoors:
            offset = config::kDoors;
            break;
        case kEncSpeaker:
            // The speaker is a flag, so this kind answers only 1 or 0.
            return ReplyWord(r, config::kSpeaker) != 0 ? 1 : 0;
        default:
            // An unknown kind gets -1 with nothing reported.
            return -1;
    }
    // A processor claiming 20 fans gives 16, the most the status reply holds.
    return static_cast<int>(std::min(ReplyWord(r, offset), kEncComponentsMax));
}

int FormatEnclosureAddress(CTreskCmdCLI& cli, uint32_t enclosure, char* text) {
    // The text is empty when the request fails.
    text[0] = '\0';
    ORV_ENCLOSURE_REQUEST r = EnclosureRequest(kEncCmdEnclosure, kEncSubInformation, enclosure, 0);
    if (ORV_STATUS st = OrvEnclosureMgt(cli.Session->Handle, &r); st != ORV_STS_OK) {
        ReportApiStatus(st, cli);
        return 0;
    }
    // Bus, target and lun bytes 0, 6 and 0 give "0:06:0"; the %1d only sets a minimum width.
    std::snprintf(text, kEnclosureAddressRoom, "%1d:%02d:%1d", ReplyByte(r, config::kAddress),
                  ReplyByte(r, config::kAddress + 1), ReplyByte(r, config::kAddress + 2));
    return 1;
}

// The component is ignored: the general status is one row per enclosure.
void PrintEnclosureStatusTable(CTreskCmdCLI& cli, const ORV_ENCLOSURE_REQUEST& reply,
                               uint32_t enclosure, uint32_t /*component*/, int header) {
    if (header == 0)
        PrintHeader(cli, "UpTime D:H:M   PowerCycle Interval Door     Alarm \n",
                    "----------- -------------- ---------- -------- -------- ----- \n");
    char address[kEnclosureAddressRoom];
    // A failed address read leaves out the row; a header requested above is already printed.
    if (FormatEnclosureAddress(cli, enclosure, address) == 0) return;
    const uint32_t minutes = ReplyWord(reply, status::kUptime);
    cli.Print("%2d  %s  %8d:%02d:%02d ", static_cast<int>(enclosure), address,
              static_cast<int>(minutes / kMinutesPerDay),
              static_cast<int>(minutes % kMinutesPerDay / kMinutesPerHour),
              static_cast<int>(minutes % kMinutesPerHour));
    cli.Print("%8d    %5d   ", static_cast<int>(ReplyWord(reply, status::kPowerCycles)),
              static_cast<int>(ReplyWord(reply, status::kInterval)));
    // Only the first door byte is shown.
    cli.Print("%s", TextOf(kDoorStates, ReplyByte(reply, status::kDoors)));
    cli.Print(ReplyWord(reply, status::kAlarm) != 0 ? "ON     " : "OFF    ");
    cli.Print("\n");
}

void PrintEnclosureFanTable(CTreskCmdCLI& cli, const ORV_ENCLOSURE_REQUEST& reply,
                            uint32_t enclosure, uint32_t component, int header) {
    if (header == 0) PrintHeader(cli, "Fan Status       \n", "----------- --- -------------\n");
    char address[kEnclosureAddressRoom];
    if (FormatEnclosureAddress(cli, enclosure, address) == 0) return;
    Components c = ComponentsOf(cli, enclosure, component, kEncFans);
    for (uint32_t i = c.first; i < c.end; ++i) {
        cli.Print("%2d  %s  %2d   ", static_cast<int>(enclosure), address, static_cast<int>(i));
        // The state byte of component i sits at offset kFans plus i.
        cli.Print("%s", TextOf(kFanStates, ReplyByte(reply, status::kFans + i)));
        cli.Print("\n");
    }
}

void PrintEnclosurePowerTable(CTreskCmdCLI& cli, const ORV_ENCLOSURE_REQUEST& reply,
                              uint32_t enclosure, uint32_t component, int header) {
    if (header == 0)
        PrintHeader(cli, "Power State        Status \n",
                    "----------- ----- ------------ -------\n");
    char address[kEnclosureAddressRoom];
    if (FormatEnclosureAddress(cli, enclosure, address) == 0) return;
    Components c = ComponentsOf(cli, enclosure, component, kEncPowerSupplies);
    for (uint32_t i = c.first; i < c.end; ++i) {
        cli.Print("%2d  %s  %2d     ", static_cast<int>(enclosure), address, static_cast<int>(i));
        cli.Print("%s", TextOf(kPowerStates, ReplyByte(reply, status::kPowerSupplies + i)));
        cli.Print("\n");
    }
}

void PrintEnclosureSlotTable(CTreskCmdCLI& cli, const ORV_ENCLOSURE_REQUEST& reply,
                             uint32_t enclosure, uint32_t component, int header) {
    if (header == 0)
        PrintHeader(cli, "Slot scsiId Insert  Status                                    \n",
                    "----------- ---- ------ ------- ------------------------------------------\n");
    char address[kEnclosureAddressRoom];
    if (FormatEnclosureAddress(cli, enclosure, address) == 0) return;
    Components c = ComponentsOf(cli, enclosure, component, kEncSlots);
    for (uint32_t i = c.first; i < c.end; ++i) {
        // A single component's row gets one more space before the slot address.
        cli.Print(component == kAllComponents ? "%2d  %s  %2d  " : "%2d  %s  %2d   ",
                  static_cast<int>(enclosure), address, static_cast<int>(i));
        const size_t at = kEncSlotAddresses + kEncSlotAddressBytes * i;
        // Of each 8-byte slot address, only the first three bytes (bus, target, lun) are printed.
        cli.Print(" %1d:%02d:%1d  ", ReplyByte(reply, at), ReplyByte(reply, at + 1),
                  ReplyByte(reply, at + 2));
        uint16_t insertions;
        // The two-byte count is copied out with memcpy, so it need not sit on a two-byte boundary
        // in the reply.
        std::memcpy(&insertions, reply.data + status::kInsertions + 2 * i, sizeof insertions);
        cli.Print("%4d   ", insertions);
        const uint32_t state = ReplyWord(reply, status::kSlotStates + 4 * i);
        cli.Print((state & kSlotOk) != 0 ? "OK " : "ERROR ");
        // Bit n prints kSlotConditions[n-1]. State 0x0500000B (bits 0, 1, 3, 24, 26) prints "OK
        // FAULTY FAILED ACTIVATE ".
        for (uint32_t bit = 1; bit <= 9; ++bit)
            if ((state & (1u << bit)) != 0) cli.Print("%s", kSlotConditions[bit - 1]);
        if ((state & kSlotPresent) == 0) cli.Print("EMPTY ");
        if ((state & kSlotReady) != 0) cli.Print("I/R READY ");
        cli.Print((state & kSlotActivated) != 0 ? "ACTIVATE " : "NOTACTIVATE ");
        cli.Print("\n");
    }
}

void PrintEnclosureTemperatureTable(CTreskCmdCLI& cli, const ORV_ENCLOSURE_REQUEST& reply,
                                    uint32_t enclosure, uint32_t component, int header) {
    if (header == 0)
        PrintHeader(cli, "Sensor Temperature Threshold Status   \n",
                    "----------- ------ ----------- --------- -------- \n");
    char address[kEnclosureAddressRoom];
    if (FormatEnclosureAddress(cli, enclosure, address) == 0) return;
    // The threshold and the abnormal flag belong to the whole enclosure, so every sensor row
    // repeats them.
    const int threshold = static_cast<int>(ReplyWord(reply, status::kThreshold));
    const bool abnormal = ReplyWord(reply, status::kAbnormal) != 0;
    Components c = ComponentsOf(cli, enclosure, component, kEncSensors);
    for (uint32_t i = c.first; i < c.end; ++i) {
        int16_t degrees;
        // Read as signed, so values below zero print as negative.
        std::memcpy(&degrees, reply.data + status::kTemperatures + 2 * i, sizeof degrees);
        // Only the whole-table format adds the F unit after the temperature.
        cli.Print(component == kAllComponents ? "%2d  %s  %2d      %3d F         %3d    "
                                              : "%2d  %s  %2d       %3d          %3d   ",
                  static_cast<int>(enclosure), address, static_cast<int>(i), degrees, threshold);
        cli.Print(abnormal ? "ABNORMAL" : "NORMAL  ");
        cli.Print("\n");
    }
}

void PrintEnclosureAllTables(CTreskCmdCLI& cli, const ORV_ENCLOSURE_REQUEST& reply,
                             uint32_t enclosure) {
    // Each table is given header 0, so all five print their headers, and each sends its own
    // configuration requests.
    PrintEnclosureStatusTable(cli, reply, enclosure, kAllComponents, 0);
    PrintEnclosureFanTable(cli, reply, enclosure, kAllComponents, 0);
    PrintEnclosurePowerTable(cli, reply, enclosure, kAllComponents, 0);
    PrintEnclosureSlotTable(cli, reply, enclosure, kAllComponents, 0);
    PrintEnclosureTemperatureTable(cli, reply, enclosure, kAllComponents, 0);
}

void PrintEnclosureListRow(CTreskCmdCLI& cli, const ORV_ENCLOSURE_REQUEST& config,
                           uint32_t enclosure, int header, bool full) {
    // A nonzero header flag skips the heading, so a walk over enclosures prints it once.
    if (header == 0) {
        cli.Print("\n                       \n");
        cli.Print("Enclosure\n");
        if (full) {
            cli.Print(
                "ID (%s) Fan Power Slot Sensor Door Speaker  Standard Diagnostic EnclosureId      "
                "VendorId ProductId        Firmware\n",
                AddressHeading(cli));
            cli.Print(
                "----------- --- ----- ---- ------ ---- -------- -------- ---------- "
                "---------------- -------- ---------------- --------\n");
        } else {
            cli.Print("ID (%s) Fan Power Slot Sensor Door Speaker  Standard Diagnostic \n",
                      AddressHeading(cli));
            cli.Print("----------- --- ----- ---- ------ ---- -------- -------- ---------- \n");
        }
    }
    char address[kEnclosureAddressRoom];
    if (FormatEnclosureAddress(cli, enclosure, address) == 0) return;
    // These counts are printed as the configuration reports them, without the 16-component clamp
    // that GetEnclosureComponentCount applies.
    cli.Print("%2d  %s  %2d   %2d   %2d    %2d    %2d  ", static_cast<int>(enclosure), address,
              static_cast<int>(ReplyWord(config, config::kFans)),
              static_cast<int>(ReplyWord(config, config::kPowerSupplies)),
              static_cast<int>(ReplyWord(config, config::kSlots)),
              static_cast<int>(ReplyWord(config, config::kSensors)),
              static_cast<int>(ReplyWord(config, config::kDoors)));
    cli.Print(ReplyWord(config, config::kSpeaker) != 0 ? "   Yes  " : "   No   ");
    cli.Print(ReplyWord(config, config::kStandard) == config::kSafTe ? "  SAF-TE  " : "  UNKNOWN ");
    cli.Print("%s", TextOf(kDiagnosticStates, ReplyByte(config, config::kDiagnostic)));
    if (full) {
        uint64_t id;
        // The 8-byte id is printed as its high then its low 32 bits. The high half is space-padded
        // and the low half zero-padded, so 0x0000001200000034 prints as "      1200000034".
        std::memcpy(&id, config.data + config::kEnclosureId, sizeof id);
        cli.Print("%8x", static_cast<unsigned>(id >> 32));
        cli.Print("%08x ", static_cast<unsigned>(id & 0xFFFFFFFF));
        // The ConfigText temporary lives until the end of the full expression, so its text stays
        // valid while Print runs.
        cli.Print("%s ", ConfigText<8>(config, config::kVendor).text);
        cli.Print("%s ", ConfigText<16>(config, config::kProduct).text);
        cli.Print("%s ", ConfigText<4>(config, config::kFirmware).text);
    }
    cli.Print("\n");
}

}  // namespace ubo
