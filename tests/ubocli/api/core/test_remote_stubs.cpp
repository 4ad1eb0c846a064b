/*
 * Checks that the stubs for network, mail, remote and partner features answer with fixed values.
 * Stubs that return a status give it directly. Those declared to return nothing throw their status
 * as an ORV_STATUS exception. faos_GetBenchmark also zeroes its out value while it reports
 * NOT_ON_THIS_OS.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/core/remote_stubs.h"

namespace {

using namespace ubo;

// Lambdas bind arguments for the stubs that take any, so every row can be called the same way
// through std::function. Stubs returning other types are cast to int32_t for the comparison.
TEST(RemoteStubs, FixedAnswers) {
    struct Row {
        const char* name;
        std::function<int32_t()> stub;
        int32_t answer;
    } rows[] = {
        {"NetworkEnumAdapters", NetworkEnumAdapters, 514},
        {"NetworkListMachines", NetworkListMachines, 514},
        {"NetworkLockMachine", [] { return NetworkLockMachine(kNetwareMarker, "srv", 1); }, 514},
        {"MailSendTestMessage", MailSendTestMessage, 514},
        {"SetFibTimeoutMode", [] { return SetFibTimeoutMode(0x1000, 1); }, 514},
        {"faos_FormatDrive", faos_FormatDrive, 514},
        {"OrvExposeContainers", [] { return OrvExposeContainers(0x1000); }, 1},
        {"EnableContainerByDiskSet", [] { return EnableContainerByDiskSet(0x1000, 1, 1); }, 1},
        {"ListHostContainers", [] { return ListHostContainers(0x1000, nullptr, 0, nullptr); }, 66},
        {"NetworkRegisterOpenWithService",
         [] { return int32_t(NetworkRegisterOpenWithService(0x1000, L"UBO0", 1)); }, 0},
        {"faos_CtrHostNumber", [] { return faos_CtrHostNumber(0x1000, 0); }, -1},
        {"CtrIsDynamicDisk", [] { return int32_t(CtrIsDynamicDisk(0x1000, 0)); }, 0},
        {"AdapterIsClustered", [] { return int32_t(AdapterIsClustered(nullptr)); }, 0},
        {"OrvRemoteCall2A", [] { return OrvRemoteCall2A(nullptr, "ubo0", 3); }, 514},
        {"OrvRemoteCall4W", [] { return OrvRemoteCall4W(L"HOST", L"ubo0", 3); }, 514},
    };
    // The row name is streamed into the failure message, so a wrong answer names the stub that
    // gave it.
    for (const Row& r : rows) EXPECT_EQ(r.stub(), r.answer) << r.name;

    // Starts at 77, so the check can see the stub write 0 even though it reports NOT_ON_THIS_OS.
    uint32_t benchmark = 77;
    EXPECT_EQ(faos_GetBenchmark(0x1000, &benchmark), ORV_STS_NOT_ON_THIS_OS);
    EXPECT_EQ(benchmark, 0u);
}

TEST(RemoteStubs, StubsWithoutAStatusToReturnThrowIt) {
    struct Row {
        const char* name;
        void (*stub)();
        ORV_STATUS thrown;
    } rows[] = {
        {"NetworkOpenAdapter", NetworkOpenAdapter, 514},
        {"faos_DriveLetter", faos_DriveLetter, 514},
        {"LocalFileSystemStub", LocalFileSystemStub, 514},
        {"RemoteStubThrow", RemoteStubThrow, 514},
        {"PartnerStubThrow", PartnerStubThrow, 514},
        {"LocalSendReceiveSynchFIB", LocalSendReceiveSynchFIB, 66},
    };
    // got stays 0 if a stub returns without throwing. That fails the comparison, because every
    // expected status is non-zero.
    for (const Row& r : rows) {
        ORV_STATUS got = 0;
        try {
            r.stub();
        } catch (ORV_STATUS s) {
            got = s;
        }
        EXPECT_EQ(got, r.thrown) << r.name;
    }
}

}  // namespace
