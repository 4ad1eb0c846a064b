/*
 * Exercises OrvFailoverSpace, the failover option calls and OrvFailDevice against an emulated
 * adapter described by JSON. FailoverTest opens four disks with a two-disk mirror as container 0
 * and builds device IDs by bus and target. spares() reads each disk's "failover" field back from
 * the adapter document to show what the adapter kept. change() wraps a drive list into the
 * count-and-array form the call takes. The tests cover assigning, listing and removing dedicated
 * and global spares, refusals that send nothing, undoing after a refused step, free-space checks
 * and the option calls. The FailDeviceTest alias reuses the fixture to fail partitions.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "tests/ubocli/api/engine/lifecycle_fixture.h"
#include "ubocli/api/devices/failover.h"
#include "ubocli/api/engine/ct_devices.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/api/engine/ct_partitions.h"

namespace {

using namespace ubo;
using ubotest::disks;
using ubotest::Json;

class FailoverTest : public ubotest::LifecycleTest {
  protected:
    // Four disks; container 0 a mirror over disks 0 and 1 (2,000 sectors
    // each), so disks 2 and 3 are free.
    ORVAPI_CONTEXT& openMirror(const std::string& more = "", uint32_t capacity = 100128) {
        // `more` is spliced into the same JSON object, so it can add fault rules or arrays such as
        // "missing_disks".
        return openRw(disks(4, capacity) + R"(, "containers": [{"number": 0, "type": "mirror",
            "members": [{"disk": 0, "size": 2000}, {"disk": 1, "size": 2000}]}])" +
                      more);
    }
    // The bus defaults to 0, so drive(2) is bus 0, target 2; every other field stays zero.
    static ORV_DEVICE_ID drive(uint8_t target, uint8_t bus = 0) {
        ORV_DEVICE_ID d{};
        d.bus = bus;
        d.target = target;
        return d;
    }
    ORV_CONTAINER_ID mirror() const { return {0, 0, kAdapterId}; }
    // What each disk stands in for, as the adapter keeps it ("-" for none).
    static std::vector<std::string> spares() {
        std::vector<std::string> out;
        const Json adapter = adapterDoc();
        for (const Json& d : adapter["disks"])
            out.push_back(!d.contains("failover")     ? "-"
                          : d["failover"].is_string() ? d["failover"].get<std::string>()
                                                      : std::to_string(d["failover"].get<int>()));
        return out;
    }
    ORV_STATUS change(ORVAPI_CONTEXT& c, uint32_t op, std::vector<ORV_DEVICE_ID> list,
                      const ORV_CONTAINER_ID* container = nullptr) {
        // n is a local copy, so a count the call writes back is lost; the listing tests call
        // OrvFailoverSpace directly to read it.
        uint32_t n = static_cast<uint32_t>(list.size());
        return OrvFailoverSpace(c.handle, container, op, &n, list.data());
    }
};

TEST_F(FailoverTest, DedicatedAndGlobalSparesAreAssignedListedAndRemoved) {
    ORVAPI_CONTEXT& c = openMirror();
    const ORV_CONTAINER_ID k = mirror();
    EXPECT_EQ(change(c, kFailoverAssign, {drive(2)}, &k), ORV_STS_OK);
    EXPECT_EQ(change(c, kFailoverAssignGlobal, {drive(3)}), ORV_STS_OK);
    // Disk 2 shows "0" as the dedicated spare of container 0 and disk 3 shows "global".
    EXPECT_EQ(spares(), (std::vector<std::string>{"-", "-", "0", "global"}));

    ORV_DEVICE_ID list[4]{};
    uint32_t n = 4;
    // A container listing returns only that container's dedicated spare, stamped with the
    // adapter's ID.
    ASSERT_EQ(OrvFailoverSpace(c.handle, &k, kFailoverList, &n, list), ORV_STS_OK);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(list[0].target, 2);
    EXPECT_EQ(list[0].hostAdapterId, kAdapterId);
    // n is reset because the previous call replaced it with the number of spares found.
    n = 4;
    ASSERT_EQ(OrvFailoverSpace(c.handle, nullptr, kFailoverListGlobal, &n, list), ORV_STS_OK);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(list[0].target, 3);

    EXPECT_EQ(change(c, kFailoverRemove, {drive(2)}, &k), ORV_STS_OK);
    EXPECT_EQ(change(c, kFailoverRemoveGlobal, {drive(3)}), ORV_STS_OK);
    EXPECT_EQ(spares(), (std::vector<std::string>{"-", "-", "-", "-"}));
}

TEST_F(FailoverTest, AListingWithoutRoomOnlyCounts) {
    ORVAPI_CONTEXT& c = openMirror();
    ASSERT_EQ(change(c, kFailoverAssignGlobal, {drive(2), drive(3)}), ORV_STS_OK);
    uint32_t n = 0;
    // With no list and a count of 0, the call only reports how many global spares exist.
    EXPECT_EQ(OrvFailoverSpace(c.handle, nullptr, kFailoverListGlobal, &n, nullptr), ORV_STS_OK);
    EXPECT_EQ(n, 2u);
    ORV_DEVICE_ID one[1]{};
    n = 1;
    // Room for one of two spares is refused, and n still comes back as the 2 needed.
    EXPECT_EQ(OrvFailoverSpace(c.handle, nullptr, kFailoverListGlobal, &n, one),
              ORV_STS_BUFFER_TOO_SMALL);
    EXPECT_EQ(n, 2u);
}

// A change with a count of 0 or without a list has nothing to do, and
// never reads a list that is not there.
TEST_F(FailoverTest, AChangeOfNoDrivesIsRefused) {
    ORVAPI_CONTEXT& c = openMirror();
    const ORV_CONTAINER_ID k = mirror();
    for (uint32_t op : {kFailoverAssign, kFailoverRemove, kFailoverAssignGlobal,
                        kFailoverRemoveGlobal, kFailoverAssignChecked}) {
        const uint64_t mark = uboemu::requestCount();
        uint32_t zero = 0, one = 1;
        ORV_DEVICE_ID d = drive(2);
        // Each change operation refuses a count of 0, and a list pointer of null with a count of
        // 1, before it sends any request.
        EXPECT_EQ(OrvFailoverSpace(c.handle, &k, op, &zero, &d), ORV_STS_BAD_PARAMETER) << op;
        EXPECT_EQ(OrvFailoverSpace(c.handle, &k, op, &one, nullptr), ORV_STS_BAD_PARAMETER) << op;
        EXPECT_TRUE(uboemu::ownRequestsSince(mark).empty()) << op;
    }
    EXPECT_EQ(spares(), (std::vector<std::string>{"-", "-", "-", "-"}));
}

TEST_F(FailoverTest, OnlyTheFirst64DrivesOfALongListCount) {
    ORVAPI_CONTEXT& c = openMirror();
    // Drives past the 64th would be refused (target 16) if they were read.
    std::vector<ORV_DEVICE_ID> list(70, drive(16));
    // The first 64 entries alternate between disks 2 and 3, and entries 64 to 69 stay at target
    // 16; success with both disks global shows the tail was never read.
    for (int i = 0; i < 64; ++i) list[i] = drive(i % 2 == 0 ? 2 : 3);
    uint32_t n = 70;
    EXPECT_EQ(OrvFailoverSpace(c.handle, nullptr, kFailoverAssignGlobal, &n, list.data()),
              ORV_STS_OK);
    EXPECT_EQ(spares(), (std::vector<std::string>{"-", "-", "global", "global"}));
}

TEST_F(FailoverTest, RefusalsOfTheDriveList) {
    ORVAPI_CONTEXT& c = openMirror();
    const ORV_CONTAINER_ID k = mirror();
    // A target beyond a cookie's range.
    EXPECT_EQ(change(c, kFailoverAssignGlobal, {drive(16)}), ORV_STS_DEVICE_NOT_FOUND);
    // A drive that is no spare of the container: none is removed.
    ASSERT_EQ(change(c, kFailoverAssign, {drive(2)}, &k), ORV_STS_OK);
    // Disk 2 is a spare and disk 3 is not, so the whole removal fails and disk 2 keeps its "0".
    EXPECT_EQ(change(c, kFailoverRemove, {drive(2), drive(3)}, &k), ORV_STS_NOT_A_FAILOVER_DISK);
    EXPECT_EQ(spares(), (std::vector<std::string>{"-", "-", "0", "-"}));
    // An operation the routine does not know.
    uint32_t n = 1;
    ORV_DEVICE_ID d{};
    // Operation 9 is outside the known set and gets its own status.
    EXPECT_EQ(OrvFailoverSpace(c.handle, nullptr, 9, &n, &d), ORV_STS_FAILOVER_BAD_OPTION);
}

TEST_F(FailoverTest, AFailedAssignmentIsUndoneForEveryDrive) {
    // The adapter refuses the second assignment.
    ORVAPI_CONTEXT& c = openMirror(
        R"(, "faults": [{"type": "reply", "code": 41, "skip": 1, "count": 1, "reply": 0}])");
    const ORV_CONTAINER_ID k = mirror();
    // After the adapter refuses the second drive, the first one's assignment is undone, so no disk
    // ends up marked.
    EXPECT_EQ(change(c, kFailoverAssign, {drive(2), drive(3), drive(0)}, &k),
              ORV_STS_FAILOVER_FAILED);
    EXPECT_EQ(spares(), (std::vector<std::string>{"-", "-", "-", "-"}));
}

// A removal the adapter refuses leaves every drive as it was: the drive
// that is no spare does not become one, the spare removed before it comes
// back.
TEST_F(FailoverTest, AFailedRemovalMakesNoDriveASpare) {
    ORVAPI_CONTEXT& c = openMirror("");
    ASSERT_EQ(change(c, kFailoverAssignGlobal, {drive(3)}), ORV_STS_OK);
    // Removing disk 2, which is no spare, fails without touching the global spare on disk 3.
    EXPECT_NE(change(c, kFailoverRemoveGlobal, {drive(2)}), ORV_STS_OK);
    EXPECT_EQ(spares(), (std::vector<std::string>{"-", "-", "-", "global"}));
    // Here disk 3 is removed first and disk 2 then fails, so disk 3 must be restored as global.
    EXPECT_NE(change(c, kFailoverRemoveGlobal, {drive(3), drive(2)}), ORV_STS_OK);
    EXPECT_EQ(spares(), (std::vector<std::string>{"-", "-", "-", "global"}));
}

TEST_F(FailoverTest, AMissingGlobalSpareIsReleasedByItsDevice) {
    ORVAPI_CONTEXT& c = openMirror(R"(, "missing_disks": [{"bus": 0, "target": 9}])");
    // The listing reports it after the spares that are there.
    ASSERT_EQ(change(c, kFailoverAssignGlobal, {drive(3)}), ORV_STS_OK);
    ORV_DEVICE_ID list[4]{};
    uint32_t n = 4;
    // The missing disk at target 9 is listed after the present spare, with kind 1 where the
    // present one has 0.
    ASSERT_EQ(OrvFailoverSpace(c.handle, nullptr, kFailoverListGlobal, &n, list), ORV_STS_OK);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(list[0].kind, 0u);
    EXPECT_EQ(list[1].kind, 1u);
    EXPECT_EQ(list[1].target, 9);

    const uint64_t mark = uboemu::requestCount();
    // A missing spare is released through the device-based clear request, exactly once, and never
    // through the ordinary clear; the emulator then marks it "forgotten" and the next listing
    // counts 1.
    EXPECT_EQ(change(c, kFailoverRemoveGlobal, {drive(9)}), ORV_STS_OK);
    EXPECT_EQ(countOf(codesSince(mark), CT_CLEAR_FAILOVER_BY_DEVICE), 1u);
    EXPECT_EQ(countOf(codesSince(mark), CT_CLEAR_FAILOVER), 0u);
    EXPECT_TRUE(adapterDoc()["missing_disks"][0].value("forgotten", false));
    n = 4;
    ASSERT_EQ(OrvFailoverSpace(c.handle, nullptr, kFailoverListGlobal, &n, list), ORV_STS_OK);
    EXPECT_EQ(n, 1u);
}

TEST_F(FailoverTest, ACheckedAssignmentNeedsRoomForTheLargestMember) {
    // Disk 2 has 1,000 free sectors, disk 3 all of its data area.
    ORVAPI_CONTEXT& c = openRw(disks(4, 100128) + R"(, "containers": [
        {"number": 0, "type": "mirror",
         "members": [{"disk": 0, "size": 2000}, {"disk": 1, "size": 2000}]},
        {"number": 1, "type": "volume", "members": [{"disk": 2, "size": 99000}]}])");
    const ORV_CONTAINER_ID k = mirror();
    const uint64_t mark = uboemu::requestCount();
    // Disk 2's 1,000 free sectors cannot hold the mirror's 2,000-sector member, so the check
    // refuses before any assignment request is sent.
    EXPECT_EQ(change(c, kFailoverAssignChecked, {drive(2)}, &k), ORV_STS_FAILOVER_NO_SPACE);
    EXPECT_EQ(countOf(codesSince(mark), CT_ASSIGN_FAILOVER), 0u);
    EXPECT_EQ(change(c, kFailoverAssignChecked, {drive(3)}, &k), ORV_STS_OK);
    EXPECT_EQ(adapterDoc()["disks"][3].value("failover", -1), 0);
}

// A drive lookup that fails during the free-space proof gives the cache
// back: another thread can still use the adapter's partition cache.
TEST_F(FailoverTest, AFailedFreeSpaceProofReleasesThePartitionCache) {
    ORVAPI_CONTEXT& c = openMirror();
    const ORV_CONTAINER_ID k = mirror();
    // Target 7 is not among the four disks, so the lookup fails inside the free-space check.
    EXPECT_EQ(change(c, kFailoverAssignChecked, {drive(7)}, &k), ORV_STS_DEVICE_NOT_FOUND);
    auto other = std::async(std::launch::async,
                            [&] { return change(c, kFailoverAssignChecked, {drive(3)}, &k); });
    // If the failed call had kept the partition cache, this call on another thread would block,
    // and the one-minute wait would time out instead of returning ready.
    ASSERT_EQ(other.wait_for(std::chrono::minutes(1)), std::future_status::ready);
    EXPECT_EQ(other.get(), ORV_STS_OK);
}

TEST_F(FailoverTest, SoftwareSectorFlagsNeedSupportBeforeAccess) {
    ORVAPI_CONTEXT& c = openMirror();
    c.accessType = ORV_ACC_READ_ONLY;
    c.generalInformation.supplementFlags = 0;
    // The support bit 0x8 in supplementFlags is checked before the access type, so a read-only
    // open without it reports not-supported.
    EXPECT_EQ(change(c, kFailoverSetSpareFlag, {drive(2)}), ORV_STS_NOT_SUPPORTED);
    c.generalInformation.supplementFlags = 0x8;
    EXPECT_EQ(change(c, kFailoverSetSpareFlag, {drive(2)}), ORV_STS_NOT_OPEN_READ_WRITE);
    c.accessType = ORV_ACC_READ_WRITE;
    EXPECT_EQ(change(c, kFailoverSetSpareFlag, {drive(2)}), ORV_STS_OK);
    EXPECT_EQ(CT_GetSwSectorSpareFlag(c, 2), 1u);
    // Assigning the drive as a spare clears the flag again.
    EXPECT_EQ(change(c, kFailoverAssignGlobal, {drive(2)}), ORV_STS_OK);
    EXPECT_EQ(CT_GetSwSectorSpareFlag(c, 2), 0u);
}

TEST_F(FailoverTest, TheAutomaticFailoverOption) {
    ORVAPI_CONTEXT& c = openMirror();
    uint32_t option = 9;
    EXPECT_EQ(OrvGetFailoverOption(c.handle, &option), ORV_STS_OK);
    // The option starts at 0, overwriting the 9 placed there.
    EXPECT_EQ(option, 0u);
    EXPECT_EQ(OrvSetFailoverOption(c.handle, 4), ORV_STS_OK);
    EXPECT_EQ(OrvGetFailoverOptionByIndex(c.handle, 0, &option), ORV_STS_OK);
    EXPECT_EQ(option, 4u);
    // Index 0 holds the value just set; there is no entry at index 1.
    EXPECT_EQ(OrvGetFailoverOptionByIndex(c.handle, 1, &option), ORV_STS_NOT_FOUND);
}

TEST_F(FailoverTest, ARefusedOptionHasItsOwnStatus) {
    // Replies of 0 to requests 168 and 169 make the set and the get fail.
    ORVAPI_CONTEXT& c = openMirror(R"(, "faults": [{"type": "reply", "code": 168, "reply": 0},
        {"type": "reply", "code": 169, "reply": 0}])");
    uint32_t option = 9;
    EXPECT_EQ(OrvSetFailoverOption(c.handle, 1), ORV_STS_FAILOVER_OPTION_SET_FAILED);
    EXPECT_EQ(OrvGetFailoverOption(c.handle, &option), ORV_STS_FAILOVER_OPTION_GET_FAILED);
    // The failed get still writes 0 over the caller's 9.
    EXPECT_EQ(option, 0u);
    c.accessType = ORV_ACC_READ_ONLY;
    // A read-only open is refused for its access type rather than with the set-failure status.
    EXPECT_EQ(OrvSetFailoverOption(c.handle, 1), ORV_STS_NOT_OPEN_READ_WRITE);
}

}  // namespace

namespace {

using FailDeviceTest = FailoverTest;

TEST_F(FailDeviceTest, AFailedDriveLosesItsPartitionsOrTheOneNamed) {
    // Disk 1 carries two partitions: container 1 with 2,000 sectors, then container 2 with 500.
    ubo::ORVAPI_CONTEXT& c = openRw(disks(2) + R"(, "containers": [
        {"number": 0, "type": "volume", "members": [{"disk": 0, "size": 2000}]},
        {"number": 1, "type": "volume", "members": [{"disk": 1, "size": 2000}]},
        {"number": 2, "type": "volume", "members": [{"disk": 1, "size": 500}]}])");
    auto failed = [] {
        std::vector<bool> out;
        const Json a = adapterDoc();
        for (const Json& k : a["containers"])
            for (const Json& m : k["members"]) out.push_back(m.value("failed", false));
        return out;
    };
    ubo::ORV_PARTITION_ENTRY entry{};
    entry.device.target = 1;
    // Only the second partition of disk 1 (after the first 2,000 sectors).
    entry.offset = uint64_t{128 + 2000} * 512;
    entry.length = uint64_t{500} * 512;
    EXPECT_EQ(ubo::OrvFailDevice(c.handle, 0, &entry), ubo::ORV_STS_OK);
    EXPECT_EQ(failed(), (std::vector<bool>{false, false, true}));
    // A zero offset and length fail every partition of disk 1, so container 1 fails too while
    // container 0 on disk 0 does not.
    entry.offset = entry.length = 0;
    EXPECT_EQ(ubo::OrvFailDevice(c.handle, 0, &entry), ubo::ORV_STS_OK);
    EXPECT_EQ(failed(), (std::vector<bool>{false, true, true}));
    c.accessType = ubo::ORV_ACC_READ_ONLY;
    EXPECT_EQ(ubo::OrvFailDevice(c.handle, 0, &entry), ubo::ORV_STS_NOT_OPEN_READ_WRITE);
}

}  // namespace
