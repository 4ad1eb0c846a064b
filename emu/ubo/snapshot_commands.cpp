// The controller's snapshots: a snapshot container's information words, its
// state (GET_SNAPSHOT_INFO), its removal, and the unconfigured snapshots of
// the adapter.
//
// A snapshot made by MAKE_SNAPSHOT (104, reply 232; 242 for a chunk of 0,
// 183 when a container is missing or the number is taken) is a new
// `snapshot` container with the backing container's old number. A normal
// (not compact) snapshot then copies the source into its backing container
// chunk by chunk in the background: a `snapshot_update` job on the snapshot
// (description 302) that moves on with the emulated clock, while the
// snapshot state counts the chunks copied as backing space used (word 4, of
// the backing container's chunks in word 3) and as data-copy I/Os (word 9).
// A compact snapshot only takes the chunks the host changes: no job.
//
// Scenario: a container's `snapshot` object gives the words of its
// controller information: `source` (540), `backing` (544, the backing
// container's present number), `remove` (548), `own` (552, the backing
// container's own number), `forceable` (byte 561), `new_snapshot` and
// `new_backing` (620, 624); `info` lists the 17 words of its snapshot
// state, `copy_chunks` the source's chunks a normal snapshot copies. The
// adapter's `unconfigured_snapshots` counts the snapshots the
// controller holds without a configuration. A snapshot answers its backing
// container's UID (unless it is given a `uid` of its own): it lives on that
// container's storage, and REMOVE_SNAPSHOT leaves the host's disk at its
// number to the backing container that comes back there.
#include <algorithm>
#include <string>

#include "emu/common/json_fields.h"
#include "emu/ubo/container_edit.h"
#include "emu/ubo/ct_command.h"

namespace uboemu {

namespace {

constexpr uint32_t kReplyRemoved = 234, kReplyInfo = 262, kReplyNoSnapshot = 2;
constexpr uint32_t kReplySnapshotMade = 232, kReplySnapshotFailed = 183, kReplyBadChunk = 242;
constexpr size_t kInfoWords = 17;
constexpr size_t kWordUsed = 4, kWordCopyIos = 9;
constexpr const char* kCopyJob = "snapshot_update";

const Json* containerInAdapter(const Json& adapter, uint32_t number) {
    if (!adapter.contains("containers") || !adapter["containers"].is_array()) return nullptr;
    for (const Json& k : adapter["containers"])
        if (k.contains("type") &&
            emucommon::numberOr(k, "number", -1) == static_cast<int64_t>(number))
            return &k;
    return nullptr;
}

// The chunks of `chunk` sectors a container spans, the last one partly.
uint32_t chunksOf(const ConfigModel& m, uint32_t number, uint32_t chunk) {
    const Container* k = m.container(number);
    if (k == nullptr || chunk == 0) return 0;
    return static_cast<uint32_t>((m.containerBlocks(*k) + chunk - 1) / chunk);
}

int64_t taskWord(const Json& t, const char* key, int64_t def) {
    return t.contains(key)
               ? emucommon::integer(t[key], std::string("tasks[].") + key, 0, UINT32_MAX)
               : def;
}

// The chunks the copy job of snapshot `number` has copied so far, or -1
// when it has none.
int64_t chunksCopied(const Json& adapter, uint32_t number, uint32_t copyChunks) {
    if (!adapter.contains("tasks") || !adapter["tasks"].is_array()) return -1;
    for (const Json& t : adapter["tasks"]) {
        if (t.value("job", std::string()) != kCopyJob || taskWord(t, "container", -1) != number)
            continue;
        const int64_t total = taskWord(t, "total", 100), done = taskWord(t, "done", 0);
        if (total == 0) return copyChunks;
        return static_cast<int64_t>(uint64_t{copyChunks} * std::min(done, total) / total);
    }
    return -1;
}

void snapshotInfo(CtCommand& c) {
    const Json* k = containerInAdapter(c.f.adapter(), c.p1);
    if (k == nullptr || k->value("type", std::string()) != "snapshot") {
        c.reply = kReplyNoSnapshot;
        return;
    }
    c.result.assign(4 * kInfoWords, 0);
    if (k->contains("snapshot") && (*k)["snapshot"].contains("info")) {
        const Json& words = (*k)["snapshot"]["info"];
        for (size_t i = 0; i < words.size() && i < kInfoWords; ++i)
            wr32(c.result.data() + 4 * i, static_cast<uint32_t>(emucommon::integer(
                                              words[i], "snapshot.info[]", 0, UINT32_MAX)));
    }
    if (k->contains("snapshot") && (*k)["snapshot"].contains("copy_chunks")) {
        const uint32_t copyChunks = static_cast<uint32_t>(emucommon::integer(
            (*k)["snapshot"]["copy_chunks"], "snapshot.copy_chunks", 0, UINT32_MAX));
        const int64_t copied = chunksCopied(c.f.adapter(), c.p1, copyChunks);
        if (copied >= 0)
            for (size_t w : {kWordUsed, kWordCopyIos})
                wr32(c.result.data() + 4 * w, static_cast<uint32_t>(copied));
    }
    c.reply = kReplyInfo;
}

void removeSnapshot(CtCommand& c) {
    Json& containers = containersDoc(editDoc(c));
    for (size_t i = 0; i < containers.size(); ++i)
        if (containers[i].value("type", std::string()) == "snapshot" &&
            emucommon::numberOr(containers[i], "number", -1) == static_cast<int64_t>(c.p1)) {
            // The host keeps its disk at that number: the backing
            // container comes back to it.
            leaveHostDisk(containers, i);
            containers.erase(i);
            moveJobs(editDoc(c), c.p1, UINT32_MAX);  // its copy ends with it
            bumpConfigAge(c, *currentModel(c));
            c.reply = kReplyRemoved;
            return;
        }
    c.reply = kReplyNoSnapshot;
}

// MAKE_SNAPSHOT: the snapshot of the source takes the number the backing
// container had; the backing container stays at the hidden number it was
// moved to. The source's information then names both.
void makeSnapshot(CtCommand& c) {
    const uint32_t source = rd32(c.in + 0), snapshot = rd32(c.in + 4), hidden = rd32(c.in + 8),
                   options = rd32(c.in + 12), chunk = rd32(c.in + 16);
    c.reply = kReplySnapshotFailed;
    const Json* src = containerInAdapter(c.f.adapter(), source);
    if (src == nullptr || containerInAdapter(c.f.adapter(), hidden) == nullptr ||
        containerInAdapter(c.f.adapter(), snapshot) != nullptr || snapshot == hidden)
        return;
    if (chunk == 0) {
        c.reply = kReplyBadChunk;
        return;
    }
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    const bool compact = (options & 1) != 0;
    Json& d = editDoc(c);
    Json& containers = containersDoc(d);
    for (Json& k : containers)
        if (k.contains("type") &&
            emucommon::numberOr(k, "number", -1) == static_cast<int64_t>(source))
            k["snapshot"] = {{"new_snapshot", snapshot}, {"new_backing", hidden}};
    // Words 0 to 4 of its state: alive, its mode, the backing container's
    // chunks and none of them used yet.
    Json state = {{"source", source},
                  {"backing", hidden},
                  {"remove", snapshot},
                  {"own", snapshot},
                  {"info", {0, 1, compact ? 1 : 0, chunksOf(m, hidden, chunk), 0}}};
    if (!compact) state["copy_chunks"] = chunksOf(m, source, chunk);
    containers.push_back({{"number", snapshot}, {"type", "snapshot"}, {"snapshot", state}});
    if (!compact) startJob(c, d, kCopyJob, snapshot);
    bumpConfigAge(c, m);
    c.reply = kReplySnapshotMade;
}

void hasUnconfigured(CtCommand& c) {
    c.word3 = adapterField(c.f.adapter(), "info", "unconfigured_snapshots", 0) != 0 ? 1 : 0;
}

void freeUnconfigured(CtCommand& c) {
    editDoc(c)["info"]["unconfigured_snapshots"] = 0;
}

constexpr CtHandler kSnapshots[] = {
    {104, "MAKE_SNAPSHOT", makeSnapshot},
    {105, "REMOVE_SNAPSHOT", removeSnapshot},
    {110, "GET_SNAPSHOT_INFO", snapshotInfo},
    {176, "HAS_UNCONFIGURED_SNAPSHOTS", hasUnconfigured},
    {177, "FREE_UNCONFIGURED_SNAPSHOTS", freeUnconfigured},
};

}  // namespace

void snapshotInfoWords(const Json& container, std::vector<uint8_t>& record) {
    if (!container.contains("snapshot") || !container["snapshot"].is_object()) return;
    const Json& s = container["snapshot"];
    auto put = [&](const char* key, size_t off) {
        if (s.contains(key) && off + 4 <= record.size())
            wr32(record.data() + off, static_cast<uint32_t>(emucommon::integer(
                                          s[key], std::string("snapshot.") + key, 0, UINT32_MAX)));
    };
    put("source", 540);
    put("backing", 544);
    put("remove", 548);
    put("own", 552);
    put("new_snapshot", 620);
    put("new_backing", 624);
    if (s.value("forceable", false) && record.size() > 561) record[561] = 1;
}

std::span<const CtHandler> snapshotCommands() {
    return kSnapshots;
}

}  // namespace uboemu
