// The "firmware_reply" fault: the firmware answers one FIB 500 request with
// the status and reply words the scenario chooses, after it has carried the
// request out. It is aimed by the service (`vm`: "container" for
// VM_ContainerConfig, "ioctl" for VM_Ioctl, "enclosure" for
// VM_EnclosureMgt, or the service's number), by `code` (the container
// command, VM_Ioctl's sub-command, the enclosure request's command word) and
// by `sub` (a container command's or enclosure request's first parameter,
// VM_Ioctl's object: a drive's cookie or the flash object).
#include <string>

#include "emu/common/field_reads.h"
#include "emu/ubo/core.h"
#include "emu/ubo/fib.h"

namespace uboemu {

using namespace emucommon;

namespace {

constexpr size_t kReplyWords = fib::kDataBytes / 4;

struct Service {
    const char* name;
    uint32_t vm;
};
constexpr Service kServices[] = {{"container", 2}, {"ioctl", 3}, {"enclosure", 12}};

// The service a fault names; the container commands when it names none.
int64_t serviceOf(const Json& fault) {
    const Json* v = emucommon::member(fault, "vm");
    if (v == nullptr) return 2;
    if (v->is_string()) {
        for (const Service& s : kServices)
            if (v->get_ref<const std::string&>() == s.name) return s.vm;
        return -1;
    }
    return v->is_number_unsigned() ? v->get<int64_t>() : -1;
}

uint32_t faultWord(const Json& fault, const char* key) {
    return static_cast<uint32_t>(
        emucommon::integer(fault, key, "firmware_reply", 0, 0, UINT32_MAX));
}

}  // namespace

void checkFirmwareReply(const Json& fault, const std::string& w) {
    if (serviceOf(fault) < 0) fail(at(w, "vm"), "expected container, ioctl, enclosure or a number");
    for (const char* k : {"sub", "status", "reply"})
        emucommon::integer(fault, k, w, 0, 0, UINT32_MAX);
    if (const Json* ws = emucommon::fieldValue(fault, "words", w, emucommon::FieldKind::Object,
                                               "expected an object of word numbers")) {
        if (!ws->is_object()) fail(at(w, "words"), "expected an object of word numbers");
        for (const auto& [index, value] : ws->items()) {
            const std::string iw = at(w, "words") + "." + index;
            if (index.empty() || index.size() > 3 ||
                index.find_first_not_of("0123456789") != std::string::npos ||
                std::stoul(index) >= kReplyWords)
                fail(iw, "expected a reply word number below 120");
            emucommon::integer(value, iw, 0, UINT32_MAX);
        }
    }
}

void applyFirmwareReply(FibRequest& f, uint32_t vm, uint32_t code, uint32_t sub) {
    Json& doc = f.req.sc.adapterDoc(f.req.adapter);
    auto list = doc.find("faults");
    if (list == doc.end() || !list->is_array()) return;
    Json& faults = *list;
    // Only the entries aimed at this service and sub-command may fire: the
    // others keep their counts.
    for (size_t i = 0; i < faults.size(); ++i) {
        const Json& e = faults[i];
        if (e.value("type", std::string()) != "firmware_reply") continue;
        if (serviceOf(e) != vm || (e.contains("sub") && faultWord(e, "sub") != sub)) continue;
        emucommon::FaultSpent spent;
        Json one = Json::array({e});
        std::optional<Json> fired = emucommon::takeFault(one, {"firmware_reply"}, {code}, spent);
        if (spent.count || spent.skip) faults[i] = one[0];
        Core::get().spent(spent);
        if (!fired) continue;
        if (fired->contains("status")) f.setWord(0, faultWord(*fired, "status"));
        if (fired->contains("reply")) f.setWord(2, faultWord(*fired, "reply"));
        if (const Json* ws = emucommon::member(*fired, "words"))
            for (const auto& [index, value] : ws->items())
                f.setWord(std::stoul(index),
                          static_cast<uint32_t>(emucommon::integer(value, "words", 0, UINT32_MAX)));
        return;
    }
}

}  // namespace uboemu
