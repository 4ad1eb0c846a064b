/*
 * Turns wire, system and container records into debug-log lines. Each dump is a thin formatter
 * that maps codes to names through the debug-text helpers and passes the caller's category and
 * level straight to OrvUxDbgPrint, so filtering happens there. The file-status dump spans three
 * lines aligned under its caption, and the descriptor variant first reads the status through the
 * OS seam.
 */
#include "ubocli/os/debug_dump.h"

#include <unistd.h>

#include <cstring>

#include "ubocli/os/debug_texts.h"

namespace ubo {

namespace {
// Any non-zero flag prints TRUE, not only 1.
const char* trueFalse(uint32_t flag) {
    return flag ? "TRUE" : "FALSE";
}
// Keeps the low 32 bits of a device number. Example: an st_dev of 0x100000803 prints as 2051.
unsigned long low32(uint64_t v) {
    return static_cast<unsigned long>(v & 0xFFFFFFFFu);
}
}  // namespace

// The command field joins the FIB command name with the detail text. For a container request it
// reads like "ContainerCommand:GET_SLICE_COUNT"; for any FIB that is not a TFib container command,
// the detail part is empty.
void DbgDumpFibHeader(DbgCategory category, int32_t level, const char* caption,
                      const ORV_FIB& fib) {
    OrvUxDbgPrint(category, level, "-- %s: Size=%d, StructType=%s, Command=%s:%s\n", caption,
                  fib.Header.Size, FibStructTypeText(fib.Header.StructType),
                  FibCommandText(fib.Header.Command), FibDetailText(fib));
}

void DbgDumpRevision(DbgCategory category, int32_t level, const char* caption,
                     const ORV_VERSION& revision) {
    OrvUxDbgPrint(category, level, "-- %s: BN=%d, dash=%d, type=%d, minor=%d, major=%d\n", caption,
                  static_cast<int>(revision.buildNumber), revision.dash, revision.type,
                  revision.minor, revision.major);
}

void DbgDumpCtrRecord(DbgCategory category, int32_t level, const char* caption,
                      const CtrRecord& r) {
    OrvUxDbgPrint(category, level,
                  "%s: ctr=%d, Instance=%d, Bus=%d, Target=%d, Lun=%d, Valid=%s, Locked=%s, "
                  "Deleted=%s\n",
                  caption, r.container, r.instance, r.bus, r.target, r.lun, trueFalse(r.valid),
                  trueFalse(r.locked), trueFalse(r.deleted));
}

void DbgDumpFlock(DbgCategory category, int32_t level, const char* caption, int32_t cmd,
                  const struct ::flock& lock) {
    // psd is the calling process from getpid, not the lock's l_pid, which F_GETLK fills with the
    // id of the process holding the lock.
    OrvUxDbgPrint(category, level,
                  "-- %s: psd=%d, cmd=%s, l_type=%s, l_whence=%s, l_start=%ld, l_len=%ld, "
                  "l_pid=%ld\n",
                  caption, static_cast<int>(::getpid()), FcntlCmdText(cmd),
                  FcntlLockTypeText(lock.l_type), SeekWhenceText(lock.l_whence),
                  static_cast<long>(lock.l_start), static_cast<long>(lock.l_len),
                  static_cast<long>(lock.l_pid));
}

void DbgDumpStat(DbgCategory category, int32_t level, const char* caption,
                 const struct ::stat& st) {
    // The helpers fill these buffers, and each is used before the function returns. There are
    // three separate time buffers because all three texts go into one call.
    char mode[kFileModeTextSize];
    char atim[kTimeTextSize], mtim[kTimeTextSize], ctim[kTimeTextSize];
    // The caption's length pads the continuation lines so their fields start under the first
    // line's. The first line's prefix "-- caption: " and the continuation's three spaces, width
    // spaces and two spaces have the same length. Example: a 4-character caption gives 4 pad
    // spaces.
    int width = static_cast<int>(std::strlen(caption));
    OrvUxDbgPrint(category, level,
                  "-- %s: st_dev=%lu, st_ino=%lu, st_mode=%s, st_nlink=%lu, st_uid=%lu, "
                  "st_gid=%lu,\n",
                  caption, low32(st.st_dev), static_cast<unsigned long>(st.st_ino),
                  FileModeText(mode, st.st_mode), static_cast<unsigned long>(st.st_nlink),
                  static_cast<unsigned long>(st.st_uid), static_cast<unsigned long>(st.st_gid));
    OrvUxDbgPrint(
        category, level, "   %*.*s  st_rdev=%lu, st_size=%lu, st_blksize=%lu, st_blocks=%lu,\n",
        width, width, "", low32(st.st_rdev), static_cast<unsigned long>(st.st_size),
        static_cast<unsigned long>(st.st_blksize), static_cast<unsigned long>(st.st_blocks));
    OrvUxDbgPrint(category, level, "   %*.*s  st_atim=%s, st_mtim=%s, st_ctim=%s\n", width, width,
                  "", TimeText(atim, st.st_atime), TimeText(mtim, st.st_mtime),
                  TimeText(ctim, st.st_ctime));
}

void DbgDumpFdStat(DbgCategory category, int32_t level, const char* caption, int fd) {
    struct ::stat st {};
    // st is zeroed first, and nothing is printed unless fstat returned 0.
    if (sys::os().fstat(fd, &st) == 0) DbgDumpStat(category, level, caption, st);
}

void DbgDumpDirent(DbgCategory category, int32_t level, const char* caption,
                   const sys::DirEntry& e) {
    OrvUxDbgPrint(category, level, "-- %s: ino_t=%lu, d_off=%lu, d_reclen=%lu, d_name='%s'\n",
                  caption, static_cast<unsigned long>(e.ino), static_cast<unsigned long>(e.off),
                  static_cast<unsigned long>(e.reclen), e.name.c_str());
}

void DbgDumpAdapterInfo(DbgCategory, int32_t, const char*, const void*) {}

}  // namespace ubo
