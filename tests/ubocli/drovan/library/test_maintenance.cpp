#include <map>

#include "tests/ubocli/drovan/library/library_fixture.h"
#include "ubocli/drovan/transport/wire.h"

namespace drovanlib {
namespace {

using ubo::drovan::wire::le16;
using ubo::drovan::wire::le32;

const std::string kDisks = sataDisks(5);

std::string mirror(const std::string& extra = "", const std::string& more = "") {
    return R"([{"raid": "raid1", "unique_id": 4242, "name": "Mirror")" + extra +
           R"(, "members": [{"channel": 0, "id": 0, "blocks": 50000},
                            {"channel": 0, "id": 1, "blocks": 50000}]})" +
           more + "]";
}
const char* kDedicated = R"(, {"raid": "spare", "for": 0, "members": [{"channel": 0, "id": 2}]})";
const Addr kLd(0, kUnset, 0, kUnset, kUnset);

TEST_F(LibraryTest, VerifyPriorityAbortAndInitialise) {
    load(adapterScenario(kDisks, mirror()));
    rebuild();
    uint64_t since = mark();
    EXPECT_EQ(lib_->synchronizeLogicalDrive(kLd, true).GetReturnCode(), 0);
    EXPECT_EQ(lib_->synchronizeLogicalDrive(kLd, false).GetReturnCode(), 0);
    std::vector<Bytes> log = sentSince(since);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0][61], 5);  // verify
    EXPECT_EQ(log[0][62], 3);  // notification and repair
    EXPECT_EQ(log[1][62], 1);  // notification only
    // The value is not used; level 1 is code 16.
    since = mark();
    EXPECT_EQ(lib_->setPriority(kLd, 7, 1).GetReturnCode(), 0);
    EXPECT_EQ(le16(sentSince(since)[0].data() + 60 + 7), 0x1000);  // big-endian 16 in bytes 7-8
    // An abort that the controller takes is the all-zero result.
    EXPECT_EQ(lib_->abortTask(kLd, 9), ReturnStructure());
    since = mark();
    EXPECT_EQ(lib_->initializeLogicalDrive(kLd, 2, 0).GetReturnCode(), 0);
    EXPECT_EQ(opcodesSince(since), (std::vector<int>{0xA0, 0xBF, 0xA4}));
    rebuild();
    Progress p;
    EXPECT_EQ(logicalDrive()->getProgress(&p).GetReturnCode(), 0);
    EXPECT_EQ(p.getType(), 1);
    // Nodes of other classes are refused without a command.
    since = mark();
    EXPECT_EQ(lib_->initializeLogicalDrive(Addr(0), 1, 1).GetReturnCode(), -2);
    EXPECT_EQ(lib_->abortTask(Addr(0, kUnset, kUnset, 0, 0), 0).GetReturnCode(), -2);
    EXPECT_EQ(lib_->setWriteCacheDisabled(kLd, true).GetReturnCode(), -2);
    EXPECT_EQ(lib_->setWriteCacheMode(Addr(0, kUnset, kUnset, 0, kUnset), 1).GetReturnCode(), -2);
    EXPECT_EQ(lib_->setWriteCacheMode(kLd, 0).GetReturnCode(), -2);  // no name
    EXPECT_EQ(lib_->deleteLogicalDrive(Addr(0)).GetReturnCode(), -2);
    EXPECT_EQ(mark(), since);
}

TEST_F(LibraryTest, ReactivateOnlyAnOfflineArray) {
    struct Case {
        int status, subStatus, requested, rc;
        bool sent;
    } cases[] = {
        {1, 1, 2, 0, true}, {1, 2, 2, -2, false}, {0, 0, 2, -2, false}, {1, 1, 3, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status * 100 + c.subStatus * 10 + c.requested);
        load(adapterScenario(kDisks, mirror(R"(, "status": )" + std::to_string(c.status) +
                                            R"(, "sub_status": )" + std::to_string(c.subStatus))));
        rebuild();
        const uint64_t since = mark();
        EXPECT_EQ(lib_->reactivateLogicalDrive(kLd, c.requested).GetReturnCode(), c.rc);
        EXPECT_EQ(opcodesSince(since), c.sent ? std::vector<int>{0xA3} : std::vector<int>{});
    }
}

TEST_F(LibraryTest, RenameWhileATaskRunsIsRefused) {
    load(adapterScenario(kDisks,
                         mirror(R"(, "task": {"kind": "verify", "total": 1000, "done": 250})")));
    rebuild();
    const char* name = "Renamed";
    const uint64_t since = mark();
    const ReturnStructure r = lib_->setWriteCacheMode(kLd, reinterpret_cast<intptr_t>(name));
    EXPECT_EQ(r.GetReturnCode(), -2);
    EXPECT_EQ(r.GetAPIReturnCode(), 10);
    for (int op : opcodesSince(since)) EXPECT_EQ(op, 0x5A);  // the progress read only
}

// A task that cannot be looked at may be running: the rename answers the
// read's failure and sends nothing after it.
TEST_F(LibraryTest, RenameWhoseTaskLookFailsIsNotMade) {
    load(adapterScenario(kDisks, mirror("")));
    rebuild();
    load(adapterScenario(kDisks, mirror(""),
                         R"(, "faults": [{"type": "ioctl", "errno": "EIO", "opcode": 90}])"));
    const char* name = "Renamed";
    const uint64_t since = mark();
    const ReturnStructure r = lib_->setWriteCacheMode(kLd, reinterpret_cast<intptr_t>(name));
    EXPECT_EQ(r.GetReturnCode(), kRcIoctlFailed);
    for (int op : opcodesSince(since)) EXPECT_EQ(op, 0x5A);  // the progress read only
    EXPECT_STRNE(logicalDrive()->getName(), "Renamed");
}

TEST_F(LibraryTest, RenameRewritesMembersAndSpare) {
    load(adapterScenario(kDisks, mirror("", kDedicated)));
    rebuild();
    ASSERT_EQ(drive(0, 2)->getState(), QuonHardDrive::kHotSpare);
    const char* name = "ABCDEFGHIJKLMNOPQRST";
    const uint64_t since = mark();
    EXPECT_EQ(lib_->setWriteCacheMode(kLd, reinterpret_cast<intptr_t>(name)), ReturnStructure());
    EXPECT_STREQ(logicalDrive()->getName(), "ABCDEFGHIJKLMNOP");
    std::vector<int> writes;
    const std::vector<Bytes> log = sentSince(since);
    for (const Bytes& b : log) {
        if (opcode(b) != 0x99) continue;
        writes.push_back(target(b).path[3]);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(dataOf(b)) + 20, 16),
                  "ABCDEFGHIJKLMNOP");
    }
    EXPECT_EQ(writes, (std::vector<int>{2, 0, 1}));  // the spare first
    EXPECT_EQ(opcode(log.back()), 0xA0);
    EXPECT_EQ(log.back()[64], 1);  // unblocked at the end
}

// A rename that cannot read or write a drive's image (the driver failed the
// request, or the drive answered it with a failure status) answers that
// failure, never a success over a drive left with the old name, and the
// array gets its I/O back. A member that answers that it holds no image is
// left alone.
TEST_F(LibraryTest, ARenameThatCannotReachADriveFailsAndUnblocksTheArray) {
    const auto eio = [](int opcode, int skip) {
        return R"({"type": "ioctl", "errno": "EIO", "opcode": )" + std::to_string(opcode) +
               R"(, "skip": )" + std::to_string(skip) + R"(, "count": 1})";
    };
    const auto status = [](int skip, int key, int asc) {
        return R"({"type": "status", "status": 2, "opcode": 152, "key": )" + std::to_string(key) +
               R"(, "asc": )" + std::to_string(asc) + R"(, "skip": )" + std::to_string(skip) +
               R"(, "count": 1})";
    };
    const struct Case {
        const char* name;
        std::string fault;
        int32_t code;
        std::vector<int> written;  // the drives a write was sent to, in order
    } cases[] = {
        {"the spare's read", eio(0x98, 0), kRcIoctlFailed, {}},
        {"the spare's write", eio(0x99, 0), kRcIoctlFailed, {2}},
        {"a member's read", eio(0x98, 1), kRcIoctlFailed, {2, 1}},
        {"a member's write", eio(0x99, 1), kRcIoctlFailed, {2, 0, 1}},
        {"the spare's read, hardware error", status(0, 4, 68), kRcBadStatus, {}},
        {"a member's read, hardware error", status(1, 4, 68), kRcBadStatus, {2, 1}},
        // The array lists the member: its answer that nothing is there is
        // a failed read like any other.
        {"a member's read, no image there", status(1, 5, 36), kRcBadStatus, {2, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        load(adapterScenario(kDisks, mirror("", kDedicated)));
        rebuild();
        // The same machine, its fault armed only now that the tree is built.
        load(adapterScenario(kDisks, mirror("", kDedicated), R"(, "faults": [)" + k.fault + "]"));
        const char* name = "Renamed";
        const uint64_t since = mark();
        const ReturnStructure r = lib_->setWriteCacheMode(kLd, reinterpret_cast<intptr_t>(name));
        EXPECT_EQ(r.GetReturnCode(), k.code);
        std::vector<int> written;
        const std::vector<Bytes> log = sentSince(since);
        ASSERT_FALSE(log.empty());
        for (size_t i = 0; i + 1 < log.size(); ++i)
            if (opcode(log[i]) == 0x99) written.push_back(target(log[i]).path[3]);
        EXPECT_EQ(written, k.written);
        EXPECT_EQ(opcode(log.back()), 0xA0);  // the unblock comes last
        EXPECT_EQ(log.back()[64], 1);
        EXPECT_EQ(uboemu::scenarioText().find("\"blocked\""), std::string::npos);
    }
}

TEST_F(LibraryTest, RemoveDeletesTheSpareFirstAndReleasesTheId) {
    load(adapterScenario(kDisks, mirror("", kDedicated)));
    rebuild();
    const uint64_t since = mark();
    EXPECT_EQ(lib_->deleteLogicalDrive(kLd), ReturnStructure());
    const std::vector<Bytes> log = sentSince(since);
    size_t spareGone = 0, arrayGone = 0;
    std::map<int, const uint8_t*> lastImage;
    for (size_t i = 0; i < log.size(); ++i) {
        if (opcode(log[i]) == 0xBD && log[i][61] == 2) spareGone = i;
        if (opcode(log[i]) == 0xBB && log[i][61] == 2) arrayGone = i;
        if (opcode(log[i]) == 0x99) lastImage[target(log[i]).path[3]] = dataOf(log[i]);
    }
    // Every member, and the spare, is left with a zeroed image.
    ASSERT_EQ(lastImage.size(), 3u);
    for (const auto& [id, image] : lastImage)
        EXPECT_EQ(std::count(image, image + 228, 0), 228) << id;
    ASSERT_GT(spareGone, 0u);
    EXPECT_GT(arrayGone, spareGone);
    EXPECT_EQ(arrayGone, log.size() - 1);
    rebuild();
    EXPECT_EQ(logicalDrive(), nullptr);
    for (int id = 0; id < 3; ++id) EXPECT_EQ(drive(0, id)->getState(), QuonHardDrive::kFree);
    // The id went back: the next array takes id 0 again.
    LogicalDriveSpec s(1, 1, "again");
    s.addChunk(0, 3, 0, 1000, 0, 0);
    s.addChunk(0, 4, 0, 1000, 0, 0);
    s.cacheMode = s.initializeMode = 0;
    s.priority = 1;
    EXPECT_EQ(lib_->createLogicalDrive(Addr(0), s).GetReturnCode(), 0);
    rebuild();
    ASSERT_NE(logicalDrive(), nullptr);
    EXPECT_EQ(logicalDrive()->getLogicalDriveID(), 0);
}

TEST_F(LibraryTest, RemoveOfASingleDrive) {
    load(adapterScenario(kDisks, R"([{"raid": "single", "members": [{"channel": 0, "id": 3}]}])"));
    rebuild();
    ASSERT_EQ(logicalDrive()->getRaidLevel(), 15);
    const uint64_t since = mark();
    EXPECT_EQ(lib_->deleteLogicalDrive(kLd).GetReturnCode(), 0);
    EXPECT_EQ(opcodesSince(since), (std::vector<int>{0xA0, 0x99, 0x2A, 0x4A}));
    rebuild();
    EXPECT_EQ(logicalDrive(), nullptr);
}

// A failure after the array's block: the array gets its I/O back, the
// caller gets the failure, never a success, and the note names the members
// whose metadata is already wiped.
TEST_F(LibraryTest, AFailedRemoveUnblocksTheArrayAndNamesTheWipedMembers) {
    const std::string refuseDelete =
        R"({"type": "status", "opcode": 187, "status": 2, "key": 5, "asc": 36})";
    const std::string failSecondWipe =
        R"({"type": "status", "opcode": 153, "skip": 1, "count": 1, "status": 2, "key": 3})";
    struct Case {
        const char* name;
        std::string faults;
        bool deleted;
        const char* note;
    } cases[] = {
        {"the delete is refused", refuseDelete, false,
         "Not deleted; metadata already wiped on: 0:0 0:1"},
        {"a wipe fails", failSecondWipe, true, "Deleted; metadata not wiped on: 0:1"},
        {"a wipe fails, then the delete", failSecondWipe + ", " + refuseDelete, false,
         "Not deleted; metadata already wiped on: 0:0"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        load(adapterScenario(kDisks, mirror(), R"(, "faults": [)" + k.faults + "]"));
        rebuild();
        const uint64_t since = mark();
        std::string note;
        const ReturnStructure r = lib_->deleteLogicalDrive(kLd, &note);
        EXPECT_NE(r.GetReturnCode(), 0);
        EXPECT_EQ(note, k.note);
        const std::vector<Bytes> log = sentSince(since);
        ASSERT_FALSE(log.empty());
        if (!k.deleted) {
            EXPECT_EQ(opcode(log.back()), 0xA0);  // the unblock comes last
            EXPECT_EQ(log.back()[64], 1);
        }
        EXPECT_EQ(uboemu::scenarioText().find("\"blocked\""), std::string::npos);
        rebuild();
        EXPECT_EQ(logicalDrive() == nullptr, k.deleted);
    }
    // Without a failure the note stays empty.
    load(adapterScenario(kDisks, mirror()));
    rebuild();
    std::string note;
    EXPECT_EQ(lib_->deleteLogicalDrive(kLd, &note), ReturnStructure());
    EXPECT_EQ(note, "");
}

// A member whose drive is gone holds nothing the delete could wipe: its
// drive answered its INQUIRY that it is not there, or no drive stands at
// its address. The tree has no drive for it, the delete passes it over and
// answers its own success, with no note. So does a single whose drive is
// gone, and one at a CD-ROM drive, which holds nothing of the volume's.
TEST_F(LibraryTest, ARemovePassesOverTheMembersThatAreGone) {
    // The INQUIRY of drive n is the (n + 1)-th of the build; the adapter's
    // own comes first.
    auto notThere = [](int drive) {
        return R"(, "faults": [{"type": "status", "opcode": 18, "skip": )" +
               std::to_string(drive + 1) + R"(, "count": 1, "status": 2, "key": 5, "asc": 37}])";
    };
    const std::string single = R"([{"raid": "single", "members": [{"channel": 0, "id": 3}]}])";
    struct Case {
        const char* name;
        std::string channels, arrays, extra;
        std::vector<int> opcodes;
    } cases[] = {
        {"a single whose drive answered that it is not there",
         kDisks,
         single,
         notThere(3),
         {0xA0, 0x4A}},
        {"a mirror whose second member answered that it is not there",
         kDisks,
         mirror(),
         notThere(1),
         {0xA0, 0x4C, 0x99, 0x2A, 0xBB}},
        {"a mirror whose second member is not on the channel",
         R"([{"type": "sata", "devices": [{"id": 0, "capacity": 100000}]}])",
         mirror(),
         "",
         {0xA0, 0x4C, 0x99, 0x2A, 0xBB}},
        {"a single at a CD-ROM",
         sataDisks(3, R"({"id": 3, "type": "cdrom"})"),
         single,
         "",
         {0xA0, 0x4A}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        load(adapterScenario(k.channels, k.arrays, k.extra));
        rebuild();
        ASSERT_NE(logicalDrive(), nullptr);
        const uint64_t since = mark();
        std::string note;
        bool deleted = false;
        const ReturnStructure r = lib_->deleteLogicalDrive(kLd, &note, &deleted);
        EXPECT_EQ(r.GetReturnCode(), kRcSuccess);
        EXPECT_TRUE(deleted);
        EXPECT_EQ(note, "");
        std::vector<int> sent = opcodesSince(since);
        // The mirror's progress read (0x5A) comes before its block.
        sent.erase(std::remove(sent.begin(), sent.end(), 0x5A), sent.end());
        EXPECT_EQ(sent, k.opcodes);
        rebuild();
        EXPECT_EQ(logicalDrive(), nullptr);
    }
}

}  // namespace
}  // namespace drovanlib
