// Record dumps for the debug log: each writes one to three lines through
// OrvUxDbgPrint with the given category and level, so a filtered-out dump
// writes nothing.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>

#include "ubocli/os/debug_log.h"
#include "ubocli/os/os_seam.h"
#include "ubocli/os/wire/orv_driver.h"
#include "ubocli/os/wire/orv_fib.h"

namespace ubo {

// Where the host sees a container, as the container-to-host code keeps it.
struct CtrRecord {
    int32_t container;
    int32_t bus;
    int32_t target;
    int32_t lun;
    uint32_t valid;
    uint32_t locked;
    uint32_t deleted;
    int32_t instance;
};

void DbgDumpFibHeader(DbgCategory category, int32_t level, const char* caption, const ORV_FIB& fib);
void DbgDumpRevision(DbgCategory category, int32_t level, const char* caption,
                     const ORV_VERSION& revision);
void DbgDumpCtrRecord(DbgCategory category, int32_t level, const char* caption,
                      const CtrRecord& record);
void DbgDumpFlock(DbgCategory category, int32_t level, const char* caption, int32_t cmd,
                  const struct ::flock& lock);
void DbgDumpStat(DbgCategory category, int32_t level, const char* caption, const struct ::stat& st);
// Reads the descriptor's status through the OS seam; nothing when that fails.
void DbgDumpFdStat(DbgCategory category, int32_t level, const char* caption, int fd);
void DbgDumpDirent(DbgCategory category, int32_t level, const char* caption,
                   const sys::DirEntry& entry);
// A hook kept for the adapter-information reader: writes nothing.
void DbgDumpAdapterInfo(DbgCategory category, int32_t level, const char* caption,
                        const void* adapterInfo);

}  // namespace ubo
