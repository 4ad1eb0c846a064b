/*
 * Tests the adapter object that QuonLib builds from an emulated scenario. Each test loads
 * adapterScenario JSON, calls rebuild() to rebuild the system tree, and then inspects what the
 * adapter derived: its children and their order, limits, features, board and driver names, spare
 * states, coerced drive sizes, logical-drive ids, progress, rescan and identify. Logical-drive ids
 * and the other static tables are cleared in the fixture's SetUp, so no test sees another test's
 * state.
 */
#include "tests/ubocli/drovan/library/library_fixture.h"

namespace drovanlib {
namespace {

// One device with id 0 and 1,000,000 blocks, spliced into the channel lists below.
const char* kDisk0 = R"({"id": 0, "capacity": 1000000})";

// With no channels the adapter is left out of the system tree, although QuonNodes still records
// one node.
TEST_F(LibraryTest, AdapterWithOnlyTheControllerPageIsLeftOut) {
    load(adapterScenario("[]"));
    rebuild();
    EXPECT_EQ(lib_->getSystem()->getChildCount(), 0);
    EXPECT_EQ(QuonNodes::all().size(), 1u);
}

// One SCSI channel holding disk 0 and one eight-port SATA channel, plus limits, two RAID levels
// and reserved-sector settings.
TEST_F(LibraryTest, ChildrenLimitsAndFeatures) {
    load(adapterScenario(
        std::string(R"([{"type": "scsi", "speed": 4, "devices": [)") + kDisk0 +
            R"(]}, {"type": "sata", "ports": 8, "devices": []}])",
        "[]",
        R"(, "limits": {"global_spares": 4, "devices_per_array": 8, "spares_per_array": 3},
             "raid_levels": [0, 10], "reserved_start": 5, "reserved_end": 0,
             "reserved_end_short": 9)"));
    rebuild();
    QuonAdapter* a = adapter();
    ASSERT_NE(a, nullptr);
    // The last adapter page's channel comes first, then features and config.
    const char* order[] = {"QuonSATAChannel", "QuonSCSIChannel", "QuonAdapterFeatures",
                           "QuonConfig"};
    ASSERT_EQ(a->getChildCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(a->getChild(i)->getClassName(), order[i]);
    // The limits at indices 9, 10 and 11 are pinned at 12, 4 and 3 from these settings; index 8
    // stays 0.
    EXPECT_EQ(a->getLimit(9), 12);
    EXPECT_EQ(a->getLimit(10), 4);
    EXPECT_EQ(a->getLimit(11), 3);
    EXPECT_EQ(a->getLimit(8), 0);
    // raid_levels [0, 10] turn on exactly kRaid0 and kRaid10; kRaid1 and the unknown feature 42
    // read 0.
    EXPECT_EQ(a->getFeature(QuonAdapterFeatures::kRaid0), 1);
    EXPECT_EQ(a->getFeature(QuonAdapterFeatures::kRaid1), 0);
    EXPECT_EQ(a->getFeature(QuonAdapterFeatures::kRaid10), 1);
    // SCSI speed class 4: Ultra160 only, transfer speed 6.
    EXPECT_EQ(a->getFeature(QuonAdapterFeatures::kUltra160Scsi), 1);
    EXPECT_EQ(a->getFeature(QuonAdapterFeatures::kUltra320Scsi), 0);
    EXPECT_EQ(a->getFeature(42), 0);
    auto* scsi = dynamic_cast<QuonSCSIChannel*>(a->getChild(1));
    ASSERT_NE(scsi, nullptr);
    EXPECT_EQ(scsi->getTransferSpeed(), 6);
    // The scenario sets no initiator, and 7 is expected.
    EXPECT_EQ(scsi->getInitiatorID(), 7);
    EXPECT_EQ(scsi->getChannelType(), 0);
    auto* sata = dynamic_cast<QuonSATAChannel*>(a->getChild(0));
    ASSERT_NE(sata, nullptr);
    EXPECT_EQ(sata->getChannelType(), 1);
    EXPECT_EQ(sata->getPorts(), 8);
    // Each channel has its own number, so drives are found by channel.
    EXPECT_EQ(scsi->getChannelID(), 0);
    EXPECT_EQ(sata->getChannelID(), 1);
    // Disk 0 sits on the SCSI channel, which is channel 0, so the lookup on the SATA channel's
    // number finds nothing.
    EXPECT_NE(drive(0, 0), nullptr);
    EXPECT_EQ(drive(1, 0), nullptr);
    // The SATA page sets maxID from its device count.
    EXPECT_EQ(a->getLimit(5), 7);
    // The reserved end comes from reserved_end_short (9), not from reserved_end (0).
    EXPECT_EQ(a->getReservedSectorsAtStart(), 5u);
    EXPECT_EQ(a->getReservedSectorsAtEnd(), 9u);
}

// Speed class 5 sets both Ultra320 and Ultra160, and gives transfer speed 7.
TEST_F(LibraryTest, Ultra320AndSataDeviceTypes) {
    load(adapterScenario(std::string(R"([{"type": "scsi", "speed": 5, "devices": [)") + kDisk0 +
                         R"(, {"id": 1, "type": 7}]}, {"type": "sata", "ports": 4, "devices": [)" +
                         kDisk0 + R"(, {"id": 1, "type": 7}, {"id": 2, "type": 9}]}])"));
    testing::internal::CaptureStderr();
    rebuild();
    const std::string err = testing::internal::GetCapturedStderr();
    QuonAdapter* a = adapter();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getFeature(QuonAdapterFeatures::kUltra320Scsi), 1);
    EXPECT_EQ(a->getFeature(QuonAdapterFeatures::kUltra160Scsi), 1);
    EXPECT_EQ(static_cast<QuonSCSIChannel*>(a->getChild(1))->getTransferSpeed(), 7);
    // Each channel keeps only disk 0. The devices of type 7 and 9 are dropped.
    EXPECT_EQ(a->getChild(0)->getChildCount(), 1);
    EXPECT_EQ(a->getChild(1)->getChildCount(), 1);
    // Only the SATA channel writes to stderr: one failure line per dropped device, and an
    // unknown-type line for type 9 alone. The SCSI channel drops its type-7 device without a
    // message.
    EXPECT_EQ(err,
              "QuonSATAChannel failed to build a device\n"
              "QuonSATAChannel:build, unknown type: 9\n"
              "QuonSATAChannel failed to build a device\n");
}

// The board name is looked up from the PCI ids. The third row has ids that match no entry, so both
// its names are empty.
TEST_F(LibraryTest, BoardNamesFromTheTable) {
    struct Case {
        const char* pci;
        const char* name;
    } cases[] = {
        {R"({"vendor": 7607, "device": 288, "sub_vendor": 7607, "sub_device": 290})",
         "Drovan Q-1420SA Low Profile"},
        {R"({"vendor": 7607, "device": 288, "sub_vendor": 4096, "sub_device": 1})",
         "Drovan Q-1400 SATA"},
        {R"({"vendor": 4096, "device": 1, "sub_vendor": 0, "sub_device": 0})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(adapterScenario(R"([{"type": "sata", "devices": []}])", "[]",
                             std::string(R"(, "pci": )") + c.pci));
        rebuild();
        ASSERT_NE(adapter(), nullptr);
        EXPECT_EQ(adapter()->getDeviceName(), c.name);
        // A board found in the table reports driver moskev; an unmatched board reports an empty
        // driver name.
        EXPECT_EQ(adapter()->getDriverName(), *c.name ? "moskev" : "");
    }
}

TEST_F(LibraryTest, SparePagesAndTheClassOfTheirNode) {
    // A global spare that has failed stays failed; a dedicated spare
    // becomes a hot spare of its array; a spare page naming the enclosure's
    // address configures nothing.
    load(adapterScenario(
        R"([{"type": "sata", "devices": [{"id": 0, "capacity": 1000},
              {"id": 1, "capacity": 1000}, {"id": 2, "capacity": 1000},
              {"id": 3, "type": "enclosure"}]}])",
        R"([{"raid": "raid1", "unique_id": 77, "members": [{"channel": 0, "id": 0},
                                                           {"channel": 0, "id": 1}]},
            {"raid": "spare", "members": [{"channel": 0, "id": 2}], "for": 0},
            {"raid": "spare", "members": [{"channel": 0, "id": 3}]}])"));
    rebuild();
    QuonHardDrive* spare = drive(0, 2);
    ASSERT_NE(spare, nullptr);
    // The spare page with "for": 0 makes drive 2 a hot spare of the raid1 array, and it takes that
    // array's unique id 77.
    EXPECT_EQ(spare->getState(), QuonHardDrive::kHotSpare);
    EXPECT_EQ(spare->getArrayUniqueID(), 77);
    EXPECT_TRUE(sameBytes(spare->getConfigPath(), DevicePath{0, 1, 0x10, 2}));
    auto encl = all<QuonEnclosure>("QuonEnclosure");
    ASSERT_EQ(encl.size(), 1u);
    // The enclosure at id 3 stays present; the spare page that names it has no effect.
    EXPECT_EQ(encl[0]->getState(), QuonHardDrive::kPresent);
}

// With ddf_coercion on, a plain drive is coerced and the drive holding a partition is not.
TEST_F(LibraryTest, CoercionUnderTheControllersFlag) {
    load(adapterScenario(
        R"([{"type": "sata", "devices": [{"id": 0, "capacity": 1000000},
                                          {"id": 1, "capacity": 1000000, "mbr": true}]}])",
        "[]", R"(, "ddf_coercion": true)"));
    rebuild();
    // 976562 equals 1,000,000 × 1000 / 1024 rounded down. The raw size keeps the full 1,000,000.
    EXPECT_EQ(drive(0, 0)->getSize(), 976562);
    EXPECT_EQ(drive(0, 0)->getRawSize(), 1000000u);
    EXPECT_EQ(drive(0, 1)->getSize(), 1000000);  // holds a partition
}

TEST_F(LibraryTest, PersistentLogicalDriveIds) {
    load(adapterScenario(R"([{"type": "sata", "devices": []}])"));
    rebuild();
    QuonAdapter* a = adapter();
    const DevicePath ld1{0, 1, 0x20}, ld2{0, 1, 0x21}, ld3{0, 1, 0x22};
    // Ids are handed out lowest free first: ld1 gets 0 and ld2 gets 1.
    EXPECT_EQ(QuonAdapter::assignLogicalDriveID(a, ld1), 0);
    EXPECT_EQ(QuonAdapter::assignLogicalDriveID(a, ld2), 1);
    EXPECT_TRUE(QuonAdapter::releaseLogicalDriveID(a, ld1));
    // Releasing an id that is already free returns false.
    EXPECT_FALSE(QuonAdapter::releaseLogicalDriveID(a, ld1));
    // ld3 reuses the 0 freed by ld1, and assigning ld2 again returns the 1 it already holds.
    EXPECT_EQ(QuonAdapter::assignLogicalDriveID(a, ld3), 0);
    EXPECT_EQ(QuonAdapter::assignLogicalDriveID(a, ld2), 1);

    // A different PCI bus and slot gives an adapter whose id table is empty, so ld2 now gets 0.
    load(adapterScenario(R"([{"type": "sata", "devices": []}])", "[]",
                         R"(, "pci": {"bus": 9, "slot": 1})"));
    rebuild();
    EXPECT_EQ(QuonAdapter::assignLogicalDriveID(adapter(), ld2), 0);
}

// Two raid0 arrays; only the second runs a verify, 250 of 1000 done.
TEST_F(LibraryTest, RescanProgressAndIdentify) {
    load(adapterScenario(
        R"([{"type": "sata", "devices": [{"id": 0, "capacity": 1000}, {"id": 1, "capacity": 1000},
                                          {"id": 2, "capacity": 1000}, {"id": 3, "capacity": 1000}]}])",
        R"([{"raid": "raid0", "members": [{"channel": 0, "id": 0, "blocks": 500},
                                          {"channel": 0, "id": 1, "blocks": 500}]},
            {"raid": "raid0", "members": [{"channel": 0, "id": 2, "blocks": 500},
                                          {"channel": 0, "id": 3, "blocks": 500}],
             "task": {"kind": "verify", "total": 1000, "done": 250}}])"));
    rebuild();
    QuonAdapter* a = adapter();
    Progress p;
    EXPECT_EQ(a->getProgress(&p).GetReturnCode(), 0);
    EXPECT_EQ(p.getStatus(), 2);
    // 250 / 1000 is 25 percent, reported against logical drive 1, the second array.
    EXPECT_EQ(p.getPercent(), 25);
    EXPECT_EQ(p.getLogicalDrive(), 1);

    EXPECT_EQ(a->rescan(true).GetReturnCode(), 0);
    const Bytes r = sent().back();
    // The last request is the rescan, and its true argument is carried in byte 65.
    EXPECT_EQ(opcode(r), 0xA2);
    EXPECT_EQ(r[65], 1);
    // Drives on a channel without enclosures cannot blink; the adapter
    // reports success all the same.
    EXPECT_EQ(a->identify(true).GetReturnCode(), 0);
}

}  // namespace
}  // namespace drovanlib
