/*
 * Runs the OS transport against a FakeSeam, which replaces /proc files, device nodes, ioctl,
 * usleep and the machine name, with a FakeCorvane attached to answer firmware commands. The
 * fixture lists two character majors, rebuilds the driver manager, opens controller 0, then plants
 * error code 45 and zeroes the ioctl count and sent log. Each test therefore sees only its own
 * traffic and can tell whether a success touched the last error record. The tests pin the Corvane
 * buffer (a header, a 1024-byte region at 512 and data at 1536), retries, error records, parameter
 * access, the driver lock, port bitmaps and driver checks.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "tests/vk_cli/support/fake_corvane.h"
#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/access/os/facade.h"

using namespace vk;
using vktest::FakeCorvane;
using vktest::FakeSeam;
using vktest::rd32;

namespace {

struct Transport : ::testing::Test {
    FakeSeam seam;
    FakeCorvane fw;
    int fd = -1;
    ApiHandle ctl;
    void SetUp() override {
        seam.files["/proc/devices"] = "Character devices:\n254 vka\n  7 vke\n";
        seam.addNodes("vka", 254);
        seam.addNodes("vke", 7);
        seam.dirs["/proc/scsi/vn-kxxx"] = {"0"};
        seam.dirs["/proc/scsi/vn-xxxx"] = {"1"};
        fw.set32(0x402, 14, 4);
        fw.attach(seam);
        // Runs after the seam is filled so the manager finds these nodes and host directories.
        os_mgr_reinit();
        api_make_controller_handle(0, &ctl);
        ASSERT_EQ(0, os_open_controller(ctl, &fd));
        // A known record to show what a success leaves alone.
        err_api(45);
        seam.ioctls = 0;
        fw.sent.clear();
    }
    void TearDown() override { os_close_controller(fd); }
    ApiErrorRecord last() {
        ApiErrorRecord r;
        api_get_last_error(&r);
        return r;
    }
};

}  // namespace

// With no data the buffer is 1536 bytes: control code at 0, length word 0 at offset 20, and the
// caller's region copied from 512; the transport itself puts 128 at region byte 124.
TEST_F(Transport, CorvaneBufferLayout) {
    std::vector<uint8_t> seen;
    seam.onIoctl = [&](const std::string&, unsigned long request, uint8_t* buf) {
        EXPECT_EQ(0x108u, request);
        seen.assign(buf, buf + 1536);
        return 0;
    };
    DriverCommandHeader h = {};
    h.control_code = 0x108;
    uint8_t region[1024] = {};
    region[130] = 0x5A;
    ASSERT_EQ(0, os_send_corvane_command(&fd, &h, region, nullptr, 0));
    ASSERT_EQ(1536u, seen.size());
    EXPECT_EQ(0x108u, rd32(seen.data()));
    EXPECT_EQ(0u, rd32(seen.data() + 20));  // L = 0
    EXPECT_EQ(128, seen[512 + 124]);
    EXPECT_EQ(0x5A, seen[512 + 130]);
}

// Each of the two EBUSY failures costs one sleep before the third call succeeds; data is copied
// back from offset 1536, and the planted code 45 survives.
TEST_F(Transport, BusyIsRetriedAndASuccessLeavesTheRecord) {
    int calls = 0;
    seam.onIoctl = [&](const std::string&, unsigned long, uint8_t* buf) {
        if (++calls <= 2) {
            errno = EBUSY;
            return -1;
        }
        buf[1536] = 0x77;
        return 0;
    };
    DriverCommandHeader h = {};
    h.control_code = 0x108;
    uint8_t region[1024] = {};
    uint8_t data[4] = {};
    ASSERT_EQ(0, os_send_corvane_command(&fd, &h, region, data, 4));
    EXPECT_EQ(3, calls);
    EXPECT_EQ(2, seam.usleeps);
    EXPECT_EQ(0x77, data[0]);
    EXPECT_EQ(45, last().api_code);
}

// ENOMEM is retried like EBUSY, giving up after 1000 calls with flags 2 and the last errno kept.
TEST_F(Transport, BusyForeverFailsWithTheLastErrno) {
    seam.onIoctl = [&](const std::string&, unsigned long, uint8_t*) {
        errno = ENOMEM;
        return -1;
    };
    DriverCommandHeader h = {};
    h.control_code = 0x108;
    uint8_t region[1024] = {};
    EXPECT_EQ(-1, os_send_corvane_command(&fd, &h, region, nullptr, 0));
    EXPECT_EQ(1000, seam.ioctls);
    ApiErrorRecord r = last();
    EXPECT_EQ(2u, r.flags);
    EXPECT_EQ(ENOMEM, r.os_errno);
}

// EINVAL fails at once; its record shows the errno, 22, as 0x0016.
TEST_F(Transport, OtherErrnoIsOneOsLineWithoutRetry) {
    seam.onIoctl = [&](const std::string&, unsigned long, uint8_t*) {
        errno = EINVAL;
        return -1;
    };
    DriverCommandHeader h = {};
    h.control_code = 0x108;
    uint8_t region[1024] = {};
    EXPECT_EQ(-1, os_send_corvane_command(&fd, &h, region, nullptr, 0));
    EXPECT_EQ(1, seam.ioctls);
    EXPECT_STREQ("(0x09:0x0016): Invalid argument", last().text);
}

// The fake writes the status word into bytes 4 and 5 and scribbles over the region and, when a
// length is given, the data.
TEST_F(Transport, DriverStatuses) {
    uint32_t status = 0;
    seam.onIoctl = [&](const std::string&, unsigned long, uint8_t* buf) {
        buf[4] = uint8_t(status);
        buf[5] = uint8_t(status >> 8);
        std::memset(buf + 512, 0xEE, 100);  // the driver scribbles the region
        if (rd32(buf + 20) > 0) buf[1536] = 0xEE;
        return 0;
    };
    for (uint32_t s : {0x1003u, 0x1004u}) {
        status = s;
        DriverCommandHeader h = {};
        h.control_code = 0x104;
        uint8_t region[1024] = {};
        region[0] = 0x11;
        uint8_t data[2] = {0x22, 0x33};
        // For control code 0x104 the statuses 0x1003 and 0x1004 pass, and neither region nor data
        // is copied back.
        EXPECT_EQ(0, os_send_corvane_command(&fd, &h, region, data, 2));
        EXPECT_EQ(s, h.driver_status);
        EXPECT_EQ(0x11, region[0]);  // as sent
        EXPECT_EQ(0x22, data[0]);
    }
    // To a firmware command they say it never ran: a driver error.
    for (uint32_t s : {0x1003u, 0x1004u}) {
        status = s;
        DriverCommandHeader h = {};
        h.control_code = 0x108;
        uint8_t region[1024] = {};
        EXPECT_EQ(-1, os_send_corvane_command(&fd, &h, region, nullptr, 0));
        EXPECT_EQ(0x20004u, last().flags);
    }
    // 0x1002 in reply to the lock request 0x106 fails with its own text.
    status = 0x1002;
    DriverCommandHeader h = {};
    h.control_code = 0x106;
    uint8_t region[1024] = {};
    EXPECT_EQ(-1, os_send_corvane_command(&fd, &h, region, nullptr, 0));
    ApiErrorRecord r = last();
    EXPECT_EQ(0x20004u, r.flags);
    EXPECT_STREQ("(0x06:0x1002): Already locked", r.text);
}

// The fake reports a firmware failure through region byte 132, the code at bytes 22 and 23
// (0x010B), a detail string at 26 and a prefix at 42; the record joins prefix and detail, and the
// caller's region receives the status bytes.
TEST_F(Transport, FirmwareErrorCarriesWordDescriptionAndText) {
    seam.onIoctl = [&](const std::string&, unsigned long, uint8_t* buf) {
        uint8_t* region = buf + 512;
        region[128 + 4] = 0x01;
        region[22] = 0x0B;
        region[23] = 0x01;
        std::strcpy(reinterpret_cast<char*>(region + 26), "Table 7 unknown");
        std::strcpy(reinterpret_cast<char*>(region + 26 + 16), "(0x03:0x010B):");
        return 0;
    };
    DriverCommandHeader h = {};
    h.control_code = 0x108;
    uint8_t region[1024] = {};
    EXPECT_EQ(-1, os_send_corvane_command(&fd, &h, region, nullptr, 0));
    ApiErrorRecord r = last();
    EXPECT_EQ(0x20008u, r.flags);
    EXPECT_EQ(0x010B, r.controller_code);
    EXPECT_STREQ("Table 7 unknown", r.detail);
    EXPECT_STREQ("(0x03:0x010B): Table 7 unknown", r.text);
    EXPECT_EQ(1, region[132]);  // the caller sees the status bytes
}

// Tarsis requests keep their code (0x1F), the data length goes in the first word and the packet
// sits at 512; status bytes 4 and 5 form the code 0x02C6, flagged 0x10008 where Corvane failures
// carry 0x20008.
TEST_F(Transport, TarsisStatusAndFlags) {
    seam.onIoctl = [&](const std::string&, unsigned long request, uint8_t* buf) {
        EXPECT_EQ(0x1Fu, request);
        EXPECT_EQ(4u, rd32(buf));
        buf[512 + 4] = 0xC6;
        buf[512 + 5] = 0x02;
        return 0;
    };
    uint8_t packet[512] = {};
    uint8_t data[4] = {};
    EXPECT_EQ(-1, os_send_tarsis_command(&fd, packet, data, 4, 0x1F));
    ApiErrorRecord r = last();
    EXPECT_EQ(0x10008u, r.flags);
    EXPECT_EQ(0x02C6, r.controller_code);
    EXPECT_STREQ("(0x0E:0x02C6): Firmware command queue full", r.text);
    EXPECT_EQ(0xC6, packet[4]);

    // Flags without a status are not a failure.
    seam.onIoctl = [&](const std::string&, unsigned long, uint8_t* buf) {
        // Byte 4 stays zero here, and the data is taken from offset 1024.
        buf[512 + 5] = 0x40;
        buf[1024] = 9;
        return 0;
    };
    std::memset(packet, 0, sizeof packet);
    EXPECT_EQ(0, os_send_tarsis_command(&fd, packet, data, 4, 0x1F));
    EXPECT_EQ(9, data[0]);
}

// On both machine names the get sends a 24-byte data header after the 1536 bytes, with the index 3
// at byte 2 and the length 16 at byte 4; region byte 129 depends on the machine, 5 on x86_64
// against 4 on i686.
TEST_F(Transport, GetParamOnTheWire) {
    fw.attach(seam);
    std::vector<uint8_t> value(16, 0);
    std::memcpy(value.data(), "FE9X 4.10.00.027", 16);
    fw.params[{0x402, 3}] = value;
    for (const char* machine : {"i686", "x86_64"}) {
        seam.machine = machine;
        fw.sent.clear();
        // 17 zeroed bytes leave a terminator after the 16 unterminated value bytes.
        char out[17] = {};
        ASSERT_EQ(0, corvane_get_param(ctl, out, 17, 0x402, 3, 16));
        EXPECT_STREQ("FE9X 4.10.00.027", out);
        ASSERT_EQ(1u, fw.sent.size());
        const std::vector<uint8_t>& b = fw.sent[0];
        ASSERT_EQ(1536u + 24, b.size());
        const uint8_t header[8] = {0x02, 0x84, 0x03, 0x00, 0x10, 0x00, 0x00, 0x00};
        EXPECT_EQ(0, std::memcmp(header, b.data() + 1536, 8));
        EXPECT_EQ(0x52, b[512 + 128]);
        const int byte1 = std::string(machine) == "x86_64" ? 5 : 4;
        EXPECT_EQ(byte1, b[512 + 129]);
        EXPECT_EQ(1u, vktest::rd16(b.data() + 512 + 128 + 6));
    }
}

// A set sends 0x53 at region byte 128, where a get sends 0x52, and the fake stores the value;
// index 99 is unknown and yields controller code 0x010C.
TEST_F(Transport, SetParamAndUnknownParameter) {
    fw.attach(seam);
    fw.set32(0x403, 7, 0);
    uint8_t v = 3;
    ASSERT_EQ(0, corvane_write_param(ctl, &v, 0x403, 7));
    EXPECT_EQ(3, (fw.params[{0x403, 7}][0]));
    EXPECT_EQ(0x53, fw.sent.back()[512 + 128]);

    uint8_t out[4];
    EXPECT_EQ(-1, corvane_get_param(ctl, out, 4, 0x403, 99, 4));
    ApiErrorRecord r = last();
    EXPECT_EQ(0x010C, r.controller_code);
    EXPECT_STREQ(" Parameter index does not exist", r.text);
}

// The lock is tried at most ten times, each a 0x106 request with the 5000 timeout at offset 1536,
// and nothing follows ten refusals; with nine, the tenth call succeeds.
TEST_F(Transport, LockRefusedTenTimesSendsNothingElse) {
    fw.attach(seam);
    fw.lockRefusals = 10;
    EXPECT_EQ(-1, corvane_lock_driver(ctl, 5000));
    EXPECT_EQ(10u, fw.sent.size());
    for (auto& b : fw.sent) {
        EXPECT_EQ(0x106u, rd32(b.data()));
        EXPECT_EQ(5000u, rd32(b.data() + 1536));
    }
    fw.sent.clear();
    fw.lockRefusals = 9;
    EXPECT_EQ(0, corvane_lock_driver(ctl, 5000));
    EXPECT_EQ(10u, fw.sent.size());
    EXPECT_EQ(0, corvane_unlock_driver(ctl));
    EXPECT_EQ(0x107u, rd32(fw.sent.back().data()));
}

// As the three ports show, port p sets bit p % 8 of byte p / 8: 9 gives 0x02 in byte 1 and 31
// gives 0x80 in byte 3.
TEST_F(Transport, PortBitmap) {
    ApiHandleList128 list;
    list.clear();
    int32_t n = 0;
    for (uint8_t port : {0, 9, 31}) {
        ApiHandle p;
        api_make_port_handle(2, port, &p);
        list.append(p, n);
    }
    list.count = n;
    ApiHandle c;
    uint8_t bitmap[32];
    ASSERT_EQ(0, corvane_port_bitmap(&list, &c, bitmap));
    const uint8_t expected[4] = {0x01, 0x02, 0x00, 0x80};
    EXPECT_EQ(0, std::memcmp(expected, bitmap, 4));
    for (int i = 4; i < 32; ++i) EXPECT_EQ(0, bitmap[i]);
    EXPECT_EQ(kHandleController, c.kind());
    EXPECT_EQ(2, c.controller());

    ApiHandle other;
    api_make_port_handle(3, 1, &other);
    list.append(other, n);
    list.count = n;
    // A list spanning controllers 2 and 3 is refused with 24 before any ioctl; an empty list
    // succeeds.
    int before = seam.ioctls;
    EXPECT_EQ(-1, corvane_rescan_port_list(&list));
    EXPECT_EQ(24, last().api_code);
    EXPECT_EQ(before, seam.ioctls);

    list.count = 0;
    EXPECT_EQ(0, corvane_rescan_port_list(&list));
}

// Leading and trailing blanks, tabs and newlines go; an all-blank string becomes empty, and null
// returns 1.
TEST(Trim, RemovesBlanksTabsAndNewlines) {
    char text[] = "  Model X \n";
    os_trim_whitespace(text);
    EXPECT_STREQ("Model X", text);
    char blank[] = " \t\n";
    os_trim_whitespace(blank);
    EXPECT_STREQ("", blank);
    EXPECT_EQ(1, os_trim_whitespace(nullptr));
}

// The 16-byte parameter does not fit the 4-byte buffer, so 116 is raised before any ioctl.
TEST_F(Transport, ParameterLargerThanTheBufferIsRefusedBeforeSending) {
    uint8_t out[4];
    EXPECT_EQ(-1, corvane_get_param(ctl, out, sizeof out, 0x402, 3, 16));
    EXPECT_EQ(116, last().api_code);
    EXPECT_EQ(0, seam.ioctls);
}

// The driver kind is the byte after the version string in the 0x101 reply: 'v' gives 1, 'k' gives
// 0. Controller 1 is answered without an ioctl.
TEST_F(Transport, VmDriverIsToldByTheCompatibilityRecord) {
    char kind = 'k';
    seam.onIoctl = [&](const std::string&, unsigned long request, uint8_t* buf) {
        if (request == 0x101) {
            std::memcpy(buf + 1536, "2.26.08.007", 11);
            buf[1536 + 11] = uint8_t(kind);
        }
        return 0;
    };
    EXPECT_EQ(0, os_is_vm_driver(ctl));
    kind = 'v';
    EXPECT_EQ(1, os_is_vm_driver(ctl));
    ApiHandle tarsis;
    api_make_controller_handle(1, &tarsis);
    int before = seam.ioctls;
    EXPECT_EQ(0, os_is_vm_driver(tarsis));  // a Tarsis node is never asked
    EXPECT_EQ(before, seam.ioctls);
}

// The call fails with a fixed text and leaves the handle blank.
TEST(OsObjects, ReverseLookupIsNotOfferedOnThisPlatform) {
    ApiHandle h = ApiHandle::blank();
    EXPECT_EQ(-1, api_get_unit_from_os_object(nullptr, &h));
    ApiErrorRecord r;
    api_get_last_error(&r);
    EXPECT_STREQ("(0x0B:0x0002): Feature not supported", r.text);
    EXPECT_EQ(ApiHandle::blank(), h);
    EXPECT_STREQ("Varnok", api_get_vendor_name());
}
