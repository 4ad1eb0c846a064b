#include <gtest/gtest.h>

#include <sstream>

#include "object_world.h"
#include "vk_cli/access/api/handles.h"
#include "vk_cli/objects/logical_disk_migrator.h"

using namespace objtest;

namespace {

// Controller 0 of family 8: a RAID-5 u0 over p0-p2 and free drives p3, p4.
// Controller 1 reports a unit in migration whose old layout is a bare drive.
const char* kMigration = R"json({"controllers": [
  {"host": 0, "family": 8, "drives": [{"port": 0}, {"port": 1}, {"port": 2}, {"port": 3},
                                      {"port": 4}],
   "units": [{"unit": 0, "type": "raid5", "ports": [0, 1, 2], "stripe": 64}]},
  {"host": 1, "family": 8, "drives": [{"port": 0}, {"port": 1}, {"port": 2}],
   "units": [{"unit": 0, "type": "raid5", "ports": [0, 1, 2],
              "source": {"type": "disk", "ports": [0]}}]}]})json";

class UnitMigration : public ObjectWorld {
  protected:
    void SetUp() override { load(kMigration); }
};

}  // namespace

// The unit object stands aside for the migrator only while the request is
// prepared; a refusal at any point gives the controller its object back.
TEST_F(UnitMigration, TheUnitObjectComesBackAfterARefusal) {
    auto mgr = registry();
    Controller* c0 = mgr->getController("c0");
    LogicalDisk* before = c0->getUnit("u0");
    const char* refused[] = {"disk=0", "disk=3 stripe=48", "bogus"};
    for (const char* words : refused) {
        SCOPED_TRACE(words);
        std::istringstream options(words);
        EXPECT_NE(errorOf([&] { c0->migrateUnit("u0", "raid5", options); }), "");
        EXPECT_EQ(c0->getUnit("u0"), before);
    }
    // The controller refuses the same layout again, after the announcement.
    std::istringstream none("");
    std::string out = stdoutOf([&] { errorOf([&] { c0->migrateUnit("u0", "raid5", none); }); });
    EXPECT_EQ(out, "Sending migration message to /c0/u0 ... Failed.\n");
    EXPECT_EQ(c0->getUnit("u0"), before);
}

// A subunit that is a bare drive has no unit object: the migrating unit is
// refused as a whole instead of carrying an empty source.
TEST_F(UnitMigration, AFoundMigrationNeedsTwoUnitSubunits) {
    auto mgr = registry();
    Controller* c0 = mgr->getController("c0");
    vk::ApiHandle broken;
    ASSERT_EQ(vk::api_make_unit_handle(1, 0xFF, 0, 0xFF, 0xFF, &broken), 0);
    EXPECT_EQ(errorOf([&] { LogicalDiskMigrator unit(c0, "u0", 0, broken); }),
              VK_Exception(18).getMessage());
}
