/*
 * Builds the emulated kernel's /proc and /sys trees from a Scenario on every lookup, with nothing
 * cached between calls. virtualEntry splits a normalised path into components and walks them by
 * depth. It fills a VirtualEntry with a directory listing, file text or a writable mark. The host
 * style decides which subtrees exist: /proc/scsi only under Procfs, and /sys/class/scsi_host and
 * /sys/bus/scsi under any style but None. writeVirtual resolves the path through virtualEntry
 * first, so only entries marked writable reach the SCSI write handlers, and it then routes them by
 * path component.
 */
#include "emu/vk/vfs.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "emu/vk/os_scsi.h"

namespace vkemu {

namespace {

// Character devices every kernel registers, beside the drivers'.
const std::pair<int, const char*> kCharDevices[] = {
    {1, "mem"},      {4, "/dev/vc/0"},    {4, "tty"},       {4, "ttyS"},
    {5, "/dev/tty"}, {5, "/dev/console"}, {5, "/dev/ptmx"}, {7, "vcs"},
    {10, "misc"},    {13, "input"},       {21, "sg"},       {29, "fb"},
    {128, "ptm"},    {136, "pts"},        {180, "usb"},     {189, "usb_device"},
};

// Block majors follow the character devices in /proc/devices in this fixed order; unlike that list
// they get no driver entries and are not sorted.
const std::pair<int, const char*> kBlockDevices[] = {
    {1, "ramdisk"}, {8, "sd"}, {9, "md"}, {65, "sd"}, {253, "device-mapper"}, {254, "mdp"},
};

// Splits a path into components, starting at index 1 so the leading slash is skipped, and drops
// empty components. Example: "/sys//class/" yields {"sys", "class"}, and "/" yields none. The loop
// runs up to i == size so that a last component without a trailing slash is still taken.
std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> parts;
    size_t i = 1;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        if (j > i) parts.push_back(path.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

// The controllers a loaded driver has registered, in scenario order.
std::vector<const Controller*> hostsOf(const Scenario& sc, size_t driver) {
    std::vector<const Controller*> out;
    // An unloaded driver has no hosts, so every caller below treats its controllers as absent.
    if (!sc.drivers[driver].loaded) return out;
    for (const Controller& c : sc.controllers)
        if (c.driver == driver) out.push_back(&c);
    return out;
}

// The driver's own stats text wins when the scenario gives one; otherwise this is a one-line
// fallback, "<name> Driver version: <version>\n".
std::string statsText(const Scenario& sc, const Controller& c) {
    const Driver& d = sc.drivers[c.driver];
    return d.stats ? *d.stats : d.name + " Driver version: " + d.version + "\n";
}

std::string procScsiText(const Scenario& sc, const Controller& c) {
    const Driver& d = sc.drivers[c.driver];
    return d.name + " host " + std::to_string(c.host) + "\nDriver version: " + d.version + "\n";
}

// Accepts only "host" followed by a canonical non-negative decimal. *end rejects trailing text
// such as "host7a", and the round trip through to_string rejects "host07" and "host+7". host is
// written before that last check, so it may be set even when false is returned.
bool parseHostDir(const std::string& name, int& host) {
    if (name.size() < 5 || name.compare(0, 4, "host") != 0) return false;
    char* end = nullptr;
    long n = std::strtol(name.c_str() + 4, &end, 10);
    if (*end || n < 0) return false;
    host = static_cast<int>(n);
    return std::to_string(n) == name.substr(4);
}

// A SCSI host in /sys/class/scsi_host: its stats text, when it has one.
bool sysHost(const Scenario& sc, int host, bool& hasStats, std::string& stats) {
    // Entries in otherHosts are checked first and win over a controller with the same number;
    // their stats are optional. A controller counts only while its driver is loaded, and then it
    // always has stats from statsText.
    for (const ScsiHost& h : sc.host.otherHosts) {
        if (h.host != host) continue;
        hasStats = h.stats.has_value();
        if (hasStats) stats = *h.stats;
        return true;
    }
    for (const Controller& c : sc.controllers) {
        if (c.host != host || !sc.drivers[c.driver].loaded) continue;
        hasStats = true;
        stats = statsText(sc, c);
        return true;
    }
    return false;
}

// /sys/bus/scsi/devices/<h:c:t:l>/delete, one directory per device the kernel knows.
bool sysBus(const Scenario& sc, const std::vector<std::string>& p, bool sysfs, VirtualEntry& out) {
    // p holds "sys" and "bus". At depth 2 the directory exists even without sysfs, but then it is
    // empty.
    if (p.size() == 2) {
        out.dir = true;
        if (sysfs) out.children = {"scsi"};
        return true;
    }
    if (!sysfs || p[2] != "scsi") return false;
    if (p.size() == 3) {
        out.dir = true;
        out.children = {"devices"};
        return true;
    }
    if (p[3] != "devices") return false;
    if (p.size() == 4) {
        out.dir = true;
        out.children = scsiDeviceNames(sc);
        return true;
    }
    // A device directory exists only for names scsiDeviceListed accepts, so any deeper path under
    // an unknown device fails here.
    if (!scsiDeviceListed(sc, p[4])) return false;
    if (p.size() == 5) {
        out.dir = true;
        out.children = {"delete"};
        return true;
    }
    // The delete file is write-only with no text; writeVirtual passes its writes to
    // writeDeviceDelete.
    if (p.size() == 6 && p[5] == "delete") {
        out.mode = 0200;
        out.writable = true;
        return true;
    }
    return false;
}

}  // namespace

// Resolving through virtualEntry first means the routing below sees only writable files, so the
// indexes it uses exist. /proc/scsi/scsi has 3 components, /sys/bus/scsi/devices/<dev>/delete has
// 6, and /sys/class/scsi_host/host<N>/scan has 5.
int writeVirtual(Scenario& sc, const std::string& path, const std::string& text, bool& changed) {
    // Cleared up front so every error return reports no change.
    changed = false;
    VirtualEntry v;
    if (!virtualEntry(sc, path, v)) {
        errno = ENOENT;
        return -1;
    }
    // A directory gives EISDIR; a file without the writable mark, such as /proc/devices, gives
    // EACCES.
    if (v.dir || !v.writable) {
        errno = v.dir ? EISDIR : EACCES;
        return -1;
    }
    std::vector<std::string> p = split(path);
    if (p[0] == "proc") return writeProcScsi(sc, text, changed);
    // p[4] is the device name in /sys/bus/scsi/devices/<dev>/delete.
    if (p[1] == "bus") return writeDeviceDelete(sc, p[4], text, changed);
    int host = 0;
    // Only the scan file is left here; its host<N> component already passed parseHostDir inside
    // virtualEntry.
    parseHostDir(p[3], host);
    return writeHostScan(sc, host, text, changed);
}

// The fixed character majors come first, then loaded drivers, then the host's extra character
// devices, and the whole list is sorted by major.
std::string procDevicesText(const Scenario& sc) {
    std::vector<std::pair<int, std::string>> chars;
    for (const auto& [major, name] : kCharDevices) chars.emplace_back(major, name);
    for (size_t d = 0; d < sc.drivers.size(); ++d) {
        const Driver& drv = sc.drivers[d];
        if (!drv.loaded) continue;
        // A driver without vm registers one major under its prefix. A vm driver registers one per
        // controller, named prefix plus node, e.g. prefix "p" with node 2 gives "p2".
        if (!drv.vm) {
            chars.emplace_back(drv.major, drv.prefix);
            continue;
        }
        for (const Controller* c : hostsOf(sc, d))
            chars.emplace_back(static_cast<int>(c->major), drv.prefix + std::to_string(c->node));
    }
    for (const auto& extra : sc.host.charDevs) chars.push_back(extra);
    // A stable sort keeps insertion order among equal majors, so for major 4 "/dev/vc/0" still
    // comes before "tty" and "ttyS".
    std::stable_sort(chars.begin(), chars.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out = "Character devices:\n";
    char line[300];
    for (const auto& [major, name] : chars) {
        // %3d right-aligns the major in three columns, e.g. 8 gives "  8 sd"; snprintf truncates
        // anything past the 300-byte buffer.
        std::snprintf(line, sizeof line, "%3d %s\n", major, name.c_str());
        out += line;
    }
    out += "\nBlock devices:\n";
    for (const auto& [major, name] : kBlockDevices) {
        std::snprintf(line, sizeof line, "%3d %s\n", major, name);
        out += line;
    }
    return out;
}

bool virtualEntry(const Scenario& sc, const std::string& path, VirtualEntry& out) {
    // Reset first so that fields from an earlier lookup never carry into this result.
    out = VirtualEntry{};
    std::vector<std::string> p = split(path);
    // Procfs is not None, so that style shows both the /proc/scsi and the /sys trees.
    bool procfs = sc.host.style == Style::Procfs;
    bool sysfs = sc.host.style != Style::None;

    if (p.empty()) return false;
    if (p[0] == "proc") {
        if (p.size() == 1) {
            out.dir = true;
            out.children = {"devices"};
            if (procfs) out.children.push_back("scsi");
            return true;
        }
        if (p[1] == "devices" && p.size() == 2) {
            out.text = procDevicesText(sc);
            return true;
        }
        // Everything deeper under /proc exists only under the Procfs style.
        if (p[1] != "scsi" || !procfs) return false;
        // Checked before the driver directories, so this name takes precedence at depth 3.
        if (p.size() == 3 && p[2] == "scsi") {  // the kernel's device list, writable
            out.text = procScsiListing(sc);
            out.mode = 0644;
            out.writable = true;
            return true;
        }
        // Lists only drivers with at least one host, which means loaded drivers that own a
        // controller.
        if (p.size() == 2) {
            out.dir = true;
            for (size_t d = 0; d < sc.drivers.size(); ++d)
                if (!hostsOf(sc, d).empty()) out.children.push_back(sc.drivers[d].name);
            return true;
        }
        // The first driver with a matching name decides; if it has no hosts, the path fails.
        for (size_t d = 0; d < sc.drivers.size(); ++d) {
            if (sc.drivers[d].name != p[2]) continue;
            std::vector<const Controller*> hosts = hostsOf(sc, d);
            if (hosts.empty()) return false;
            if (p.size() == 3) {
                out.dir = true;
                for (const Controller* c : hosts) out.children.push_back(std::to_string(c->host));
                return true;
            }
            if (p.size() != 4) return false;
            for (const Controller* c : hosts) {
                // Hosts are matched by their decimal text, so "07" does not find host 7.
                if (std::to_string(c->host) != p[3]) continue;
                out.text = procScsiText(sc, *c);
                return true;
            }
            return false;
        }
        return false;
    }

    if (p[0] != "sys") return false;
    // /sys always lists bus and class; under Style::None both are empty directories.
    if (p.size() == 1) {
        out.dir = true;
        out.children = {"bus", "class"};
        return true;
    }
    if (p[1] == "bus") return sysBus(sc, p, sysfs, out);
    if (p[1] != "class") return false;
    if (p.size() == 2) {
        out.dir = true;
        if (sysfs) out.children = {"scsi_host"};
        return true;
    }
    if (p[2] != "scsi_host" || !sysfs) return false;
    if (p.size() == 3) {
        out.dir = true;
        // Listing order is otherHosts first, then the controllers of loaded drivers in scenario
        // order.
        for (const ScsiHost& h : sc.host.otherHosts)
            out.children.push_back("host" + std::to_string(h.host));
        for (const Controller& c : sc.controllers)
            if (sc.drivers[c.driver].loaded)
                out.children.push_back("host" + std::to_string(c.host));
        return true;
    }
    int host = 0;
    bool hasStats = false;
    std::string stats;
    // sysHost both checks that the host exists and supplies its stats, so "stats" appears as an
    // entry and a file only when sysHost reports some.
    if (!parseHostDir(p[3], host) || !sysHost(sc, host, hasStats, stats)) return false;
    if (p.size() == 4) {
        out.dir = true;
        out.children = {"scan"};
        if (hasStats) out.children.push_back("stats");
        return true;
    }
    // scan has no text; writeVirtual passes its writes to writeHostScan.
    if (p.size() == 5 && p[4] == "scan") {  // write-only: "channel target lun"
        out.mode = 0200;
        out.writable = true;
        return true;
    }
    if (p.size() == 5 && p[4] == "stats" && hasStats) {
        out.text = stats;
        return true;
    }
    return false;
}

}  // namespace vkemu
