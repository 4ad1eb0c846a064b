/*
 * Tests an emulated controller's enclosure services through the 0x108 pass-through, checking both
 * the bytes each command returns and the scenario written back afterwards. enclosureScsi builds
 * every command. readBuffer addresses a SAF-TE enclosure as target 64 with its position in the LUN
 * field, while diagnostic uses target 64 plus the position and puts a subenclosure number in the
 * LUN. machine() places the given enclosures on a family-7 controller with drives on ports 0 and
 * 5, so slots can name real drives. Each test loads a machine first, and changes made by write
 * commands are read back through scenario().
 */
#include <gtest/gtest.h>

#include "tests/emu/emu_test_util.h"

using emutest::Corvane;
using emutest::EmuTest;
using json = nlohmann::json;

namespace {

// Opcode 0x10 with a CDB, to a target and LUN, with `length` data bytes.
Corvane enclosureScsi(uint8_t target, uint8_t lun, std::initializer_list<uint8_t> cdb,
                      uint32_t length) {
    // The LUN sits in the top four bits of the 16-bit field at byte 2, so LUN 1 is 0x1000. The CDB
    // is copied from byte 8.
    Corvane c(0x108, length);
    uint8_t* cmd = &c.b[640];
    cmd[0] = 0x10;
    cmd[1] = target;
    emutest::put16(cmd + 2, static_cast<uint16_t>(lun << 12));
    cmd[5] = 16;
    size_t i = 0;
    for (uint8_t b : cdb) cmd[8 + i++] = b;
    return c;
}

Corvane readBuffer(uint8_t position, uint8_t id) {
    // READ BUFFER in mode 1 with the buffer id in byte 2 and allocation length 0x0800, matching
    // the 2048-byte buffer.
    return enclosureScsi(64, position, {0x3C, 0x01, id, 0, 0, 0, 0, 0x08, 0x00}, 2048);
}

Corvane diagnostic(uint8_t position, uint8_t lun, uint8_t page) {
    // RECEIVE DIAGNOSTIC RESULTS with PCV set, so byte 2 names the page returned; allocation
    // length is 0x0800.
    return enclosureScsi(static_cast<uint8_t>(64 + position), lun, {0x1C, 0x01, page, 0x08, 0x00},
                         2048);
}

std::string machine(const std::string& enclosures) {
    return R"({"controllers": [{"host": 0, "family": 7, "ports": 8,
               "drives": [{"port": 0}, {"port": 5}], "enclosures": )" +
           enclosures + "}]}";
}

struct Enclosures : EmuTest {};

}  // namespace

TEST_F(Enclosures, SafteBuffersFromTheDescription) {
    load(machine(R"([{"position": 3, "protocol": "saf-te", "fahrenheit": true,
        "fans": [{}, {"fail": true}], "supplies": [{"on": false}],
        "slots": [{"port": 5, "ident": true}, {}, {"port": 0, "safte_word": 7}],
        "doors": [{"locked": false}], "sensors": [{"celsius": 25}], "alarms": [{}]}])"));
    Corvane cfg = readBuffer(3, 0);
    ASSERT_EQ(0, cfg.send(0));
    ASSERT_EQ(0, cfg.firmwareStatus());
    // The first six bytes count the description's fans, supplies, slots, doors, sensors and
    // alarms: 2, 1, 3, 1, 1, 1.
    EXPECT_EQ((emutest::Buf{2, 1, 3, 1, 1, 1, 0x00, 0}), emutest::Buf(cfg.data(), cfg.data() + 8));
    Corvane status = readBuffer(3, 1);
    // The sensor's 25 Celsius is 77 Fahrenheit, which the +10 offset makes 87.
    ASSERT_EQ(0, status.send(0));
    // fans, supply, slot ids, door, speaker, temperature + 10 in Fahrenheit
    EXPECT_EQ((emutest::Buf{0, 1, 1, 5, 0xFF, 0, 1, 1, 87, 0}),
              emutest::Buf(status.data(), status.data() + 10));
    Corvane slots = readBuffer(3, 4);
    ASSERT_EQ(0, slots.send(0));
    // There are four bytes per slot, and slot 2's safte_word 7 appears unchanged as its last byte.
    EXPECT_EQ((emutest::Buf{0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0, 7, 0, 1, 0, 0}),
              emutest::Buf(slots.data(), slots.data() + 16));

    // The two writes: global flags, then identify off for slot 0.
    Corvane flags = enclosureScsi(64, 3, {0x3B, 0x01, 0, 0, 0, 0, 0, 0, 4}, 4);
    flags.data()[0] = 0x15;
    ASSERT_EQ(0, flags.send(0));
    Corvane op = enclosureScsi(64, 3, {0x3B, 0x01, 0, 0, 0, 0, 0, 0, 64}, 64);
    op.data()[0] = 0x12;
    op.data()[1] = 0;
    op.data()[2] = 0x01;
    ASSERT_EQ(0, op.send(0));
    json e = scenario()["controllers"][0]["enclosures"][0];
    EXPECT_FALSE(e["audible"]);
    EXPECT_FALSE(e["slots"][0]["ident"]);
    Corvane global = readBuffer(3, 5);
    ASSERT_EQ(0, global.send(0));
    EXPECT_EQ(0, global.data()[0]);
}

TEST_F(Enclosures, Addressing) {
    load(machine(R"([{"position": 2, "subenclosures": [{"fans": [{}]}, {"fans": [{}]}]}])"));
    struct Case {
        uint8_t target, lun;
        bool answers;
    } cases[] = {{66, 0, true},  {66, 1, true},  {66, 2, false},
                 {64, 2, false}, {65, 0, false}, {3, 0, false}};
    for (const Case& c : cases) {
        // Only target 66 (position 2) answers, and only for LUNs 0 and 1, its two subenclosures.
        // Target 64 with LUN 2 is the form readBuffer would use for that position, and it gets
        // status 2 here.
        Corvane inq = enclosureScsi(c.target, c.lun, {0x12, 0, 0, 0, 0xFF}, 255);
        ASSERT_EQ(0, inq.send(0));
        EXPECT_EQ(c.answers ? 0 : 2, inq.firmwareStatus()) << int(c.target) << "/" << int(c.lun);
        if (c.answers) {
            EXPECT_EQ(0x0D, inq.data()[0]);
            EXPECT_EQ(0x40, inq.data()[6]) << "ENCSERV";
        }
    }
    // Table 8: protocol 1, LUN mode 1 at position 2.
    Corvane mode = emutest::corvaneParam(0x52, 8, 4, 32);
    ASSERT_EQ(0, mode.send(0));
    EXPECT_EQ(1, mode.data()[8 + 2]);
    EXPECT_EQ(0, mode.data()[8 + 3]);
}

TEST_F(Enclosures, ControlPageAppliesSelectedElementsOnly) {
    load(machine(R"([{"position": 0, "slots": [{"port": 0}, {"port": 5}],
        "supplies": [{}], "alarms": [{"tones": 2}]}])"));
    Corvane status = diagnostic(0, 0, 2);
    ASSERT_EQ(0, status.send(0));
    size_t size = 4u + (status.data()[2] << 8 | status.data()[3]);
    // The page length in bytes 2-3 is big-endian and excludes the 4-byte header. Each element type
    // gives an overall element plus one per element: two slots make 3, and a supply, an alarm and
    // the enclosure make 2 each, so the page is 8 + 4*9 = 44 bytes.
    ASSERT_EQ(8u + 4 * (3 + 2 + 2 + 2), size);
    emutest::Buf page(status.data(), status.data() + size);
    page[8 + 4 * 1 + 2] |= 0x02;  // slot 0: identify, not selected
    page[8 + 4 * 2] |= 0x80;      // slot 1: selected,
    page[8 + 4 * 2 + 2] |= 0x02;  // identify
    page[8 + 4 * 4] |= 0x80;      // supply 0: selected, RQST ON clear
    page[8 + 4 * 4 + 3] &= static_cast<uint8_t>(~0x20);
    page[8 + 4 * 6] |= 0x80;  // alarm: tones 0x3, it has 0x2 only; mute
    page[8 + 4 * 6 + 3] = 0x43;
    // SEND DIAGNOSTIC with PF set. Bit 7 of an element's first byte selects it, and only selected
    // elements change the scenario.
    Corvane send = enclosureScsi(64, 0, {0x1D, 0x10, 0, 0, static_cast<uint8_t>(size)}, size);
    std::memcpy(send.data(), page.data(), size);
    ASSERT_EQ(0, send.send(0));
    ASSERT_EQ(0, send.firmwareStatus());
    json e = scenario()["controllers"][0]["enclosures"][0];
    EXPECT_FALSE(e["slots"][0].contains("ident"));
    EXPECT_TRUE(e["slots"][1]["ident"]);
    EXPECT_FALSE(e["supplies"][0]["on"]);
    EXPECT_EQ(2, e["alarms"][0]["tone"]);
    EXPECT_TRUE(e["alarms"][0]["muted"]);
    // A control page of another length is refused.
    Corvane shorter =
        enclosureScsi(64, 0, {0x1D, 0x10, 0, 0, static_cast<uint8_t>(size - 4)}, size - 4);
    std::memcpy(shorter.data(), page.data(), size - 4);
    // The page's own length field is shortened too, so the page stays self-consistent and differs
    // only in how many elements it holds.
    shorter.data()[3] = static_cast<uint8_t>(size - 8);
    ASSERT_EQ(0, shorter.send(0));
    EXPECT_EQ(2, shorter.firmwareStatus());
    EXPECT_EQ(0x26, shorter.b[512 + 12]) << "INVALID FIELD IN PARAMETER LIST";
}

// An enclosure element the description leaves out, selected by a control
// page that changes nothing in it, is written back as an element: the
// machine written back loads again.
TEST_F(Enclosures, ASelectedEnclosureElementLeftOutIsWrittenBackAsOne) {
    load(machine(R"([{"position": 0, "slots": [{}]}])"));
    Corvane status = diagnostic(0, 0, 2);
    ASSERT_EQ(0, status.send(0));
    size_t size = 4u + (status.data()[2] << 8 | status.data()[3]);
    // With one slot the elements run slot overall, slot 0, enclosure overall, enclosure, so index
    // 3 is the enclosure itself.
    ASSERT_EQ(8u + 4 * (2 + 2), size);
    emutest::Buf page(status.data(), status.data() + size);
    page[8 + 4 * 3] |= 0x80;  // the enclosure element: selected, ident clear
    Corvane send = enclosureScsi(64, 0, {0x1D, 0x10, 0, 0, static_cast<uint8_t>(size)}, size);
    std::memcpy(send.data(), page.data(), size);
    ASSERT_EQ(0, send.send(0));
    ASSERT_EQ(0, send.firmwareStatus());
    EXPECT_EQ(json::object(), scenario()["controllers"][0]["enclosures"][0]["enclosure"]);
}

TEST_F(Enclosures, DrivesKnowTheirSlots) {
    load(machine(R"([{"position": 4, "slots": [{}, {"port": 5}, {"port": 0}]}])"));
    struct Case {
        uint16_t table, id;
        uint8_t value;
    } cases[] = {{0x205, 30, 4}, {0x205, 31, 1}, {0x200, 30, 4}, {0x200, 31, 2}};
    // Slot indexes count from 0 in the description. Port 5 is in slot 1 and port 0 in slot 2 of
    // the enclosure at position 4, which ids 31 and 30 of each port's table report.
    for (const Case& c : cases) {
        Corvane p = emutest::corvaneParam(0x52, c.table, c.id, 1);
        ASSERT_EQ(0, p.send(0));
        EXPECT_EQ(c.value, p.data()[8]) << c.table << "/" << c.id;
    }
}

TEST_F(Enclosures, ScenarioErrors) {
    const char* bad[] = {
        R"([{"position": 1}, {"position": 1}])",
        R"([{"position": 1}, {"position": 2, "protocol": "saf-te"}])",
        R"([{"position": 1, "protocol": "scsi"}])",
        R"([{"position": 16}])",
        R"([{"fans": [{}]}])",
        R"([{"position": 0, "fans": [{"state": "broken"}]}])",
        R"([{"position": 0, "raw_pages": {"1": "0"}}])",
    };
    // Each description is loaded on its own, and each must raise a ScenarioError rather than load.
    for (const char* e : bad) EXPECT_THROW(load(machine(e)), vkemu::ScenarioError) << e;
}
