// Requests to an adapter: the handler table, fault injection and threads.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "emu/ubo/handlers.h"
#include "tests/emu_ubo/ubo_emu_test_util.h"
#include "ubocli/os/os_seam.h"

namespace {

using namespace uboemu;

// A request table of the test's own: one record request that echoes its
// adapter's host into byte 0 and counts calls in the scenario, one value
// request and the three typed requests.
std::atomic<uint32_t> lastChannel{0}, lastWait{0}, lastContainer{0};
std::atomic<const void*> lastToken{nullptr};

int recordHandler(Request& r) {
    r.record[0] = static_cast<uint8_t>(r.adapter.host);
    Json& a = r.sc.adapterDoc(r.adapter);
    a["notes"] = a.value("notes", 0) + 1;
    r.changed = true;
    return 0;
}
int valueHandler(Request& r) {
    return r.value == 7 ? 0 : (errno = EINVAL, -1);
}
int nextFibHandler(Request& r) {
    lastChannel = r.channel;
    lastWait = r.wait;
    std::memset(r.record, 0xAB, r.size);
    return 0;
}
int srbHandler(Request& r) {
    std::memset(r.record + r.size, 0x5A, 52);  // the reply behind the request
    if (r.data) std::memset(r.data, 0x11, r.dataLength);
    return 0;
}
int deleteHandler(Request& r) {
    lastContainer = r.container;
    lastToken = r.token;
    return 0;
}

constexpr Handler kTable[] = {
    {0x1000, "TEST_RECORD", ArgKind::Record, 8, recordHandler},
    {0x1001, "TEST_VALUE", ArgKind::Value, 0, valueHandler},
    {kGetNextAdapterFib, "GET_NEXT", ArgKind::NextAdapterFib, 0, nextFibHandler},
    {kSendRawSrb, "RAW_SRB", ArgKind::RawSrb, 0, srbHandler},
    {kDeleteDisk, "DELETE_DISK", ArgKind::DeleteDisk, 0, deleteHandler},
};

class RequestTest : public ubotest::SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        setRequestTableForTest(kTable);
    }
    void TearDown() override { setRequestTableForTest({}); }

    int openAdapter(int minor) {
        std::string path = "/dev/ubo" + std::to_string(minor);
        os().mknod(path.c_str(), S_IFCHR | 0600, makedev(251, minor));
        return os().open(path.c_str(), O_RDWR);
    }
    int64_t calls(size_t adapter) {
        auto doc = Json::parse(scenarioText());
        return doc["ubo"]["adapters"][adapter].value("notes", 0);
    }
    static ubo::sys::OsSeam& os() { return ubo::sys::os(); }
};

TEST_F(RequestTest, HandlersAnswerInPlaceAndTheRequestIsRecorded) {
    int fd = openAdapter(1);
    ASSERT_GE(fd, 0);
    uint8_t rec[8] = {9, 9, 9, 9, 1, 2, 3, 4};
    ASSERT_EQ(os().ioctl(fd, 0x1000, rec), 0);
    EXPECT_EQ(rec[0], 1);  // the default machine's second adapter is host 1
    EXPECT_EQ(calls(1), 1);
    auto recent = recentRequests();
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0].host, 1);
    EXPECT_EQ(recent[0].record, std::vector<uint8_t>({9, 9, 9, 9, 1, 2, 3, 4}));

    EXPECT_EQ(os().ioctlValue(fd, 0x1001, 7), 0);
    EXPECT_EQ(os().ioctlValue(fd, 0x1001, 8), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(os().ioctl(fd, 0x1001, rec), -1);  // a value request sent as a record
    EXPECT_EQ(errno, ENOTTY);
    EXPECT_EQ(os().ioctl(fd, 0x42008, rec), -1);  // not in the table
    EXPECT_EQ(errno, ENOTTY);
    EXPECT_EQ(requestCount(), 5u);
    os().close(fd);
}

// Without the bytes the log still numbers each request with its host and
// code; a reset keeps the bytes again, so no test inherits a fuzz target's
// choice.
TEST_F(RequestTest, TheLogCanDropTheBytesUntilTheNextReset) {
    keepRequestBytes(false);
    int fd = openAdapter(1);
    ASSERT_GE(fd, 0);
    uint8_t rec[8] = {9, 9, 9, 9, 1, 2, 3, 4};
    ASSERT_EQ(os().ioctl(fd, 0x1000, rec), 0);
    EXPECT_EQ(rec[0], 1);
    auto recent = recentRequests();
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0].host, 1);
    EXPECT_EQ(recent[0].code, 0x1000u);
    EXPECT_EQ(recent[0].number, 1u);
    EXPECT_TRUE(recent[0].record.empty());
    os().close(fd);

    resetForTest(root_.path());
    fd = openAdapter(1);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(os().ioctl(fd, 0x1000, rec), 0);
    recent = recentRequests();
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0].record.size(), 8u);
    os().close(fd);
}

TEST_F(RequestTest, TypedRequestsNeverCarryAnAddress) {
    int fd = openAdapter(0);
    ASSERT_GE(fd, 0);
    uint8_t fib[512] = {};
    ASSERT_EQ(os().getNextAdapterFib(fd, 17, 0, fib), 0);
    EXPECT_EQ(lastChannel, 17u);
    EXPECT_EQ(lastWait, 0u);
    EXPECT_EQ(fib[511], 0xAB);

    uint8_t block[64 + 52] = {};
    uint32_t count = 64;
    std::memcpy(block + 24, &count, 4);
    uint8_t data[36] = {};
    ASSERT_EQ(os().sendRawSrb(fd, block, data, sizeof data), 0);
    EXPECT_EQ(block[64], 0x5A);
    EXPECT_EQ(block[63], 0);
    EXPECT_EQ(data[35], 0x11);

    int token = 0;
    ASSERT_EQ(os().deleteDisk(fd, 3, &token), 0);
    EXPECT_EQ(lastContainer, 3u);
    EXPECT_EQ(lastToken, &token);
    os().close(fd);
}

TEST_F(RequestTest, FaultsFireByCodeCountAndSkip) {
    load(R"({"ubo": {"adapters": [{"faults": [
        {"type": "errno", "code": "0x1000", "errno": "EIO", "skip": 1, "count": 2},
        {"type": "errno", "code": 4097, "errno": 16}]}]}})");
    int fd = openAdapter(0);
    ASSERT_GE(fd, 0);
    uint8_t rec[8] = {};
    std::vector<int> results;
    for (int i = 0; i < 4; ++i) {
        errno = 0;
        results.push_back(os().ioctl(fd, 0x1000, rec) == 0 ? 0 : errno);
    }
    EXPECT_EQ(results, (std::vector<int>{0, EIO, EIO, 0}));
    EXPECT_EQ(os().ioctlValue(fd, 0x1001, 7), -1);
    EXPECT_EQ(errno, EBUSY);
    auto doc = Json::parse(scenarioText());
    EXPECT_EQ(doc["ubo"]["adapters"][0]["faults"][0]["count"], 0);  // spent, and kept so
    EXPECT_EQ(doc["ubo"]["adapters"][0]["faults"][0]["skip"], 0);
    os().close(fd);
}

// A fault narrowed to the main thread lets another thread's requests through
// uncounted: its skip aims at the main thread's k-th request, whatever a
// background thread sends meanwhile.
TEST_F(RequestTest, MainThreadFaultsIgnoreOtherThreads) {
    load(R"({"ubo": {"adapters": [{"faults": [
        {"type": "errno", "errno": "EIO", "thread": "main", "skip": 1, "count": 1}]}]}})");
    int fd = openAdapter(0);
    ASSERT_GE(fd, 0);
    auto ask = [&] {
        uint8_t rec[8] = {};
        errno = 0;
        return os().ioctl(fd, 0x1000, rec) == 0 ? 0 : errno;
    };
    std::vector<int> background;
    std::thread poller([&] {
        for (int i = 0; i < 3; ++i) background.push_back(ask());
    });
    poller.join();
    EXPECT_EQ(background, (std::vector<int>{0, 0, 0}));
    std::vector<int> main;
    for (int i = 0; i < 3; ++i) main.push_back(ask());
    EXPECT_EQ(main, (std::vector<int>{0, EIO, 0}));
    os().close(fd);
}

TEST_F(RequestTest, OpenFaultsAndVanishedAdapters) {
    load(R"({"ubo": {"adapters": [{"host": 0, "faults": [{"type": "open", "errno": "EACCES",
             "count": 1}]}, {"host": 1}]}})");
    EXPECT_EQ(openAdapter(0), -1);
    EXPECT_EQ(errno, EACCES);
    int fd = openAdapter(0);
    ASSERT_GE(fd, 0);
    int other = openAdapter(1);
    ASSERT_GE(other, 0);
    load(R"({"ubo": {"adapters": [{"host": 0}]},
             "devices": {"/dev/ubo0": {"major": 251, "minor": 0}}})");
    uint8_t rec[8] = {};
    EXPECT_EQ(os().ioctl(other, 0x1000, rec), -1);
    EXPECT_EQ(errno, ENODEV);
    EXPECT_EQ(os().ioctl(fd, 0x1000, rec), 0);
    int plain = os().open("/proc/devices", O_RDONLY);
    EXPECT_EQ(os().ioctl(plain, 0x1000, rec), -1);
    EXPECT_EQ(errno, ENOTTY);
    for (int d : {fd, other, plain}) os().close(d);
}

TEST_F(RequestTest, ThreadsAndProcessesLoseNoChange) {
    int fd = openAdapter(0);
    ASSERT_GE(fd, 0);
    constexpr int kThreads = 6, kEach = 40;
    // The other process first: a child forked while threads hold locks
    // would inherit them held. No thread runs yet: those of other tests in
    // this program are joined before their tests end.
    pid_t child = ::fork();
    if (child == 0) {
        setRequestTableForTest(kTable);
        int cfd = openAdapter(0);
        int bad = 0;
        for (int i = 0; i < kEach; ++i) {
            uint8_t rec[8] = {};
            bad += ubo::sys::os().ioctl(cfd, 0x1000, rec) != 0;
        }
        ::_exit(bad);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([fd] {
            for (int i = 0; i < kEach; ++i) {
                uint8_t rec[8] = {};
                EXPECT_EQ(ubo::sys::os().ioctl(fd, 0x1000, rec), 0);
            }
        });
    for (auto& th : threads) th.join();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(calls(0), kThreads * kEach + kEach);
    os().close(fd);
}

}  // namespace
