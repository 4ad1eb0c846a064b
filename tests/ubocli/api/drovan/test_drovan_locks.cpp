// The Drovan library's lock file, which keeps apart the processes that change
// one adapter: when it cannot be had, the back end's entries answer the
// lock's status and change nothing, rather than go on unlocked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "emu/ubo/emulator.h"
#include "tests/ubocli/api/drovan/drovan_fixture.h"
#include "tests/ubocli/drovan/emulated/lock_refusing_seam.h"
#include "tests/ubocli/drovan/emulated/lock_waiters.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/api/core/status_texts.h"
#include "ubocli/api/drovan/drovan_internal.h"
#include "ubocli/drovan/library/quon_adapter.h"
#include "ubocli/drovan/library/quon_hard_drive.h"
#include "ubocli/drovan/library/quon_logical_drive.h"
#include "ubocli/drovan/transport/jov_config_commands.h"

namespace {

using namespace ubo;
using namespace ubo::drovan;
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
    // The second mirror runs a verify that stands still.
    const std::string verifying = R"(, "task": {"kind": "verify", "total": 1000, "done": 250})";
    openWith(drovanScenario(
        "[" + sataChannel(6) + "]",
        "[" + array("raid1", 11, {0, 1}) + ", " + array("raid1", 12, {4, 5}, verifying) + "]"));
    // The event thread would try the lock on its own.
    ASSERT_EQ(Drovan_StopEventThread(*HandleToContext(handle_)), ORV_STS_OK);
    const std::string untouched = uboemu::scenarioText();
    seam_.refuse = true;
    ORV_CONTAINER_ID mirror{0, 11, 0}, busy{1, 12, 0};
    const uint32_t delay50 = 50;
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
        // The changes that rewrite the members' metadata or the task.
        {"label", [&] { return Drovan_Container(h(), &mirror, 22, "newname"); }},
        {"restore", [&] { return Drovan_Container(h(), &mirror, 26, nullptr); }},
        {"io delay", [&] { return Drovan_Container(h(), &busy, 4, &delay50); }},
        {"task stop", [&] { return Drovan_Task(h(), 101, 2); }},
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

// The name each member of the mirror carries on disk.
std::vector<std::string> memberNames(DROVAN_HANDLE& d) {
    DrovanLock lock;
    std::vector<std::string> names;
    QuonBasicLogicalDrive* ld = DrovanFindContainer(d, 0);
    if (ld == nullptr) return names;
    const int key = DrovanFindAdapter(d)->getControllerID();
    for (Chunk* c : DrovanChunks(ld)) {
        JovMetaData m;
        JovReadMetaData read(
            key, DrovanHardDriveAt(d, c->getChannelID(), c->getDeviceID())->getDevicePath());
        read.readFromDevice(m);
        const char* alias = reinterpret_cast<const char*>(m.getAlias());
        names.emplace_back(alias, strnlen(alias, 16));
    }
    return names;
}

// Two processes that rename one mirror take turns: while another process
// holds the library's lock, a rename waits for it with nothing written, and
// renames every member once the lock is let go.
TEST_F(DrovanLocks, ARenameWaitsWhileAnotherProcessHoldsTheLibraryLock) {
    openWith(drovanScenario("[" + sataChannel(2) + "]", "[" + array("raid1", 11, {0, 1}) + "]"));
    // The event thread would wait for the lock too.
    ASSERT_EQ(Drovan_StopEventThread(*HandleToContext(handle_)), ORV_STS_OK);
    seam_.refuse = false;
    const std::string lockFile = inSandbox("/var/lock/.StorLock-512");
    int held[2], release[2];
    ASSERT_EQ(pipe(held), 0);
    ASSERT_EQ(pipe(release), 0);
    // Threads run in this program: the child makes plain system calls only.
    const pid_t child = fork();
    if (child == 0) {
        const int fd = ::open(lockFile.c_str(), O_RDONLY);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) _exit(1);
        char c = 'H';
        if (::write(held[1], &c, 1) != 1 || ::read(release[0], &c, 1) != 1) _exit(2);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(held[0], &c, 1), 1);
    const std::string untouched = uboemu::scenarioText();
    std::atomic<bool> done{false};
    ORV_STATUS renamed = ORV_STS_GENERAL_FAILURE;
    ORV_CONTAINER_ID mirror{0, 11, 0};
    std::thread rename([&] {
        renamed = Drovan_Container(h(), &mirror, 22, "turns");
        done = true;
    });
    while (!done && !ubotest::waitsForLock(getpid(), lockFile)) {
        const timespec pause{0, 100000};
        nanosleep(&pause, nullptr);
    }
    EXPECT_FALSE(done) << "the rename went on while another process held the lock";
    EXPECT_EQ(uboemu::scenarioText(), untouched);
    c = 'R';
    EXPECT_EQ(write(release[1], &c, 1), 1);
    rename.join();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {held[0], held[1], release[0], release[1]}) close(fd);
    EXPECT_EQ(renamed, ORV_STS_OK);
    EXPECT_EQ(memberNames(*h()), (std::vector<std::string>{"turns", "turns"}));
}

}  // namespace
