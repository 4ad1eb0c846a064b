#include "vk_cli/access/os/driver_manager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vk_cli/access/corvane/param_ids.h"
#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/facade.h"
#include "vk_cli/access/os/os_seam.h"

namespace vk {

namespace {

using sys::os;

constexpr const char* kVmPrefix = "vkavm";

void osError(int err) {
    err_set(kErrOs, 0, err, 0, 0, nullptr, nullptr);
}

using DevicePairs = std::vector<std::pair<std::string, std::string>>;

// The word pairs of a /proc/devices text, read as "%s %s" would read them.
DevicePairs devicePairs(const std::string& text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (i > start) words.emplace_back(text.substr(start, i - start));
    }
    DevicePairs pairs;
    for (size_t w = 0; w + 1 < words.size(); w += 2) pairs.emplace_back(words[w], words[w + 1]);
    return pairs;
}

bool readDevicePairs(DevicePairs& pairs, int* err) {
    std::string text;
    errno = 0;
    if (!sys::readFile("/proc/devices", text)) {
        *err = errno ? errno : ENOENT;
        return false;
    }
    pairs = devicePairs(text);
    return true;
}

bool isCharDevice(const struct ::stat& st, unsigned major, unsigned minor) {
    return S_ISCHR(st.st_mode) && ::major(st.st_rdev) == major && ::minor(st.st_rdev) == minor;
}

// How often a node is looked at again while other processes discovering at
// the same time remove and make it: far more than any number of them can
// take from one another, few enough to end a look that never settles.
constexpr int kNodeLooks = 64;

// Makes sure path is a character device major:minor with mode 0600. Anything
// else standing there is removed first, but never a directory. Other
// processes discovering at the same time may remove the node between the
// look and the unlink (ENOENT), make it between the look and the mknod
// (EEXIST), or remove a node one of them made right because they saw it
// wrong before: each time the node is looked at again, as one that was
// there from the start, until it is right. *changed (when given): the node
// was not right at the first look.
bool ensureNode(const char* path, unsigned major, unsigned minor, bool* changed = nullptr) {
    if (changed) *changed = false;
    int last = 0;
    for (int look = 0; look < kNodeLooks; ++look) {
        struct ::stat st;
        if (os().lstat(path, &st) == 0) {
            if (isCharDevice(st, major, minor)) return true;
            if (changed) *changed = true;
            if (S_ISDIR(st.st_mode)) {
                osError(EISDIR);
                return false;
            }
            if (os().unlink(path) != 0) {
                last = errno;
                if (last == ENOENT) continue;
                osError(last);
                return false;
            }
        } else if (errno != ENOENT) {
            osError(errno);
            return false;
        }
        if (changed) *changed = true;
        if (os().mknod(path, S_IFCHR | 0600, makedev(major, minor)) == 0) return true;
        last = errno;
        if (last != EEXIST) {
            osError(last);
            return false;
        }
    }
    osError(last);
    return false;
}

// "/dev/<prefix><n>": the node of a driver's n-th controller.
struct NodePath {
    char text[32];
    NodePath(const char* prefix, int n) {
        std::snprintf(text, sizeof text, "/dev/%s%d", prefix, n);
    }
    operator const char*() const { return text; }
};

int openNode(const char* path);

enum class NodeOpen { kOpened, kNoDevice, kFailed };

// Opens a node that ensureNode made right, and closes it again. Another
// process may have removed the node since, or removed it and made it
// again: a node that is not there, or not right, is made again and opened
// again, so that the host it is for never takes the next node instead. A
// right node that does not open has no controller behind it (kNoDevice).
// kFailed: the node could not be had; the error is recorded.
NodeOpen openCheckedNode(const char* path, unsigned major, unsigned minor,
                         int (*opener)(const char*)) {
    int err = 0;
    for (int look = 0; look < kNodeLooks; ++look) {
        int fd = opener(path);
        if (fd >= 0) {
            os().close(fd);
            return NodeOpen::kOpened;
        }
        err = errno;
        bool changed = false;
        if (!ensureNode(path, major, minor, &changed)) return NodeOpen::kFailed;
        // Right all along: nothing behind it. Gone at the open (and back by
        // the look), or made again: open it again.
        if (!changed && err != ENOENT) return NodeOpen::kNoDevice;
    }
    osError(err);
    return NodeOpen::kFailed;
}

int openPlainNode(const char* path) {
    return os().open(path, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
}

// A device node that could not be had (its OS error just recorded): the
// controller list fails with that error alone (the first such), instead of
// leaving the driver out or numbering the hosts by other nodes.
void nodeFailed(DriverManager* mgr) {
    if (mgr->node_failed) return;
    const ApiErrorRecord discovery = err_record();
    err_clear();
    osError(discovery.os_errno);
    mgr->node_failed = 1;
    mgr->node_error = err_record();
    err_restore(discovery);
}

// Takes the next openable node from the cursor for a host; false when a
// node could not be had (recorded).
bool assignNode(DriverManager* mgr, const char* prefix, unsigned major, long host, int& cursor,
                int step) {
    while (cursor >= 0 && cursor < kMaxControllers) {
        const NodePath path(prefix, cursor);
        const unsigned minor = unsigned(cursor);
        cursor += step;
        NodeOpen opened = openCheckedNode(path, major, minor, openPlainNode);
        if (opened == NodeOpen::kFailed) {
            nodeFailed(mgr);
            return false;
        }
        if (opened == NodeOpen::kNoDevice) continue;
        // Hosts past the 16 slots get no controller, but still use up a node.
        if (host >= 0 && host < kMaxControllers) {
            std::snprintf(mgr->nodes[host], sizeof mgr->nodes[host], "%s", path.text);
            mgr->node_count++;
        }
        return true;
    }
    return true;
}

// Decimal number of a whole word; -1 when it is not one.
long parseNumber(const std::string& s) {
    if (s.empty() || s.size() > 6) return -1;
    for (char c : s)
        if (c < '0' || c > '9') return -1;
    return std::strtol(s.c_str(), nullptr, 10);
}

// The line of the driver's exact name wins: a name that merely begins with
// the prefix may be another driver's, whose major would open its devices.
long driverMajor(const DevicePairs& pairs, const char* prefix) {
    for (const auto& p : pairs)
        if (p.second == prefix) return parseNumber(p.first);
    // No line of the driver's own name: the first that begins with it, but
    // a longer driver name of the family is another driver's line.
    const size_t plen = std::strlen(prefix);
    const bool vm = std::strcmp(prefix, kVmPrefix) == 0;
    for (const auto& p : pairs) {
        if (p.second.compare(0, plen, prefix) != 0) continue;
        if (!vm && p.second.compare(0, std::strlen(kVmPrefix), kVmPrefix) == 0) continue;
        return parseNumber(p.first);
    }
    return -1;
}

// A VM node name: the prefix followed by one or two digits, below 16.
long vmSlot(const std::string& name) {
    size_t n = std::strlen(kVmPrefix);
    if (name.compare(0, n, kVmPrefix) != 0) return -1;
    std::string digits = name.substr(n);
    if (digits.empty() || digits.size() > 2) return -1;
    long slot = parseNumber(digits);
    return slot < kMaxControllers ? slot : -1;
}

bool isVmPath(const char* path) {
    return std::strncmp(path, "/dev/vkavm", 10) == 0;
}

// Majors that /proc/devices gives the VM driver's names.
std::vector<unsigned> vmMajors() {
    DevicePairs pairs;
    int err;
    std::vector<unsigned> majors;
    if (!readDevicePairs(pairs, &err)) return majors;
    for (auto& p : pairs) {
        long m = parseNumber(p.first);
        if (m >= 0 && p.second.compare(0, 5, kVmPrefix) == 0) majors.push_back(unsigned(m));
    }
    return majors;
}

// VM nodes may be symbolic links by design; what opened must be a character
// device of the VM driver, so that a link planted there cannot send the
// controller's requests to some other file or device.
bool vmNodeIsDriver(int fd) {
    struct ::stat st;
    if (os().fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    for (unsigned m : vmMajors())
        if (::major(st.st_rdev) == m) return true;
    return false;
}

int openNode(const char* path) {
    if (!isVmPath(path)) return os().open(path, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    int fd = os().open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) return fd;
    if (!vmNodeIsDriver(fd)) {
        os().close(fd);
        errno = ENODEV;
        return -1;
    }
    return fd;
}

struct Initialiser {
    Initialiser() { os_mgr(); }
} gBuildBeforeMain;

}  // namespace

const char* os_build_arch() {
    return sizeof(void*) == 8 ? "x86_64" : "x86";
}

bool os_platform_accepts(const char* machine, const char* build_arch) {
    return !(std::strcmp(machine, "x86_64") == 0 && std::strcmp(build_arch, "x86_64") != 0);
}

long os_driver_major(const char* devices, const char* prefix) {
    return driverMajor(devicePairs(devices), prefix);
}

bool os_is_old_kernel(const char* release) {
    long f[3] = {0, 0, 0};
    const char* p = release;
    for (int i = 0; i < 3 && p && *p; ++i) {
        f[i] = std::strtol(p, nullptr, 10);
        p = std::strchr(p, '.');
        if (p) ++p;
    }
    return f[0] <= 2 && f[1] <= 6 && f[2] <= 23;
}

DriverManager& os_mgr() {
    // Family detection at the end of the build sends commands, which look the
    // manager up again: they get the nodes found so far.
    static DriverManager mgr;
    static bool started = false;
    if (!started) {
        started = true;
        os_mgr_init(&mgr);
    }
    return mgr;
}

void os_mgr_reinit() {
    os_mgr_init(&os_mgr());
}

void os_mgr_init(DriverManager* mgr) {
    std::memset(mgr, 0, sizeof *mgr);
    if (os_mgr_check_platform(mgr) != 0) {
        mgr->refused = 1;
        return;
    }
    mgr->refused = 0;
    mgr->node_count = 0;
    os_mgr_discover_driver(mgr, "vke", "vn-xxxx");
    os_mgr_discover_driver(mgr, "vka", "vn-kxxx");
    os_mgr_discover_driver(mgr, "vkn", "vn-nv");
    os_mgr_discover_vm_driver(mgr, kVmPrefix, "vn-kxxx_vm40");
    if (mgr->node_count == 0) {
        err_clear();
        err_set(kErrApi, kApiNoController, 0, 0, 0, nullptr, nullptr);
        return;
    }
    os_mgr_detect_families(mgr);
}

int32_t os_mgr_check_platform(DriverManager* mgr) {
    struct ::utsname u;
    if (os().uname(&u) != 0) return -1;
    mgr->old_kernel = os_is_old_kernel(u.release) ? 1 : 0;
    return os_platform_accepts(u.machine, os_build_arch()) ? 0 : -1;
}

void os_mgr_discover_driver(DriverManager* mgr, const char* prefix, const char* driver) {
    DevicePairs pairs;
    int err = 0;
    if (!readDevicePairs(pairs, &err)) {
        osError(err);
        return;
    }
    long major = driverMajor(pairs, prefix);
    if (major < 0) {
        err_set(kErrApi, kApiNoController, 0, 0, 0, nullptr, nullptr);
        return;
    }
    for (int n = 0; n < kMaxControllers; ++n) {
        const NodePath path(prefix, n);
        if (!ensureNode(path, unsigned(major), unsigned(n))) {
            nodeFailed(mgr);
            return;
        }
    }

    char dir[64];
    std::snprintf(dir, sizeof dir, "/proc/scsi/%s", driver);
    std::vector<std::string> entries;
    if (os().readDir(dir, entries) == 0) {
        int cursor = 15;
        for (const std::string& e : entries) {
            if (e.empty() || e[0] == '.') continue;
            long host = parseNumber(e);
            if (host < 0) continue;
            if (!assignNode(mgr, prefix, unsigned(major), host, cursor, -1)) return;
        }
        return;
    }
    if (os().readDir("/sys/class/scsi_host", entries) != 0) {
        osError(errno);
        return;
    }
    int cursor = mgr->old_kernel ? 15 : 0;
    int step = mgr->old_kernel ? -1 : 1;
    for (const std::string& e : entries) {
        if (e.empty() || e[0] == '.' || e.size() > 64) continue;
        std::string stats = "/sys/class/scsi_host/" + e + "/stats";
        std::string head;
        if (!sys::readFile(stats.c_str(), head, 16)) continue;
        bool ours = head.compare(0, std::strlen(driver), driver) == 0 ||
                    (std::strcmp(driver, "vn-kxxx") == 0 && head.compare(0, 6, "Driver") == 0);
        if (!ours) continue;
        long host = e.size() > 4 ? parseNumber(e.substr(4)) : -1;
        if (host < 0) continue;
        if (!assignNode(mgr, prefix, unsigned(major), host, cursor, step)) return;
    }
}

void os_mgr_discover_vm_driver(DriverManager* mgr, const char* prefix, const char* driver) {
    bool linkFound = false;
    for (int n = 0; n < kMaxControllers && !linkFound; ++n) {
        const NodePath path(prefix, n);
        struct ::stat st;
        if (os().lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) linkFound = true;
    }
    char dir[64];
    std::snprintf(dir, sizeof dir, "/proc/scsi/%s", driver);
    struct ::stat dst;
    bool procDir = os().stat(dir, &dst) == 0 && S_ISDIR(dst.st_mode);

    if (linkFound) {
        for (int n = 0; n < kMaxControllers; ++n) {
            const NodePath path(prefix, n);
            int fd = openNode(path);
            if (fd < 0) continue;
            os().close(fd);
            std::snprintf(mgr->nodes[n], sizeof mgr->nodes[n], "%s", path.text);
            mgr->node_count++;
        }
    }
    if (!procDir) return;
    DevicePairs pairs;
    int err = 0;
    if (!readDevicePairs(pairs, &err)) {
        osError(err);
        return;
    }
    for (auto& p : pairs) {
        if (p.second.compare(0, 5, prefix) != 0) continue;
        long major = parseNumber(p.first);
        long slot = vmSlot(p.second);
        if (major < 0 || slot < 0) continue;  // only names the driver can give its nodes
        char path[32];
        std::snprintf(path, sizeof path, "/dev/%s", p.second.c_str());
        if (!ensureNode(path, unsigned(major), 0)) {
            nodeFailed(mgr);
            return;
        }
        NodeOpen opened = openCheckedNode(path, unsigned(major), 0, openNode);
        if (opened == NodeOpen::kFailed) {
            nodeFailed(mgr);
            return;
        }
        if (opened == NodeOpen::kNoDevice) continue;
        std::snprintf(mgr->nodes[slot], sizeof mgr->nodes[slot], "%s", path);
        mgr->node_count++;
    }
}

int32_t os_mgr_get_controller_list(DriverManager* mgr, ApiHandleList16* out) {
    if (mgr->refused) return err_api(kApiBinaryArch);
    out->clear();
    if (mgr->node_failed) {
        out->count = 0;
        err_restore(mgr->node_error);
        return -1;
    }
    int32_t n = 0;
    for (int slot = 0; slot < kMaxControllers; ++slot) {
        if (mgr->nodes[slot][0] == '\0') continue;
        ApiHandle h;
        if (api_make_controller_handle(uint8_t(slot), &h) == 0) out->append(h, n);
    }
    out->count = n;
    return 0;
}

const char* os_mgr_node_path(const DriverManager* mgr, ApiHandle h) {
    uint8_t slot = h.controller();
    if (slot >= kMaxControllers || mgr->nodes[slot][0] == '\0') return nullptr;
    return mgr->nodes[slot];
}

int32_t os_mgr_open_controller(DriverManager* mgr, ApiHandle h, int* fd) {
    const char* path = os_mgr_node_path(mgr, h);
    int f = path ? openNode(path) : (errno = ENODEV, -1);
    if (f < 0) {
        int e = errno;
        err_clear();
        osError(e);
        return -1;
    }
    *fd = f;
    return 0;
}

int32_t os_mgr_close(DriverManager*, int fd) {
    if (os().close(fd) != 0) {
        int e = errno;
        err_clear();
        osError(e);
        return -1;
    }
    return 0;
}

int32_t os_mgr_detect_family(DriverManager* mgr, ApiHandle h, int32_t* family) {
    *family = kFamilyUnknown;
    const uint8_t slot = h.controller();
    if (slot < kMaxControllers) {
        mgr->family_unread[slot] = 0;
        std::memset(&mgr->family_error[slot], 0, sizeof mgr->family_error[slot]);
    }
    auto unread = [&] {
        if (slot >= kMaxControllers) return;
        mgr->family_unread[slot] = 1;
        mgr->family_error[slot] = err_record();
    };
    const char* path = os_mgr_node_path(mgr, h);
    if (!path || std::strlen(path) < 8) return 0;
    char letter = path[7];
    if (letter == 'e') {
        *family = kFamilyTarsis;
        return 0;
    }
    if (letter != 'a' && letter != 'n') return 0;
    ApiHandle ctl = controllerOf(h);
    uint8_t idBytes[4] = {0, 0, 0, 0};
    if (corvane_get_param(ctl, idBytes, 4, table::kControllerInfo, kInfoArchitecture, 4) != 0) {
        unread();
        return 0;
    }
    // Every controller names its architecture: an id of 0 is the id as it
    // was sent, a reply the driver copied back short. That read failed.
    if (get32(idBytes) == 0) {
        err_clear();
        osError(EBADMSG);
        unread();
        return 0;
    }
    int64_t v = int64_t(get32(idBytes)) - 4;
    switch (v) {
        case 0:
        case 1:
            *family = kFamilyCorvane;
            break;
        case 2:
        case 3: {
            // A bus word that cannot be read tells neither generation: the
            // family stays unknown, as for an unreadable architecture id.
            uint8_t bus[4] = {0, 0, 0, 0};
            if (corvane_get_param(ctl, bus, 4, table::kControllerSettings, kSettingsBusWord, 4) !=
                0) {
                unread();
                break;
            }
            *family = (get32(bus) & 0x300) ? kFamilyErraltSXBus : kFamilyErraltSX;
            break;
        }
        case 4:
        case 6:
            *family = kFamilyHalvane;
            break;
        case 5:
            *family = kFamilyCorvane9;
            break;
        default:
            break;
    }
    return 0;
}

namespace {

// Detects the family of each controller that has a node; with `unreadOnly`,
// of those whose family read failed.
void detectEach(DriverManager* mgr, bool unreadOnly) {
    for (int slot = 0; slot < kMaxControllers; ++slot) {
        if (mgr->nodes[slot][0] == '\0' || (unreadOnly && !mgr->family_unread[slot])) continue;
        ApiHandle h;
        api_make_controller_handle(uint8_t(slot), &h);
        os_mgr_detect_family(mgr, h, &mgr->families[slot]);
    }
}

}  // namespace

int32_t os_mgr_detect_families(DriverManager* mgr) {
    bool any = false;
    for (int slot = 0; slot < kMaxControllers; ++slot) any |= mgr->nodes[slot][0] != '\0';
    if (!any) {
        mgr->families_known = 0;
        return err_api(kApiNoController);
    }
    detectEach(mgr, false);
    mgr->families_known = 1;
    mgr->families_fresh = 1;
    return 0;
}

void os_mgr_refresh_families(DriverManager* mgr) {
    if (!mgr->families_known) return;  // the next family query detects them all
    if (mgr->families_fresh) {
        mgr->families_fresh = 0;
        return;
    }
    const ApiErrorRecord saved = err_record();
    detectEach(mgr, true);
    err_restore(saved);
}

int32_t os_mgr_get_family(DriverManager* mgr, ApiHandle h) {
    if (!mgr->families_known) {
        if (os_mgr_detect_families(mgr) != 0 || !mgr->families_known) return -1;
    }
    uint8_t slot = h.controller();
    if (slot >= kMaxControllers) return -1;
    return mgr->families[slot];
}

bool os_mgr_family_unread(DriverManager* mgr, ApiHandle h) {
    uint8_t slot = h.controller();
    return mgr->families_known && slot < kMaxControllers && mgr->family_unread[slot] != 0;
}

const ApiErrorRecord* os_mgr_family_error(DriverManager* mgr, ApiHandle h) {
    if (!os_mgr_family_unread(mgr, h)) return nullptr;
    return &mgr->family_error[h.controller()];
}

int32_t os_mgr_get_compat_info(DriverManager* mgr, ApiHandle h, uint8_t out[56]) {
    std::memset(out, 0, 56);
    const char* path = os_mgr_node_path(mgr, h);
    if (!path || std::strlen(path) < 8 || (path[7] != 'a' && path[7] != 'n')) return 0;
    uint8_t info[128];
    if (corvane_get_driver_compat_info(h, info) == 0) std::memcpy(out, info, 56);
    return 0;
}

int32_t os_mgr_is_vm_driver(DriverManager* mgr, ApiHandle h) {
    uint8_t info[56];
    os_mgr_get_compat_info(mgr, h, info);
    return info[11] == 'v' ? 1 : 0;
}

int32_t api_get_controller_list(ApiHandleList16* out) {
    return os_get_controller_list(out);
}

const char* api_get_vendor_name() {
    return "Varnok";
}

int32_t os_lookup_unit(const void*, uint8_t*, uint8_t*) {
    return err_api(kApiNotSupported);
}

int32_t api_get_unit_from_os_object(const void* os_object, ApiHandle* out) {
    uint8_t ctl = 0xFF, unit = 0xFF;
    if (os_lookup_unit(os_object, &ctl, &unit) != 0) return -1;
    if (ctl > 16 || unit > 32) return err_api(kApiUnitNotFound);
    return api_make_unit_handle(ctl, 0xFF, unit, 0xFF, 0xFF, out);
}

}  // namespace vk
