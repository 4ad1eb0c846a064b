/*
 * Checks the text-making helpers that command handlers share: byte sizes, API status lines, task
 * progress status lines, version and firmware build lines, and container type words. RecordingCli
 * keeps paged output and the status line apart, so each test can check which one a helper writes
 * to and what it writes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/ubocli/cli/cli_test_support.h"
#include "ubocli/api/events/task_list.h"
#include "ubocli/cli/handler_services.h"

namespace {

using ubotest::RecordingCli;

// The number keeps three significant digits when decimals is 1, so fraction digits drop as the
// whole part grows: 1536 bytes is 1.5 KB, shown as "1.50KB", while 160 GB is shown as "160GB".
// Digits are cut, not rounded: 1048575 bytes is 1023.999 KB and prints "1023KB", not "1024KB". TB
// is the last unit, so UINT64_MAX keeps all eight whole digits.
TEST(HandlerServices, FormatSizeChoosesUnitAndDecimals) {
    struct Case {
        uint64_t bytes;
        int decimals;
        const char* text;
    } cases[] = {
        {1023, 1, "1023 B"},
        {1536, 1, "1.50KB"},
        {1048576, 1, "1.00MB"},
        {12884901888ull, 1, "12.0GB"},
        {1099511627776ull, 1, "1.00TB"},
        {0, 1, "0.00 B"},
        {512, 1, "512 B"},
        {160ull << 30, 1, "160GB"},
        {1048576, 0, "1MB"},
        {(1ull << 20) - 1, 1, "1023KB"},  // just below the next unit
        {UINT64_MAX, 1, "16777215TB"},    // the largest count has all its digits
    };
    for (const Case& c : cases) {
        char out[ubo::kSizeTextRoom];
        // Streaming the byte count names the failing case in the message.
        EXPECT_STREQ(ubo::FormatSize(c.bytes, out, sizeof out, c.decimals), c.text) << c.bytes;
    }
}

// The text never passes the buffer it is given.
TEST(HandlerServices, FormatSizeRespectsTheBuffer) {
    char out[8];
    std::memset(out, 'z', sizeof out);
    // A size of 5 allows four characters plus the terminator, giving "1677". out[5] must still
    // hold the 'z' fill, which proves nothing was written past the given size.
    ubo::FormatSize(UINT64_MAX, out, 5, 1);
    EXPECT_STREQ(out, "1677");
    EXPECT_EQ(out[5], 'z');
}

TEST(HandlerServices, ReportApiStatusPrintsOneErrorLine) {
    RecordingCli cli;
    // Status 1 returns 1 and prints nothing. The other status returns 0 and pages exactly one
    // Command Error line holding its message.
    EXPECT_EQ(ubo::ReportApiStatus(1, cli), 1);
    EXPECT_EQ(cli.paged, "");
    EXPECT_EQ(ubo::ReportApiStatus(514, cli), 0);
    EXPECT_EQ(cli.paged,
              "Command Error: <The requested function is not currently available on this "
              "operating system.>\n");
}

// Value-initialization leaves every field that is not set here at zero.
ubo::ORV_TASK_DETAILS Details(uint32_t task, uint32_t function, uint32_t container, uint32_t state,
                              uint32_t progress) {
    ubo::ORV_TASK_DETAILS d{};
    d.taskId = task;
    d.function = function;
    d.container.number = container;
    d.state = state;
    d.progress = progress;
    return d;
}

TEST(HandlerServices, TaskProgressLines) {
    struct Case {
        int32_t code;
        ubo::ORV_TASK_DETAILS details;
        const char* line;
    } cases[] = {
        {1, Details(7, 1, 2, 0, 555), "Stat:OK!, Task:   7, Func:SCV Ctr: 2, State:RUN  55.5%\n"},
        {1, Details(7, 8, 2, 0, 555), "Stat:OK!, Task:   7, Func:R5R Ctr: 2, State:RUN  55.5%\n"},
        {99, Details(12, 0, 0xFFFFFFFF, 2, 1000),
         "Stat:LCB, Task:  12, Func:SCZ Ctr:  , State:DNE 100.0%\n"},
        {5, Details(3, 42, 1, 4, 0), "Stat:UNK, Task:   3, Func:??? Ctr: 1, State:???   0.0%\n"},
        {1, Details(3, 19, 1, 0, 0), ""},  // a record that stands for no task
        // The id and the number print as signed words.
        {1, Details(0xFFFFFFFE, 1, 0x80000000, 0, 0),
         "Stat:OK!, Task:  -2, Func:SCV Ctr:-2147483648, State:RUN   0.0%\n"},
    };
    for (const Case& c : cases) {
        RecordingCli cli;
        // The interpreter is handed over as the callback's third argument.
        ubo::TaskProgressCallback(c.code, &c.details, &cli);
        EXPECT_EQ(cli.status, c.line);
        EXPECT_EQ(cli.paged, "");  // the status line never reaches the log or the pages
    }
}

TEST(HandlerServices, RevisionLines) {
    struct Case {
        uint32_t word, build;
        const char* line;
    } cases[] = {
        {0x04010400, 7420, "                CLI: 4.1-0 (Build #7420)\n"},
        {0x02030105, 12, "                CLI: 2.3-5 Internal (Build #12)\n"},
        {0x01000300, 9, "                CLI: 1.0-0 Beta (Build #9)\n"},
        {0x01000500, 9, "                CLI: 1.0-0 ??? (Build #9)\n"},
        {0x03020000, 0, "                CLI: 3.2\n"},
        {0x00070000, 0, ""},  // no major, kind or build: nothing
    };
    for (const Case& c : cases) {
        RecordingCli cli;
        ORV_VERSION v{};
        // The word fills the first four bytes of ORV_VERSION, so which field each byte lands in
        // follows the host's byte order. The build number is set separately.
        std::memcpy(&v, &c.word, 4);
        v.buildNumber = c.build;
        ubo::PrintVersionLine(cli, "                CLI", v);
        EXPECT_EQ(cli.paged, c.line) << std::hex << c.word;
    }
    RecordingCli cli;
    ORV_VERSION firmware{};
    firmware.type = 4;
    firmware.buildNumber = 2711;
    // A firmware build line shows only the build. Type 0 prints nothing, so the two calls leave
    // one line.
    ubo::PrintFirmwareBuildLine(cli, "Controller Firmware", firmware);
    firmware.type = 0;
    ubo::PrintFirmwareBuildLine(cli, "Controller Firmware", firmware);
    EXPECT_EQ(cli.paged, "Controller Firmware: (Build #2711)\n");
}

TEST(HandlerServices, ContainerTypeWordsAreSixWide) {
    EXPECT_STREQ(ubo::ContainerTypeWord(0), "None  ");
    EXPECT_STREQ(ubo::ContainerTypeWord(4), "RAID-5");
    EXPECT_STREQ(ubo::ContainerTypeWord(22), "Unknwn");
    EXPECT_STREQ(ubo::ContainerTypeWord(5), "??????");
    RecordingCli cli;
    EXPECT_EQ(ubo::PrintTextLine("[01]: text\n", &cli), 1);
    EXPECT_EQ(cli.paged, "[01]: text\n");
}

}  // namespace
