// The adapter's event log written under the library lock by a thread whose
// standard error nobody reads: what its store has to say waits until the
// library lock is let go too, so no other library operation waits on it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/ubocli/drovan/emulated/store_fault_seam.h"
#include "tests/ubocli/drovan/library/library_fixture.h"
#include "ubocli/drovan/transport/stor_shmem.h"

namespace drovanlib {
namespace {

// Set once, waited for with a bound: false when the bound passed first.
class Flag {
  public:
    void set() {
        {
            const std::lock_guard<std::mutex> hold(mu_);
            set_ = true;
        }
        cv_.notify_all();
    }
    bool waitFor(std::chrono::seconds bound) {
        std::unique_lock<std::mutex> hold(mu_);
        return cv_.wait_for(hold, bound, [&] { return set_; });
    }

  private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool set_ = false;
};

TEST_F(LibraryTest, AStandardErrorNobodyReadsHoldsUpNoLibraryLock) {
    const std::string logPath = "/var/lock/StorShMem-512-0-evt";
    ubotest::StoreFaultSeam seam;
    load(adapterScenario(
        sataDisks(2), "[]",
        R"(, "events": [{"path": [32, 0], "qualifier": 3, "key": 6, "code": 82}])"));
    rebuild();
    QuonAdapter* fetcher = adapter();
    ASSERT_NE(fetcher, nullptr);
    // A FIFO at the name every write once took: the fetch's write names it.
    std::filesystem::create_directories(inSandbox("/var/lock"));
    ASSERT_EQ(::mkfifo(inSandbox(logPath + ".new").c_str(), 0600), 0);
    const std::string said =
        "ss/save:: " + logPath + ": the file found at " + logPath + ".new is left there\n";

    // This program's standard error: a pipe already full, read only once
    // the other library operation is over, or past the bound.
    int err[2];
    ASSERT_EQ(::pipe(err), 0);
    ASSERT_EQ(::fcntl(err[1], F_SETFL, O_NONBLOCK), 0);
    const std::string chunk(4096, 'f');
    size_t filled = 0;
    for (ssize_t w; (w = ::write(err[1], chunk.data(), chunk.size())) > 0;) filled += w;
    for (ssize_t w; (w = ::write(err[1], chunk.data(), 1)) > 0;) filled += w;
    ASSERT_EQ(::fcntl(err[1], F_SETFL, 0), 0);
    std::fflush(stderr);
    const int saved = ::dup(2);
    ASSERT_EQ(::dup2(err[1], 2), 2);
    ::close(err[1]);

    // The fetch, in a thread of its own: it is known to hold the library
    // lock once it holds the log's lock inside it.
    Flag nested;
    seam.lockWatch.locked = [&] {
        if (seam.lockWatch.heldHere() == 2) nested.set();
    };
    std::vector<ByteBuffer> records;
    int fetched = -1;
    std::thread fetch([&] { fetched = fetcher->getEventRecords(0, records).GetReturnCode(); });
    const bool reached = nested.waitFor(std::chrono::minutes(1));

    // Another process's library operation asks for the library lock. Past
    // the bound, standard error is read, which lets the fetch go on.
    Flag over;
    bool hung = false;
    std::string out;
    std::thread reader([&] {
        hung = !over.waitFor(std::chrono::minutes(1));
        char buf[4096];
        for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) > 0;) out.append(buf, n);
    });
    bool locked = false;
    if (reached) {
        LinuxLocker other(512, nullptr);
        locked = other.lock();
        if (locked) other.unlock();
    }
    over.set();
    fetch.join();
    ::dup2(saved, 2);
    ::close(saved);
    reader.join();
    ::close(err[0]);

    ASSERT_TRUE(reached) << "the fetch never held the log's lock inside the library lock";
    EXPECT_FALSE(hung) << "the library lock was held while the fetch wrote to its standard error";
    EXPECT_TRUE(locked);
    EXPECT_EQ(fetched, 0);
    EXPECT_EQ(records.size(), 1u);
    EXPECT_EQ(out.substr(std::min(filled, out.size())), said);
}

}  // namespace
}  // namespace drovanlib
