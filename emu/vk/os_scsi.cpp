/*
 * Keeps the host's list of SCSI addresses in the scenario and answers the kernel files that show
 * and change it. Reads walk `sc.host.scsiDevices` directly. Writes parse the text, check the host,
 * then go through `add` or `remove`, which edit the vector and then rewrite "scsi_devices" in the
 * host document through `store`, so the two never drift apart. `add`'s `lower_bound` and
 * `scsiDeviceListed`'s `binary_search` assume the list is in `ScsiAddress` order (host, channel,
 * target, lun), which `add` keeps by inserting in place. A failed write returns -1 with errno set
 * and leaves `changed` as the caller had it.
 */
#include "emu/vk/os_scsi.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>

#include "emu/common/host_section.h"
#include "emu/vk/field_reader.h"
#include "emu/vk/vfs.h"

namespace vkemu {

namespace {

// `a` is assigned only when `scsiAddressText` accepts the whole name, so on false the caller's
// address is unchanged.
bool parseName(const std::string& s, ScsiAddress& a) {
    std::array<int, 4> n{};
    if (!emucommon::scsiAddressText(s, n)) return false;
    a = {n[0], n[1], n[2], n[3]};
    return true;
}

// Whole-text parse of "n n n ..." with exactly `count` non-negative numbers.
bool numbers(const std::string& s, size_t from, int* out, int count) {
    const char* p = s.c_str() + from;
    // Each number may follow spaces or tabs; a sign or any other character where a digit is due
    // fails, so negative numbers are never read.
    for (int i = 0; i < count; ++i) {
        while (*p == ' ' || *p == '\t') ++p;
        if (*p < '0' || *p > '9') return false;
        long v = 0;
        while (*p >= '0' && *p <= '9' && v < 1000000) v = v * 10 + (*p++ - '0');
        if (v >= 1000000) return false;
        out[i] = static_cast<int>(v);
    }
    while (*p == ' ' || *p == '\t' || *p == '\n') ++p;
    return *p == '\0';
}

// A controller makes its host known only while its driver is loaded; hosts in `otherHosts` are
// known regardless.
bool knownHost(const Scenario& sc, int host) {
    for (const ScsiHost& h : sc.host.otherHosts)
        if (h.host == host) return true;
    for (const Controller& c : sc.controllers)
        if (c.host == host && sc.drivers[c.driver].loaded) return true;
    return false;
}

void store(Scenario& sc) {
    Json list = Json::array();
    for (const ScsiAddress& a : sc.host.scsiDevices) list.push_back(a.name());
    Json& h = sc.hostDoc();
    // An empty list removes the key rather than storing an empty array.
    if (list.empty()) {
        h.erase("scsi_devices");
    } else {
        h["scsi_devices"] = std::move(list);
    }
}

// The kernel takes a device it is told to add as found; adding one it has is
// no change.
bool add(Scenario& sc, const ScsiAddress& a) {
    auto& list = sc.host.scsiDevices;
    // One search gives both the duplicate check and the insertion point that keeps the list
    // ordered.
    auto it = std::lower_bound(list.begin(), list.end(), a);
    if (it != list.end() && *it == a) return false;
    list.insert(it, a);
    store(sc);
    return true;
}

bool remove(Scenario& sc, const ScsiAddress& a) {
    auto& list = sc.host.scsiDevices;
    auto it = std::find(list.begin(), list.end(), a);
    if (it == list.end()) return false;
    list.erase(it);
    store(sc);
    return true;
}

int failWith(int e) {
    errno = e;
    return -1;
}

}  // namespace

std::string ScsiAddress::name() const {
    return std::to_string(host) + ":" + std::to_string(channel) + ":" + std::to_string(target) +
           ":" + std::to_string(lun);
}

// Each device gives three lines, with the target repeated as the model number, e.g. 0:0:3:0 shows
// "Logical Disk 3".
std::string procScsiListing(const Scenario& sc) {
    std::string out = "Attached devices:\n";
    char line[160];
    for (const ScsiAddress& a : sc.host.scsiDevices) {
        std::snprintf(line, sizeof line,
                      "Host: scsi%d Channel: %02d Id: %02d Lun: %02d\n"
                      "  Vendor: VK       Model: Logical Disk %-2d Rev: 1.00\n"
                      "  Type:   Direct-Access                    ANSI  SCSI revision: 05\n",
                      a.host, a.channel, a.target, a.lun, a.target);
        out += line;
    }
    return out;
}

bool scsiDeviceListed(const Scenario& sc, const std::string& name) {
    ScsiAddress a;
    if (!parseName(name, a)) return false;
    const auto& list = sc.host.scsiDevices;
    return std::binary_search(list.begin(), list.end(), a);
}

std::vector<std::string> scsiDeviceNames(const Scenario& sc) {
    std::vector<std::string> out;
    for (const ScsiAddress& a : sc.host.scsiDevices) out.push_back(a.name());
    return out;
}

// "scsi add-single-device h c t l" or "scsi remove-single-device h c t l".
int writeProcScsi(Scenario& sc, const std::string& text, bool& changed) {
    // Only the prefix is matched; the rest goes to `numbers`, e.g. "scsi add-single-device 2 0 1
    // 0\n" gives {2, 0, 1, 0}.
    static const std::string kAdd = "scsi add-single-device", kRemove = "scsi remove-single-device";
    bool adding = text.compare(0, kAdd.size(), kAdd) == 0;
    bool removing = !adding && text.compare(0, kRemove.size(), kRemove) == 0;
    int n[4];
    if ((!adding && !removing) || !numbers(text, adding ? kAdd.size() : kRemove.size(), n, 4))
        return failWith(EINVAL);
    ScsiAddress a{n[0], n[1], n[2], n[3]};
    // An unknown host fails with ENXIO for both commands, before the list is looked at.
    if (!knownHost(sc, a.host)) return failWith(ENXIO);
    if (adding) {
        // Adding a device already listed succeeds with `changed` false.
        changed = add(sc, a);
        return 0;
    }
    if (!remove(sc, a)) return failWith(ENXIO);
    changed = true;
    return 0;
}

// host<N>/scan: "channel target lun".
int writeHostScan(Scenario& sc, int host, const std::string& text, bool& changed) {
    int n[3];
    if (!numbers(text, 0, n, 3)) return failWith(EINVAL);
    // The host comes from the file's path and is not checked against `knownHost` here.
    changed = add(sc, ScsiAddress{host, n[0], n[1], n[2]});
    return 0;
}

// <h:c:t:l>/delete: "1".
int writeDeviceDelete(Scenario& sc, const std::string& name, const std::string& text,
                      bool& changed) {
    ScsiAddress a;
    if (!parseName(name, a)) return failWith(ENOENT);
    // Only "1", with or without a newline, deletes; a missing device then fails with ENODEV.
    if (text != "1" && text != "1\n") return failWith(EINVAL);
    if (!remove(sc, a)) return failWith(ENODEV);
    changed = true;
    return 0;
}

}  // namespace vkemu
