/*
 * Drives XMLWriter through writeXml, which hands a writer to a callback and returns the text
 * produced. The tests check exact output for each attribute helper, for escaping, for nested trees
 * and for single elements. Every attribute shares one shape: a leading space, the name, a space,
 * an equals sign and the quoted value. One test builds the writer over a caller-owned char pointer
 * to show that the pointer holds the full text after each write.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/ubocli/drovan/model/model_fixture.h"

using namespace drovantest;

namespace {

TEST(XmlWriter, AttributeFormatsAndEscaping) {
    bool two;
    const unsigned char byteTwo = 2;
    std::memcpy(&two, &byteTwo, 1);
    struct Case {
        const char* expected;
        // Each case is a lambda without captures, so it converts to this plain function pointer.
        void (*write)(XMLWriter&);
    } cases[] = {
        {" a =\"-1\"", [](XMLWriter& w) { w.attrUInt("a", 4294967295u); }},
        {" a =\"-2147483648\"", [](XMLWriter& w) { w.attrUInt("a", 0x80000000u); }},
        {" a =\"-5\"", [](XMLWriter& w) { w.attrShort("a", -5); }},
        {" a =\"65535\"", [](XMLWriter& w) { w.attrUShort("a", 65535); }},
        {" a =\"-1\"", [](XMLWriter& w) { w.attrULong("a", 0xFFFFFFFFul); }},
        {" a =\"1.500000\"", [](XMLWriter& w) { w.attrFloat("a", 1.5f); }},
        {" a =\"true\"", [](XMLWriter& w) { w.attrBool("a", true); }},
        {" a =\"false\"", [](XMLWriter& w) { w.attrBool("a", false); }},
        {" a =\"&lt;&amp;&quot;&apos;&gt;x\"", [](XMLWriter& w) { w.attrText("a", "<&\"'>x"); }},
        {" a =\"&lt;\"", [](XMLWriter& w) { w.attrChar("a", '<'); }},
        {" a =\"\xE9\"", [](XMLWriter& w) { w.attrText("a", "\xE9"); }},
        {"<Progress ", [](XMLWriter& w) { w.text("<Progress "); }},
    };
    for (const Case& c : cases) EXPECT_EQ(writeXml(c.write), c.expected);
    // A flag byte holding 2 is not "true".
    EXPECT_EQ(writeXml([&](XMLWriter& w) { w.attrBool("a", two); }), " a =\"false\"");
}

TEST(XmlWriter, EscapedTextLongerThanAnyLineBuffer) {
    // 31 ampersands expand to 155 characters.
    const std::string amps(31, '&');
    // The expected text holds all 31 entities in full, so a cut anywhere inside the value fails
    // the comparison.
    std::string expected = " model =\"";
    for (int i = 0; i < 31; ++i) expected += "&amp;";
    expected += "\"";
    EXPECT_EQ(writeXml([&](XMLWriter& w) { w.attrText("model", amps.c_str()); }), expected);
}

TEST(XmlWriter, StartsFromEmptyTextAndKeepsTheCallersPointerCurrent) {
    char* block = new char[6];
    std::strcpy(block, "stale");
    {
        // Building the writer empties the caller's text at once, and after each write block points
        // at all the text so far.
        XMLWriter w(&block);
        EXPECT_STREQ(block, "");
        w.text("<A");
        EXPECT_STREQ(block, "<A");
        w.attrInt("n", 7);
        EXPECT_STREQ(block, "<A n =\"7\"");
    }
    // block is freed through the caller's pointer once the writer has gone out of scope.
    delete[] block;
}

TEST(XmlWriter, SevenBitTextIsClearedInTheCallersBuffer) {
    // attrText7 clears the top bit of each byte in the caller's own buffer before writing it, so
    // 0xC1 becomes A and 0xE2 becomes b.
    char text[] = "\xC1\xE2z";
    EXPECT_EQ(writeXml([&](XMLWriter& w) { w.attrText7("v", text); }), " v =\"Abz\"");
    EXPECT_STREQ(text, "Abz");
}

TEST(XmlWriter, TreeLeafAndNestedElements) {
    System root;
    // The first argument becomes controllerType 512, the three strings become the BIOS, firmware
    // and driver versions, and the last seven become the max limits in order.
    auto* adapter = new Adapter(512, 0, 1, "B", "F", "D", 3, true, 1, 2, 3, 4, 5, 6, 7);
    // Passing kUnset as the transfer speed prints as 2147483647.
    auto* channel = new SATAChannel(adapter, 1, kUnset, 4);
    root.addChild(adapter);
    adapter->addChild(channel);
    adapter->addChild(new Config(9));
    // treeRef writes a node that has children as an open tag, its children and a closing tag, and
    // a childless node as self-closing. Each tag ends with a newline, unlike element output.
    EXPECT_EQ(writeXml([&](XMLWriter& w) { w.treeRef(root); }),
              "<System>\n"
              "<Controller controllerID =\"0\" controllerType =\"512\" controllerStatus =\"1\" "
              "biosVersion =\"B\" firmwareVersion =\"F\" driverVersion =\"D\" physicalSlot "
              "=\"3\" unattended =\"true\" maxLogicalDrives =\"1\" maxArrays =\"2\" "
              "maxSpannedArrays =\"3\" maxChannels =\"4\" maxID =\"5\" maxDevicesPerArray "
              "=\"6\" maxControllers =\"7\">\n"
              "<Channel channelID =\"1\" type =\"sata\" transferSpeed =\"2147483647\" ports "
              "=\"4\"/>\n"
              "<Config configID =\"9\"/>\n"
              "</Controller>\n"
              "</System>\n");
    EXPECT_EQ(writeXml([&](XMLWriter& w) { w.element(channel); }),
              "<Channel channelID =\"1\" type =\"sata\" transferSpeed =\"2147483647\" ports "
              "=\"4\"/>");
    // deleteChildren frees the nodes created with new above.
    root.deleteChildren();
}

TEST(XmlWriter, AttributesOfTheDeviceAndDriveClasses) {
    Tree t;
    // QuonHardDrive writes under the HardDrive element. Unset speeds print as 2147483647, and
    // write-cache enable is 4.
    EXPECT_EQ(writeXml([&](XMLWriter& w) { w.element(t.d03); }),
              "<HardDrive deviceID =\"3\" deviceType =\"0\" vendor =\"VEND\" model =\"MODEL\" "
              "serialNumber =\"SER\" firmwareLevel =\"FW\" fruNumber =\"FRU\" state =\"1\" "
              "maxSpeed =\"2147483647\" negotiatedSpeed =\"2147483647\" size =\"1000\" "
              "pfaError =\"false\" pfaSupported =\"true\" writeCacheEnable =\"4\" "
              "writeCacheEnableSupported =\"true\" selfTestSupported =\"false\" OSPartition "
              "=\"false\"/>");
    // The stripe size set here appears as the last LogicalDrive attribute.
    t.ld1->setStripeSize(64);
    EXPECT_EQ(writeXml([&](XMLWriter& w) { w.element(t.ld1); }),
              "<LogicalDrive logicalDriveID =\"1\" state =\"2\" raidLevel =\"0\" dataSpace "
              "=\"2000\" paritySpace =\"0\" blockedAccess =\"false\" writeCacheMode =\"2\" "
              "lastDriveInArray =\"false\" OSPartition =\"false\" stripeSize =\"64\"/>");
    EXPECT_EQ(writeXml([&](XMLWriter& w) { w.element(t.ld0->getChild(0)); }),
              "<Chunk channelID =\"1\" deviceID =\"0\" startSector =\"0\" numSectors =\"500\" "
              "reserved =\"0\" group =\"0\"/>");
    EXPECT_EQ(writeXml([&](XMLWriter& w) { w.element(t.scsi); }),
              "<Channel channelID =\"0\" type =\"scsi\" initiatorID =\"7\" transferSpeed "
              "=\"5\"/>");
    EXPECT_EQ(writeXml([&](XMLWriter& w) { w.element(t.array); }),
              "<Array arrayID =\"7\" size =\"100\" freeSpace =\"0\" nestedLevel =\"0\" "
              "stripeSize =\"0\"/>");
    // Only the opening and closing parts of the Enclosure element are compared.
    const std::string enclosure = writeXml([&](XMLWriter& w) { w.element(t.enclosure); });
    EXPECT_EQ(enclosure.substr(0, 40), "<Enclosure deviceID =\"6\" deviceType =\"3\"");
    EXPECT_NE(enclosure.find("negotiatedSpeed =\"2147483647\" safteDataValid =\"false\"/>"),
              std::string::npos);
}

}  // namespace
