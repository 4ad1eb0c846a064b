/*
 * Tests the path a FIB takes to the driver, along with the small OS helpers beside it. pausedQuery
 * builds a query whose header carries stale caller values, so the tests can see which fields
 * faos_SendReceiveFIB overwrites, which it keeps and what it copies back. Further tests cover the
 * debug log, a failing ioctl and its error text, the access and routing checks that stop a FIB
 * before the driver, the system time and OS type, and the forced crash.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "tests/ubocli/api/core/adapter_fixture.h"
#include "ubocli/api/core/fib_transport.h"
#include "ubocli/api/core/status_texts.h"
#include "ubocli/os/debug_log.h"
#include "ubocli/os/wire/orv_driver.h"

namespace {

using namespace ubo;
using FibTransportTest = ubotest::AdapterTest;

// The test below expects Size to be kept while StructType, SenderSize and SenderData are replaced.
// The data bytes count up from 0, so a misplaced copy shows.
ORV_FIB pausedQuery() {
    ORV_FIB fib{};
    fib.Header.XferState = kFibXferStateHost;
    fib.Header.Command = kFibIsAdapterPaused;
    fib.Header.StructType = 3;  // whatever the caller left
    fib.Header.Size = 4;
    fib.Header.SenderSize = 77;
    fib.Header.SenderData = 0xDEAD;
    for (size_t i = 0; i < sizeof fib.data; ++i) fib.data[i] = static_cast<uint8_t>(i);
    return fib;
}

TEST_F(FibTransportTest, WhatReachesTheDriver) {
    ORVAPI_CONTEXT& c = open();
    ORV_FIB fib = pausedQuery();
    uint64_t before = uboemu::requestCount();
    ASSERT_EQ(faos_SendReceiveFIB(c, fib), ORV_STS_OK);
    auto sent = since(before);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, ORVCTL_SENDFIB);
    const std::vector<uint8_t>& b = sent[0].record;
    // The whole 512-byte FIB goes out in one SENDFIB request.
    ASSERT_EQ(b.size(), 512u);
    EXPECT_EQ(word(b, 0), 1048577u);
    EXPECT_EQ(b[6], 1);                  // StructType
    EXPECT_EQ(word(b, 8) >> 16, 512u);   // SenderSize
    EXPECT_EQ(word(b, 8) & 0xFFFF, 4u);  // Size unchanged
    EXPECT_EQ(word(b, 20), 0u);          // SenderData
    EXPECT_EQ(word(b, 4) & 0xFFFF, 704u);
    // The 480 data bytes follow the 32-byte header unchanged.
    for (size_t i = 0; i < 480; ++i) ASSERT_EQ(b[32 + i], static_cast<uint8_t>(i)) << i;
    EXPECT_EQ(fib.data[0], 0);  // the adapter is not paused: the reply is in place
}

// At level 3 the debug log shows each FIB's header and the transport's
// exit; its entry line needs level 5.
TEST_F(FibTransportTest, AtLevelThreeTheLogHasTheHeaderDumpAndTheExit) {
    ORVAPI_CONTEXT& c = open();
    OrvUxDbgResetForTest();
    std::string level = "-L3", group = "-MADAPTER";
    ASSERT_EQ(OrvUxDbgParseOption(level.data()), 1);
    ASSERT_EQ(OrvUxDbgParseOption(group.data()), 1);
    ORV_FIB fib = pausedQuery();
    EXPECT_EQ(faos_SendReceiveFIB(c, fib), ORV_STS_OK);
    const std::string log = ubotest::readHostFile(inSandbox("/var/log/dbg.api"));
    OrvUxDbgResetForTest();
    EXPECT_NE(log.find("-- faos_SendReceiveFIB: Size=4, StructType="), std::string::npos) << log;
    EXPECT_NE(log.find("<- faos_SendReceiveFIB with fd="), std::string::npos) << log;
    EXPECT_EQ(log.find("-> faos_SendReceiveFIB"), std::string::npos) << log;
}

// The emulated seam with one ioctl that fails with a chosen errno.
struct FailingIoctl : ubotest::FastClockSeam {
    int err = 0;
    // Every ioctl through this seam fails, and errno is set to err first so the caller reads the
    // chosen code.
    int ioctl(int, unsigned long, void*) override {
        errno = err;
        return -1;
    }
};

TEST_F(FibTransportTest, ARefusedFibGives479WithTheSystemErrorInItsText) {
    ORVAPI_CONTEXT& c = open();
    struct Case {
        int err;
        const char* text;
    } cases[] = {
        {0, "The driver could not execute the requested IOCTL SENDFIB,   0=."},
        {5, "The driver could not execute the requested IOCTL SENDFIB,   5=Input/output error."},
    };
    // A fresh seam per case fails the send with that errno. The text for ORV_STS_UX_IOCTL_FAILED
    // then shows the errno and its system message, with nothing after '=' when errno is 0.
    for (const Case& k : cases) {
        FailingIoctl seam;
        seam.err = k.err;
        ORV_FIB fib = pausedQuery();
        EXPECT_EQ(faos_SendReceiveFIB(c, fib), ORV_STS_UX_IOCTL_FAILED);
        char text[kErrorTextSize];
        OrvGetErrorTextA(ORV_STS_UX_IOCTL_FAILED, text);
        EXPECT_STREQ(text, k.text);
    }
}

TEST_F(FibTransportTest, RoutesByContextAndTheRawSendNeedsWriteOrLowLevelAccess) {
    ORVAPI_CONTEXT& ro = open(L"ubo0", ORV_ACC_READ_ONLY);
    ORVAPI_CONTEXT& ll = open(L"ubo1", ORV_ACC_LL_READ_ONLY);
    ORV_FIB fib = pausedQuery();
    uint64_t before = uboemu::requestCount();
    // A plain read-only handle is refused before any request is sent.
    EXPECT_EQ(OrvSendReceiveFIB(ro.handle, &fib), ORV_STS_NOT_OPEN_RW_OR_LL);
    EXPECT_EQ(uboemu::requestCount(), before);

    // A low-level read-only handle may send, and exactly one request goes out.
    EXPECT_EQ(OrvSendReceiveFIB(ll.handle, &fib), ORV_STS_OK);
    EXPECT_EQ(uboemu::requestCount(), before + 1);

    struct Route {
        uint32_t kind, partner;
        ORV_STATUS status;
    } routes[] = {{1, 0, 514}, {0, 1, 514}, {0, 7, 59}, {5, 0, 60}};
    for (const Route& r : routes) {
        ll.kind = r.kind;
        ll.partnerKind = r.partner;
        EXPECT_EQ(internalSendReceiveFIB(ll, fib, false), r.status) << r.kind << "," << r.partner;
        EXPECT_THROW(internalSendReceiveFIB(ll, fib, true), ORV_STATUS);
    }
    ll.kind = 0;
    ll.partnerKind = 0;
    EXPECT_EQ(uboemu::requestCount(), before + 1);  // none of them reached the driver
    try {
        // The synchronous send throws ORV_STS_NOT_IMPLEMENTED rather than returning it.
        internalSendReceiveSynchFIB(ll, fib);
        ADD_FAILURE();
    } catch (ORV_STATUS s) {
        EXPECT_EQ(s, ORV_STS_NOT_IMPLEMENTED);
    }
    EXPECT_EQ(OrvUnsupportedOsRequest(ll.handle, 0, 0, 0, 0, 0, 0), ORV_STS_NOT_ON_THIS_OS);
}

TEST(OsHelpers, SystemTimeAndHostOs) {
    ubotest::TempDir root;
    uboemu::resetForTest(root.path());
    // 1000000000 is Sunday 2001-09-09 01:46:40 UTC; one hour east.
    uboemu::loadScenarioText(R"({"host": {"time": 1000000000, "utc_offset": 3600}})");
    OrvSystemTime utc{}, local{};
    // true asks for UTC and false for local time, which adds the 3600-second offset, so 01:46
    // becomes 02:46.
    faos_GetSystemTime(true, utc);
    faos_GetSystemTime(false, local);
    EXPECT_EQ(utc.year, 2001);
    EXPECT_EQ(utc.month, 9);
    // Weekdays count from Sunday as 0.
    EXPECT_EQ(utc.weekday, 0);
    EXPECT_EQ(utc.day, 9);
    EXPECT_EQ(utc.hour, 1);
    EXPECT_EQ(local.hour, 2);
    EXPECT_EQ(local.minute, 46);
    EXPECT_EQ(local.second, 40);
    EXPECT_EQ(faos_GetOsType(), 5u);
}

void noteAndReturn(int) {
    const char text[] = "handler ran\n";
    // The handler calls only write. If the write fails, it exits with 3, and the death test then
    // fails on that exit code.
    if (::write(2, text, sizeof text - 1) < 0) _exit(3);
}

// The forced crash ends the process with a memory fault, also when the
// process's own handler for it runs first and returns.
TEST(ForceCrashDeathTest, EndsTheProcessWithAMemoryFault) {
    // The threadsafe style re-runs the test binary for each death check rather than forking the
    // current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::signal(SIGSEGV, SIG_DFL);
            faos_ForceCrash();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    // A handler that returns does not stop the crash. The process still dies by SIGSEGV after the
    // handler's message reaches stderr.
    EXPECT_EXIT(
        {
            std::signal(SIGSEGV, noteAndReturn);
            faos_ForceCrash();
        },
        ::testing::KilledBySignal(SIGSEGV), "handler ran");
}

}  // namespace
