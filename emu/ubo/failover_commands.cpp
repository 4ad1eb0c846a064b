// The controller's failover disks (hot spares) and its automatic-failover
// option.
//
// Scenario: a disk's `failover` names what it stands in for: a container
// number (a dedicated spare) or "global" (the global pool);
// `failover_busy` marks a spare the controller holds for a rebuild (its
// slice carries the marker bit in the failover record). A missing disk in
// no container is in the PPI table as a missing hot spare until the
// library clears it by device (197), which sets its `forgotten`. The
// adapter's `settings.failover_option` keeps the option.
//
// Requests: ASSIGN_FAILOVER (41) and CLEAR_FAILOVER (42) {p1 container
// UID (or number) or 99 with p3 0, p2 the drive's cookie}, reply 82;
// GET_FAILOVER_DATA (43) {p1 as above} with the 260-byte record {count,
// slices}, reply 86; CLEAR_FAILOVER_BY_DEVICE (197) {p1 cookie}; SET (168)
// and GET (169) of the option, reply 218 (the option in the second reply
// word).
#include <string>

#include "emu/common/json_fields.h"
#include "emu/ubo/config_model.h"
#include "emu/ubo/container_edit.h"
#include "emu/ubo/ct_command.h"

namespace uboemu {

namespace {

constexpr uint32_t kReplySpare = 82, kReplyData = 86, kFailoverReplyOk = 218, kFailoverRefused = 2;
constexpr uint32_t kGlobalPool = 99;
constexpr uint32_t kSliceMarker = 0x80000000;
constexpr size_t kFailoverRecordBytes = 260, kRecordSlices = 64;

// What the request names: "global", a container number, or "" for none.
std::string targetOf(CtCommand& c, const ConfigModel& m) {
    if (c.p1 == kGlobalPool && c.p3 == 0) return "global";
    for (const Container& k : m.containers)
        if (k.uid == c.p1 || k.number == c.p1) return std::to_string(k.number);
    return "";
}

std::string failoverOf(const Json& disk) {
    if (!disk.contains("failover")) return "";
    const Json& f = disk["failover"];
    if (f.is_string()) return f.get<std::string>();
    if (f.is_number_integer()) return std::to_string(f.get<int64_t>());
    return "";
}

void assign(CtCommand& c) {
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    const std::string target = targetOf(c, m);
    const int s = m.sliceOfCookie(c.p2);
    c.reply = kFailoverRefused;
    if (target.empty() || s < 0) return;
    Json& disk = editDoc(c)["disks"][static_cast<size_t>(s)];
    if (target == "global")
        disk["failover"] = "global";
    else
        disk["failover"] = std::stoll(target);
    c.reply = kReplySpare;
}

void clear(CtCommand& c) {
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    const std::string target = targetOf(c, m);
    const int s = m.sliceOfCookie(c.p2);
    c.reply = kFailoverRefused;
    if (target.empty() || s < 0) return;
    const Json& disk = c.f.adapter()["disks"][static_cast<size_t>(s)];
    if (failoverOf(disk) != target) return;
    editDoc(c)["disks"][static_cast<size_t>(s)].erase("failover");
    c.reply = kReplySpare;
}

void failoverData(CtCommand& c) {
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    const std::string target = targetOf(c, m);
    c.result.assign(kFailoverRecordBytes, 0);
    c.reply = kReplyData;
    if (target.empty()) return;
    const Json& disks = c.f.adapter().contains("disks") ? c.f.adapter()["disks"] : Json::array();
    uint32_t n = 0;
    for (size_t s = 0; s < disks.size() && n < kRecordSlices; ++s) {
        if (failoverOf(disks[s]) != target) continue;
        uint32_t slice = static_cast<uint32_t>(s);
        if (disks[s].value("failover_busy", false)) slice |= kSliceMarker;
        wr32(c.result.data() + 4 + 4 * n++, slice);
    }
    wr32(c.result.data(), n);
}

void clearByDevice(CtCommand& c) {
    c.reply = kReplySpare;
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    for (size_t i = 0; i < m.missing.size(); ++i) {
        if (m.missing[i].cookie != c.p1 || m.missing[i].forgotten) continue;
        // The adapter forgets the drive: its PPI table changes age.
        editDoc(c)["missing_disks"][i]["forgotten"] = true;
        bumpConfigAge(c, m);
    }
}

void setOption(CtCommand& c) {
    editDoc(c)["settings"]["failover_option"] = c.p1;
    c.reply = kFailoverReplyOk;
}

void getOption(CtCommand& c) {
    const Json& a = c.f.adapter();
    c.word3 = a.contains("settings") ? emucommon::numberOr(a["settings"], "failover_option", 0) : 0;
    c.reply = kFailoverReplyOk;
}

constexpr CtHandler kFailoverCommands[] = {
    {41, "ASSIGN_FAILOVER", assign},         {42, "CLEAR_FAILOVER", clear},
    {43, "GET_FAILOVER_DATA", failoverData}, {168, "SET_FAILOVER_OPTION", setOption},
    {169, "GET_FAILOVER_OPTION", getOption}, {197, "CLEAR_FAILOVER_BY_DEVICE", clearByDevice},
};

}  // namespace

std::span<const CtHandler> failoverCommands() {
    return kFailoverCommands;
}

}  // namespace uboemu
