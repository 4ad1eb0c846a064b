// Adapter names and device nodes. A family-B adapter is /dev/<prefix><n>,
// where the prefix belongs to the OEM edition of the build and n counts 0 to
// 15. Any name that begins with the prefix is tried; the node maker reads
// the number after it. Names reach file paths (the node, the lock file), so
// a name that could lead out of their folders is refused.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ubo {

enum OrvOemCode : uint32_t {
    ORV_OEM_GENERIC = 1,
    ORV_OEM_BRANNIC = 3,
    ORV_OEM_VINTOR = 4,
};
// This build's edition.
constexpr uint32_t kBuildOem = ORV_OEM_BRANNIC;
constexpr uint32_t kMaxAdapterSlots = 16;
constexpr size_t kAdapterNameMax = 16;
constexpr size_t kDevicePathMin = 23;

// The driver's own files: its /proc/scsi directory and the word of its
// /proc/devices line.
constexpr const char* kDriverProcDir = "/proc/scsi/qazraid";
constexpr const char* kDriverDevicesWord = "qaz";

uint32_t faos_GetOEMWithNoContext();
const char* OemName(uint32_t oem);
// The build's device prefix ("ubo"); empty for an unknown edition.
char* OrvUxGetDeviceNamePrefix(char* buffer);
// Whether the lower-cased name begins with this build's prefix (and holds
// neither a '/' nor "..").
bool faux_IsAdapterNameValid(const char* name);
// Narrow, lower-cased copy cut to size - 1; a size of 16 or less gives "".
void faux_mbAdapterNameFromWide(const wchar_t* wide, char* buffer, size_t size);
// "/dev/<name>" lower-cased; a size below 23 gives "".
void faux_GetDevicePath(const char* name, char* buffer, size_t size);
// The name under which the adapter that `name` reaches is locked: the
// build's prefix and the slot the node maker reads from the name, so that
// ubo3, ubo03 and ubo3x share one lock. False (and "") when the name
// reaches no adapter: no digit after the prefix, or a slot of 16 or more.
bool faux_AdapterLockName(const char* name, char* buffer, size_t size);
// Makes the node when it is missing, remakes a character node whose major
// is not the driver's, and removes a character node with no adapter behind
// it. Anything else at the path (a directory, a link, a file) is left alone.
void faux_MakeDeviceNode(const char* path);

}  // namespace ubo
