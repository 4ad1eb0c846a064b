/*
 * Tests OrvGetAdapterByDiskSet on two emulated adapters built by pairMachine. HandleTableContexts
 * shows which adapters stay open: only the single adapter holding the set, none when the set is
 * absent or on both, and an adapter that fails to open is skipped. The last test checks that an
 * open records the adapter's missing disks.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/ubocli/api/core/open_fixture.h"
#include "ubocli/api/disksets/disk_sets.h"
#include "ubocli/api/engine/missing_disks.h"

namespace {

using namespace ubo;
using DiskSetAdapterTest = ubotest::OpenTest;

// Two adapters; `sets0` and `sets1` their disk sets.
std::string pairMachine(const std::string& sets0, const std::string& sets1) {
    // Only host 0 lists a missing disk, at target 9.
    return R"({"ubo": {"adapters": [
        {"host": 0, "disk_sets": [)" +
           sets0 + R"(], "disks": [{"target": 0}], "missing_disks": [{"target": 9}]},
        {"host": 1, "disk_sets": [)" +
           sets1 + R"(], "disks": [{"target": 0}]}]}})";
}

const char* kSet = R"({"label": "shared", "stamp": 1234567, "creator": 42})";
const char* kOther = R"({"label": "other", "stamp": 7654321, "creator": 42})";

TEST_F(DiskSetAdapterTest, TheOneAdapterThatHoldsTheSet) {
    load(pairMachine(kOther, kSet));
    // Stamp and creator match kSet, which pairMachine puts on host 1, hence the expected name
    // ubo1.
    ORV_DISKSET_ID id{1234567, 42, {}};
    ORV_HANDLE handle = 0;
    // Prefilled so the name check proves the call wrote it.
    char name[16] = {'x'};
    ASSERT_EQ(OrvGetAdapterByDiskSet(&id, &handle, name), ORV_STS_OK);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(std::string(name), "ubo1");
    EXPECT_EQ(HandleTableContexts().size(), 1u);  // the other adapter was closed
    EXPECT_EQ(OrvCloseAdapter(handle), ORV_STS_OK);

    ORV_DISKSET_ID nowhere{99, 42, {}};
    EXPECT_EQ(OrvGetAdapterByDiskSet(&nowhere, &handle, name), ORV_STS_NOT_FOUND);
    EXPECT_EQ(handle, 0u);
    EXPECT_TRUE(HandleTableContexts().empty());
}

TEST_F(DiskSetAdapterTest, AnAdapterThatDoesNotOpenIsPassedOver) {
    std::string m = pairMachine(kOther, kSet);
    // The 10 characters of `"host": 0,` are replaced, adding an open fault to adapter 0 only.
    m.replace(m.find(R"("host": 0,)"), 10, R"("host": 0, "faults": [{"type": "open"}],)");
    load(m);
    ORV_DISKSET_ID id{1234567, 42, {}};
    ORV_HANDLE handle = 0;
    ASSERT_EQ(OrvGetAdapterByDiskSet(&id, &handle, nullptr), ORV_STS_OK);
    EXPECT_EQ(HandleTableContexts().size(), 1u);
    EXPECT_EQ(OrvCloseAdapter(handle), ORV_STS_OK);
}

TEST_F(DiskSetAdapterTest, ASetOnTwoAdaptersLeavesNoneOpen) {
    load(pairMachine(kSet, kSet));
    ORV_DISKSET_ID id{1234567, 42, {}};
    // Nonzero so the check shows that a failure resets it.
    ORV_HANDLE handle = 7;
    EXPECT_EQ(OrvGetAdapterByDiskSet(&id, &handle, nullptr), ORV_STS_SET_ON_MANY_ADAPTERS);
    EXPECT_EQ(handle, 0u);
    EXPECT_TRUE(HandleTableContexts().empty());
}

TEST_F(DiskSetAdapterTest, TheOpenListsTheMissingDisks) {
    load(pairMachine(kSet, kOther));
    ORV_HANDLE handle = 0;
    ASSERT_EQ(open(L"ubo0", ORV_ACC_READ_ONLY, &handle), ORV_STS_OK);
    ORVAPI_CONTEXT* c = HandleToContext(handle);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->missingDrives, nullptr);
    ASSERT_EQ(c->missingDrives->entries.size(), 1u);
    // The cookie is the target 9 listed for host 0.
    EXPECT_EQ(c->missingDrives->entries[0].cookie, 9u);
}

}  // namespace
