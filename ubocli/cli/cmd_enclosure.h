// The enclosure commands' shared pieces: the requests of one enclosure
// processor, the replies' fields and the table printers.
#pragma once

#include <cstdint>
#include <cstring>

#include "ubocli/api/devices/enclosures.h"

namespace ubo {

class CTreskCmdCLI;

// An enclosure request: the record with its command, sub-command and
// parameters filled in.
ORV_ENCLOSURE_REQUEST EnclosureRequest(int32_t command, int32_t subCommand, uint32_t enclosure,
                                       uint32_t component, uint32_t value = 0);
constexpr uint32_t kAllComponents = 0xFFFFFFFF;

// A u32 of a reply.
inline uint32_t ReplyWord(const ORV_ENCLOSURE_REQUEST& r, size_t offset) {
    uint32_t v;
    std::memcpy(&v, r.data + offset, sizeof v);
    return v;
}

// Component kinds of GetEnclosureComponentCount.
enum EnclosureComponent : uint32_t {
    kEncFans = 1,
    kEncPowerSupplies = 2,
    kEncSlots = 3,
    kEncSensors = 4,
    kEncDoors = 5,
    kEncSpeaker = 6,
};
// The status reply holds 16 components of each kind. Each slot's device
// address takes 8 bytes (bus, target, lun, then 5 bytes).
constexpr uint32_t kEncComponentsMax = 16;
constexpr size_t kEncSlotAddresses = 108, kEncSlotAddressBytes = 8;

// The adapter's number of enclosures; 0 when no adapter is open, -1 after
// the failure was reported.
int GetEnclosureCount(CTreskCmdCLI& cli);
// The number of components of a kind (at most the 16 a status reply can
// describe), or the speaker flag; -1 after the failure was reported.
int GetEnclosureComponentCount(CTreskCmdCLI& cli, uint32_t enclosure, uint32_t kind);
// The address of the enclosure's processor ("0:06:0") into `text`; 0 after
// a configuration that could not be read was reported: the tables then
// leave out the enclosure's rows rather than show them at no address.
constexpr size_t kEnclosureAddressRoom = 16;
int FormatEnclosureAddress(CTreskCmdCLI& cli, uint32_t enclosure, char* text);

// The tables of a status reply: for `component` (or every component with
// kAllComponents), with their header when `header` is 0.
using EnclosureTablePrinter = void (*)(CTreskCmdCLI& cli, const ORV_ENCLOSURE_REQUEST& reply,
                                       uint32_t enclosure, uint32_t component, int header);
void PrintEnclosureStatusTable(CTreskCmdCLI& cli, const ORV_ENCLOSURE_REQUEST& reply,
                               uint32_t enclosure, uint32_t component, int header);
void PrintEnclosureFanTable(CTreskCmdCLI& cli, const ORV_ENCLOSURE_REQUEST& reply,
                            uint32_t enclosure, uint32_t component, int header);
void PrintEnclosurePowerTable(CTreskCmdCLI& cli, const ORV_ENCLOSURE_REQUEST& reply,
                              uint32_t enclosure, uint32_t component, int header);
void PrintEnclosureSlotTable(CTreskCmdCLI& cli, const ORV_ENCLOSURE_REQUEST& reply,
                             uint32_t enclosure, uint32_t component, int header);
void PrintEnclosureTemperatureTable(CTreskCmdCLI& cli, const ORV_ENCLOSURE_REQUEST& reply,
                                    uint32_t enclosure, uint32_t component, int header);
// The five tables, each for every component and with its header.
void PrintEnclosureAllTables(CTreskCmdCLI& cli, const ORV_ENCLOSURE_REQUEST& reply,
                             uint32_t enclosure);
// A row of the enclosure list from a configuration reply.
void PrintEnclosureListRow(CTreskCmdCLI& cli, const ORV_ENCLOSURE_REQUEST& config,
                           uint32_t enclosure, int header, bool full);

}  // namespace ubo
