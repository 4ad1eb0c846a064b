/*
 * Checks controller classes built straight from library handles on a loaded machine: the family
 * code ControllerErraltSX reads and the active-unit count of ControllerHalvane. It also checks the
 * static text tables for ControllerRindle severities and ControllerHalvane link limits.
 * controllerHandle makes the handle for host n and fails the test if the library returns nonzero.
 */
#include <gtest/gtest.h>

#include "object_world.h"
#include "vk_cli/access/api/handles.h"
#include "vk_cli/objects/controller_erralt_sx.h"
#include "vk_cli/objects/controller_halvane.h"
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
                             {"host": 2, "family": 4}, {"host": 3, "family": 8}]})");
    // Hosts 2 and 3 report families 4 and 8, and both come back as 4.
    const int expected[] = {6, 7, 4, 4};
    for (int n = 0; n < 4; ++n) {
        // Each controller is named cN and built for host N.
        ControllerErraltSX c("c" + std::to_string(n), n, controllerHandle(n));
        EXPECT_EQ(c.getFamily(), expected[n]) << "c" << n;
    }
}

// Plain disks, spares and units of unknown type are not active.
TEST_F(FamilyClasses, HalvaneCountsTheActiveUnits) {
    load(R"({"controllers": [{"host": 0, "family": 8, "drives": [
               {"port": 0}, {"port": 1}, {"port": 2}, {"port": 3}, {"port": 4}, {"port": 5}],
             "units": [{"unit": 0, "type": "raid0", "ports": [0, 1]},
                       {"unit": 1, "type": "raid5", "ports": [2, 3, 4]},
                       {"unit": 2, "type": "spare", "ports": [5]}]}]})");
    ControllerHalvane c("c0", 0, controllerHandle(0));
    // Of the three units, the raid0 and raid5 count; the spare on p5 does not.
    EXPECT_EQ(c.getActiveUnitCount(), 2);
}

TEST(FamilyTexts, SeverityAndLinkLimit) {
    const char* severities[] = {"UNKNOWN ", "ERROR   ", "WARNING ",
                                "INFO    ", "DEBUG   ", "UNKNOWN "};
    // Codes 0 and 5 print UNKNOWN, as 255 does, and every text is padded to eight characters.
    for (int s = 0; s < 6; ++s) EXPECT_EQ(ControllerRindle::getSeverityText(s), severities[s]);
    EXPECT_EQ(ControllerRindle::getSeverityText(255), "UNKNOWN ");
    const char* limits[] = {"Auto", "1.5 Gbps", "3.0 Gbps", "N/A"};
    for (int code = 0; code < 4; ++code)
        EXPECT_EQ(ControllerHalvane::linkLimitText(static_cast<uint8_t>(code)), limits[code]);
    // Code 3 and code 255 both print N/A.
    EXPECT_EQ(ControllerHalvane::linkLimitText(255), "N/A");
}
