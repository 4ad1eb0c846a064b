// The Tarsis firmware over the wire: 512-byte packets, parameter blocks.
#include <cerrno>

#include "emu_test_util.h"

using namespace emutest;

namespace {

// The fixture's default scenario has a Tarsis controller at kTarsisHost, which is controllers[2]
// in the scenario file.
class TarsisWire : public EmuTest {};

TEST_F(TarsisWire, GetPortCountSendsAFiveByteBlock) {
    // The parameter block follows the command packet at byte 1024. It holds table 0x403 low byte
    // first, id 3, size 1 and then one value byte, so the value sits at data()[4].
    auto req = tarsisParam(0x52, 0x403, 3, 1);
    EXPECT_EQ(Buf(req.b.begin() + 1024, req.b.end()), (Buf{0x03, 0x04, 0x03, 0x01, 0x00}));
    ASSERT_EQ(req.send(kTarsisHost), 0);
    EXPECT_EQ(req.error(), 0);
    EXPECT_EQ(req.data()[4], 4);
}

TEST_F(TarsisWire, DerivedParameters) {
    struct Case {
        uint16_t table;
        uint8_t id, size;
        uint64_t number;
        const char* text;
    } cases[] = {
        {0x402, 8, 16, 0, "TR-3004"},
        {0x402, 3, 16, 0, "FT3 1.05.00.034"},
        {0x402, 10, 4, 2097152, nullptr},
        {2, 2, 2, 4, nullptr},
        {3, 2, 2, 0, nullptr},
        {0x200 + 2, 3, 40, 0, "VKD-P0160"},
        {0x200 + 2, 2, 4, 312581808, nullptr},
        {0x200 + 2, 11, 1, 0xFF, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.table << "/" << int(c.id));
        auto req = tarsisParam(0x52, c.table, c.id, c.size);
        ASSERT_EQ(req.send(kTarsisHost), 0);
        ASSERT_EQ(req.error(), 0);
        if (c.text) {
            EXPECT_EQ(text(req.data() + 4, c.size), c.text);
        } else {
            // Numbers are little-endian: the loop starts at the highest byte and shifts each lower
            // byte in after it, so 2097152 is read from bytes 00 00 20 00.
            uint64_t v = 0;
            for (int i = c.size - 1; i >= 0; --i) v = v << 8 | req.data()[4 + i];
            EXPECT_EQ(v, c.number);
        }
    }
    auto ports = tarsisParam(0x52, 2, 3, 16);
    ASSERT_EQ(ports.send(kTarsisHost), 0);
    EXPECT_EQ(Buf(ports.data() + 4, ports.data() + 9), (Buf{0xFF, 0xFF, 0xFF, 0xFF, 0x00}));
}

TEST_F(TarsisWire, SetThenGetWriteCache) {
    auto set = tarsisParam(0x53, 0x300 + 1, 7, 1);
    set.data()[4] = 1;
    ASSERT_EQ(set.send(kTarsisHost), 0);
    ASSERT_EQ(set.error(), 0);
    auto get = tarsisParam(0x52, 0x300 + 1, 7, 1);
    ASSERT_EQ(get.send(kTarsisHost), 0);
    EXPECT_EQ(get.data()[4], 1);
    // The set is also saved to the scenario, keyed by the table in hex and by the id as a string.
    EXPECT_EQ(scenario()["controllers"][2]["params"]["0x301"]["7"], 1);
}

TEST_F(TarsisWire, FailuresAreStatusAndFlags) {
    struct Case {
        const char* what;
        void (*spoil)(Tarsis&);
        // The flags set the high byte: a bad id or table gives flags 0x16 and a malformed packet
        // gives 0x10, both with status 0xC1. An unknown opcode gives status 0xD2 with no flags.
        uint16_t error;  // flags x 256 + status
    } cases[] = {
        {"unknown id", [](Tarsis& t) { t.data()[2] = 99; }, 0x16C1},
        {"unknown table", [](Tarsis& t) { put16(t.data(), 0x777); }, 0x16C1},
        {"packet size not 4", [](Tarsis& t) { t.b[513] = 5; }, 0x10C1},
        {"count not 1", [](Tarsis& t) { put16(&t.b[518], 0); }, 0x10C1},
        {"size byte beyond L", [](Tarsis& t) { t.data()[3] = 2; }, 0x10C1},
        {"unknown opcode", [](Tarsis& t) { t.b[512] = 0x99; }, 0x00D2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto req = tarsisParam(0x52, 0x403, 3, 1);
        c.spoil(req);
        ASSERT_EQ(req.send(kTarsisHost), 0);
        EXPECT_EQ(req.error(), c.error);
    }
    // The size byte must match the parameter's own size exactly, so a shorter size is refused
    // rather than cut short.
    auto wrongSize = tarsisParam(0x52, 0x402, 8, 8);  // the model is 16 bytes
    ASSERT_EQ(wrongSize.send(kTarsisHost), 0);
    EXPECT_EQ(wrongSize.error(), 0x10C1);
}

TEST_F(TarsisWire, RequestNumberMustMatchTheOpcode) {
    auto get = tarsisParam(0x52, 0x403, 3, 1);
    get.request = 0x1C;
    // errno is cleared first, so the EINVAL is known to come from this send.
    errno = 0;
    EXPECT_EQ(get.send(kTarsisHost), -1);
    EXPECT_EQ(errno, EINVAL);
    get.request = 0x108;  // a Corvane code on a Tarsis node
    EXPECT_EQ(get.send(kTarsisHost), -1);
    EXPECT_EQ(errno, ENOTTY);

    // Request 0x1C does take opcode 0x5C. data()[0] is set to 0x55 first, so the zero read back
    // shows the reply was written.
    Tarsis aen(0x1C, 0x5C, 2);
    aen.data()[0] = 0x55;
    ASSERT_EQ(aen.send(kTarsisHost), 0);
    EXPECT_EQ(u16(aen.data()), 0);  // queue empty
}

}  // namespace

namespace {

// A Tarsis controller of four 1,000,000-block drives at host 0.
const char* kFour = R"({"controllers": [{"host": 0, "family": 3, "ports": 4, "drives": [
    {"port": 0, "capacity": 1000000}, {"port": 1, "capacity": 1000000},
    {"port": 2, "capacity": 1000000}, {"port": 3, "capacity": 1000000}],
  "units": [UNITS]}]})";

std::string four(const std::string& units = "") {
    std::string s = kFour;
    // Puts the units JSON in place of the five-letter UNITS marker; with no argument, the
    // controller has no units.
    s.replace(s.find("UNITS"), 5, units);
    return s;
}

// A plain command (packet size 2) with its unit and the two byte arguments.
Tarsis plain(uint8_t opcode, uint8_t unit, uint8_t arg6 = 0, uint8_t arg7 = 0) {
    // Request 0x1F with no data block. The packet size goes in byte 513, the unit in 515 and the
    // two arguments in 518 and 519.
    Tarsis t(0x1F, opcode, 0);
    t.b[513] = 2;
    t.b[515] = unit;
    t.b[518] = arg6;
    t.b[519] = arg7;
    return t;
}

Buf descriptorOf(int unit) {
    auto len = tarsisParam(0x52, static_cast<uint16_t>(0x300 + unit), 5, 2);
    EXPECT_EQ(len.send(0), 0);
    // Id 5 reads three more than the descriptor's length in bytes, so a 36-byte descriptor reads
    // 39. The descriptor is then fetched by a get built by hand, whose size byte is that count.
    uint16_t n = static_cast<uint16_t>(u16(len.data() + 4) - 3);
    Tarsis get(0x1F, 0x52, 4u + n);
    get.b[513] = 4;
    put16(&get.b[518], 1);
    put16(get.data(), static_cast<uint16_t>(0x300 + unit));
    get.data()[2] = 6;
    get.data()[3] = static_cast<uint8_t>(n);
    EXPECT_EQ(get.send(0), 0);
    EXPECT_EQ(get.error(), 0);
    return Buf(get.data() + 4, get.data() + 4 + n);
}

// Create unit (0x54): a RAID-0 of the drives on ports 2 and 3, stripe code 7.
Tarsis raid0OnPorts2And3() {
    // The data is 204 bytes, but the length word at 518 says 36: a 12-byte header and one 12-byte
    // record per member. Each record starts at 12 + 12 * i, with its port in byte 2, its index in
    // byte 3 and its blocks from byte 8. The total at byte 8 of the header is the two members'
    // 997888 blocks together, 1995776.
    Tarsis create(0x1F, 0x54, 204);
    create.b[513] = 4;
    put16(&create.b[518], 36);
    uint8_t* d = create.data();
    d[0] = 2, d[1] = 0, d[2] = 7;
    put32(d + 8, 1995776);
    for (int i = 0; i < 2; ++i) {
        d[12 + 12 * i + 1] = 12;
        d[12 + 12 * i + 2] = static_cast<uint8_t>(2 + i);
        d[12 + 12 * i + 3] = static_cast<uint8_t>(i);
        put32(d + 12 + 12 * i + 8, 997888);
    }
    return create;
}

}  // namespace

TEST_F(TarsisWire, CreateUnitAnswersItsNumberAndKeepsTheRecords) {
    load(four(R"({"unit": 0, "type": "raid1", "ports": [0, 1]})"));
    Tarsis create = raid0OnPorts2And3();
    ASSERT_EQ(create.send(0), 0);
    ASSERT_EQ(create.error(), 0);
    // The answer comes back in the unit byte, b[515]; unit 0 is the scenario's RAID-1, so the new
    // unit is 1.
    EXPECT_EQ(create.b[515], 1);  // the lowest free unit
    Buf desc = descriptorOf(1);
    ASSERT_EQ(desc.size(), 36u);
    EXPECT_EQ(Buf(desc.begin(), desc.begin() + 3), (Buf{2, 0, 7}));
    // desc[26] is byte 2, the port, of the second member record, which starts at 24.
    EXPECT_EQ(desc[12 + 12 + 2], 3);
    EXPECT_EQ(u32(&desc[12 + 8]), 997888u);
    auto units = scenario()["controllers"][0]["units"];
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[1]["type"], "raid0");
    EXPECT_EQ(units[1]["ports"], nlohmann::json::parse("[2, 3]"));
    // Stripe code 7 is stored as a stripe of 64.
    EXPECT_EQ(units[1]["stripe"], 64);
}

TEST_F(TarsisWire, CreateUnitRefusesBadDescriptors) {
    struct Case {
        const char* what;
        void (*spoil)(uint8_t* d, Tarsis& t);
        uint16_t error;
    } cases[] = {
        {"a drive already in a unit", [](uint8_t* d, Tarsis&) { d[12 + 2] = 0; }, 0x31C4},
        {"the same drive twice", [](uint8_t* d, Tarsis&) { d[24 + 2] = 2; }, 0x31C4},
        {"a port without a drive", [](uint8_t* d, Tarsis&) { d[24 + 2] = 9; }, 0x31C4},
        {"configuration 7", [](uint8_t* d, Tarsis&) { d[1] = 7; }, 0x31DB},
        {"stripe 3", [](uint8_t* d, Tarsis&) { d[2] = 3; }, 0x31C4},
        {"more than the drives hold", [](uint8_t* d, Tarsis&) { put32(d + 8, 1996032); }, 0x31C4},
        {"length not the records'", [](uint8_t*, Tarsis& t) { put16(&t.b[518], 40); }, 0x31C4},
        {"length beyond the data", [](uint8_t*, Tarsis& t) { put16(&t.b[518], 300); }, 0x10C1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case reloads one single unit on port 0, so the drive on port 0 is already taken.
        load(four(R"({"unit": 0, "type": "single", "ports": [0]})"));
        Tarsis create = raid0OnPorts2And3();
        c.spoil(create.data(), create);
        ASSERT_EQ(create.send(0), 0);
        EXPECT_EQ(create.error(), c.error);
        // A refused create leaves only the scenario's own unit.
        EXPECT_EQ(scenario()["controllers"][0]["units"].size(), 1u);
    }
}

TEST_F(TarsisWire, UnitCommandsNeedAUnitAndTheirPacketSize) {
    load(four(R"({"unit": 0, "type": "raid5", "ports": [0, 1, 2]})"));
    const uint8_t unitOpcodes[] = {0x05, 0x09, 0x0E, 0x15, 0x17};
    for (uint8_t op : unitOpcodes) {
        SCOPED_TRACE(int(op));
        // Unit 3 does not exist, so the error is 0x00CB. The wrong packet size on unit 0, which
        // does exist, gives the format error instead.
        auto missing = plain(op, 3, 0, 0x80);
        ASSERT_EQ(missing.send(0), 0);
        EXPECT_EQ(missing.error(), 0x00CB);
        auto wrongSize = plain(op, 0);
        wrongSize.b[513] = 3;
        ASSERT_EQ(wrongSize.send(0), 0);
        EXPECT_EQ(wrongSize.error(), 0x10C1);
    }
    // A well-formed command on unit 0 passes, so the refusals above come from the checks and not
    // from the opcode.
    auto flush = plain(0x0E, 0);
    ASSERT_EQ(flush.send(0), 0);
    EXPECT_EQ(flush.error(), 0);
}

TEST_F(TarsisWire, RemovedMemberDegradesTheUnitUntilARebuildStarts) {
    load(four(R"({"unit": 0, "type": "raid5", "ports": [0, 1, 2]})"));
    // Argument byte 7 names member 1, the drive on port 1.
    auto remove = plain(0x0A, 0, 0, 1);
    ASSERT_EQ(remove.send(0), 0);
    ASSERT_EQ(remove.error(), 0);
    auto unit = scenario()["controllers"][0]["units"][0];
    // The member's place stays in the list as null, so the other members keep their indexes.
    EXPECT_EQ(unit["ports"], nlohmann::json::parse("[0, null, 2]"));
    EXPECT_EQ(unit["status"], 0xEF);
    Buf desc = descriptorOf(0);
    EXPECT_EQ(u16(&desc[3]), 0x0002);  // member 1 needs rebuilding
    EXPECT_EQ(desc[24 + 2], 0xFF);     // its drive has gone
    EXPECT_EQ(scenario()["controllers"][0]["drives"][1]["status"], 0);

    auto start = plain(0x17, 0, 2 << 6 | 4);  // nothing prepared yet is fine: a member is missing
    ASSERT_EQ(start.send(0), 0);
    EXPECT_EQ(start.error(), 0);
    EXPECT_EQ(scenario()["controllers"][0]["units"][0]["status"], 0xDF);
    EXPECT_EQ(scenario()["controllers"][0]["aens"], nlohmann::json::parse("[11]"));
}

TEST_F(TarsisWire, EventWordsComeOutInOrderUntilTheQueueIsEmpty) {
    std::string s = four();
    // Replacing zero characters inserts the aens key before "units". 773 is 0x0305, and the string
    // "0x0102" is read as hex.
    s.replace(s.find("\"units\""), 0, R"("aens": [773, "0x0102"], )");
    load(s);
    // Each read takes the oldest word; once both are gone, every read answers 0 and the key is
    // dropped from the scenario.
    for (uint16_t want : {0x0305, 0x0102, 0, 0}) {
        Tarsis aen(0x1C, 0x5C, 2);
        ASSERT_EQ(aen.send(0), 0);
        EXPECT_EQ(u16(aen.data()), want);
    }
    EXPECT_FALSE(scenario()["controllers"][0].contains("aens"));
}

TEST_F(TarsisWire, ProgressIsThatOfTheUnitInByteThree) {
    load(four(R"({"unit": 2, "type": "raid1", "ports": [0, 1], "status": "rebuilding",
                 "progress": [41]})"));
    auto get = tarsisParam(0x52, 0x406, 2, 16);
    // Byte 3 of the command packet, b[515], selects the unit. Unit 2's progress of 41 reads as
    // 410, while the second request, without that byte set, reads 0.
    get.b[515] = 2;
    ASSERT_EQ(get.send(0), 0);
    EXPECT_EQ(u16(get.data() + 4), 410);
    auto other = tarsisParam(0x52, 0x406, 2, 16);
    ASSERT_EQ(other.send(0), 0);
    EXPECT_EQ(u16(other.data() + 4), 0);
}

TEST_F(TarsisWire, AtaPassThroughAnswersForPresentDrives) {
    load(four());
    struct Case {
        uint8_t port, command, features;
        uint16_t error;
    } cases[] = {
        {1, 0xEC, 0, 0},       // IDENTIFY DEVICE
        {1, 0xB0, 0xD0, 0},    // SMART READ DATA
        {1, 0x25, 0, 0x04C7},  // a read: aborted
        {7, 0xEC, 0, 0x41C4},  // no drive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.command));
        // b[520] holds the features and 522 a count of 1. Bytes 526 and 528 carry the 0x4F and
        // 0xC2 that ATA SMART commands take in LBA mid and high, and the command goes in 531. One
        // 512-byte sector comes back.
        Tarsis ata(0x1F, 0xB1, 512);
        ata.b[513] = 7;
        ata.b[514] = 0xFF;
        ata.b[515] = c.port;
        put16(&ata.b[518], 13);
        ata.b[520] = c.features;
        put16(&ata.b[522], 1);
        put16(&ata.b[526], 0x4F);
        put16(&ata.b[528], 0xC2);
        ata.b[531] = c.command;
        ASSERT_EQ(ata.send(0), 0);
        EXPECT_EQ(ata.error(), c.error);
        if (c.error == 0) {
            // IDENTIFY and SMART data end in a checksum byte that makes all 512 bytes sum to 0
            // modulo 256.
            uint8_t sum = 0;
            for (int i = 0; i < 512; ++i) sum = static_cast<uint8_t>(sum + ata.data()[i]);
            EXPECT_EQ(sum, 0);
        }
    }
}

TEST_F(TarsisWire, MediaScanTakesItsFlagsByte) {
    load(four());
    auto start = plain(0x18, 0, 1);
    // b[517] carries the flags byte; without it, the same command is refused as a malformed
    // packet.
    start.b[517] = 4;
    ASSERT_EQ(start.send(0), 0);
    EXPECT_EQ(start.error(), 0);
    EXPECT_EQ(scenario()["controllers"][0]["media_scan"], true);
    auto noFlags = plain(0x18, 0, 0);
    ASSERT_EQ(noFlags.send(0), 0);
    EXPECT_EQ(noFlags.error(), 0x10C1);
}

TEST_F(TarsisWire, ScenarioUnitsAreChecked) {
    struct Case {
        const char* units;
        const char* message;
    } cases[] = {
        {R"({"unit": 0, "type": "raid10", "ports": [0, 1, 2]})", "pairs of ports"},
        {R"({"unit": 0, "type": "single", "ports": [0, 1]})", "one port"},
        {R"({"unit": 0, "type": "raid0", "ports": [0, 9]})", "no drive on port 9"},
        {R"({"unit": 0, "type": "raid0", "ports": [0, 16]})", "outside 0..15"},
        {R"({"unit": 0, "type": "raid0", "ports": [0, 1], "stripe": 48})", "power of two"},
        {R"({"unit": 16, "ports": [0]})", "outside 0..15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        try {
            load(four(c.units));
            ADD_FAILURE() << "accepted";
        } catch (const vkemu::ScenarioError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// A drive that carries an exported unit gives it back at an import, with the
// unit's numbers read as the load reads them: written as text too.
TEST_F(TarsisWire, ImportReadsTheCarriedUnitAsWritten) {
    // Exporting unit 1 writes a carries object onto drives 2 and 3 and takes the unit out of the
    // list. The test then writes its numbers as strings, one with spaces, to check that the import
    // parses them as the load does.
    load(four(R"({"unit": 1, "type": "raid0", "ports": [2, 3]})"));
    auto exported = plain(0x15, 1, 0, 0);
    ASSERT_EQ(exported.send(0), 0);
    ASSERT_EQ(exported.error(), 0);
    nlohmann::json doc = scenario();
    for (size_t d : {2u, 3u}) {
        nlohmann::json& carried = doc["controllers"][0]["drives"][d]["carries"];
        ASSERT_TRUE(carried.is_object()) << doc.dump();
        carried["unit"] = "1";
        carried["ports"] = {"2", " 3 "};
    }
    load(doc.dump());
    Tarsis import(0x1F, 0x07, 0);
    import.b[513] = 3;
    // The bitmap of ports to import: bits 2 and 3.
    put32(&import.b[520], 0b1100);
    ASSERT_EQ(import.send(0), 0);
    EXPECT_EQ(import.error(), 0);
    const nlohmann::json units = scenario()["controllers"][0]["units"];
    // The list holds only the imported unit, because the export removed it.
    ASSERT_EQ(units.size(), 1u) << units.dump();
    EXPECT_EQ(units[0]["unit"], 1);
    EXPECT_EQ(units[0]["ports"], nlohmann::json::parse("[2, 3]"));
}

TEST_F(TarsisWire, CarriedUnitsAreChecked) {
    struct Case {
        const char* carries;
        const char* message;
    } cases[] = {
        {R"({"unit": "soon", "ports": [2]})",
         "controllers[0].drives[2].carries.unit: expected an integer"},
        {R"({"unit": 1, "ports": [2, "x"]})",
         "controllers[0].drives[2].carries.ports[1]: expected an integer"},
        {R"({"unit": 1, "ports": [2], "status": 256})",
         "controllers[0].drives[2].carries.status: value 256 outside 0..255"},
        {R"([2, 3])", "controllers[0].drives[2].carries: expected an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.carries);
        std::string s = four();
        // Inserts the carries key ahead of drive 2's port key by replacing the 11 characters of
        // its opening; the messages are compared whole, path included.
        s.replace(s.find(R"({"port": 2,)"), 11,
                  std::string(R"({"carries": )") + c.carries + R"(, "port": 2,)");
        try {
            load(s);
            ADD_FAILURE() << "accepted";
        } catch (const vkemu::ScenarioError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}
