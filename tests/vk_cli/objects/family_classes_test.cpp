#include <gtest/gtest.h>

#include "object_world.h"
#include "vk_cli/access/api/handles.h"
#include "vk_cli/objects/controller_erralt_sx.h"
#include "vk_cli/objects/controller_rindle.h"

using namespace objtest;

namespace {

class FamilyClasses : public ObjectWorld {
  protected:
    vk::ApiHandle controllerHandle(int n) {
        vk::ApiHandle h;
        EXPECT_EQ(vk::api_make_controller_handle(static_cast<uint8_t>(n), &h), 0);
        return h;
    }
};

}  // namespace

// The family code comes from the library: 6 and 7 are taken, anything else
// leaves the code every newer family starts with.
TEST_F(FamilyClasses, ErraltSXTakesItsFamilyFromTheLibrary) {
    load(R"({"controllers": [{"host": 0, "family": 6}, {"host": 1, "family": 7},
                             {"host": 2, "family": 4}]})");
    const int expected[] = {6, 7, 4};
    for (int n = 0; n < 3; ++n) {
        ControllerErraltSX c("c" + std::to_string(n), n, controllerHandle(n));
        EXPECT_EQ(c.getFamily(), expected[n]) << "c" << n;
    }
}

TEST(FamilyTexts, Severity) {
    const char* severities[] = {"UNKNOWN ", "ERROR   ", "WARNING ",
                                "INFO    ", "DEBUG   ", "UNKNOWN "};
    for (int s = 0; s < 6; ++s) EXPECT_EQ(ControllerRindle::getSeverityText(s), severities[s]);
    EXPECT_EQ(ControllerRindle::getSeverityText(255), "UNKNOWN ");
}
