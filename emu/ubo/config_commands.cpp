// The container commands that read and change the adapter's configuration:
// slices, the disks' partition headers and tables, the controller's table,
// container records and UIDs, and the changes of partition entries. Every
// answer derives from the configuration model (emu/ubo/config_model.h); a
// change edits the scenario's description and moves the configuration age.
#include <algorithm>
#include <cstring>
#include <set>

#include "emu/ubo/config_model.h"
#include "emu/ubo/container_edit.h"
#include "emu/ubo/ct_command.h"

namespace uboemu {

namespace {

constexpr uint32_t kNoSlice = 0xFFFFFFFF;
constexpr uint32_t kReplyMbr = 132, kReplyTable = 202, kReplyEntry = 68, kReplyDiskTable = 204,
                   kReplyDead = 190, kConfigNoContainer = 12;
constexpr size_t kSliceInfoBytes = 32, kMbrBytes = 28, kInfoBytes = 840, kOldInfoBytes = 452;

Json& doc(CtCommand& c) {
    return editDoc(c);
}

void bumpAge(CtCommand& c, const ConfigModel& m) {
    doc(c)["config_age"] = m.age + 1;
}

void word(std::vector<uint8_t>& b, size_t off, uint32_t v) {
    if (b.size() < off + 4) b.resize(off + 4);
    wr32(b.data() + off, v);
}

void partitionCount(CtCommand& c) {
    c.reply = static_cast<uint32_t>(currentModel(c)->controllerTable.size());
}

void readConfigAge(CtCommand& c) {
    c.reply = currentModel(c)->age;
}

void writeConfigAge(CtCommand& c) {
    doc(c)["config_age"] = c.p1;
}

// READ_MBR: the disk's partition header; word 0 carries the signature on a
// disk initialized for containers, word 1 the size of its table.
void readMbr(CtCommand& c) {
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    if (c.p1 >= m.slices.size()) return;
    if (c.f.adapter()["disks"][c.p1].value("mbr_unreadable", false)) return;
    c.result.assign(kMbrBytes, 0);
    if (m.slices[c.p1].initialized) {
        word(c.result, 0, kDiskTableSignature);
        word(c.result, 4, static_cast<uint32_t>(m.diskTables[c.p1].size()));
    }
    c.reply = kReplyMbr;
}

void sliceSize(CtCommand& c) {
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    c.reply = c.p1 < m.slices.size() ? m.slices[c.p1].capacity : 0;
}

void readLastDrive(CtCommand& c) {
    c.reply = static_cast<uint32_t>(adapterField(c.f.adapter(), "info", "last_drive", 0));
}

void writeLastDrive(CtCommand& c) {
    doc(c)["info"]["last_drive"] = c.p1;
}

std::vector<uint8_t> sliceInfo(const ConfigModel& m, size_t s) {
    std::vector<uint8_t> b(kSliceInfoBytes, 0);
    word(b, 8, m.scsiMethod);
    word(b, 12, m.slices[s].cookie);
    word(b, 20, m.slices[s].state);
    word(b, 24, m.slices[s].usable);
    return b;
}

void getSliceInfo(CtCommand& c) {
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    if (c.p1 < m.slices.size()) c.result = sliceInfo(m, c.p1);
}

void sliceFromDevt(CtCommand& c) {
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    int s = m.sliceOfCookie(c.p1);
    c.reply = s < 0 ? kNoSlice : static_cast<uint32_t>(s);
    if (s >= 0) c.result = sliceInfo(m, static_cast<size_t>(s));
}

void containerExists(CtCommand& c) {
    c.reply = currentModel(c)->reported(c.p1) != nullptr ? 1 : 0;
}

void readTable(CtCommand& c) {
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    for (const PartitionEntry& e : m.controllerTable)
        c.result.insert(c.result.end(), e.begin(), e.end());
    c.reply = kReplyTable;
}

void readEntry(CtCommand& c) {
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    if (c.p1 >= m.controllerTable.size()) return;
    c.result.assign(m.controllerTable[c.p1].begin(), m.controllerTable[c.p1].end());
    c.reply = kReplyEntry;
}

void readDiskTable(CtCommand& c) {
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    if (c.p1 >= m.slices.size() || !m.slices[c.p1].initialized) return;
    for (const PartitionEntry& e : m.diskTables[c.p1])
        c.result.insert(c.result.end(), e.begin(), e.end());
    c.reply = kReplyDiskTable;
}

// GET_CONTAINER_INFO: element count, size in blocks, the element table (the
// controller's entry of each partition, or the member containers); the
// reply code is the container's kind. An adapter described with
// "old_container_info" knows only the older command 5.
void fillInfo(CtCommand& c) {
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    c.result.assign(kInfoBytes, 0);
    const Container* k = m.reported(c.p1);
    if (k == nullptr) return;
    // The controller's entry of each member container, then of each partition.
    auto entryOf = [&](int ref) {
        for (size_t i = 0; i < m.controllerRefs.size(); ++i)
            if (m.controllerRefs[i].second == ref && &m.containers[m.controllerRefs[i].first] == k)
                return static_cast<uint32_t>(i);
        return 0u;
    };
    std::vector<uint32_t> elements;
    for (size_t j = 0; j < k->children.size(); ++j)
        elements.push_back(entryOf(kMemberContainerRef - static_cast<int>(j)));
    for (size_t e = 0; e < k->members.size(); ++e) elements.push_back(entryOf(static_cast<int>(e)));
    word(c.result, 0, static_cast<uint32_t>(elements.size()));
    uint64_t blocks = m.containerBlocks(*k);
    word(c.result, 4, static_cast<uint32_t>(blocks));
    word(c.result, 8, static_cast<uint32_t>(blocks >> 32));
    for (size_t i = 0; i < elements.size() && i < 128; ++i) word(c.result, 20 + 4 * i, elements[i]);
    // Flags: bit 28 read-only, bit 31 locked; the chunk of the striped kinds
    // (record kinds 3 and 4) at 532, in sectors.
    word(c.result, 12, (k->readOnly ? 1u << 28 : 0u) | (k->locked ? 1u << 31 : 0u));
    if (k->kind->infoKind == 3 || k->kind->infoKind == 4) word(c.result, 532, k->chunk);
    c.reply = k->recordKind;
    snapshotInfoWords(c.f.adapter()["containers"][k->docIndex], c.result);
}

void containerInfo(CtCommand& c) {
    if (adapterField(c.f.adapter(), "info", "old_container_info", 0) != 0)
        c.known = false;
    else
        fillInfo(c);
}

// Command 5, the older 452-byte record: words 0 and 1 the count and size,
// word 2 the third word of the new form, 32 elements from byte 12.
void containerInfoOld(CtCommand& c) {
    fillInfo(c);
    std::vector<uint8_t> n = std::move(c.result);
    c.result.assign(kOldInfoBytes, 0);
    std::memcpy(c.result.data(), n.data(), 8);
    std::memcpy(c.result.data() + 8, n.data() + 12, 4);
    std::memcpy(c.result.data() + 12, n.data() + 20, 128);
    std::memcpy(c.result.data() + 140, n.data() + 16, 4);
    std::memcpy(c.result.data() + 144, n.data() + 532, kOldInfoBytes - 144);
}

void cidToUid(CtCommand& c) {
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    const Container* k = m.reported(c.p1);
    c.reply = k != nullptr ? 0 : kConfigNoContainer;
    c.word3 = k != nullptr ? k->uid : c.p2;
}

// PAR_TO_32BITS_UID: the UID of the entry's primary (0), secondary (1) or
// reconfigured (2, byte 79) container.
void parToUid(CtCommand& c) {
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    uint32_t number = c.p1 == 0 ? rd16(c.in + 52) : c.p1 == 1 ? rd16(c.in + 72) : c.in[79];
    const Container* k = m.container(number);
    c.reply = k != nullptr ? 0 : kConfigNoContainer;
    c.word3 = k != nullptr ? k->uid : c.p2;
}

// WRITE_MBR: a fresh, empty table on the disk. Partitions the controller
// still holds there keep only the controller's copy.
void writeMbr(CtCommand& c) {
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    if (c.p1 >= m.slices.size()) return;
    Json& d = doc(c);
    d["disks"][c.p1]["initialized"] = true;
    for (const Container& k : m.containers)
        for (size_t e = 0; e < k.members.size(); ++e)
            if (k.members[e].slice == static_cast<int>(c.p1))
                d["containers"][k.docIndex]["members"][e]["known_to"] = "controller";
    bumpAge(c, m);
}

void configSinglePrimary(CtCommand&) {}

Json& memberDoc(CtCommand& c, const Container& k, int e) {
    return doc(c)["containers"][k.docIndex]["members"][static_cast<size_t>(e)];
}

// ZERO_PAR_ENTRY: the entry reads as unused until the next RECONFIG.
void zeroEntry(CtCommand& c) {
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    if (c.p1 == 0 || c.p1 >= m.controllerRefs.size()) return;
    auto [ci, e] = m.controllerRefs[c.p1];
    if (e < 0) return;  // a member container's entry goes with the container
    memberDoc(c, m.containers[static_cast<size_t>(ci)], e)["zeroed"] = true;
}

// RECONFIG: the containers are rebuilt from the entries; zeroed entries go,
// and a container left without partitions with them. A multilevel
// container is known only by its members' partitions: once its last member
// container goes, it goes too, up the levels.
void reconfig(CtCommand& c) {
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    Json& d = doc(c);
    std::set<uint32_t> gone;
    for (const Container& k : m.containers) {
        Json& cj = d["containers"][k.docIndex];
        if (!cj.contains("members")) continue;
        Json kept = Json::array();
        for (const Json& mj : cj["members"])
            if (!mj.value("zeroed", false)) kept.push_back(mj);
        bool emptied = kept.empty() && !cj["members"].empty();
        cj["members"] = kept;
        if (emptied) {
            cj["deleted"] = true;
            gone.insert(k.number);
        }
    }
    for (bool more = !gone.empty(); more;) {
        more = false;
        for (const Container& k : m.containers)
            if (!k.children.empty() && gone.count(k.number) == 0 &&
                std::all_of(k.children.begin(), k.children.end(),
                            [&](uint32_t n) { return gone.count(n) != 0; })) {
                d["containers"][k.docIndex]["deleted"] = true;
                gone.insert(k.number);
                more = true;
            }
    }
    bumpAge(c, m);
}

// SET_DEAD: the container's partition at that entry of its disk's table fails.
void setDead(CtCommand& c) {
    const std::shared_ptr<const ConfigModel> held = currentModel(c);
    const ConfigModel& m = *held;
    const Container* k = m.container(c.p1);
    if (k == nullptr) return;
    for (size_t e = 0; e < k->members.size(); ++e)
        if (k->members[e].slice >= 0 && k->members[e].diskIndex == c.p2) {
            memberDoc(c, *k, static_cast<int>(e))["failed"] = true;
            bumpAge(c, m);
            c.reply = kReplyDead;
            return;
        }
}

constexpr CtHandler kConfig[] = {
    {2, "GET_PARTITION_COUNT", partitionCount},
    {5, "GET_CONTAINER_INFO_OLD", containerInfoOld},
    {6, "WRITE_MBR", writeMbr},
    {10, "CONFIG_SINGLE_PRIMARY", configSinglePrimary},
    {11, "READ_CONFIG_AGE", readConfigAge},
    {12, "WRITE_CONFIG_AGE", writeConfigAge},
    {14, "ZERO_PAR_ENTRY", zeroEntry},
    {15, "READ_MBR", readMbr},
    {19, "SLICE_SIZE", sliceSize},
    {22, "READ_LAST_DRIVE", readLastDrive},
    {23, "WRITE_LAST_DRIVE", writeLastDrive},
    {34, "RECONFIG", reconfig},
    {63, "GET_SLICE_INFO", getSliceInfo},
    {72, "SET_DEAD", setDead},
    {153, "CONTAINER_EXISTS", containerExists},
    {154, "GET_SLICE_FROM_DEVT", sliceFromDevt},
    {165, "CID_TO_32BITS_UID", cidToUid},
    {167, "PAR_TO_32BITS_UID", parToUid},
    {178, "GET_CONTAINER_INFO", containerInfo},
    {198, "READ_PARTITION_TABLE", readTable},
    {199, "READ_PARTITION_ENTRY", readEntry},
    {200, "READ_DISK_PARTITION_TABLE", readDiskTable},
};

}  // namespace

std::span<const CtHandler> configCommands() {
    return kConfig;
}

}  // namespace uboemu
