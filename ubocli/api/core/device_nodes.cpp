#include "ubocli/api/core/device_nodes.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ubocli/os/debug_log.h"
#include "ubocli/os/os_seam.h"

namespace ubo {

namespace {

struct OemRow {
    uint32_t code;
    const char* name;
    const char* prefix;
};
constexpr OemRow kOems[] = {
    {ORV_OEM_GENERIC, "ORV_OEM_GENERIC", "qaz"},
    {ORV_OEM_BRANNIC, "ORV_OEM_BRANNIC", "ubo"},
    {ORV_OEM_VINTOR, "ORV_OEM_VINTOR", "kuv"},
};

const OemRow* oemRow(uint32_t code) {
    for (const OemRow& r : kOems)
        if (r.code == code) return &r;
    return nullptr;
}

const char* buildPrefix() {
    const OemRow* r = oemRow(kBuildOem);
    return r ? r->prefix : "";
}

constexpr size_t kPrefixLength = 3;
constexpr mode_t kNodeMode = S_IFCHR | 0600;

bool exists(const std::string& path) {
    struct ::stat st {};
    return sys::os().stat(path.c_str(), &st) == 0;
}

// The major number of the driver's /proc/devices line (the last line that
// names it); -1 when there is none or the file cannot be read.
int driverMajor() {
    std::string text;
    if (!sys::readFile("/proc/devices", text)) return -1;
    int found = -1;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (line.find(kDriverDevicesWord) != std::string::npos) found = std::atoi(line.c_str());
        at = end + 1;
    }
    return found;
}

// Removes the node only when it is a character device: anything else at the
// path (a file, a link, a directory) is not ours to delete.
bool removeCharNode(const char* path) {
    struct ::stat st {};
    if (sys::os().lstat(path, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    return sys::os().unlink(path) == 0;
}

// The slot of an adapter name: the decimal digits after the three prefix
// characters, read no further than it takes to see that they make 16 or
// more (kMaxAdapterSlots stands for any such number). -1 when no digit
// follows the prefix.
int32_t slotOf(const char* name) {
    if (std::strlen(name) <= kPrefixLength) return -1;
    const char* digits = name + kPrefixLength;
    if (!std::isdigit(static_cast<unsigned char>(*digits))) return -1;
    uint32_t slot = 0;
    for (; std::isdigit(static_cast<unsigned char>(*digits)) && slot < kMaxAdapterSlots; ++digits)
        slot = slot * 10 + static_cast<uint32_t>(*digits - '0');
    return static_cast<int32_t>(std::min(slot, kMaxAdapterSlots));
}

}  // namespace

uint32_t faos_GetOEMWithNoContext() {
    OrvUxDbgPrint(kDbgMisc, 4, "<> faos_GetOEMWithNoContext: %s\n", OemName(kBuildOem));
    return kBuildOem;
}

const char* OemName(uint32_t oem) {
    const OemRow* r = oemRow(oem);
    return r ? r->name : "ORV_OEM_UNKNOWN";
}

char* OrvUxGetDeviceNamePrefix(char* buffer) {
    OrvUxDbgPrint(kDbgMisc, 4, "-> OrvUxGetDeviceNamePrefix\n");
    std::strcpy(buffer, buildPrefix());
    OrvUxDbgPrint(kDbgMisc, 4, "<- OrvUxGetDeviceNamePrefix: %s\n", buffer);
    return buffer;
}

bool faux_IsAdapterNameValid(const char* name) {
    const char* prefix = buildPrefix();
    size_t n = std::strlen(prefix);
    bool ok = name != nullptr && n != 0;
    for (size_t i = 0; ok && i < n; ++i)
        ok = std::tolower(static_cast<unsigned char>(name[i])) == prefix[i];
    // The name becomes a file name under /dev and /var/lock: nothing that
    // could lead out of those folders.
    if (ok) ok = std::strchr(name, '/') == nullptr && std::strstr(name, "..") == nullptr;
    OrvUxDbgPrint(kDbgMisc, 4, "-> faux_IsAdapterNameValid: (NAME=%s), (OEM=%s), (Match=%s)\n",
                  name ? name : "", OemName(kBuildOem), ok ? "YES" : "NO");
    return ok;
}

void faux_mbAdapterNameFromWide(const wchar_t* wide, char* buffer, size_t size) {
    if (size == 0) return;
    buffer[0] = '\0';
    if (size <= kAdapterNameMax || wide == nullptr) return;
    size_t i = 0;
    for (; i + 1 < size && wide[i] != 0; ++i) {
        wchar_t c = wide[i];
        // A character beyond one byte cannot be part of a valid name.
        buffer[i] = c > 0 && c < 0x80 ? static_cast<char>(std::tolower(static_cast<int>(c))) : '?';
    }
    buffer[i] = '\0';
}

void faux_GetDevicePath(const char* name, char* buffer, size_t size) {
    if (size == 0) return;
    buffer[0] = '\0';
    if (size < kDevicePathMin) return;
    std::snprintf(buffer, size, "%s/%s", "/dev", name);
    for (char* p = buffer; *p; ++p)
        *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
}

bool faux_AdapterLockName(const char* name, char* buffer, size_t size) {
    if (size == 0) return false;
    buffer[0] = '\0';
    int32_t slot = name != nullptr ? slotOf(name) : -1;
    if (slot < 0 || slot >= static_cast<int32_t>(kMaxAdapterSlots)) return false;
    int n = std::snprintf(buffer, size, "%s%d", buildPrefix(), static_cast<int>(slot));
    if (n < 0 || static_cast<size_t>(n) >= size) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

void faux_MakeDeviceNode(const char* path) {
    // The slot is the number after "/dev/" and the prefix.
    if (std::strncmp(path, "/dev/", 5) != 0) return;
    int32_t slot = slotOf(path + 5);
    if (slot < 0) return;
    if (!exists(kDriverProcDir)) return;
    uint32_t first = 0;
    while (first < kMaxAdapterSlots &&
           !exists(std::string(kDriverProcDir) + "/" + std::to_string(first)))
        ++first;
    // A slot of 16 or more names no adapter, whatever hosts the driver lists.
    uint32_t minor = static_cast<uint32_t>(slot);
    if (minor >= kMaxAdapterSlots ||
        !exists(std::string(kDriverProcDir) + "/" + std::to_string(first + minor))) {
        removeCharNode(path);  // no adapter at that position
        return;
    }
    int want = driverMajor();
    if (want < 0) return;
    dev_t dev = makedev(static_cast<unsigned>(want), minor);
    struct ::stat st {};
    if (sys::os().lstat(path, &st) != 0) {
        if (errno == ENOENT) sys::os().mknod(path, kNodeMode, dev);
        return;
    }
    // Only a character node is remade; whatever else stands there is left.
    if (S_ISCHR(st.st_mode) && static_cast<int>(major(st.st_rdev)) != want &&
        sys::os().unlink(path) == 0)
        sys::os().mknod(path, kNodeMode, dev);
}

}  // namespace ubo
