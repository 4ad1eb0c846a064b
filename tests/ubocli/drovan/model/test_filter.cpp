/*
 * Tests FilterCollection, which lists a node and every node below it and then narrows the list by
 * class name or by a RaidFilter. The list starts breadth-first from the given node. apply()
 * filters and optionally sorts, and returns the collection so calls can chain. Filters stack on
 * each other until resetFilters() restores the full list. A debug bit traces each step to standard
 * error.
 */
#include <gtest/gtest.h>

#include "tests/ubocli/drovan/model/model_fixture.h"
#include "ubocli/drovan/model/filter_collection.h"

using namespace drovantest;

namespace {

// Copies each element by index so results can be compared as vectors.
std::vector<RaidObject*> all(FilterCollection* c) {
    std::vector<RaidObject*> out;
    for (int i = 0; i < c->size(); ++i) out.push_back(c->elementAt(i));
    return out;
}

TEST(FilterCollection, BreadthFirstFromTheRoot) {
    Tree t;
    FilterCollection c(t.adapter);
    const std::vector<RaidObject*> got = all(&c);
    // The 11 nodes are the adapter, two channels, two logical drives, four channel devices and
    // then two chunks.
    ASSERT_EQ(got.size(), 11u);
    const std::vector<RaidObject*> head = {t.adapter, t.scsi, t.sata,      t.ld0, t.ld1,
                                           t.d03,     t.d01,  t.enclosure, t.d10};
    EXPECT_EQ(std::vector<RaidObject*>(got.begin(), got.begin() + 9), head);
    Config lone(1);
    FilterCollection one(&lone);
    EXPECT_EQ(one.size(), 1);
    EXPECT_EQ(one.elementAt(0), &lone);
}

// Matching includes base classes, so HardDrive also finds QuonHardDrive nodes. With sorting on,
// HardDrive and PhysicalDevice come out by channel and then device id, while QuonHardDrive keeps
// tree order.
TEST(FilterCollection, ByNameWithAndWithoutSorting) {
    Tree t;
    struct Case {
        const char* name;
        bool sort;
        std::vector<RaidObject*> expected;
    } cases[] = {
        {"HardDrive", true, {t.d01, t.d03, t.d10}},
        {"QuonHardDrive", true, {t.d03, t.d01, t.d10}},
        {"HardDrive", false, {t.d03, t.d01, t.d10}},
        {"PhysicalDevice", true, {t.d01, t.d03, t.enclosure, t.d10}},
        {"LogicalDrive", false, {t.ld0, t.ld1}},
        {"Channel", true, {t.scsi, t.sata}},
        {"NoSuchClass", true, {}},
    };
    for (const Case& c : cases) {
        FilterCollection* f = (new FilterCollection(t.root))->apply(c.name, c.sort);
        EXPECT_EQ(all(f), c.expected) << c.name;
        delete f;
    }
    FilterCollection everything(t.root);
    everything.apply("RaidObject", false);
    // 12 is the root plus the 11 nodes under the adapter, because every node matches RaidObject.
    EXPECT_EQ(everything.size(), 12);
}

TEST(FilterCollection, FiltersAccumulateUntilReset) {
    Tree t;
    FilterCollection c(t.root);
    // The second filter runs on the result of the first, leaving only the enclosure.
    c.apply("PhysicalDevice", false)->apply("Enclosure", false);
    EXPECT_EQ(all(&c), std::vector<RaidObject*>{t.enclosure});
    // A negative index, or one equal to size(), returns null.
    EXPECT_EQ(c.elementAt(-1), nullptr);
    EXPECT_EQ(c.elementAt(c.size()), nullptr);
    c.resetFilters();
    EXPECT_EQ(c.size(), 12);
}

TEST(FilterCollection, FilterObjectAndCallersSort) {
    Tree t;
    struct OnChannelZero : RaidFilter {
        bool keep(RaidObject* n) override {
            auto* d = dynamic_cast<PhysicalDevice*>(n);
            return d && d->getChannel()->getChannelID() == 0;
        }
    };
    FilterCollection c(t.root);
    c.apply(new OnChannelZero);
    EXPECT_EQ(all(&c), (std::vector<RaidObject*>{t.d03, t.d01, t.enclosure}));
    // sort takes the caller's comparator, here device id descending: 6, 3, 1. A null comparator
    // keeps all three elements.
    c.sort([](RaidObject* a, RaidObject* b) {
        return static_cast<PhysicalDevice*>(a)->getDeviceID() >
               static_cast<PhysicalDevice*>(b)->getDeviceID();
    });
    EXPECT_EQ(all(&c), (std::vector<RaidObject*>{t.enclosure, t.d03, t.d01}));
    c.sort(nullptr);
    EXPECT_EQ(c.size(), 3);
}

TEST(FilterCollection, TracesUnderTheFilterBits) {
    Tree t;
    universalDebugFlag = 0x40;
    testing::internal::CaptureStderr();
    FilterCollection c(t.sata);
    c.apply("HardDrive", false);
    c.elementAt(0);
    universalDebugFlag = 0;
    // Building the collection and calling apply each trigger a repack, and every call traces its
    // own name.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "FilterCollection::resetFilters()\nFilterCollection::repackResultSet\n"
              "FilterCollection::apply(HardDrive)\nFilterCollection::repackResultSet\n"
              "FilterCollection::elementAt(0)\n");
}

}  // namespace
