/*
 * Tests how logical drives are created through QuonBasicLogicalDrive::create and
 * QuonLib::createLogicalDrive. Each test takes mark() before the call and then compares the
 * opcodes sent after it, and the data areas of the metadata writes, with fixed expectations. The
 * tests cover refusals and the requests that go out before each one, the order of requests for a
 * successful create, the metadata layout for each level, cache and initialisation follow-ups,
 * unblocking after a failed block, and the choice of a new unique id.
 */
#include <cstdlib>

#include "tests/ubocli/drovan/library/library_fixture.h"
#include "ubocli/drovan/transport/wire.h"

namespace drovanlib {
namespace {

// Free disks 0 to 5 of 100,000 blocks each, where disk 4 is not ready.
const std::string kDisks = sataDisks(
    4, R"({"id": 4, "capacity": 100000, "not_ready": [2, 4]}, {"id": 5, "capacity": 100000})");
// A spare page on disk 5, so the tests can try to use it as a member.
const char* kSpareOn5 = R"([{"raid": "spare", "members": [{"channel": 0, "id": 5}]}])";

// One chunk per id, on channel 0 from block 0 with the given length. Cache is off, initialisation
// is off, and the priority is 1.
LogicalDriveSpec spec(int level, int stripe, std::initializer_list<int> ids, int sectors = 1000) {
    LogicalDriveSpec s(level, stripe, "new");
    for (int id : ids) s.addChunk(0, id, 0, sectors, 0, 0);
    s.cacheMode = 0;
    s.initializeMode = 0;
    s.priority = 1;
    return s;
}

// Each refusal gives -2 and a detail in the API code. The sent column lists the TEST UNIT READYs
// that went out first: structural checks send nothing, and the per-drive checks stop at the drive
// that fails.
TEST_F(LibraryTest, CreationRefusalsComeBeforeAnyBlock) {
    load(adapterScenario(kDisks, kSpareOn5));
    rebuild();
    struct Case {
        const char* what;
        LogicalDriveSpec spec;
        int detail;
        uint32_t value;
        std::vector<int> sent;
    } cases[] = {
        {"no chunks", spec(0, 64, {}), 1, 0, {}},
        {"level 5", spec(5, 64, {0, 1}), 2, 0, {}},
        {"mirror of three", spec(1, 64, {0, 1, 2}), 3, 0, {}},
        {"stripe of one", spec(0, 64, {0}), 3, 0, {}},
        {"sizes differ",
         [] {
             // Two chunks of 1000 and 999 sectors. Only the first drive is tested before detail 12
             // is returned.
             LogicalDriveSpec s = spec(0, 64, {0});
             s.addChunk(0, 1, 0, 999, 0, 0);
             return s;
         }(),
         12,
         0,
         {0x00}},
        {"no such drive", spec(0, 64, {0, 9}), 5, 0, {0x00}},
        {"a spare", spec(0, 64, {5, 0}), 6, 0, {}},
        {"too small", spec(15, 1, {0}, 100001), 7, 0, {}},
        {"not ready", spec(1, 1, {0, 4}), 9, 0, {0x00, 0x00}},
        {"stripe 256", spec(0, 256, {0, 1}), 11, 256, {0x00, 0x00}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t since = mark();
        // Calling the logical drive's create directly skips the adapter's level check, so every
        // row reaches its own refusal.
        const ReturnStructure r = QuonBasicLogicalDrive::create(adapter(), Addr(0), c.spec);
        EXPECT_EQ(r.GetReturnCode(), -2);
        EXPECT_EQ(r.GetAPIReturnCode(), c.detail);
        EXPECT_EQ(r.GetUnsignedReturnValue(), c.value);
        EXPECT_EQ(opcodesSince(since), c.sent);
    }
    // The adapter's entry takes only the four levels, and sends nothing else.
    LogicalDriveSpec five = spec(5, 64, {0, 1});
    const uint64_t since = mark();
    // The library refuses level 5 on adapter 0 with -1 and Addr(4) with -2, and sends no request
    // for either.
    EXPECT_EQ(lib_->createLogicalDrive(Addr(0), five).GetReturnCode(), -1);
    EXPECT_EQ(lib_->createLogicalDrive(Addr(4), five).GetReturnCode(), -2);
    EXPECT_EQ(mark(), since);
}

TEST_F(LibraryTest, Raid0CreationSendsItsCommandsInOrder) {
    load(adapterScenario(kDisks));
    rebuild();
    // Two members of 40960 sectors each, so 81920 blocks in all.
    LogicalDriveSpec s = spec(0, 64, {0, 1}, 40960);
    s.setName("Data");
    const uint64_t since = mark();
    const ReturnStructure r = lib_->createLogicalDrive(Addr(0), s);
    EXPECT_EQ(r, ReturnStructure());
    const std::vector<Bytes> log = sentSince(since);
    // TEST UNIT READY, block, metadata per member; then the logical device
    // and its array.
    EXPECT_EQ(opcodesSince(since),
              (std::vector<int>{0x00, 0x00, 0xA0, 0xA0, 0x99, 0x99, 0x55, 0xBC}));
    // A member's TEST UNIT READY, block and metadata write all go to its physical path {0, 1,
    // 0x10, i}.
    for (int i = 0; i < 2; ++i) {
        const DevicePath drive{0, 1, 0x10, static_cast<uint8_t>(i)};
        EXPECT_TRUE(sameBytes(target(log[i]), drive));
        EXPECT_TRUE(sameBytes(target(log[2 + i]), drive));
        EXPECT_TRUE(sameBytes(target(log[4 + i]), drive));
        EXPECT_EQ(ubo::drovan::wire::le16(dataOf(log[4 + i]) + 60), i);  // member index
    }
    // The last request goes to {0, 1, 0x20}, not to a drive.
    EXPECT_TRUE(sameBytes(target(log[7]), DevicePath{0, 1, 0x20}));
    rebuild();
    QuonBasicLogicalDrive* ld = logicalDrive();
    ASSERT_NE(ld, nullptr);
    EXPECT_EQ(ld->getRaidLevel(), 0);
    EXPECT_EQ(ld->getStripeSize(), 64);
    EXPECT_EQ(ld->getDataSpace(), 40);  // 81920 blocks
    EXPECT_STREQ(ld->getName(), "Data");
    EXPECT_EQ(ld->getChildCount(), 2);
    EXPECT_EQ(drive(0, 0)->getState(), QuonHardDrive::kOnline);
}

TEST_F(LibraryTest, CreationMetadataByLevel) {
    load(adapterScenario(kDisks));
    rebuild();
    // Level 9 over four members of 1000 sectors, with a 20-character name and priority 0.
    LogicalDriveSpec s = spec(9, 64, {0, 1, 2, 3});
    s.setName("ABCDEFGHIJKLMNOPQRST");
    s.priority = 0;
    uint64_t since = mark();
    EXPECT_EQ(lib_->createLogicalDrive(Addr(0), s).GetReturnCode(), 0);
    std::vector<Bytes> log = sentSince(since);
    // Four TEST UNIT READYs and four blocks come first, so log[8] is the first metadata write.
    const uint8_t* m = dataOf(log[8]);  // the first metadata write
    using ubo::drovan::wire::le16;
    using ubo::drovan::wire::le32;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m), 16),
              std::string("TELMORA ARRAY\0\0\0", 16));
    // Four members of 1000 blocks, mirrored, give 4 × 1000 / 2 = 2000.
    EXPECT_EQ(le32(m + 44), 2000u);  // total blocks
    EXPECT_EQ(le16(m + 62), 4);      // members
    // A stripe of 64 is written as 128, in both the data and the redundancy field.
    EXPECT_EQ(le16(m + 70), 128);    // data stripe
    EXPECT_EQ(le16(m + 84), 128);    // redundancy stripe
    EXPECT_EQ(le16(m + 86), 1);      // mirrored
    EXPECT_EQ(m[75], 64);            // priority 0
    // The 20-character name is cut to 15 characters and a NUL in its 16-byte field.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m) + 20, 16),
              std::string("ABCDEFGHIJKLMNO\0", 16));
    // Member records begin at 92 and are 20 bytes each. Member 3's last block, 999, is the last of
    // its 1000 sectors starting at 0.
    EXPECT_EQ(le32(m + 92 + 20 * 3 + 12), 999u);  // last block of member 3

    // A single drive: stripe 1 written back, no drive cache even when asked.
    load(adapterScenario(kDisks));
    rebuild();
    s = spec(15, 64, {2});
    s.cacheMode = 1;
    s.priority = 7;
    since = mark();
    EXPECT_EQ(lib_->createLogicalDrive(Addr(0), s).GetReturnCode(), 0);
    // create writes the stripe of 1 back into the caller's spec.
    EXPECT_EQ(s.stripeSize, 1);
    log = sentSince(since);
    // A single drive is sent one TEST UNIT READY, one block, one metadata write and a 0x4A. The
    // 0x55 and 0xBC pair is not sent.
    EXPECT_EQ(opcodesSince(since), (std::vector<int>{0x00, 0xA0, 0x99, 0x4A}));
    m = dataOf(log[2]);
    EXPECT_EQ(le16(m + 70), 0);
    EXPECT_EQ(le16(m + 84), 2);
    // Priority 7 is written as 16 here, where priority 0 above was written as 64.
    EXPECT_EQ(m[75], 16);
    rebuild();
    ASSERT_NE(logicalDrive(), nullptr);
    EXPECT_EQ(logicalDrive()->getRaidLevel(), 15);
}

TEST_F(LibraryTest, CreationWithCacheAndInitialisation) {
    load(adapterScenario(kDisks));
    rebuild();
    LogicalDriveSpec s = spec(1, 0, {0, 1});
    s.cacheMode = 2;
    s.initializeMode = 1;
    s.priority = 2;
    const uint64_t since = mark();
    EXPECT_EQ(lib_->createLogicalDrive(Addr(0), s).GetReturnCode(), 0);
    const std::vector<Bytes> log = sentSince(since);
    // The eight creation requests are the same as for raid0. Four more follow for the cache and
    // initialisation settings.
    EXPECT_EQ(opcodesSince(since), (std::vector<int>{0x00, 0x00, 0xA0, 0xA0, 0x99, 0x99, 0x55, 0xBC,
                                                     0x4C, 0xA0, 0xBF, 0xA4}));
    EXPECT_EQ(log[11][60 + 8], 8);  // priority 2
    rebuild();
    Progress p;
    ASSERT_NE(logicalDrive(), nullptr);
    EXPECT_EQ(logicalDrive()->getProgress(&p).GetReturnCode(), 0);
    EXPECT_EQ(p.getType(), 1);  // initialising
}

TEST_F(LibraryTest, FailedBlockUnblocksEveryMember) {
    // Opcode 160 is 0xA0, and count 1 makes only the first block of the create fail.
    load(adapterScenario(kDisks, "[]",
                         R"(, "faults": [{"type": "status", "opcode": 160, "count": 1,
                                           "status": 2, "key": 5, "asc": 36}])"));
    rebuild();
    LogicalDriveSpec s = spec(0, 32, {0, 1});
    const uint64_t since = mark();
    const ReturnStructure r = lib_->createLogicalDrive(Addr(0), s);
    EXPECT_EQ(r.GetReturnCode(), -2);
    EXPECT_EQ(r.GetAPIReturnCode(), 19);
    const std::vector<Bytes> log = sentSince(since);
    // Once the first block fails, the second member is still blocked, and then both are unblocked;
    // no metadata is written.
    ASSERT_EQ(opcodesSince(since), (std::vector<int>{0x00, 0x00, 0xA0, 0xA0, 0xA0, 0xA0}));
    EXPECT_EQ(log[3][64], 0);  // the second is still blocked
    EXPECT_EQ(log[4][64], 1);  // then both unblocked
    EXPECT_EQ(log[5][64], 1);
}

TEST_F(LibraryTest, NewUniqueIdsAvoidUsedAndReservedValues) {
    // The two draws multiplied give the unique id that the existing raid1 array is made with.
    std::srand(7);
    const uint32_t r1 = static_cast<uint32_t>(std::rand()), r2 = static_cast<uint32_t>(std::rand());
    const uint32_t first = r1 * r2;
    load(adapterScenario(kDisks, R"([{"raid": "raid1", "unique_id": )" + std::to_string(first) +
                                     R"(, "members": [{"channel": 0, "id": 0, "blocks": 1000},
                                                      {"channel": 0, "id": 1, "blocks": 1000}]}])"));
    rebuild();
    ASSERT_EQ(logicalDrive()->getUniqueID(), first);
    LogicalDriveSpec s = spec(0, 16, {2, 3});
    // Reseeding with 7 replays the same draws before the create. The test then expects an id that
    // differs from the one in use and is neither 0 nor all ones.
    std::srand(7);
    const uint64_t since = mark();
    EXPECT_EQ(lib_->createLogicalDrive(Addr(0), s).GetReturnCode(), 0);
    // Two TEST UNIT READYs and two blocks come first, so log[4] is the first metadata write, and
    // the id is at offset 36.
    const uint32_t id = ubo::drovan::wire::le32(dataOf(sentSince(since)[4]) + 36);
    EXPECT_NE(id, first);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace drovanlib
