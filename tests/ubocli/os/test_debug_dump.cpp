// Code texts and record dumps of the debug log.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "tests/ubocli/os/debug_log_fixture.h"
#include "ubocli/os/debug_dump.h"
#include "ubocli/os/debug_texts.h"

namespace {

using namespace ubo;
using ubotest::DebugLogTest;

// Zeroes the whole ORV_FIB, sets the header, then copies word0 and word1 into the first eight data
// bytes in host byte order.
ORV_FIB fib(uint16_t command, uint8_t structType, uint16_t size, int32_t word0, int32_t word1) {
    ORV_FIB f;
    std::memset(&f, 0, sizeof f);
    f.Header.Command = command;
    f.Header.StructType = structType;
    f.Header.Size = size;
    std::memcpy(f.data, &word0, 4);
    std::memcpy(f.data + 4, &word1, 4);
    return f;
}

TEST(DebugTexts, FibDetail) {
    struct Case {
        ORV_FIB fib;
        const char* text;
    };
    // With Command 500 and StructType 1, Size 464 names word 1 as a CTCOMMAND, Size 12 names word
    // 0 as a VMCOMMAND, and any other size gives an unknown-TFib text carrying the size; any other
    // command or struct type gives an empty string.
    const Case cases[] = {
        {fib(500, 1, 464, 2, 179), "CREATE_CONTAINER"},
        {fib(500, 1, 464, 2, 173), "[unknown CTCOMMAND:173]"},
        {fib(500, 1, 464, 2, -1), "[unknown CTCOMMAND:-1]"},
        {fib(500, 1, 464, 99, 0), "Null"},  // word 0 is not looked at
        {fib(500, 1, 12, 1, 3), "VM_NameServe"},
        {fib(500, 1, 12, 2, 3), "[unknown MNTINFO:VMCOMMAND:2]"},
        {fib(500, 1, 100, 2, 179), "[unknown TFib, Header.Size:100]"},
        {fib(701, 1, 12, 1, 0), ""},
        {fib(500, 2, 464, 2, 179), ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(FibDetailText(c.fib), c.text);
}

TEST(DebugTexts, CodeNames) {
    struct Case {
        const char* got;
        const char* want;
    };
    // Codes past 0xFFFF still find a name: 0x10000 + 701 gives CheckRevision, and struct type
    // 0x101 gives TFib, the name type 1 gets in the dumps below; codes without an entry, -1
    // included, give a fixed unknown text.
    const Case cases[] = {
        {FibCommandText(706), "unknown FIB_COMMAND"},
        {FibCommandText(702), "OrvHostShutdown"},
        {FibCommandText(500), "ContainerCommand"},
        {FibCommandText(0x10000 + 701), "CheckRevision"},
        {FibStructTypeText(0x101), "TFib"},
        {FibStructTypeText(3), "TCtPerf"},
        {FibStructTypeText(0), "unknown STRUCT_TYPES"},
        {CtrUsageText(15), "unknown"},
        {CtrUsageText(16), "ORV_CU_UX_UNMAPPED"},
        {CtrUsageText(-1), "unknown"},
        {AccessTypeText(9), "ORV_QAZ_LL_CLUSTER_MANAGER"},
        {AccessTypeText(10), "unknown"},
        {AvailabilityText(0), "unknown"},
        {AvailabilityText(3), "ORV_AVL_READ_WRITE"},
        {FcntlCmdText(F_GETLK), "F_GETLK"},
        {FcntlCmdText(F_SETLKW), "unknown"},
        {FcntlLockTypeText(F_UNLCK), "F_UNLCK"},
        {SeekWhenceText(SEEK_END), "SEEK_END"},
        {SeekWhenceText(7), "unknown"},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.got, c.want);
}

TEST(DebugTexts, FileMode) {
    struct Case {
        mode_t mode;
        const char* text;
    };
    // The hex mode is followed by three marks that read tgu when bits 0xE00 are all set, as in
    // 0x8FED, then link and directory marks, then rwx for the low nine bits, so 0x1B6, octal 0666,
    // is rw-rw-rw-.
    const Case cases[] = {
        {0x21B6, " 0x000021b6 --- -- rw-rw-rw-"},
        {0x41ED, " 0x000041ed --- -d rwxr-xr-x"},
        {0x8FED, " 0x00008fed tgu -- rwxr-xr-x"},
        {0xA1FF, " 0x0000a1ff --- l- rwxrwxrwx"},
    };
    for (const Case& c : cases) {
        char buf[kFileModeTextSize];
        EXPECT_STREQ(FileModeText(buf, c.mode), c.text);
    }
}

TEST_F(DebugLogTest, TimeTextIsTheCalendarTextInTheHostsZone) {
    // A UTC offset of 3600 moves every shown time an hour ahead: second 0 reads 01:00:00, and
    // 1000000000, which is 01:46:40 UTC, reads 02:46:40.
    load(R"({"host": {"utc_offset": 3600}})");
    char buf[kTimeTextSize];
    EXPECT_STREQ(TimeText(buf, 0), "Thu Jan  1 01:00:00 1970");
    EXPECT_STREQ(TimeText(buf, 1000000000), "Sun Sep  9 02:46:40 2001");
}

TEST_F(DebugLogTest, RecordDumps) {
    enable("-L3", "-MALL");
    DbgDumpFibHeader(kDbgFib, 3, "faos_SendReceiveFIB", fib(500, 1, 464, 2, 179));
    // The build number, given last, prints first; the other four fields print in the order given.
    ORV_VERSION rev{1, 2, 3, 4, 7420};
    DbgDumpRevision(kDbgDriver, 3, "faos_CheckDriverCompatibility: miniportDriverVersion", rev);
    // The last value, 2, prints second as Instance, the flags print 1 as TRUE and 0 as FALSE, and
    // this line has no leading "--".
    DbgDumpCtrRecord(kDbgDriver, 3, "faos_CtrGetUsage", {3, 0, 3, 0, 1, 0, 1, 2});
    struct ::flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_len = 1;
    // psd is the caller's process ID; fields left zero in the value-initialized flock print as 0.
    DbgDumpFlock(kDbgLock, 3, "fcntlLock", F_SETLK, fl);
    DbgDumpDirent(kDbgMisc, 3, "scan", {"ubo0", 12, 34, 24, 0});
    DbgDumpAdapterInfo(kDbgMisc, 3, "info", nullptr);
    // Level 4 is above -L3, so this dump writes nothing.
    DbgDumpFibHeader(kDbgFib, 4, "filtered by level", fib(500, 1, 464, 2, 179));

    auto fibLine = logBodies("FIB");
    auto drv = logBodies("DRIVER");
    auto lock = logBodies("LOCK");
    auto misc = logBodies("MISC");
    ASSERT_EQ(fibLine.size(), 5u);
    EXPECT_EQ(fibLine[0],
              "-- faos_SendReceiveFIB: Size=464, StructType=TFib, "
              "Command=ContainerCommand:CREATE_CONTAINER");
    EXPECT_EQ(drv[1],
              "-- faos_CheckDriverCompatibility: miniportDriverVersion: BN=7420, dash=1, type=2, "
              "minor=3, major=4");
    EXPECT_EQ(drv[2],
              "faos_CtrGetUsage: ctr=3, Instance=2, Bus=0, Target=3, Lun=0, Valid=TRUE, "
              "Locked=FALSE, Deleted=TRUE");
    EXPECT_EQ(lock[3], "-- fcntlLock: psd=" + std::to_string(::getpid()) +
                           ", cmd=F_SETLK, l_type=F_WRLCK, l_whence=SEEK_SET, l_start=0, l_len=1, "
                           "l_pid=0");
    EXPECT_EQ(misc[4], "-- scan: ino_t=12, d_off=34, d_reclen=24, d_name='ubo0'");
}

TEST_F(DebugLogTest, StatDumpLinesUpUnderItsCaption) {
    load(R"({"host": {"utc_offset": 0}})");
    enable("-L3", "-MALL");
    struct ::stat st {};
    // 0x100000803 keeps 0x803 in its low 32 bits, which prints as 2051.
    st.st_dev = 0x100000803;  // shown by its low 32 bits
    st.st_ino = 99;
    st.st_mode = 0x21B6;
    st.st_nlink = 1;
    // 251 shifted left by 8 is 64256, the st_rdev printed below.
    st.st_rdev = (251u << 8) | 0;
    st.st_size = 0;
    st.st_blksize = 4096;
    st.st_atime = st.st_mtime = st.st_ctime = 0;
    DbgDumpStat(kDbgMisc, 3, "open", st);
    auto lines = logBodies("MISC");
    ASSERT_EQ(lines.size(), 3u);
    // The dump spans three lines, and the second and third open with nine spaces, the width of "--
    // open: ", so their fields line up under the first.
    EXPECT_EQ(lines[0],
              "-- open: st_dev=2051, st_ino=99, st_mode= 0x000021b6 --- -- rw-rw-rw-, st_nlink=1, "
              "st_uid=0, st_gid=0,");
    EXPECT_EQ(lines[1], "         st_rdev=64256, st_size=0, st_blksize=4096, st_blocks=0,");
    EXPECT_EQ(lines[2],
              "         st_atim=Thu Jan  1 00:00:00 1970, st_mtim=Thu Jan  1 00:00:00 1970, "
              "st_ctim=Thu Jan  1 00:00:00 1970");
}

TEST_F(DebugLogTest, DescriptorDumpOnlyForAnOpenDescriptor) {
    enable("-L3", "-MALL");
    // A descriptor of -1 writes no line; an open one gives three lines, as the stat dump does.
    DbgDumpFdStat(kDbgMisc, 3, "closed", -1);
    EXPECT_EQ(logText(), "");
    int fd = ::open("/dev/null", O_RDONLY);
    DbgDumpFdStat(kDbgMisc, 3, "null", fd);
    ::close(fd);
    EXPECT_EQ(logBodies("MISC").size(), 3u);
}

}  // namespace
