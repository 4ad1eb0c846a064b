/*
 * Loads an emulated adapter scenario for each case, rebuilds the tree and checks the logical drive
 * nodes it yields: state and sub-state per device-page status, RAID 10 chunk grouping and member
 * paths, dropped members, degraded and single-drive volumes, and task progress. Each scenario test
 * calls load then rebuild before it looks at any node, so the nodes reflect only that case's
 * scenario. The last test builds a node by hand, with no scenario, to check name cleaning,
 * descriptor length and the XML attributes it writes.
 */
#include "tests/ubocli/drovan/library/library_fixture.h"
#include "ubocli/drovan/model/writer.h"

namespace drovanlib {
namespace {

// One SATA channel holding devices 0 to 3, each of 100000 blocks, enough for every array these
// tests build from members().
const char* kFourDisks = R"([{"type": "sata", "devices": [
    {"id": 0, "capacity": 100000}, {"id": 1, "capacity": 100000},
    {"id": 2, "capacity": 100000}, {"id": 3, "capacity": 100000}]}])";

// Builds a JSON member list of ids 0 to n-1 on channel 0, each 40960 blocks; a non-empty second
// becomes the state of member id 1 only, so members(2, "failed") fails only the second member.
std::string members(int n, const std::string& second = "") {
    std::string s = "[";
    for (int i = 0; i < n; ++i) {
        if (i) s += ",";
        s += R"({"channel": 0, "blocks": 40960, "id": )" + std::to_string(i);
        if (i == 1 && !second.empty()) s += R"(, "state": ")" + second + "\"";
        s += "}";
    }
    return s + "]";
}

TEST_F(LibraryTest, ArrayStatesFromTheDevicePage) {
    // status and subStatus go into the array's scenario entry; state and subState are what the
    // node must report, and the pairs {1, 2} and {3, 2} must both give {1, 6}.
    struct Case {
        int status, subStatus, state, subState;
    } cases[] = {{1, 2, 1, 6},
                 {2, 6, 3, 9},
                 {7, 0, 2, QuonBasicLogicalDrive::kNoSubState},
                 {0, 1, 2, 5},
                 {3, 2, 1, 6}};
    for (const Case& c : cases) {
        // The trace label is status * 10 + subStatus, so {2, 6} shows as 26; it is unique here
        // because every subStatus is below 10.
        SCOPED_TRACE(c.status * 10 + c.subStatus);
        load(adapterScenario(kFourDisks, R"([{"raid": "raid0", "status": )" +
                                             std::to_string(c.status) + R"(, "sub_status": )" +
                                             std::to_string(c.subStatus) + R"(, "members": )" +
                                             members(2) + "}]"));
        rebuild();
        auto ld = all<QuonBasicLogicalDrive>("QuonBasicLogicalDrive");
        ASSERT_EQ(ld.size(), 1u);
        EXPECT_EQ(ld[0]->getState(), c.state);
        EXPECT_EQ(ld[0]->getSubState(), c.subState);
    }
}

TEST_F(LibraryTest, Raid10ChunksGroupsAndMemberPaths) {
    load(adapterScenario(kFourDisks, R"([{"raid": "raid10", "unique_id": 555, "stripe": 32,
        "name": "ab\u0007cdefghijklmnopq", "members": )" +
                                         members(4) + "}]"));
    rebuild();
    auto ld = all<QuonBasicLogicalDrive>("QuonBasicLogicalDrive");
    ASSERT_EQ(ld.size(), 1u);
    EXPECT_EQ(ld[0]->getRaidLevel(), 9);
    EXPECT_EQ(ld[0]->getDataSpace(), 40);  // 81920 blocks / 2048
    EXPECT_EQ(ld[0]->getParitySpace(), 40);
    EXPECT_EQ(ld[0]->getStripeSize(), 32);
    EXPECT_EQ(ld[0]->getUniqueID(), 555u);
    EXPECT_STREQ(ld[0]->getName(), "ab cdefghijklmno");  // 16 characters, 0x07 as a blank
    ASSERT_EQ(ld[0]->getChildCount(), 4);
    for (int i = 0; i < 4; ++i) {
        auto* chunk = static_cast<Chunk*>(ld[0]->getChild(i));
        // Four members split into mirror groups by i / 2: ids 0 and 1 in group 0, ids 2 and 3 in
        // group 1.
        EXPECT_EQ(chunk->getGroup(), i / 2);
        EXPECT_EQ(chunk->getDeviceID(), i);
        EXPECT_EQ(chunk->getNumSectors(), 40960);
        QuonHardDrive* d = drive(0, i);
        EXPECT_EQ(d->getState(), QuonHardDrive::kOnline);
        EXPECT_EQ(d->getArrayUniqueID(), 555);
        // Only the last byte of each member's config path changes, and it equals the member's id.
        EXPECT_TRUE(sameBytes(d->getConfigPath(), DevicePath{0, 1, 0x20, static_cast<uint8_t>(i)}));
    }
    EXPECT_EQ(adapter()->getLogicalDriveCount(), 1);
}

TEST_F(LibraryTest, MissingAndForeignMembers) {
    // Member 1 missing; member 2's own metadata names another array.
    const std::string foreign = std::string(72, '0') + "63000000" + std::string(376, '0');
    load(adapterScenario(
        R"([{"type": "sata", "devices": [{"id": 0, "capacity": 100000},
              {"id": 1, "capacity": 100000},
              {"id": 2, "capacity": 100000, "metadata": ")" +
            foreign + R"("}]}])",
        R"([{"raid": "raid0", "unique_id": 5, "members": [
              {"channel": 0, "id": 0}, {"channel": 0, "id": 1, "state": "missing"},
              {"channel": 0, "id": 2}]}])"));
    rebuild();
    auto ld = all<QuonBasicLogicalDrive>("QuonBasicLogicalDrive");
    ASSERT_EQ(ld.size(), 1u);
    EXPECT_TRUE(ld[0]->getHasMissingMembers());
    // Only member 0 becomes a chunk: the missing member and the one whose metadata names another
    // array are both left out, though the array still reports missing members.
    ASSERT_EQ(ld[0]->getChildCount(), 1);
    EXPECT_EQ(static_cast<Chunk*>(ld[0]->getChild(0))->getDeviceID(), 0);
    // The foreign-metadata drive is left free, with an empty config path and an array id of 0,
    // rather than joined to this array.
    EXPECT_EQ(drive(0, 2)->getState(), QuonHardDrive::kFree);
    EXPECT_EQ(drive(0, 2)->getConfigPath().count, 0);
    EXPECT_EQ(drive(0, 2)->getArrayUniqueID(), 0);
}

TEST_F(LibraryTest, DegradedArrayMembers) {
    // A failed member that is ready again is a rebuild candidate; while a
    // rebuild runs it is rebuilding.
    for (const char* task : {"", R"(, "task": {"kind": "rebuild", "total": 100, "done": 1})"}) {
        SCOPED_TRACE(task);
        load(adapterScenario(kFourDisks, std::string(R"([{"raid": "raid1", "status": 2,
            "members": )") + members(2, "failed") +
                                             task + "}]"));
        rebuild();
        QuonHardDrive* d = drive(0, 1);
        // The first loop value is an empty string, so *task is its terminating zero and picks the
        // no-task branch.
        if (*task) {
            EXPECT_EQ(d->getState(), QuonHardDrive::kRebuilding);
            EXPECT_FALSE(d->isRebuildCandidate());
        } else {
            EXPECT_EQ(d->getState(), QuonHardDrive::kFailed);
            EXPECT_TRUE(d->isRebuildCandidate());
        }
    }
}

TEST_F(LibraryTest, SingleDriveVolumes) {
    load(adapterScenario(
        R"([{"type": "sata", "devices": [{"id": 0, "capacity": 204800, "mbr": true},
              {"id": 1, "capacity": 204800, "not_ready": [2, 4]}]}])",
        R"([{"raid": "single", "sub_status": 6, "members": [{"channel": 0, "id": 0}]},
            {"raid": "single", "sub_status": 5, "members": [{"channel": 0, "id": 1}]}])"));
    rebuild();
    auto ld = all<QuonBasicLogicalDrive>("QuonBasicLogicalDrive");
    ASSERT_EQ(ld.size(), 2u);
    EXPECT_EQ(ld[0]->getRaidLevel(), 15);
    EXPECT_EQ(ld[0]->getSubState(), QuonBasicLogicalDrive::kNoSubState);
    EXPECT_FALSE(ld[0]->getBlockedAccess());
    EXPECT_TRUE(ld[1]->getBlockedAccess());
    // 204800 blocks / 2048 gives a data space of 100.
    EXPECT_EQ(ld[0]->getDataSpace(), 100);
    EXPECT_TRUE(ld[0]->getOSPartition());
    EXPECT_EQ(ld[0]->getUniqueID(), 0u);
    EXPECT_EQ(drive(0, 0)->getState(), QuonHardDrive::kOnline);
    EXPECT_EQ(drive(0, 1)->getState(), QuonHardDrive::kFailed);
    ASSERT_EQ(ld[0]->getChildCount(), 1);
    EXPECT_EQ(static_cast<Chunk*>(ld[0]->getChild(0))->getNumSectors(), 204800);
    EXPECT_NE(ld[0]->getLogicalDriveID(), ld[1]->getLogicalDriveID());
    // A single drive reports no task and sends nothing for it.
    Progress p;
    // A non-zero status is planted first, so a reported 0 proves getProgress overwrote it.
    p.setStatus(9);
    // The count of commands sent so far; an unchanged count afterwards shows the single drive
    // asked the controller nothing.
    const size_t before = sent().size();
    EXPECT_EQ(ld[0]->getProgress(&p).GetReturnCode(), 0);
    EXPECT_EQ(p.getStatus(), 0);
    EXPECT_EQ(sent().size(), before);
}

TEST_F(LibraryTest, ProgressOfATask) {
    // percent is done * 100 / total, truncated: 999 of 1000 gives 99, and a total of 0 still gives
    // 0. An unknown kind gives status and type 0 yet keeps its percent. The priorities 64, 16 and
    // none map to 0, 1 and 2.
    struct Case {
        const char* task;
        int status, type, percent, priority;
    } cases[] = {
        {R"({"kind": "verify", "total": 1000, "done": 250})", 2, 5, 25, 2},
        {R"({"kind": "rebuild", "total": 1000, "done": 999, "priority": 64})", 2, 6, 99, 0},
        {R"({"kind": "init", "total": 0, "done": 0, "priority": 16})", 2, 1, 0, 1},
        {R"({"kind": 9, "total": 10, "done": 5, "priority": 16})", 0, 0, 50, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.task);
        load(adapterScenario(kFourDisks, R"([{"raid": "raid1", "members": )" + members(2) +
                                             R"(, "task": )" + c.task + "}]"));
        rebuild();
        Progress p;
        auto ld = all<QuonBasicLogicalDrive>("QuonBasicLogicalDrive");
        ASSERT_EQ(ld[0]->getProgress(&p).GetReturnCode(), 0);
        EXPECT_EQ(p.getStatus(), c.status);
        EXPECT_EQ(p.getType(), c.type);
        EXPECT_EQ(p.getPercent(), c.percent);
        EXPECT_EQ(p.getPriority(), c.priority);
    }
}

TEST(LogicalDriveNode, NameDescriptorAndPathText) {
    QuonBasicLogicalDrive ld(nullptr, 0, 2, 0, 0, 0, false, 0, true, false,
                             DevicePath{0x00, 0x1F, 0x02}, false, 0x80000000u, 7, 0, 0);
    // The alias is 16 bytes, with the bytes after 'c' zero.
    const uint8_t alias[16] = {'a', 1, 31, 32, 200, 'b', 0, 'c'};
    ld.setNameField(alias);
    // Bytes 1, 31 and 32 each come out as a blank, 200 is kept as it is, and the 0 after 'b' ends
    // the name, so 'c' is dropped.
    EXPECT_EQ(std::string(ld.getName()),
              "a   \xC8"
              "b");
    ld.setDescriptor(std::string(40, 'x').c_str());
    // A 40-character descriptor is cut to 32 characters.
    EXPECT_EQ(std::string(ld.getDescriptor()).size(), 32u);
    // The writer grows text through this pointer, which starts as an empty, zeroed one-byte
    // buffer; the inner block ends the writer before the text is read and freed.
    char* xml = new char[1]();
    {
        XMLWriter w(&xml);
        ld.writeAttributes(w);
    }
    const std::string text = xml;
    delete[] xml;
    // 0x80000000 prints as -2147483648, a signed 32-bit value. The path bytes 0x00, 0x1F and 0x02
    // print as unpadded hex, "0", "1f" and "2", giving "01f2".
    EXPECT_NE(text.find(" subState =\"7\" uniqueID =\"-2147483648\" hasMissingMembers =\"false\""
                        " LDPath =\"01f2\" name =\""),
              std::string::npos)
        << text;
}

}  // namespace
}  // namespace drovanlib
