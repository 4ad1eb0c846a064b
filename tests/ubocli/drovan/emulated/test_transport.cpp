/*
 * Tests the Drovan command transport against the emulated machine. Each test builds a command
 * object for the two-byte path kP and checks three things: the return structure, the device node
 * at /dev/moskev-0 as lstat sees it, and the raw requests the emulator recorded, read through
 * sent(). The cases cover the device node being created, replaced or refused, open faults, how
 * ioctl and status faults are decoded into return and sense fields, and the 656-byte header that
 * precedes every data area.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "tests/ubocli/drovan/emulated/drovan_fixture.h"
#include "ubocli/drovan/transport/jov_array_commands.h"
#include "ubocli/drovan/transport/jov_config_commands.h"
#include "ubocli/drovan/transport/jov_device_commands.h"
#include "ubocli/os/os_seam.h"

using namespace ubo::drovan;

namespace drovantest {
namespace {

// The target of every command in this file.
const DevicePath kP{0x00, 0x01};
const DevicePath kDisk0{0x00, 0x01, 0x10, 0x00};

// Key 5 has no node record in the default scenario, so the command fails with -3. It sends no
// request and creates no /dev/moskev-0.
TEST_F(DrovanEmulated, NodeKeyWithoutRecordTouchesNothing) {
    JovControllerFuncPage page(5, kP);
    EXPECT_EQ(page.getResult().GetReturnCode(), -3);
    EXPECT_TRUE(sent().empty());
    struct ::stat st {};
    EXPECT_NE(ubo::sys::os().lstat("/dev/moskev-0", &st), 0);
}

// The default scenario has no device node, so the transport makes a character node with mode 0600
// and major 240. It then sends a single request.
TEST_F(DrovanEmulated, MissingNodeIsCreatedAndTheCommandAnswered) {
    JovControllerFuncPage page(0, kP);
    ASSERT_EQ(page.getResult().GetReturnCode(), 0);
    EXPECT_EQ(page.page().getMaxGlobalSpares(), 4);
    struct ::stat st {};
    ASSERT_EQ(ubo::sys::os().lstat("/dev/moskev-0", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(major(st.st_rdev), 240u);
    ASSERT_EQ(sent().size(), 1u);
    const Bytes b = sent()[0];
    // The 656-byte header, then the 2048-byte page buffer.
    EXPECT_EQ(b.size(), 656u + 2048);
    EXPECT_EQ(b[57], 3);
    EXPECT_EQ(u16(b, 74), 60);
    EXPECT_EQ(u16(b, 76), 16);
    EXPECT_EQ(u16(b, 80), 1);
    // The header's 32-bit field at offset 92 holds the data length: 2048 here, and 0 for the
    // rescan below, which has no data area.
    EXPECT_EQ(u32(b, 92), 2048u);
}

// An existing character node with major 99 is replaced by one with major 240 and mode 0600, and
// the command then succeeds.
TEST_F(DrovanEmulated, NodeWithOtherNumbersIsReplaced) {
    load(drovanScenario(
        "", R"("devices": {"/dev/moskev-0": {"type": "char", "major": 99, "minor": 0}},)"));
    JovControllerFuncPage page(0, kP);
    EXPECT_EQ(page.getResult().GetReturnCode(), 0);
    struct ::stat st {};
    ASSERT_EQ(ubo::sys::os().lstat("/dev/moskev-0", &st), 0);
    EXPECT_EQ(major(st.st_rdev), 240u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// A symlink at the node path is left as it is. The command fails with -3 and sends nothing.
TEST_F(DrovanEmulated, SomethingElseAtTheNodePathIsNeverRemoved) {
    load(drovanScenario("",
                        R"("devices": {"/dev/moskev-0": {"type": "symlink", "target": "null"}},)"));
    JovControllerFuncPage page(0, kP);
    EXPECT_EQ(page.getResult().GetReturnCode(), -3);
    struct ::stat st {};
    ASSERT_EQ(ubo::sys::os().lstat("/dev/moskev-0", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_TRUE(sent().empty());
}

// The node is already correct, and one open fails with EACCES. That command gives -3 and sends
// nothing; the transport does not retry it.
TEST_F(DrovanEmulated, OpenRefusedIsNotRetried) {
    load(drovanScenario(
        R"(, "faults": [{"type": "open", "errno": "EACCES", "count": 1}])",
        R"("devices": {"/dev/moskev-0": {"type": "char", "major": 240, "minor": 0}},)"));
    JovControllerFuncPage refused(0, kP);
    EXPECT_EQ(refused.getResult().GetReturnCode(), -3);
    EXPECT_TRUE(sent().empty());
    // One open took the fault: the next command finds the node as it was.
    JovControllerFuncPage next(0, kP);
    EXPECT_EQ(next.getResult().GetReturnCode(), 0);
}

// The node is missing and two opens fail with ENXIO. The node is made once, the command still ends
// with -3, and no request goes out.
TEST_F(DrovanEmulated, MissingNodeRefusingTheOpenIsCreatedOnce) {
    load(drovanScenario(R"(, "faults": [{"type": "open", "errno": "ENXIO", "count": 2}])"));
    JovControllerFuncPage page(0, kP);
    EXPECT_EQ(page.getResult().GetReturnCode(), -3);
    struct ::stat st {};
    EXPECT_EQ(ubo::sys::os().lstat("/dev/moskev-0", &st), 0);  // made after ENOENT
    EXPECT_TRUE(sent().empty());
}

// Each row loads a single fault and gives the expected return, API and sense fields. An ioctl
// errno alone gives -4. An ioctl errno with a status, or a status carrying sense data, gives -5,
// with the status in the API code. Status 12 with no sense data gives 0. Sense fields are filled
// only when the sense key is nonzero: asc 36 comes back as code 0x24, and the error byte is 0x70.
TEST_F(DrovanEmulated, StatusDecoding) {
    struct Case {
        const char* fault;
        int rc, api, senseError, key, code, qualifier;
    } cases[] = {
        {R"({"type": "ioctl", "errno": "EIO"})", -4, 0, 0, 0, 0, 0},
        {R"({"type": "ioctl", "errno": "EIO", "status": 2})", -5, 2, 0, 0, 0, 0},
        {R"({"type": "status", "status": 12})", 0, 12, 0, 0, 0, 0},
        {R"({"type": "status", "status": 2, "key": 0, "asc": 36})", -5, 2, 0, 0, 0, 0},
        {R"({"type": "status", "status": 2, "key": 5, "asc": 36, "ascq": 0})", -5, 2, 0x70, 5, 0x24,
         0},
        {R"({"type": "status", "status": 128, "key": 6, "asc": 20, "ascq": 1})", -5, 128, 0x70, 6,
         20, 1},
    };
    // The scenario is reloaded for every row, so a fault never carries over to the next row.
    for (const Case& c : cases) {
        load(drovanScenario(std::string(R"(, "faults": [)") + c.fault + "]"));
        JovControllerFuncPage page(0, kP);
        const ReturnStructure r = page.getResult();
        EXPECT_EQ(r.GetReturnCode(), c.rc) << c.fault;
        EXPECT_EQ(r.GetAPIReturnCode(), c.api) << c.fault;
        // The ioctl return code stays 0 in every row, even for the ioctl EIO fault.
        EXPECT_EQ(r.GetIOCTLReturnCode(), 0);
        EXPECT_EQ(r.getSenseDataError(), c.senseError) << c.fault;
        EXPECT_EQ(r.getSenseKey(), c.key) << c.fault;
        EXPECT_EQ(r.getSenseCode(), c.code) << c.fault;
        EXPECT_EQ(r.getSenseCodeQualifier(), c.qualifier) << c.fault;
        // A page pointer is available only when the command returned 0.
        EXPECT_EQ(page.getPagePointer() != nullptr, c.rc == 0) << c.fault;
    }
}

// A rescan carries no data, yet its record is still 656 + 512 bytes while the length field at 92
// is 0.
TEST_F(DrovanEmulated, CommandWithoutDataAreaStillCarriesTheWholeHeader) {
    JovRescan rescan(0, kP, true);
    ASSERT_TRUE(rescan.succeeded());
    ASSERT_EQ(sent().size(), 1u);
    const Bytes b = sent()[0];
    EXPECT_EQ(b.size(), 656u + 512);
    EXPECT_EQ(u16(b, 74), 360);
    EXPECT_EQ(u16(b, 80), 0);
    EXPECT_EQ(u32(b, 92), 0u);
    // The rescan's true argument shows up as 1 in byte 5 of the command block.
    EXPECT_EQ(cdb(b)[5], 1);
    // With a data length of 0, the buffer is exactly the header, and the data pointer sits just
    // past it.
    LinuxJovennaCommand bare(0, kP, 0);
    EXPECT_EQ(bare.getBufferLength(), 656);
    EXPECT_EQ(bare.getData(), bare.getHeader() + 656);
}

}  // namespace
}  // namespace drovantest
