/*
 * Checks OrvNvram against an emulated adapter described by a JSON scenario. Each test loads one
 * adapter, opens it as ubo0, calls one NVRAM function and checks three things: the info or status
 * returned, the file-system requests the emulator recorded, and the scenario text the emulator
 * keeps. openWith has to run first because it loads the scenario. nvramFibs and scenarioHas only
 * read what the emulator recorded after that.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/ubocli/api/core/open_fixture.h"
#include "ubocli/api/maintenance/nvram.h"
#include "ubocli/os/raw_scsi.h"

namespace {

using namespace ubo;

class NvramTest : public ubotest::OpenTest {
  protected:
    // Loads a scenario whose only adapter is the one given. The open is checked with EXPECT, not
    // ASSERT, so a failed open carries on with handle 0.
    ORV_HANDLE openWith(const std::string& adapter, uint32_t access = ORV_ACC_READ_WRITE) {
        load(R"({"ubo": {"adapters": [)" + adapter + "]}}");
        ORV_HANDLE h = 0;
        EXPECT_EQ(open(L"ubo0", access, &h), ORV_STS_OK);
        return h;
    }
    // File-system FIBs (300) since `from`.
    static size_t nvramFibs(uint64_t from) {
        size_t n = 0;
        for (const auto& r : uboemu::requestsSince(from)) {
            uint16_t fib = 0;
            // The FIB code is the 16-bit word at byte 4 of the record. A record shorter than 6
            // bytes keeps fib at 0 and is not counted.
            if (r.record.size() >= 6) std::memcpy(&fib, r.record.data() + 4, 2);
            n += fib == 300;
        }
        return n;
    }
    // Whether the scenario, without its blanks, holds the text.
    static bool scenarioHas(const std::string& text) {
        // Spaces and newlines are dropped, so `"dirty": []` in the scenario still matches the text
        // "\"dirty\":[]".
        std::string compact;
        for (char c : uboemu::scenarioText())
            if (c != ' ' && c != '\n') compact += c;
        return compact.find(text) != std::string::npos;
    }
};

// Each case maps a scenario state and battery name to the numbers the call reports. The unknown
// state "odd" comes back as 4, and battery "none" comes back as 0.
TEST_F(NvramTest, StateFromTheControllerWords) {
    struct Case {
        const char* nvram;
        uint32_t state, battery;
    } cases[] = {
        {R"({"state": "enabled", "battery": "normal", "size": 131072, "size2": 7})", 1, 3},
        {R"({"state": "not_checked", "battery": "low"})", 3, 2},
        {R"({"state": "disabled", "battery": "reconditioning"})", 0, 1},
        {R"({"state": "odd", "battery": "none"})", 4, 0},
    };
    for (const Case& c : cases) {
        ORV_HANDLE h = openWith(std::string(R"({"nvram": )") + c.nvram + "}");
        ORV_NVRAM_INFO info{};
        ASSERT_EQ(OrvNvram(h, kNvramReadState, &info), ORV_STS_OK) << c.nvram;
        EXPECT_EQ(info.state, c.state) << c.nvram;
        EXPECT_EQ(info.battery, c.battery) << c.nvram;
        closeNow(h);
    }
    ORV_HANDLE h = openWith(R"({"nvram": {"size": 131072, "size2": 7}})");
    ORV_NVRAM_INFO info{};
    ASSERT_EQ(OrvNvram(h, kNvramReadState, &info), ORV_STS_OK);
    EXPECT_EQ(info.totalSize, 131072u);
    EXPECT_EQ(info.size2, 7u);
    // Function 4 is none of the NVRAM functions and is refused.
    EXPECT_EQ(OrvNvram(h, 4, &info), ORV_STS_INVALID_OPERATION);
}

// Cache data of a container that no longer exists makes the state an error;
// releasing it needs read-write access and sends no NVRAM request.
TEST_F(NvramTest, OrphanedCacheData) {
    const std::string adapter = R"({"nvram": {"state": "enabled"}, "cache": {"dirty": [5]}})";
    ORV_HANDLE ro = openWith(adapter, ORV_ACC_READ_ONLY);
    ORV_NVRAM_INFO info{};
    ASSERT_EQ(OrvNvram(ro, kNvramReadState, &info), ORV_STS_OK);
    EXPECT_EQ(info.state, uint32_t{kNvramError});
    // The release is refused on a read-only handle, before anything reaches the adapter.
    EXPECT_EQ(OrvNvram(ro, kNvramReleaseOrphans, &info), ORV_STS_NOT_OPEN_READ_WRITE);
    closeNow(ro);
    ORV_HANDLE h = openWith(adapter);
    const uint64_t mark = uboemu::requestCount();
    EXPECT_EQ(OrvNvram(h, kNvramReleaseOrphans, &info), ORV_STS_OK);
    // No FIB 300 is counted, yet the scenario's dirty list is emptied.
    EXPECT_EQ(nvramFibs(mark), 0u);
    EXPECT_TRUE(scenarioHas("\"dirty\":[]"));
    ASSERT_EQ(OrvNvram(h, kNvramReadState, &info), ORV_STS_OK);
    EXPECT_EQ(info.state, uint32_t{kNvramEnabled});
}

TEST_F(NvramTest, ReconditioningAndBatteryReplacement) {
    ORV_HANDLE h = openWith(R"({"nvram": {"battery": "normal"}, "battery": {"present": true}})");
    ORV_NVRAM_INFO info{};
    EXPECT_EQ(OrvNvram(h, kNvramRecondition, &info), ORV_STS_OK);
    ASSERT_EQ(OrvNvram(h, kNvramReadState, &info), ORV_STS_OK);
    EXPECT_EQ(info.battery, uint32_t{kBatteryReconditioning});
    // 0x12345 & 0xFFFF is 0x2345, which is 9029, the value looked for in the scenario.
    info.batteryParameter = 0x12345;  // only the low 16 bits go out
    EXPECT_EQ(OrvNvram(h, kNvramBatteryReplaced, &info), ORV_STS_OK);
    EXPECT_TRUE(scenarioHas("\"parameter\":9029"));
    closeNow(h);

    // Failures by adapter: a busy NVRAM fails the command; features 773 refuse reconditioning;
    // type 20 with board_oem 1 and features 773 refuses battery replacement; the same adapter
    // without features fails the parameter request instead.
    struct Case {
        const char* adapter;
        uint32_t function;
        ORV_STATUS status;
    } cases[] = {
        {R"({"nvram": {"busy": true}})", kNvramRecondition, ORV_STS_NVRAM_COMMAND_FAILED},
        {R"({"info": {"features": 773}})", kNvramRecondition, ORV_STS_RECONDITION_NOT_SUPPORTED},
        {R"({"info": {"type": 20, "board_oem": 1, "features": 773}})", kNvramBatteryReplaced,
         ORV_STS_BATTERY_REPLACE_NOT_SUPPORTED},
        {R"({"info": {"type": 20, "board_oem": 1}})", kNvramBatteryReplaced,
         ORV_STS_BATTERY_PARAMETER_FAILED},
    };
    for (const Case& c : cases) {
        ORV_HANDLE a = openWith(c.adapter);
        EXPECT_EQ(OrvNvram(a, c.function, &info), c.status) << c.adapter;
        closeNow(a);
    }
}

}  // namespace
