#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/emu_ubo/ubo_emu_test_util.h"
#include "tests/ubocli/drovan/beside_the_store.h"
#include "tests/ubocli/drovan/emulated/store_fault_seam.h"
#include "ubocli/drovan/transport/stor_shmem.h"

namespace drovantest {
namespace {

using besidetest::everythingIn;
using besidetest::numbered;
using besidetest::numbers;
using ubo::drovan::StorShMem;

class StoreNames : public ubotest::SandboxTest {
  protected:
    std::string lockDir() const { return inSandbox("/var/lock"); }
};

TEST_F(StoreNames, AppendsGoOnPastWhatOthersLeftBesideTheStore) {
    ubotest::StoreFaultSeam seam;
    std::filesystem::create_directories(lockDir());
    besidetest::appendsGoOnPastWhatOthersLeft(lockDir(), seam.foreignAt, seam.lockWatch);
}

TEST_F(StoreNames, LeftoversOfDeadWritersAreClearedOrNamed) {
    ubotest::StoreFaultSeam seam;
    std::filesystem::create_directories(lockDir());
    besidetest::leftoversOfDeadWritersAreClearedOrNamed(lockDir(), seam.foreignAt, seam.lockWatch);
}

TEST_F(StoreNames, AStandardErrorNobodyReadsHoldsUpNoOtherAppend) {
    ubotest::StoreFaultSeam seam;
    std::filesystem::create_directories(lockDir());
    besidetest::aStandardErrorNobodyReadsHoldsUpNoOtherAppend(lockDir(), seam.foreignAt,
                                                              seam.lockWatch);
}

// Another hand that makes a file at the very name a write is about to take
// (what it can do only by guessing it) does not stop the write: that name is
// passed over, and what stands there is left and named, once. Each write
// takes a name of its own.
TEST_F(StoreNames, ANameTakenAtTheMomentOfTheWriteIsPassedOver) {
    ubotest::StoreFaultSeam seam;
    const std::string program = "/var/lock/StorShMem-512-70-evt";
    const std::string store = lockDir() + "/StorShMem-512-70-evt";
    StorShMem s(512, "-70-evt");
    ASSERT_TRUE(s.append(numbered(1).data()));
    const std::string used = seam.lastNewFile;
    std::string taken;
    seam.atNewName = [&](const std::string& name) {
        taken = name;
        std::ofstream(inSandbox(name)) << "theirs\n";
    };
    const auto before = everythingIn(lockDir(), store);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(s.append(numbered(2).data()));
    EXPECT_TRUE(s.append(numbered(3).data()));
    ASSERT_FALSE(taken.empty()) << "the write made no temporary file";
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ss/save:: " + program + ": the file found at " + taken + " is left there\n");
    EXPECT_EQ(numbers(store), (std::vector<uint32_t>{1, 2, 3}));
    auto after = everythingIn(lockDir(), store);
    EXPECT_EQ(besidetest::contents(inSandbox(taken)), "theirs\n");
    after.erase(std::filesystem::path(taken).filename().string());
    EXPECT_EQ(after, before);
    EXPECT_NE(seam.lastNewFile, used);
    EXPECT_NE(seam.lastNewFile, taken);
    EXPECT_EQ(seam.lockWatch.saidWhileLocked(), 0) << "said while the store's lock was held";
}

// A write that fails removes its temporary file only while the name still
// holds it: a file another hand put in its place is left and named.
TEST_F(StoreNames, AFailedWriteRemovesOnlyItsOwnTemporaryFile) {
    ubotest::StoreFaultSeam seam;
    const std::string program = "/var/lock/StorShMem-512-71-evt";
    const std::string store = lockDir() + "/StorShMem-512-71-evt";
    StorShMem s(512, "-71-evt");
    ASSERT_TRUE(s.append(numbered(1).data()));
    std::string temp;
    seam.beforeRename = [&] {
        temp = seam.lastNewFile;
        std::filesystem::remove(inSandbox(temp));
        std::ofstream(inSandbox(temp)) << "theirs\n";
    };
    seam.exchangesLeft = 0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(s.append(numbered(2).data()));
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(temp.empty()) << "the outside hand had no turn";
    EXPECT_EQ(err, "ss/save:: " + program + ": the file found at " + temp + " is left there\n" +
                       "ss/save:: " + program + ": 1 record not recorded: Input/output error\n");
    EXPECT_EQ(besidetest::contents(inSandbox(temp)), "theirs\n");
    EXPECT_EQ(numbers(store), std::vector<uint32_t>{1});
    // The next write takes another name and leaves that file alone.
    seam.exchangesLeft = -1;
    EXPECT_TRUE(s.append(numbered(3).data()));
    EXPECT_EQ(besidetest::contents(inSandbox(temp)), "theirs\n");
    EXPECT_EQ(numbers(store), (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(seam.lockWatch.saidWhileLocked(), 0) << "said while the store's lock was held";
}

// A store that an exchange brought out and that cannot go back, when every
// kept name is taken, stays at the write's own name, which no later write
// takes or clears, and is named there; later appends go on.
TEST_F(StoreNames, AStoreThatCannotGoBackWithEveryKeptNameTakenStaysAtTheWritesName) {
    ubotest::StoreFaultSeam seam;
    const std::string program = "/var/lock/StorShMem-512-72-evt";
    const std::string store = lockDir() + "/StorShMem-512-72-evt";
    StorShMem s(512, "-72-evt");
    ASSERT_TRUE(s.append(numbered(1).data()));
    for (int n = 0; n < 100; ++n)
        besidetest::putRecords(store + ".kept" + (n == 0 ? "" : "." + std::to_string(n)),
                               {static_cast<uint32_t>(200 + n)}, 0600);
    seam.beforeRename = [&] {
        std::filesystem::remove(store);
        besidetest::putRecords(store + ".put", {130, 131, 132}, 0600);
        std::filesystem::rename(store + ".put", store);
    };
    seam.exchangesLeft = 1;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(s.append(numbered(2).data()));
    const std::string err = testing::internal::GetCapturedStderr();
    std::smatch left;
    ASSERT_TRUE(
        std::regex_match(err, left,
                         std::regex("ss/save:: " + program + ": the file found there is left at (" +
                                    program + "\\.new\\.[0-9a-f.]+): Input/output error\n")))
        << err;
    const std::string kept = inSandbox(left[1].str());
    EXPECT_EQ(numbers(kept), (std::vector<uint32_t>{130, 131, 132}));
    EXPECT_EQ(numbers(store), (std::vector<uint32_t>{1, 2}));
    seam.exchangesLeft = -1;
    const auto before = everythingIn(lockDir(), store);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(s.append(numbered(3).data()));
    EXPECT_TRUE(s.append(numbered(4).data()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(numbers(store), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(everythingIn(lockDir(), store), before);
    EXPECT_EQ(seam.lockWatch.saidWhileLocked(), 0) << "said while the store's lock was held";
}

}  // namespace
}  // namespace drovantest
