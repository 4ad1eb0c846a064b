/*
 * Checks the value types the model passes around and the default answers of StorLib. Each test
 * builds values directly and compares them by equality, by accessor reads, or by the exact text of
 * dump and toXML. dumpText returns what a function writing to a FILE* prints. Building a StorLib
 * resets the global universalDebugFlag, so that test restores the global to 0 before it ends.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/ubocli/drovan/model/model_fixture.h"
#include "ubocli/drovan/model/progress.h"
#include "ubocli/drovan/model/return_structure.h"
#include "ubocli/drovan/model/stor_lib.h"

using namespace drovantest;

namespace {

TEST(ReturnStructure, ComparesAllFiftySixBytes) {
    // A default ReturnStructure equals one built with code 0. Any differing byte, including a
    // reserved field, makes two structures unequal.
    EXPECT_EQ(ReturnStructure(), ReturnStructure(0));
    EXPECT_NE(ReturnStructure(-1), ReturnStructure());
    ReturnStructure a(-5);
    // Reserved slot 2 survives the copy and takes part in comparison, so a and b differ only
    // there.
    a.setReserved(2, 9);
    ReturnStructure copy = a;
    EXPECT_EQ(copy.getReserved(2), 9);
    EXPECT_EQ(copy, a);
    ReturnStructure b(-5);
    EXPECT_NE(a, b);
    // clear returns every field to the default state.
    a.clear();
    EXPECT_EQ(a, ReturnStructure());
}

TEST(ReturnStructure, DumpWritesTwelveLines) {
    // The dump prints each value in hexadecimal, so code -4 appears as its 32-bit two's complement
    // 0xfffffffc.
    ReturnStructure r(-4);
    r.SetRetryNumber(3);
    r.setSenseKey(5);
    const std::string text = dumpText([&](FILE* f) { r.dump(f); });
    EXPECT_EQ(text,
              " -------------------------------------------------------------\n"
              "(DEBUG) Return structure details:\n"
              "   GetReturnCode()=0xfffffffc\n"
              "   GetAPIReturnCode()=0x0\n"
              "   GetIOCTLReturnCode()=0x0\n"
              "   GetRetryNumber()=Ox3\n"
              "   GetUnsignedReturnValue()=0x0\n"
              "   GetSignedReturnValue()=0x0\n"
              "   getSenseDataError()=0x0\n"
              "   getSenseKey()=0x5\n"
              "   getSenseCode()=0x0\n"
              "   getSenseCodeQualifier()=0x0\n"
              " --------------------------------------------------------------\n");
}

// Only getSystem is overridden, so every other call below runs the StorLib default.
struct MinimalLib : StorLib {
    System root;
    System* getSystem() override { return &root; }
};

TEST(StorLib, DefaultsAnswerNotProvided) {
    // Construction resets the global flag, which is why 0x30 reads back as 0 afterwards.
    universalDebugFlag = 0x30;
    MinimalLib lib;
    EXPECT_EQ(universalDebugFlag, 0);
    int32_t count = 7;
    // The default controller count answers -1 and overwrites the caller's 7 with 0.
    EXPECT_EQ(lib.getControllerCount(&count).GetReturnCode(), -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(lib.deleteLogicalDrive(Addr(0)), ReturnStructure(-1));
    EXPECT_EQ(lib.asyncRescan(Addr(0)), ReturnStructure(-1));
    // setDebugFlag writes straight into the global, so the test restores it to 0 to keep other
    // tests quiet.
    lib.setDebugFlag(0x400);
    EXPECT_EQ(universalDebugFlag, 0x400);
    universalDebugFlag = 0;
}

TEST(Progress, XmlOfRecords) {
    // A default Progress uses the logicalDrive form with priority 2 and taskID 2147483647. There
    // are two spaces after the tag name.
    EXPECT_EQ(Progress().toXML(),
              "<Progress  type =\"0\" logicalDrive =\"0\" status =\"0\" percent =\"0\" "
              "furtherInformation =\"0\" priority =\"2\" taskID =\"2147483647\" />");
    // Built from an Addr, the record writes the address fields instead, and every address part not
    // given reads 2147483647.
    Progress byAddr(3, Addr(1), 2, 40);
    EXPECT_EQ(byAddr.toXML(),
              "<Progress  type =\"3\" adapterID =\"1\" arrayID =\"2147483647\" logicalDriveID "
              "=\"2147483647\" channelID =\"2147483647\" deviceID =\"2147483647\" chunkID "
              "=\"2147483647\" status =\"2\" percent =\"40\" furtherInformation =\"0\" priority "
              "=\"2\" taskID =\"2147483647\" />");
}

TEST(Progress, FurtherInformationTakesNoPartInCopiesOrComparison) {
    Progress a(1, 4, 2, 50), b(1, 4, 2, 50);
    // Further information is left out of equality and is not carried into copies, while taskID
    // does count.
    a.setFurtherInformation(9);
    EXPECT_EQ(a, b);
    Progress c = a;
    EXPECT_EQ(c.getFurtherInformation(), 0);
    b.setTaskID(3);
    EXPECT_NE(a, b);
}

TEST(ProgressCollection, OneLineWithBothTags) {
    ProgressCollection empty;
    // An empty collection still writes both tags, with two spaces between them. Entries are joined
    // with no separator, inside single framing spaces.
    EXPECT_EQ(empty.toXML(), "<ProgressCollection>  </ProgressCollection>");
    ProgressCollection two;
    two.add(Progress(1, 0, 2, 10));
    two.add(Progress(2, 1, 2, 20));
    EXPECT_EQ(two.size(), 2);
    EXPECT_EQ(two.toXML(), "<ProgressCollection> " + Progress(1, 0, 2, 10).toXML() +
                               Progress(2, 1, 2, 20).toXML() + " </ProgressCollection>");
    ProgressCollection copy = two;
    EXPECT_EQ(copy, two);
    EXPECT_NE(copy, empty);
}

TEST(ByteBuffer, ConstructionAndAccess) {
    // A zero length or a null source gives no block at all.
    EXPECT_EQ(ByteBuffer(0).getData(), nullptr);
    EXPECT_EQ(ByteBuffer(4, nullptr).getData(), nullptr);
    const uint8_t src[] = {1, 2, 3};
    ByteBuffer b(3, src);
    // byteAt returns 0 past the end, as at index 3 of this three-byte buffer.
    EXPECT_EQ(b.byteAt(2), 3);
    EXPECT_EQ(b.byteAt(3), 0);
    EXPECT_EQ(*b.at(1), 2);
    EXPECT_EQ(ByteBuffer(), ByteBuffer(0));
    // Equality includes the length, so a two-byte prefix of the same bytes differs.
    EXPECT_NE(b, ByteBuffer(2, src));
    b.zero();
    EXPECT_EQ(b.byteAt(0), 0);
}

TEST(ByteBuffer, AssignmentCopiesAndNeverSharesABlock) {
    const uint8_t src[] = {1, 2, 3, 4};
    ByteBuffer a(4, src), b(2, src), empty;
    // Assignment allocates a separate block and copies into it, so the contents match while the
    // data pointers differ.
    b = a;
    EXPECT_EQ(b, a);
    EXPECT_NE(b.getData(), a.getData());
    a = a;  // self-assignment keeps the bytes
    EXPECT_EQ(a.byteAt(3), 4);
    b = empty;  // an empty source leaves an empty buffer, not a freed block
    EXPECT_EQ(b.getData(), nullptr);
    EXPECT_EQ(b.getLength(), 0);
    ByteBuffer c(a);
    EXPECT_EQ(c, a);
}

TEST(ByteBuffer, Resize) {
    const uint8_t src[] = {9, 8, 7, 6};
    ByteBuffer b(4, src);
    // resize with true keeps the leading bytes: shrinking to 2 keeps 9 and 8, and growing to 6
    // keeps byte 0 as 9.
    b.resize(2, true);
    EXPECT_EQ(b.getLength(), 2);
    EXPECT_EQ(b.byteAt(1), 8);
    b.resize(6, true);
    EXPECT_EQ(b.byteAt(0), 9);
    EXPECT_EQ(b.getLength(), 6);
    // Resizing to 0 leaves a null block of length 0, while resize(8, false) still returns a
    // non-null block of the new length.
    EXPECT_EQ(b.resize(0, true), nullptr);
    EXPECT_EQ(b.getLength(), 0);
    EXPECT_NE(b.resize(8, false), nullptr);
    EXPECT_EQ(b.getLength(), 8);
}

TEST(LogicalDriveSpec, DefaultsNameAndChunks) {
    LogicalDriveSpec s;
    EXPECT_EQ(s.raidLevel, kUnset);
    EXPECT_EQ(s.stripeSize, 1);
    EXPECT_EQ(s.reserved, 2);
    EXPECT_EQ(s.cacheMode, 2);
    EXPECT_EQ(s.initializeMode, 0);
    EXPECT_EQ(s.priority, 2);
    EXPECT_TRUE(s.getChunks().empty());
    EXPECT_STREQ(s.getName(), "");
    // A 40-character name is cut to 31 characters.
    s.setName("0123456789012345678901234567890123456789");
    EXPECT_STREQ(s.getName(), "0123456789012345678901234567890");
    // A chunk added by channel and device leaves its member reference unset.
    s.addChunk(0, 3, 100, 200, 0, 0);
    EXPECT_EQ(s.getChunks()[0].getNumSectors(), 200);
    EXPECT_EQ(s.getChunks()[0].getMemberReference(), kUnset);
    // reset drops the chunks and replaces the name, and a null name afterwards reads back as
    // empty.
    s.reset(1, 64, "x");
    EXPECT_TRUE(s.getChunks().empty());
    EXPECT_STREQ(s.getName(), "x");
    s.setName(nullptr);
    EXPECT_STREQ(s.getName(), "");
}

TEST(ChunkSpec, MemberReferenceAndChannelDeviceExcludeEachOther) {
    ChunkSpec c;
    EXPECT_EQ(c.getChannelID(), kUnset);
    // Setting a member reference clears channel and device to kUnset, and setting channel and
    // device clears the member reference, so a chunk holds only one form of address.
    c.setChannelDevice(0, 3);
    c.setMemberReference(5);
    EXPECT_EQ(c.getChannelID(), kUnset);
    EXPECT_EQ(c.getDeviceID(), kUnset);
    c.setChannelDevice(1, 2);
    EXPECT_EQ(c.getMemberReference(), kUnset);
    EXPECT_EQ(c.getDeviceID(), 2);
}

}  // namespace
