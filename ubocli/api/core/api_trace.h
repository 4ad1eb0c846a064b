// The API trace: entry and exit of the public routines with a millisecond
// time stamp, appended to /var/log/orvapi.txt while that file exists. The
// library never creates the file: the administrator switches the trace on by
// creating it and off by removing it.
#pragma once

#include <cstddef>

namespace ubo {

constexpr const char* kApiTraceFile = "/var/log/orvapi.txt";
constexpr size_t kApiTraceNameSize = 256;  // 255 characters and the terminator

// Writes "HH:MM:SS.mmm <name> <direction>" (local time); any failure drops
// the line.
void WriteApiTraceLine(const char* name, const char* direction);

// Writes the "In" line now and the "Out" line on every way out of the scope.
class CApiTrace {
  public:
    explicit CApiTrace(const char* name);
    ~CApiTrace();
    CApiTrace(const CApiTrace&) = delete;
    CApiTrace& operator=(const CApiTrace&) = delete;

  private:
    char name_[kApiTraceNameSize] = {};
};

}  // namespace ubo
