// The family-B adapter firmware's side of a FIB: the 512-byte block the
// driver hands over with ORVCTL_SENDFIB, decoded by byte offset. One handler
// per FIB command in a table, and one per container command beneath the
// ContainerCommand FIB.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "emu/ubo/handlers.h"

namespace uboemu {

namespace fib {
// Header offsets.
constexpr size_t kXferState = 0, kCommand = 4, kStructType = 6, kSize = 8, kSenderSize = 10,
                 kSenderData = 20, kData = 32;
constexpr size_t kBytes = 512, kDataBytes = 480;
}  // namespace fib

inline uint32_t rd32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline uint16_t rd16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline uint64_t rd64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline void wr32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

// One FIB as a FIB handler sees it: the request's data area, answered in place.
struct FibRequest {
    Request& req;
    uint16_t command = 0;
    uint16_t size = 0;  // data bytes of the request
    uint8_t* data = nullptr;
    uint32_t word(size_t i) const { return rd32(data + 4 * i); }
    void setWord(size_t i, uint32_t v) { wr32(data + 4 * i, v); }
    const Json& adapter() const;
};

// 0 answered; -1 with errno as the driver fails the request.
using FibFn = int (*)(FibRequest&);

struct FibHandler {
    uint16_t command;
    const char* name;
    FibFn fn;
};

std::span<const FibHandler> fibTable();

// FIB commands.
constexpr uint16_t kFibTakeABreakPt = 124;
constexpr uint16_t kFibContainerCommand = 500, kFibClusterCommand = 550, kFibAifRequest = 700,
                   kFibCheckRevision = 701, kFibRequestAdapterInfo = 703, kFibIsAdapterPaused = 704,
                   kFibSupplementAdapterInfo = 706;

int containerCommand(FibRequest& f);  // FIB 500
int clusterCommand(FibRequest& f);    // FIB 550
bool diskSetCommand(FibRequest& f);   // FIB 550's disk-set records; false: not one of them
bool clusterMessage(FibRequest& f);   // FIB 550's notices, host name and arbitration
bool diskSetChange(FibRequest& f);    // FIB 550's changes of disk sets
bool isDiskSetChange(uint32_t sub);
// The shared-channel id of the adapter's bus (info.shared_channels), 0 when none.
uint32_t sharedChannelOfBus(const Json& adapter, uint32_t bus);
int vmIoctl(FibRequest& f);           // FIB 500, VM_Ioctl
uint32_t deviceIoctl(FibRequest& f);  // VM_Ioctl about one device: its reply status
int enclosureRequest(FibRequest& f);  // FIB 500, VM_EnclosureMgt
// A "firmware_reply" fault aimed at this FIB 500 request (its service, word
// 1 and word 2 as it arrived) overrides the answer's words.
void applyFirmwareReply(FibRequest& f, uint32_t vm, uint32_t code, uint32_t sub);
// Checks a "firmware_reply" fault entry at load time.
void checkFirmwareReply(const Json& fault, const std::string& where);
// Keeps a long result for CONTINUE_DATA; the transfer id.
uint32_t holdTransfer(std::vector<uint8_t> bytes);
int aifRequest(FibRequest& f);       // FIB 700
int takeABreakPoint(FibRequest& f);  // FIB 124: the adapter stops in its debugger
// The self-test and diagnostic commands of a raw SRB; false: not one of them.
bool diagnosticSrb(const Json& disk, const uint8_t* cdb, uint8_t* data, uint32_t length,
                   uint8_t* rep, uint32_t& moved);
// FIBs 121, 122 (profiler) and 126, 127, 128 (interrupt moderation).
int startProfile(FibRequest& f);
int termProfile(FibRequest& f);
int setInterruptTimer(FibRequest& f);
int setInterruptCount(FibRequest& f);
int getInterruptStatus(FibRequest& f);
// The maintenance sub-commands of VM_Ioctl (bus reset, flash); false: not one of them.
bool maintenanceIoctl(FibRequest& f);
int fileSystemRequest(FibRequest& f);  // FIB 300: the NVRAM request
int onlineDiagnostic(FibRequest& f);   // FIB 800
bool batteryRequest(FibRequest& f);    // VM_Ioctl's battery records; false: not one of them
bool softErrorIoctl(FibRequest& f);    // VM_Ioctl 85; false: not a soft-error request
// Moves the adapter's jobs on and delivers the events its scenario queued.
void adapterEventsDue(Request& r);
// Load checks of what the job and event requests read as it stands: a task's
// `job` and `state` among the names they know, and each queued event.
void checkTaskNames(const Json& task, const std::string& where);
void checkQueuedEvents(const Json& adapter, const std::string& where);
// The adapter's serial number, the low word of its host id.
int64_t serialNumber(const Json& adapter, int host);

// The driver requests (rows of the request table).
int sendFib(Request& r);
int revisionCheck(Request& r);
int pciInfo(Request& r);
int openAdapterFib(Request& r);
int nextAdapterFib(Request& r);
int closeAdapterFib(Request& r);
int rawSrb(Request& r);
int queryDisk(Request& r);
int deleteDisk(Request& r);
// The SCSI mid-layer took `command` ("scsi add-single-device h c t l"): the
// container at that target of host h's adapter is the host's disk again.
void midLayerCommand(Scenario& sc, const std::string& command);
// The first disk name (sda, sdb, ...) that no container of the machine holds.
std::string freeHostDiskName(Scenario& sc);

// A firmware word of the adapter's description, `def` when absent.
int64_t adapterField(const Json& adapter, const char* section, const char* key, int64_t def);

// The byte the adapter's memory holds at `address` (a fixed pattern).
uint8_t memoryByte(uint32_t address);

// An adapter-initiated FIB for every event registration of the adapter at `host`.
void postAdapterEvent(int host, const uint8_t* fib512);
// An adapter event of `type` without parameters, as the adapter sends it.
void postAdapterEventOfType(int host, uint32_t type);
// Event registrations open on the adapter at `host`.
size_t adapterEventRegistrations(int host);

}  // namespace uboemu
