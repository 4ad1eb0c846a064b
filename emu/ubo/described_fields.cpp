// Load-time checks of the adapter fields that describe what its firmware
// reports beyond the configuration: its identity (CPU speed, memory,
// revisions), the drives' block size and the jobs it keeps. The handlers
// read these fields without further checks, so a scenario that gives one
// unusable is refused as a whole when it is loaded.
#include "emu/ubo/config_model.h"
#include "emu/ubo/fib.h"

namespace uboemu {

using namespace emucommon;

namespace {

void number(const Json& obj, const char* key, const std::string& w, int64_t lo, int64_t hi) {
    integer(obj, key, w, lo, lo, hi);
}

void revision(const Json& info, const char* key, const std::string& where) {
    const Json* r = member(info, key);
    if (r == nullptr) return;
    const std::string w = at(where, key);
    if (!r->is_object()) fail(w, "expected an object");
    for (const char* b : {"major", "minor", "type", "dash"}) number(*r, b, w, 0, 255);
    number(*r, "build", w, 0, UINT32_MAX);
}

void checkInfo(const Json& adapter, const std::string& where) {
    const Json* info = member(adapter, "info");
    if (info == nullptr || !info->is_object()) return;
    const std::string w = at(where, "info");
    // The words of the adapter's information replies.
    for (const char* k : {"cpu_speed", "installed_memory", "type", "board_oem", "processor",
                          "processor_variant", "features", "cluster_mode", "cluster_flag2",
                          "word68", "word72", "word76", "software_version", "software_build",
                          "supplement_word", "supplement_revision", "supplement_flags"})
        number(*info, k, w, 0, UINT32_MAX);
    number(*info, "supplement_byte", w, 0, 255);
    for (const char* r : {"firmware_revision", "hardware_revision", "bios_revision"})
        revision(*info, r, w);
}

// The adapter's place on the PCI bus and its identity there.
void checkPci(const Json& adapter, const std::string& where) {
    const Json& pci = objectOrEmpty(adapter, "pci", where);
    const std::string w = at(where, "pci");
    number(pci, "bus", w, 0, 255);
    number(pci, "slot", w, 0, 31);
    for (const char* k : {"vendor", "device", "sub_vendor", "sub_device"})
        number(pci, k, w, 0, 0xFFFF);
}

void checkFlash(const Json& adapter, const std::string& where) {
    const Json* flash = member(adapter, "flash");
    if (flash != nullptr && flash->is_object()) number(*flash, "images", at(where, "flash"), 1, 2);
}

// A list of byte values, each a JSON number 0 to 255.
void bytes(const Json& obj, const char* key, const std::string& where) {
    const Json* b = member(obj, key);
    if (b == nullptr) return;
    if (!b->is_array()) fail(at(where, key), "expected an array of bytes");
    for (const Json& v : *b)
        if (!v.is_number_unsigned() || v.get<uint64_t>() > 255)
            fail(at(where, key), "expected bytes 0 to 255");
}

void checkDisks(const Json& adapter, const std::string& where) {
    const Json& disks = arrayOrEmpty(adapter, "disks", where);
    for (size_t i = 0; i < disks.size(); ++i)
        if (disks[i].is_object()) {
            const std::string w = at(at(where, "disks"), i);
            number(disks[i], "block_size", w, 1, UINT32_MAX);
            number(disks[i], "fail_after", w, 0, INT32_MAX);
            if (const Json* t = member(disks[i], "self_test"); t && t->is_object())
                bytes(*t, "page", at(w, "self_test"));
        }
}

void checkFaultFields(const Json& adapter, const std::string& where) {
    const Json* faults = member(adapter, "faults");
    if (faults == nullptr || !faults->is_array()) return;
    for (size_t i = 0; i < faults->size(); ++i) {
        const Json& e = (*faults)[i];
        const Json* type = e.is_object() ? member(e, "type") : nullptr;
        const std::string w = at(at(where, "faults"), i);
        if (type != nullptr && *type == "firmware_reply") checkFirmwareReply(e, w);
        if (type != nullptr && *type == "srb") {
            for (const char* k : {"srb_status", "scsi_status", "sense_length"})
                if (const Json* v = member(e, k); v && !v->is_number_unsigned())
                    fail(at(w, k), "expected a JSON number");
            bytes(e, "sense", w);
        }
    }
}

void checkEnclosures(const Json& adapter, const std::string& where) {
    const Json& all = arrayOrEmpty(adapter, "enclosures", where);
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].is_object()) {
            const std::string w = at(at(where, "enclosures"), i);
            const Json& e = all[i];
            number(e, "diagnostic", w, 0, 255);
            flag(e, "temperature_abnormal", w, false);
            if (const Json* id = member(e, "id")) word64(*id, at(w, "id"));
            for (const char* k : {"uptime", "power_cycles", "threshold", "interval"})
                number(e, k, w, 0, UINT32_MAX);
            const Json& temps = arrayOrEmpty(e, "temperatures", w);
            for (size_t t = 0; t < temps.size(); ++t)
                integer(temps[t], at(at(w, "temperatures"), t), INT16_MIN, INT16_MAX);
            for (const char* list : {"fans", "power_supplies", "doors"}) {
                const Json& elements = arrayOrEmpty(e, list, w);
                for (size_t k = 0; k < elements.size(); ++k)
                    if (elements[k].is_object())
                        number(elements[k], "state", at(at(w, list), k), 0, 255);
            }
            const Json& slots = arrayOrEmpty(e, "slots", w);
            for (size_t k = 0; k < slots.size(); ++k) {
                if (!slots[k].is_object()) continue;
                const std::string ws = at(at(w, "slots"), k);
                for (const char* b : {"bus", "target", "lun"}) number(slots[k], b, ws, 0, 255);
                number(slots[k], "insertions", ws, 0, UINT16_MAX);
                number(slots[k], "state", ws, 0, UINT32_MAX);
            }
        }
}

void checkTasks(const Json& adapter, const std::string& where) {
    const Json& tasks = arrayOrEmpty(adapter, "tasks", where);
    for (size_t i = 0; i < tasks.size(); ++i) {
        const Json& t = tasks[i];
        if (!t.is_object()) continue;
        const std::string w = at(at(where, "tasks"), i);
        flag(t, "kept", w, false);
        number(t, "description", w, 0, UINT32_MAX);
    }
}

}  // namespace

void checkDescribed(const Json& adapter, const std::string& where) {
    checkInfo(adapter, where);
    checkPci(adapter, where);
    checkFlash(adapter, where);
    checkDisks(adapter, where);
    checkTasks(adapter, where);
    checkEnclosures(adapter, where);
    checkFaultFields(adapter, where);
}

}  // namespace uboemu
