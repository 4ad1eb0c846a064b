// Phys: table 1 id 2 (the phy count) and the per-phy tables 0x80 + phy
// (supported and current link speed, link speed control, attached device
// type, SAS address), with the drive side in table 0x200 + port ids 30 (the
// enclosure the drive sits behind, 0xFF none) and 32 (its phy, 0xFF none).
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vkemu {

struct Controller;
struct Drive;

struct Phy {
    uint8_t speeds = 3;             // bit 0x01 = 1.5 Gbps, 0x02 = 3.0 Gbps
    std::optional<uint8_t> speed;   // in use; absent: 3.0 Gbps with a drive, else none
    uint8_t control = 0;            // 0 auto, 1 = 1.5 Gbps, 2 = 3.0 Gbps
    std::optional<uint8_t> device;  // absent: from the attached drive
    uint64_t sasAddress = 0;
};

// "phys": a count (phys with the defaults) or a list of phy objects; absent,
// `absent` phys with the defaults.
std::vector<Phy> compilePhys(const nlohmann::json& controller, const std::string& where,
                             size_t absent);
// A drive's "phy" (absent: the port's number when the controller has such a
// phy; 255: none) and "enclosure" (absent: 0xFF).
void compileDrivePhy(const nlohmann::json& drive, const std::string& where, Drive& d);

// Table 1 and tables 0x80 + phy, and drive ids 30 and 32.
bool phyParam(const Controller& c, uint16_t table, uint16_t id, uint8_t* out, size_t size);

// True for a per-phy table beyond the controller's phys: it has no such table.
bool phyAbsent(const Controller& c, uint16_t table);

// The error word a write of a phy table gets, or 0 when the firmware takes it.
uint16_t phyWriteError(uint16_t table, uint16_t id, const uint8_t* value, size_t size);

}  // namespace vkemu
