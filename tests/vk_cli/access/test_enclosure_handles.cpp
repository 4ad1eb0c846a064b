/*
 * Exercises the handle builders, splitters and decoders for enclosure elements, the enclosure
 * handle itself, and the helpers that move between the two. Each element kind is driven through
 * the same table of function pointers: build from an enclosure handle, check the index range, then
 * split and decode the result. Enclosures are described by JSON records loaded into EnclosureRig,
 * and EnclosureRig::apiCode reads back the error code left by the last failing call. SES element
 * indexes are placed into sub-enclosures from the cached record, so a test that drops that record
 * with forget sees the placement fail.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/vk_cli/support/enclosure_rig.h"
#include "vk_cli/access/api/enclosure_elements.h"

using namespace vk;
using vktest::EnclosureRig;

namespace {

using Maker = int32_t (*)(ApiHandle, uint8_t, ApiHandle*);
using Splitter = int32_t (*)(ApiHandle, uint8_t*, uint8_t*, uint8_t*);
using Decoder = int32_t (*)(ApiHandle, uint8_t*, uint8_t*);

// One element kind under test: the kind byte its handles carry, its three API functions, the
// highest index its builder accepts, and the error code its functions leave when given a bad index
// or the wrong handle kind.
struct Kind {
    const char* name;
    uint8_t kind;
    Maker make;
    Splitter split;
    Decoder decode;
    uint8_t maxIndex;
    int32_t error;
};

const Kind kKinds[] = {
    {"fan", 5, api_make_fan_handle, api_split_fan_handle, api_decode_fan_handle, 15, 93},
    {"supply", 6, api_make_power_supply_handle, api_split_power_supply_handle,
     api_decode_power_supply_handle, 15, 117},
    {"door", 7, api_make_door_handle, api_split_door_handle, api_decode_door_handle, 15, 94},
    {"alarm", 8, api_make_alarm_handle, api_split_alarm_handle, api_decode_alarm_handle, 15, 95},
    {"slot", 9, api_make_slot_handle, api_split_slot_handle, api_decode_slot_handle, 127, 96},
    {"sensor", 13, api_make_temp_sensor_handle, api_split_temp_sensor_handle,
     api_decode_temp_sensor_handle, 31, 110},
};

// A SAF-TE-style enclosure handle needs no record to build elements on.
const ApiHandle kSafte{{4, 3, 0xFF, 0xFF, 66, 0xFF, 0, 0}};

}  // namespace

TEST(EnclosureHandles, ElementBuildersSplittersAndDecoders) {
    for (const Kind& k : kKinds) {
        ApiHandle h = ApiHandle::blank();
        // Seeds a stale error code, so each later apiCode check shows that the failing call set
        // its own code.
        err_api(45);
        ASSERT_EQ(0, k.make(kSafte, 2, &h)) << k.name;
        EXPECT_EQ((ApiHandle{{k.kind, 3, 2, 0xFF, 66, 0xFF, 0, 0}}), h) << k.name;
        EXPECT_EQ(0, k.make(kSafte, k.maxIndex, &h)) << k.name;
        // 0xFF is accepted even though it is above every maxIndex in the table.
        EXPECT_EQ(0, k.make(kSafte, 0xFF, &h)) << k.name << ": 0xFF names no element";
        ApiHandle untouched = ApiHandle::blank();
        // A rejected build must leave the output handle exactly as it was.
        EXPECT_EQ(-1, k.make(kSafte, uint8_t(k.maxIndex + 1), &untouched)) << k.name;
        EXPECT_EQ(k.error, EnclosureRig::apiCode()) << k.name;
        EXPECT_EQ(ApiHandle::blank(), untouched);
        ApiHandle unset = kSafte;
        // Clearing byte 4 of the enclosure handle makes every kind's builder fail with the shared
        // code 92 rather than the kind's own code.
        unset.b[4] = 0xFF;
        EXPECT_EQ(-1, k.make(unset, 0, &untouched)) << k.name;
        EXPECT_EQ(92, EnclosureRig::apiCode()) << k.name;

        uint8_t c = 0, e = 0, i = 0;
        k.make(kSafte, 2, &h);
        EXPECT_EQ(0, k.split(h, &c, &e, &i));
        EXPECT_EQ(3, c);
        EXPECT_EQ(2, e);
        EXPECT_EQ(2, i);
        EXPECT_EQ(0, k.decode(h, &e, &i));
        // With controller 3 and byte 4 set to 66, decode gives 3 × 16 + 2 = 50, so byte 4 holds
        // the position plus 64.
        EXPECT_EQ(50, e) << "controller x 16 + position";
        EXPECT_EQ(2, i);
        // Once byte 4 is cleared, split reports 255 for all three fields, and decode reports 255
        // for the enclosure.
        h.b[4] = 0xFF;
        EXPECT_EQ(0, k.split(h, &c, &e, &i));
        EXPECT_EQ(255, c);
        EXPECT_EQ(255, e);
        EXPECT_EQ(255, i);
        EXPECT_EQ(0, k.decode(h, &e, &i));
        EXPECT_EQ(255, e);
        EXPECT_EQ(k.kind == 9 ? 255 : 2, i) << k.name;
        // Kind byte 4 marks an enclosure handle, so every element splitter and decoder must now
        // refuse it.
        h.b[0] = 4;
        EXPECT_EQ(-1, k.split(h, &c, &e, &i));
        EXPECT_EQ(k.error, EnclosureRig::apiCode());
        EXPECT_EQ(-1, k.decode(h, &e, &i));
        EXPECT_EQ(k.error, EnclosureRig::apiCode());
    }
}

TEST(EnclosureHandles, EnclosureHandleAndDecoders) {
    EnclosureRig rig({{3, 7, R"([{"position": 2, "fans": [{}]}])"}, {4, 4, "[]"}});
    ApiHandle h;
    ASSERT_EQ(0, api_make_enclosure_handle(3, 2, &h));
    EXPECT_EQ((ApiHandle{{4, 3, 0xFF, 0xFF, 66, 0xFF, 0xFF, 1}}), h) << "protocol asked for";
    ASSERT_EQ(0, api_make_enclosure_handle(4, 2, &h));
    EXPECT_EQ(0xFF, h.b[7]) << "a failed protocol query leaves it unknown";
    // Position 0xFF fills every byte but the kind and controller with 0xFF, and no protocol is
    // asked for.
    ASSERT_EQ(0, api_make_enclosure_handle(3, 0xFF, &h));
    EXPECT_EQ((ApiHandle{{4, 3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}), h);
    // Controllers and positions above 15 are refused with code 92.
    EXPECT_EQ(-1, api_make_enclosure_handle(16, 0, &h));
    EXPECT_EQ(92, EnclosureRig::apiCode());
    EXPECT_EQ(-1, api_make_enclosure_handle(0, 16, &h));
    EXPECT_EQ(92, EnclosureRig::apiCode());

    uint8_t index = 0, c = 0, e = 0;
    EXPECT_EQ(0, api_get_enclosure_index(ApiHandle{{4, 3, 0xFF, 0xFF, 66, 0, 0, 0}}, &index));
    EXPECT_EQ(50, index);
    EXPECT_EQ(0, api_get_enclosure_index(ApiHandle{{4, 3, 0xFF, 0xFF, 0xFF, 0, 0, 0}}, &index));
    EXPECT_EQ(0xFF, index);
    // Byte 4 set to 79 decodes to position 79 − 64 = 15. The next call changes only the kind byte
    // to 5, and that alone is enough for refusal.
    EXPECT_EQ(0, api_decode_enclosure_handle(ApiHandle{{4, 3, 0, 0, 79, 0, 0, 0}}, &c, &e));
    EXPECT_EQ(3, c);
    EXPECT_EQ(15, e);
    EXPECT_EQ(-1, api_decode_enclosure_handle(ApiHandle{{5, 3, 0, 0, 79, 0, 0, 0}}, &c, &e));
    EXPECT_EQ(92, EnclosureRig::apiCode());
    ApiHandle fan{{5, 3, 1, 2, 66, 1, 1, 1}}, back;
    // Only the kind byte changes; every other byte of the fan handle is carried over.
    EXPECT_EQ(0, api_get_element_enclosure(fan, &back));
    EXPECT_EQ((ApiHandle{{4, 3, 1, 2, 66, 1, 1, 1}}), back);
}

TEST(EnclosureHandles, SesIndexPlacedInItsSubEnclosure) {
    EnclosureRig rig({{1, 7,
                       R"([{"position": 0, "subenclosures": [{"fans": [{}, {}, {}, {}]},
                                                {"fans": [{}, {}, {}, {}, {}, {}]}]}])"}});
    ApiHandle e = EnclosureRig::enclosure(1, 0);
    struct Case {
        uint8_t index, within, sub;
    } cases[] = {{3, 3, 0}, {4, 0, 1}, {5, 1, 1}, {9, 5, 1}, {12, 2, 2}};
    // Sub-enclosure 0 holds 4 fans and sub-enclosure 1 holds 6, so index 9 becomes 9 − 4 = 5 in
    // sub 1. Index 12 overflows both (12 − 10 = 2) and lands in a third sub-enclosure that does
    // not exist.
    for (const Case& c : cases) {
        ApiHandle fan;
        ASSERT_EQ(0, api_make_fan_handle(e, c.index, &fan)) << int(c.index);
        EXPECT_EQ(c.within, fan.b[3]) << int(c.index);
        EXPECT_EQ(c.sub, fan.b[5]) << int(c.index);
    }
    // Beyond every sub-enclosure the handle is made, but names nothing.
    ApiHandle beyond;
    api_make_fan_handle(e, 12, &beyond);
    uint8_t status;
    EXPECT_EQ(-1, api_get_fan_status(beyond, &status));
    EXPECT_EQ(127, EnclosureRig::apiCode());
    // Fan 9 answers from LUN 1, element 5.
    ApiHandle nine;
    api_make_fan_handle(e, 9, &nine);
    EXPECT_EQ(0, api_get_fan_status(nine, &status));
    // Offset 642 of the last buffer sent carries the LUN, and 0x1000 there is LUN 1.
    EXPECT_EQ(0x1000, emutest::u16(vkemu::lastBuffer().data() + 642)) << "LUN 1 on the wire";

    // A record not built in this process: SES elements cannot be placed.
    EnclosureRig::forget();
    // After forget the cached record is gone, so SES placement fails with 130.
    ApiHandle fan;
    EXPECT_EQ(-1, api_make_fan_handle(e, 0, &fan));
    EXPECT_EQ(130, EnclosureRig::apiCode());
}

TEST(EnclosureHandles, ResolutionFamilyRule) {
    for (int family : {3, 4}) {
        EnclosureRig rig({{0, family, "[]"}});
        // The same enclosure handle, with bytes 6 and 7 set, is refused with code 2 by both
        // controller families.
        ApiHandle e{{4, 0, 0xFF, 0xFF, 64, 0xFF, 2, 1}}, fan;
        EXPECT_EQ(-1, api_make_fan_handle(e, 0, &fan)) << family;
        EXPECT_EQ(2, EnclosureRig::apiCode()) << family;
    }
}
