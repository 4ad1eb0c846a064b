/*
 * Reads the scenario's host object into a HostSection, filling each left-out field with its
 * default. A wrong kind or range fails through fail, naming the field's path. Other drivers' SCSI
 * hosts and the extra char devices come from lists of objects. The SCSI devices come from address
 * texts, which scsiAddressText accepts only when printing the four numbers back gives the same
 * text.
 */
#include "emu/common/host_section.h"

#include <algorithm>
#include <cstdio>

#include "emu/common/field_reads.h"

namespace emucommon {

namespace {

// A SCSI host of another driver: {"host": n, "stats": text}; "stats" null or
// left out: no stats file.
HostSection::ScsiHost otherScsiHost(const Json& entry, const std::string& w) {
    if (!entry.is_object()) fail(w, "expected an object");
    HostSection::ScsiHost sh;
    // A default of -1 marks the host as left out, which is refused; a given host must be from 0 to
    // 2^20.
    sh.host = static_cast<int>(integer(entry, "host", w, -1, 0, 1 << 20));
    if (sh.host < 0) fail(at(w, "host"), "missing");
    // A null stats reads as left out: no stats file.
    if (auto st = entry.find("stats"); st != entry.end() && !st->is_null()) {
        if (!st->is_string()) fail(at(w, "stats"), "expected a text or null");
        sh.stats = st->get<std::string>();
    }
    return sh;
}

std::vector<std::array<int, 4>> scsiDevicesOf(const Json& h, const std::string& hw) {
    std::vector<std::array<int, 4>> out;
    const char* expected = "expected an array of \"host:channel:target:lun\" texts";
    const Json* list = fieldValue(h, "scsi_devices", hw, FieldKind::Array, expected);
    if (list == nullptr) return out;
    const std::string w = at(hw, "scsi_devices");
    if (!list->is_array()) fail(w, expected);
    for (size_t i = 0; i < list->size(); ++i) {
        std::array<int, 4> a{};
        const Json& name = (*list)[i];
        if (!name.is_string() || !scsiAddressText(name.get<std::string>(), a))
            fail(at(w, i), "expected \"host:channel:target:lun\"");
        out.push_back(a);
    }
    // Sorting puts equal addresses side by side, so one adjacent_find catches a device named
    // twice, and the result comes out sorted.
    std::sort(out.begin(), out.end());
    if (std::adjacent_find(out.begin(), out.end()) != out.end()) fail(w, "a device twice");
    return out;
}

}  // namespace

bool scsiAddressText(const std::string& text, std::array<int, 4>& out) {
    int used = 0;
    // %n counts the characters the four numbers used. Anything after them, such as a trailing
    // space, leaves that count short of the length and fails.
    if (std::sscanf(text.c_str(), "%d:%d:%d:%d%n", &out[0], &out[1], &out[2], &out[3], &used) !=
            4 ||
        static_cast<size_t>(used) != text.size())
        return false;
    // Printing the numbers back rejects forms that sscanf accepts but never prints, such as
    // "01:0:0:0", "+1:0:0:0" or a leading space; negative numbers fail first.
    std::string back;
    for (int n : out) {
        if (n < 0) return false;
        back += (back.empty() ? "" : ":") + std::to_string(n);
    }
    return back == text;
}

HostSection readHostSection(const Json& doc, const std::string& hostname) {
    HostSection s;
    const Json& h = objectOrEmpty(doc, "host", "scenario");
    const std::string hw = "host";
    // Pairs each uname key with its field, used only for the 64-character check after the reads
    // below.
    const std::pair<const char*, std::string*> texts[] = {{"sysname", &s.sysname},
                                                          {"kernel", &s.kernel},
                                                          {"version", &s.version},
                                                          {"machine", &s.machine},
                                                          {"hostname", &s.hostname}};
    s.sysname = text(h, "sysname", hw, "Linux");
    s.kernel = text(h, "kernel", hw, "2.6.32-431.el6.i686");
    s.version = text(h, "version", hw, "#1 SMP");
    s.machine = text(h, "machine", hw, "i686");
    s.hostname = text(h, "hostname", hw, hostname);
    for (const auto& [key, value] : texts)
        if (value->size() > 64) fail(at(hw, key), "at most 64 characters");
    s.uid = static_cast<uint32_t>(integer(h, "uid", hw, 0, 0, 0xFFFFFFFE));
    // Up to a whole day either way: -86400 to 86400 seconds.
    s.utcOffset = static_cast<long>(integer(h, "utc_offset", hw, 0, -86400, 86400));
    // A default of -1 marks time as left out and keeps the real clock; 0 is a valid fixed time.
    const int64_t time = integer(h, "time", hw, -1, 0, INT64_MAX / 2);
    if (time >= 0) s.fixedTime = time;
    const std::string clock = text(h, "clock", hw, "running");
    if (clock != "running" && clock != "held") fail(at(hw, "clock"), "expected running or held");
    s.clockHeld = clock == "held";
    s.style = text(h, "style", hw, "sysfs");
    if (s.style != "procfs" && s.style != "sysfs" && s.style != "none")
        fail(at(hw, "style"), "expected procfs, sysfs or none");
    const Json& hosts = arrayOrEmpty(h, "scsi_hosts", hw);
    for (size_t i = 0; i < hosts.size(); ++i)
        s.scsiHosts.push_back(otherScsiHost(hosts[i], at(at(hw, "scsi_hosts"), i)));
    const Json& chars = arrayOrEmpty(h, "char_devices", hw);
    for (size_t i = 0; i < chars.size(); ++i) {
        const std::string w = at(at(hw, "char_devices"), i);
        const char* expected = "expected {\"major\": n, \"name\": text}";
        if (!chars[i].is_object()) fail(w, expected);
        const int major = static_cast<int>(integer(chars[i], "major", w, -1, 0, 4095));
        std::string name = text(chars[i], "name", w, "");
        // Defaults of -1 and empty text mark a left-out major or name, and an empty name that is
        // given is refused the same way.
        if (major < 0 || name.empty()) fail(w, expected);
        s.charDevices.emplace_back(major, std::move(name));
    }
    s.scsiDevices = scsiDevicesOf(h, hw);
    return s;
}

}  // namespace emucommon
