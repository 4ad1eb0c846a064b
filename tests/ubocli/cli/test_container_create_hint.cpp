// A controller that cannot build a mirror by scrubbing is told the other
// ways, naming only the switches this build offers under its flags.

#include <gtest/gtest.h>

#include <string>

#include "ubocli/cli/cmd_container_common.h"
#include "ubocli/cli/interpreter.h"

namespace ubo {
namespace {

TEST(MirrorInitHint, NamesOnlyTheSwitchesOffered) {
    struct Case {
        uint32_t flags;
        const char* hint;
    };
    const Case cases[] = {
        {kFlagOsThisFamily | kFlagOem3,
         "Use /clear=TRUE to create the mirror on this controller.\n"},
        {kFlagOsThisFamily | kFlagOemOther,
         "Use /clear=TRUE or /quick_init=TRUE to create the mirror on this controller.\n"},
        {kFlagOsThisFamily | kFlagOem4, ""},
        {kFlagOsThisFamily | kFlagOem4 | kFlagLab,
         "Use /clear=TRUE to create the mirror on this controller.\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(MirrorInitHint(c.flags), c.hint) << std::hex << c.flags;
}

}  // namespace
}  // namespace ubo
