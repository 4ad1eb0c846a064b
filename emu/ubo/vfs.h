// The kernel's files as the family-B driver makes them, generated from the
// scenario: /proc/devices (the driver's character major), /proc/scsi/<driver>
// with one entry per adapter's SCSI host, and /sys.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "emu/ubo/scenario.h"

namespace uboemu {

struct KernelFile {
    bool directory = false;
    std::string text;                   // a file's contents
    std::vector<std::string> children;  // a directory's entries
    mode_t mode = 0444;
    bool writable = false;  // root may write it
};

// False (with errno ENOENT) when the path is not there. `path` is normalised
// and lies under /proc or /sys.
bool kernelFile(const Scenario& sc, const std::string& path, KernelFile& out);

std::string procDevices(const Scenario& sc);

}  // namespace uboemu
