/*
 * Tests spare handling: making and removing global and dedicated spares, the limits on them, and
 * replacing a missing member. Each test loads six SATA disks on channel 0 and calls rebuild().
 * mark(), sentSince() and opcodesSince() then isolate the commands a single call sent, and
 * dataOf() reaches a command's data block, whose bytes are checked at fixed offsets. A rebuild
 * after each change reads state back, so the drive's state and its array unique id can be checked.
 * Refused calls are checked to send nothing, or no 0x99 command.
 */
#include "tests/ubocli/drovan/library/library_fixture.h"
#include "ubocli/drovan/transport/jov_config_commands.h"
#include "ubocli/drovan/transport/wire.h"

namespace drovanlib {
namespace {

using ubo::drovan::wire::le16;
using ubo::drovan::wire::le32;

// kLd names logical drive 0 on adapter 0. disk(id) names device id on channel 0.
const std::string kDisks = sataDisks(6);
const Addr kLd(0, kUnset, 0, kUnset, kUnset);
Addr disk(int id) {
    return Addr(0, kUnset, kUnset, 0, id);
}
// Builds one member record as JSON with 50000 blocks. The state defaults to ok and is the only
// part the tests vary.
std::string member(int id, const char* state = "ok") {
    return R"({"channel": 0, "id": )" + std::to_string(id) + R"(, "blocks": 50000, "state": ")" +
           state + "\"}";
}

// Disks 4 and 5 already meet the limit of 2 global spares. Making disk 0 a third returns -8, and
// mark() stays the same, so nothing at all was sent.
TEST_F(LibraryTest, GlobalSpareLimitAndRoundTrip) {
    load(adapterScenario(kDisks, R"([{"raid": "spare", "members": [{"channel": 0, "id": 4}]},
                                     {"raid": "spare", "members": [{"channel": 0, "id": 5}]}])",
                         R"(, "limits": {"global_spares": 2})"));
    rebuild();
    uint64_t since = mark();
    EXPECT_EQ(lib_->setDeviceState(disk(0), 4).GetReturnCode(), -8);
    EXPECT_EQ(mark(), since);
    // With room for one more the drive becomes a global spare.
    load(adapterScenario(kDisks, R"([{"raid": "spare", "members": [{"channel": 0, "id": 5}]}])",
                         R"(, "limits": {"global_spares": 2})"));
    rebuild();
    since = mark();
    EXPECT_EQ(lib_->setDeviceState(disk(0), 4), ReturnStructure());
    const std::vector<Bytes> log = sentSince(since);
    // log[2] is the 0x99 command whose data block is checked next.
    ASSERT_EQ(opcodesSince(since), (std::vector<int>{0x00, 0xA0, 0x99, 0xBD}));
    const uint8_t* m = dataOf(log[2]);
    EXPECT_EQ(m[18], 1);
    // The name is read as a C string starting at offset 20, so a NUL must follow right after
    // GlobalSpare.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m) + 20), "GlobalSpare");
    // le32 reads four little-endian bytes at offset 36, and all of them must be set.
    EXPECT_EQ(le32(m + 36), 0xFFFFFFFFu);
    EXPECT_EQ(log[3][61], 1);  // create spare
    rebuild();
    ASSERT_EQ(drive(0, 0)->getState(), QuonHardDrive::kHotSpare);
    // A global spare belongs to no array, so its array unique id reads -1.
    EXPECT_EQ(drive(0, 0)->getArrayUniqueID(), -1);
    // And back.
    since = mark();
    EXPECT_EQ(lib_->setDeviceState(disk(0), 0), ReturnStructure());
    // Removing the spare sends the same commands as creating it, except the 0xA0 command.
    EXPECT_EQ(opcodesSince(since), (std::vector<int>{0x00, 0x99, 0xBD}));
    rebuild();
    EXPECT_EQ(drive(0, 0)->getState(), QuonHardDrive::kFree);
}

// Making disk 2 a dedicated spare of the two-disk mirror sends one 0x99 for each member and then
// one for the spare. The 16-bit field at data offset 60 counts 0, 1, 2 across them.
TEST_F(LibraryTest, DedicatedSpareIsDescribedAfterTheMembers) {
    load(adapterScenario(kDisks, "[{\"raid\": \"raid1\", \"unique_id\": 77, \"members\": [" +
                                     member(0) + "," + member(1) + "]}]"));
    rebuild();
    AddrCollection lds;
    lds.add(kLd);
    const uint64_t since = mark();
    EXPECT_EQ(lib_->createDedicatedSpare(disk(2), lds), ReturnStructure());
    std::vector<int> indexes;
    const std::vector<Bytes> log = sentSince(since);
    for (const Bytes& b : log)
        if (opcode(b) == 0x99) indexes.push_back(le16(dataOf(b) + 60));
    EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2}));
    // The second-to-last command sent is the 0x99 with index 2, which is the spare's own copy.
    const uint8_t* own = dataOf(log[log.size() - 2]);
    EXPECT_EQ(own[18], 1);                   // spare flag on the spare's own copy
    EXPECT_EQ(own[74], 1);                   // one spare
    EXPECT_EQ(le16(own + 92 + 40 + 18), 2);  // record 2 names drive 2
    rebuild();
    EXPECT_EQ(drive(0, 2)->getState(), QuonHardDrive::kHotSpare);
    // The dedicated spare takes the mirror's unique id 77, whereas a global spare reads -1.
    EXPECT_EQ(drive(0, 2)->getArrayUniqueID(), 77);
    // A second dedicated spare is refused: the array has one.
    const ReturnStructure again = lib_->createDedicatedSpare(disk(3), lds);
    EXPECT_EQ(again.GetReturnCode(), -2);
    // Empty list, or a logical drive that is not there.
    EXPECT_EQ(lib_->createDedicatedSpare(disk(3), AddrCollection()).GetReturnCode(), -2);
    // There is no logical drive 5 on adapter 0.
    AddrCollection missing;
    missing.add(Addr(0, kUnset, 5, kUnset, kUnset));
    EXPECT_EQ(lib_->createDedicatedSpare(disk(3), missing).GetReturnCode(), -2);
}

// The first part reads the array's metadata, sets its spare count to 255 and reloads the scenario
// with that image as hex. Adding one more spare then wraps the count to 0 at data offset 74.
TEST_F(LibraryTest, SpareCountWrapsAndFourMembersLeaveNoRecord) {
    load(adapterScenario(kDisks, "[{\"raid\": \"raid1\", \"unique_id\": 77, \"members\": [" +
                                     member(0) + "," + member(1) + "]}]"));
    rebuild();
    // The array's image with a spare count of 255.
    JovMetaData image;
    {
        JovReadMetaData read(0, logicalDrive()->getPath());
        ASSERT_EQ(read.readFromArray(image).GetReturnCode(), 0);
    }
    image.setSpareCnt(255);
    std::string hex;
    // Each of the kMetaDataSize bytes becomes two lowercase hex digits. b has room for the two
    // digits and the NUL that snprintf writes.
    for (int i = 0; i < kMetaDataSize; ++i) {
        char b[3];
        std::snprintf(b, sizeof b, "%02x", image.image()[i]);
        hex += b;
    }
    load(adapterScenario(kDisks, "[{\"raid\": \"raid1\", \"unique_id\": 77, \"metadata\": \"" +
                                     hex + "\", \"members\": [" + member(0) + "," + member(1) +
                                     "]}]"));
    rebuild();
    AddrCollection lds;
    lds.add(kLd);
    uint64_t since = mark();
    EXPECT_EQ(lib_->createDedicatedSpare(disk(2), lds).GetReturnCode(), 0);
    for (const Bytes& b : sentSince(since)) {
        if (opcode(b) != 0x99) continue;
        EXPECT_EQ(dataOf(b)[74], 0);
    }

    // Four members: the spare would need a fifth record.
    load(adapterScenario(kDisks, "[{\"raid\": \"raid10\", \"unique_id\": 78, \"members\": [" +
                                     member(0) + "," + member(1) + "," + member(2) + "," +
                                     member(3) + "]}]"));
    // The raid10 uses all four member records for disks 0 to 3, leaving none for a fifth drive.
    // lds still names logical drive 0, now this array.
    rebuild();
    since = mark();
    const ReturnStructure r = lib_->createDedicatedSpare(disk(4), lds);
    EXPECT_EQ(r.GetReturnCode(), -2);
    EXPECT_EQ(r.GetAPIReturnCode(), 18);
    for (int op : opcodesSince(since)) EXPECT_NE(op, 0x99);
}

// Failed and missing members both count as missing here, and rebuilding members do not count as
// intact. Two missing members, or none, give detail 17. One missing member with no intact one
// gives 18. One failed member among three ok ones succeeds and sends four 0x99 commands.
TEST_F(LibraryTest, ReplaceMissingMemberNeedsExactlyOneMissingAndOneIntact) {
    struct Case {
        std::vector<const char*> states;
        int rc, detail;
    } cases[] = {{{"ok", "failed", "missing", "ok"}, -2, 17},
                 {{"ok", "ok", "ok", "ok"}, -2, 17},
                 {{"rebuilding", "failed", "rebuilding", "rebuilding"}, -2, 18},
                 {{"ok", "failed", "ok", "ok"}, 0, 0}};
    for (const Case& c : cases) {
        // The first three states are enough to tell the four cases apart in a failure trace.
        SCOPED_TRACE(std::string(c.states[0]) + c.states[1] + c.states[2]);
        std::string ms;
        for (int i = 0; i < 4; ++i)
            ms += (i ? "," : "") + member(i, c.states[static_cast<size_t>(i)]);
        load(adapterScenario(
            kDisks,
            R"([{"raid": "raid10", "unique_id": 79, "status": 2, "members": [)" + ms + "]}]"));
        rebuild();
        const uint64_t since = mark();
        // Disk 5 is outside the array and is offered as the replacement member.
        const ReturnStructure r = drive(0, 5)->replaceMissingMember(logicalDrive());
        EXPECT_EQ(r.GetReturnCode(), c.rc);
        EXPECT_EQ(r.GetAPIReturnCode(), c.detail);
        const std::vector<int> ops = opcodesSince(since);
        EXPECT_EQ(std::count(ops.begin(), ops.end(), 0x99), c.rc == 0 ? 4 : 0);
    }
}

// No array in the scenario has unique id 999. Freeing this spare sends 0xBD first, before the 0x00
// and 0x99 that the global-spare removal sends.
TEST_F(LibraryTest, DeletingASpareWhoseArrayIsGone) {
    load(adapterScenario(kDisks, R"([{"raid": "spare", "unique_id": 999,
                                      "members": [{"channel": 0, "id": 3}]}])"));
    rebuild();
    ASSERT_EQ(drive(0, 3)->getArrayUniqueID(), 999);
    const uint64_t since = mark();
    EXPECT_EQ(lib_->setDeviceState(disk(3), 0), ReturnStructure());
    EXPECT_EQ(opcodesSince(since), (std::vector<int>{0xBD, 0x00, 0x99}));
    rebuild();
    EXPECT_EQ(drive(0, 3)->getState(), QuonHardDrive::kFree);
}

}  // namespace
}  // namespace drovanlib
