/*
 * Exercises the adapter primitives directly against the emulated adapter. The areas covered are
 * core-size rounding, the one-time read-write open, refusing replies turned into thrown statuses,
 * the configuration age, the history log and parameter round trips. Each test opens a context from
 * a JSON adapter description through the config fixture. A fault entry makes the emulator answer
 * one command code with a chosen reply. Primitives report failure by throwing an ORV_STATUS, which
 * the tests catch by value.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/ubocli/api/core/config_fixture.h"
#include "ubocli/api/core/config_dump.h"
#include "ubocli/api/engine/adapter_commands.h"
#include "ubocli/api/engine/ct_adapter.h"
#include "ubocli/api/engine/ct_primitive.h"

namespace {

using namespace ubo;
using CtAdapterTest = ubotest::ConfigTest;

// The cases fit (size / 65536 + 1) × 128 blocks. 131072 gives (2 + 1) × 128 = 384, 131071 gives (1
// + 1) × 128 = 256, and 0 still gets one step of 128.
TEST_F(CtAdapterTest, CoreSizeIsRoundedPastTheNext64KiBInBlocks) {
    struct Case {
        const char* size;
        uint32_t blocks;
    } cases[] = {{"131072", 384}, {"131071", 256}, {"0", 128}};
    for (const Case& k : cases) {
        ORVAPI_CONTEXT& c = openWith(std::string(R"("info": {"core_size": )") + k.size + "}");
        EXPECT_EQ(CT_GetCoreSize(c), k.blocks) << k.size;
    }
}

// A context opened without read-write access must send nothing and leave readWriteOpened at 0.
TEST_F(CtAdapterTest, OpenReadWriteIsSentOnceAndOnlyForWriters) {
    ORVAPI_CONTEXT& ro = openWith("");
    uint64_t before = uboemu::requestCount();
    CT_OpenReadWrite(ro);
    EXPECT_EQ(uboemu::requestCount(), before);
    EXPECT_EQ(ro.readWriteOpened, 0u);

    ORVAPI_CONTEXT& rw = open(L"ubo0", ORV_ACC_READ_WRITE);
    before = uboemu::requestCount();
    // The second call must find readWriteOpened already set, so command 155 appears exactly once.
    CT_OpenReadWrite(rw);
    CT_OpenReadWrite(rw);
    EXPECT_EQ(countOf(codesSince(before), 155), 1u);
    EXPECT_EQ(rw.readWriteOpened, 1u);
}

TEST_F(CtAdapterTest, ReplyFaults) {
    // Each case holds a fault that gives one command code a refusing reply, the primitive that
    // sends that command, and the status the primitive must throw.
    struct Case {
        const char* name;
        const char* fault;
        void (*call)(ORVAPI_CONTEXT&);
        ORV_STATUS thrown;
    } cases[] = {
        {"NVRAM in one piece", R"({"type": "reply", "code": 95, "reply": 213})",
         [](ORVAPI_CONTEXT& c) {
             std::vector<uint8_t> image(kNvramImageBytes);
             CT_GetNvram(c, image.data());
         },
         ORV_STS_CT_TOO_LONG},
        {"history text not there", R"({"type": "reply", "code": 57, "reply": 151})",
         [](ORVAPI_CONTEXT& c) {
             char text[64];
             // length carries the buffer's capacity in, taken from sizeof text.
             uint32_t length = sizeof text, word = 0;
             CT_GetNvLogData(c, &word, &length, text);
         },
         ORV_STS_NVLOG_NOT_FOUND},
        {"history entry refused", R"({"type": "reply", "code": 57, "reply": 3})",
         [](ORVAPI_CONTEXT& c) {
             uint8_t entry[kNvLogEntryBytes];
             CT_GetNvLogEntry(c, 0, nullptr, entry);
         },
         ORV_STS_NVLOG_FAILED},
        {"commit refused", R"({"type": "reply", "code": 152, "reply": 5})",
         [](ORVAPI_CONTEXT& c) { CT_CommitConfig(c); }, ORV_STS_CT_BAD_STATUS},
        {"NV parameter refused", R"({"type": "reply", "code": 79, "reply": 5})",
         [](ORVAPI_CONTEXT& c) {
             uint8_t v[8] = {};
             CT_SetNvParam(c, 3, v);
         },
         ORV_STS_NV_PARAM_FAILED},
        {"forced dump refused", R"({"type": "reply", "code": 117, "reply": 5})",
         [](ORVAPI_CONTEXT& c) { CT_ForceCoreDump(c); }, ORV_STS_FORCE_DUMP_FAILED},
        {"dump container refused", R"({"type": "reply", "code": 113, "reply": 5})",
         [](ORVAPI_CONTEXT& c) { CT_TraceStart(c, 0); }, ORV_STS_SET_DUMP_FAILED},
    };
    for (const Case& k : cases) {
        // A fresh context per case keeps one case's fault out of the others.
        ORVAPI_CONTEXT& c = openWith(std::string(R"("faults": [)") + k.fault + "]");
        try {
            k.call(c);
            // Reaching this line means the primitive returned normally, which fails the case
            // because every refusal here must throw.
            ADD_FAILURE() << k.name << ": nothing thrown";
        } catch (ORV_STATUS st) {
            EXPECT_EQ(st, k.thrown) << k.name;
        }
    }
}

TEST_F(CtAdapterTest, ConfigurationAgeFollowsCommitsAndWrites) {
    ORVAPI_CONTEXT& c = openWith(R"("config_age": 7)");
    uint32_t remembered = 0;
    // CT_GetConfigAge returns the age and stores it in remembered. CT_IsConfigAgeCurrent compares
    // against that stored copy, so the commit, which moves the age from 7 to 8, makes it stale.
    EXPECT_EQ(CT_GetConfigAge(c, &remembered), 7u);
    EXPECT_EQ(CT_IsConfigAgeCurrent(c, &remembered), 1u);
    CT_CommitConfig(c);
    EXPECT_EQ(CT_IsConfigAgeCurrent(c, &remembered), 0u);
    EXPECT_EQ(CT_ReadConfigAge(c), 8u);
    // A written age reads back exactly as written, with no increment added.
    EXPECT_EQ(CT_WriteConfigAge(c, 42), ORV_STS_OK);
    EXPECT_EQ(CT_ReadConfigAge(c), 42u);
}

TEST_F(CtAdapterTest, HistoryEntriesAndCounts) {
    ORVAPI_CONTEXT& c =
        openWith(R"("nvlog": {"current": ["boot", "disk 0 failed"], "last": ["old run"]})");
    // The counts land in the globals g_nvLogCurrentCount and g_nvLogLastRunCount, which the checks
    // below read.
    ASSERT_EQ(CT_GetNvLogCounts(c), ORV_STS_OK);
    EXPECT_EQ(g_nvLogCurrentCount, 2u);
    EXPECT_EQ(g_nvLogLastRunCount, 1u);
    char entry[kNvLogEntryBytes] = {};
    // Entries are zero-based, so index 1 is the second current entry.
    CT_GetNvLogEntry(c, 1, nullptr, entry);
    EXPECT_STREQ(entry, "disk 0 failed");
    char last[kNvLogLastRunEntryBytes] = {};
    CT_GetNvLogLastRunEntry(c, 0, nullptr, last);
    EXPECT_STREQ(last, "old run");
    try {
        // Index 2 equals the number of current entries, one past the end, and it throws instead of
        // giving an empty entry.
        CT_GetNvLogEntry(c, 2, nullptr, entry);
        ADD_FAILURE() << "an entry beyond the history";
    } catch (ORV_STATUS st) {
        EXPECT_EQ(st, ORV_STS_NVLOG_NOT_FOUND);
    }
}

TEST_F(CtAdapterTest, ParametersKeepWhatIsSet) {
    ORVAPI_CONTEXT& c = openWith("");
    ASSERT_EQ(CT_SetValue(c, 9, 1234), ORV_STS_OK);
    uint32_t value = 0;
    ASSERT_EQ(CT_GetValue(c, 9, &value), ORV_STS_OK);
    EXPECT_EQ(value, 1234u);
    // Only the first four bytes are compared; the rest of the eight-byte parameter is zero in nv
    // and goes unchecked.
    uint8_t nv[8] = {0x78, 0x56, 0x34, 0x12}, back[8] = {};
    CT_SetNvParam(c, 4, nv);
    CT_GetNvParam(c, 4, back);
    EXPECT_EQ(std::memcmp(nv, back, 4), 0);
    // The size reported matches the eight-byte buffers used above.
    EXPECT_EQ(CT_NvParamSize(c), 8u);
    EXPECT_EQ(SendTakeABreakPt(c), ORV_STS_OK);
}

}  // namespace
