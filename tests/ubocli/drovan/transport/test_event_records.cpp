/*
 * Tests the event-record helpers by building raw entries byte by byte and checking the XML, the
 * description text, list extraction and validity read from them. entryOf expands a compact Event
 * into a full entry, using the wire helpers and the offset constants, so each case states only the
 * fields it cares about. The descriptions join names chosen from the qualifier, the SCSI status,
 * the sense key and the additional sense code.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ubocli/drovan/transport/event_records.h"
#include "ubocli/drovan/transport/wire.h"

using namespace ubo::drovan;

namespace {

// status, qualifier, key and code land at their record offsets, and lba and sequence default to 0.
struct Event {
    std::vector<uint8_t> path;
    uint8_t status, qualifier, key, code;
    uint32_t lba = 0;
    uint32_t sequence = 0;
};

std::vector<uint8_t> entryOf(const Event& e) {
    std::vector<uint8_t> entry(kEventEntrySize, 0);
    uint8_t* r = entry.data() + kEntRecord;
    // A first word of 1 marks the entry as filled; entries taken from beyond a list's count carry
    // 0 there.
    wire::put32(entry.data(), 1);
    wire::put32(entry.data() + kEntSequence, e.sequence);
    // The 16-bit path count comes first, and the path bytes follow from offset 4.
    wire::put16(r, static_cast<uint16_t>(e.path.size()));
    std::memcpy(r + 4, e.path.data(), e.path.size());
    r[kEvStatus] = e.status;
    r[kEvQualifier] = e.qualifier;
    r[kEvSense + 2] = e.key;
    // The LBA is stored big-endian in sense bytes 3 to 6.
    wire::putBe32(r + kEvSense + 3, e.lba);
    r[kEvSense + 12] = e.code;
    // Sense bytes 15 to 31 hold their own index, so the SenseData dump in the descriptions reads
    // 0F through 1F.
    for (int i = 15; i <= 31; ++i) r[kEvSense + i] = static_cast<uint8_t>(i);
    return entry;
}

TEST(EventRecords, XmlOfAControllerGeneratedEvent) {
    std::string out;
    // Path 00 01 0A prints each byte in hex without leading zeros, giving 01a, and code 20 appears
    // in hex as 14.
    appendEventXml(out, entryOf({{0x00, 0x01, 0x0A}, 0x80, 7, 6, 20}).data());
    EXPECT_EQ(out,
              "<Event Sequence=\"0\" Qual=\"7\" LDPath=\"01a\" Status=\"80\" SenseKey=\"6\" "
              "AdditionalSenseCode=\"14\" "
              "Description=\"SetInformationEvent,ScsiStatGenerated,ArrayEvent,VerifyCompleted\">"
              "</Event>");
}

TEST(EventRecords, DescriptionTexts) {
    const std::string dump = " SenseData( 0F 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F )";
    struct Case {
        Event e;
        std::string expected;
    } cases[] = {
        {{{1}, 0x80, 7, 6, 22, 0x0000A000},
         "SetInformationEvent,ScsiStatGenerated,ArrayEvent,VerifyFailedAt LBA 0x0000A000"},
        {{{1}, 0x80, 7, 1, 40}, "SetInformationEvent,ScsiStatGenerated,MgtUpdate,RescanCompleted"},
        {{{1}, 2, 2, 3, 0x11},
         "SetNonFatalDiskFail,ScsiCheckCondition,SenseKey(0x03),ASC(0x11)" + dump},
        {{{1}, 0x80, 7, 0, 20},
         "SetInformationEvent,ScsiStatGenerated,UnknownSenseKey(0x00),VerifyCompleted"},
        {{{1}, 0x80, 7, 11, 42},
         "SetInformationEvent,ScsiStatGenerated,UnknownSenseKey(0x0b),UnknownCode(0x2a)"},
        {{{1}, 0x80, 0, 3, 93}, "SetRecoveredError,ScsiStatGenerated,DeviceEvent,PFAEvent" + dump},
        {{{1}, 0x40, 11, 6, 1}, "UnknownEvent(0x0b),UnknownStatus(0x40),SenseKey(0x06),ASC(0x01)"},
        {{{1}, 0x80, 10, 10, 137},
         "SetUserFailedDisk,ScsiStatGenerated,CacheMgtUpdate,HotSwapRecreateStarted"},
        {{{1}, 0x80, 4, 6, 129, 0xDEADBEEF},
         "SetFatalBlockFailure,ScsiStatGenerated,ArrayEvent,BadBlockFailed LBA 0xDEADBEEF"},
    };
    // With status 0x80 the sense key and code are named, while with status 2 or 0x40 they print
    // raw. Codes 22 and 129 append the LBA as eight upper-case hex digits.
    for (const Case& c : cases) EXPECT_EQ(eventDescription(entryOf(c.e).data()), c.expected);
}

TEST(EventRecords, EntriesFromTheListAndValidity) {
    std::vector<uint8_t> list(kEventListSize, 0);
    wire::put16(list.data(), 2);
    // Record i starts at kEventListFirst plus i record sizes, so this is record 1 of the two
    // counted.
    uint8_t* rec1 = list.data() + kEventListFirst + kEventRecordSize;
    wire::put16(rec1, 3);
    rec1[kEvStatus] = 0x80;
    uint8_t entry[kEventEntrySize];
    // Index 1 lies inside the count, so the entry is marked filled, with sequence 0, size 104 and
    // a byte copy of the record.
    eventEntryFromList(list.data(), 1, entry);
    EXPECT_EQ(wire::le32(entry), 1u);
    EXPECT_EQ(wire::le32(entry + kEntSequence), 0u);
    EXPECT_EQ(wire::le32(entry + kEntSize), 104u);
    EXPECT_EQ(std::memcmp(entry + kEntRecord, rec1, kEventRecordSize), 0);
    // Index 2 equals the count, giving an entry whose flag and size are both 0.
    eventEntryFromList(list.data(), 2, entry);
    EXPECT_EQ(wire::le32(entry), 0u);
    EXPECT_EQ(wire::le32(entry + kEntSize), 0u);
    // The record is valid with status 0x80 and path count 3. Status 0x81, or a path count of 49
    // (beyond the 48 path bytes), makes it invalid.
    EXPECT_TRUE(eventRecordValid(rec1));
    rec1[kEvStatus] = 0x81;
    EXPECT_FALSE(eventRecordValid(rec1));
    rec1[kEvStatus] = 0x80;
    wire::put16(rec1, 49);
    EXPECT_FALSE(eventRecordValid(rec1));
    // A count beyond the 16 records of the area reads as 16.
    wire::put16(list.data(), 500);
    EXPECT_EQ(eventListCount(list.data()), 16);
    eventEntryFromList(list.data(), 16, entry);
    EXPECT_EQ(wire::le32(entry), 0u);
}

}  // namespace
