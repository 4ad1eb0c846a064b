// The emulated adapter keeps every partition where it is while other
// containers of the same disks are split, unmirrored, destroyed or
// reconfigured: a description may leave members without a start (they
// follow each other on their disk), and no change may let them slide.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

#include "emu/ubo/config_model.h"
#include "tests/ubocli/api/engine/lifecycle_fixture.h"
#include "ubocli/api/engine/ct_create.h"
#include "ubocli/api/engine/ct_morph.h"
#include "ubocli/api/engine/ct_operations.h"

namespace {

using namespace ubo;
using PartitionPlacesTest = ubotest::LifecycleTest;

// Two mirrors and a volume sharing disk 1, none with a start of its own.
constexpr const char* kContainers = R"(, "containers": [
    {"number": 0, "type": "mirror", "members": [{"disk": 0, "size": 8000}, {"disk": 1, "size": 8000}]},
    {"number": 1, "type": "mirror", "members": [{"disk": 2, "size": 8000}, {"disk": 1, "size": 8000}]},
    {"number": 2, "type": "volume", "members": [{"disk": 1, "size": 4000}]}])";

// (container UID, disk) -> start of its partition there.
using Places = std::map<std::tuple<uint32_t, int>, uint32_t>;

uboemu::ConfigModel model() {
    const ubotest::Json doc = ubotest::Json::parse(uboemu::scenarioText())["ubo"]["adapters"][0];
    return uboemu::buildModel(doc, 0, "t");
}

Places places() {
    const uboemu::ConfigModel m = model();
    Places out;
    for (const uboemu::Container& k : m.containers)
        for (const uboemu::Member& x : k.members) out[{k.uid, x.slice}] = x.start;
    return out;
}

// Every partition of `before` that is still there has kept its start.
void expectKept(const Places& before, const char* step) {
    for (const auto& [where, start] : places()) {
        auto old = before.find(where);
        if (old != before.end()) {
            EXPECT_EQ(start, old->second) << step;
        }
    }
}

TEST_F(PartitionPlacesTest, ChangesMoveNoOtherPartition) {
    ORVAPI_CONTEXT& c = openRw(ubotest::disksOfOneSet(4) + kContainers);
    const Places first = places();
    CT_Split(c, 0, 5);  // its second half becomes a volume at the end of the list
    expectKept(first, "split");
    CT_Unmirror(c, 1);  // the partition ahead of the volume on disk 1 goes
    expectKept(first, "unmirror");
    const Places later = places();
    ORV_DEVICE_ID drives[2] = {};
    drives[0].target = 0;
    drives[1].target = 2;
    CT_GenMorph(c, 2, kCreateRaid5, 2, drives, 0, 0, true);
    expectKept(later, "reconfigure");
    CT_DestroyContainer(c, 5, 1, 0);
    expectKept(later, "destroy");
    // The volume's partition on disk 1 stayed behind both mirrors' halves.
    EXPECT_EQ(model().container(2)->members.at(0).start, 128u + 8000 + 8000);
}

}  // namespace
