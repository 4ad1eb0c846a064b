/*
 * Finds the Tarsis driver's version word for a controller: from its procfs file when that can be
 * read, else from the host's sysfs stats file.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/os_seam.h"
#include "vk_cli/access/tarsis/tarsis.h"

namespace vk {

namespace {

// The first blank-separated word after a label on a line, at most 127
// characters; false when the label is not there.
bool wordAfter(const std::string& line, const char* label, char out[128]) {
    // The label must start at position 0 of the text given.
    if (line.compare(0, std::strlen(label), label) != 0) return false;
    size_t i = std::strlen(label);
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\n' &&
           line[i] != '\r')
        ++i;
    if (i == start) return false;
    size_t n = std::min<size_t>(i - start, 127);
    std::memcpy(out, line.data() + start, n);
    out[n] = '\0';
    return true;
}

}  // namespace

int32_t tarsis_get_driver_version(ApiHandle h, char out[128]) {
    char path[64];
    std::snprintf(path, sizeof path, "%s/%i", "/proc/scsi/vn-xxxx", int(h.controller()));
    std::string text;
    if (sys::readFile(path, text, 4096)) {
        size_t nl = text.find('\n');
        // The version is looked for only at the start of the second line; the word stops at the
        // newline.
        std::string second = nl == std::string::npos ? "" : text.substr(nl + 1);
        if (wordAfter(second, "Driver version:", out)) return 0;
        // A readable procfs file without the label fails without trying sysfs.
        return err_api(kApiDriverNotLoaded);
    }
    std::snprintf(path, sizeof path, "/sys/class/scsi_host/host%d/stats", int(h.controller()));
    if (!sys::readFile(path, text, 4096)) return err_api(kApiDriverNotLoaded);
    // Here the label has to open the whole file.
    if (wordAfter(text, "vn-xxxx Driver version:", out)) return 0;
    return err_api(kApiDriverNotLoaded);
}

}  // namespace vk
