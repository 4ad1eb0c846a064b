// Parameter reads kept for one command: asked once while a command runs,
// asked again after anything else went to a controller, and never kept
// outside a command.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/vk_cli/support/fake_firmware_units.h"
#include "vk_cli/access/api/unit_info.h"
#include "vk_cli/access/os/read_cache.h"

using namespace vk;
using vktest::disk;
using vktest::node;
using vktest::unitPath;

namespace {

struct ReadCache : ::testing::Test {
    vktest::UnitRig rig;
    void SetUp() override {
        rig.fw.setUnit(0, {node(2, 0), disk(0), disk(1)});
        rig.fw.setText(0x300, 17, "first", 21);
    }
    uint32_t type() {
        uint32_t t = 99;
        EXPECT_EQ(0, api_get_unit_type(unitPath({0}), &t));
        return t;
    }
    std::string name() {
        char n[21] = {};
        EXPECT_EQ(0, api_get_unit_name(unitPath({0}), n));
        return std::string(n, strnlen(n, sizeof n));
    }
};

}  // namespace

TEST_F(ReadCache, OutsideACommandEveryReadGoesToTheController) {
    type();
    int once = rig.fw.reads(3, 3);
    ASSERT_GT(once, 0);
    type();
    type();
    EXPECT_EQ(3 * once, rig.fw.reads(3, 3));
}

TEST_F(ReadCache, WithinACommandEachValueIsReadOnce) {
    {
        CommandReadScope command;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(0u, type());
        EXPECT_EQ(1, rig.fw.reads(3, 3));
        EXPECT_EQ(1, rig.fw.reads(0x300, 11));
    }
    // The next command reads afresh.
    CommandReadScope next;
    type();
    EXPECT_EQ(2, rig.fw.reads(3, 3));
}

TEST_F(ReadCache, AWriteDropsWhatWasKept) {
    CommandReadScope command;
    EXPECT_EQ("first", name());
    char renamed[21] = "second";
    ASSERT_EQ(0, api_set_unit_name(unitPath({0}), renamed));
    EXPECT_EQ("second", name());
    EXPECT_EQ(2, rig.fw.reads(0x300, 17));
}

TEST_F(ReadCache, AFailedReadIsNotKept) {
    CommandReadScope command;
    char n[21];
    rig.fw.params.erase({0x300, 17});
    EXPECT_NE(0, api_get_unit_name(unitPath({0}), n));
    EXPECT_NE(0, api_get_unit_name(unitPath({0}), n));
    EXPECT_EQ(2, rig.fw.reads(0x300, 17));
}

// An empty reply is kept like any other and found again without a copy
// from its (null) bytes.
TEST_F(ReadCache, AnEmptyReplyIsFoundWithNothingToCopy) {
    CommandReadScope command;
    read_cache_store(0, 0x300, 3, 0, nullptr);
    EXPECT_TRUE(read_cache_find(0, 0x300, 3, 0, nullptr));
    uint8_t kept = 0x5A;
    EXPECT_TRUE(read_cache_find(0, 0x300, 3, 0, &kept));
    EXPECT_EQ(0x5A, kept);
}
