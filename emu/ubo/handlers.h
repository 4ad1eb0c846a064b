// The driver's requests, one handler per request code in a table (code,
// name, argument kind, handler), as a firmware manual lists them. A handler
// decodes its record by byte offset (never through the program's structs)
// and changes the scenario through Scenario.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "emu/ubo/scenario.h"

namespace uboemu {

// The driver's request codes (plain numbers: they encode no size).
constexpr uint32_t kSendFib = 0x42008;
constexpr uint32_t kSendRawSrb = 0x4204C;
constexpr uint32_t kOpenGetAdapterFib = 0x420D0;
constexpr uint32_t kGetNextAdapterFib = 0x420D4;
constexpr uint32_t kCloseGetAdapterFib = 0x420D8;
constexpr uint32_t kMiniportRevCheck = 0x420EC;
constexpr uint32_t kGetPciInfo = 0x4211C;
constexpr uint32_t kDeleteDisk = 0x163;
constexpr uint32_t kQueryDisk = 0x173;

// How a request hands over its argument.
enum class ArgKind {
    Record,          // the address of a record of `recordSize` bytes, answered in place
    Value,           // a number passed as the argument itself
    NextAdapterFib,  // typed: channel, wait flag and a 512-byte buffer
    RawSrb,          // typed: request block with its reply, and the data buffer
    DeleteDisk,      // typed: container number and the removal token
};

// One request as a handler receives it.
struct Request {
    Scenario& sc;
    const Adapter& adapter;
    uint32_t code = 0;
    int64_t nowMs = 0;     // the emulated host's clock
    bool changed = false;  // set by a handler that changed the scenario

    uint8_t* record = nullptr;  // Record: `size` bytes
    size_t size = 0;
    unsigned long value = 0;         // Value
    uint32_t channel = 0, wait = 0;  // NextAdapterFib, into `record` (512 bytes)
    uint8_t* data = nullptr;         // RawSrb: the data phase's buffer (`record` holds the block)
    uint32_t dataLength = 0;
    uint32_t container = 0;  // DeleteDisk
    const void* token = nullptr;
};

// 0 when answered, or -1 with errno as the driver would fail the ioctl.
using HandlerFn = int (*)(Request&);

struct Handler {
    uint32_t code;
    const char* name;
    ArgKind kind;
    size_t recordSize;  // Record: bytes the driver reads and writes
    HandlerFn fn;
};

// The table in force (the driver's requests; tests may replace it).
std::span<const Handler> requestTable();
const Handler* findHandler(uint32_t code);
// Replaces the table (an empty span restores the driver's own).
void setRequestTableForTest(std::span<const Handler> table);

}  // namespace uboemu
