// The Drovan library's lock file, which keeps apart the processes that change
// one adapter: when it cannot be had, the back end's entries answer the
// lock's status and change nothing, rather than go on unlocked.
#include <gtest/gtest.h>

#include <functional>

#include "emu/ubo/emulator.h"
#include "tests/ubocli/api/drovan/drovan_fixture.h"
#include "tests/ubocli/drovan/emulated/lock_refusing_seam.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/api/core/status_texts.h"
#include "ubocli/api/drovan/drovan_internal.h"

namespace {

using namespace ubo;
using ubotest::array;
using ubotest::drovanScenario;
using ubotest::sataChannel;

class DrovanLocks : public ubotest::DrovanApiTest {
  protected:
    static std::string text(ORV_STATUS st) {
        char buffer[512] = {};
        OrvGetErrorTextA(st, buffer);
        return buffer;
    }
    ubotest::LockRefusingSeam seam_{"/.StorLock-512"};
};

TEST_F(DrovanLocks, ARefusedLibraryLockFailsEveryChangeAndChangesNothing) {
    openWith(drovanScenario("[" + sataChannel(4) + "]", "[" + array("raid1", 11, {0, 1}) + "]"));
    // The event thread would try the lock on its own.
    ASSERT_EQ(Drovan_StopEventThread(*HandleToContext(handle_)), ORV_STS_OK);
    const std::string untouched = uboemu::scenarioText();
    seam_.refuse = true;
    ORV_CONTAINER_ID mirror{0, 11, 0};
    ORV_FREE_SPACE two[2] = {};
    for (uint8_t i = 0; i < 2; ++i) {
        two[i].device.kind = 2;
        two[i].device.target = static_cast<uint8_t>(2 + i);
        two[i].start = 65536;
        two[i].size = 20000ull * 512;
    }
    ORV_DEVICE_ID spare{};
    spare.kind = 2;
    spare.target = 3;
    uint32_t one = 1;
    ORV_CONTAINER_ID created{};
    struct Row {
        const char* what;
        std::function<ORV_STATUS()> call;
    } rows[] = {
        {"create",
         [&] { return Drovan_CreatePrimaryContainer(h(), &created, 2, "", 2, two, 65536); }},
        {"delete", [&] { return Drovan_Container(h(), &mirror, 10, nullptr); }},
        {"clear", [&] { return Drovan_Container(h(), &mirror, 5, nullptr); }},
        {"scrub", [&] { return Drovan_Container(h(), &mirror, 21, nullptr); }},
        {"global spare", [&] { return Drovan_FailoverSpace(h(), nullptr, 3, &one, &spare); }},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.call(), ORV_STS_UX_LOCK_FCNTL_FAILED) << r.what;
        EXPECT_EQ(uboemu::scenarioText(), untouched) << r.what;
    }
    EXPECT_EQ(text(ORV_STS_UX_LOCK_FCNTL_FAILED),
              "Failed to lock/unlock adapter lock file,  37=No locks available.");
    // With the lock back, the same change is made.
    seam_.refuse = false;
    EXPECT_EQ(Drovan_Container(h(), &mirror, 21, nullptr), ORV_STS_OK);
}

TEST_F(DrovanLocks, AnAdapterWhoseLibraryCannotTakeItsLockDoesNotOpen) {
    load(drovanScenario("[" + sataChannel(2) + "]"));
    seam_.refuse = true;
    ORV_HANDLE handle = 0;
    EXPECT_EQ(open(L"DVN0", ORV_ACC_READ_WRITE, &handle), ORV_STS_UX_LOCK_FCNTL_FAILED);
    seam_.refuse = false;
    EXPECT_EQ(open(L"DVN0", ORV_ACC_READ_WRITE, &handle), ORV_STS_OK);
}

}  // namespace
