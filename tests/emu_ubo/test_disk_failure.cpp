// A family-B disk that fails after a number of FIBs, and the failover spare
// that takes its place.
#include <gtest/gtest.h>

#include "emu/ubo/disk_failure.h"

using uboemu::Json;
using uboemu::wearDisks;

namespace {

// Disk 1 of the mirror fails after one FIB. Disk 3 is a global spare, and disk 4 is a spare
// dedicated to container 0 but holds only 100 against a 500 member. Disk 5 has a count that is not
// a number. The job_step of 25 becomes the rebuild task's step.
Json adapter() {
    return Json::parse(R"({"info": {"job_step": 25},
      "disks": [{"capacity": 1000}, {"capacity": 1000, "fail_after": 1}, {"capacity": 1000},
                {"capacity": 1000, "failover": "global"}, {"capacity": 100, "failover": 0},
                {"capacity": 1000, "fail_after": "soon"}],
      "containers": [{"number": 0, "type": "mirror",
                      "members": [{"disk": 0, "size": 500}, {"disk": 1, "size": 500}]},
                     {"number": 1, "type": "volume", "members": [{"disk": 2, "size": 500}]}]})");
}

TEST(DiskFailure, TheDiskFailsWhenItsFibsAreSpentAndAFittingSpareRebuilds) {
    Json a = adapter();
    // With fail_after 1, the first call uses up the count and the second call marks the disk
    // failed in both the disk list and the member.
    EXPECT_TRUE(wearDisks(a));  // FIB 1 finds the disk well
    EXPECT_FALSE(a["containers"][0]["members"][1].contains("failed"));
    EXPECT_TRUE(wearDisks(a));  // before FIB 2 it fails
    const Json& mirror = a["containers"][0];
    EXPECT_EQ(mirror["members"][1]["failed"], true);
    EXPECT_EQ(a["disks"][1]["failed"], true);
    EXPECT_EQ(a["config_age"], 2);
    EXPECT_EQ(a["events"], Json::parse(R"([{"event": "config_change"}])"));
    // The dedicated spare is too small; the global one takes over.
    ASSERT_EQ(a["tasks"].size(), 1u);
    const Json& t = a["tasks"][0];
    EXPECT_EQ(t["job"], "mirror_rebuild");
    EXPECT_EQ(t["container"], 0);
    EXPECT_EQ(t["step"], 25);
    EXPECT_EQ(a["disks"][3]["failover_busy"], true);
    EXPECT_EQ(a["disks"][5]["fail_after"], "soon");  // a count that is no count never fires

    // Once the task reads finished, the next call puts the spare in the failed member's place and
    // drops its spare marks. After that nothing is left to do, so the call returns false.
    a["tasks"][0]["state"] = "finished";
    EXPECT_TRUE(wearDisks(a));
    EXPECT_EQ(a["containers"][0]["members"][1], Json::parse(R"({"disk": 3, "size": 500})"));
    EXPECT_FALSE(a["disks"][3].contains("failover"));
    EXPECT_FALSE(a["disks"][3].contains("failover_busy"));
    EXPECT_FALSE(wearDisks(a));
}

TEST(DiskFailure, AContainerWithoutRedundancyGetsNoRebuild) {
    Json a = adapter();
    // With fail_after 0, disk 2 fails on the first call. The volume has no redundancy, so no task
    // list is created at all.
    a["disks"][2]["fail_after"] = 0;
    // Removing disk 1's count leaves disk 2 as the only failure.
    a["disks"][1].erase("fail_after");
    EXPECT_TRUE(wearDisks(a));
    EXPECT_EQ(a["containers"][1]["members"][0]["failed"], true);
    EXPECT_FALSE(a.contains("tasks"));
}

TEST(DiskFailure, MalformedDescriptionsNeverThrow) {
    // Each case damages spare disk 3 in a different way, while the mirror's first member is a
    // string instead of an object.
    for (const char* extra : {R"({"failover_busy": "yes"})", R"({"capacity": "big"})",
                              R"({"capacity": -9223372036854775807})"}) {
        SCOPED_TRACE(extra);
        Json a = adapter();
        a["disks"][1]["fail_after"] = 0;
        a["disks"][3].update(Json::parse(extra));
        a["containers"][0]["members"][0] = "disk 0";
        EXPECT_NO_THROW(wearDisks(a));
        // Disk 1's count is still consumed despite the damaged parts of the description.
        EXPECT_FALSE(a["disks"][1].contains("fail_after"));
    }
}

}  // namespace
