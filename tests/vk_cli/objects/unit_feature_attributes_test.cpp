/*
 * Tests that a unit's feature settings each print one line through showAttribute, and that a
 * controller without those features refuses with an error instead of printing. Each test builds a
 * one-controller world from featureMachine and looks up /c0/u0. It changes settings through the
 * vk::api calls on the unit's handle, then reads them back through show, which captures both the
 * printed text and the error.
 */
#include <gtest/gtest.h>

#include "object_world.h"
#include "vk_cli/access/api/policies.h"
#include "vk_cli/access/api/unit_maintenance.h"
#include "vk_cli/objects/logical_disk.h"

using namespace objtest;

namespace {

// A RAID-1 unit on a controller of family 7 whose firmware release decides
// which unit features it has: 37 has them all, 30 none.
std::string featureMachine(int release) {
    return R"({ "controllers": [ { "host": 0, "family": 7, "srl": )" + std::to_string(release) +
           R"(, "ports": 2, "drives": [ { "port": 0 }, { "port": 1 } ],
      "units": [ { "unit": 0, "type": "raid1", "ports": [0, 1] } ] } ] })";
}

class UnitFeatures : public ObjectWorld {
  protected:
    // Loads a fresh world for the given release and keeps the registry in mgr, so the returned
    // unit pointer stays valid until the next call or the end of the test.
    LogicalDisk* unit(int release) {
        load(featureMachine(release));
        mgr = registry();
        return mgr->getController("c0")->getUnit("u0");
    }
    // Output of one word and the error it ended with ("" when none).
    std::string show(LogicalDisk* u, const char* word, std::string* error) {
        // Stdout is captured around the error capture, so a refusal leaves its message in *error
        // and anything printed before it in the result. *error is overwritten on every call.
        return stdoutOf([&] { *error = errorOf([&] { u->showAttribute(word); }); });
    }
    std::unique_ptr<ControllerMgr> mgr;
};

}  // namespace

TEST_F(UnitFeatures, ShowsTheSettingsAControllerHas) {
    LogicalDisk* u = unit(37);
    ASSERT_EQ(vk::api_enable_unit_read_cache_intelligent(u->getHandle()), 0);
    ASSERT_EQ(vk::api_set_unit_dpo_policy(u->getHandle(), 2), 0);
    // In the expected lines, tavrel value 3 reads back as "all" and DPO policy 2 as "honor".
    // Later, tavrel 0 reads back as "disable".
    ASSERT_EQ(vk::api_set_unit_tavrel(u->getHandle(), 3), 0);
    struct Case {
        const char* word;
        const char* line;
    } cases[] = {
        {"identify", "/c0/u0 Identify status = off\n"},
        {"rdcache", "/c0/u0 Read Cache = Intelligent\n"},
        {"writedpo", "/c0/u0 Write DPO policy setting = honor\n"},
        {"tavrel", "/c0/u0 Tavrel setting = all\n"},
        {"tvr", "/c0/u0 Tavrel setting = all\n"},
    };
    // The alias "tvr" must print exactly the same line as "tavrel".
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(show(u, c.word, &error), c.line) << c.word;
        EXPECT_EQ(error, "") << c.word;
    }
    // After the settings change, the same words must print the new values, so show reads the
    // current state each time.
    ASSERT_EQ(vk::api_set_unit_tavrel(u->getHandle(), 0), 0);
    ASSERT_EQ(vk::api_disable_unit_read_cache(u->getHandle()), 0);
    // The error is not checked for these two reads; only the printed lines are compared.
    std::string error;
    EXPECT_EQ(show(u, "tavrel", &error), "/c0/u0 Tavrel setting = disable\n");
    EXPECT_EQ(show(u, "rdcache", &error), "/c0/u0 Read Cache = off\n");
}

TEST_F(UnitFeatures, AControllerWithoutTheFeatureRefusesBeforePrinting) {
    LogicalDisk* u = unit(30);
    // Identify is left out, because only these three words are expected to be refused on release
    // 30.
    for (const char* word : {"rdcache", "writedpo", "tavrel"}) {
        std::string error;
        EXPECT_EQ(show(u, word, &error), "") << word;
        EXPECT_EQ(error, "Error: (CLI:149) Feature not supported.\n") << word;
    }
}
