// The service engineer's view of an adapter: its partition table, container
// table, battery and history buffer as fixed-column text handed line by
// line to a printer the caller supplies; the configuration structures
// dumped to a file; and the request to load the containers again.
#pragma once

#include <cstdint>

#include "ubocli/api/core/orv_context.h"

namespace ubo {

// (zero-terminated line of at most 4,096 bytes, the caller's context); the
// answer is not looked at.
using OrvDiagnosticPrinter = int (*)(const char* line, void* context);

enum DiagnosticKind : uint32_t {
    kDiagnosticText = 0,        // argument: the u32 section mask
    kDiagnosticStructures = 1,  // argument: the file name
    kDiagnosticLoadContainers = 2,
    kDiagnosticReconfig = 3,
    kDiagnosticBattery = 5,
};

enum DiagnosticSection : uint32_t {
    kSectionPartitions = 0x1,
    kSectionContainers = 0x2,
    kSectionHistory = 0x8,
    kSectionBattery = 0x10,
    kSectionAll = 0xFFFFFFFF,
};

ORV_STATUS OrvDiagnostic(ORV_HANDLE handle, uint32_t kind, const void* argument,
                         OrvDiagnosticPrinter printer, void* printerContext);
ORV_STATUS OrvDiagnosticByIndex(ORV_HANDLE handle, uint32_t index, uint32_t kind,
                                const void* argument, OrvDiagnosticPrinter printer,
                                void* printerContext);

// A size in 512-byte sectors as "%4dKB", "%4.1fMB", "%4dGB" and the like.
// Both formatters answer a buffer of the calling thread that the next call
// overwrites.
const char* FormatSectorSize(uint32_t sectors);
// "%2dKB" of the chunk of a stripe or RAID-5 partition record (196 bytes),
// four blanks for any other.
const char* FormatChunkSize(const uint8_t* partitionRecord);

}  // namespace ubo
