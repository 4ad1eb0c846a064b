/*
 * Tests drive-slot handling in emulated SES and SAF-TE enclosures: decoding slot flags from raw
 * bytes, listing slots, single and bulk status and identify, and mapping controller ports to slots
 * and back. Each test builds an EnclosureRig from a JSON scenario, makes slot or port handles, and
 * calls the API; a failure returns -1 and leaves a code that EnclosureRig::apiCode reads. Some
 * checks look below the API: vkemu::lastBuffer shows the control page an identify sent, and
 * vkemu::ioctlCount or EnclosureRig::cdbsSince show how many commands a call issued. SES and
 * SAF-TE differ in which identify values mean on, in what an empty slot returns, and in whether
 * bulk reads are allowed.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/vk_cli/support/enclosure_rig.h"
#include "vk_cli/access/api/enclosure_elements.h"
#include "vk_cli/access/api/handles.h"

using namespace vk;
using vktest::EnclosureRig;

namespace {

// Makes the handle of slot i of enclosure e and fails the test unless the make call returns 0.
ApiHandle slotOf(ApiHandle e, uint8_t i) {
    ApiHandle h = ApiHandle::blank();
    EXPECT_EQ(0, api_make_slot_handle(e, i, &h));
    return h;
}

// Builds the handle of port p on controller c; the make call's return value is not checked.
ApiHandle port(uint8_t c, uint8_t p) {
    ApiHandle h;
    api_make_port_handle(c, p, &h);
    return h;
}

// Builds n slot objects for a scenario, giving each of the first withDrives a drive on the port
// equal to its index, e.g. slots(3, 1) is {"port": 0}, {}, {}.
std::string slots(int n, int withDrives = 0) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += (i ? ", " : "") +
             (i < withDrives ? R"({"port": )" + std::to_string(i) + "}" : std::string("{}"));
    return s;
}

// A SAF-TE enclosure at position 2 whose four slots hold port 3, nothing, port 1 with identify on,
// and port 200.
const char* kSafteShelf =
    R"([{"position": 2, "protocol": "saf-te", "fans": [{}, {}], "supplies": [{}],
         "slots": [{"port": 3}, {}, {"port": 1, "ident": true}, {"port": 200}]}])";

}  // namespace

TEST(EnclosureSlots, FlagDecodings) {
    struct Ses {
        uint8_t e[4];
        uint32_t flags;
    } ses[] = {
        {{0x01, 0, 0x0C, 0}, 9},  // a device that is OK hides the other bits
        {{0x05, 0, 0x0C, 0}, 2},
        {{0x02, 0, 0x04, 0}, 4},
        {{0x06, 0, 0x02, 0}, 0},
    };
    for (const Ses& c : ses) EXPECT_EQ(c.flags, ses_slot_flags(c.e)) << int(c.e[2]);
    struct Safte {
        uint32_t word, flags;
    } safte[] = {{0x2, 0x6}, {0x7, 0xF}, {0x1, 0x1}, {0x5, 0x9}, {0x4, 0x8}, {0xF8, 0}};
    // The SAF-TE rows fit a mapping of word bit 0 to flag 0x1, bit 1 to 0x6 and bit 2 to 0x8, with
    // higher bits ignored: 0x7 gives 0x1 | 0x6 | 0x8 = 0xF, 0x5 gives 0x9, and 0xF8 gives 0.
    for (const Safte& c : safte) EXPECT_EQ(c.flags, safte_slot_flags(c.word)) << c.word;
}

// The enclosure on controller 0 has no slots, the one on controller 1 has 130, and the one on
// controller 2 has 128, the most an ApiHandleList128 accepts.
TEST(EnclosureSlots, Lists) {
    EnclosureRig rig({{0, 7, R"([{"position": 0, "fans": [{}]}])"},
                      {1, 7, R"([{"position": 0, "slots": [)" + slots(130) + "]}]"},
                      {2, 7, R"([{"position": 0, "slots": [)" + slots(128) + "]}]"}});
    ApiHandleList128 l;
    // A list with no slots still succeeds, with count 0 and a blank first handle.
    ASSERT_EQ(0, api_get_slot_list(EnclosureRig::enclosure(0, 0), &l));
    EXPECT_EQ(0, l.count);
    EXPECT_EQ(ApiHandle::blank(), l.handles[0]);
    // The 0xAB fill shows that refusing 130 slots with code 96 leaves the output list untouched.
    std::memset(&l, 0xAB, sizeof l);
    EXPECT_EQ(-1, api_get_slot_list(EnclosureRig::enclosure(1, 0), &l));
    EXPECT_EQ(96, EnclosureRig::apiCode());
    EXPECT_EQ(0xABABABAB, uint32_t(l.count));
    ASSERT_EQ(0, api_get_slot_list(EnclosureRig::enclosure(2, 0), &l));
    EXPECT_EQ(128, l.count);
    // Byte 2 of each slot handle is its index, so the last of the 128 handles carries 127.
    EXPECT_EQ(127, l.handles[127].b[2]);
    // One byte per slot for the full list; a size of 200 copies 128.
    uint8_t ident[200];
    std::memset(ident, 0xEE, sizeof ident);
    ASSERT_EQ(0, api_get_slot_identify_list(l, ident, 200));
    EXPECT_EQ(0, ident[127]);
    EXPECT_EQ(0xEE, ident[128]);
    // A count of 129 is more than the list type accepts, so the call fails with 122.
    ApiHandleList128 tooMany = l;
    tooMany.count = 129;
    EXPECT_EQ(-1, api_get_slot_identify_list(tooMany, ident, 200));
    EXPECT_EQ(122, EnclosureRig::apiCode());
    uint32_t flags[128];
    // The status list needs four bytes per slot, so 4 * 127 = 508 bytes for 128 slots fails with
    // 122.
    EXPECT_EQ(-1, api_get_slot_status_list(l, flags, 4 * 127));
    EXPECT_EQ(122, EnclosureRig::apiCode());
}

// In this scenario slots 0 and 3 hold drives, and slot 2 is critical and being removed.
TEST(EnclosureSlots, SesStatusAndIdentify) {
    EnclosureRig rig({{0, 7,
                       R"([{"position": 0, "slots": [{"port": 0}, {}, {"removing": true,
                            "state": "critical", "ready_to_insert": false}, {"port": 1}, {}]}])"}});
    ApiHandle e = EnclosureRig::enclosure(0, 0);
    uint32_t expected[] = {9, 2, 4, 9, 2};
    for (uint8_t i = 0; i < 5; ++i) {
        uint32_t f = 0;
        EXPECT_EQ(0, api_get_slot_status(slotOf(e, i), &f));
        EXPECT_EQ(expected[i], f) << int(i);
    }
    // Identify on slot 3 changes its bits and nothing else of the page.
    uint8_t before[kPageBufferSize], after[kPageBufferSize];
    // Page 2 is read first, so the control page that the identify sends can be compared with it
    // byte by byte.
    ASSERT_EQ(0, encl_ses_read_page(encl_cache(), e, 2, before, kPageBufferSize));
    ASSERT_EQ(0, api_set_slot_identify(slotOf(e, 3), 1));
    const std::vector<uint8_t> sent = vkemu::lastBuffer();
    int32_t size = encl_page_size(before);
    // The control page starts 1536 bytes into the last ioctl buffer.
    const uint8_t* control = sent.data() + 1536;
    for (int32_t i = 0; i < size; ++i) {
        // After the 8-byte page header come the overall element and then one 4-byte element per
        // slot, so slot 3 starts at 8 + 4 * (1 + 3) = 24. Its byte 0 must gain the select bit and
        // its byte 2 the identify request bit.
        if (i == 8 + 4 * 4) {
            EXPECT_EQ(before[i] | 0x80, control[i]) << "SELECT";
        } else if (i == 8 + 4 * 4 + 2) {
            EXPECT_EQ(before[i] | 0x02, control[i]) << "RQST IDENT";
        } else {
            EXPECT_EQ(before[i], control[i]) << "byte " << i;
        }
    }
    // When the page is read back, byte 26 of slot 3 is the only one allowed to differ from before.
    ASSERT_EQ(0, encl_ses_read_page(encl_cache(), e, 2, after, kPageBufferSize));
    for (int32_t i = 0; i < size; ++i)
        if (i != 8 + 4 * 4 + 2) {
            EXPECT_EQ(before[i], after[i]) << i;
        }
    // ident is preset to 9, so the read must overwrite it.
    uint8_t ident = 9;
    ASSERT_EQ(0, api_get_slot_identify(slotOf(e, 3), &ident));
    EXPECT_EQ(1, ident);
    // Over SES only exactly 1 means on.
    ASSERT_EQ(0, api_set_slot_identify(slotOf(e, 3), 2));
    ASSERT_EQ(0, api_get_slot_identify(slotOf(e, 3), &ident));
    EXPECT_EQ(0, ident);
    uint32_t f;
    // Index 0xFF is refused with 100. Index 5, one past the five slots, and a sub-enclosure byte
    // of 0xFF are both refused with 127.
    EXPECT_EQ(-1, api_get_slot_status(slotOf(e, 0xFF), &f));
    EXPECT_EQ(100, EnclosureRig::apiCode());
    EXPECT_EQ(-1, api_get_slot_status(slotOf(e, 5), &f)) << "beyond the enclosure's slots";
    EXPECT_EQ(127, EnclosureRig::apiCode());
    ApiHandle stray = slotOf(e, 0);
    stray.b[5] = 0xFF;
    EXPECT_EQ(-1, api_get_slot_status(stray, &f)) << "a sub-enclosure the record lacks";
    EXPECT_EQ(127, EnclosureRig::apiCode());
}

TEST(EnclosureSlots, SafteStatusAndIdentify) {
    EnclosureRig rig({{0, 8, kSafteShelf}});
    ApiHandle e = EnclosureRig::enclosure(0, 2);
    uint32_t f = 0;
    uint8_t ident = 9;
    // Over SAF-TE a slot holding a drive reads 0x9 and an empty slot reads 0x6.
    EXPECT_EQ(0, api_get_slot_status(slotOf(e, 0), &f));
    EXPECT_EQ(0x9u, f);
    EXPECT_EQ(0, api_get_slot_status(slotOf(e, 1), &f));
    EXPECT_EQ(0x6u, f);
    EXPECT_EQ(0, api_get_slot_identify(slotOf(e, 2), &ident));
    EXPECT_EQ(1, ident);
    // Over SAF-TE any non-zero value means on.
    ASSERT_EQ(0, api_set_slot_identify(slotOf(e, 0), 2));
    // No driver lock may remain held once the SAF-TE write returns.
    EXPECT_FALSE(vkemu::driverLockHeld(0));
    EXPECT_EQ(0, api_get_slot_identify(slotOf(e, 0), &ident));
    EXPECT_EQ(1, ident);
    const std::vector<uint8_t> sent = vkemu::lastBuffer();
    ASSERT_EQ(0, api_set_slot_identify(slotOf(e, 0), 0));
    EXPECT_EQ(0, api_get_slot_identify(slotOf(e, 0), &ident));
    EXPECT_EQ(0, ident);
    // Slot 4 is past the four slots and fails with 100, unlike SES, where an index just past the
    // slots gives 127.
    EXPECT_EQ(-1, api_get_slot_status(slotOf(e, 4), &f));
    EXPECT_EQ(100, EnclosureRig::apiCode());
    // Bulk reads are SES only, refused before any page is read.
    ApiHandleList128 l;
    ASSERT_EQ(0, api_get_slot_list(e, &l));
    uint64_t before = vkemu::ioctlCount();
    uint32_t flags[128];
    EXPECT_EQ(-1, api_get_slot_status_list(l, flags, sizeof flags));
    EXPECT_EQ(2, EnclosureRig::apiCode());
    EXPECT_EQ(before, vkemu::ioctlCount());
}

// Two sub-enclosures with 2 and 3 slots form a single list of 5.
TEST(EnclosureSlots, StatusListReadsOnePagePerSubEnclosure) {
    EnclosureRig rig({{0, 7,
                       R"([{"position": 0, "subenclosures": [{"slots": [{"port": 0}, {}]},
                                                             {"slots": [{}, {"port": 1}, {}]}]}])"}});
    ApiHandleList128 l;
    ASSERT_EQ(0, api_get_slot_list(EnclosureRig::enclosure(0, 0), &l));
    ASSERT_EQ(5, l.count);
    uint32_t flags[5];
    uint64_t before = vkemu::ioctlCount();
    // cdbsSince shows exactly two commands, both 0x1C (RECEIVE DIAGNOSTIC RESULTS): one per
    // sub-enclosure, not one per slot.
    ASSERT_EQ(0, api_get_slot_status_list(l, flags, sizeof flags));
    EXPECT_EQ((std::vector<uint8_t>{0x1C, 0x1C}), EnclosureRig::cdbsSince(before));
    uint32_t want[] = {9, 2, 2, 9, 2};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(want[i], flags[i]) << i;
    // A list of count 0 reads its first entry, which names no controller.
    ApiHandleList128 empty;
    empty.clear();
    empty.count = 0;
    EXPECT_EQ(-1, api_get_slot_status_list(empty, flags, sizeof flags));
}

TEST(EnclosureSlots, PortToSlotAndBackOverSes) {
    EnclosureRig rig({{0, 7, R"([{"position": 3, "slots": [{}, {"port": 2}, {"port": 0}]}])", 4}});
    ApiHandle slot;
    // No enclosure list has run in this process: the record is built on the way.
    ASSERT_EQ(0, api_get_port_slot(port(0, 2), &slot));
    // Port 2 sits in slot 1, and byte 2 of the returned handle carries that index.
    EXPECT_EQ((ApiHandle{{9, 0, 1, 0xFF, 67, 0, 2, 1}}), slot);
    uint32_t f = 0;
    EXPECT_EQ(0, api_get_slot_status(slot, &f));
    EXPECT_EQ(9u, f);
    ApiHandle p;
    ASSERT_EQ(0, api_get_slot_port(slot, &p));
    EXPECT_EQ(port(0, 2), p);
    struct Case {
        uint8_t port;
        int32_t api;
    } cases[] = {{1, 101}, {4, 101}, {16, 11}, {0xFF, 11}};  // in no slot; no drive; no port
    for (const Case& c : cases) {
        EXPECT_EQ(-1, api_get_port_slot(port(0, c.port), &slot)) << int(c.port);
        EXPECT_EQ(c.api, EnclosureRig::apiCode()) << int(c.port);
    }
    // Slot 0 holds no drive, so it has no port to report and the call fails with 101.
    ApiHandle empty = slotOf(EnclosureRig::enclosure(0, 3), 0);
    EXPECT_EQ(-1, api_get_slot_port(empty, &p));
    EXPECT_EQ(101, EnclosureRig::apiCode());
    EXPECT_EQ(ApiHandle::blank(), p) << "preset before the search";
    uint8_t ident = 9;
    // Setting identify by port reaches the slot that holds port 0.
    ASSERT_EQ(0, api_set_port_identify(port(0, 0), 1));
    ASSERT_EQ(0, api_get_port_identify(port(0, 0), &ident));
    EXPECT_EQ(1, ident);
    // A controller handle is not a port handle, so it is refused with 11.
    EXPECT_EQ(-1, api_get_port_identify(EnclosureRig::controller(0), &ident));
    EXPECT_EQ(11, EnclosureRig::apiCode());
}

TEST(EnclosureSlots, PortToSlotAndBackOverSafte) {
    EnclosureRig rig({{0, 6, kSafteShelf, 4}});
    ApiHandle slot;
    // Port 1 is in slot 2 of the shelf at position 2.
    ASSERT_EQ(0, api_get_port_slot(port(0, 1), &slot));
    EXPECT_EQ((ApiHandle{{9, 0, 2, 0xFF, 66, 0xFF, 0, 0}}), slot);
    // Over SAF-TE a port found in no slot still succeeds, with every slot field set to 0xFF, but
    // setting identify on that port fails with 101.
    ASSERT_EQ(0, api_get_port_slot(port(0, 2), &slot)) << "a port found in no slot";
    EXPECT_EQ((ApiHandle{{9, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}), slot);
    EXPECT_EQ(-1, api_set_port_identify(port(0, 2), 1));
    EXPECT_EQ(101, EnclosureRig::apiCode());
    ApiHandle e = EnclosureRig::enclosure(0, 2), p;
    ASSERT_EQ(0, api_get_slot_port(slotOf(e, 0), &p));
    EXPECT_EQ(port(0, 3), p);
    // An empty SAF-TE slot succeeds with port byte 0xFF, whereas the same case over SES fails with
    // 101.
    ASSERT_EQ(0, api_get_slot_port(slotOf(e, 1), &p)) << "an empty slot";
    EXPECT_EQ(0xFF, p.b[2]);
    // Slot 3 holds port 200, which is rejected with 11.
    EXPECT_EQ(-1, api_get_slot_port(slotOf(e, 3), &p)) << "an id no port can have";
    EXPECT_EQ(11, EnclosureRig::apiCode());
}

// Only family 4 maps ports to slots. Family 3 is refused with 2, and family 9 fails without
// replacing the preset code 45.
TEST(EnclosureSlots, MappingFamilies) {
    for (int family : {3, 4, 9}) {
        EnclosureRig rig({{0, family, kSafteShelf, 4}});
        ApiHandle slot;
        err_api(45);
        int32_t rc = api_get_port_slot(port(0, 3), &slot);
        if (family == 4) {
            EXPECT_EQ(0, rc) << "family 4 maps ports to slots";
            // Port 3 sits in slot 0 of kSafteShelf.
            EXPECT_EQ(0, slot.b[2]);
        } else {
            EXPECT_EQ(-1, rc);
            EXPECT_EQ(family == 3 ? 2 : 45, EnclosureRig::apiCode());
        }
    }
}

// The unit spans ports 0 and 1. Identify on port 0 alone leaves the unit reading 0, and setting
// identify on the unit makes it read 1.
TEST(EnclosureSlots, UnitIdentify) {
    EnclosureRig rig({{0, 7, R"([{"position": 0, "slots": [{"port": 0}, {"port": 1}]}])", 2,
                       R"(, "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}])"}});
    ApiHandle unit;
    api_make_unit_handle(0, 0xFF, 0, 0xFF, 0xFF, &unit);
    ASSERT_EQ(0, api_set_port_identify(port(0, 0), 1));
    uint8_t state = 9;
    ASSERT_EQ(0, api_get_unit_identify(unit, &state));
    EXPECT_EQ(0, state) << "one of two";
    ASSERT_EQ(0, api_set_unit_identify(unit, 1));
    ASSERT_EQ(0, api_get_unit_identify(unit, &state));
    EXPECT_EQ(1, state);
    // A port handle passed where a unit is expected is refused with 9.
    EXPECT_EQ(-1, api_get_unit_identify(port(0, 0), &state));
    EXPECT_EQ(9, EnclosureRig::apiCode());
}
