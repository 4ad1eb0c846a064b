// Adapter lock files: at most one process on the host has an adapter open
// for read-write access. Each adapter has a lock file under /var/lock whose
// first byte carries a write record lock for as long as the holder keeps the
// file open; the system drops it when the holder dies. The locks this
// process holds stand in a process-wide list, so that it never asks the
// system about its own lock (a record-lock query does not report the asking
// process's locks, and closing any descriptor of the file would drop them).
// The read-write channels of one adapter in one process share one lock,
// which stays until the last of them is closed.
// Failures are thrown as ORV_STATUS values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ubocli/api/core/orv_status.h"
#include "ubocli/os/access_type.h"

namespace ubo {

// Whether an adapter can be opened read-write.
constexpr int32_t ORV_AVL_UNKNOWN = 1;     // the lock file is not open, or the question failed
constexpr int32_t ORV_AVL_READ_ONLY = 2;   // another process holds it (or the lock was just taken)
constexpr int32_t ORV_AVL_READ_WRITE = 3;  // nobody holds it

constexpr const char* kLockDirectory = "/var/lock";
constexpr size_t kLockPathSize = 40;

struct CLock {
    // Formats the path; an adapter name that is not a plain word leaves it
    // empty, and the lock then cannot be opened.
    explicit CLock(const char* adapter);
    ~CLock();
    CLock(const CLock&) = delete;
    CLock& operator=(const CLock&) = delete;

    uint32_t id;
    char path[kLockPathSize] = {};
    int fd = -1;
    CLock* next = nullptr;
    // How many read-write channels of this process hold the lock, while it
    // stands in the process's list.
    uint32_t holders = 0;
};

// A lock file that could not be made, opened or locked: sets the text of the
// failure (the catalog's format and template, with the system's reason) and
// answers `status`, or 484 when the system denied access.
ORV_STATUS LockFileFailure(uint32_t format, uint32_t tmpl, int err, ORV_STATUS status);
int32_t OpenLock(CLock& lock, const char* adapter);
int32_t CreateLock(CLock& lock);
void CloseLock(CLock& lock);
// F_GETLK or F_SETLK with F_RDLCK, F_WRLCK or F_UNLCK on byte 0: an availability.
int32_t fcntlLock(CLock& lock, int cmd, int type);
int32_t QuerryLock(CLock& lock, const char* adapter);
bool TakeLock(CLock& lock, const char* adapter);
bool ReleaseLock(CLock& lock);

// The locks this process holds; at program end their files are closed.
class CAdapterLockHandler {
  public:
    CAdapterLockHandler();
    ~CAdapterLockHandler();
    CLock* head = nullptr;
};

CLock* findAdapterInList(CAdapterLockHandler& list, const CLock& lock, CLock** predecessor);
CLock* addAdapter(CAdapterLockHandler& list, CLock* lock);
CLock* delAdapter(CAdapterLockHandler& list, const CLock& lock);
CLock* getLastAdapter(CAdapterLockHandler& list);

// The process's list.
CAdapterLockHandler& AdapterLockList();

// 1 when an open with this access may proceed (only read-write takes the lock), 0 when another
// process holds the adapter read-write. Each read-write take that answers 1 counts one holder
// of the lock, which one ReleaseAdapter gives back.
int32_t TakeAdapter(CAdapterLockHandler& list, const char* adapter, int32_t access);
// Gives back one read-write holder's share of the lock; the last one drops it.
void ReleaseAdapter(CAdapterLockHandler& list, const char* adapter);
int32_t QuerryAdapter(CAdapterLockHandler& list, const char* adapter);

}  // namespace ubo
