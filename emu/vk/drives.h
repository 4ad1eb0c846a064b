// Drives as the controller reports them: the per-drive parameters of table
// 0x200 + port beyond identity and capacity, and the pages a drive answers
// to ATA pass-through (IDENTIFY DEVICE, SMART data and thresholds), all
// generated from the scenario's description of the drive.
#pragma once

#include <cstdint>
#include <string>

#include "emu/vk/handlers.h"
#include "emu/vk/scenario.h"

namespace vkemu {

// Reads the drive's description beyond port, identity, capacity and status
// (temperature, hours, link speeds, queuing, interface, WWN, RPM, flags) and
// fills d.values. Throws ScenarioError naming the field.
void compileDrive(const Json& j, const std::string& where, const Controller& c, Drive& d);

// Table 0x200 + port: writes `size` bytes (cut or zero-padded) and returns
// true when the drive derives the id.
bool driveParam(const Drive& d, uint16_t id, uint8_t* out, size_t size);

// 512-byte ATA pages of a drive; the last byte makes the page sum to 0.
void identifyPage(const Drive& d, uint8_t out[512]);
void smartDataPage(const Drive& d, uint8_t out[512]);
void smartThresholdPage(const Drive& d, uint8_t out[512]);

// Firmware opcodes of the drive pass-through: 0x11 (ATA or SCSI without
// data, told apart by the command size in byte 1), 0xB1 (ATA with data),
// 0xF1 (SCSI with data).
void noDataPassThrough(CorvaneCall& call);
void ataPassThrough(CorvaneCall& call);
void scsiPassThrough(CorvaneCall& call);

// A SCSI command that ends in CHECK CONDITION: fixed-format sense data with
// this key, ASC and ASCQ in the command header.
void scsiCheckCondition(CorvaneCall& call, uint8_t key, uint8_t asc, uint8_t ascq);

}  // namespace vkemu
