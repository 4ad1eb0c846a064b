// The configuration model is derived once per description of an adapter:
// asked again for an unchanged description it is not derived again, and any
// change of the description (however small, back to an older one, or of the
// type of a field alone) gives the model of the description as it now is.
#include <gtest/gtest.h>

#include "emu/ubo/config_model.h"

namespace {

using uboemu::buildModel;
using uboemu::Json;
using uboemu::modelsDerived;

Json adapterAged(Json age) {
    Json a = Json::parse(R"({"disks": [{"bus": 0, "target": 0, "capacity": 100128},
                                       {"bus": 0, "target": 1, "capacity": 100128}],
                            "containers": [{"number": 1, "type": "mirror",
                                            "members": [{"disk": 0, "size": 1000},
                                                        {"disk": 1, "size": 1000}]}]})");
    a["config_age"] = std::move(age);
    return a;
}

TEST(ConfigModelCache, AnUnchangedDescriptionIsNotDerivedAgain) {
    const Json a = adapterAged(3);
    const uint64_t before = modelsDerived();
    const uboemu::ConfigModel first = buildModel(a, 40, "adapter");
    ASSERT_EQ(modelsDerived(), before + 1);
    const uboemu::ConfigModel again = buildModel(Json(a), 40, "adapter");
    EXPECT_EQ(modelsDerived(), before + 1);
    EXPECT_EQ(again.age, 3u);
    EXPECT_EQ(again.controllerTable, first.controllerTable);
    EXPECT_EQ(again.ppi, first.ppi);
}

TEST(ConfigModelCache, EveryChangeGivesTheModelOfTheDescriptionAsItIs) {
    Json a = adapterAged(3);
    ASSERT_EQ(buildModel(a, 41, "adapter").containers.size(), 1u);
    a["config_age"] = 4;  // a field changed in place
    EXPECT_EQ(buildModel(a, 41, "adapter").age, 4u);
    a["containers"].push_back(Json::parse(R"({"number": 2, "type": "volume",
                                              "members": [{"disk": 0, "start": 5000,
                                                           "size": 500}]})"));
    const uboemu::ConfigModel grown = buildModel(a, 41, "adapter");
    EXPECT_EQ(grown.containers.size(), 2u);
    EXPECT_EQ(grown.controllerTable.size(), 4u);  // entry 0 and one a member
    // Back to a description seen before, as a reset between runs does.
    const uboemu::ConfigModel back = buildModel(adapterAged(3), 41, "adapter");
    EXPECT_EQ(back.age, 3u);
    EXPECT_EQ(back.containers.size(), 1u);
}

TEST(ConfigModelCache, AChangeOfTypeAloneIsAChange) {
    // Json's own == holds 3 and 3.0 equal; the model refuses the second.
    ASSERT_EQ(buildModel(adapterAged(3), 42, "adapter").age, 3u);
    EXPECT_THROW(buildModel(adapterAged(3.0), 42, "adapter"), uboemu::ScenarioError);
    EXPECT_EQ(buildModel(adapterAged("3"), 42, "adapter").age, 3u);
}

TEST(ConfigModelCache, EachHostHasItsOwnModel) {
    const Json a = adapterAged(3);
    const uboemu::ConfigModel one = buildModel(a, 43, "adapter");
    const uint64_t before = modelsDerived();
    const uboemu::ConfigModel other = buildModel(a, 44, "adapter");
    EXPECT_EQ(modelsDerived(), before + 1);
    EXPECT_EQ(buildModel(a, 43, "adapter").hostId, one.hostId);
    EXPECT_EQ(buildModel(a, 44, "adapter").hostId, other.hostId);
}

}  // namespace
