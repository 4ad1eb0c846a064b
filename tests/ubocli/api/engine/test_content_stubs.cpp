/*
 * Checks the container-content routines and their neighbours, which answer without real adapter
 * work. On a local context each routine gives a fixed status. When the context is switched to
 * remote, some answers differ and no request reaches the emulated adapter. Argument, handle,
 * access and operating-system refusals come in a fixed order before anything else. Each table
 * pairs a label with a deferred call, so one loop checks them all against the same handle and
 * container id.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/ubocli/api/core/config_fixture.h"
#include "ubocli/api/engine/container_cache_params.h"
#include "ubocli/api/engine/content_stubs.h"
#include "ubocli/api/maintenance/benchmark.h"

namespace {

using namespace ubo;
using ContentTest = ubotest::ConfigTest;

// Every content routine on a local adapter: the host's fixed answer.
TEST_F(ContentTest, LocalAnswers) {
    // The context is opened read-write with an empty adapter description, and each expected answer
    // is the same status 514.
    ORV_HANDLE h = openWith("", ORV_ACC_READ_WRITE).handle;
    ORV_CONTAINER_ID id{1, 0, 0};
    // The label exists only to name the failing routine in the message, since every case expects
    // the same value.
    struct Case {
        const char* what;
        std::function<ORV_STATUS()> call;
        ORV_STATUS expected;
    } cases[] = {
        {"op1", [&] { return OrvContainerContentOp1(h, &id, 1, 2, 3, 4, 5, 6); }, 514},
        {"op2", [&] { return OrvContainerContentOp2(h, &id, 1, 2); }, 514},
        {"op3", [&] { return OrvContainerContentOp3(h, &id, 1); }, 514},
        {"op4", [&] { return OrvContainerContentOp4(h, &id, 1); }, 514},
        {"adapter op", [&] { return OrvAdapterContentOp(h, 1); }, 514},
        {"file systems", [&] { return OrvGetContainerFileSystems(h, &id, 64, nullptr); }, 514},
        {"query format", [&] { return OrvQueryDriveFormat(h, 'e', 0, nullptr); }, 514},
        {"format wide", [&] { return OrvFormatDriveW(h, 'e', 1, L"x", 0, 0); }, 514},
        {"update snapshot", [&] { return OrvUpdateSnapshotContainer(h, &id, &id, 0); }, 514},
        {"extend", [&] { return OrvExtendFileSystem(h, &id); }, 514},
        {"benchmark", [&] { return OrvSetBenchmark(h, 1); }, 514},
    };
    for (const Case& k : cases) EXPECT_EQ(k.call(), k.expected) << k.what;

    // The sentinel 7 shows that the routine really writes the member state: a success that left it
    // alone would fail the check below.
    uint32_t member = 7;
    EXPECT_EQ(OrvGetContainerFtDiskState(h, &id, &member), ORV_STS_OK);
    EXPECT_EQ(member, 0u);
    // All four outputs start at 9, so OR-ing them gives 0 only if every one of them was cleared.
    uint32_t w[4] = {9, 9, 9, 9};
    EXPECT_EQ(OrvGetContainerDynamicDiskInfo(h, &id, &w[0], &w[1], &w[2], &w[3]), ORV_STS_OK);
    EXPECT_EQ(w[0] | w[1] | w[2] | w[3], 0u);
}

// An adapter of another host: each routine's remote answer, where the local
// answer would differ, and nothing asked of the adapter.
TEST_F(ContentTest, RemoteAnswers) {
    // The context is held by reference so its kind can be switched to remote after the cases are
    // built, and back again afterwards.
    ORVAPI_CONTEXT& c = openWith("", ORV_ACC_READ_WRITE);
    const ORV_HANDLE h = c.handle;
    ORV_CONTAINER_ID id{1, 0, 0};
    // state starts at 7 so the last checks can tell whether a call wrote it.
    uint32_t state = 7, w[4] = {};
    ORV_CACHE_PARAMS cache{};
    struct Case {
        const char* what;
        std::function<ORV_STATUS()> call;
        ORV_STATUS expected;
    } cases[] = {
        {"set benchmark", [&] { return OrvSetBenchmark(h, 1); }, 92},
        {"get benchmark", [&] { return OrvGetBenchmark(h, &state); }, 92},
        {"dynamic disk",
         [&] { return OrvGetContainerDynamicDiskInfo(h, &id, &w[0], &w[1], &w[2], &w[3]); }, 66},
        {"cache parameters", [&] { return OrvContainerGetCacheParams(h, &id, &cache); }, 66},
    };
    // Only the kind on the open context changes; h is the same handle, and each call through it
    // now sees a remote context.
    c.kind = kContextRemote;
    const uint64_t from = uboemu::requestCount();
    for (const Case& k : cases) EXPECT_EQ(k.call(), k.expected) << k.what;
    // An unchanged request count shows that every remote answer came without a request to the
    // emulated adapter.
    EXPECT_EQ(uboemu::requestCount(), from);
    // The kind goes back to local before the last call, so OrvGetBenchmark answers 514 and writes
    // 0 into state.
    c.kind = kContextLocal;
    EXPECT_EQ(state, 7u);  // only the local answer writes the state
    EXPECT_EQ(OrvGetBenchmark(h, &state), 514);
    EXPECT_EQ(state, 0u);
}

TEST_F(ContentTest, RefusalsComeFirst) {
    // A label of exactly kFormatLabelMax characters passes the length check, and one more
    // character fails it.
    const std::string longest(kFormatLabelMax, 'a'), tooLong(kFormatLabelMax + 1, 'a');
    // The label is measured before the handle is looked at.
    EXPECT_EQ(OrvFormatDriveA(0x4711, 'e', 1, tooLong.c_str(), 0, 0), ORV_STS_BUFFER_TOO_SMALL);
    // Handle 0x4711 was never opened, so a label that passes the length check goes on to fail the
    // handle check.
    EXPECT_EQ(OrvFormatDriveA(0x4711, 'e', 1, longest.c_str(), 0, 0), ORV_STS_INVALID_HANDLE);

    // The four outputs are cleared even when the handle is refused, as the OR below shows.
    uint32_t w[4] = {9, 9, 9, 9};
    EXPECT_EQ(OrvGetContainerDynamicDiskInfo(0x4711, nullptr, &w[0], &w[1], &w[2], &w[3]),
              ORV_STS_INVALID_HANDLE);
    EXPECT_EQ(w[0] | w[1] | w[2] | w[3], 0u);

    // Read-only access is refused before the operating-system check, which only a read-write
    // handle reaches.
    ORV_HANDLE ro = openWith("", ORV_ACC_READ_ONLY).handle;
    EXPECT_EQ(OrvQueryDriveFormat(ro, 'e', 0, nullptr), ORV_STS_NOT_OPEN_READ_WRITE);
    EXPECT_EQ(OrvFormatDriveA(ro, 'e', 1, longest.c_str(), 0, 0), ORV_STS_NOT_OPEN_READ_WRITE);
    ORV_HANDLE rw = openWith("", ORV_ACC_READ_WRITE).handle;
    // With read-write access, both a valid label and a null label end at the operating-system
    // refusal.
    EXPECT_EQ(OrvFormatDriveA(rw, 'e', 1, longest.c_str(), 0, 0), ORV_STS_NOT_ON_THIS_OS);
    EXPECT_EQ(OrvFormatDriveA(rw, 'e', 1, nullptr, 0, 0), ORV_STS_NOT_ON_THIS_OS);
}

}  // namespace
