// Unit and controller policies of the newer Corvane families: the unit read
// cache, the three unit parameters behind the Pellum write policy, the
// controller policies of families 7 and 8, the drive link-speed limits of
// family 8, the I/O counters, the connection count, the capability bits, the
// PCI Express bandwidth and the controller serial number.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vk_cli/access/api/handles.h"

namespace vk {

// Unit read cache modes.
enum : uint8_t { kReadCacheOff = 0, kReadCacheBasic = 1, kReadCacheIntelligent = 2 };

// Pellum modes; 0xFF names any other combination of the three components.
enum : uint8_t {
    kPellumProtection = 0,
    kPellumBalance = 1,
    kPellumPerformance = 2,
    kPellumUnknown = 0xFF,
};

// Tavrel and Write DPO policy codes.
enum : uint8_t { kTavrelDisable = 0, kTavrelRebuild = 1, kTavrelAll = 3 };
enum : uint8_t { kDpoIgnore = 0, kDpoForce = 1, kDpoHonor = 2 };

// Drive link speed limit codes.
enum : uint8_t { kLinkLimitAuto = 0, kLinkLimit1_5 = 1, kLinkLimit3_0 = 2 };

// PCI reset policy as the API passes it.
enum : uint8_t { kPciResetHard = 0, kPciResetSoft = 1, kPciResetDefault = 0xFF };

// A Pellum component code (16 bits) as the API reports it: below 256 its
// bit 0, else 2.
constexpr uint8_t pellum_component(uint16_t code) {
    return code >= 256 ? 2 : uint8_t(code & 1);
}

// Controller-wide I/O counter followed by the 256 per-port counters.
struct ApiIoCounts {
    int16_t total;
    uint16_t ports[256];
};
static_assert(sizeof(ApiIoCounts) == 514);
static_assert(offsetof(ApiIoCounts, ports) == 2);

int32_t api_get_unit_read_cache(ApiHandle unit, uint8_t* mode);
int32_t api_get_unit_read_cache_policy(ApiHandle unit, uint8_t* mode);
int32_t api_enable_unit_read_cache_basic(ApiHandle unit);
int32_t api_enable_unit_read_cache_intelligent(ApiHandle unit);
int32_t api_disable_unit_read_cache(ApiHandle unit);

int32_t api_get_unit_pellum_p21(ApiHandle unit, uint8_t* value);
int32_t api_enable_unit_pellum_p21(ApiHandle unit);
int32_t api_disable_unit_pellum_p21(ApiHandle unit);
int32_t api_get_unit_pellum_p22(ApiHandle unit, uint8_t* value);
int32_t api_set_unit_pellum_p22_one(ApiHandle unit);
int32_t api_set_unit_pellum_p22_zero(ApiHandle unit);
int32_t api_set_unit_pellum_p22_two(ApiHandle unit);
int32_t api_get_unit_pellum_p23(ApiHandle unit, uint8_t* value);
int32_t api_set_unit_pellum_p23_one(ApiHandle unit);
int32_t api_set_unit_pellum_p23_zero(ApiHandle unit);
int32_t api_set_unit_pellum_p23_two(ApiHandle unit);
int32_t api_set_unit_pellum_mode(ApiHandle unit, uint8_t mode);

int32_t api_get_controller_auto_export(ApiHandle controller, int32_t selector, uint8_t* value);
int32_t api_set_controller_auto_export(ApiHandle controller, int32_t selector, int32_t value);
int32_t api_get_controller_force_halt_timer(ApiHandle controller, uint8_t* enabled,
                                            uint16_t* seconds);
int32_t api_set_controller_force_halt_timer(ApiHandle controller, int32_t seconds);
int32_t api_disable_controller_force_halt_timer(ApiHandle controller);
int32_t api_get_controller_force_peer_read(ApiHandle controller, uint8_t* value);
int32_t api_enable_controller_force_peer_read(ApiHandle controller);
int32_t api_disable_controller_force_peer_read(ApiHandle controller);
int32_t api_get_controller_pci_reset_policy(ApiHandle controller, uint8_t* policy);
int32_t api_set_controller_pci_reset_policy(ApiHandle controller, int32_t policy);
int32_t api_get_controller_setting_16(ApiHandle controller, int32_t* value);
int32_t api_set_controller_setting_16(ApiHandle controller, int32_t value);
int32_t api_get_controller_setting_45(ApiHandle controller, int32_t* value);
int32_t api_set_controller_setting_45(ApiHandle controller, int32_t value);
int32_t api_get_controller_pcie_bandwidth(ApiHandle controller, int32_t* mbytes_per_s);

int32_t api_get_controller_sata_link_limit(ApiHandle controller, uint8_t* code);
int32_t api_set_controller_sata_link_limit(ApiHandle controller, int32_t code);
int32_t api_get_controller_sas_link_limit(ApiHandle controller, uint8_t* code);
int32_t api_set_controller_sas_link_limit(ApiHandle controller, int32_t code);
int32_t api_get_controller_setting_47_48(ApiHandle controller, int32_t selector, int32_t* value);
int32_t api_set_controller_setting_47_48(ApiHandle controller, int32_t selector, int32_t value);
int32_t api_get_controller_setting_49_50(ApiHandle controller, int32_t selector, int32_t* value);
int32_t api_set_controller_setting_49_50(ApiHandle controller, int32_t selector, int32_t value);

int32_t api_get_controller_io_total(ApiHandle controller, int16_t* value);
int32_t api_get_port_io_counts(ApiHandle controller, uint16_t values[256]);
int32_t api_get_controller_io_counts(ApiHandle controller, ApiIoCounts* counts);
int32_t api_get_controller_connection_count(ApiHandle controller, int32_t* count);
int32_t api_get_controller_capability_bits(ApiHandle controller, uint8_t bits[8]);
int32_t api_get_controller_policy_35(ApiHandle controller, uint8_t* value);
int32_t api_enable_controller_policy_35(ApiHandle controller);
int32_t api_disable_controller_policy_35(ApiHandle controller);
int32_t api_set_controller_serial(ApiHandle controller, const char text[32]);

}  // namespace vk
