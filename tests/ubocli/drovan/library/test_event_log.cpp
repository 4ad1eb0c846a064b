#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "tests/ubocli/drovan/emulated/store_fault_seam.h"
#include "tests/ubocli/drovan/library/library_fixture.h"
#include "ubocli/drovan/transport/event_records.h"
#include "ubocli/drovan/transport/stor_shmem.h"
#include "ubocli/drovan/transport/wire.h"

namespace drovanlib {
namespace {

const std::string kDisks = sataDisks(4);

// Appends a stored event with this sequence number to the adapter's log.
void storeEntry(uint32_t sequence) {
    StorShMem log(512, "-0-evt");
    StorShMem::Record r{};
    ubo::drovan::wire::put32(r.data(), kEventEntrySize);
    uint8_t* entry = r.data() + 6;
    ubo::drovan::wire::put32(entry, 1);
    ubo::drovan::wire::put32(entry + kEntSequence, sequence);
    entry[kEntRecord + kEvStatus] = 0x80;
    entry[kEntRecord + kEvQualifier] = 7;
    log.append(r.data());
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::string events(QuonLib& lib, uint32_t first) {
    char* xml = nullptr;
    EXPECT_EQ(lib.getEvents(Addr(0), first, &xml).GetReturnCode(), 0);
    std::string s = xml ? xml : "";
    delete[] xml;
    return s;
}

TEST_F(LibraryTest, EventsAreNumberedOnFromTheStore) {
    storeEntry(40);
    storeEntry(41);
    // Four events, the second with a path that does not fit: it takes no
    // number.
    load(adapterScenario(kDisks, "[]", R"(, "events": [
        {"key": 1, "code": 40}, {"key": 1, "code": 40, "path_length": 60},
        {"key": 1, "code": 40}, {"key": 1, "code": 40}])"));
    rebuild();
    const std::string xml = events(*lib_, 42);
    EXPECT_EQ(xml.rfind("<EventLog>", 0), 0u) << xml;
    EXPECT_EQ(xml.substr(xml.size() - 11), "</EventLog>");
    EXPECT_EQ(count(xml, "<Event "), 3);
    for (const char* s : {"Sequence=\"42\"", "Sequence=\"43\"", "Sequence=\"44\""})
        EXPECT_NE(xml.find(s), std::string::npos) << s;
    EXPECT_EQ(xml.find("Sequence=\"41\""), std::string::npos);
    // The records read the same log, from any number on.
    std::vector<ByteBuffer> records;
    EXPECT_EQ(adapter()->getEventRecords(41, records).GetReturnCode(), 0);
    EXPECT_EQ(records.size(), 4u);
    // The other adapter slots and classes are refused.
    char* text = nullptr;
    EXPECT_EQ(lib_->getEvents(Addr(0, kUnset, kUnset, 0, 0), 0, &text).GetReturnCode(), -2);
    EXPECT_EQ(text, nullptr);
}

// The controller hands out each event once, and some of them are its
// requests to the host: every fetch answers them, whether or not the log can
// keep them. What a fetch cannot keep it says it lost, once, with how many
// and why; a fetch with nothing to keep says nothing.
TEST_F(LibraryTest, RequestsAreAnsweredWhileTheLogCannotBeWritten) {
    struct Case {
        const char* what;
        std::function<void(ubotest::StoreFaultSeam&)> fault;
        const char* why;
        bool unread = false;  // the read says it too
    };
    const std::string logPath = "/var/lock/StorShMem-512-0-evt";
    const Case cases[] = {
        {"the log's lock refused", [](ubotest::StoreFaultSeam& s) { s.refuse = true; },
         "not locked: No locks available"},
        {"a directory where the log belongs",
         [&](ubotest::StoreFaultSeam&) { std::filesystem::create_directories(inSandbox(logPath)); },
         "Operation not permitted", true},
        {"a read-only /var/lock", [](ubotest::StoreFaultSeam& s) { s.readOnly = true; },
         "Read-only file system"},
        {"a log the rename may not replace",
         [](ubotest::StoreFaultSeam& s) {
             s.renameRefusedTo = "/StorShMem-512-0-evt";
             s.renameError = EPERM;
         },
         "Operation not permitted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(inSandbox(logPath));
        ubotest::StoreFaultSeam seam("/.StorLock-512-0-evt");
        load(
            adapterScenario(kDisks,
                            R"([{"raid": "raid1", "unique_id": 90, "members": [
                {"channel": 0, "id": 0, "blocks": 1000}, {"channel": 0, "id": 1, "blocks": 1000}]}])",
                            R"(, "events": [{"path": [32, 0], "qualifier": 3, "key": 6, "code": 82},
                           {"path": [32, 1], "qualifier": 3, "key": 3, "code": 130}])"));
        rebuild();
        c.fault(seam);
        testing::internal::CaptureStderr();
        uint64_t since = mark();
        EXPECT_EQ(events(*lib_, 0), "<EventLog></EventLog>");
        std::vector<int> verifies;  // the flags of each verify
        for (const Bytes& b : sentSince(since))
            if (opcode(b) == 0xBB && b[61] == 5 && sameBytes(target(b), DevicePath{0, 1, 0x20, 0}))
                verifies.push_back(b[62]);
        EXPECT_EQ(verifies, std::vector<int>{1});  // notification, no repair
        // The events were taken: the next fetch finds none, sends nothing
        // more and reports nothing.
        since = mark();
        EXPECT_EQ(events(*lib_, 0), "<EventLog></EventLog>");
        EXPECT_EQ(opcodesSince(since), std::vector<int>{0x4D});
        // (A refused lock also says so at each try, as the lock always does.)
        std::istringstream err(testing::internal::GetCapturedStderr());
        std::string saves;
        for (std::string line; std::getline(err, line);)
            if (!line.starts_with("flock:LOCK_EX:: ")) saves += line + "\n";
        EXPECT_EQ(saves, (c.unread ? "ss/load:: " + logPath + ": records not read: " + c.why + "\n"
                                   : std::string()) +
                             "ss/save:: " + logPath + ": 2 records not recorded: " + c.why + "\n");
        EXPECT_FALSE(std::filesystem::is_regular_file(inSandbox(logPath)));
        EXPECT_EQ(seam.wouldBlock.load(), 0);
        // What the log's store and its lock say waits until the library lock
        // is let go as well.
        EXPECT_EQ(seam.lockWatch.saidWhileLocked(), 0) << "said under a lock";
    }
}

TEST_F(LibraryTest, FailedFetchGivesAnEmptyLog) {
    load(adapterScenario(kDisks, "[]", R"(, "faults": [{"type": "ioctl", "opcode": 77}])"));
    rebuild();
    EXPECT_EQ(events(*lib_, 0), "<EventLog/>");
}

// Every fetched event is answered, one that the log leaves out (its status
// is out of range) too; only a path that does not fit behind the adapter's
// names nothing to send to.
TEST_F(LibraryTest, ControllerRequestsAreAnsweredEvenWhenTheLogLeavesThemOut) {
    load(adapterScenario(
        kDisks,
        R"([{"raid": "raid10", "unique_id": 90, "task": {"kind": 4, "rebuild": [0, 0, 1, 1]},
                     "members": [{"channel": 0, "id": 0, "blocks": 1000}, {"channel": 0, "id": 1, "blocks": 1000},
                                 {"channel": 0, "id": 2, "blocks": 1000}, {"channel": 0, "id": 3, "blocks": 1000}]}])",
        R"(, "events": [{"path": [32], "status": 128, "qualifier": 7, "key": 6, "code": 83},
                       {"path": [32], "status": 128, "qualifier": 7, "key": 6, "code": 82},
                       {"path": [32], "status": 144, "qualifier": 7, "key": 6, "code": 85},
                       {"path": [32], "path_length": 60, "status": 128, "key": 6, "code": 88}])"));
    rebuild();
    const uint64_t since = mark();
    EXPECT_EQ(count(events(*lib_, 0), "<Event "), 2);
    bool recreated = false;
    std::vector<int> verifies;  // the flags of each verify
    for (const Bytes& b : sentSince(since)) {
        if (opcode(b) != 0xBB) continue;
        if (b[61] == 4) recreated = sameBytes(target(b), DevicePath{0, 1, 0x20, 2});
        if (b[61] != 5) continue;
        EXPECT_TRUE(sameBytes(target(b), DevicePath{0, 1, 0x20}));
        verifies.push_back(b[62]);
    }
    EXPECT_TRUE(recreated);
    // Notification without repair; then notification with repair for the
    // event the log left out; nothing for the path that does not fit.
    EXPECT_EQ(verifies, (std::vector<int>{1, 3}));
}

TEST_F(LibraryTest, PeriodicCheckRunsAtMostEveryFifteenSeconds) {
    load(adapterScenario(kDisks, R"([{"raid": "raid1", "unique_id": 91, "members": [
        {"channel": 0, "id": 0, "blocks": 1000}, {"channel": 0, "id": 1, "blocks": 1000}]}])"));
    rebuild();
    uint64_t since = mark();
    events(*lib_, 0);
    EXPECT_GT(opcodesSince(since).size(), 1u);  // the fetch and the progress read
    since = mark();
    events(*lib_, 0);
    EXPECT_EQ(opcodesSince(since), std::vector<int>{0x4D});
    QuonAdapter::lastRecoveryTime()[0] -= 15;
    since = mark();
    events(*lib_, 0);
    EXPECT_GT(opcodesSince(since).size(), 1u);
    // Adapter ids past the old four-entry table are kept apart.
    QuonAdapter::lastRecoveryTime()[7] = 1;
    EXPECT_EQ(QuonAdapter::lastRecoveryTime()[0] != 1, true);
}

const std::string kFailedMirror = adapterScenario(
    kDisks,
    R"([{"raid": "raid1", "unique_id": 4660, "status": 2, "members": [
          {"channel": 0, "id": 0, "blocks": 50000},
          {"channel": 0, "id": 1, "blocks": 50000, "state": "failed"}]},
        {"raid": "spare", "members": [{"channel": 0, "id": 3}]},
        {"raid": "spare", "for": 0, "members": [{"channel": 0, "id": 2}]}])",
    R"(, "events": [{"path": [16, 1], "status": 128, "qualifier": 3, "key": 3, "code": 39}])");

// A session in another process, once the rebuild runs: what it sees of the
// failover, and that it started none of its own. Exit status 0 when it saw
// what it expected.
int laterSession() {
    // The library and the emulator start no thread: the child takes over no
    // lock that another thread holds.
    const pid_t pid = fork();
    if (pid == 0) {
        int bad = 0;
        {
            QuonAdapter::lastRecoveryTime().clear();
            QuonLib lib;
            char* xml = new char[1]();
            lib.getSystemConfig(&xml);
            const uint64_t since = uboemu::requestCount();
            const std::string log = events(lib, 0);
            bad |= log.find("SetFatalDiskFail") == std::string::npos ? 1 : 0;
            for (const uboemu::RecordedRequest& r : uboemu::requestsSince(since))
                if (r.record[60] == 0xBD || r.record[60] == 0xBB) bad |= 2;
            lib.getSystemConfig(&xml);
            delete[] xml;
            RaidObject* spare = lib.getSystem()->getObject(0, kUnset, kUnset, 0, 2);
            const int32_t state = spare ? static_cast<QuonHardDrive*>(spare)->getState() : -1;
            bad |= state != QuonHardDrive::kRebuilding ? 8 : 0;
        }
        _exit(bad);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

TEST_F(LibraryTest, FailoverRebuildsOntoTheDedicatedSpareAndOthersSeeIt) {
    load(kFailedMirror);
    rebuild();
    ASSERT_EQ(logicalDrive()->getState(), 3);
    const uint64_t since = mark();
    const std::string log = events(*lib_, 0);
    EXPECT_NE(log.find("SetFatalDiskFail"), std::string::npos) << log;
    const std::vector<Bytes> sentLog = sentSince(since);
    bool changed = false;
    for (const Bytes& b : sentLog) {
        if (opcode(b) != 0xBD || b[61] != 0) continue;
        changed = true;
        EXPECT_TRUE(sameBytes(target(b), DevicePath{0, 1, 0x20, 1}));
        EXPECT_TRUE(sameBytes(DevicePath::fromBytes(dataOf(b)), DevicePath{0, 1, 0x10, 2}));
    }
    EXPECT_TRUE(changed);
    EXPECT_EQ(opcode(sentLog.back()), 0xBB);
    EXPECT_EQ(sentLog.back()[61], 4);
    rebuild();
    EXPECT_EQ(drive(0, 2)->getState(), QuonHardDrive::kRebuilding);
    EXPECT_EQ(drive(0, 3)->getState(), QuonHardDrive::kHotSpare);  // the global spare stays
    Progress p;
    EXPECT_EQ(logicalDrive()->getProgress(&p).GetReturnCode(), 0);
    EXPECT_EQ(p.getType(), 6);
    // Another process sees the rebuild without starting one.
    EXPECT_EQ(laterSession(), 0);
    // The log shows the rebuild's start to every reader.
    EXPECT_NE(events(*lib_, 0).find("RecreateStarted"), std::string::npos);
}

// A session in another process that reads the event records as
// the back end's event thread does; the number of member replacements it
// sent.
pid_t writingSession() {
    // No other thread runs here either (see laterSession).
    const pid_t pid = fork();
    if (pid != 0) return pid;
    int replaced = 0;
    {
        QuonAdapter::lastRecoveryTime().clear();
        QuonLib lib;
        char* xml = new char[1]();
        lib.getSystemConfig(&xml);
        delete[] xml;
        const uint64_t since = uboemu::requestCount();
        auto* a = static_cast<QuonAdapter*>(lib.getSystem()->getChild(0));
        std::vector<ByteBuffer> records;
        a->getEventRecords(0, records);
        for (const uboemu::RecordedRequest& r : uboemu::requestsSince(since))
            if (r.record[60] == 0xBD && r.record[61] == 0) ++replaced;
    }
    _exit(replaced);
}

TEST_F(LibraryTest, TwoWritingProcessesStartOneFailover) {
    load(kFailedMirror);
    const pid_t first = writingSession(), second = writingSession();
    int total = 0;
    for (pid_t pid : {first, second}) {
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        total += WEXITSTATUS(status);
    }
    EXPECT_EQ(total, 1);
}

TEST_F(LibraryTest, FailoverFallsBackToTheGlobalSpare) {
    // The dedicated spare does not answer: the global spare takes over.
    std::string s = kFailedMirror;
    s.replace(s.find(R"({"id": 2, "capacity": 100000})"), 29,
              R"({"id": 2, "capacity": 100000, "not_ready": [2, 58]})");
    load(s);
    rebuild();
    const uint64_t since = mark();
    EXPECT_EQ(adapter()->startFailover().GetReturnCode(), 0);
    bool ontoGlobal = false;
    for (const Bytes& b : sentSince(since))
        if (opcode(b) == 0xBD && b[61] == 0)
            ontoGlobal = sameBytes(DevicePath::fromBytes(dataOf(b)), DevicePath{0, 1, 0x10, 3});
    EXPECT_TRUE(ontoGlobal);
    // Without spare support nothing is tried.
    load(adapterScenario(kDisks, "[]",
                         R"(, "limits": {"global_spares": 0, "spares_per_array": 0})"));
    rebuild();
    const ReturnStructure r = adapter()->startFailover();
    EXPECT_EQ(r.GetReturnCode(), -2);
    EXPECT_EQ(r.GetAPIReturnCode(), 20);
}

}  // namespace
}  // namespace drovanlib
