// Load-time checks of the adapter fields that describe what its firmware
// reports beyond the configuration: its identity (CPU speed, memory,
// revisions), the drives' block size, the jobs it keeps, the containers'
// labels and the events it has queued. The handlers read these fields
// without further checks, so a scenario that gives one unusable is refused
// as a whole when it is loaded.
#include <algorithm>
#include <iterator>
#include <set>

#include "emu/common/field_reads.h"
#include "emu/ubo/config_model.h"
#include "emu/ubo/fib.h"

namespace uboemu {

using namespace emucommon;

namespace {

void checkNumber(const Json& obj, const char* key, const std::string& w, int64_t lo, int64_t hi) {
    integer(obj, key, w, lo, lo, hi);
}

// A field a request reads as it stands is given a value or left out: null
// is no value of the kind `expected` names. The value, or nullptr when the
// field is left out.
const Json* given(const Json& obj, const char* key, const std::string& w, FieldKind kind,
                  const char* expected) {
    const Json* v = fieldValue(obj, key, w, kind, expected);
    if (obj.is_object())
        if (auto it = obj.find(key); it != obj.end() && it->is_null()) fail(at(w, key), expected);
    return v;
}

// The fields of a table, none of them null.
void givenNumbers(const Json& obj, const std::string& w, std::span<const NumberField> fields) {
    for (const NumberField& f : fields)
        given(obj, f.key, w, FieldKind::Number, "expected an integer");
    checkNumbers(obj, w, fields);
}

// A switch read as true or false, or as a number (0 is off) within lo..hi.
void givenSwitch(const Json& obj, const char* key, const std::string& w, int64_t lo, int64_t hi) {
    if (const Json* v = given(obj, key, w, FieldKind::Word, "expected true, false or an integer");
        v != nullptr && !v->is_boolean())
        integer(*v, at(w, key), lo, hi);
}

// A list of 32-bit words, each answered as it stands.
void words(const Json& obj, const char* key, const std::string& where) {
    const Json& list = arrayOrEmpty(obj, key, where);
    for (size_t k = 0; k < list.size(); ++k) integer(list[k], at(at(where, key), k), 0, UINT32_MAX);
}

void revision(const Json& info, const char* key, const std::string& where) {
    const Json* r = given(info, key, where, FieldKind::Object, "expected an object");
    if (r == nullptr) return;
    const std::string w = at(where, key);
    if (!r->is_object()) fail(w, "expected an object");
    for (const char* b : {"major", "minor", "type", "dash"}) checkNumber(*r, b, w, 0, 255);
    checkNumber(*r, "build", w, 0, UINT32_MAX);
}

// Every number of the adapter-wide `info`: the words of its information
// replies, the container and chunk limits, the bus information, the
// counts and the times the requests read. Each is read when a request needs
// it, so each is held to what it holds here, when the scenario is loaded.
constexpr NumberField kInfoNumbers[] = {
    {"cpu_speed", 0, UINT32_MAX},
    {"installed_memory", 0, UINT32_MAX},
    {"type", 0, UINT32_MAX},
    {"board_oem", 0, UINT32_MAX},
    {"processor", 0, UINT32_MAX},
    {"processor_variant", 0, UINT32_MAX},
    {"features", 0, UINT32_MAX},
    {"cluster_mode", 0, UINT32_MAX},
    {"cluster_flag2", 0, UINT32_MAX},
    {"word68", 0, UINT32_MAX},
    {"word72", 0, UINT32_MAX},
    {"word76", 0, UINT32_MAX},
    {"software_version", 0, UINT32_MAX},
    {"software_build", 0, UINT32_MAX},
    {"supplement_word", 0, UINT32_MAX},
    {"supplement_revision", 0, UINT32_MAX},
    {"supplement_flags", 0, UINT32_MAX},
    {"supplement_byte", 0, 255},
    {"scsi_method", 0, UINT32_MAX},
    // No adapter numbers more containers than the library handles (64).
    {"container_count", 0, 64},
    {"host_visible_containers", 0, 64},
    {"max_elements", 0, UINT32_MAX},
    {"min_chunk_sectors", 0, UINT32_MAX},
    {"max_chunk_sectors", 0, UINT32_MAX},
    {"chunk_step_sectors", 0, UINT32_MAX},
    {"default_chunk_sectors", 0, UINT32_MAX},
    {"cluster_flag", 0, UINT32_MAX},
    {"serial_signature", 0, UINT32_MAX},
    {"oem_id", 0, UINT32_MAX},
    {"memory_size", 0, UINT32_MAX},
    {"core_size", 0, UINT32_MAX},
    {"last_drive", 0, UINT32_MAX},
    {"buses", 0, UINT32_MAX},
    {"highest_target", 0, UINT32_MAX},
    {"bus_info_version", 0, UINT32_MAX},
    {"device_info_code", 0, UINT32_MAX},
    {"ppi_count", 0, UINT32_MAX},
    {"verify_mode", 0, UINT32_MAX},
    {"unconfigured_snapshots", 0, UINT32_MAX},
    {"job_step", 0, UINT32_MAX},
    {"paused_until_ms", 0, INT64_MAX},
    {"release_delay_ms", 0, INT64_MAX},
};

// The switches of `info`: true or false, or a number (0 is off).
constexpr const char* kInfoSwitches[] = {
    "accepts_library",   "paused",
    "alarm_sound",       "long_bus_info",
    "old_create",        "old_container_info",
    "device_switch",     "short_device_info",
    "scsi_host_unknown", "release_changes_config",
};

void checkInfo(const Json& adapter, const std::string& where) {
    const Json* info = member(adapter, "info");
    if (info == nullptr || !info->is_object()) return;
    const std::string w = at(where, "info");
    givenNumbers(*info, w, kInfoNumbers);
    for (const char* k : kInfoSwitches) givenSwitch(*info, k, w, 0, UINT32_MAX);
    // Sounding the alarm reads whether it is enabled as true or false only.
    flag(*info, "alarm_on", w, false);
    // The tone it was last sounded with, a word of the request.
    integer(*info, "alarm_tone", w, 0, 0, UINT32_MAX);
    for (const char* r : {"firmware_revision", "hardware_revision", "bios_revision"})
        revision(*info, r, w);
    // The supplement's model text, which also says the adapter has one.
    given(*info, "model", w, FieldKind::Text, "expected a text");
    textWithoutNul(*info, "model", w);
    // Per bus, the bytes the bus information reports: the adapter's own
    // SCSI id, the interface kind, the transfer code and the bus word.
    const Json& channels = arrayOrEmpty(*info, "channels", w);
    for (size_t b = 0; b < channels.size(); ++b) {
        const std::string wb = at(at(w, "channels"), b);
        if (!channels[b].is_object()) fail(wb, "expected an object");
        givenNumbers(channels[b], wb,
                     std::initializer_list<NumberField>{{"host_id", 0, 255},
                                                        {"interface", 0, 255},
                                                        {"transfer", 0, 255},
                                                        {"word", 0, 255}});
    }
    // Each bus's shared-channel id, a word of the cluster's node record
    // (255: not shared).
    words(*info, "shared_channels", w);
}

// The adapter's place on the PCI bus and its identity there.
void checkPci(const Json& adapter, const std::string& where) {
    const Json& pci = objectOrEmpty(adapter, "pci", where);
    const std::string w = at(where, "pci");
    givenNumbers(pci, w,
                 std::initializer_list<NumberField>{{"bus", 0, 255},
                                                    {"slot", 0, 31},
                                                    {"vendor", 0, 0xFFFF},
                                                    {"device", 0, 0xFFFF},
                                                    {"sub_vendor", 0, 0xFFFF},
                                                    {"sub_device", 0, 0xFFFF}});
}

void checkFlash(const Json& adapter, const std::string& where) {
    const Json& flash = objectOrEmpty(adapter, "flash", where);
    const std::string w = at(where, "flash");
    checkNumber(flash, "images", w, 1, 2);
    // The firmware image's directory: whether it has one (true, false or a
    // number), its build word and the OEM byte of its component.
    checkNumber(flash, "build", w, 0, UINT32_MAX);
    checkNumber(flash, "oem_id", w, 0, 255);
    if (const Json* v = fieldValue(flash, "directory", w, FieldKind::Word,
                                   "expected true, false or an integer");
        v != nullptr && !v->is_boolean())
        word64(*v, at(w, "directory"));
}

// A list of byte values, each a JSON number 0 to 255.
void bytes(const Json& obj, const char* key, const std::string& where) {
    const Json* b = fieldValue(obj, key, where, FieldKind::Array, "expected an array of bytes");
    if (b == nullptr) return;
    if (!b->is_array()) fail(at(where, key), "expected an array of bytes");
    for (const Json& v : *b)
        if (!v.is_number_unsigned() || v.get<uint64_t>() > 255)
            fail(at(where, key), "expected bytes 0 to 255");
}

// A drive's numbers in its device record, and in its SMART control page.
constexpr NumberField kDiskNumbers[] = {
    {"block_size", 1, UINT32_MAX},
    {"fail_after", 0, INT32_MAX},
    {"sync_rate", 0, 255},
    {"sync_offset", 0, 255},
    {"transfer_flags", 0, 255},
    {"transfer_rate", 0, UINT32_MAX},
    {"transfer_code", 0, UINT32_MAX},
    {"info_version", 0, UINT32_MAX},
    {"device_info_code", 0, UINT32_MAX},
};
constexpr NumberField kSmartPageNumbers[] = {
    {"mrie", 0, 15},
    {"interval", 0, UINT32_MAX},
    {"report_count", 0, UINT32_MAX},
};
// A drive's self-test: how REQUEST SENSE and its results page report it.
constexpr NumberField kSelfTestNumbers[] = {
    {"progress", 0, UINT16_MAX},
    {"result", 0, 15},
    {"timestamp", 0, UINT16_MAX},
    {"key", 0, 255},
    {"asc", 0, 255},
    {"ascq", 0, 255},
};
constexpr int64_t kHighestContainer = 255;

// What a raw SCSI request to a drive or SCSI device answers: the
// firmware's status for a device it cannot reach, the bytes of RECEIVE
// DIAGNOSTIC RESULTS and of the informational-exceptions page, and its
// self-test.
void checkRawSrbFields(const Json& device, const std::string& w) {
    checkNumber(device, "firmware_status", w, 0, UINT32_MAX);
    bytes(device, "diagnostic", w);
    bytes(device, "log_2f", w);
    const Json& test = objectOrEmpty(device, "self_test", w);
    const std::string wt = at(w, "self_test");
    bytes(test, "page", wt);
    for (const char* k : {"supported", "running", "failed", "hardware_error"})
        flag(test, k, wt, false);
    checkNumbers(test, wt, kSelfTestNumbers);
}

void checkDisks(const Json& adapter, const std::string& where) {
    const Json& disks = arrayOrEmpty(adapter, "disks", where);
    for (size_t i = 0; i < disks.size(); ++i)
        if (disks[i].is_object()) {
            const std::string w = at(at(where, "disks"), i);
            checkNumbers(disks[i], w, kDiskNumbers);
            // Its inquiry texts: a raw INQUIRY reads them as they stand.
            for (const char* k : {"vendor", "model", "revision"}) {
                given(disks[i], k, w, FieldKind::Text, "expected a text");
                textWithoutNul(disks[i], k, w);
            }
            for (const char* k :
                 {"unreadable", "mbr_unreadable", "failover_busy", "failed", "write_cache"})
                flag(disks[i], k, w, false);
            hexText(disks[i], "sw_sector", w);
            checkNumbers(objectOrEmpty(disks[i], "smart_page", w), at(w, "smart_page"),
                         kSmartPageNumbers);
            // A hot spare for one container (its number) or for all.
            int64_t n = 0;
            if (const Json* f = fieldValue(disks[i], "failover", w, FieldKind::Number,
                                           "expected an integer (or \"global\")");
                f && *f != "global")
                if (const std::string p = numberProblem(*f, 0, kHighestContainer, n); !p.empty())
                    fail(at(w, "failover"), p + " (or \"global\")");
        }
}

// A snapshot's state words (on the snapshot, and on its source while one is
// made): each a 32-bit word GET_SNAPSHOT_INFO answers as it stands.
void checkSnapshotWords(const Json& adapter, const std::string& where) {
    const Json& cs = arrayOrEmpty(adapter, "containers", where);
    for (size_t i = 0; i < cs.size(); ++i) {
        const Json& s = objectOrEmpty(cs[i], "snapshot", at(at(where, "containers"), i));
        const std::string w = at(at(at(where, "containers"), i), "snapshot");
        givenNumbers(s, w,
                     std::initializer_list<NumberField>{{"source", 0, UINT32_MAX},
                                                        {"backing", 0, UINT32_MAX},
                                                        {"remove", 0, UINT32_MAX},
                                                        {"own", 0, UINT32_MAX},
                                                        {"new_snapshot", 0, UINT32_MAX},
                                                        {"new_backing", 0, UINT32_MAX},
                                                        {"copy_chunks", 0, UINT32_MAX}});
        words(s, "info", w);
        flag(s, "forceable", w, false);
    }
}

// What the requests read of every container, one the adapter holds or one
// known to the host only: its label as READ_NAME answers it (plain text, or
// its bytes written out in hexadecimal), and how the adapter's SCSI host
// maps it (QUERY_DISK): its number, target and lun, its disk's name and the
// switches the host keeps (true, false or a number).
void checkContainerFields(const Json& adapter, const std::string& where) {
    const Json& cs = arrayOrEmpty(adapter, "containers", where);
    for (size_t i = 0; i < cs.size(); ++i) {
        const std::string w = at(at(where, "containers"), i);
        text(cs[i], "label", w);
        hexText(cs[i], "label_hex", w);
        checkNumber(cs[i], "number", w, 0, UINT32_MAX);
        text(cs[i], "disk", w);
        flag(cs[i], "left_behind", w, false);
        // The words kept as they were set: the I/O delay and the user flags.
        checkNumber(cs[i], "io_delay", w, 0, UINT32_MAX);
        checkNumber(cs[i], "user_flags", w, 0, UINT32_MAX);
        for (const char* k : {"target", "lun", "open", "deleted", "host_deleted"})
            if (const Json* v = fieldValue(cs[i], k, w, FieldKind::Word, "expected an integer");
                v != nullptr && !v->is_boolean())
                word64(*v, at(w, k));
    }
}

void checkFaultFields(const Json& adapter, const std::string& where) {
    const Json* faults = member(adapter, "faults");
    if (faults == nullptr || !faults->is_array()) return;
    for (size_t i = 0; i < faults->size(); ++i) {
        const Json& e = (*faults)[i];
        const Json* type = e.is_object() ? member(e, "type") : nullptr;
        const std::string w = at(at(where, "faults"), i);
        if (type != nullptr && *type == "firmware_reply") {
            // The service it answers for: a name, or a VM number in a word.
            int64_t vm = 0;
            if (const Json* v = given(e, "vm", w, FieldKind::Text,
                                      "expected container, ioctl, enclosure or a number");
                v != nullptr && v->is_number())
                if (const std::string p = numberProblem(*v, 0, UINT32_MAX, vm); !p.empty())
                    fail(at(w, "vm"), p);
            for (const char* k : {"sub", "status", "reply"})
                given(e, k, w, FieldKind::Number, "expected an integer");
            checkFirmwareReply(e, w);
        }
        // The status a refused cluster command answers with.
        if (type != nullptr && *type == "cluster") checkNumber(e, "status", w, 0, 0xFFFF);
        // The reply words of a container command.
        if (type != nullptr && *type == "reply")
            givenNumbers(e, w,
                         std::initializer_list<NumberField>{{"status", 0, UINT32_MAX},
                                                            {"echo", 0, UINT32_MAX},
                                                            {"reply", 0, UINT32_MAX},
                                                            {"total", 0, UINT32_MAX}});
        if (type != nullptr && *type == "srb") {
            for (const char* k : {"srb_status", "scsi_status", "sense_length"})
                if (const Json* v =
                        fieldValue(e, k, w, FieldKind::Number, "expected a JSON number");
                    v && !v->is_number_unsigned())
                    fail(at(w, k), "expected a JSON number");
            bytes(e, "sense", w);
        }
    }
}

void checkEnclosures(const Json& adapter, const std::string& where) {
    const Json& all = arrayOrEmpty(adapter, "enclosures", where);
    for (size_t i = 0; i < all.size(); ++i) {
        const std::string w = at(at(where, "enclosures"), i);
        const Json& e = all[i];
        if (!e.is_object()) fail(w, "expected an object");
        checkNumber(e, "diagnostic", w, 0, 255);
        for (const char* k :
             {"temperature_abnormal", "alarm", "offline", "information_fails", "whole_page"})
            flag(e, k, w, false);
        flag(e, "speaker", w, true);
        if (const Json* id = given(e, "id", w, FieldKind::Word, "expected an integer"))
            word64(*id, at(w, "id"));
        // Its address and identity texts in the information reply.
        for (const char* k : {"bus", "target", "lun"}) checkNumber(e, k, w, 0, 255);
        for (const char* k : {"vendor", "product", "firmware"}) textWithoutNul(e, k, w);
        flag(e, "identify", w, false);
        // What a buffer-mode read answers: the page's bytes, or that many
        // bytes counting up (a page, at most 65,535 bytes).
        bytes(e, "page", w);
        checkNumber(e, "page_bytes", w, 0, UINT16_MAX);
        // The counts a processor claims beyond its status page.
        const Json& claims = objectOrEmpty(e, "claims", w);
        for (const char* k : {"fans", "power_supplies", "slots", "doors", "temperatures"})
            checkNumber(claims, k, at(w, "claims"), 0, UINT32_MAX);
        for (const char* k : {"uptime", "power_cycles", "threshold", "interval"})
            checkNumber(e, k, w, 0, UINT32_MAX);
        const Json& temps = arrayOrEmpty(e, "temperatures", w);
        for (size_t t = 0; t < temps.size(); ++t)
            integer(temps[t], at(at(w, "temperatures"), t), INT16_MIN, INT16_MAX);
        // Each element of a list is an object: the requests count them all.
        for (const char* list : {"fans", "power_supplies", "doors", "slots"}) {
            const Json& elements = arrayOrEmpty(e, list, w);
            for (size_t k = 0; k < elements.size(); ++k)
                if (!elements[k].is_object()) fail(at(at(w, list), k), "expected an object");
        }
        for (const char* list : {"fans", "power_supplies", "doors"}) {
            const Json& elements = arrayOrEmpty(e, list, w);
            for (size_t k = 0; k < elements.size(); ++k)
                checkNumber(elements[k], "state", at(at(w, list), k), 0, 255);
        }
        // A fan's speed as it was set: 0 (off) to 4.
        const Json& fans = arrayOrEmpty(e, "fans", w);
        for (size_t k = 0; k < fans.size(); ++k)
            checkNumber(fans[k], "speed", at(at(w, "fans"), k), 0, 4);
        const Json& slots = arrayOrEmpty(e, "slots", w);
        for (size_t k = 0; k < slots.size(); ++k) {
            const std::string ws = at(at(w, "slots"), k);
            for (const char* b : {"bus", "target", "lun"}) checkNumber(slots[k], b, ws, 0, 255);
            checkNumber(slots[k], "insertions", ws, 0, UINT16_MAX);
            checkNumber(slots[k], "state", ws, 0, UINT32_MAX);
            flag(slots[k], "identify", ws, false);
        }
    }
}

constexpr NumberField kTaskNumbers[] = {
    {"id", 0, UINT32_MAX},        {"description", 0, UINT32_MAX}, {"object", 0, UINT32_MAX},
    {"container", 0, UINT32_MAX}, {"total", 0, UINT32_MAX},       {"done", 0, UINT32_MAX},
    {"specific1", 0, UINT32_MAX}, {"specific2", 0, UINT32_MAX},   {"interval_ms", 0, UINT32_MAX},
    {"step", 0, UINT32_MAX},
};

// When a running job last moved on (-1: not yet), a JSON number as the
// emulator writes it; and the rebuild onto a hot spare that a finished job
// settles: the container member it replaces and the drive that takes its
// place.
void checkTaskProgress(const Json& t, const std::string& w, size_t disks) {
    if (const Json* v = given(t, "last_ms", w, FieldKind::Number, "expected an integer");
        v != nullptr && !v->is_number() && !numberAsWritten(*v))
        fail(at(w, "last_ms"), "expected a JSON number");
    integer(t, "last_ms", w, -1, -1, INT64_MAX);
    const Json* f = given(t, "failover", w, FieldKind::Object, "expected an object");
    if (f == nullptr) return;
    const std::string wf = at(w, "failover");
    if (!f->is_object()) fail(wf, "expected an object");
    checkNumber(*f, "member", wf, 0, UINT32_MAX);
    if (member(*f, "disk") && disks == 0) fail(at(wf, "disk"), "the adapter has no disks");
    checkNumber(*f, "disk", wf, 0, static_cast<int64_t>(disks) - 1);
}

void checkTasks(const Json& adapter, const std::string& where) {
    const Json& tasks = arrayOrEmpty(adapter, "tasks", where);
    std::set<int64_t> ids;  // a job is found by its id: one job to an id
    for (size_t i = 0; i < tasks.size(); ++i) {
        const Json& t = tasks[i];
        const std::string w = at(at(where, "tasks"), i);
        if (!t.is_object()) fail(w, "expected an object");
        flag(t, "kept", w, false);
        flag(t, "stubborn", w, false);
        // The words of its report, and its progress.
        givenNumbers(t, w, kTaskNumbers);
        if (const Json* d = fieldValue(t, "device", w, FieldKind::Object, "expected an object")) {
            if (!d->is_object()) fail(at(w, "device"), "expected an object");
            givenNumbers(
                *d, at(w, "device"),
                std::initializer_list<NumberField>{
                    {"bus", 0, UINT32_MAX}, {"target", 0, UINT32_MAX}, {"lun", 0, UINT32_MAX}});
        }
        checkTaskNames(t, w);
        checkTaskProgress(t, w, arrayOrEmpty(adapter, "disks", where).size());
        if (!member(t, "id")) continue;
        const int64_t id = integer(t, "id", w, 0, 0, UINT32_MAX);
        if (!ids.insert(id).second) fail(at(w, "id"), "id " + std::to_string(id) + " used twice");
    }
}

// A drive's or SCSI device's `not_ready`: the sense key and code TEST UNIT
// READY fails with. A SCSI device's address, lun count and texts.
void checkNotReady(const Json& device, const std::string& w) {
    const Json* nr = fieldValue(device, "not_ready", w, FieldKind::Array, "expected [key, asc]");
    if (nr == nullptr) return;
    const std::string wn = at(w, "not_ready");
    if (!nr->is_array() || nr->size() != 2) fail(wn, "expected [key, asc]");
    for (size_t k = 0; k < 2; ++k) integer((*nr)[k], at(wn, k), 0, 255);
}

// What the device requests report of a drive or SCSI device: its switches,
// its SMART words, its defect counts and which SMART settings are fixed.
void checkDeviceReports(const Json& device, const std::string& w) {
    for (const char* k : {"removable", "smart", "wide", "short_info", "capacity_fails",
                          "zero_capacity", "killed", "ready", "smart_state_fails", "switch"})
        flag(device, k, w, false);
    for (const char* k : {"smart_state", "smart_cleared", "smart_reports", "fingerprint"})
        checkNumber(device, k, w, 0, UINT32_MAX);
    const Json& defects = objectOrEmpty(device, "defects", w);
    for (const char* k : {"primary", "grown", "format"})
        checkNumber(defects, k, at(w, "defects"), 0, UINT32_MAX);
    const Json& page = objectOrEmpty(device, "smart_page", w);
    for (const char* k : {"perf", "dexcpt", "test", "logerr"})
        flag(page, k, at(w, "smart_page"), false);
    const Json& fixed = objectOrEmpty(device, "smart_fixed", w);
    for (const char* k : {"perf", "dexcpt", "test", "logerr", "mrie", "interval", "report_count"})
        flag(fixed, k, at(w, "smart_fixed"), false);
}

void checkScsiDevices(const Json& adapter, const std::string& where) {
    const Json& disks = arrayOrEmpty(adapter, "disks", where);
    for (size_t i = 0; i < disks.size(); ++i) {
        checkNotReady(disks[i], at(at(where, "disks"), i));
        if (disks[i].is_object()) {
            checkDeviceReports(disks[i], at(at(where, "disks"), i));
            checkRawSrbFields(disks[i], at(at(where, "disks"), i));
        }
    }
    const Json& devices = arrayOrEmpty(adapter, "scsi_devices", where);
    for (size_t i = 0; i < devices.size(); ++i) {
        const std::string w = at(at(where, "scsi_devices"), i);
        const Json& d = devices[i];
        if (!d.is_object()) fail(w, "expected an object");
        for (const char* k : {"bus", "target", "lun"}) checkNumber(d, k, w, 0, 255);
        checkNumber(d, "luns", w, 0, 8);
        // What READ CAPACITY answers.
        checkNumber(d, "capacity", w, 0, UINT32_MAX);
        checkNumber(d, "block_size", w, 1, UINT32_MAX);
        // The kinds the device requests answer for; an enclosure manager
        // answers on each of its `luns`.
        static constexpr const char* kTypes[] = {"tape", "cdrom", "processor", "saf_te",
                                                 "enclosure_manager"};
        static constexpr const char* kExpected =
            "expected one of tape, cdrom, processor, saf_te, enclosure_manager";
        if (const Json* t = fieldValue(d, "type", w, FieldKind::Text, kExpected))
            if (!t->is_string() || std::find(std::begin(kTypes), std::end(kTypes),
                                             t->get_ref<const std::string&>()) == std::end(kTypes))
                fail(at(w, "type"), kExpected);
        for (const char* k : {"vendor", "model", "revision"}) textWithoutNul(d, k, w);
        checkNotReady(d, w);
        checkDeviceReports(d, w);
        checkRawSrbFields(d, w);
    }
}

// The battery's fields, each a word of its records (or true and false for
// a switch), refused here rather than at the request that reads them: a
// number within what its word holds, from the lowest signed value to the
// highest unsigned one (either reading of its bits), and never null, since
// a field that is there is one the firmware reports.
constexpr const char* kBatterySwitches[] = {"present",      "good",      "reconditioning",
                                            "charging",     "available", "hot",
                                            "hot_disabled", "extended",  "extended_valid"};
constexpr NumberField kBatteryNumbers[] = {
    {"last_recondition", INT32_MIN, UINT32_MAX},
    {"next_recondition", INT32_MIN, UINT32_MAX},
    {"temperature", INT16_MIN, UINT16_MAX},
    {"voltage", INT16_MIN, UINT16_MAX},
    {"current", INT16_MIN, UINT16_MAX},
    {"designed", INT16_MIN, UINT16_MAX},
    {"full", INT16_MIN, UINT16_MAX},
    {"remaining", INT16_MIN, UINT16_MAX},
    {"dram_current", INT16_MIN, UINT16_MAX},
    {"max_temperature", INT16_MIN, UINT16_MAX},
    {"serial", INT16_MIN, UINT16_MAX},
    {"rating", INT16_MIN, UINT16_MAX},
    {"parameter", INT16_MIN, UINT16_MAX},
    {"gas_gauge", INT16_MIN, UINT16_MAX - 3},  // the four gauges count up from it
    {"tab_status", INT8_MIN, UINT8_MAX},
    {"tab_control", INT8_MIN, UINT8_MAX},
    {"romb_status", INT8_MIN, UINT8_MAX},
    {"romb_control", INT8_MIN, UINT8_MAX},
};

void checkBattery(const Json& adapter, const std::string& where) {
    const Json& b = objectOrEmpty(adapter, "battery", where);
    const std::string w = at(where, "battery");
    for (const char* k : kBatterySwitches)
        if (const Json* v =
                fieldValue(b, k, w, FieldKind::Word, "expected true, false or an integer");
            v != nullptr && !v->is_boolean())
            word64(*v, at(w, k));
    for (const NumberField& f : kBatteryNumbers)
        if (const Json* v = given(b, f.key, w, FieldKind::Number, "expected an integer");
            v == nullptr || !v->is_boolean())
            integer(b, f.key, w, 0, f.lo, f.hi);
}

}  // namespace

void checkDescribed(const Json& adapter, const std::string& where) {
    words(adapter, "task_counts", where);
    text(adapter, "diagnostic", where);  // "refused": the online self-diagnostic does not start
    flag(adapter, "task_counts_invalid", where, false);
    checkBattery(adapter, where);
    checkScsiDevices(adapter, where);
    checkInfo(adapter, where);
    checkPci(adapter, where);
    checkFlash(adapter, where);
    checkDisks(adapter, where);
    checkTasks(adapter, where);
    checkEnclosures(adapter, where);
    checkFaultFields(adapter, where);
    checkSnapshotWords(adapter, where);
    checkContainerFields(adapter, where);
    checkQueuedEvents(adapter, where);
}

void checkSerial(const Json& adapter, const std::string& where) {
    const Json* info = member(adapter, "info");
    if (info == nullptr || !info->is_object()) return;
    const std::string w = at(where, "info");
    if (const Json* v = given(*info, "serial", w, FieldKind::Word, "expected an integer"))
        word64(*v, at(w, "serial"));
}

}  // namespace uboemu
