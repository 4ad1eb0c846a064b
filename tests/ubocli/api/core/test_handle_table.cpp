/*
 * Tests the process-wide adapter handle table and some helpers around it. Handles are issued from
 * 0x1000 upward and are not reused after removal; only FreeHandleTable clears every entry and
 * restarts the count. The table also grows past its first entries. The same file checks the
 * version compatibility rule, the adapter-list accessors that read an open context's adapterList,
 * and how CAifQueue folds repeated events. Contexts come from the ContextTest fixture's open().
 * The log test frees the table first, so the lock it takes after logging is enabled is what writes
 * the mutex line it looks for.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/ubocli/api/core/context_fixture.h"
#include "tests/ubocli/os/debug_log_fixture.h"
#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/core/api_version.h"
#include "ubocli/api/core/handle_table.h"

namespace {

using namespace ubo;
using HandleTableTest = ubotest::ContextTest;

// Removing 0x1000 does not free that number for the next NewAdapterHandle, which still gives
// 0x1002. Only after FreeHandleTable does numbering start again at 0x1000.
TEST_F(HandleTableTest, HandlesCountFrom0x1000AndAreNeverReused) {
    ORVAPI_CONTEXT& a = open();
    ORVAPI_CONTEXT& b = open();  // the same adapter twice: two handles
    EXPECT_EQ(a.handle, 0x1000u);
    EXPECT_EQ(b.handle, 0x1001u);
    // The first removal reports true. Removing the same handle again reports false, and the handle
    // no longer resolves to a context.
    EXPECT_TRUE(RemoveAdapterHandle(a.handle));
    EXPECT_FALSE(RemoveAdapterHandle(a.handle));
    EXPECT_EQ(HandleToContext(a.handle), nullptr);
    EXPECT_EQ(HandleToContext(b.handle), &b);  // the other open still works
    // A context that was not opened through the fixture can also be entered directly.
    // RemoveAdapterHandleGetContext returns the same pointer that was stored with it.
    ORVAPI_CONTEXT spare;
    EXPECT_EQ(NewAdapterHandle(&spare), 0x1002u);
    EXPECT_EQ(RemoveAdapterHandleGetContext(0x1002), &spare);
    // FreeHandleTable drops every entry, so even b's handle, which was never removed, stops
    // resolving.
    FreeHandleTable();
    EXPECT_EQ(HandleToContext(b.handle), nullptr);
    EXPECT_EQ(NewAdapterHandle(&spare), 0x1000u);
    // Removes the entry just made, so no handle is left in the table when the test ends.
    RemoveAdapterHandle(0x1000);
}

// The table's mutex carries no name in the debug log.
class HandleTableLogTest : public ubotest::DebugLogTest {};

// The creation line of the table's mutex must have nothing after the colon, and the word
// HandleTable must not appear anywhere in the log.
TEST_F(HandleTableLogTest, TheTableMutexIsUnnamed) {
    FreeHandleTable();
    enable("-L4", "-MALL");
    HandleTableLock();
    HandleTableUnlock();
    // Collects only the MUTEX module's message bodies, so the creation line can be matched
    // exactly.
    const std::vector<std::string> lines = logBodies("MUTEX");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "<- CMutexHandle:"), lines.end()) << logText();
    EXPECT_EQ(logText().find("HandleTable"), std::string::npos);
    FreeHandleTable();
}

// Twenty-five entries are more than the first ten the table holds. Growing must keep every earlier
// handle mapped to its own context, and the context list must show all 25.
TEST_F(HandleTableTest, TheTableGrowsPastItsFirstTenEntries) {
    // The vector is sized once and never resized, so the context addresses stored in the table
    // stay valid for the whole test.
    std::vector<ORVAPI_CONTEXT> many(25);
    for (auto& c : many) c.handle = NewAdapterHandle(&c);
    for (auto& c : many) EXPECT_EQ(HandleToContext(c.handle), &c);
    EXPECT_EQ(HandleTableContexts().size(), 25u);
    for (auto& c : many) RemoveAdapterHandle(c.handle);
}

// Each row gives this side's version, the peer's version, a build number and the expected answer.
// The rule is symmetric: 4 with 7 and 7 with 4 both need build 2120. Different pairs need
// different builds, for example 100 for 5 and 6 against 2120 for 4 and 7.
TEST(ApiVersion, CompatibilityRule) {
    struct Case {
        uint32_t own, peer, build;
        bool compatible;
    } cases[] = {
        {4, 7, 2119, false}, {4, 7, 2120, true}, {4, 7, 9999, true},  // newer than this library
        {7, 4, 2119, false}, {7, 4, 2120, true}, {8, 9, 100, false},  // no row joins 8 and 9
        {5, 6, 99, false},   {5, 6, 100, true},  {6, 5, 100, true},
        {4, 3, 2120, true},  {1, 4, 7420, true}, {4, 1, 2119, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VersionIsCompatible(c.own, c.peer, c.build), c.compatible)
            << c.own << "," << c.peer << " build " << c.build;
    // GetApiVersion fills the record and returns the packed version word. The record's build is
    // 7420, the same build that the row for versions 1 and 4 accepts.
    OrvVersionRecord v;
    EXPECT_EQ(GetApiVersion(v), 0x04010400u);
    EXPECT_EQ(v.build, 7420u);
}

// The fixture opens read-only, and 0x51 is the device id the partner lookup below finds no partner
// for. Slot 1 is filled by hand with handle 0x2222 and id 0x52, so the lookups have a second
// adapter to find.
TEST_F(HandleTableTest, AdapterListAccessors) {
    ORVAPI_CONTEXT& c = open(ORV_ACC_READ_ONLY, 0x51);
    c.adapterList[1] = {0x2222, 0x52, 0};
    c.adapterListCount = 2;
    uint32_t ids[2] = {};
    uint32_t count = 0;
    // The size argument is in bytes, as the next call's sizeof shows. A size of 7 is below the 8
    // bytes two ids need, so the call reports BUFFER_TOO_SMALL.
    EXPECT_EQ(OrvGetAdapterIdList(c.handle, &count, ids, 7), ORV_STS_BUFFER_TOO_SMALL);
    EXPECT_EQ(OrvGetAdapterIdList(c.handle, &count, ids, sizeof ids), ORV_STS_OK);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(ids[1], 0x52u);
    // h, index and id start non-zero, so the checks can see a failed lookup write 0 into them.
    ORV_HANDLE h = 1;
    EXPECT_EQ(OrvGetHandleForAdapterId(c.handle, 0x52, &h), ORV_STS_OK);
    EXPECT_EQ(h, 0x2222u);
    EXPECT_EQ(OrvGetHandleForAdapterId(c.handle, 0x99, &h), ORV_STS_NOT_FOUND);
    EXPECT_EQ(h, 0u);
    uint32_t index = 9;
    EXPECT_EQ(OrvGetAdapterIdIndex(c.handle, 0x52, &index), ORV_STS_OK);
    EXPECT_EQ(index, 1u);
    // Index 2 equals adapterListCount, one past the last filled slot, so both by-index lookups
    // report NOT_FOUND.
    EXPECT_EQ(OrvGetHandleByIndex(c.handle, 2, &h), ORV_STS_NOT_FOUND);
    uint32_t id = 1;
    EXPECT_EQ(OrvGetAdapterIdByIndex(c.handle, 2, &id), ORV_STS_NOT_FOUND);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(GetAdapterIdForHandle(c, 0x2222), 0x52u);

    // The two ids differ only in their last field. For the context's own id 0x51 no partner handle
    // is found (0). For 0x52 the handle of the matching list entry, 0x2222, comes back.
    ORV_DEVICE_ID own{0, 1, 2, 0, 0, 0x51}, partner{0, 1, 2, 0, 0, 0x52};
    EXPECT_EQ(FindPartnerHandleForDevice(c, own), 0u);
    EXPECT_EQ(FindPartnerHandleForDevice(c, partner), 0x2222u);

    // A handle that is not open.
    EXPECT_EQ(OrvGetAdapterIdList(0x777, &count, ids, sizeof ids), ORV_STS_INVALID_HANDLE);
    EXPECT_EQ(OrvGetHandleByIndex(0x777, 0, &h), ORV_STS_INVALID_HANDLE);
    EXPECT_EQ(OrvGetServiceRegistration(0x777, &id), ORV_STS_INVALID_HANDLE);
    // OrvGetScsiMethod returns a plain value rather than a status, so an unknown handle shows up
    // as 0.
    EXPECT_EQ(OrvGetScsiMethod(0x777), 0u);
}

// Ten inserts leave eight entries. A second kind-2 event with the same words at 8 and 24 replaces
// the queued one. A repeated kind-1 event with code 3 and the same details collapses. Repeats of
// code 2 and of kind 4 stay separate. The first entry popped keeps its place at the front but
// carries the later progress word 40.
TEST_F(HandleTableTest, ARepeatedJobProgressUpdatesTheQueuedEntry) {
    // Builds a kAifSize-byte event whose fields start 32 bytes in. The kind is at field offset 0,
    // then three words at 8, 24 and 32; every other byte is zero.
    auto aif = [](uint32_t kind, uint32_t w8, uint32_t w24, uint32_t w32) {
        std::array<uint8_t, kAifSize> a{};
        auto put = [&](size_t off, uint32_t v) { std::memcpy(a.data() + 32 + off, &v, 4); };
        put(0, kind);
        put(8, w8);
        put(24, w24);
        put(32, w32);
        return a;
    };
    CAifQueue q;
    q.Insert(aif(2, 5, 9, 10).data());
    q.Insert(aif(2, 5, 9, 40).data());  // the same job, further on
    q.Insert(aif(2, 6, 9, 10).data());  // another job
    q.Insert(aif(1, 3, 0, 0).data());   // "changed" events collapse
    q.Insert(aif(1, 3, 0, 0).data());
    q.Insert(aif(1, 2, 0, 0).data());  // other events never do
    q.Insert(aif(1, 2, 0, 0).data());
    q.Insert(aif(1, 3, 1, 0).data());  // same code, other details
    q.Insert(aif(4, 0, 0, 0).data());
    q.Insert(aif(4, 0, 0, 0).data());
    ASSERT_EQ(q.size(), 8u);
    std::array<uint8_t, kAifSize> out;
    ASSERT_TRUE(q.Pop(out.data()));
    EXPECT_EQ(out, aif(2, 5, 9, 40));
}

}  // namespace
