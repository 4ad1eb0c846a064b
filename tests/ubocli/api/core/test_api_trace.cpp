/*
 * Tests the API call trace: a CApiTrace object writes an In line when built and an Out line when
 * destroyed, each after a local time of day to the millisecond, into the trace file in the
 * sandbox. The file is written only when it already exists, so these tests create it with an empty
 * ofstream first. They check the line format across a throw, that a symlink in the file's place is
 * left alone, that long routine names are cut, and which public routines trace.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/emu_ubo/ubo_emu_test_util.h"
#include "ubocli/api/core/api_trace.h"
#include "ubocli/api/core/orv_status.h"
#include "ubocli/api/core/status_texts.h"
#include "ubocli/api/disksets/disk_sets.h"
#include "ubocli/api/engine/container_info.h"
#include "ubocli/api/engine/file_system.h"
#include "ubocli/api/events/aif_translate.h"
#include "ubocli/api/maintenance/controller_parameters.h"
#include "ubocli/api/maintenance/flash_update.h"

namespace {

using namespace ubo;
namespace fs = std::filesystem;

class ApiTraceTest : public ubotest::SandboxTest {
  protected:
    // Host path of kApiTraceFile inside the sandbox.
    std::string traceFile() const { return inSandbox(kApiTraceFile); }
    std::string trace() const { return ubotest::readHostFile(traceFile()); }
    // Throws while a trace is live, so its Out line has to come from the destructor during
    // unwinding.
    static void failingRoutine() {
        CApiTrace t("OrvContainer");
        throw ORV_STATUS{6};
    }
};

TEST_F(ApiTraceTest, NothingIsWrittenOrCreatedWithoutTheFile) {
    wchar_t text[kErrorTextSize];
    // A traced routine runs, yet with no trace file nothing is created.
    OrvGetErrorTextW(4, text);
    { CApiTrace t("OrvTask"); }
    EXPECT_FALSE(fs::exists(traceFile()));
}

TEST_F(ApiTraceTest, AnExistingFileGetsAnInAndAnOutLinePerCallEvenWhenItThrows) {
    // A fixed emulated time with a one-hour UTC offset makes the time prefix predictable.
    load(R"({"host": {"time": 1000000000, "utc_offset": 3600}})");
    { std::ofstream touch(traceFile()); }
    wchar_t text[kErrorTextSize];
    OrvGetErrorTextW(4, text);
    EXPECT_THROW(failingRoutine(), ORV_STATUS);
    // 1000000000 is 01:46:40 UTC; one hour east.
    std::string want[] = {"OrvGetErrorTextW In", "OrvGetErrorTextW Out", "OrvContainer In",
                          "OrvContainer Out"};
    std::istringstream in(trace());
    std::string l;
    size_t i = 0;
    while (std::getline(in, l)) {
        // Exactly four lines: In and Out for each of the two calls, in call order.
        ASSERT_LT(i, 4u) << l;
        // "02:46:40.mmm " and the routine's line.
        ASSERT_GT(l.size(), 13u) << l;
        // Only the milliseconds vary: three digits after the dot, then a space at index 12.
        EXPECT_EQ(l.substr(0, 9), "02:46:40.") << l;
        EXPECT_TRUE(std::all_of(l.begin() + 9, l.begin() + 12, ::isdigit)) << l;
        EXPECT_EQ(l[12], ' ') << l;
        EXPECT_EQ(l.substr(13), want[i++]);
    }
    EXPECT_EQ(i, 4u);
}

TEST_F(ApiTraceTest, ALinkInThePlaceOfTheFileIsNotFollowed) {
    std::string target = inSandbox("/etc/target");
    { std::ofstream(target) << "keep"; }
    // The trace path is a link to another file, which must keep its content.
    fs::create_symlink(target, traceFile());
    { CApiTrace t("OrvTask"); }
    EXPECT_EQ(ubotest::readHostFile(target), "keep");
}

TEST_F(ApiTraceTest, ALongNameIsCutTo255Characters) {
    { std::ofstream touch(traceFile()); }
    // 300 characters go in; the line holds the first 255 and then " In".
    std::string name(300, 'n');
    { CApiTrace t(name.c_str()); }
    // The first line of the file, read after its 13-character time prefix.
    std::string first = trace().substr(0, trace().find('\n'));
    EXPECT_EQ(first.substr(13), std::string(255, 'n') + " In");
}

// Which public routines trace: the ones below run their frame without a
// trace, the last ones with one. A handle that is not open is enough, since
// the trace comes before the handle is looked up.
TEST_F(ApiTraceTest, OnlyTheTracedRoutinesWriteLines) {
    { std::ofstream touch(traceFile()); }
    // Not an open handle: each routine returns INVALID_HANDLE, and a traced one writes its lines
    // before it looks the handle up.
    constexpr ORV_HANDLE kNotOpen = 0x999;
    uint32_t word = 0;
    uint16_t half = 0;
    struct Row {
        const char* name;
        // A plain function pointer, so each lambda captures nothing and takes both scratch
        // pointers even where it does not use them.
        ORV_STATUS (*call)(ORV_HANDLE, uint32_t*, uint16_t*);
        bool traced;
    } rows[] = {
        {"OrvEnumDiskSets",
         [](ORV_HANDLE h, uint32_t*, uint16_t*) {
             return OrvEnumDiskSets(h, nullptr, nullptr, nullptr);
         },
         false},
        {"OrvEnumDiskSetMembers",
         [](ORV_HANDLE h, uint32_t*, uint16_t*) {
             return OrvEnumDiskSetMembers(h, nullptr, nullptr, nullptr);
         },
         false},
        {"OrvGetDiskSetInfo",
         [](ORV_HANDLE h, uint32_t* w, uint16_t*) { return OrvGetDiskSetInfo(h, 0, nullptr, w); },
         false},
        {"OrvGetDiskSetInfoById",
         [](ORV_HANDLE h, uint32_t*, uint16_t*) {
             return OrvGetDiskSetInfoById(h, nullptr, nullptr);
         },
         false},
        {"OrvDiskSetExists",
         [](ORV_HANDLE h, uint32_t*, uint16_t*) { return OrvDiskSetExists(h, nullptr); }, false},
        {"OrvCheckDiskSetLabel",
         [](ORV_HANDLE h, uint32_t*, uint16_t*) { return OrvCheckDiskSetLabel(h, "label"); },
         false},
        {"OrvGetDefaultDiskSetLabel",
         [](ORV_HANDLE h, uint32_t* w, uint16_t*) {
             return OrvGetDefaultDiskSetLabel(h, w, nullptr);
         },
         false},
        {"OrvBootParameter",
         [](ORV_HANDLE h, uint32_t* w, uint16_t*) { return OrvBootParameter(h, 0, "x", w); },
         false},
        {"OrvSerialNumber",
         [](ORV_HANDLE h, uint32_t* w, uint16_t*) { return OrvSerialNumber(h, 1, w, w); }, false},
        {"OrvTakeABreakPoint",
         [](ORV_HANDLE h, uint32_t*, uint16_t*) { return OrvTakeABreakPoint(h, 0); }, false},
        {"OrvExposeExtendedContainer",
         [](ORV_HANDLE h, uint32_t*, uint16_t*) { return OrvExposeExtendedContainer(h, 0); },
         false},
        {"OrvStoreAdapterWords",
         [](ORV_HANDLE h, uint32_t*, uint16_t*) {
             const uint32_t words[3] = {};
             return OrvStoreAdapterWords(h, words);
         },
         false},
        {"OrvFileSystemCommand",
         [](ORV_HANDLE h, uint32_t*, uint16_t*) { return OrvFileSystemCommand(h, nullptr, 0); },
         false},
        {"OrvGetFileSystemInfo",
         [](ORV_HANDLE h, uint32_t*, uint16_t*) {
             return OrvGetFileSystemInfo(h, nullptr, nullptr, nullptr);
         },
         false},
        {"OrvRemoveFileSystem",
         [](ORV_HANDLE h, uint32_t*, uint16_t*) { return OrvRemoveFileSystem(h, nullptr); }, false},
        {"OrvGetContainerInfo2",
         [](ORV_HANDLE h, uint32_t*, uint16_t*) {
             return OrvGetContainerInfo2(h, 0, nullptr, nullptr, 0);
         },
         false},
        {"OrvGetMostContainerInfo2",
         [](ORV_HANDLE h, uint32_t*, uint16_t*) {
             return OrvGetMostContainerInfo2(h, 0, nullptr, nullptr, 0);
         },
         false},
        {"OrvPollForEvent",
         [](ORV_HANDLE h, uint32_t*, uint16_t*) { return OrvPollForEvent(h, 0, nullptr); }, true},
        {"OrvGetPCIIds",
         [](ORV_HANDLE h, uint32_t*, uint16_t* v) { return OrvGetPCIIds(h, v, v, v, v); }, true},
    };
    for (const Row& r : rows) {
        // Emptying the file per row leaves only that row's lines to compare.
        fs::resize_file(traceFile(), 0);
        EXPECT_EQ(r.call(kNotOpen, &word, &half), ORV_STS_INVALID_HANDLE) << r.name;
        std::string want =
            r.traced ? std::string(r.name) + " In\n" + r.name + " Out\n" : std::string();
        std::string got, line;
        std::istringstream in(trace());
        while (std::getline(in, line)) got += line.substr(std::min<size_t>(13, line.size())) + "\n";
        EXPECT_EQ(got, want) << r.name;
    }
}

}  // namespace
