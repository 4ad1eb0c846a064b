/*
 * Maps firmware error words to the firmware's descriptions for the two controller generations.
 * Each table is a flat list of rows searched front to back, so the first matching row wins and
 * order matters only for duplicates. An unknown word yields an empty string, never null.
 */
#include "emu/vk/firmware_texts.h"

#include <cstddef>

namespace vkemu {

namespace {

struct Row {
    uint16_t code;
    const char* text;
};

const Row kCorvane[] = {
    {0x0101, "Invalid command opcode"},
    {0x0103, "SGL size does not match command"},
    {0x0105, "Command packet is not aligned"},
    {0x0108, "ID not locked"},
    {0x010A, "Logical unit not present"},
    {0x010B, "Parameter table does not exist"},
    {0x010C, "Parameter index does not exist"},
    {0x010E, "Invalid operation for specified port"},
    {0x010F, "Parameter item size mismatch"},
    {0x01D0, "Invalid field in parameter list"},
    {0x01D1, "Parameter list length error"},
    {0x0121, "Drive not degraded"},
    {0x012A, "Invalid configuration for split"},
    {0x012B, "Invalid configuration for join"},
    {0x0208, "Drive not ready"},
    {0x0231, "Next image buffer expected"},
    {0x0234, "Binary image checksum error detected"},
    {0x0250, "Unit descriptor size invalid"},
    {0x0252, "Invalid value in unit descriptor"},
    {0x0255, "Unit descriptor specifies a drive already in use"},
    {0x0256, "Unable to write configuration to all disks"},
    {0x025A, "Invalid configuration in unit descriptor"},
    {0x0261, "Maximum number of units reached"},
    {0x0270, "Unit not in NORMAL state"},
    {0x0271, "Invalid drive members"},
};

// For example, 0x15C1 is flags 0x15 with status 0xC1.
const Row kTarsis[] = {
    {0x00D2, "Unsupported opcode"},
    {0x02C6, "Firmware command queue full"},
    {0x10C1, "SGL size does not match command"},
    {0x15C1, "Parameter table does not exist"},
    {0x16C1, "Parameter index does not exist"},
    {0x35C7, "Error writing one or more DCBs"},
};

// Taking the array by reference lets the row count come from its type. The returned texts are
// string literals that outlive every call.
template <size_t N>
const char* find(const Row (&rows)[N], uint16_t code) {
    for (const Row& r : rows)
        if (r.code == code) return r.text;
    return "";
}

}  // namespace

const char* corvaneErrorText(uint16_t error) {
    return find(kCorvane, error);
}
const char* tarsisErrorText(uint16_t error) {
    return find(kTarsis, error);
}

}  // namespace vkemu
