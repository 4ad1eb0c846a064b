// The dump's pieces shared by its sections: the line printer and the
// sections themselves.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "ubocli/api/maintenance/diagnostic_dump.h"

namespace ubo {

// Formats each piece into a 4,096-byte line and hands it to the printer.
class DumpPrinter {
  public:
    DumpPrinter(OrvDiagnosticPrinter printer, void* context)
        : printer_(printer), context_(context) {}
    __attribute__((format(printf, 2, 3))) void operator()(const char* format, ...);

  private:
    OrvDiagnosticPrinter printer_;
    void* context_;
};

inline uint32_t Le32(const uint8_t* record, size_t offset) {
    uint32_t v;
    std::memcpy(&v, record + offset, 4);
    return v;
}
inline uint16_t Le16(const uint8_t* record, size_t offset) {
    uint16_t v;
    std::memcpy(&v, record + offset, 2);
    return v;
}

// "%2d/%2d/%02d %2d:%2d:%2d %04X-%04X-%04X-%04X %04d %1d" of the creation
// stamp, serial and the BN and A bytes that open a partition record.
void PrintCreation(DumpPrinter& print, const uint8_t* record);

void DumpPartitionTable(ORVAPI_CONTEXT& context, DumpPrinter& print);
void DumpContainerTable(ORVAPI_CONTEXT& context, DumpPrinter& print);
void DumpBattery(ORVAPI_CONTEXT& context, DumpPrinter& print);
void DumpHistory(ORVAPI_CONTEXT& context, DumpPrinter& print);

}  // namespace ubo
