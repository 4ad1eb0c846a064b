/*
 * Exercises the model's node classes through the shared Tree fixture and through nodes built
 * locally, checking each accessor against literal values. The XML and seven-bit tests go through
 * writeXml, which gives a node to an XMLWriter and returns the text it produced. The SAFTE tests
 * fill a SafteConfig first, because SafteStatus::fill reads the group counts from it to know how
 * many bytes each group takes. The trace test sets the global universalDebugFlag and puts it back
 * to 0 before checking, so later tests run untraced.
 */
#include <gtest/gtest.h>

#include "tests/ubocli/drovan/model/model_fixture.h"

using namespace drovantest;

namespace {

TEST(NodeClasses, ClassAndElementNames) {
    Tree t;
    // The CD-ROM and tape nodes are built here because the cases below need them alongside the
    // fixture's nodes.
    CDROMDrive cd(t.adapter, t.scsi, 4, "V", "M", "S", "F", "R");
    TapeDrive tape(t.adapter, t.scsi, 5, "V", "M", "S", "F", "R");
    // Each case pairs a node with its class name and its XML element name. QuonHardDrive and
    // BasicLogicalDrive report their own class but the element of their base kind, and both
    // channel classes share the element Channel.
    struct Case {
        RaidObject* node;
        const char* className;
        const char* element;
    } cases[] = {
        {t.root, "System", "System"},
        {t.adapter, "Adapter", "Controller"},
        {t.scsi, "SCSIChannel", "Channel"},
        {t.sata, "SATAChannel", "Channel"},
        {t.ld0, "BasicLogicalDrive", "LogicalDrive"},
        {t.d03, "QuonHardDrive", "HardDrive"},
        {t.enclosure, "Enclosure", "Enclosure"},
        {&cd, "CDROMDrive", "CDROMDrive"},
        {&tape, "TapeDrive", "TapeDrive"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.node->getClassName(), c.className);
        EXPECT_STREQ(c.node->getElementName(), c.element);
    }
    // Device type comes from the class, not from the numeric argument: the CD-ROM built with 4
    // reports type 5 and state 3, and the tape reports type 1.
    EXPECT_EQ(cd.getDeviceType(), 5);
    EXPECT_EQ(cd.getState(), 3);
    EXPECT_EQ(tape.getDeviceType(), 1);
}

TEST(NodeClasses, IsAAnswersForTheClassAndEveryAncestor) {
    Tree t;
    // isA matches the exact class name and every ancestor up through HardDrive, PhysicalDevice and
    // RaidObject. Matching is case-sensitive, so lower-case harddrive fails, as do the empty
    // string and unrelated names.
    for (const char* name : {"QuonHardDrive", "HardDrive", "PhysicalDevice", "RaidObject"})
        EXPECT_TRUE(t.d03->isA(name)) << name;
    for (const char* name : {"Enclosure", "harddrive", "", "Channel"})
        EXPECT_FALSE(t.d03->isA(name)) << name;
    EXPECT_TRUE(t.ld0->isA("LogicalDrive"));
    // SATAChannel answers for Channel but not for its sibling SCSIChannel.
    EXPECT_TRUE(t.sata->isA("Channel"));
    EXPECT_FALSE(t.sata->isA("SCSIChannel"));
}

TEST(NodeClasses, BaseOperationsAreNotProvided) {
    Tree t;
    Progress p;
    // The base-class versions of these operations answer with return code -1, and the fixture's
    // nodes inherit them unchanged.
    EXPECT_EQ(t.adapter->getProgress(&p).GetReturnCode(), -1);
    EXPECT_EQ(t.adapter->rescan(true).GetReturnCode(), -1);
    EXPECT_EQ(t.ld0->remove().GetReturnCode(), -1);
    EXPECT_EQ(t.enclosure->setState(1).GetReturnCode(), -1);
    // A default-constructed HardDrive reports write-cache enable 4 and refuses setWriteCache with
    // -1.
    HardDrive plain;
    EXPECT_EQ(plain.setWriteCache(1).GetReturnCode(), -1);
    EXPECT_EQ(plain.getWriteCacheEnable(), 4);
    EXPECT_EQ(t.sata->getChannelType(), 0);
}

TEST(NodeClasses, AdapterLimitsBySelector) {
    // The seven trailing constructor arguments, 11 to 17, become the limits for selectors 1 to 7,
    // so selector s answers 10 + s; selector 3, for example, gives 13.
    Adapter a(0, 0, 0, nullptr, nullptr, nullptr, 0, false, 11, 12, 13, 14, 15, 16, 17);
    for (int s = 1; s <= 7; ++s) EXPECT_EQ(a.getLimit(s), 10 + s);
    // Selectors outside 1 to 7 read 0, and setLimit ignores them: after setLimit(8, 99), selector
    // 8 still reads 0, while setLimit(5, 99) takes effect.
    EXPECT_EQ(a.getLimit(8), 0);
    EXPECT_EQ(a.getLimit(0), 0);
    a.setLimit(8, 99);
    a.setLimit(5, 99);
    EXPECT_EQ(a.getLimit(5), 99);
    EXPECT_EQ(a.getLimit(8), 0);
    // A null BIOS version passed to the constructor reads back as an empty string.
    EXPECT_STREQ(a.getBiosVersion(), "");
    // A 40-character driver version is cut to 31 characters.
    a.setDriverVersion("0123456789012345678901234567890123456789");
    EXPECT_EQ(std::strlen(a.getDriverVersion()), 31u);
}

TEST(NodeClasses, DeviceTextsAreSevenBitAfterTheirXmlIsWritten) {
    Tree t;
    // High-bit texts are stored unchanged until the device's XML is written. Writing clears the
    // top bit of each byte in place, so 0xC1 0xC2 becomes AB and 0xB1 becomes 1.
    t.d01->setVendor("\xC1\xC2");
    t.d01->setFruNumber("\xB1");
    writeXml([&](XMLWriter& w) { w.element(t.d01); });
    EXPECT_STREQ(t.d01->getVendor(), "AB");
    EXPECT_STREQ(t.d01->getFruNumber(), "1");
}

TEST(NodeClasses, PhysicalDevicesOfALogicalDriveFollowItsChunks) {
    Tree t;
    std::vector<RaidObject*> devices;
    // The result keeps the order of ld0's chunks, so d10 comes before d03.
    t.ld0->addChild(new Chunk(0, 9, 0, 1, 0, 0));  // no such drive: adds nothing
    t.ld0->getPhysicalDevices(devices);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0], t.d10);
    EXPECT_EQ(devices[1], t.d03);
}

TEST(NodeClasses, ConstructionTracesRunRootFirst) {
    // With both trace flags set, constructors and destructors print to stderr, which is captured
    // for the two scopes below.
    universalDebugFlag = kTraceConstruct | kTraceDestruct;
    testing::internal::CaptureStderr();
    { SATAChannel sata; }
    {
        // Constructors trace from RaidObject downward and destructors from the most derived class
        // upward, following C++ construction order. Each object dies at its closing brace, so its
        // lines fall inside the capture.
        HardDrive d(nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, false, 4, false,
                    false, false, nullptr, false);
    }
    // The flag is cleared before the capture is read, so no later test prints traces.
    universalDebugFlag = 0;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Constructing RaidObject\nConstructing Channel\n"
              "Destructing SATAChannel\nDestructing Channel\nDestructing RaidObject\n"
              "Constructing RaidObject\nConstructing Physical Device\nConstructing HardDrive\n"
              "Destructing HardDrive\nDestructing PhysicalDevice\nDestructing RaidObject\n");
}

TEST(Safte, ConfigurationFromItsBuffer) {
    // Counts sit at bytes 0, 2 and 4 of the 64-byte configuration, giving 2 fans, 4 slots and 3
    // sensors. Byte 63 is kept raw as byte63.
    uint8_t buf[64] = {2, 1, 4, 1, 3, 1, 0x80};
    buf[63] = 0x2A;
    SafteConfig c;
    c.fill(buf);
    EXPECT_EQ(c.fanCount, 2);
    EXPECT_EQ(c.slotCount, 4);
    EXPECT_EQ(c.tempSensorCount, 3);
    EXPECT_TRUE(c.celsius);
    EXPECT_EQ(c.byte63, 0x2A);
    // The status length is the sum of the fan, power-supply, slot and sensor counts plus five
    // fixed bytes: 2 + 1 + 4 + 3 + 5 = 15.
    EXPECT_EQ(c.getStatusLength(), 2 + 1 + 4 + 3 + 5);
    // The copy carries the flags as well as the counts.
    SafteConfig copy(c);
    EXPECT_EQ(copy.speakerPresent, 1);
    EXPECT_TRUE(copy.celsius);
}

TEST(Safte, StatusFilledForTheConfiguredCounts) {
    uint8_t cfg[64] = {2, 1, 4, 1, 3, 1, 0};
    SafteConfig c;
    c.fill(cfg);
    // fans, PS, slots, door, speaker, temps, flags1, flags2, further
    const uint8_t st[] = {0, 1, 2, 10, 11, 12, 255, 0x81, 1, 70, 71, 72, 0x40, 0x41, 9};
    SafteStatus s;
    // fill walks the 15 bytes in configured order: 2 fan bytes, 1 power-supply byte, 4 slot bytes
    // and so on. Each group's length therefore comes from c, not from the buffer.
    s.fill(st, sizeof st, c);
    // Each attribute name is the group name followed by its index, and values print as unsigned
    // decimals; the door byte 0x81, for example, prints as 129.
    EXPECT_EQ(writeXml([&](XMLWriter& w) { s.writeAttributes(w); }),
              " fan0 =\"0\" fan1 =\"1\" powerSupply0 =\"2\" slot0 =\"10\" slot1 =\"11\" slot2 "
              "=\"12\" slot3 =\"255\" doorLock =\"129\" speaker =\"1\" tempSensor0 =\"70\" "
              "tempSensor1 =\"71\" tempSensor2 =\"72\" tempFlags1 =\"64\" tempFlags2 =\"65\"");
    // findSlot returns the index of the slot holding that device ID (12 is in slot 2) and kUnset
    // when no slot does. getSlotDeviceID answers kUnset outside indices 0 to 63.
    EXPECT_EQ(s.findSlot(12), 2);
    EXPECT_EQ(s.findSlot(13), kUnset);
    EXPECT_EQ(s.getSlotDeviceID(1), 11);
    EXPECT_EQ(s.getSlotDeviceID(64), kUnset);
    EXPECT_EQ(s.getSlotDeviceID(-1), kUnset);
    SafteStatus copy(s);
    EXPECT_EQ(copy.furtherStatus, 0);
    EXPECT_EQ(copy.temperature[2], 72);
}

TEST(Safte, StatusNeverFilledWritesEveryEntry) {
    SafteStatus s;
    // A status that was never filled writes every entry of each array: 32 fans, 32 power supplies,
    // 64 slots and 32 sensors, with fan31 at 128 and slot63 at 255.
    const std::string xml = writeXml([&](XMLWriter& w) { s.writeAttributes(w); });
    // count tallies every occurrence of needle, restarting the search one character past each hit.
    auto count = [&](const std::string& needle) {
        size_t n = 0;
        for (size_t p = xml.find(needle); p != std::string::npos; p = xml.find(needle, p + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(" fan"), 32u);
    EXPECT_EQ(count(" powerSupply"), 32u);
    EXPECT_EQ(count(" slot"), 64u);
    EXPECT_EQ(count(" tempSensor"), 32u);
    EXPECT_NE(xml.find(" fan31 =\"128\""), std::string::npos);
    EXPECT_NE(xml.find(" slot63 =\"255\""), std::string::npos);
    EXPECT_EQ(xml.find(" fan32 "), std::string::npos);
}

TEST(Safte, CountsAboveTheFieldsAreConsumedButNotStored) {
    // Forty fans exceed the 32 stored fan entries, and the status length is 40 + 0 + 1 + 0 + 5 =
    // 46. fill must still step over all 40 fan bytes so that the slot byte at offset 40 lands in
    // slot 0.
    uint8_t cfg[64] = {40, 0, 1, 0, 0, 0};
    SafteConfig c;
    c.fill(cfg);
    std::vector<uint8_t> st(static_cast<size_t>(c.getStatusLength()), 0);
    st[40] = 7;  // the one slot, after 40 fan bytes
    SafteStatus s;
    s.fill(st.data(), static_cast<int>(st.size()), c);
    EXPECT_EQ(s.getSlotDeviceID(0), 7);
    // Only the 32 fans the record holds are written.
    const std::string xml = writeXml([&](XMLWriter& w) { s.writeAttributes(w); });
    EXPECT_EQ(xml.find(" fan32 "), std::string::npos);
    EXPECT_NE(xml.find(" fan31 "), std::string::npos);
}

}  // namespace
