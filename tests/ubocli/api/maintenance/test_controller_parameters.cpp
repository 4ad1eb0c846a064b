// Boot parameters by name with their NVRAM overrides, the serial number, the
// debugger break and the host facts, against the emulated adapter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/ubocli/api/core/config_fixture.h"
#include "ubocli/api/engine/ct_adapter.h"
#include "ubocli/api/maintenance/controller_parameters.h"

namespace {

using namespace ubo;
using ControllerParameterTest = ubotest::ConfigTest;

// Two common parameters and one platform parameter, three NVRAM slots.
const std::string kBoot = R"("boot_parameters": {"slots": 3,
    "common": [{"name": "cache_size", "id": 40, "value": 16},
               {"name": "spin_delay", "id": 41, "value": 2}],
    "platform": [{"name": "bus_speed", "id": 90, "value": 5}]})";

uint32_t show(ORV_HANDLE h, const char* name, ORV_STATUS expected = ORV_STS_OK) {
    // v starts at 77, so a result of 0 for an unknown name shows the call wrote it.
    uint32_t v = 77;
    EXPECT_EQ(OrvBootParameter(h, kBootParameterShow, name, &v), expected) << name;
    return v;
}

// The value is passed by address, as OrvBootParameter takes it for every operation.
ORV_STATUS set(ORV_HANDLE h, const char* name, uint32_t value) {
    return OrvBootParameter(h, kBootParameterSet, name, &value);
}

TEST_F(ControllerParameterTest, ASetValueOverridesTheFirmwareValueInOneSlot) {
    ORV_HANDLE h = openWith(kBoot, ORV_ACC_READ_WRITE).handle;
    // Both names resolve even though spin_delay is in the common table and bus_speed in the
    // platform table.
    EXPECT_EQ(show(h, "spin_delay"), 2u);  // no override: the firmware's value
    EXPECT_EQ(show(h, "bus_speed"), 5u);   // found in the platform table
    ASSERT_EQ(set(h, "spin_delay", 9), ORV_STS_OK);
    ASSERT_EQ(set(h, "spin_delay", 10), ORV_STS_OK);  // the same slot again
    EXPECT_EQ(show(h, "spin_delay"), 10u);
    ASSERT_EQ(set(h, "bus_speed", 3), ORV_STS_OK);
    EXPECT_EQ(show(h, "bus_speed"), 3u);
    EXPECT_EQ(show(h, "cache_size"), 16u);
    // Two slots are taken; the third parameter takes the last one.
    ASSERT_EQ(set(h, "cache_size", 32), ORV_STS_OK);
    EXPECT_EQ(show(h, "cache_size"), 32u);
    // An unknown name yields NO_BOOT_PARAMETER and sets the value to 0.
    EXPECT_EQ(show(h, "no_such", ORV_STS_NO_BOOT_PARAMETER), 0u);
    EXPECT_EQ(set(h, "no_such", 1), ORV_STS_NO_BOOT_PARAMETER);
}

TEST_F(ControllerParameterTest, SlotsRunOutAndClearingFreesThemAll) {
    ORV_HANDLE h = openWith(R"("boot_parameters": {"slots": 1,
        "common": [{"name": "a", "id": 1, "value": 1}, {"name": "b", "id": 2, "value": 2}]})",
                            ORV_ACC_READ_WRITE)
                       .handle;
    ASSERT_EQ(set(h, "a", 5), ORV_STS_OK);
    // The one slot is held by a, so b has none left. Its shown value stays the firmware's 2.
    EXPECT_EQ(set(h, "b", 6), ORV_STS_NO_NVRAM_SLOT);
    EXPECT_EQ(show(h, "b"), 2u);
    uint32_t unused = 0;
    // Clear all takes an empty name and a dummy value. Afterwards a shows the firmware's 1 again,
    // and b can take the freed slot.
    ASSERT_EQ(OrvBootParameter(h, kBootParameterClearAll, "", &unused), ORV_STS_OK);
    EXPECT_EQ(show(h, "a"), 1u);
    EXPECT_EQ(set(h, "b", 6), ORV_STS_OK);
}

TEST_F(ControllerParameterTest, OperationsAndTheAccessTheyNeed) {
    ORV_HANDLE ro = openWith(kBoot).handle;
    uint32_t v = 1;
    // The expected status on a read-only handle for each operation: only show succeeds, set,
    // reserved and clear all give 122, unused gives 66, and an unknown operation gives
    // BAD_OPERATION.
    struct Case {
        uint32_t operation;
        ORV_STATUS readOnly;
    } cases[] = {
        {kBootParameterSet, 122},   {kBootParameterShow, 1},       {kBootParameterReserved, 122},
        {kBootParameterUnused, 66}, {kBootParameterClearAll, 122},  // needs read-write
        {5, ORV_STS_BAD_OPERATION},
    };
    for (const Case& k : cases)
        EXPECT_EQ(OrvBootParameter(ro, k.operation, "spin_delay", &v), k.readOnly) << k.operation;
}

TEST_F(ControllerParameterTest, AnUnacknowledgedSlotWriteFails) {
    // The fault makes the emulator answer request code 79 with reply 5, so the slot write is not
    // acknowledged and set fails with NV_PARAM_FAILED.
    ORV_HANDLE h = openWith(kBoot + R"(, "faults": [{"type": "reply", "code": 79, "reply": 5}])",
                            ORV_ACC_READ_WRITE)
                       .handle;
    EXPECT_EQ(set(h, "spin_delay", 9), ORV_STS_NV_PARAM_FAILED);
}

TEST_F(ControllerParameterTest, ANameIsComparedWithinItsRecord) {
    std::string longName(100, 'x');  // fills the record without a terminator
    ORV_HANDLE h = openWith(R"("boot_parameters": {"common": [{"name": ")" + longName +
                            R"(", "id": 7, "value": 3}]})")
                       .handle;
    // The 100-character name matches its unterminated record. One extra character no longer
    // matches, so the comparison runs over the record's length, not up to a terminator.
    EXPECT_EQ(show(h, longName.c_str()), 3u);
    EXPECT_EQ(show((h), (longName + "y").c_str(), ORV_STS_NO_BOOT_PARAMETER), 0u);
}

TEST_F(ControllerParameterTest, SerialNumberBreakPointAndHostFacts) {
    ORV_HANDLE h = openWith("", ORV_ACC_READ_WRITE).handle;
    uint32_t w0 = 0x11223344, w1 = 0x55667788;
    ASSERT_EQ(OrvSerialNumber(h, 1, &w0, &w1), ORV_STS_OK);
    EXPECT_EQ(w0, 0x11223344u);
    ASSERT_EQ(OrvSerialNumber(h, 2, &w0, &w1), ORV_STS_OK);
    EXPECT_EQ(w0, kAdapterId);  // the factory serial number again
    // Operations other than 1 and 2 are refused with 66.
    EXPECT_EQ(OrvSerialNumber(h, 3, &w0, &w1), 66u);
    uint64_t before = uboemu::requestCount();
    ASSERT_EQ(OrvTakeABreakPoint(h, 5), ORV_STS_OK);
    // The break point goes out as exactly one request with code 126.
    EXPECT_EQ(countOf(codesSince(before), 126), 1u);
    EXPECT_EQ(OrvTakeABreakPoint(h, 3), ORV_STS_OK);
    EXPECT_EQ(OrvGetHostOsId(), 5u);
    ORV_HANDLE ro = openWith("").handle;
    // A read-only handle is refused (122) for the break point. Storing adapter words still works,
    // and the third word lands in settings[2].
    EXPECT_EQ(OrvTakeABreakPoint(ro, 0), 122u);
    uint32_t words[3] = {1, 2, 3};
    ASSERT_EQ(OrvStoreAdapterWords(ro, words), ORV_STS_OK);
    EXPECT_EQ(HandleToContext(ro)->settings[2], 3u);
}

}  // namespace
