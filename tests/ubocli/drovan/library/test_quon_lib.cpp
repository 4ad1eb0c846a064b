/*
 * Tests the library's top-level calls against one adapter with two SATA disks, a SCSI tape and a
 * RAID1 mirror of the disks that has a verify task half done. Each fixture test loads the
 * scenario, calls rebuild() to build the object tree, then calls the library and checks the return
 * code and the commands recorded by sent(). An address that names no node, or a node of the wrong
 * kind, gets -2. Where the tests check for it, such a call leaves its out-parameter untouched and
 * sends no command.
 */
#include "tests/ubocli/drovan/library/library_fixture.h"
#include "ubocli/drovan/transport/scsi_request.h"

namespace drovanlib {
namespace {

// Channel 0 holds SATA disks 0 and 1, and only disk 0 has a vendor string. Channel 1 holds a SCSI
// tape with id 4.
const char* kChannels =
    R"([{"type": "sata", "devices": [{"id": 0, "capacity": 1000, "vendor": "ACME"},
    {"id": 1, "capacity": 1000}]}, {"type": "scsi", "devices": [{"id": 4, "type": "tape"}]}])";
// The verify task stands at 500 of 1000, which TasksOfALogicalDrive expects to see reported as
// percent 50.
const char* kMirror =
    R"([{"raid": "raid1", "members": [{"channel": 0, "id": 0}, {"channel": 0, "id": 1}],
         "task": {"kind": "verify", "total": 1000, "done": 500}}])";

// Names match exactly, so a change of case, an empty string or a trailing space each make a name
// unsupported. scsiPassthrough is unsupported by name even though lib_ has a method of that name,
// used further down.
TEST(QuonLibNames, IsSupported) {
    QuonLib lib;
    for (const char* yes :
         {"getSystem", "createLogicalDrive", "synchronizeLogicalDrive", "getEvents", "asyncRescan"})
        EXPECT_TRUE(lib.isSupported(yes)) << yes;
    for (const char* no : {"GetSystem", "", "abortTask", "scsiPassthrough", "getSystem "})
        EXPECT_FALSE(lib.isSupported(no)) << no;
}

TEST_F(LibraryTest, EveryRebuildMakesANewTree) {
    load(adapterScenario(kChannels, kMirror));
    EXPECT_EQ(lib_->getSystem()->getChildCount(),
              0);  // nothing is discovered before the first read
    // A freed tree's address may come back for the next one, so the trees are
    // told apart by what they hold: a rebuild that added to the old tree would
    // list the controller twice.
    rebuild();
    EXPECT_EQ(lib_->getSystem()->getChildCount(), 1);
    rebuild();
    EXPECT_EQ(lib_->getSystem()->getChildCount(), 1);
    int32_t count = -1;
    // count starts at -1, so the check that it reads 1 shows the call wrote through the pointer.
    EXPECT_EQ(lib_->getControllerCount(&count).GetReturnCode(), 0);
    EXPECT_EQ(count, 1);
}

TEST_F(LibraryTest, TasksOfALogicalDrive) {
    load(adapterScenario(kChannels, kMirror));
    rebuild();
    char* xml = nullptr;
    // This address names logical drive 0 on adapter 0, the mirror. On success xml points to a
    // new[] buffer that the caller frees with delete[].
    EXPECT_EQ(lib_->getTasks(Addr(0, kUnset, 0, kUnset, kUnset), &xml).GetReturnCode(), 0);
    ASSERT_NE(xml, nullptr);
    const std::string text = xml;
    delete[] xml;
    // rfind from position 0 matches only at the start, so this checks that the text begins with
    // the collection and its first Progress element.
    EXPECT_EQ(text.rfind("<ProgressCollection> <Progress ", 0), 0u) << text;
    EXPECT_NE(text.find("percent =\"50\""), std::string::npos) << text;
    // The closing tag with its leading space is 22 characters long, so the last 22 characters must
    // be exactly that tag.
    EXPECT_EQ(text.substr(text.size() - 22), " </ProgressCollection>");

    // Another class, or no node: -2 and the text untouched.
    char* untouched = new char[4]{'a', 'b', 'c', 0};
    char* keep = untouched;
    // The adapter, device 0:0 and the absent logical drive 7 are each the wrong kind of node or no
    // node at all.
    EXPECT_EQ(lib_->getTasks(Addr(0), &untouched).GetReturnCode(), -2);
    EXPECT_EQ(lib_->getTasks(Addr(0, kUnset, kUnset, 0, 0), &untouched).GetReturnCode(), -2);
    EXPECT_EQ(lib_->getTasks(Addr(0, kUnset, 7, kUnset, kUnset), &untouched).GetReturnCode(), -2);
    // The pointer is unchanged, so a failing getTasks neither freed nor replaced the caller's
    // buffer.
    EXPECT_EQ(untouched, keep);
    delete[] untouched;
}

TEST_F(LibraryTest, RescansGoToAdaptersOnly) {
    load(adapterScenario(kChannels, kMirror));
    rebuild();
    // The command count is taken before the refused calls, so the later check proves that a
    // refused rescan sends nothing.
    const size_t before = sent().size();
    EXPECT_EQ(lib_->syncRescan(Addr(0, kUnset, kUnset, 0, 0)).GetReturnCode(), -2);
    EXPECT_EQ(lib_->asyncRescan(Addr(5)).GetReturnCode(), -2);
    EXPECT_EQ(sent().size(), before);
    EXPECT_EQ(lib_->syncRescan(Addr(0)).GetReturnCode(), 0);
    EXPECT_EQ(opcode(sent().back()), 0xA2);
    // Byte 65 of the recorded command is what tells the two rescans apart: 0 after syncRescan and
    // 1 after asyncRescan.
    EXPECT_EQ(sent().back()[65], 0);
    EXPECT_EQ(lib_->asyncRescan(Addr(0)).GetReturnCode(), 0);
    EXPECT_EQ(sent().back()[65], 1);
}

TEST_F(LibraryTest, PassthroughToDevices) {
    load(adapterScenario(kChannels, kMirror));
    rebuild();
    const uint8_t inquiry[] = {0x12, 0, 0, 0, 36, 0};
    // Each call builds a fresh request with six command bytes and a 36-byte data-in buffer, so
    // data from one call never shows up in the next.
    auto request = [&] {
        auto r = std::make_unique<ScsiRequest>(ByteBuffer(6, inquiry), ScsiRequest::kDataIn);
        r->setDataIn(ByteBuffer(36));
        return r;
    };
    auto r = request();
    EXPECT_EQ(lib_->scsiPassthrough(Addr(0, kUnset, kUnset, 0, 0), r.get()).GetReturnCode(), 0);
    // Four bytes read from offset 8 of the returned data must be disk 0's configured vendor, ACME.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r->getDataIn().getData()) + 8, 4), "ACME");
    EXPECT_TRUE(
        sameBytes(DevicePath::fromBytes(sent().back().data() + 4), DevicePath{0, 1, 0x10, 0}));
    // The tape on the second channel is a device too.
    r = request();
    EXPECT_EQ(lib_->scsiPassthrough(Addr(0, kUnset, kUnset, 1, 4), r.get()).GetReturnCode(), 0);
    // An adapter, a logical drive, a channel or nothing: -2, nothing sent.
    const size_t before = sent().size();
    // The five addresses are the adapter, logical drive 0, channel 0, the absent device 0:9, and
    // device 0:0 on the absent adapter 3.
    for (const Addr& a :
         {Addr(0), Addr(0, kUnset, 0, kUnset, kUnset), Addr(0, kUnset, kUnset, 0, kUnset),
          Addr(0, kUnset, kUnset, 0, 9), Addr(3, kUnset, kUnset, 0, 0)}) {
        r = request();
        EXPECT_EQ(lib_->scsiPassthrough(a, r.get()).GetReturnCode(), -2);
    }
    EXPECT_EQ(sent().size(), before);
}

}  // namespace
}  // namespace drovanlib
