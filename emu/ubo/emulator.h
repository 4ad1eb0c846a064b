// The family-B adapters and their driver, played from the far side of the
// driver boundary, for the emulated OS seam of ubocli.
//
// One emulator per process, set up on first use: the sandbox root is
// $UBO_EMU_ROOT (unset: $XDG_RUNTIME_DIR/ubo-emu, or /tmp/ubo-emu-<uid>), the
// machine is <root>/scenario.json (seeded with the built-in default scenario
// when absent). Every entry point holds the emulator's mutex and an flock on
// <root>/.scenario.lock, re-reads the scenario when another process changed
// it, and writes it back atomically when the request changed state (a fault
// entry's skip spent waits for the next write-back or the process's end).
// Entry points may be called from any thread.
//
// Calls follow the C library's conventions: -1 with errno on failure.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace uboemu {

// What opening an emulated path yields.
struct OpenResult {
    enum class Kind { Device, Drovan, Text };
    Kind kind = Kind::Text;
    int host = -1;        // Device: the SCSI host of the adapter behind the node
    int drovan = -1;      // Drovan: the adapter's place in drovan.adapters
    std::string text;     // Text: the file's contents at open time
    std::string path;     // Text opened for writing: the file that takes the writes
    struct ::stat st {};  // what fstat reports
};

struct HostInfo {
    std::string hostname;
    uint32_t uid = 0;
    long utcOffset = 0;
    std::optional<int64_t> fixedTime;
};

// One request as the caller sent it.
struct RecordedRequest {
    int host = -1;
    uint32_t code = 0;
    std::vector<uint8_t> record;  // the record's bytes before the answer
    uint64_t number = 0;          // its place in requestCount(), from 1
    std::thread::id thread;       // the thread that sent it
};

// True for the paths the emulator answers: /proc, /sys and /dev except the
// standard devices (/dev/null, /dev/zero, /dev/tty, /dev/pts/...). `path` is
// absolute and normalised.
bool routedPath(const std::string& path);
std::string normalisePath(const std::string& path);

// --- Used by the emulated OS seam ----------------------------------------

std::string sandboxRoot();
int emuStat(const std::string& path, struct ::stat* st, bool followLinks);
int emuOpen(const std::string& path, int flags, OpenResult& out);
int emuMknod(const std::string& path, mode_t mode, dev_t dev);
int emuUnlink(const std::string& path);
int emuReadDir(const std::string& path, std::vector<std::string>& names);
// One write(2) to an emulated kernel file opened for writing.
// A write to a kernel file opened for writing (only /proc/scsi/scsi takes them).
ssize_t emuWrite(const std::string& path, const void* buf, size_t count);

// Requests to the adapter at SCSI host `host`.
int emuIoctl(int host, uint32_t request, void* arg);
int emuIoctlValue(int host, uint32_t request, unsigned long value);
int emuGetNextAdapterFib(int host, uint32_t channel, uint32_t wait, void* fib);
int emuSendRawSrb(int host, void* block, void* data, uint32_t dataLength);
int emuDeleteDisk(int host, uint32_t container, const void* token);
// A Drovan command (ioctl 0xAAAA) to the Drovan adapter `drovan`: the
// request header and the data area, `length` bytes in all.
int emuDrovanRequest(int drovan, void* buffer, uint32_t length);

// Host memory that a FIB names by a 32-bit address: the address the
// emulated driver resolves while the buffer is mapped.
uint32_t mapHostBuffer(void* buffer, size_t length);
void unmapHostBuffer(uint32_t address);
// The mapped buffer at `address`; null (and `length` 0) when none is.
uint8_t* hostBuffer(uint32_t address, size_t& length);

HostInfo hostInfo();
// The emulated host's clock in milliseconds since the epoch: the scenario's
// fixed time or the real clock, plus the virtual clock's lead.
int64_t emuNowMs();
void noteSync();

// The virtual clock: every sleep moves the emulated host's clocks forward by
// its length (and yields for at most a millisecond of real time), so that
// long waits run fast and still see time pass.
void noteSleep(uint32_t milliseconds);
int64_t virtualOffsetMs();

// Called as the emulated program starts: a scenario that cannot be read
// (its reason already on standard error) ends the program with status 1.
// A machine a test hook set up is the test's to judge.
void requireScenario();
// ubocli-emu calls this before main() runs: the warnings of the start that
// finds the scenario unusable are printed at exit, after every exit handler
// the program registers later (which gives the terminal back) has run, so
// that they are not written to a screen the program then leaves.
void printStartWarningsAtExit();

// --- Test and tool hooks ---------------------------------------------------

// Starts over from `root`: re-reads <root>/scenario.json, seeding the default
// scenario when it is absent, and zeroes the counters, the request log and
// the virtual clock; the log keeps the requests' bytes again. Throws
// emucommon::ScenarioError on an unusable file.
void resetForTest(const std::string& root);
// Input that is no machine of the suite's (a fuzzer's): from now on the
// reload check (UBO_EMU_CHECK_RELOAD, resetForTest) lets a machine give
// fields its load does not read, as a user's scenario may.
void allowFieldsNotRead();
// Replaces the scenario with this JSON text and writes it to the sandbox.
// Throws emucommon::ScenarioError (the previous scenario stays) when unusable.
void loadScenarioText(const std::string& json);
std::string scenarioText();
// This family's default machine (a new sandbox holds family A's beside it).
std::string defaultScenarioText();

// The machine kept in this process's memory from now on, for fuzzing, where
// one process runs thousands of inputs a second on a sandbox of its own: the
// scenario is read once (the sandbox's file now, or the next
// loadScenarioText), no lock is taken, no other process's change is seen and
// nothing is written back. What the program sees of the machine is the same.
// resetForTest goes back to the file.
void keepInMemory();
// What a normal end of the process does (exit from main or exit()): the
// skips of fault entries spent since the last write-back, which no request
// writes back by itself, are written now, unless another process changed
// the file meanwhile.
void writeSkipsAsAtExit();

// In memory: the machine as it was last loaded (by keepInMemory or
// loadScenarioText), again, with the counters, the request log and the
// virtual clock zeroed as resetForTest leaves them, host buffers mapped
// from the first address again and unpulled container results dropped. Cheaper than loading the
// scenario again: nothing is parsed.
void restoreLoadedScenario();

// Requests that reached an adapter since the reset (also those answered
// with a fault), and the last 1,024 of them, oldest first.
uint64_t requestCount();
std::vector<RecordedRequest> recentRequests();
// Whether the log keeps each request's bytes (it does unless told): a caller
// that never reads them, such as a fuzz target, spares the copy of every
// request, some of which are large. Numbers, hosts and codes are kept still.
void keepRequestBytes(bool keep);
// Those of the last 1,024 numbered after `from` (a requestCount()), read under
// one hold of the lock, so a request another thread sends meanwhile cannot
// shift the window.
std::vector<RecordedRequest> requestsSince(uint64_t from);
// Those of them the calling thread sent: what a command sent, without the
// adapter-event thread's background requests.
std::vector<RecordedRequest> ownRequestsSince(uint64_t from);
uint64_t sleepCount();
uint64_t sleptMilliseconds();
// How many sleeps of exactly this length the program made: one thread's
// pauses, told apart from the polls of the others by their length.
uint64_t sleepsOfLength(uint32_t milliseconds);
uint64_t syncCount();

// Event registrations open on the adapter at SCSI host `host`, and an
// adapter-initiated FIB (512 bytes) handed to each of them.
size_t adapterEventRegistrations(int host);
void postAdapterEvent(int host, const uint8_t* fib512);

}  // namespace uboemu
