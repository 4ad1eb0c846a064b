// The Drovan controller's background tasks as time passes: they move on at
// their step and end as the controller ends them.
#include <gtest/gtest.h>

#include <string>

#include "emu/ubo/drovan.h"

using drovanemu::Json;

namespace {

// A metadata image of a two-member array whose second member is failed.
std::string imageWithFailedSecond() {
    std::string hex(228 * 2, '0');
    hex.replace(62 * 2, 2, "02");         // two members
    hex.replace((92 + 20) * 2, 2, "01");  // member 1 failed
    return hex;
}

uint32_t memberState(const Json& holder, size_t index) {
    const std::string hex = holder["metadata"].get<std::string>();
    return static_cast<uint32_t>(std::stoul(hex.substr((92 + 20 * index) * 2, 2), nullptr, 16));
}

Json adapterWith(const Json& task) {
    Json a = Json::parse(R"({"driver": "moskev", "host": 3,
      "channels": [{"type": "sata", "devices": [{"id": 0, "capacity": 1000000},
                                                {"id": 1, "capacity": 1000000}]}],
      "arrays": [{"raid": "raid1", "unique_id": 77, "status": 2,
                  "members": [{"channel": 0, "id": 0, "blocks": 500000},
                              {"channel": 0, "id": 1, "blocks": 500000, "state": "rebuilding"}]}]})");
    a["arrays"][0]["task"] = task;
    a["arrays"][0]["metadata"] = imageWithFailedSecond();
    a["channels"][0]["devices"][1]["metadata"] = imageWithFailedSecond();
    return a;
}

TEST(DrovanTasks, ATaskWithoutAStepStandsStill) {
    Json a = adapterWith({{"kind", "rebuild"}, {"total", 1000}, {"done", 250}});
    bool changed = false;
    drovanemu::advanceTasks(a, 1000, changed);
    drovanemu::advanceTasks(a, 1000000, changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(a["arrays"][0]["task"]["done"], 250);
}

TEST(DrovanTasks, ARebuildMovesOnWithTimeAndLeavesTheMirrorWhole) {
    Json a = adapterWith({{"kind", "rebuild"}, {"total", 1000}, {"done", 0}, {"step", 100}});
    bool changed = false;
    drovanemu::advanceTasks(a, 5000, changed);  // the first look starts the clock
    EXPECT_TRUE(changed);
    drovanemu::advanceTasks(a, 7900, changed);
    EXPECT_EQ(a["arrays"][0]["task"]["done"], 200);
    drovanemu::advanceTasks(a, 3000, changed);  // a clock that went back starts again
    drovanemu::advanceTasks(a, 3500, changed);
    EXPECT_EQ(a["arrays"][0]["task"]["done"], 200);

    drovanemu::advanceTasks(a, 20000, changed);
    const Json& mirror = a["arrays"][0];
    EXPECT_FALSE(mirror.contains("task"));
    EXPECT_EQ(mirror["status"], 0);
    EXPECT_FALSE(mirror["members"][1].contains("state"));
    EXPECT_EQ(memberState(mirror, 1), 0u);
    EXPECT_EQ(memberState(a["channels"][0]["devices"][1], 1), 0u);
    ASSERT_EQ(a["events"].size(), 1u);
    EXPECT_EQ(a["events"][0]["code"], 17);  // recreate completed
    EXPECT_EQ(a["events"][0]["path"], Json::array({0x20}));
}

TEST(DrovanTasks, AVerifyEndsWithItsCompletionAndChangesNoMember) {
    Json a = adapterWith({{"kind", "verify"}, {"total", 100}, {"done", 0}, {"step", 100}});
    bool changed = false;
    drovanemu::advanceTasks(a, 0, changed);
    drovanemu::advanceTasks(a, 1000, changed);
    const Json& mirror = a["arrays"][0];
    EXPECT_FALSE(mirror.contains("task"));
    EXPECT_EQ(mirror["members"][1]["state"], "rebuilding");
    EXPECT_EQ(memberState(mirror, 1), 1u);
    ASSERT_EQ(a["events"].size(), 1u);
    EXPECT_EQ(a["events"][0]["code"], 20);  // verify completed
}

// A task given by the function code its page carries (the load takes one)
// ends as the task of that name, and the time it last moved on may be
// written as text, as every number of the description.
TEST(DrovanTasks, ATaskGivenByItsFunctionCodeEndsAsItsKind) {
    const struct {
        Json kind;
        int completion;
    } rows[] = {{2, 17}, {"0x2", 17}, {1, 20}, {3, 26}};
    for (const auto& row : rows) {
        Json a = adapterWith(
            {{"kind", row.kind}, {"total", 100}, {"done", 0}, {"step", 100}, {"last_ms", "0"}});
        bool changed = false;
        drovanemu::advanceTasks(a, 1000, changed);
        EXPECT_FALSE(a["arrays"][0].contains("task")) << row.kind;
        ASSERT_EQ(a["events"].size(), 1u) << row.kind;
        EXPECT_EQ(a["events"][0]["code"], row.completion) << row.kind;
        EXPECT_EQ(a["arrays"][0]["members"][1].contains("state"), row.completion != 17) << row.kind;
    }
}

}  // namespace
