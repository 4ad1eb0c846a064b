/*
 * Checks how enclosures are discovered through the api_ calls against an emulated controller rig.
 * It covers which controller families may list enclosures, how SES and SAF-TE enclosures are
 * recognised at the sixteen positions, and how LUN modes shape handles and cached records. It also
 * checks how configuration pages fill the per-sub-enclosure counts and how bad pages or failed
 * reads surface as errors. Each test builds an EnclosureRig from JSON scenarios, then inspects
 * return codes, handle bytes, encl_cache() and the last API error. In these tests handle byte 1 is
 * the controller, byte 4 is 64 plus the position, and the cached record sits at controller * 16 +
 * position. Tests that expect a call to set no error of its own first preset code 45 with
 * err_api(45).
 */
#include <gtest/gtest.h>

#include "tests/vk_cli/support/enclosure_rig.h"
#include "vk_cli/access/api/enclosure_elements.h"

using namespace vk;
using vktest::EnclosureRig;
using vktest::RigController;

namespace {

// One SES enclosure at position 0 with two fans and one slot, reused wherever only whether an
// enclosure is found matters.
const char* kOneSes = R"([{"position": 0, "fans": [{}, {}], "slots": [{"port": 0}]}])";

// Fills the list with 0xAB before the call so any field the API leaves unwritten shows up, for
// example a count of 0xABABABAB, and hands back the return code only when rc is given.
ApiHandleList16 listOf(uint8_t c, int32_t* rc = nullptr) {
    ApiHandleList16 l;
    std::memset(&l, 0xAB, sizeof l);
    int32_t r = api_get_enclosure_list(EnclosureRig::controller(c), &l);
    if (rc) *rc = r;
    return l;
}

}  // namespace

TEST(EnclosureDiscovery, ControllerWithoutEnclosuresListsNone) {
    EnclosureRig rig({{0, 7, "[]"}});
    int32_t rc = -1;
    ApiHandleList16 l = listOf(0, &rc);
    EXPECT_EQ(0, rc);
    EXPECT_EQ(0, l.count);
    // An empty list must still blank all sixteen handles rather than leave the 0xAB filler.
    for (const ApiHandle& h : l.handles) EXPECT_EQ(ApiHandle::blank(), h);
    int32_t n = -1;
    EXPECT_EQ(0, api_get_enclosure_count(EnclosureRig::controller(0), &n));
    EXPECT_EQ(0, n);
}

TEST(EnclosureDiscovery, FamilyRule) {
    struct Case {
        int family;
        int32_t rc, api;
    } cases[] = {{3, -1, 2}, {4, -1, 2}, {6, 0, 45}, {7, 0, 45}, {8, 0, 45}, {9, -1, 45}};
    // Only families 6, 7 and 8 list the enclosure; 3 and 4 fail with code 2, while 9 fails and
    // leaves the preset 45 in place.
    for (const Case& c : cases) {
        EnclosureRig rig({{0, c.family, kOneSes}});
        // Presetting 45 lets a failure that records no error of its own be seen, since apiCode()
        // then still reads 45.
        err_api(45);
        int32_t rc;
        ApiHandleList16 l = listOf(0, &rc);
        EXPECT_EQ(c.rc, rc) << c.family;
        EXPECT_EQ(c.api, EnclosureRig::apiCode()) << c.family;
        if (rc == 0) {
            EXPECT_EQ(1, l.count);
        }
    }
}

TEST(EnclosureDiscovery, SafteEnclosureRecognisedByVendorOrSignature) {
    struct Case {
        const char* vendor;
        bool signature, listed;
    } cases[] = {{"Ostrane ", true, true},
                 {"Ostrane ", false, true},
                 {"Ostranex", true, true},
                 {"Ostranex", false, false},
                 {"OSTRANE ", false, false}};
    // The vendor must match all eight bytes exactly, trailing space and case included, and a set
    // signature is enough on its own, so only the last two cases go unlisted.
    for (const Case& c : cases) {
        std::string e = std::string(R"([{"position": 5, "protocol": "saf-te", "vendor": ")") +
                        c.vendor + R"(", "signature": )" + (c.signature ? "true" : "false") +
                        R"(, "fans": [{}]}])";
        EnclosureRig rig({{0, 7, e}});
        ApiHandleList16 l = listOf(0);
        ASSERT_EQ(c.listed ? 1 : 0, l.count) << c.vendor << c.signature;
        if (!c.listed) continue;
        const ApiHandle& h = l.handles[0];
        // A SAF-TE handle: type 4 in byte 0, target 64 + position 5 = 69 in byte 4, 0xFF in bytes
        // 2, 3 and 5, zero in bytes 6 and 7.
        EXPECT_EQ((ApiHandle{{4, 0, 0xFF, 0xFF, 69, 0xFF, 0, 0}}), h);
        EXPECT_FALSE(encl_cache()[5].valid()) << "SAF-TE enclosures have no record";
    }
}

TEST(EnclosureDiscovery, SesLunModes) {
    const char* twoLuns = R"("subenclosures": [{"fans": [{}]}, {"fans": [{}, {}]}])";
    const char* lun0NotEnclosure =
        R"("subenclosures": [{"device_type": 3, "fans": [{}]}, {"fans": [{}]}])";
    struct Case {
        const char* what;
        std::string enclosure;
        bool listed;
        // byte5 is the expected handle byte 5, which follows the LUN mode: 1 for mode 1, 0 for
        // mode 2.
        uint8_t byte5, subCount;
    } cases[] = {
        {"mode 1, LUNs 0 and 1", std::string(R"({"position": 3, )") + twoLuns + "}", true, 1, 2},
        {"mode 2", R"({"position": 3, "fans": [{}]})", true, 0, 1},
        {"mode 2 over two LUNs", std::string(R"({"position": 3, "lun_mode": 2, )") + twoLuns + "}",
         true, 0, 1},
        {"mode 0", R"({"position": 3, "lun_mode": 0, "fans": [{}]})", false, 0, 0},
        {"mode 1, LUN 0 of another type",
         std::string(R"({"position": 3, "lun_mode": 1, )") + lun0NotEnclosure + "}", false, 0, 0},
        {"mode 2, LUN 0 of another type", R"({"position": 3, "device_type": 3, "fans": [{}]})",
         false, 0, 0},
    };
    // A listed SES enclosure always leaves a valid record at index 3 (controller 0, position 3).
    // Mode 1 keeps one sub-enclosure per LUN, mode 2 keeps one even when two LUNs are described,
    // and mode 0 or a LUN 0 of device type 3 yields neither handle nor record.
    for (const Case& c : cases) {
        EnclosureRig rig({{0, 7, "[" + c.enclosure + "]"}});
        ApiHandleList16 l = listOf(0);
        ASSERT_EQ(c.listed ? 1 : 0, l.count) << c.what;
        if (!c.listed) {
            EXPECT_FALSE(encl_cache()[3].valid()) << c.what;
            continue;
        }
        EXPECT_EQ(c.byte5, l.handles[0].b[5]) << c.what;
        // Byte 7 is 1 on every SES handle here, where the SAF-TE handle above has 0.
        EXPECT_EQ(1, l.handles[0].b[7]) << c.what;
        const EnclosureRecord& r = encl_cache()[3];
        EXPECT_TRUE(r.valid()) << c.what;
        EXPECT_EQ(c.subCount, r.subCount) << c.what;
        EXPECT_EQ(3u, r.index);
    }
}

TEST(EnclosureDiscovery, AllSixteenPositionsAreProbed) {
    // Positions are given out of order; the list comes back sorted by position because the probe
    // walks positions 0 to 15.
    EnclosureRig rig({{2, 8,
                       R"([{"position": 15, "fans": [{}]}, {"position": 0, "fans": [{}]},
                           {"position": 7, "fans": [{}]}])"}});
    ApiHandleList16 l = listOf(2);
    ASSERT_EQ(3, l.count);
    // Targets are 64 + position: positions 0, 7 and 15 give 64, 71 and 79.
    EXPECT_EQ(64, l.handles[0].b[4]);
    EXPECT_EQ(71, l.handles[1].b[4]);
    EXPECT_EQ(79, l.handles[2].b[4]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(2, l.handles[i].b[1]);
    // Position 15 on controller 2 lands at cache index 2 * 16 + 15 = 47.
    EXPECT_TRUE(encl_cache()[2 * 16 + 15].valid());
}

TEST(EnclosureDiscovery, RecordFromConfigurationPage) {
    EnclosureRig rig({{1, 7,
                       R"([{"position": 2, "vendor": "ACME", "product": "Shelf 12",
                            "revision": "0042", "logical_id": "0x5000c50011223344",
                            "slots": [{"port": 0}, {}, {}], "supplies": [{}, {}],
                            "fans": [{}, {}, {}, {}]}])"}});
    listOf(1);
    // Controller 1, position 2 gives index 16 + 2 = 18, and the target checked below is 64 + 2 =
    // 66.
    const EnclosureRecord& r = encl_cache()[16 + 2];
    ASSERT_TRUE(r.valid());
    const SubEnclosureRecord& s = r.sub[0];
    EXPECT_EQ(66, s.target);
    // Vendor and product are space-padded to 8 and 16 bytes; the revision fills its 4 bytes
    // exactly.
    EXPECT_EQ(std::string("ACME    "), std::string(s.vendor, 8));
    EXPECT_EQ(std::string("Shelf 12        "), std::string(s.product, 16));
    EXPECT_EQ(std::string("0042"), std::string(s.revision, 4));
    // The logical id string is stored as 8 bytes, most significant first: 0x50 first and 0x44
    // last.
    EXPECT_EQ(0x50, s.logicalId[0]);
    EXPECT_EQ(0x44, s.logicalId[7]);
    // Slots, supplies, fans, the enclosure element: each type's overall
    // element comes first.
    EXPECT_EQ(4u, s.typeHeaderCount);
    // count is indexed by element kind: 0 slots, 3 supplies, 1 fans, 6 the enclosure. firstIndex
    // is where each type's overall element sits: slots at 0 with elements 1-3, supplies at 4 with
    // 5-6, fans at 7 with 8-11, and the enclosure at 12.
    EXPECT_EQ(3, s.count[0]);
    EXPECT_EQ(0u, s.firstIndex[0]);
    EXPECT_EQ(2, s.count[3]);
    EXPECT_EQ(4u, s.firstIndex[3]);
    EXPECT_EQ(4, s.count[1]);
    EXPECT_EQ(7u, s.firstIndex[1]);
    EXPECT_EQ(1, s.count[6]);
    EXPECT_EQ(12u, s.firstIndex[6]);
}

// Configuration pages given byte by byte: a header = {type, count, 0, 0}.
std::string configPage(std::initializer_list<std::pair<int, int>> headers) {
    // Bytes 0-7 are the page header, with the page length in bytes 2-3 left zero and patched at
    // the end; bytes 8-11 end with the type-header count and a descriptor length of 0x24 = 36.
    std::string hex = "01 00 00 00 00 00 00 00 11 00 ";
    char b[16];
    std::snprintf(b, sizeof b, "%02x 24 ", int(headers.size()));
    hex += b;
    hex += "50 00 00 00 00 00 00 01 ";  // logical id
    // 28 bytes fill the vendor (8), product (16) and revision (4) fields, which together with the
    // 8-byte logical id make the 36 descriptor bytes.
    for (int i = 0; i < 28; ++i) hex += "41 ";
    for (auto [t, n] : headers) {
        std::snprintf(b, sizeof b, "%02x %02x 00 00 ", t, n);
        hex += b;
    }
    // There are 48 bytes before the headers plus 4 per header, and the length excludes the first 4
    // bytes. Six headers, for example, give 72 bytes and a length of 68, written as "00 44".
    size_t bytes = 48 + 4 * headers.size();
    std::snprintf(b, sizeof b, "%02x %02x", int((bytes - 4) >> 8), int((bytes - 4) & 0xFF));
    // Character 6 of the hex string is page byte 2, and "00 00" spans five characters, so the
    // length overwrites both zero bytes in place.
    hex.replace(6, 5, b);
    return hex;
}

TEST(EnclosureDiscovery, CountsOverSeveralHeadersOfOneType) {
    // The overall elements fall at positions 0 (type 1, 12 elements), 13 (type 23, 4), 18 (type 2,
    // 2), 21 (type 23, none), 22 (type 3, 1) and 24 (type 2, 3). Types 1 and 23 both count as
    // slots (12 + 4 = 16), with the empty one skipped. Supplies take only the last type 2 header
    // (3 at 24), and type 3 gives one fan at 22.
    std::string page = configPage({{1, 12}, {23, 4}, {2, 2}, {23, 0}, {3, 1}, {2, 3}});
    EnclosureRig rig({{0, 7, R"([{"position": 0, "raw_pages": {"1": ")" + page + R"("}}])"}});
    listOf(0);
    const SubEnclosureRecord& s = encl_cache()[0].sub[0];
    EXPECT_EQ(16, s.count[0]) << "slot headers add up; an empty one is passed over";
    EXPECT_EQ(13u, s.firstIndex[0]) << "the last slot header that counted";
    EXPECT_EQ(3, s.count[3]) << "supplies: the last header alone";
    EXPECT_EQ(24u, s.firstIndex[3]);
    EXPECT_EQ(1, s.count[1]);
    EXPECT_EQ(22u, s.firstIndex[1]);
    int32_t n = -1;
    // The slot count the API reports is the summed 16, not the count of the last slot header.
    EXPECT_EQ(0, api_get_slot_count(EnclosureRig::enclosure(0, 0), &n));
    EXPECT_EQ(16, n);
}

// Pages that claim more than the enclosure sent, or another page than asked.
TEST(EnclosureDiscovery, LyingPagesFailWithReturnDataError) {
    const std::string fans = R"("fans": [{}, {}], "help": "Shelf")";
    struct Case {
        const char* what;
        std::string lie;
        bool recordValid;
    } cases[] = {
        {"configuration longer than read", R"("page_length": {"1": 4000})", false},
        {"configuration of another page", R"("page_code": {"1": 2})", false},
        {"type headers past the page",
         R"("raw_pages": {"1": "01 00 00 30 00 00 00 00 11 00 C8 24"})", false},
        {"status page longer than read", R"("page_length": {"2": 2045})", true},
        {"status of another page", R"("page_code": {"2": 1})", true},
        {"help text longer than read", R"("page_length": {"3": 65535})", true},
    };
    // A bad configuration page (page 1) leaves no valid record although the enclosure still lists;
    // a bad status page (2) or help text page (3) only fails when an element or the text is read.
    // The raw page claims 0xC8 = 200 type headers while its length field is 0x30. Every case ends
    // in code 126.
    for (const Case& c : cases) {
        EnclosureRig rig({{0, 7, "[{\"position\": 0, " + fans + ", " + c.lie + "}]"}});
        ApiHandle e = EnclosureRig::enclosure(0, 0);
        EXPECT_EQ(c.recordValid, encl_cache()[0].valid()) << c.what;
        ApiHandle fan;
        if (!c.recordValid) {
            // The enclosure is listed; its elements answer the page's error.
            EXPECT_EQ(-1, api_make_fan_handle(e, 0, &fan)) << c.what;
            EXPECT_EQ(126, EnclosureRig::apiCode()) << c.what;
            continue;
        }
        uint8_t status;
        char text[8];
        int32_t length = sizeof text;
        ASSERT_EQ(0, api_make_fan_handle(e, 0, &fan)) << c.what;
        // Cases whose name starts with "help" read the help text; the others read fan 0's status,
        // which needs page 2.
        int32_t rc = std::string(c.what).rfind("help", 0) == 0
                         ? api_get_enclosure_help_text(e, text, &length)
                         : api_get_fan_status(fan, &status);
        EXPECT_EQ(-1, rc) << c.what;
        EXPECT_EQ(126, EnclosureRig::apiCode()) << c.what;
    }
    ApiErrorRecord r;
    api_get_last_error(&r);
    // 126 is 0x7E, the code shown in the last case's error text.
    EXPECT_STREQ("(0x0B:0x007E): Return data error, is not a requested page code", r.text);
}

TEST(EnclosureDiscovery, PassThroughAddressing) {
    struct Case {
        const char* protocol;
        uint8_t target;
        uint16_t lunWord;
        uint8_t cdbLun;
    } cases[] = {{"ses", 70, 0x0000, 0}, {"saf-te", 64, 0x6000, 6 << 5}};
    // SES is addressed at target 64 + 6 = 70 with LUN 0. SAF-TE goes to target 64 and carries the
    // position as its LUN, both as the word 0x6000 in the command and as 6 << 5 = 0xC0 in the top
    // three bits of CDB byte 1.
    for (const Case& c : cases) {
        EnclosureRig rig({{0, 7,
                           std::string(R"([{"position": 6, "protocol": ")") + c.protocol +
                               R"(", "fans": [{}]}])"}});
        ApiHandle h = EnclosureRig::enclosure(0, 6);
        // The handle shows 70 for both protocols; only the command sent differs.
        ASSERT_EQ(70, h.b[4]);
        uint8_t cdb[16] = {0x12, 0, 0, 0, 36};
        uint8_t data[36] = {};
        ASSERT_EQ(0, api_send_scsi_command(h, cdb, data, sizeof data)) << c.protocol;
        std::vector<uint8_t> b = vkemu::lastBuffer();
        // The pass-through command sits at offset 640 of the last ioctl buffer, with the CDB
        // starting at its byte 8, so cmd[9] is CDB byte 1.
        const uint8_t* cmd = b.data() + 640;
        EXPECT_EQ(0x10, cmd[0]);
        EXPECT_EQ(c.target, cmd[1]) << c.protocol;
        EXPECT_EQ(c.lunWord, emutest::u16(cmd + 2)) << c.protocol;
        EXPECT_EQ(16, cmd[5]);
        EXPECT_EQ(0, emutest::u16(cmd + 6));
        EXPECT_EQ(c.cdbLun, cmd[9] & 0xE0) << "the LUN field of the CDB sent";
        EXPECT_EQ(c.cdbLun, cdb[1] & 0xE0) << "the caller's CDB carries it back";
        // Byte 0 of INQUIRY data is the peripheral device type: 0x0D (enclosure services) for SES,
        // 0x03 (processor) for SAF-TE.
        EXPECT_EQ(std::string(c.protocol) == "ses" ? 0x0D : 0x03, data[0]);
    }
}

TEST(EnclosureDiscovery, SendScsiCommandFamilies) {
    struct Case {
        int family;
        int32_t rc, api;
    } cases[] = {{3, -1, 2}, {4, 0, 45}, {7, 0, 45}, {9, -1, 45}};
    // Family 4 may pass a command through even though it cannot list enclosures; 3 fails with code
    // 2, and 9 fails leaving the preset 45.
    for (const Case& c : cases) {
        EnclosureRig rig({{0, c.family, kOneSes}});
        ApiHandle h = EnclosureRig::controller(0);
        // A hand-built enclosure address: target 64 for position 0, with byte 7 set as on SES
        // handles.
        h.b[4] = 64;
        h.b[7] = 1;
        err_api(45);
        uint8_t cdb[16] = {0x00};
        EXPECT_EQ(c.rc, api_send_scsi_command(h, cdb, nullptr, 0)) << c.family;
        EXPECT_EQ(c.api, EnclosureRig::apiCode()) << c.family;
    }
}

TEST(EnclosureDiscovery, EnclosureScsiCommandChecks) {
    // Controller 0 is family 8 and controller 1 is family 7; only the first accepts
    // api_send_enclosure_scsi_command.
    EnclosureRig rig({{0, 8, kOneSes}, {1, 7, kOneSes}});
    ApiHandle e = EnclosureRig::enclosure(0, 0);
    ApiHandle other = EnclosureRig::enclosure(1, 0);
    uint8_t cdb[16] = {0x12, 0, 0, 0, 36}, read10[16] = {0x28};
    uint8_t status = 0xEE, sense[18], data[64];
    ApiHandle fan = e;
    // The same address with the fan type byte, so it is the handle-kind check that refuses it, not
    // the address.
    fan.b[0] = kHandleFan;
    struct Case {
        const char* what;
        ApiHandle h;
        const uint8_t* cdb;
        int32_t cdbLength;
        void* data;
        int32_t length, api;
    } cases[] = {
        {"no CDB", e, nullptr, 6, data, 36, 122},
        {"CDB length 0", e, cdb, 0, data, 36, 122},
        {"CDB length 17", e, cdb, 17, data, 36, 122},
        {"no data buffer", e, cdb, 6, nullptr, 36, 122},
        {"READ(10)", e, read10, 10, data, 36, 123},
        {"fan handle", fan, cdb, 6, data, 36, 92},
        {"family 7", other, cdb, 6, data, 36, 2},
    };
    // A missing CDB or data buffer, or a CDB length outside 1 to 16, gives 122. A READ(10) opcode
    // gives 123, a fan handle 92 and the family 7 controller 2. The unchanged ioctlCount() shows
    // each refusal happens before anything is sent.
    for (const Case& c : cases) {
        uint64_t before = vkemu::ioctlCount();
        EXPECT_EQ(-1, api_send_enclosure_scsi_command(c.h, c.cdb, c.cdbLength, &status, sense,
                                                      sizeof sense, c.data, c.length))
            << c.what;
        EXPECT_EQ(c.api, EnclosureRig::apiCode()) << c.what;
        EXPECT_EQ(before, vkemu::ioctlCount()) << c.what << ": nothing sent";
    }
    ASSERT_EQ(0,
              api_send_enclosure_scsi_command(e, cdb, 6, &status, sense, sizeof sense, data, 36));
    EXPECT_EQ(0, status);
    EXPECT_EQ(0x0D, data[0]);
    // A CHECK CONDITION hands back the status and the sense data.
    uint8_t page55[16] = {0x1C, 0x01, 0x55, 0x00, 0x40};
    std::memset(sense, 0, sizeof sense);
    EXPECT_EQ(
        -1, api_send_enclosure_scsi_command(e, page55, 6, &status, sense, sizeof sense, data, 64));
    EXPECT_NE(0, status);
    // The copied-out sense is fixed format with sense key 5 (ILLEGAL REQUEST) and additional sense
    // code 0x24 (INVALID FIELD IN CDB).
    EXPECT_EQ(0x70, sense[0]);
    EXPECT_EQ(0x05, sense[2]);
    EXPECT_EQ(0x24, sense[12]);
}

TEST(EnclosureDiscovery, ProtocolAndParameterBlock) {
    EnclosureRig rig({{0, 6, kOneSes}});
    ApiHandle c = EnclosureRig::controller(0);
    uint8_t p = 9;
    EXPECT_EQ(0, api_get_enclosure_protocol(c, &p));
    // kOneSes describes an SES enclosure and the protocol reads 1; setting 0 below switches the
    // controller to SAF-TE.
    EXPECT_EQ(1, p);
    uint8_t block[1024], back[1024];
    // i * 7 wraps modulo 256, giving a pattern over all 1024 bytes that would expose a shifted or
    // truncated copy.
    for (int i = 0; i < 1024; ++i) block[i] = uint8_t(i * 7);
    EXPECT_EQ(0, api_set_enclosure_param_block(c, block));
    EXPECT_EQ(0, api_get_enclosure_param_block(c, back));
    EXPECT_EQ(0, std::memcmp(block, back, sizeof block));
    // A controller told to speak SAF-TE no longer finds its SES enclosure.
    uint8_t safte = 0;
    EXPECT_EQ(0, api_set_enclosure_protocol(c, &safte));
    EXPECT_EQ(0, api_query_enclosure_protocol(c, &p));
    EXPECT_EQ(0, p);
    EXPECT_EQ(0, listOf(0).count);
}

TEST(EnclosureDiscovery, AllControllersList) {
    auto many = [](int n) {
        std::string s = "[";
        for (int i = 0; i < n; ++i)
            s += (i ? ", " : "") + std::string(R"({"position": )") + std::to_string(i) +
                 R"(, "fans": [{}]})";
        return s + "]";
    };
    {
        // Controller 0 is family 4, which does not list, so only 2 + 3 = 5 handles come back:
        // controller 1's first, controller 2's last, the rest blank.
        EnclosureRig rig({{0, 4, many(2)}, {1, 7, many(2)}, {2, 8, many(3)}});
        ApiHandleList16 all;
        ASSERT_EQ(0, api_get_all_enclosure_list(&all));
        ASSERT_EQ(5, all.count);
        EXPECT_EQ(1, all.handles[0].b[1]);
        EXPECT_EQ(2, all.handles[4].b[1]);
        EXPECT_EQ(ApiHandle::blank(), all.handles[5]);
        int32_t n = 0;
        EXPECT_EQ(0, api_get_all_enclosure_count(&n));
        EXPECT_EQ(5, n);
    }
    {
        // More than the list holds: refused, the caller's list untouched.
        EnclosureRig rig({{0, 7, many(10)}, {1, 8, many(10)}});
        ApiHandleList16 all;
        std::memset(&all, 0xAB, sizeof all);
        // 10 + 10 = 20 enclosures exceed the list's 16 handles, and the refusal sets code 116.
        EXPECT_EQ(-1, api_get_all_enclosure_list(&all));
        EXPECT_EQ(116, EnclosureRig::apiCode());
        EXPECT_EQ(0xABABABAB, uint32_t(all.count));
    }
    {
        EnclosureRig rig({{0, 7, many(1)}, {1, 9, many(1)}});
        ApiHandleList16 all;
        // The family 9 controller fails the whole call even though controller 0 found its
        // enclosure.
        err_api(45);
        EXPECT_EQ(-1, api_get_all_enclosure_list(&all));
        EXPECT_EQ(45, EnclosureRig::apiCode()) << "family 9 fails without an error of its own";
    }
}

// A multi-LUN enclosure one of whose sub-enclosures cannot be read: the
// enclosure and the sub-enclosures before it stay as read. Elements are
// numbered across the sub-enclosures, so from the first whose configuration
// is unknown on they answer its error; a revision that cannot be read is
// answered only where it is shown.
TEST(EnclosureDiscovery, AnUnreadSubEnclosureLeavesTheOthers) {
    // The same configuration page as in LyingPagesFailWithReturnDataError: 200 type headers
    // claimed in a short page.
    const std::string lie = R"("raw_pages": {"1": "01 00 00 30 00 00 00 00 11 00 C8 24"})";
    const std::string wrongPage = "(0x0B:0x007E): Return data error, is not a requested page code";
    const std::string eio = "(0x09:0x0005): Input/output error";
    const std::string twoLuns = R"({"fans": [{}]}, {"fans": [{}, {}]})";
    // Pass-throughs of a list: the INQUIRYs of LUNs 0, 1 and 2 (nothing
    // there), then per LUN its page and, for this vendor, its revision.
    auto failing = [](int skip) {
        // Fails with EIO the one pass-through of opcode 16 reached after skip others. Following
        // the order above, skip 4 hits LUN 0's revision, 5 LUN 1's page and 6 LUN 1's revision.
        return R"(, "faults": [{"type": "errno", "errno": "EIO", "opcode": 16, "skip": )" +
               std::to_string(skip) + R"(, "count": 1}])";
    };
    struct Case {
        const char* what;
        std::string subs, faults;
        uint8_t unread;
        std::string error;
        bool elements;  // every element read
        int32_t fans;   // fans listed
        bool identity;  // vendor as read
        bool revision;  // product revision as read
    } cases[] = {
        {"LUN 1's page", R"({"fans": [{}]}, {"fans": [{}, {}], )" + lie + R"(}, {"fans": [{}]})",
         "", 1, wrongPage, false, 1, true, true},
        {"LUN 0's page", "{" + lie + R"(, "fans": [{}]}, {"fans": [{}, {}]})", "", 0, wrongPage,
         false, 0, false, false},
        {"LUN 1's page in the OS", twoLuns, failing(5), 1, eio, false, 1, true, true},
        {"LUN 1's revision", twoLuns, failing(6), 1, eio, true, 3, true, true},
        {"LUN 0's revision", twoLuns, failing(4), 0, eio, true, 3, true, false},
    };
    for (const Case& c : cases) {
        // LUN 0 holds one fan and LUN 1 two, so a full read lists 3. An unread LUN 1 leaves 1 and
        // an unread LUN 0 leaves none, because numbering stops at the first sub-enclosure whose
        // configuration is unknown.
        EnclosureRig rig(
            {{0, 7, R"([{"position": 0, "vendor": "AMI", "subenclosures": [)" + c.subs + "]}]", 4,
              c.faults}});
        ApiHandle e = EnclosureRig::enclosure(0, 0);
        const EnclosureRecord& r = encl_cache()[0];
        ASSERT_TRUE(r.valid()) << c.what;
        // The unread mark names the failed sub-enclosure while the enclosure record as a whole
        // stays valid.
        EXPECT_NE(0, r.sub[c.unread].unread) << c.what;
        EXPECT_EQ(c.elements ? 0 : -1, api_check_enclosure_elements(e)) << c.what;
        // The fans numbered before the unknown part are listed and answer.
        ApiHandleList16 fans;
        ASSERT_EQ(0, api_get_fan_list(e, &fans)) << c.what;
        EXPECT_EQ(c.fans, fans.count) << c.what;
        for (int i = 0; i < fans.count; ++i) {
            uint8_t status = 0xEE;
            EXPECT_EQ(0, api_get_fan_status(fans.handles[i], &status)) << c.what << i;
        }
        if (!c.elements) {
            EXPECT_EQ(c.error, EnclosureRig::lastText()) << c.what;
            // The next fan and one aimed at the unread part answer its error.
            ApiHandle next;
            EXPECT_EQ(-1, api_make_fan_handle(e, uint8_t(c.fans), &next)) << c.what;
            EXPECT_EQ(c.error, EnclosureRig::lastText()) << c.what;
            ApiHandle lost = e;
            lost.b[0] = kHandleFan;
            // Fan 0 of the unread sub-enclosure, addressed by hand through byte 5.
            lost.b[2] = lost.b[3] = 0;
            lost.b[5] = c.unread;
            uint8_t status;
            EXPECT_EQ(-1, api_get_fan_status(lost, &status)) << c.what;
            EXPECT_EQ(c.error, EnclosureRig::lastText()) << c.what;
        }
        char vendor[9], revision[5];
        // The vendor is taken from LUN 0's page, so it fails only when that page is the bad one;
        // the revision fails only when LUN 0's revision was not read.
        EXPECT_EQ(c.identity ? 0 : -1, api_get_enclosure_vendor(e, vendor)) << c.what;
        EXPECT_EQ(c.revision ? 0 : -1, api_get_enclosure_product_revision(e, revision)) << c.what;
        if (!c.revision) {
            EXPECT_EQ(c.error, EnclosureRig::lastText()) << c.what;
        }
    }
}

// The LUN modes tell where SES enclosures answer; a SAF-TE probe does not
// use them, so a table that cannot be read fails only an SES list.
TEST(EnclosureDiscovery, LunModesAreNeededOnlyForSes) {
    // Makes the rig refuse the get of parameter id 4 in table 8, which the comment above ties to
    // the LUN modes.
    const std::string refused =
        R"(, "faults": [{"type": "param", "table": 8, "id": 4, "op": "get"}])";
    for (const char* protocol : {"saf-te", "ses"}) {
        EnclosureRig rig(
            {{0, 7,
              std::string(R"([{"position": 2, "protocol": ")") + protocol + R"(", "fans": [{}]}])",
              4, refused}});
        int32_t rc = -1;
        ApiHandleList16 l = listOf(0, &rc);
        // SAF-TE lists its enclosure and its elements check out; SES fails the list with the
        // parameter error's text.
        if (std::string(protocol) == "saf-te") {
            EXPECT_EQ(0, rc);
            EXPECT_EQ(1, l.count);
            EXPECT_EQ(0, api_check_enclosure_elements(l.handles[0]));
        } else {
            EXPECT_EQ(-1, rc);
            EXPECT_EQ(" Parameter index does not exist", EnclosureRig::lastText());
        }
    }
}
