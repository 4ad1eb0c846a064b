// The firmware's disk-set records (ClusterCommand sub-commands 11, 12, 14
// and 15): one set by its id, the set of a drive, the list of all sets and
// the members of one, derived from the adapter's "disk_sets" and the disks'
// "disk_set" fields.
#include <cstring>

#include "emu/ubo/config_model.h"
#include "emu/ubo/emulator.h"
#include "emu/ubo/fib.h"

namespace uboemu {

namespace {

constexpr size_t kSetCmdPayload = 8;
constexpr uint32_t kSetCmdOk = 1, kSetCmdNotFound = 7;
constexpr uint32_t kReadById = 11, kReadByDevice = 12, kList = 14, kListMembers = 15;
constexpr uint32_t kStatePrivate = 0x08;
constexpr size_t kListInline = 16, kMembersMax = 64;

void wr64(uint8_t* p, uint64_t v) {
    std::memcpy(p, &v, 8);
}
// The 80 bytes of a set's record.
void putRecord(uint8_t* p, const DiskSet& s) {
    wr64(p, s.stamp);
    wr64(p + 8, s.creator);
    std::memcpy(p + 16, s.label.data(), s.label.size());
    wr32(p + 48, s.sequence);
    wr32(p + 52, s.state);
    wr64(p + 56, s.owner);
    wr64(p + 64, s.created);
    wr32(p + 72, s.attributes);
}

int findSetAt(const ConfigModel& m, const uint8_t* id) {
    for (size_t i = 0; i < m.sets.size(); ++i)
        if (m.sets[i].stamp == rd64(id) && m.sets[i].creator == rd64(id + 8))
            return static_cast<int>(i);
    return -1;
}

std::vector<uint16_t> members(const ConfigModel& m, int set) {
    std::vector<uint16_t> out;
    for (const Slice& s : m.slices)
        if (s.diskSet == set) out.push_back(s.cookie);
    return out;
}

}  // namespace

bool diskSetCommand(FibRequest& f) {
    uint32_t sub = f.word(0);
    if (sub != kReadById && sub != kReadByDevice && sub != kList && sub != kListMembers)
        return false;
    const std::shared_ptr<const ConfigModel> held =
        sharedModel(f.adapter(), f.req.adapter.host, "adapter");
    const ConfigModel& m = *held;
    uint8_t* p = f.data + kSetCmdPayload;
    uint32_t status = kSetCmdOk;
    if (sub == kReadById || sub == kListMembers) {
        int set = findSetAt(m, p + (sub == kListMembers ? 8 : 0));
        if (set < 0) {
            status = kSetCmdNotFound;
        } else if (sub == kReadById) {
            std::memset(p, 0, 384);
            putRecord(p, m.sets[set]);
            wr32(p + 116, static_cast<uint32_t>(members(m, set).size()));
        } else {
            std::vector<uint16_t> cookies = members(m, set);
            size_t n = std::min(cookies.size(), kMembersMax);
            wr32(p + 24, static_cast<uint32_t>(cookies.size()));
            for (size_t i = 0; i < n; ++i) wr32(p + 28 + 4 * i, cookies[i]);
        }
    } else if (sub == kReadByDevice) {
        int s = m.sliceOfCookie(rd32(p + 120));
        if (s < 0) {
            status = kSetCmdNotFound;
        } else {
            std::memset(p, 0, 120);
            int set = m.slices[s].diskSet;
            if (set < 0)
                wr32(p + 52, kStatePrivate);
            else
                putRecord(p, m.sets[set]);
            // The disk's shared channel; a set's disk on an adapter that
            // names no shared channels is on one all the same.
            uint32_t channel = sharedChannelOfBus(f.adapter(), m.slices[s].bus);
            wr32(p + 132, channel != 0 ? channel : set < 0 ? 0 : 1);
        }
    } else {
        // More than 16 sets go to the host buffer the record names: all
        // stamps, then all creators, as far as the buffer holds them.
        size_t n = m.sets.size();
        wr32(p + 264, static_cast<uint32_t>(n));
        if (n <= kListInline) {
            for (size_t i = 0; i < n; ++i) {
                wr64(p + 8 + 8 * i, m.sets[i].stamp);
                wr64(p + 136 + 8 * i, m.sets[i].creator);
            }
        } else {
            size_t room = 0;
            uint8_t* host = hostBuffer(rd32(p + 276), room);
            room = std::min<size_t>(room, rd32(p + 280));
            for (size_t i = 0; i < n; ++i) {
                if (host != nullptr && 8 * i + 8 <= room) wr64(host + 8 * i, m.sets[i].stamp);
                if (host != nullptr && 8 * (n + i) + 8 <= room)
                    wr64(host + 8 * (n + i), m.sets[i].creator);
            }
        }
    }
    f.setWord(0, status);
    return true;
}

}  // namespace uboemu
