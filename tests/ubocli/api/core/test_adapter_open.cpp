#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fork_alone.h"
#include "tests/ubocli/api/core/open_fixture.h"
#include "ubocli/api/core/adapter_queries.h"
#include "ubocli/api/core/adapter_record.h"
#include "ubocli/api/core/container_numbers.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/api/core/status_texts.h"
#include "ubocli/api/core/wide_string.h"
#include "ubocli/api/engine/container_checks.h"
#include "ubocli/api/engine/container_info.h"
#include "ubocli/api/engine/ct_create.h"
#include "ubocli/api/events/aif_thread.h"
#include "ubocli/api/maintenance/container_cache.h"
#include "ubocli/os/adapter_lock.h"

namespace {

using namespace ubo;
using ubotest::OpenTest;

std::string text(ORV_STATUS st) {
    char t[1024] = {};
    OrvGetErrorTextA(st, t);
    return t;
}

TEST_F(OpenTest, AnOpenFillsTheGeneralInformationAndACloseUndoesIt) {
    load(R"({"ubo": {"adapters": [{"host": 0, "info": {"type": 8, "board_oem": 2,
        "features": 2053, "alarm_on": true, "model": "UBO-2200S"},
        "disks": [{"bus": 1, "target": 0}]}]}})");
    ORV_HANDLE h = 0;
    ASSERT_EQ(open(L"ubo0", kAccessReadWriteAlias, &h), ORV_STS_OK);
    EXPECT_GE(h, 0x1000u);
    ORVAPI_CONTEXT* c = HandleToContext(h);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->accessType, ORV_ACC_READ_WRITE);  // 11 is stored as 1
    EXPECT_EQ(c->eventThreadStarted, 1u);
    ORV_GENERAL_INFO g{};
    OrvGetGeneralInformation(h, &g);
    char s[32];
    NarrowFromWide(s, g.deviceName, sizeof s);
    EXPECT_STREQ(s, "UBO0");
    NarrowFromWide(s, g.machineName, sizeof s);
    EXPECT_STREQ(s, ".");
    NarrowFromWide(s, g.modelName, sizeof s);
    EXPECT_STREQ(s, "UBO-2200S");
    EXPECT_EQ(g.adapterType, 6u);          // type 8
    EXPECT_EQ(g.oemCode, 3u);              // board OEM id 2
    EXPECT_EQ(g.busCount, 2u);             // a disk on bus 1
    EXPECT_EQ(g.devicesPerBus, 15u);       // highest target id
    EXPECT_EQ(g.highestContainer, 63u);    // 64 container numbers
    EXPECT_EQ(g.containerCountWord, 24u);  // of which the host sees 24
    EXPECT_EQ(g.minChunkSize, 8192u);
    EXPECT_EQ(g.maxChunkSize, 1048576u);
    EXPECT_EQ(g.maxPartitions, 64u);
    EXPECT_EQ(g.alarmState, 1u);
    EXPECT_EQ(g.minContainerSize, 10485760u);  // the transfer limit of an own channel
    EXPECT_EQ(g.partitionTableSize, 30u);
    EXPECT_EQ(g.osType, 5u);
    EXPECT_EQ(g.accessMode, 1u);
    EXPECT_NE(g.serialNumber, 0u);
    EXPECT_EQ(c->adapterList[0].adapterId, g.serialNumber);
    EXPECT_EQ(c->busKinds[0], 1u);
    EXPECT_EQ(c->busKinds[1], 1u);

    forget(h);
    EXPECT_EQ(OrvCloseAdapter(h), ORV_STS_OK);
    EXPECT_EQ(HandleToContext(h), nullptr);
    EXPECT_EQ(OrvCloseAdapter(h), ORV_STS_INVALID_HANDLE);  // a second close
    EXPECT_EQ(uboemu::adapterEventRegistrations(0), 0u);    // the thread's slot is gone
}

// An adapter that answers a count of 0 has no container numbers: no number
// passes the container checks, none is free for a new container, and the
// walks over them find nothing (rather than take the highest number, one
// less, as 4,294,967,295).
TEST_F(OpenTest, AContainerCountOfZeroMeansNoContainerNumbers) {
    load(R"({"ubo": {"adapters": [{"host": 0, "info": {"container_count": 0},
        "disks": [{"target": 0}]}]}})");
    ORV_HANDLE h = 0;
    ASSERT_EQ(open(L"ubo0", ORV_ACC_READ_WRITE, &h), ORV_STS_OK);
    ORVAPI_CONTEXT& c = *HandleToContext(h);
    EXPECT_EQ(ContainerNumbers(c.generalInformation), 0u);
    EXPECT_EQ(PCK_CheckContainerState(c, 0, 0, nullptr), 41u);
    EXPECT_EQ(PCK_CheckContainerState(c, 3, 0, nullptr), 41u);
    try {
        CT_AllocateContainerNumber(c, true, false);
        ADD_FAILURE() << "a number was allocated";
    } catch (ORV_STATUS st) {
        EXPECT_EQ(st, ORV_STS_NO_FREE_CONTAINER);
    }
    EXPECT_EQ(OrvCheckOrphanedCacheData(h, 0), 0u);
    std::vector<uint8_t> buffer(kContainerInfoListBytes);
    EXPECT_EQ(
        OrvGetContainerInfo(h, 1, nullptr, reinterpret_cast<ORV_CONTAINER_INFO*>(buffer.data()),
                            kContainerInfoListBytes),
        ORV_STS_END_OF_CONTAINERS);
    forget(h);
    EXPECT_EQ(OrvCloseAdapter(h), ORV_STS_OK);
}

TEST_F(OpenTest, RefusalsOfTheOpenLeaveNoHandleBehind) {
    struct Case {
        const char* scenario;
        const wchar_t* name;
        ORV_STATUS status;
    } cases[] = {
        {R"({"ubo": {"adapters": [{"info": {"paused": true}}]}})", L"ubo0", 301},
        {R"({"ubo": {"adapters": [{"info": {"cluster_mode": 1}}]}})", L"ubo0", 575},
        {R"({"ubo": {"adapters": [{"info": {"cluster_mode": 2, "cluster_flag2": 1}}]}})", L"ubo0",
         575},
        {R"({"ubo": {"driver": {"build": 1000}, "adapters": [{}]}})", L"ubo0", 84},
        {R"({"ubo": {"adapters": [{"info": {"software_build": 1000}}]}})", L"ubo0", 85},
        {R"({"ubo": {"driver": {"accepts_library": false}, "adapters": [{}]}})", L"ubo0", 87},
        {R"({"ubo": {"adapters": [{"info": {"accepts_library": false}}]}})", L"ubo0", 88},
        {R"({"ubo": {"adapters": [{}]}})", L"ubo5", 3},
        {R"({"ubo": {"adapters": [{"faults": [{"type": "open"}]}]}})", L"ubo0", 3},
        {R"({"ubo": {"adapters": [{"faults": [{"type": "open", "errno": "EACCES"}]}]}})", L"ubo0",
         484},
        {R"({"ubo": {"adapters": [{"faults": [{"type": "errno", "code": "0x42008"}]}]}})", L"ubo0",
         479},
        // More container numbers (or host-visible ones) than the API has:
        // the adapter's records are invalid, whatever it holds.
        {R"({"ubo": {"adapters": [{"faults": [{"type": "reply", "code": 4, "reply": 65}]}]}})",
         L"ubo0", 61},
        {R"({"ubo": {"adapters": [{"faults": [{"type": "reply", "code": 4,
            "reply": 2147483647}]}]}})",
         L"ubo0", 61},
        {R"({"ubo": {"adapters": [{"faults": [{"type": "reply", "code": 4, "total": 65}]}]}})",
         L"ubo0", 61},
        {R"({"ubo": {"adapters": [{}]}})", L"DVN0", 3},
        {R"({"ubo": {"adapters": [{}]}})", L"qaz0", 473},
        {R"({"ubo": {"adapters": [{}]}})", L"\\\\elsewhere\\ubo0", 514},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.scenario);
        load(k.scenario);
        ORV_HANDLE h = 77;
        EXPECT_EQ(open(k.name, ORV_ACC_READ_WRITE, &h), k.status);
        EXPECT_EQ(h, 0u);
        EXPECT_TRUE(HandleTableContexts().empty());
        EXPECT_EQ(uboemu::adapterEventRegistrations(0), 0u);
        // Whatever the open took it gave back: another process may take it.
        EXPECT_EQ(AdapterLockList().head, nullptr);
    }
    EXPECT_EQ(text(301),
              "The controller cannot be opened because it is paused.  Please wait until the "
              "controller resumes operation.");
    EXPECT_EQ(text(575),
              "Clustering is not supported, please shutdown the system and disable clustering "
              "channels via BIOS.");
}

TEST_F(OpenTest, AClusteredAdapterOpensWhenClusteringIsAllowedForAll) {
    load(R"({"ubo": {"adapters": [{"info": {"cluster_mode": 1}}]}})");
    OrvSetClusterForAll();
    ORV_HANDLE h = 0;
    EXPECT_EQ(open(L"ubo0", ORV_ACC_READ_ONLY, &h), ORV_STS_OK);
}

TEST_F(OpenTest, TheOwnHostNamedInCapitalsOpensLocally) {
    load(R"({"host": {"hostname": "UBOHOST"}, "ubo": {"adapters": [{}]}})");
    ORV_HANDLE h = 0;
    EXPECT_EQ(open(L"\\\\ubohost\\ubo0", ORV_ACC_READ_ONLY, &h), ORV_STS_OK);
    load(R"({"host": {"hostname": "ubohost"}, "ubo": {"adapters": [{}]}})");
    EXPECT_EQ(open(L"\\\\ubohost\\ubo0", ORV_ACC_READ_ONLY, &h), ORV_STS_NOT_ON_THIS_OS);
}

TEST_F(OpenTest, WithoutEventThreadsTheOpenStartsNone) {
    load(R"({"ubo": {"adapters": [{}]}})");
    EXPECT_EQ(OrvDisableEventThreads(), 1u);
    ORV_HANDLE h = 0;
    ASSERT_EQ(open(L"ubo0", ORV_ACC_READ_ONLY, &h), ORV_STS_OK);
    EXPECT_EQ(uboemu::adapterEventRegistrations(0), 0u);
    // Low-level access types never start one.
    ResetOpenSwitchesForTest();
    ORV_HANDLE low = 0;
    ASSERT_EQ(open(L"ubo0", ORV_ACC_LL_READ_ONLY, &low), ORV_STS_OK);
    EXPECT_EQ(HandleToContext(low)->eventThreadStarted, 0u);
}

// Two processes contend for one adapter as on real hardware: while the
// first holds it read-write the second is refused, and free again once the
// first has closed it.
std::string NarrowText(const wchar_t* wide) {
    char narrow[64] = {};
    NarrowFromWide(narrow, wide, sizeof narrow - 1);
    return narrow;
}

TEST_F(OpenTest, TheSecondProcessIsRefusedWhileTheFirstHoldsTheAdapterReadWrite) {
    load(R"({"ubo": {"adapters": [{}]}})");
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t child = ubotest::forkAlone();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ORV_HANDLE h = 0;
        char c = OrvOpenAdapterW(L"ubo0", nullptr, ubotest::kAppBuild, ORV_ACC_READ_WRITE, &h,
                                 nullptr) == ORV_STS_OK
                     ? 'y'
                     : 'n';
        if (write(ready[1], &c, 1) != 1) _exit(2);
        if (read(done[0], &c, 1) != 1) _exit(2);
        OrvCloseAdapter(h);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    ORV_HANDLE h = 0;
    // Every name that reaches adapter 0 meets the holder's lock.
    for (const wchar_t* name : {L"ubo0", L"ubo00", L"ubo0x", L"UBO0.", L"ubo000000000000"})
        EXPECT_EQ(open(name, ORV_ACC_READ_WRITE, &h), ORV_STS_OPENED_READ_WRITE)
            << NarrowText(name);
    EXPECT_EQ(write(done[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(open(L"ubo0", ORV_ACC_READ_WRITE, &h), ORV_STS_OK);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

// A name reaches the adapter of the slot that follows the prefix; a name
// with no slot, or a slot past the last one, reaches none and opens nothing,
// whatever the access.
TEST_F(OpenTest, TheSlotAfterThePrefixDecidesWhichAdapterANameReaches) {
    load(R"({"ubo": {"adapters": [{"host": 0, "info": {"model": "FIRST"}},
                                  {"host": 1, "info": {"model": "SECOND"}}]}})");
    struct Row {
        const wchar_t* name;
        ORV_STATUS status;
        const char* model;
    } rows[] = {
        {L"ubo0.", ORV_STS_OK, "FIRST"},
        {L"ubo01", ORV_STS_OK, "SECOND"},
        {L"ubo1x", ORV_STS_OK, "SECOND"},
        {L"ubo 0", ORV_STS_NOT_FOUND, nullptr},
        {L"ubox", ORV_STS_NOT_FOUND, nullptr},
        {L"ubo16", ORV_STS_NOT_FOUND, nullptr},
        {L"ubo4294967296", ORV_STS_NOT_FOUND, nullptr},
        {L"ubo4294967297", ORV_STS_NOT_FOUND, nullptr},
        {L"ubo9999999999999", ORV_STS_NOT_FOUND, nullptr},
        // Sixteen characters are the most a name has: a longer one is not
        // cut into the name of another adapter.
        {L"ubo0000000000001", ORV_STS_OK, "SECOND"},
        {L"ubo00000000000001", ORV_STS_NOT_FOUND, nullptr},
        {L"ubo1zzzzzzzzzzzzz", ORV_STS_NOT_FOUND, nullptr},
    };
    for (uint32_t access : {ORV_ACC_READ_ONLY, ORV_ACC_READ_WRITE}) {
        for (const Row& r : rows) {
            ORV_HANDLE h = 0;
            ASSERT_EQ(open(r.name, access, &h), r.status) << NarrowText(r.name) << " " << access;
            if (r.model == nullptr) continue;
            ORV_GENERAL_INFO g{};
            OrvGetGeneralInformation(h, &g);
            char model[32];
            NarrowFromWide(model, g.modelName, sizeof model);
            EXPECT_STREQ(model, r.model) << NarrowText(r.name);
            closeNow(h);
        }
    }
    // Only the adapters' own lock files: a name is locked by its slot.
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(inSandbox("/var/lock")))
        files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{".ubo0lock", ".ubo1lock"}));
}

// Slots count from the driver's first host: a long run of digits neither
// wraps round to a slot nor overflows the sum with the first host.
TEST_F(OpenTest, ASlotOfManyDigitsReachesNoAdapterFromAnyFirstHost) {
    load(R"({"ubo": {"adapters": [{"host": 2}, {"host": 3}]}})");
    struct Row {
        const wchar_t* name;
        ORV_STATUS status;
    } rows[] = {
        {L"ubo1", ORV_STS_OK},
        {L"ubo2147483647", ORV_STS_NOT_FOUND},
        {L"ubo4294967295", ORV_STS_NOT_FOUND},
        {L"ubo4294967297", ORV_STS_NOT_FOUND},
    };
    for (const Row& r : rows) {
        ORV_HANDLE h = 0;
        EXPECT_EQ(open(r.name, ORV_ACC_READ_ONLY, &h), r.status) << NarrowText(r.name);
        if (r.status == ORV_STS_OK) closeNow(h);
    }
}

// Whether another process can take the adapter read-write now.
int otherProcessTakes(const char* adapter) {
    pid_t child = ubotest::forkAlone();
    if (child == 0) {
        AdapterLockList().head = nullptr;  // it holds nothing of its parent's
        _exit(TakeAdapter(AdapterLockList(), adapter, ORV_ACC_READ_WRITE));
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// The process holds the adapter's lock while any read-write channel of it
// is open: neither a channel that took no lock, nor a second read-write
// one, nor a read-write open that fails gives it back from under the first.
TEST_F(OpenTest, TheLockStaysWhileAReadWriteChannelOfTheProcessIsOpen) {
    // The fourth open of the node fails.
    load(R"({"ubo": {"adapters": [{"faults": [{"type": "open", "skip": 3, "count": 1}]}]}})");
    OrvDisableEventThreads();
    ORV_HANDLE rw = 0, ro = 0, again = 0, failed = 0;
    ASSERT_EQ(open(L"ubo0", ORV_ACC_READ_WRITE, &rw), ORV_STS_OK);
    ASSERT_EQ(open(L"ubo00", ORV_ACC_READ_ONLY, &ro), ORV_STS_OK);
    closeNow(ro);
    EXPECT_EQ(otherProcessTakes("ubo0"), 0);
    ASSERT_EQ(open(L"ubo0", ORV_ACC_READ_WRITE, &again), ORV_STS_OK);
    closeNow(again);
    EXPECT_EQ(otherProcessTakes("ubo0"), 0);
    ASSERT_EQ(open(L"ubo0", ORV_ACC_READ_WRITE, &failed), ORV_STS_NOT_FOUND);
    EXPECT_EQ(otherProcessTakes("ubo0"), 0);
    closeNow(rw);
    EXPECT_EQ(otherProcessTakes("ubo0"), 1);
}

struct OpenSeen {
    std::vector<uint32_t> notices;
    std::vector<std::string> devices;
    uint32_t stopAfter = 99;
};

uint32_t collectNotices(uint32_t notice, ORV_ADAPTER_RECORD* record, void* data) {
    auto* seen = static_cast<OpenSeen*>(data);
    seen->notices.push_back(notice);
    if (record != nullptr) {
        char name[32];
        NarrowFromWide(name, record->deviceName, sizeof name);
        seen->devices.push_back(name);
    }
    return seen->notices.size() >= seen->stopAfter ? 0 : 1;
}

TEST_F(OpenTest, EnumerationReportsTheAdaptersInSlotOrderThenCompletes) {
    load(R"({"ubo": {"adapters": [{"host": 0, "info": {"type": 19, "board_oem": 3}},
                                  {"host": 2, "info": {"type": 2, "model": ""}}]}})");
    OpenSeen seen;
    EXPECT_EQ(OrvEnumAdaptersW(L".", nullptr, &seen, collectNotices), ORV_STS_OK);
    EXPECT_EQ(seen.notices, (std::vector<uint32_t>{1, 1, 4}));
    EXPECT_EQ(seen.devices, (std::vector<std::string>{"ubo0", "ubo2"}));

    OpenSeen first;
    first.stopAfter = 1;
    EXPECT_EQ(OrvEnumAdaptersW(nullptr, nullptr, &first, collectNotices), ORV_STS_OK);
    EXPECT_EQ(first.notices, (std::vector<uint32_t>{1}));  // not even the notice 4

    OpenSeen remote;
    EXPECT_EQ(OrvEnumAdaptersW(L"OTHER", nullptr, &remote, collectNotices), ORV_STS_NOT_ON_THIS_OS);
    EXPECT_TRUE(remote.notices.empty());

    load(R"({"ubo": {"adapters": []}})");
    OpenSeen none;
    EXPECT_EQ(OrvEnumAdaptersW(nullptr, nullptr, &none, collectNotices), ORV_STS_NOT_FOUND);
    EXPECT_EQ(none.notices, (std::vector<uint32_t>{4}));
}

TEST_F(OpenTest, EnumerationGoesPastAnAdapterThatCannotSayWhoItIsAndEndsWithThatFailure) {
    // ubo0's node opens but the driver fails its information request: it is
    // there, so the enumeration reports the others and then that failure.
    load(R"({"ubo": {"adapters": [
        {"host": 0, "faults": [{"type": "errno", "errno": "EIO", "count": 1}]},
        {"host": 2}]}})");
    OpenSeen seen;
    EXPECT_EQ(OrvEnumAdaptersW(nullptr, nullptr, &seen, collectNotices), ORV_STS_UX_IOCTL_FAILED);
    EXPECT_EQ(seen.notices, (std::vector<uint32_t>{1, 4}));
    EXPECT_EQ(seen.devices, (std::vector<std::string>{"ubo2"}));
    EXPECT_NE(text(ORV_STS_UX_IOCTL_FAILED).find("SENDFIB,   5=Input/output error"),
              std::string::npos)
        << text(ORV_STS_UX_IOCTL_FAILED);

    OpenSeen again;  // the fault was spent: both are there
    EXPECT_EQ(OrvEnumAdaptersW(nullptr, nullptr, &again, collectNotices), ORV_STS_OK);
    EXPECT_EQ(again.devices, (std::vector<std::string>{"ubo0", "ubo2"}));
}

TEST_F(OpenTest, RecordsOfTheEnumerationCarryClassAndModel) {
    load(R"({"ubo": {"adapters": [{"host": 0, "info": {"type": 19, "board_oem": 3}},
                                  {"host": 1, "info": {"type": 2, "model": ""}}]}})");
    ORV_ADAPTER_RECORD r{};
    ASSERT_EQ(OrvApiInternalGetAdapterRecord(0, &r), ORV_STS_OK);
    EXPECT_EQ(r.adapterClass, 11u);
    ASSERT_EQ(OrvApiInternalGetAdapterRecord(1, &r), ORV_STS_OK);
    EXPECT_EQ(r.adapterClass, 22u);
    char model[32];
    NarrowFromWide(model, r.modelName, sizeof model);
    EXPECT_STREQ(model, "Unknown");
    EXPECT_EQ(r.availability, 3u);
    EXPECT_EQ(OrvApiInternalGetAdapterRecord(4, &r), ORV_STS_NOT_FOUND);
    EXPECT_EQ(MapDeviceInfoCode(0), 1u);
    EXPECT_EQ(MapTransferTypeCode(12), 0u);
    EXPECT_EQ(MapTransferTypeCode(11), 11u);
    // Without a reply the model fields are cleared and nothing is named.
    std::memset(&r, 0x55, sizeof r);
    BuildAdapterRecord(r, nullptr, nullptr);
    const wchar_t blank[sizeof r.modelName / sizeof(wchar_t)] = {};
    EXPECT_EQ(std::memcmp(r.modelName, blank, sizeof blank), 0);
    EXPECT_EQ(r.adapterClass, 0u);
    EXPECT_EQ(r.boardOemId, 0u);
}

}  // namespace
