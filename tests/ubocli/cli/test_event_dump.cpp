// clitest event: the adapter's pending events emptied through the poll
// channel and printed in words. Events are posted as the adapter sends them
// (library reports carry a class and a body of the program's own layout).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "emu/ubo/fib.h"
#include "tests/emu_ubo/ubo_emu_test_util.h"
#include "tests/ubocli/cli/cli_test_support.h"
#include "ubocli/api/core/adapter_open.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/param_list.h"

namespace {

using ubotest::RecordingCli;

// The fixture runs a sandboxed emulator with one adapter at host 0, opened read-only through the
// library and attached to the recording CLI. The handle table and open switches are reset first,
// so nothing carries over from earlier tests. Event threads are turned off, so posted events stay
// pending until a test's own dump reads them.
class EventDumpTest : public ubotest::SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ubo::FreeHandleTable();
        ubo::ResetOpenSwitchesForTest();
        ubo::OrvDisableEventThreads();
        load(R"({"ubo": {"adapters": [{"host": 0}]}})");
        ubo::ORV_HANDLE h = 0;
        // The library reports success as 1, and h must hold the opened handle for AttachAdapter
        // and TearDown.
        ASSERT_EQ(ubo::OrvOpenAdapterA("ubo0", nullptr, 7420, ubo::ORV_ACC_READ_ONLY, &h, nullptr),
                  1);
        ASSERT_EQ(cli.AttachAdapter(h, 0), 1);
        // The first dump opens the poll channel; nothing is pending yet.
        EXPECT_EQ(dump(), "No Events\n");
    }
    // The handle is closed only if one was opened, then zeroed and the table freed, so the next
    // test starts from an empty table.
    void TearDown() override {
        if (cli.Session->Handle != 0) ubo::OrvCloseAdapter(cli.Session->Handle);
        cli.Session->Handle = 0;
        ubo::FreeHandleTable();
    }

    // A library report of `eventClass` whose body holds `body`.
    struct Report {
        uint32_t eventClass;
        // The body is zero-filled, so any field a case leaves unset reads as 0: the expectations
        // show this as "Device: 0:0:0, card: 0x00000000" or "Priority: 0".
        uint8_t body[320] = {};
        explicit Report(uint32_t c) : eventClass(c) {}
        // Copies four bytes in host order at a byte offset into the body and returns *this, so the
        // calls chain in the case tables.
        Report& word(size_t at, uint32_t v) {
            std::memcpy(body + at, &v, 4);
            return *this;
        }
        Report& byte(size_t at, uint8_t v) {
            body[at] = v;
            return *this;
        }
        // Copies the characters without a terminator; the zero-filled body supplies the end of the
        // string.
        Report& text(size_t at, const char* s) {
            std::memcpy(body + at, s, std::strlen(s));
            return *this;
        }
    };
    // Lays out the frame the adapter sends: the kind word at byte 32, the class at byte 40 and the
    // body from byte 44. Its 320 bytes end at 364, inside the zeroed 512.
    static void post(const Report& r) {
        uint8_t fib[512] = {};
        const uint32_t kind = 3;  // a report of the library's own form
        std::memcpy(fib + 32, &kind, 4);
        std::memcpy(fib + 32 + 8, &r.eventClass, 4);
        std::memcpy(fib + 32 + 12, r.body, sizeof r.body);
        uboemu::postAdapterEvent(0, fib);
    }
    // paged is cleared first, so the result holds only this dump. The command is run with an empty
    // parameter list and must report success with 1.
    std::string dump() {
        cli.paged.clear();
        ubo::CParamList params;
        EXPECT_EQ(ubo::CmdClitestEvent(cli, params), 1);
        return cli.paged;
    }

    RecordingCli cli;
};

// Both events come out of one dump in posting order, each after an empty line, and the second dump
// shows that the queue was drained.
TEST_F(EventDumpTest, EachEventIsABlockAfterAnEmptyLine) {
    post(Report(0x400));
    post(Report(0x20).word(0, 4));
    EXPECT_EQ(dump(),
              "\nReceived an adapter paused event."
              "\nReceived a container change event.\n Container : 4\n");
    EXPECT_EQ(dump(), "No Events\n");
}

// Each case checks one class's fields. Unknown codes print UNKNOWN with their number. The
// job-progress percentage is kept in tenths (1234 prints 123.4, 1000 prints 100.0), and class
// 0x100000 prints nothing but the leading newline.
TEST_F(EventDumpTest, ClassesPrintTheirFields) {
    struct Case {
        Report report;
        const char* printed;
    } cases[] = {
        {Report(0x100).word(0, 3).word(12, 6),
         "Received a container event UNKNOWN (6).\n Container : 3\n Device: 0:0:0, card: "
         "0x00000000\n"},
        {Report(0x100).word(0, 3).word(12, 9).byte(24, 1).byte(25, 2).word(28, 0xAB),
         "Received a container event ORV_CE_M_DRIVE_FAILURE (9).\n Container : 3\n Device: 1:2:0, "
         "card: 0x000000AB\n"},
        {Report(0x2000).word(0, 2).word(4, 1).word(8, 9).word(12, 0x1234),
         "Received an enclosure event (9 - ORV_ECM_FAN_CHANGE_SPEED).\n   Enclosure Processor ID: "
         "2, Component: 1, Adapter Serial No.: 00001234\n"},
        {Report(0x8000).word(4, 8).word(20, 5).word(36, 0).word(40, 1234),
         "Received a job progress event.\n Task Type : Raid5 Rebuild\n Container : 5\n  TaskState "
         ": RUNNING\n  Percent Done : 123.4\n"},
        {Report(0x8000).word(4, 9).word(20, 2).word(36, 2).word(40, 1000).word(44, 3).word(48, 3),
         "Received a job progress event.\n Task Type : Raid5 Scrub\n Container : 2, Error Count 3, "
         "Fixed? No Scrub With No Fix (0x00000003)\n  TaskState : FINISHED\n  Percent Done : "
         "100.0\n"},
        {Report(0x8000).word(4, 6).word(36, 9),
         "Received a job progress event.\n Task Type : Some Bogus task type.\n  TaskState : "
         "UNKNOWN\n  Percent Done : 0.0\n"},
        {Report(0x8000000).word(0, 0),
         " Got Enhanced Battery Change Event\n Details not provided\n"},
        {Report(0x10000000).word(0, 3).word(4, 1).word(8, 3).word(12, 3).word(16, 9),
         "Received Expanded Event\n       Priority: 3 - ORV_EXE_HIGH_PRIORITY\n     Group Type: 1 "
         "- "
         "ORV_EXE_FIRMWARE_GROUP\nOnline Controller Diagnostics Completed.\n      Code: "
         "ORV_DIAG_FAIL, SubCode: ORV_PARITY_TEST_FAILURE\n"},
        {Report(0x10000000)
             .word(0, 2)
             .word(4, 2)
             .word(8, 5)
             .byte(12, 1)
             .byte(13, 4)
             .word(20, 2)
             .word(24, 0x100)
             .word(28, 0x1FF),
         "Received Expanded Event\n       Priority: 2 - ORV_EXE_MEDIUM_PRIORITY\n     Group Type: "
         "2 - "
         "ORV_EXE_SCSI_GROUP\nSCSI Medium Error on 1:4:0, card: 0x00000000\n    LBA Start: "
         "0x00000100 End: 0x000001FF\n    Block Recovery Possible? Possible\n"},
        {Report(0x10000000)
             .word(0, 1)
             .word(4, 3)
             .word(8, 4)
             .word(12, 7)
             .byte(16, 0)
             .byte(17, 3)
             .word(24, 2)
             .word(28, 0xBEEF)
             .word(32, 0x10)
             .word(36, 1),
         "Received Expanded Event\n       Priority: 1 - ORV_EXE_INFO_PRIORITY\n     Group Type: 3 "
         "- "
         "ORV_EXE_CONTAINER_GROUP\nReplaced Hotspare Event:     Unexpected Replaced Hotspare Event "
         "Type: 7\n   Target: 0 : 3 : 0 \nSpare is dedicated to container: no.: 2, uid: 0x    "
         "beef, card: 0x00000010\n"},
        {Report(0x10000000).word(0, 9).word(4, 6).word(8, 1),
         "Received Expanded Event\n       Priority: 9 - UNKNOWN\n     Group Type: 6 - "
         "ORV_EXE_GENERIC_GROUP\nAdditional information not decoded\n"},
        {Report(0x10000000).word(4, 2).word(8, 1).text(20, "bus noise"),
         "Received Expanded Event\n       Priority: 0 - UNKNOWN\n     Group Type: 2 - "
         "ORV_EXE_SCSI_GROUP\nSCSI Generic Event on 0:0:0, card: 0x00000000\nText: bus noise\n"},
        {Report(0xFFFFFFFF), "Got all events.  This is broken. \n"},
        {Report(0x100000), ""},
    };
    // The events are posted and dumped one at a time, so every dump holds exactly one event and
    // starts with "\n". A failure names the class in hex.
    for (const Case& c : cases) {
        post(c.report);
        EXPECT_EQ(dump(), std::string("\n") + c.printed) << std::hex << c.report.eventClass;
    }
}

// The sense dump breaks its 32 bytes into two lines of 16.
TEST_F(EventDumpTest, VendorSenseDumpsTheCommandAndTheSense) {
    Report r(0x10000000);
    // Bytes 12 and 13 give the device 0:5:0.
    r.word(0, 2).word(4, 2).word(8, 12).byte(12, 0).byte(13, 5);
    // The CDB bytes at 20..31 and the sense bytes at 32..63 each get a distinct value, so the
    // expected hex shows that every position is printed in order.
    for (uint8_t i = 0; i < 12; ++i) r.byte(20 + i, 0xA0 + i);
    for (uint8_t i = 0; i < 32; ++i) r.byte(32 + i, i);
    post(r);
    EXPECT_EQ(dump(),
              "\nReceived Expanded Event\n       Priority: 2 - ORV_EXE_MEDIUM_PRIORITY\n     Group "
              "Type: 2 - ORV_EXE_SCSI_GROUP\nVendor specific Sense Data on device 0:5:0, card: "
              "0x00000000\nCDB[12] (hex): \nA0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB \nSense Data[32] "
              "(hex): \n00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \n10 11 12 13 14 15 16 17 "
              "18 19 1A 1B 1C 1D 1E 1F \n");
}

// Without an attached adapter the command returns 0 and its message mentions opening one.
TEST(EventDumpNoAdapter, RefusesWithoutAnOpenAdapter) {
    RecordingCli cli;
    ubo::CParamList params;
    EXPECT_EQ(ubo::CmdClitestEvent(cli, params), 0);
    EXPECT_NE(cli.paged.find("open"), std::string::npos) << cli.paged;
}

}  // namespace
