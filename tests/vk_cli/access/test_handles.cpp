/*
 * Checks how the access API packs controller, unit, drive, port and phy handles into eight bytes
 * and decodes them back. Builders return 0 and write the handle, or return -1, leave the output as
 * it was and set an error record whose API code depends on the handle kind. Decoders refuse a
 * handle of another kind, except that drive and port handles are the same bytes. Handles also
 * travel as two little-endian 32-bit words, and fixed-size handle lists keep their count after the
 * entry bytes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "vk_cli/access/api/handles.h"
#include "vk_cli/access/errors/error_record.h"

using namespace vk;

namespace {

// Prints the eight bytes as upper-case hex, so expected handles can be written as byte strings.
std::string hex(const ApiHandle& h) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02X %02X %02X %02X %02X %02X %02X %02X", h.b[0], h.b[1],
                  h.b[2], h.b[3], h.b[4], h.b[5], h.b[6], h.b[7]);
    return buf;
}

}  // namespace

TEST(Handles, UnitHandlePathAndDepth) {
    // Byte 3 holds the path depth: 1 with no levels and 4 when l1, l2 and l3 are all given. With
    // l2 = 40 the path stops at depth 2, so l3 = 5 is dropped even though it is in range.
    struct Case {
        uint8_t l3, unit, l1, l2;
        const char* bytes;
    } cases[] = {
        {0xFF, 3, 0xFF, 0xFF, "02 00 FF 01 03 FF FF FF"},
        {2, 3, 0, 1, "02 00 FF 04 03 00 01 02"},
        {5, 3, 0, 40, "02 00 FF 02 03 00 FF FF"},  // level 3 valid but ignored
        {0xFF, 0xFF, 0xFF, 0xFF, "02 00 FF 01 FF FF FF FF"},
    };
    for (const Case& c : cases) {
        ApiHandle h{};
        ASSERT_EQ(0, api_make_unit_handle(0, c.l3, c.unit, c.l1, c.l2, &h));
        EXPECT_EQ(c.bytes, hex(h));
        uint8_t ctl, l3, unit, l1, l2;
        ASSERT_EQ(0, api_decode_unit_handle(h, &ctl, &l3, &unit, &l1, &l2));
        // The decoded l3 is whatever byte 7 holds, which is FF when the path is shorter.
        EXPECT_EQ(h.b[7], l3);
        EXPECT_EQ(c.unit, unit);
    }
}

TEST(Handles, BuildersRefuseOutOfRangeWithTheirCode) {
    struct Case {
        const char* what;
        int32_t (*make)(ApiHandle*);
        int32_t apiCode;
    } cases[] = {
        {"unit 32", [](ApiHandle* h) { return api_make_unit_handle(0, 0xFF, 32, 0xFF, 0xFF, h); },
         9},
        {"unit ctl 16",
         [](ApiHandle* h) { return api_make_unit_handle(16, 0xFF, 0, 0xFF, 0xFF, h); }, 9},
        {"drive 128", [](ApiHandle* h) { return api_make_drive_handle(0, 128, h); }, 10},
        {"drive ctl 16", [](ApiHandle* h) { return api_make_drive_handle(16, 0, h); }, 10},
        {"port 200", [](ApiHandle* h) { return api_make_port_handle(0, 200, h); }, 11},
        {"phy 128", [](ApiHandle* h) { return api_make_phy_handle(0, 128, h); }, 11},
        {"controller 17", [](ApiHandle* h) { return api_make_controller_handle(17, h); }, 8},
    };
    for (const Case& c : cases) {
        // The output is prefilled with a known pattern, so a builder that writes on failure shows
        // up.
        ApiHandle h = ApiHandle::fromWords(0x11111111, 0x22222222);
        EXPECT_EQ(-1, c.make(&h)) << c.what;
        EXPECT_EQ(0x11111111u, h.word(0)) << c.what << ": output written on failure";
        ApiErrorRecord r;
        api_get_last_error(&r);
        // Every refusal sets flags to 1, with an API code per handle kind: 9 unit, 10 drive, 11
        // port and phy, 8 controller.
        EXPECT_EQ(1u, r.flags) << c.what;
        EXPECT_EQ(c.apiCode, r.api_code) << c.what;
    }
}

TEST(Handles, AcceptedEdgeValues) {
    ApiHandle h;
    EXPECT_EQ(0, api_make_controller_handle(16, &h));  // names no controller, but is built
    // Drive 0xFF is accepted although 128 is refused, and every byte after the controller byte
    // comes out FF.
    EXPECT_EQ(0, api_make_drive_handle(0, 0xFF, &h));
    EXPECT_EQ("03 00 FF FF FF FF FF FF", hex(h));
    // Controller 15 and unit 31 are the largest values the unit builder accepts.
    EXPECT_EQ(0, api_make_unit_handle(15, 0xFF, 31, 0xFF, 0xFF, &h));
}

TEST(Handles, DriveAndPortHandlesAreOneKind) {
    ApiHandle d, p;
    ASSERT_EQ(0, api_make_drive_handle(2, 7, &d));
    ASSERT_EQ(0, api_make_port_handle(2, 7, &p));
    // Both builders give identical bytes, so each decoder accepts the other's handle.
    EXPECT_EQ(d, p);
    uint8_t c, n;
    EXPECT_EQ(0, api_decode_port_handle(d, &c, &n));
    EXPECT_EQ(0, api_decode_drive_handle(p, &c, &n));
    EXPECT_EQ(2, c);
    EXPECT_EQ(7, n);

    ApiHandle ctl;
    ASSERT_EQ(0, api_make_controller_handle(2, &ctl));
    ApiErrorRecord r;
    // A controller handle decoded as a drive reports 10, and as a port reports 11, so the code
    // follows the decoder, not the handle.
    EXPECT_EQ(-1, api_decode_drive_handle(ctl, &c, &n));
    api_get_last_error(&r);
    EXPECT_EQ(10, r.api_code);
    EXPECT_EQ(-1, api_decode_port_handle(ctl, &c, &n));
    api_get_last_error(&r);
    EXPECT_EQ(11, r.api_code);
    EXPECT_EQ(-1, api_decode_phy_handle(d, &c, &n));
    EXPECT_EQ(-1, api_decode_unit_handle(d, &c, &n, &n, &n, &n));
    api_get_last_error(&r);
    EXPECT_EQ(9, r.api_code);
}

TEST(Handles, TravelAsTwoLittleEndianWords) {
    ApiHandle h;
    ASSERT_EQ(0, api_make_unit_handle(1, 2, 3, 0, 1, &h));
    // The bytes 02 01 FF 04 03 00 01 02 read little-endian: word 0 is bytes 0..3 as 0x04FF0102,
    // and word 1 is bytes 4..7 as 0x02010003.
    EXPECT_EQ(0x04FF0102u, h.word(0));
    EXPECT_EQ(0x02010003u, h.word(1));
    EXPECT_EQ(h, ApiHandle::fromWords(h.word(0), h.word(1)));
}

TEST(Handles, ListLayout) {
    ApiHandleList128 list;
    list.clear();
    int32_t n = 0;
    for (uint8_t u = 0; u < 3; ++u) {
        ApiHandle h;
        ASSERT_EQ(0, api_make_unit_handle(0, 0xFF, u, 0xFF, 0xFF, &h));
        ASSERT_TRUE(list.append(h, n));
    }
    // append only advances n; the caller stores the count itself.
    list.count = n;
    // 128 entries of eight bytes fill bytes 0..1023 and the count sits at 1024; clear() leaves
    // unused entries FF, so everything from byte 24 on must still be FF.
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&list);
    int32_t count;
    std::memcpy(&count, raw + 1024, 4);
    EXPECT_EQ(3, count);
    for (size_t i = 24; i < 1024; ++i) ASSERT_EQ(0xFF, raw[i]) << "byte " << i;

    ApiHandleList16 small;
    small.clear();
    int32_t m = 16;
    EXPECT_FALSE(small.append(ApiHandle::blank(), m));  // full: never past the 16 entries
}
