/*
 * Serves the /proc and /sys views of the emulated kernel, built from the scenario. kernelFile
 * resets the KernelFile, then matches the normalised path in a fixed order and fills either its
 * text or its children. drovanFile is tried only after the driver's own entries, so the loaded
 * driver wins a name clash. Any path left unmatched sets errno to ENOENT and returns false.
 */
#include "emu/ubo/vfs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "emu/ubo/drovan.h"

namespace uboemu {

namespace {

// The character devices every kernel has, before the drivers' own.
const std::pair<uint32_t, const char*> kStandardChar[] = {
    {1, "mem"},      {4, "/dev/vc/0"},    {4, "tty"},       {4, "ttyS"},
    {5, "/dev/tty"}, {5, "/dev/console"}, {5, "/dev/ptmx"}, {7, "vcs"},
    {10, "misc"},    {13, "input"},       {21, "sg"},       {29, "fb"},
    {128, "ptm"},    {136, "pts"},        {180, "usb"},     {189, "usb_device"}};
// The block list is fixed: procDevices adds no scenario devices to it.
const std::pair<uint32_t, const char*> kStandardBlock[] = {
    {8, "sd"}, {9, "md"}, {11, "sr"}, {253, "device-mapper"}};

// Right-aligns the major in three columns and adds a space: major 8 with "sd" gives "  8 sd". The
// 16-byte buffer holds any 32-bit major.
std::string line(uint32_t major, const std::string& name) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%3u ", major);
    return buf + name + "\n";
}

// Both conditions are needed, so a loaded driver with no hosts has no directory.
bool scsiDirExists(const Scenario& sc) {
    return sc.driver().loaded && !sc.procHosts().empty();
}

bool hostListed(const Scenario& sc, int host) {
    return std::find(sc.procHosts().begin(), sc.procHosts().end(), host) != sc.procHosts().end();
}

// /proc/scsi/<driver> of the Drovan drivers: one file per adapter's host,
// in scenario order, saying "Drovan" and the node's major.
bool drovanFile(const Scenario& sc, const std::string& path, KernelFile& out) {
    const std::string prefix = "/proc/scsi/";
    if (path.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string rest = path.substr(prefix.size());
    // For "/proc/scsi/x/3" the driver is "x" and the host is "3". For "/proc/scsi/x" find gives
    // npos, so the driver is all of rest and the host is empty.
    const std::string driver = rest.substr(0, rest.find('/'));
    const std::string host = rest.size() > driver.size() ? rest.substr(driver.size() + 1) : "";
    bool any = false;
    for (const DrovanAdapter& a : sc.drovanAdapters()) {
        if (a.driver != driver) continue;
        any = true;
        if (host.empty()) {
            out.children.push_back(std::to_string(a.host));
        } else if (host == std::to_string(a.host)) {
            out.text = drovanemu::procHostText(sc.drovanDoc(a));
            return true;
        }
    }
    // The path is absent when no adapter has that driver or when a given host matched none of
    // them. A bare driver path becomes a directory of its hosts.
    if (!any || !host.empty()) return false;
    out.directory = true;
    return true;
}

}  // namespace

std::string procDevices(const Scenario& sc) {
    if (sc.procDevicesText()) return *sc.procDevicesText();
    std::vector<std::pair<uint32_t, std::string>> chars;
    for (const auto& [major, name] : kStandardChar) chars.emplace_back(major, name);
    if (sc.driver().loaded) chars.emplace_back(sc.driver().major, sc.driver().name);
    for (const CharDevice& c : sc.charDevices()) chars.emplace_back(c.major, c.name);
    // The stable sort orders by major but keeps insertion order among equal majors. The three
    // major-4 standard entries therefore stay in table order, and a driver with major 4 follows
    // them.
    std::stable_sort(chars.begin(), chars.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out = "Character devices:\n";
    for (const auto& [major, name] : chars) out += line(major, name);
    out += "\nBlock devices:\n";
    for (const auto& [major, name] : kStandardBlock) out += line(major, name);
    return out;
}

bool kernelFile(const Scenario& sc, const std::string& path, KernelFile& out) {
    // Reset first so that nothing from an earlier call leaks into this answer.
    out = KernelFile{};
    const std::string driverDir = "/proc/scsi/" + sc.driver().name;
    if (path == "/proc") {
        out.directory = true;
        out.children = {"devices", "scsi"};
    } else if (path == "/proc/devices") {
        out.text = procDevices(sc);
    } else if (path == "/proc/scsi") {
        out.directory = true;
        if (scsiDirExists(sc)) out.children.push_back(sc.driver().name);
        // Each Drovan driver name is listed once, and not at all when it equals the loaded
        // driver's name.
        for (const DrovanAdapter& a : sc.drovanAdapters())
            if (std::find(out.children.begin(), out.children.end(), a.driver) == out.children.end())
                out.children.push_back(a.driver);
        out.children.push_back("scsi");
    } else if (path == "/proc/scsi/scsi") {
        out.text = "Attached devices:\n";
        for (const std::string& line : sc.scsiCommands()) out.text += line + "\n";
        out.writable = true;
    } else if (path == driverDir && scsiDirExists(sc)) {
        out.directory = true;
        for (int h : sc.procHosts()) out.children.push_back(std::to_string(h));
    } else if (path.compare(0, driverDir.size() + 1, driverDir + "/") == 0 && scsiDirExists(sc)) {
        std::string tail = path.substr(driverDir.size() + 1);
        // Only a canonical decimal host passes. At most seven digits keeps stoi from overflowing,
        // no leading zero stops "03" aliasing host 3, and an empty tail (a trailing slash) is
        // refused.
        if (tail.empty() || tail.size() > 7 || !std::all_of(tail.begin(), tail.end(), ::isdigit) ||
            (tail.size() > 1 && tail[0] == '0') || !hostListed(sc, std::stoi(tail))) {
            errno = ENOENT;
            return false;
        }
        out.text = sc.driver().name + " adapter at SCSI host " + tail + "\n";
    } else if (drovanFile(sc, path, out)) {
    } else if (path == "/sys") {
        out.directory = true;
    } else {
        errno = ENOENT;
        return false;
    }
    // Files keep the default 0444. Writable is checked last, so it wins over directory.
    if (out.directory) out.mode = 0555;
    if (out.writable) out.mode = 0644;
    return true;
}

}  // namespace uboemu
