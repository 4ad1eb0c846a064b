/*
 * Tests Addr, which holds five address fields plus a chunk id, and tests lookup and editing on
 * RaidObject trees built by the Tree fixture. Addr's type depends on which fields are set, and
 * getObject follows that type. An adapter address stops at the adapter, a channel or device
 * address is searched below the node asked, and a logical address matches the logical drive id
 * from the root. The XML and dump forms are compared with exact text. Destruction order is read
 * from a debug trace written to standard error.
 */
#include <gtest/gtest.h>

#include "tests/ubocli/drovan/model/model_fixture.h"
#include "ubocli/drovan/model/filter_collection.h"

using namespace drovantest;

namespace {

// U marks a field unset. Its value, 2147483647, appears in the XML and dump text below.
constexpr int32_t U = kUnset;

// A device address needs an adapter and a channel and no logical drive. An array id with a logical
// drive id is still LOGICAL. A device address with a logical drive id, with no adapter or with no
// channel is INVALID.
TEST(Addr, TypeFollowsTheFieldsThatAreSet) {
    struct Case {
        Addr a;
        Addr::Type type;
    } cases[] = {
        {Addr(), Addr::INVALID},
        {Addr(2), Addr::ADAPTER},
        {Addr(2, 7, U, U, U), Addr::ARRAY},
        {Addr(2, U, 0, U, U), Addr::LOGICAL},
        {Addr(2, 7, 0, U, U), Addr::LOGICAL},
        {Addr(2, U, U, 0, 3), Addr::DEVICE},
        {Addr(2, U, U, 0, U), Addr::CHANNEL},
        {Addr(2, U, 0, 0, 3), Addr::INVALID},
        {Addr(U, U, U, 0, 3), Addr::INVALID},
        {Addr(2, U, U, U, 3), Addr::INVALID},
    };
    for (const Case& c : cases) EXPECT_EQ(c.a.getType(), c.type) << c.a.getChannelID();
    // A chunk id does not change an address's type.
    Addr withChunk(2);
    withChunk.setChunkID(5);
    EXPECT_EQ(withChunk.getType(), Addr::ADAPTER);
}

TEST(Addr, XmlOfTheDefaultAddressShowsEveryFieldUnset) {
    const Addr a;
    EXPECT_EQ(writeXml([&](XMLWriter& w) { w.addrRef(a); }),
              "<Addr adapterID =\"2147483647\" arrayID =\"2147483647\" logicalDriveID "
              "=\"2147483647\" channelID =\"2147483647\" deviceID =\"2147483647\" chunkID "
              "=\"2147483647\"/>");
}

TEST(Addr, DumpWritesTypeAndFiveFieldsBetweenRules) {
    const std::string rule = "-------------------------------------------------\n";
    // Each name is padded to a fixed width before the equals sign, and the chunk id is not dumped.
    EXPECT_EQ(dumpText([](FILE* f) { Addr(2, U, U, 0, 3).dump(f); }),
              rule +
                  "Type                =DEVICE\ngetAdapterID()      =2\n"
                  "getArrayID()        =2147483647\ngetLogicalDriveID() =2147483647\n"
                  "getChannelID()      =0\ngetDeviceID()       =3\n" +
                  rule);
    EXPECT_NE(
        dumpText([](FILE* f) { Addr(2, 7, U, U, U).dump(f); }).find("Type                =???\n"),
        std::string::npos);
}

TEST(Addr, EqualityAndCollections) {
    // Equality includes the chunk id, and a and b differ only in that field.
    Addr a(1), b(1);
    b.setChunkID(0);
    EXPECT_NE(a, b);
    AddrCollection c1, c2;
    c1.add(a);
    c2.add(a);
    EXPECT_EQ(c1, c2);
    c2.add(b);
    EXPECT_NE(c1, c2);
    EXPECT_EQ(c2.elementAt(1), b);
}

TEST(RaidObjectLookup, FindsEachKindOfNode) {
    Tree t;
    Addr adapterWithChunk(2);
    adapterWithChunk.setChunkID(9);
    struct Case {
        Addr a;
        RaidObject* expected;
    } cases[] = {
        {Addr(2), t.adapter},
        {adapterWithChunk, t.adapter},
        {Addr(3), nullptr},
        {Addr(2, U, U, 1, U), t.sata},
        {Addr(2, U, U, 0, 1), t.d01},
        {Addr(2, U, U, 1, 0), t.d10},
        {Addr(2, U, U, 0, 6), t.enclosure},
        {Addr(2, U, U, 0, 9), nullptr},
        // The logical lookup ignores the array: drive 0 has none.
        {Addr(2, 5, 0, U, U), t.ld0},
        {Addr(2, U, 1, U, U), t.ld1},
        {Addr(2, U, 0, 0, 3), nullptr},
        {Addr(U, U, U, 0, 3), nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(t.root->getObject(c.a), c.expected);
    // A logical lookup from any node searches from the root.
    EXPECT_EQ(t.d10->getObject(Addr(2, U, 1, U, U)), t.ld1);
    EXPECT_EQ(t.d10->getObject(2, U, U, 0, 3), nullptr);  // not below the SATA drive
    // Channel 0 finds drive 0:3 among its own children.
    EXPECT_EQ(t.scsi->getObject(2, U, U, 0, 3), t.d03);
}

TEST(RaidObjectTree, ChildrenParentsAndAncestors) {
    Tree t;
    auto* first = new Config(1);
    auto* extra = new Config(2);
    // insertChild puts the node at the given index. 40 is past the end of one child, and the node
    // ends up last.
    t.sata->insertChild(first, 0);
    t.sata->insertChild(extra, 40);
    EXPECT_EQ(t.sata->getChildCount(), 3);
    EXPECT_EQ(t.sata->getChild(0), first);
    EXPECT_EQ(t.sata->getChild(1), t.d10);
    EXPECT_EQ(t.sata->getChild(2), extra);
    EXPECT_EQ(extra->getParent(), t.sata);
    EXPECT_EQ(extra->getRoot(), t.root);
    EXPECT_TRUE(t.root->isAncestorOf(extra));
    // isAncestorOf is strict: a node is not its own ancestor, and the answer is false for null and
    // for a node in another branch.
    EXPECT_FALSE(extra->isAncestorOf(extra));
    EXPECT_FALSE(t.root->isAncestorOf(nullptr));
    EXPECT_FALSE(t.scsi->isAncestorOf(extra));
    RaidObject lone, child;
    lone.insertChild(&child, 0);
    EXPECT_EQ(lone.getChildCount(), 1);
    EXPECT_EQ(child.getParent(), &lone);
    // A node with no parent is its own root.
    EXPECT_EQ(lone.getRoot(), &lone);
}

TEST(RaidObjectTree, DeleteChildrenFreesBottomUpAndKeepsTheNode) {
    System root;
    auto* adapter = new Adapter(0, 0, 0, nullptr, nullptr, nullptr, 0, false, 0, 0, 0, 0, 0, 0, 0);
    auto* channel = new SCSIChannel(adapter, 0, 0, 0);
    root.addChild(adapter);
    adapter->addChild(channel);
    // kTraceDestruct makes each destructor write a line to standard error. The adapter's channel
    // is destroyed before the adapter, and each object's lines run from its most derived class
    // down to RaidObject.
    universalDebugFlag = kTraceDestruct;
    testing::internal::CaptureStderr();
    root.deleteChildren();
    const std::string trace = testing::internal::GetCapturedStderr();
    universalDebugFlag = 0;
    EXPECT_EQ(trace,
              "Destructing SCSIChannel\nDestructing Channel\nDestructing RaidObject\n"
              "Destructing Adapter\nDestructing RaidObject\n");
    // deleteChildren frees only the children. root stays usable and can take a new child.
    EXPECT_EQ(root.getChildCount(), 0);
    root.addChild(new Config(1));
    EXPECT_EQ(root.getChildCount(), 1);
    root.deleteChildren();
}

}  // namespace
