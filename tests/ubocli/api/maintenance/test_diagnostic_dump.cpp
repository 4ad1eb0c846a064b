// The diagnostic dump against the emulated adapter: its text sections as
// service staff read them, the configuration dump to a file and the
// requests that reload the configuration.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/ubocli/api/core/config_fixture.h"
#include "ubocli/api/maintenance/battery_info.h"
#include "ubocli/api/maintenance/controller_parameters.h"
#include "ubocli/api/maintenance/diagnostic_dump.h"

namespace {

using namespace ubo;

// The line sink for OrvDiagnostic: context must point to a std::string, which collects every line
// in order.
int collectLines(const char* line, void* context) {
    *static_cast<std::string*>(context) += line;
    return 0;
}

class DiagnosticTest : public ubotest::ConfigTest {
  protected:
    // mask is a copy whose address is passed, so the call cannot change the caller's mask.
    std::string dump(ORV_HANDLE h, uint32_t mask, ORV_STATUS expected = ORV_STS_OK) {
        std::string out;
        EXPECT_EQ(OrvDiagnostic(h, kDiagnosticText, &mask, collectLines, &out), expected);
        return out;
    }
};

// Sizes are given in 512-byte sectors in a six-wide field. Exactly 1024 of a unit stays in that
// unit (2048 sectors prints 1024KB). Anything above moves up a unit with one decimal (2050
// sectors, 1025KB, prints " 1.0MB"). A whole result drops the decimal (4194304 sectors prints "
// 2GB").
TEST(DiagnosticFormats, SizesAndChunks) {
    struct Case {
        uint32_t sectors;
        const char* text;
    } cases[] = {
        {2048, "1024KB"},    {2097152, "1024MB"}, {2050, " 1.0MB"}, {3000, " 1.5MB"},
        {4194304, "   2GB"}, {3145728, " 1.5GB"}, {2, "   1KB"},    {0, "   0KB"},
    };
    for (const Case& k : cases) EXPECT_STREQ(FormatSectorSize(k.sectors), k.text) << k.sectors;
    uint8_t record[196] = {};
    record[48] = 3;    // a stripe
    record[92] = 128;  // of 128-sector chunks
    // 128 sectors of 512 bytes make 64KB.
    EXPECT_STREQ(FormatChunkSize(record), "64KB");
    record[48] = 1;
    // A record of type 1 prints four blanks in place of a chunk size.
    EXPECT_STREQ(FormatChunkSize(record), "    ");
}

TEST_F(DiagnosticTest, PartitionTableHeaderAndRows) {
    // On disk 0, the volume starts at sector 128 and the mirror at 128 + 1000 = 1128. Free space
    // starts at 1128 + 2000 = 3128 with 97000 sectors, and disk 1's free space starts at 2128 with
    // 98000. So each disk has 100000 sectors beyond the first 128, and Partitions:5 counts the
    // free-space rows too.
    ORV_HANDLE h = openWith(ubotest::disks(2) + R"(, "containers": [
        {"number": 0, "type": "volume", "members": [{"disk": 0, "size": 1000}]},
        {"number": 1, "type": "mirror", "members": [{"disk": 0, "size": 2000}, {"disk": 1, "size": 2000}]}])")
                       .handle;
    // A volume, a mirror and the free space behind them, in cache order.
    EXPECT_EQ(dump(h, kSectionPartitions),
              "Partitions:5\n"
              "     Start   Sector Drv       Pri Sec Cnt Cfg Dsk     Cn Cn\n"
              "Par  Sector   Count Num Flags Cnt Cnt Ent Drv Par Age Ty Of R/W Orp Dirty Loc Date  "
              "   Time     Serial Number       BN   A\n"
              "---  ------  ------ --- ----- --- --- --- --- --- --- -- -- --- --- ----- --- "
              "-------- -------- ------------------- ---- -\n"
              " 1      128    1000  0  CNF:lg   0 -1   1   0   0    1  V  0 RW      0x00 BTH  "
              "3/14/05  9: 0: 0 0000-0000-0000-5100 0001 2\n"
              " 2     1128    2000  0  CNF:lg   1 -1   2   0   1    1  M  0 RW  00  0x00 BTH  "
              "3/14/05  9: 0: 0 0000-0000-0000-5100 0001 2\n"
              "NA     3128   97000  0 (Free Space)\n"
              " 3      128    2000  1  CNF:lg   1 -1   2   0   0    1  M  1 RW  00  0x00 BTH  "
              "3/14/05  9: 0: 0 0000-0000-0000-5100 0001 2\n"
              "NA     2128   98000  1 (Free Space)\n"
              "\n"
              "\n");
}

TEST_F(DiagnosticTest, ContainerTableShowsEachContainerOnce) {
    // Sizes print as half the sector count in KB: the 1000-sector volume shows 500KB, each
    // 500-sector member 250KB. Disk 0's second partition shows offset 0x00000468 = 1128, just
    // behind the volume's 1000 sectors from 128.
    ORV_HANDLE h = openWith(ubotest::disks(4) + R"(, "containers": [
        {"number": 0, "type": "volume", "members": [{"disk": 0, "size": 1000}]},
        {"number": 1, "type": "raid10"},
        {"number": 2, "type": "mirror", "parent": 1, "members": [{"disk": 1, "size": 500}, {"disk": 2, "size": 500}]},
        {"number": 3, "type": "mirror", "parent": 1, "members": [{"disk": 3, "size": 500}, {"disk": 0, "size": 500}]},
        {"number": 4, "type": "snapshot"}])")
                       .handle;
    // The stripe of mirrors lies on its mirrors, not on disks: it shows its
    // chunk and each mirror once beneath it, indented, with the mirror's disk
    // partitions; the snapshot without partitions has its snapshot line.
    EXPECT_EQ(dump(h, kSectionContainers),
              "               TOTAL        ORV         CHUNK  SCSI       PARTI                     "
              "                         SLICE         USER\n"
              "CONTR TYPE     SIZE   PROT  LOCK SIZE   SIZE  B:T:L SLICE TION  DATE     TIME     "
              "SERIAL NUMBER       BN   A OFFSET     R5 FLAG\n"
              "----- ------  ------- ----  ---- -----  ----- ----- ----- ----- -------- -------- "
              "------------------- ---- - ---------- ---------- -- ----\n"
              "0     VOLUME   500KB   RW    NO         500KB 0:0:0   0     1    3/14/05  9: 0: 0 "
              "0000-0000-0000-5100 0001 2 0x00000080    0000\n"
              "\n"
              "1     STRIPE   500KB         NO  64KB\n"
              "   2  MIRROR   250KB   RO    NO         250KB 0:1:0   1     4    3/14/05  9: 0: 0 "
              "0000-0000-0000-5100 0001 2 0x00000080    0000\n"
              "                                        250KB 0:2:0   2     5    3/14/05  9: 0: 0 "
              "0000-0000-0000-5100 0001 2 0x00000080    0000\n"
              "   3  MIRROR   250KB   RO    NO         250KB 0:3:0   3     6    3/14/05  9: 0: 0 "
              "0000-0000-0000-5100 0001 2 0x00000080    0000\n"
              "                                        250KB 0:0:0   0     7    3/14/05  9: 0: 0 "
              "0000-0000-0000-5100 0001 2 0x00000468    0000\n"
              "\n"
              "4       SSRO     0KB       NO              SNAPSHOT(rw:0 ro:0 original:0)\n"
              "\n"
              "\n"
              "\n");
}

TEST_F(DiagnosticTest, TheHistoryTextIsNumberedLineByLine) {
    std::string text(432, 'x');  // one piece, no line feed
    ORVAPI_CONTEXT& c = openWith(R"("nvlog": {"text": ")" + text + R"("})");
    // The flag is set in the context by hand. With 0x10000 set, the history is read as one text;
    // without it, as in the ring test below, it is read as a ring of entries.
    c.generalInformation.featureFlags = 0x10000;
    EXPECT_EQ(dump(c.handle, kSectionHistory),
              "\n\n ***      HISTORY BUFFER FROM CONTROLLER     ***\n[01]: " + text + "\n");
    // Over several pieces: carriage returns become blanks, a line split
    // between two pieces keeps one number.
    std::string longer = std::string(430, 'a') + "\r\nbb" + std::string(500, 'c') + "\nd\n";
    // The JSON escapes \r\n and \n, so the emulator holds the same bytes as the expected lines
    // below.
    ORVAPI_CONTEXT& d = openWith(R"("nvlog": {"text": ")" + std::string(430, 'a') + R"(\r\nbb)" +
                                 std::string(500, 'c') + R"(\nd\n"})");
    d.generalInformation.featureFlags = 0x10000;
    // The CR before the first line feed prints as a blank. "bb" plus 500 c's spans two pieces yet
    // stays line [02].
    EXPECT_EQ(dump(d.handle, kSectionHistory),
              "\n\n ***      HISTORY BUFFER FROM CONTROLLER     ***\n[01]: " +
                  std::string(430, 'a') + " \n[02]: bb" + std::string(500, 'c') + "\n[03]: d\n\n");
    ORVAPI_CONTEXT& e = openWith(R"("nvlog": {"text": ""})");
    e.generalInformation.featureFlags = 0x10000;
    // An empty history prints nothing, not even the banner.
    EXPECT_EQ(dump(e.handle, kSectionHistory), "");
}

// The adapter tells how much of the text each piece holds, which need not be
// what was asked: its own piece size, or a text that ends before the total.
// A piece that reaches beyond the total keeps only its complete lines.
TEST_F(DiagnosticTest, TheHistoryTextTakesTheLengthsTheAdapterDelivers) {
    struct Case {
        const char* nvlog;
        const char* lines;
    } cases[] = {
        {R"("text": "first line\nsecond\n", "piece": 8)", "[01]: first line\n[02]: second\n"},
        {R"("text": "abc\n", "total": 30)", "[01]: abc\n"},
        {R"("text": "ab\ncd", "total": 4, "piece": 5)", "[01]: ab\n"},
    };
    // In the third case, total 4 cuts "ab\ncd" to "ab\nc"; the 5-byte piece reaches past it, so
    // only the complete line "ab" is kept. In the second case the text ends after 4 of the 30
    // announced bytes.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.nvlog);
        ORVAPI_CONTEXT& c = openWith(std::string(R"("nvlog": {)") + k.nvlog + "}");
        c.generalInformation.featureFlags = 0x10000;
        EXPECT_EQ(
            dump(c.handle, kSectionHistory),
            std::string("\n\n ***      HISTORY BUFFER FROM CONTROLLER     ***\n") + k.lines + "\n");
    }
}

TEST_F(DiagnosticTest, TheHistoryRingIsPrintedFromItsStart) {
    std::string longEntry(150, 'z');  // the adapter keeps 101 bytes of it, unterminated
    ORV_HANDLE h = openWith(R"("nvlog": {"start": 2, "current": ["a\n", "b", ")" + longEntry +
                            R"(", "c\n", "d\n"]})")
                       .handle;
    std::string out = dump(h, kSectionHistory);
    // Printing starts at entry 2 and wraps round to entries 0 and 1. The long entry's 101 kept
    // bytes have no terminator, so they run straight into the next entry's "c". Without the text
    // flag, the banner carries the three-line time note.
    EXPECT_EQ(out,
              "\n\n ***      HISTORY BUFFER FROM CONTROLLER     ***\n"
              " ***      Note: Times present elapsed or     ***\n"
              " ***            Greenwich Mean Time once     ***\n"
              " ***            host time update is sent     ***\n\n"
              "[00]: " +
                  std::string(101, 'z') + "c\n[02]: d\n[02]: a\n[03]: b\n");
}

TEST_F(DiagnosticTest, KindsAndTheAccessTheyNeed) {
    ORV_HANDLE ro = openWith(ubotest::disks(1)).handle;
    std::string unused;
    // Reloading the configuration changes the controller: not read-only.
    EXPECT_EQ(OrvDiagnostic(ro, kDiagnosticLoadContainers, nullptr, nullptr, nullptr),
              ORV_STS_NOT_OPEN_READ_WRITE);
    EXPECT_EQ(OrvDiagnostic(ro, kDiagnosticReconfig, nullptr, nullptr, nullptr),
              ORV_STS_NOT_OPEN_READ_WRITE);
    // Kinds 4, 6 and 100 are refused as BAD_OPERATION even when a callback is given.
    for (uint32_t kind : {4u, 6u, 100u})
        EXPECT_EQ(OrvDiagnostic(ro, kind, nullptr, collectLines, &unused), ORV_STS_BAD_OPERATION);
    ORV_HANDLE rw = open(L"ubo0", ORV_ACC_READ_WRITE).handle;
    uint64_t before = uboemu::requestCount();
    EXPECT_EQ(OrvDiagnostic(rw, kDiagnosticReconfig, nullptr, nullptr, nullptr), ORV_STS_OK);
    EXPECT_EQ(OrvDiagnostic(rw, kDiagnosticLoadContainers, nullptr, nullptr, nullptr), ORV_STS_OK);
    std::vector<uint32_t> reconfigs;
    // Reconfig and load containers each send container command 34 (word 0 = 2). Word 2 is 1 for
    // the first call and 2 for the second, in call order.
    for (const uboemu::RecordedRequest& r : since(before))
        if (word(r.record, 32) == 2 && word(r.record, 36) == 34)
            reconfigs.push_back(word(r.record, 40));
    EXPECT_EQ(reconfigs, (std::vector<uint32_t>{1, 2}));
    // The structures go to a file, a second dump replacing the first.
    EXPECT_EQ(OrvDiagnostic(ro, kDiagnosticStructures, "/tmp/structures", nullptr, nullptr),
              ORV_STS_OK);
    EXPECT_TRUE(std::filesystem::exists(inSandbox("/tmp/structures")));
    EXPECT_EQ(OrvDiagnostic(ro, kDiagnosticStructures, "/tmp/structures", nullptr, nullptr),
              ORV_STS_OK);
    EXPECT_EQ(OrvDiagnosticByIndex(ro, 0, 4, nullptr, nullptr, nullptr), ORV_STS_BAD_OPERATION);
    EXPECT_EQ(OrvDiagnosticByIndex(ro, 1, 0, nullptr, nullptr, nullptr), ORV_STS_NOT_FOUND);
}

TEST_F(DiagnosticTest, TheBatterySectionFallsBackValueByValue) {
    // Every value but the designed capacity and the voltage (their bits of
    // the controller's validity word clear), no serial number, a
    // rating in mA.
    const std::string battery = R"("battery": {"full": 1700,
        "remaining": 1500, "current": 65516, "temperature": 2981,
        "last_recondition": 4660, "next_recondition": 22136, "rating": 65036})";
    // The adapter type is set in the context as well as in the scenario.
    ORVAPI_CONTEXT& c = openWith(R"("info": {"type": 13}, )" + battery);
    c.generalInformation.adapterType = 13;
    uint32_t method = c.scsiMethodId;
    std::string out;
    // Current 65516 read as a signed 16-bit value prints -20 mA, temperature 2981 prints 298.1 K,
    // and the recondition dates 4660 and 22136 print in hex as 0x1234 and 0x5678.
    ASSERT_EQ(OrvDiagnostic(c.handle, kDiagnosticBattery, nullptr, collectLines, &out), ORV_STS_OK);
    EXPECT_EQ(out,
              "\n\nBattery Information\n-------------------"
              "\nBattery Serial Number:     Not Available"
              "\nFull Charge Capacity:      1700 mAh"
              "\nDesign capacity:           Not Available"
              "\nRemaining Capacity:        1500 mAh"
              "\nVoltage:                    Not Available"  // form 2 carries it only with 0x40
              "\nCurrent:                   -20 mA"
              "\nSpecification Information: 500 mA"
              "\nTemperature:               298.1 K"
              "\nLast recondition date:     0x1234"
              "\nNext recondition date:     0x5678");
    EXPECT_EQ(c.scsiMethodId, method);  // restored after the section
    // Another adapter type falls back to "Unknown"; no battery at all.
    ORVAPI_CONTEXT& d = openWith(R"("info": {"type": 2})");
    d.generalInformation.adapterType = 2;
    out.clear();
    uint32_t mask = kSectionBattery;
    ASSERT_EQ(OrvDiagnostic(d.handle, kDiagnosticText, &mask, collectLines, &out), ORV_STS_OK);
    // Type 2 prints Unknown where type 13 printed Not Available.
    EXPECT_NE(out.find("\nDesign capacity:           Unknown"), std::string::npos);
    EXPECT_NE(out.find("\nBattery Serial Number:     Unknown"), std::string::npos);
    // Type-18 boards with their own record.
    ORVAPI_CONTEXT& e = openWith(R"("info": {"type": 18}, "battery": {"temperature": 31})");
    // Type 18 with feature flag 0x200 reads its own record: the serial number prints as NONE and
    // temperature 31 prints in Celsius.
    e.generalInformation.adapterType = 18;
    e.generalInformation.featureFlags = 0x200;
    out.clear();
    ASSERT_EQ(OrvDiagnostic(e.handle, kDiagnosticBattery, nullptr, collectLines, &out), ORV_STS_OK);
    EXPECT_NE(out.find("\nBattery Serial Number:     NONE\nFull Charge Capacity:      1700 mAh"),
              std::string::npos);
    EXPECT_NE(out.find("\nTemperature:               31 C"), std::string::npos);
}

TEST_F(DiagnosticTest, BatteryRecordsInBothForms) {
    ORVAPI_CONTEXT& c = openWith(R"("battery": {"present": true, "voltage": 4100})");
    uint8_t r[60];
    ASSERT_EQ(ReadBatteryInfo(c, 1, r), ORV_STS_OK);
    // The record's first 32-bit word is its validity word.
    uint32_t validity = word(std::vector<uint8_t>(r, r + 60), 0);
    EXPECT_EQ(validity & 0x8000, 0u);  // form 1 never carries the voltage
    ASSERT_EQ(ReadBatteryInfo(c, 2, r), ORV_STS_OK);
    validity = word(std::vector<uint8_t>(r, r + 60), 0);
    EXPECT_EQ(validity & 0x8000, 0x8000u);
    // The voltage is the little-endian 16-bit value in bytes 42 and 43 of the form 2 record.
    EXPECT_EQ(r[42] | r[43] << 8, 4100);
    // The extended record announced but not valid: an empty record.
    ORVAPI_CONTEXT& d = openWith(R"("battery": {"extended": true, "extended_valid": false})");
    ASSERT_EQ(ReadBatteryInfo(d, 2, r), ORV_STS_OK);
    EXPECT_EQ(std::vector<uint8_t>(r, r + 60), std::vector<uint8_t>(60, 0));
    // Remaining capacity and temperature reported; present, available, good.
    ORVAPI_CONTEXT& e = openWith(R"("battery": {"extended": true, "present": true, "good": true,
        "temperature": 3000, "remaining": 900})");
    ASSERT_EQ(ReadBatteryInfo(e, 2, r), ORV_STS_OK);
    std::vector<uint8_t> v(r, r + 60);
    EXPECT_EQ(word(v, 0), 0x1u | 0x800 | 0x2);
    EXPECT_EQ(word(v, 8), 11u);
    // Temperature sits in bytes 12 and 13 and remaining capacity in bytes 20 and 21, both
    // little-endian.
    EXPECT_EQ(r[12] | r[13] << 8, 3000);
    EXPECT_EQ(r[20] | r[21] << 8, 900);
    ORVAPI_CONTEXT& none = openWith("");
    // With no battery in the scenario, the read fails.
    EXPECT_NE(ReadBatteryInfo(none, 2, r), ORV_STS_OK);
}

}  // namespace
