/*
 * Tests ApiFrame, the wrapper the public routines run their work in. It looks the handle up,
 * checks the routine's gate against the context's access type, pause, partner arrival and
 * drovanAdapter, takes the adapter mutex where the access type calls for it, marks the call in
 * progress, runs the work and turns a thrown ORV_STATUS into the result. The tests open contexts
 * through a fixture's open(access) under a virtual clock; the last group counts handle-table
 * lookups through the mutex lines in the debug log. After each call the mutex must be back at
 * depth 0 and the in-progress mark cleared.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "tests/ubocli/api/core/context_fixture.h"
#include "tests/ubocli/os/debug_log_fixture.h"
#include "tests/ubocli/os/fast_clock_seam.h"
#include "ubocli/api/core/call_frame.h"

namespace ubo {
// The tests only need an object whose address can be stored in a context's drovanAdapter.
class CDrovanAdapter {};
}  // namespace ubo

namespace {

using namespace ubo;

class CallFrameTest : public ubotest::ContextTest {
  protected:
    // A routine of class `gate` whose work notes that it ran and whether it
    // held the adapter mutex.
    ORV_STATUS call(ORV_HANDLE handle, Gate gate) {
        ran = false;
        // No routine name is passed for these calls.
        return ApiFrame(handle, gate, nullptr, [&](ORVAPI_CONTEXT& c) {
            ran = true;
            // heldByCaller tells whether this thread owns the mutex while the work runs.
            locked = c.adapterMutex->heldByCaller();
            return ORV_STS_OK;
        });
    }
    bool ran = false;
    bool locked = false;
    ubotest::FastClockSeam clock;
};

TEST_F(CallFrameTest, GateMatrix) {
    CDrovanAdapter drovan;
    struct Row {
        Gate gate;
        uint32_t access;
        bool paused, partnerArrived, isDrovan;
        ORV_STATUS result;
    } rows[] = {
        {Gate::ReadWriteDvnCap, 0, false, false, false, 122},
        {Gate::ReadWriteDvnCap, 2, false, false, false, 122},
        {Gate::ReadWriteDvnCap, 1, false, false, false, 1},
        {Gate::ReadWriteDvnCap, 3, false, false, false, 1},
        {Gate::ReadWriteDvnCap, 6, false, false, false, 1},
        {Gate::ReadWriteDvnCap, 1, true, false, false, 129},
        {Gate::RwPauseOkDvnCap, 1, true, false, false, 1},
        {Gate::ReadOnlyDvnCap, 7, false, false, false, 123},
        {Gate::ReadOnlyDvnCap, 0, true, false, false, 129},
        {Gate::ReadOnlyPauseOkDvnCap, 0, true, false, false, 1},
        {Gate::ClusterAccessDvnCap, 0, false, false, false, 122},
        {Gate::ClusterAccessDvnCap, 2, false, false, false, 122},
        {Gate::ClusterAccessDvnCap, 4, false, false, false, 122},
        {Gate::ClusterAccessDvnCap, 5, false, false, false, 122},
        {Gate::ClusterAccessDvnCap, 8, true, false, false, 1},
        {Gate::RawFib, 0, false, false, false, 124},
        {Gate::RawFib, 2, false, false, false, 1},
        {Gate::RawFib, 1, true, false, false, 129},
        {Gate::ReadOnly, 1, false, false, true, 31},
        {Gate::ReadWrite, 0, false, false, true, 31},  // Drovan comes before the gate
        {Gate::ReadOnlyDvnCap, 1, false, false, true, 1},
        {Gate::ReadOnly, 1, false, true, false, 512},
        {Gate::ClusterAccessDvnCap, 1, false, true, false, 512},
        {Gate::ReadOnly, 8, false, true, false, 1},
        {Gate::ReadOnly, 9, false, true, false, 1},
    };
    // Each row opens a context with its access type and sets the state the gates inspect; the work
    // must run exactly when the row expects OK.
    for (const Row& r : rows) {
        ORVAPI_CONTEXT& c = open(r.access);
        c.paused = r.paused;
        c.partnerArrived = r.partnerArrived;
        // Partner rows also list two adapters.
        if (r.partnerArrived) c.adapterListCount = 2;
        c.drovanAdapter = r.isDrovan ? &drovan : nullptr;
        EXPECT_EQ(call(c.handle, r.gate), r.result)
            << GateOf(r.gate).name << " access " << r.access;
        EXPECT_EQ(ran, r.result == ORV_STS_OK) << GateOf(r.gate).name;
        c.drovanAdapter = nullptr;
    }
    // An unknown handle fails before any gate check, for classes with and without the Dvn suffix.
    EXPECT_EQ(call(0x999, Gate::ReadOnlyPauseOkDvnCap), ORV_STS_INVALID_HANDLE);
    EXPECT_EQ(call(0x999, Gate::ReadWrite), ORV_STS_INVALID_HANDLE);
}

TEST_F(CallFrameTest, OnlyLocalOpensOtherThanLowLevelReadOnlyAndUtilityTakeTheMutex) {
    // Access types 0, 1, 3 and 8 run the work with the mutex held.
    for (uint32_t access : {0u, 1u, 3u, 8u}) {
        call(open(access).handle, Gate::ReadOnlyPauseOkDvnCap);
        EXPECT_TRUE(ran && locked) << access;
    }
    // Access types 2 and 6 run without the mutex, yet the call is still marked in progress and the
    // mark is cleared afterwards.
    for (uint32_t access : {2u, 6u}) {
        ORVAPI_CONTEXT& c = open(access);
        ApiFrame(c.handle, Gate::ReadOnlyPauseOkDvnCap, nullptr, [&](ORVAPI_CONTEXT& ctx) {
            EXPECT_EQ(ctx.callInProgress, 1u);  // still marked
            EXPECT_FALSE(ctx.adapterMutex->heldByCaller()) << access;
            return ORV_STS_OK;
        });
        EXPECT_EQ(c.callInProgress, 0u);
    }
}

TEST_F(CallFrameTest, APausedReadWriteCallTakesTheMutexBeforeItRefuses) {
    // With the mutex held elsewhere for good, the read-write class waits for
    // it (and gives up after two minutes), the read-only class refuses at once.
    ORVAPI_CONTEXT& c = open(ORV_ACC_READ_WRITE);
    c.paused = 1;
    // The main thread holds the mutex until both calls on the other thread have returned.
    faos_WaitForAndGetMutex(c.adapterMutex);
    ORV_STATUS rw = 0, ro = 0;
    std::thread([&] {
        rw = call(c.handle, Gate::ReadWriteDvnCap);
        ro = call(c.handle, Gate::ReadOnlyDvnCap);
    }).join();
    faos_ReleaseMutex(c.adapterMutex);
    EXPECT_EQ(rw, ORV_STS_UX_MUTEX_GET_LOCK);
    // 120000 virtual ms is the full two-minute wait; the read-only call added nothing to it.
    EXPECT_EQ(clock.virtualMs(), 120000u);
    EXPECT_EQ(ro, ORV_STS_ADAPTER_PAUSED);
    // With the mutex free, the read-write call takes it, then refuses as paused and releases it.
    EXPECT_EQ(call(c.handle, Gate::ReadWriteDvnCap), ORV_STS_ADAPTER_PAUSED);
    EXPECT_FALSE(c.adapterMutex->locked());
    EXPECT_EQ(c.adapterMutex->depth(), 0);
}

TEST_F(CallFrameTest, ANestedCallOnOneThreadDoesNotDeadlockAndFreesTheMutex) {
    ORVAPI_CONTEXT& c = open();
    ORV_STATUS inner = 0;
    ORV_STATUS outer = ApiFrame(c.handle, Gate::ReadWriteDvnCap, nullptr, [&](ORVAPI_CONTEXT&) {
        // The inner frame on the same thread sees the mutex held and the call marked, so it
        // neither locks again nor clears the mark.
        inner = call(c.handle, Gate::ReadOnlyDvnCap);
        EXPECT_TRUE(locked);
        EXPECT_EQ(c.adapterMutex->depth(), 1);  // not taken twice
        EXPECT_EQ(c.callInProgress, 1u);
        return ORV_STS_OK;
    });
    EXPECT_EQ(outer, ORV_STS_OK);
    EXPECT_EQ(inner, ORV_STS_OK);
    EXPECT_EQ(c.adapterMutex->depth(), 0);
    EXPECT_EQ(c.callInProgress, 0u);
}

TEST_F(CallFrameTest, ACallOnAnotherThreadDuringATaskWaitRunsLocked) {
    // The outer call gives the mutex up while it waits for a task, leaving
    // its call marked in progress; a second thread's call must still take
    // the mutex rather than take the mark for its own enclosing call.
    ORVAPI_CONTEXT& c = open();
    bool otherLocked = false;
    bool otherRan = false;
    ApiFrame(c.handle, Gate::ReadWriteDvnCap, nullptr, [&](ORVAPI_CONTEXT& ctx) {
        faos_ReleaseMutex(ctx.adapterMutex);
        std::thread([&] {
            // This frame runs while the outer call is marked in progress but the mutex is free, so
            // it has to take the mutex itself.
            ApiFrame(c.handle, Gate::ReadOnlyDvnCap, nullptr, [&](ORVAPI_CONTEXT& inner) {
                otherRan = true;
                otherLocked = inner.adapterMutex->heldByCaller();
                return ORV_STS_OK;
            });
        }).join();
        // Retaking the mutex before returning lets the outer frame's own release balance it.
        faos_WaitForAndGetMutex(ctx.adapterMutex);
        return ORV_STS_OK;
    });
    EXPECT_TRUE(otherRan);
    EXPECT_TRUE(otherLocked);
    EXPECT_EQ(c.adapterMutex->depth(), 0);
}

TEST_F(CallFrameTest, AThrownStatusIsTheResultAndTheScratchBufferIsFreed) {
    ORVAPI_CONTEXT& c = open();
    ORV_STATUS st = ApiFrame(c.handle, Gate::ReadOnlyDvnCap, "OrvTask", [&](ORVAPI_CONTEXT& ctx) {
        // The scratch slot takes the malloc'd block; the frame must free it even when the work
        // throws.
        ctx.scratch.hold(std::malloc(64));
        throw ORV_STATUS{37};
        // Never reached, but it gives the lambda its ORV_STATUS return type.
        return ORV_STS_OK;
    });
    EXPECT_EQ(st, 37);
    EXPECT_FALSE(c.scratch.holding());
    EXPECT_EQ(c.adapterMutex->depth(), 0);
    EXPECT_EQ(c.callInProgress, 0u);
}

// How often the frame looks the handle up, counted by the handle table's
// mutex in the debug log: the classes that refuse Drovan adapters look it up
// once more before the access gate.
class FrameLookupTest : public ubotest::DebugLogTest {
  protected:
    // Builds a bare read-write context by hand: an emptied handle table, its own mutex, a handle
    // registered for it and one adapter-list entry holding that handle.
    void SetUp() override {
        DebugLogTest::SetUp();
        FreeHandleTable();
        context.accessType = ORV_ACC_READ_WRITE;
        context.adapterMutex = faos_CreateMutex("UboWrapperMutexUBO0");
        context.handle = NewAdapterHandle(&context);
        context.adapterList[0] = {context.handle, 7, 0};
        context.adapterListCount = 1;
    }
    // Undoes SetUp in reverse: the handle goes before its mutex is destroyed, and the table is
    // freed last.
    void TearDown() override {
        RemoveAdapterHandle(context.handle);
        faos_DestroyMutex(context.adapterMutex);
        context.adapterMutex = nullptr;
        FreeHandleTable();
        DebugLogTest::TearDown();
    }
    // The "-> waitForAndGetMutex" lines written since `from` for the mutex
    // whose trace quad starts with `quad`.
    size_t waitsSince(size_t from, const std::string& quad) const {
        std::string text = logText().substr(from);
        std::string needle = "-> waitForAndGetMutex-(" + quad;
        size_t n = 0;
        // Resuming the search at at + 1 counts each occurrence once.
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
            ++n;
        return n;
    }
    ORVAPI_CONTEXT context;
};

TEST_F(FrameLookupTest, ClassesWithoutDrovanSupportLookTheHandleUpTwice) {
    // Level 5 for every group, so each mutex wait is logged.
    enable("-L5", "-MALL");
    // The table's mutex: the one a bare lookup takes.
    ASSERT_EQ(HandleToContext(context.handle), &context);
    std::string text = logText();
    size_t at = text.find("-> waitForAndGetMutex-(");
    ASSERT_NE(at, std::string::npos) << text;
    at += std::strlen("-> waitForAndGetMutex-(");
    // The text up to and including the first comma after the opening parenthesis names the table's
    // mutex in later lines.
    std::string quad = text.substr(at, text.find(',', at) + 1 - at);
    struct Row {
        Gate gate;
        size_t lookups;
    } rows[] = {
        {Gate::ReadOnlyDvnCap, 1},  {Gate::ReadOnlyPauseOkDvnCap, 1}, {Gate::ReadWriteDvnCap, 1},
        {Gate::RwPauseOkDvnCap, 1}, {Gate::ClusterAccessDvnCap, 1},   {Gate::RawFib, 1},
        {Gate::ReadOnly, 2},        {Gate::ReadOnlyPauseOk, 2},       {Gate::ReadWrite, 2},
        {Gate::ClusterAccess, 2},
    };
    for (const Row& r : rows) {
        size_t from = logText().size();
        EXPECT_EQ(
            ApiFrame(context.handle, r.gate, nullptr, [](ORVAPI_CONTEXT&) { return ORV_STS_OK; }),
            ORV_STS_OK)
            << GateOf(r.gate).name;
        // The Dvn-suffixed classes and RawFib look the handle up once; the four without the suffix
        // look it up twice.
        EXPECT_EQ(waitsSince(from, quad), r.lookups) << GateOf(r.gate).name;
    }
}

}  // namespace
