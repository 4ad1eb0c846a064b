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

namespace {

using namespace ubo;
namespace fs = std::filesystem;

class ApiTraceTest : public ubotest::SandboxTest {
  protected:
    std::string traceFile() const { return inSandbox(kApiTraceFile); }
    std::string trace() const { return ubotest::readHostFile(traceFile()); }
    static void failingRoutine() {
        CApiTrace t("OrvContainer");
        throw ORV_STATUS{6};
    }
};

TEST_F(ApiTraceTest, NothingIsWrittenOrCreatedWithoutTheFile) {
    wchar_t text[kErrorTextSize];
    OrvGetErrorTextW(4, text);
    { CApiTrace t("OrvTask"); }
    EXPECT_FALSE(fs::exists(traceFile()));
}

TEST_F(ApiTraceTest, AnExistingFileGetsAnInAndAnOutLinePerCallEvenWhenItThrows) {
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
        ASSERT_LT(i, 4u) << l;
        // "02:46:40.mmm " and the routine's line.
        ASSERT_GT(l.size(), 13u) << l;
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
    fs::create_symlink(target, traceFile());
    { CApiTrace t("OrvTask"); }
    EXPECT_EQ(ubotest::readHostFile(target), "keep");
}

TEST_F(ApiTraceTest, ALongNameIsCutTo255Characters) {
    { std::ofstream touch(traceFile()); }
    std::string name(300, 'n');
    { CApiTrace t(name.c_str()); }
    std::string first = trace().substr(0, trace().find('\n'));
    EXPECT_EQ(first.substr(13), std::string(255, 'n') + " In");
}

}  // namespace
