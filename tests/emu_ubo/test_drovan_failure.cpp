// A Drovan drive that fails after a number of requests to its adapter.
#include <gtest/gtest.h>

#include "emu/ubo/drovan.h"

using drovanemu::Json;

namespace {

Json adapter() {
    return Json::parse(R"({"driver": "moskev", "host": 3,
      "channels": [{"type": "sata", "devices": [
        {"id": 0}, {"id": 1, "fail_after": 2}, {"id": 2, "fail_after": 0},
        {"id": 3, "fail_after": 0}, {"id": 4, "fail_after": "soon"}, {"id": 5}]}],
      "arrays": [{"raid": "raid1", "members": [{"channel": 0, "id": 0}, {"channel": 0, "id": 1}]},
                 {"raid": "raid0", "members": [{"channel": 0, "id": 2}, {"channel": 0, "id": 5}]},
                 {"raid": "spare", "members": [{"channel": 0, "id": 3}], "for": 0}]})");
}

TEST(DrovanFailure, DrivesFailWhenTheirRequestsAreSpent) {
    Json a = adapter();
    bool changed = false;
    drovanemu::wearDevices(a, changed);  // request 1: the drives due now fail
    EXPECT_TRUE(changed);
    const Json& devs = a["channels"][0]["devices"];
    EXPECT_EQ(a["arrays"][1]["status"], 1);  // the stripe goes offline
    EXPECT_EQ(a["arrays"][1]["members"][0]["state"], "failed");
    EXPECT_EQ(devs[3]["failed"], true);  // the spare's drive
    EXPECT_FALSE(a["arrays"][2]["members"][0].contains("state"));
    EXPECT_EQ(devs[4]["fail_after"], "soon");  // a count that is no count never fires
    EXPECT_FALSE(a["arrays"][0].contains("status"));
    ASSERT_EQ(a["events"].size(), 1u);
    EXPECT_EQ(a["events"][0]["path"], Json::array({0x21, 0}));
    EXPECT_EQ(a["events"][0]["qualifier"], 3);
    EXPECT_EQ(a["events"][0]["code"], 130);

    drovanemu::wearDevices(a, changed);  // request 2
    EXPECT_FALSE(a["arrays"][0].contains("status"));
    drovanemu::wearDevices(a, changed);  // before request 3 the mirror's drive fails
    EXPECT_EQ(a["arrays"][0]["status"], 2);
    EXPECT_EQ(a["arrays"][0]["members"][1]["state"], "failed");
    EXPECT_FALSE(a["channels"][0]["devices"][1].contains("fail_after"));
    ASSERT_EQ(a["events"].size(), 2u);
    EXPECT_EQ(a["events"][1]["path"], Json::array({0x20, 1}));

    changed = false;
    drovanemu::wearDevices(a, changed);
    EXPECT_FALSE(changed);
}

}  // namespace
