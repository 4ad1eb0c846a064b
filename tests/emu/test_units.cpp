// Units on the wire: the unit status array, the descriptor list derived from
// a unit's description (RAID levels, sub-units, RAID-6 status groups, a
// migration), the LUN list and the unit parameters of table 0x300 + unit.
#include "emu_test_util.h"

using namespace emutest;

namespace {

class Units : public EmuTest {
  protected:
    // Reads a parameter of host 0 and returns its bytes (empty on a firmware error).
    Buf get(uint16_t table, uint16_t id, uint16_t size, int host = 0) {
        auto req = corvaneParam(0x52, table, id, size);
        EXPECT_EQ(req.send(host), 0);
        if (req.firmwareStatus() != 0) return {};
        return Buf(req.data() + 8, req.data() + 8 + size);
    }
    // The descriptor list of a unit as the host software reads it: N, S, N x S bytes.
    Buf list(int unit, int host = 0) {
        uint16_t t = static_cast<uint16_t>(0x300 + unit);
        Buf n = get(t, 9, 2, host), s = get(t, 10, 1, host);
        if (n.size() != 2 || s.size() != 1) return {};
        return get(t, 11, static_cast<uint16_t>(u16(n.data()) * s[0]), host);
    }
    void oneController(const std::string& units, const std::string& drives = "") {
        std::string ds = drives;
        if (ds.empty()) {
            for (int p = 0; p < 12; ++p)
                ds += (p ? "," : "") + std::string(R"({"port": )") + std::to_string(p) +
                      R"(, "capacity": )" + std::to_string(1000 + p) + "}";
        }
        load(R"({"controllers": [{"host": 0, "family": 8, "serial": "CTLSERIAL", "drives": [)" +
             ds + R"(], "units": [)" + units + "]}]}");
    }
};

// Entry fields the host software reads: child count, type, stripe code,
// port or member, status, progress word, capacity, group count, flags.
struct Entry {
    uint8_t children, type, stripe, byte3, status;
    uint16_t progress;
    uint32_t capacity;
    uint8_t groups, flags;
};

std::vector<Entry> decode(const Buf& b) {
    std::vector<Entry> out;
    for (size_t i = 0; i + 20 <= b.size(); i += 20) {
        const uint8_t* e = &b[i];
        out.push_back({e[0], e[1], e[2], e[3], e[5], u16(e + 6), u32(e + 12), e[18], e[19]});
    }
    return out;
}

// Independent pre-order walk: every child count (and a RAID-6 entry's groups)
// accounts for exactly the entries that follow, and nothing is left over.
size_t subtree(const std::vector<Entry>& es, size_t at) {
    if (at >= es.size()) return es.size() + 1;
    size_t next = at + 1 + (es[at].type == 7 ? es[at].groups : 0);
    for (int c = 0; c < es[at].children; ++c) next = subtree(es, next);
    return next;
}

bool operator==(const Entry& a, const Entry& b) {
    return a.children == b.children && a.type == b.type && a.stripe == b.stripe &&
           a.byte3 == b.byte3 && a.status == b.status && a.progress == b.progress &&
           a.capacity == b.capacity && a.groups == b.groups && a.flags == b.flags;
}
std::ostream& operator<<(std::ostream& os, const Entry& e) {
    return os << std::hex << "{" << +e.children << " t" << +e.type << " s" << +e.stripe << " b3 "
              << +e.byte3 << " st " << +e.status << " pw " << e.progress << " cap " << std::dec
              << e.capacity << " g" << +e.groups << " f" << std::hex << +e.flags << "}";
}

TEST_F(Units, DescriptorListsFollowTheDescription) {
    // Ports 0..11 hold drives of capacity 1000 + port.
    const uint8_t ok = 0xFF, init = 0x80;
    struct Case {
        const char* unit;
        std::vector<Entry> entries;
    } cases[] = {
        {R"({"unit": 0, "type": "raid5", "ports": [0, 1, 2], "stripe": 64})",
         {{3, 5, 7, 0, ok, 0, 2000, 0, init},
          {0, 12, 0, 0, ok, 0, 1000, 0, init},
          {0, 12, 0, 1, ok, 0, 1001, 0, init},
          {0, 12, 0, 2, ok, 0, 1002, 0, init}}},
        // RAID-10: RAID-0 over two RAID-1 mirrors, seven entries. Mirrors carry
        // type 2, as the controller reports the units it creates.
        {R"({"unit": 0, "type": "raid10", "ports": [0, 1, 2, 3], "stripe": 16,
             "subunits": [{}, {"status": "rebuilding", "progress": 40, "member": 1}]})",
         {{2, 0, 5, 0, 0xDF, 0, 2002, 0, init},
          {2, 2, 0, 0, ok, 0, 1000, 0, init},
          {0, 12, 0, 0, ok, 0, 1000, 0, init},
          {0, 12, 0, 1, ok, 0, 1001, 0, init},
          {2, 2, 0, 1, 0xDF, 0x8000 | 410, 1002, 0, init},
          {0, 12, 0, 2, ok, 0, 1002, 0, init},
          {0, 12, 0, 3, ok, 0, 1003, 0, init}}},
        // RAID-50: the RAID-5 groups carry the stripe code.
        {R"({"unit": 0, "type": "raid50", "ports": [0, 1, 2, 3, 4, 5], "stripe": 256})",
         {{2, 0, 9, 0, ok, 0, 4006, 0, init},
          {3, 5, 9, 0, ok, 0, 2000, 0, init},
          {0, 12, 0, 0, ok, 0, 1000, 0, init},
          {0, 12, 0, 1, ok, 0, 1001, 0, init},
          {0, 12, 0, 2, ok, 0, 1002, 0, init},
          {3, 5, 9, 0, ok, 0, 2006, 0, init},
          {0, 12, 0, 3, ok, 0, 1003, 0, init},
          {0, 12, 0, 4, ok, 0, 1004, 0, init},
          {0, 12, 0, 5, ok, 0, 1005, 0, init}}},
        // RAID-6: status groups right after the unit, outside its child count.
        {R"({"unit": 0, "type": "raid6", "ports": [4, 5, 6, 7], "status": "degraded",
             "member": 2, "groups": [{"status": "rebuilding", "member": 3, "progress": 50,
             "running": false}]})",
         {{4, 7, 7, 2, 0xEF, 0, 2008, 1, init},
          {0, 0x30, 0, 3, 0xDF, 512, 0, 0, init},
          {0, 12, 0, 4, ok, 0, 1004, 0, init},
          {0, 12, 0, 5, ok, 0, 1005, 0, init},
          {0, 12, 0, 6, ok, 0, 1006, 0, init},
          {0, 12, 0, 7, ok, 0, 1007, 0, init}}},
        // A unit of one drive is one leaf holding its port.
        {R"({"unit": 0, "type": "spare", "ports": [9]})", {{0, 13, 0, 9, ok, 0, 1009, 0, init}}},
        {R"({"unit": 0, "type": "raid1", "ports": [2, 3], "status": "verifying",
             "progress": 100})",
         {{2, 2, 0, 0, 0xFB, 0x8000 | 1024, 1002, 0, init},
          {0, 12, 0, 2, ok, 0, 1002, 0, init},
          {0, 12, 0, 3, ok, 0, 1003, 0, init}}},
        // The other RAID-1 code only as a raw type code.
        {R"({"unit": 0, "type": 1, "ports": [2, 3]})",
         {{2, 1, 0, 0, ok, 0, 1002, 0, init},
          {0, 12, 0, 2, ok, 0, 1002, 0, init},
          {0, 12, 0, 3, ok, 0, 1003, 0, init}}},
        {R"({"unit": 0, "type": "raid0", "ports": [0, 1], "status": "initializing",
             "progress": 25})",
         {{2, 0, 7, 0, 0xF7, 0x8000 | 256, 2000, 0, 0},
          {0, 12, 0, 0, ok, 0, 1000, 0, init},
          {0, 12, 0, 1, ok, 0, 1001, 0, init}}},
        // A migration: type 32 over the source (0) and the destination (1).
        {R"({"unit": 0, "type": "raid5", "ports": [0, 1, 2], "progress": 10,
             "source": {"type": "raid1", "ports": [3, 4]}})",
         {{2, 32, 0, 0, 0xAF, 0x8000 | 103, 1003, 0, init},
          {2, 2, 0, 0, ok, 0, 1003, 0, init},
          {0, 12, 0, 3, ok, 0, 1003, 0, init},
          {0, 12, 0, 4, ok, 0, 1004, 0, init},
          {3, 5, 7, 0, ok, 0, 2000, 0, init},
          {0, 12, 0, 0, ok, 0, 1000, 0, init},
          {0, 12, 0, 1, ok, 0, 1001, 0, init},
          {0, 12, 0, 2, ok, 0, 1002, 0, init}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        oneController(c.unit);
        Buf b = list(0);
        ASSERT_EQ(b.size(), 20 * c.entries.size());
        std::vector<Entry> es = decode(b);
        EXPECT_EQ(es, c.entries);
        EXPECT_EQ(subtree(es, 0), es.size());
        EXPECT_EQ(get(0x300, 10, 1), Buf{20});
    }
}

TEST_F(Units, StatusArrayAndDrivesFollowTheUnits) {
    oneController(R"({"unit": 0, "type": "raid10", "ports": [0, 1, 2, 3],
                      "subunits": [{"status": "degraded"}, {"status": "verifying"}]},
                     {"unit": 5, "type": "raid1", "ports": [6, 7], "status": "rebuilding"},
                     {"unit": 7, "type": "raid5", "ports": [8, 9, 10],
                      "source": {"ports": [11]}})");
    Buf st = get(3, 3, 32);
    ASSERT_EQ(st.size(), 32u);
    EXPECT_EQ(st[0], 0xEF);  // degraded outranks verifying
    EXPECT_EQ(st[5], 0xDF);
    EXPECT_EQ(st[7], 0xAF);
    EXPECT_EQ(st[1], 0x00);
    EXPECT_EQ(get(3, 2, 2), (Buf{3, 0}));
    // Drives know their top-level unit, also the source drives of a migration.
    struct {
        uint16_t port;
        uint8_t unit;
    } members[] = {{0, 0}, {3, 0}, {4, 0xFF}, {7, 5}, {11, 7}};
    for (auto m : members) EXPECT_EQ(get(0x200 + m.port, 11, 1), Buf{m.unit}) << m.port;
}

TEST_F(Units, UnitParametersAndLuns) {
    oneController(R"({"unit": 2, "type": "raid1", "ports": [0, 1], "name": "system",
                      "serial": "USER-SERIAL", "write_cache": false, "queuing": false,
                      "auto_verify": true, "mode": "protection", "flags": 1,
                      "luns": [{"lun": 0, "capacity": 600}, {"lun": 3, "start": 600,
                                "capacity": "0x100000000"}]},
                     {"unit": 3, "type": "raid0", "ports": [2, 3]})");
    struct Case {
        int unit;
        uint16_t id, size;
        Buf bytes;
    } cases[] = {
        {2, 3, 1, {0x01}},
        {3, 3, 1, {0x05}},                           // OS notified, not flagged with "*"
        {2, 12, 8, {0xE8, 0x03, 0, 0, 0, 0, 0, 0}},  // 1000 blocks
        {3, 12, 8, {0xD4, 0x07, 0, 0, 0, 0, 0, 0}},  // 2004 blocks
        {2, 13, 1, {0x00}},
        {3, 13, 1, {0x04}},
        {2, 14, 1, {0x01}},
        {2, 20, 1, {0x00}},
        {3, 20, 1, {0x01}},
        {2, 21, 1, {1}},
        {2, 22, 2, {0x00, 0x01}},
        {2, 23, 2, {0x01, 0x00}},
        {3, 21, 1, {0}},  // balance: 0, 0x0100, 0x0100
        {3, 23, 2, {0x00, 0x01}},
        {2, 16, 1, {2}},
        {3, 16, 1, {1}},  // one LUN over the whole unit
    };
    for (const Case& c : cases)
        EXPECT_EQ(get(static_cast<uint16_t>(0x300 + c.unit), c.id, c.size), c.bytes)
            << "unit " << c.unit << " id " << c.id;
    EXPECT_EQ(text(get(0x302, 17, 21).data(), 21), "system");
    EXPECT_EQ(text(get(0x302, 18, 20).data(), 20), "USER-SERIAL");
    EXPECT_FALSE(text(get(0x303, 18, 20).data(), 20).empty());

    Buf luns = get(0x302, 25, 40);
    ASSERT_EQ(luns.size(), 40u);
    EXPECT_EQ(luns[1], 0x80);
    EXPECT_EQ(luns[2], 0);
    EXPECT_EQ(u32(&luns[12]), 600u);
    EXPECT_EQ(luns[21], 0x80);
    EXPECT_EQ(luns[22], 3);
    EXPECT_EQ(u32(&luns[24]), 600u);  // start, low word
    EXPECT_EQ(u32(&luns[32]), 0u);    // capacity 2^32: low word 0, high word 1
    EXPECT_EQ(u32(&luns[36]), 1u);
    Buf one = get(0x303, 25, 20);
    EXPECT_EQ(u32(&one[12]), 2004u);

    // An explicit parameter wins over the derived one (here an oversized list).
    load(R"({"controllers": [{"host": 0, "family": 8, "drives": [{"port": 0}],
             "units": [{"unit": 0, "ports": [0]}], "params": {"0x300": {"9": 99}}}]})");
    EXPECT_EQ(get(0x300, 9, 2), (Buf{99, 0}));
}

TEST_F(Units, DefaultScenarioUnitsAreReal) {
    Buf b = list(0);
    std::vector<Entry> es = decode(b);
    ASSERT_EQ(es.size(), 5u);
    EXPECT_EQ(es[0].type, 5);
    EXPECT_EQ(es[0].stripe, 7);  // 64 KB
    EXPECT_EQ(es[0].children, 4);
    EXPECT_EQ(es[4].byte3, 3);
    EXPECT_EQ(get(0x300, 12, 8), (Buf{0x10, 0x49, 0x51, 0x5D, 0x01, 0, 0, 0}));  // 3 x 1953525168
    EXPECT_EQ(text(get(0x300, 17, 21).data(), 21), "data");
    std::vector<Entry> mirror = decode(list(1));
    ASSERT_EQ(mirror.size(), 3u);
    EXPECT_EQ(mirror[0].type, 2);  // RAID-1 as the controller creates it
    EXPECT_EQ(mirror[1].byte3, 4);
    EXPECT_EQ(mirror[2].byte3, 5);
    EXPECT_EQ(mirror[0].capacity, 976773168u);
    // No unit 2: its table answers with the firmware's defaults only.
    EXPECT_EQ(get(0x302, 9, 2), (Buf{0, 0}));
}

TEST_F(Units, UnusableDescriptionsNameTheirField) {
    struct Case {
        const char* units;
        const char* field;
    } cases[] = {
        {R"({"unit": 0, "type": "raid7", "ports": [0, 1]})", "units[0].type"},
        {R"({"unit": 0, "type": "raid10", "ports": [0, 1, 2]})", "units[0].ports"},
        {R"({"unit": 0, "type": "raid10", "ports": [0, 1, 2, 3], "subunits": [{}]})",
         "units[0].subunits"},
        {R"({"unit": 0, "type": "raid5", "ports": [0, 1, 2], "subunits": [{}]})",
         "units[0].subunits"},
        {R"({"unit": 0, "ports": [0, 1], "status": "rebuilding", "progress": 101})",
         "units[0].progress"},
        {R"({"unit": 0, "ports": [0, 1], "mode": "fast"})", "units[0].mode"},
        {R"({"unit": 0, "ports": [0, 1], "source": {"ports": [20]}})", "units[0].source.ports[0]"},
        {R"({"unit": 0, "ports": [0, 1]}, {"unit": 1, "ports": [2], "source": {"ports": [1]}})",
         "units[1].source.ports[0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        try {
            oneController(c.units);
            ADD_FAILURE() << "accepted";
        } catch (const vkemu::ScenarioError& e) {
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
        }
    }
}

}  // namespace
