// The family-A controllers and their drivers, played from the far side of the
// driver boundary.
//
// One emulator per process. It sets itself up on first use: the sandbox root
// is $VK_EMU_ROOT (unset: $XDG_RUNTIME_DIR/vk-emu, or /tmp/vk-emu-<uid>), the
// machine is <root>/scenario.json (seeded with the built-in default scenario
// when absent). Every entry point takes an flock on <root>/.scenario.lock,
// re-reads the scenario when another process changed it, and writes it back
// atomically (temporary file, then rename) when the request changed state, so
// that one-shot commands in separate processes see one machine. A fault
// entry's skip spent waits for the next write-back or the process's end.
//
// Calls follow the C library's conventions: -1 with errno on failure.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vkemu {

// What opening an emulated path yields.
struct OpenResult {
    enum class Kind { Device, Text };
    Kind kind = Kind::Text;
    uint32_t major = 0, minor = 0;  // Device: the node that reaches a controller
    std::string text;               // Text: the file's contents at open time
    struct ::stat st {};            // what fstat reports
};

// Host facts as the scenario gives them.
struct HostInfo {
    std::string sysname, nodename, release, version, machine;
    uint32_t uid = 0;
    long utcOffset = 0;                // seconds east of UTC
    std::optional<int64_t> fixedTime;  // none: the real clock
};

// One ioctl as the caller sent it.
struct RecordedRequest {
    unsigned long request = 0;
    std::vector<uint8_t> buffer;  // 1024 + L (Tarsis) or 1536 + L (Corvane) bytes
};

// True for the paths the emulator answers: /proc, /sys and /dev except the
// standard devices (/dev/null, /dev/zero, /dev/tty, /dev/pts/..., ...).
// `path` must be absolute and normalised (see normalisePath).
bool routedPath(const std::string& path);

// Lexically normalised absolute path: no "//", "." or ".." components, no
// trailing "/" (".." at the root stays at the root).
std::string normalisePath(const std::string& path);

// --- Used by the emulated OS seam ----------------------------------------

// The sandbox directory that stands for "/".
std::string sandboxRoot();
int emuStat(const std::string& path, struct ::stat* st, bool followLinks);
int emuOpen(const std::string& path, int flags, OpenResult& out);
int emuMknod(const std::string& path, mode_t mode, dev_t dev);
int emuUnlink(const std::string& path);
int emuReadDir(const std::string& path, std::vector<std::string>& names);
// One write(2) to an emulated kernel file opened for writing (/proc/scsi/scsi,
// host<N>/scan, .../delete): the count, or -1 with errno.
ssize_t emuWrite(const std::string& path, const void* buf, size_t count);
// ioctl on the device node major:minor. The buffer's length comes from its
// contents: Tarsis 1024 + u32 at 0, Corvane 1536 + u32 at 20.
int emuIoctl(uint32_t major, uint32_t minor, unsigned long request, void* arg);
HostInfo hostInfo();
void noteUsleep(unsigned microseconds);
// Called as the emulated program starts: a scenario that cannot be read
// (its reason already on standard error) ends the program with status 1.
// A machine a test hook set up is the test's to judge.
void requireScenario();

// --- Test and tool hooks ---------------------------------------------------

// Starts over from `root`: re-reads <root>/scenario.json, seeding the default
// scenario when it is absent, and zeroes the counters and the request log.
// Throws ScenarioError (a std::runtime_error) when the scenario is unusable.
void resetForTest(const std::string& root);
// Replaces the scenario with this JSON text and writes it to the sandbox.
// Throws ScenarioError (the previous scenario stays) when it is unusable.
void loadScenarioText(const std::string& json);
// The scenario as it stands, pretty-printed JSON.
std::string scenarioText();
// This family's default machine (a new sandbox holds family B's beside it).
std::string defaultScenarioText();

// The machine kept in this process's memory from now on, for fuzzing, where
// one process runs thousands of inputs a second on a sandbox of its own: the
// scenario is read once (the sandbox's file now, or the next
// loadScenarioText), no lock is taken, no other process's change is seen and
// nothing is written back. What the program sees of the machine is the same.
// resetForTest goes back to the file.
void keepInMemory();
// In memory: the machine as it was last loaded (by keepInMemory or
// loadScenarioText), again, with the counters and the request log zeroed as
// resetForTest leaves them. Cheaper than loading the scenario again: nothing
// is parsed, and a machine that no request changed is not even copied.
void restoreLoadedScenario();
// In memory: keeps the machine as it stands now (after a loadScenarioText and
// whatever the caller then did to it) beside the loaded one, and returns its
// number. -1 when the machine is not kept in memory.
int keepScenario();
// In memory: the machine kept under this number, as it was kept, with the
// counters and the request log zeroed. Only a machine that a request changed
// is copied again; an unchanged one is put back as it is. False for a number
// keepScenario did not return.
bool useKeptScenario(int id);

// The last ioctl that reached a controller: its request code and its buffer
// as the caller sent it (before the emulator answered).
unsigned long lastRequest();
std::vector<uint8_t> lastBuffer();
// The last 64 such ioctls, oldest first.
std::vector<RecordedRequest> recentRequests();
// Firmware opcodes of the pass-through requests since the last reset, in
// order, and the buffer of the last request with a given opcode (empty: none).
std::vector<uint8_t> firmwareOpcodes();
std::vector<uint8_t> lastFirmwareCommand(uint8_t opcode);
// ioctls that reached a controller since the last reset (also those answered
// with a fault).
uint64_t ioctlCount();
// usleep calls since the last reset, and the microseconds they asked for.
uint64_t usleepCount();
uint64_t usleepMicroseconds();
// Whether the controller with this SCSI host number holds its driver lock now.
bool driverLockHeld(int host);

// Sends one ioctl to the controller with this SCSI host number, as if through
// its device node (for the emulator's own tests and the benchmark).
int ioctlHost(int host, unsigned long request, void* arg);

// What a normal end of the process does (exit from main or exit()): the
// skips of fault entries spent since the last write-back, which no request
// writes back by itself, are written now, unless another process changed
// the file meanwhile.
void writeSkipsAsAtExit();

// Benchmark hooks: parse and compile the scenario file now; write it now.
void loadNow();
void saveNow();
// Write-backs as a program makes them, without the second load of each
// that resetForTest turns on for the tests (VK_EMU_CHECK_RELOAD).
void saveAsPrograms();

}  // namespace vkemu
