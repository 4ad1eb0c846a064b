// What this host answers for the OS routines it has no use for, and the
// small text services of the OS layer.
#include <gtest/gtest.h>

#include "tests/ubocli/os/debug_log_fixture.h"
#include "ubocli/api/core/driver_channel.h"

namespace {

using namespace ubo;
using HostAnswersTest = ubotest::DebugLogTest;

uint32_t neverAsked(wchar_t*, wchar_t*, void*) {
    ADD_FAILURE() << "the credentials were asked for";
    return 0;
}

// This host has no cluster partner to open: the open succeeds, opens
// nothing, leaves the out handle and asks nobody for credentials.
TEST_F(HostAnswersTest, TheClusterPartnerOpenSucceedsWithoutOpeningAnything) {
    enable("-L2", "-MOTHER");
    ORV_HANDLE partner = 0x4242;
    const uint64_t from = uboemu::requestCount();
    EXPECT_EQ(faos_OpenClusterPartnerAdapter(L"ubo0", nullptr, 7420, 1, 1, neverAsked, nullptr,
                                             0x1000, &partner),
              1);
    EXPECT_EQ(partner, 0x4242u);
    EXPECT_EQ(uboemu::requestCount(), from);
    EXPECT_EQ(logText(),
              prefix("MISSED") + "-- faux_opensup: faos_OpenClusterPartnerAdapter() is missing\n");
}

TEST(RegexMatchEnd, TheEndOfTheFirstMatch) {
    struct Case {
        const char* text;
        const char* pattern;
        int32_t end;
    } cases[] = {
        {"ubo12 rest", "[0-9]+", 5},
        {"abc", "^a", 1},
        {"scsi0 Channel: 02 Id: 03", "Id: [0-9]{2}", 24},
        {"x(y)", "\\(y\\)", 4},
        {"abc", "z", 0},        // no match
        {"abc", "a(", 0},       // does not compile
        {"abc", "(b|c)+$", 3},  // extended syntax: alternation
        {"", "^$", 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(faux_RegexMatchEnd(k.text, k.pattern), k.end) << k.text << " ~ " << k.pattern;
}

}  // namespace
