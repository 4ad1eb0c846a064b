#include "tests/ubocli/drovan/library/library_fixture.h"
#include "tests/ubocli/os/fast_clock_seam.h"
#include "ubocli/drovan/transport/request_header.h"

namespace drovanlib {
namespace {

std::string twoChannelsNone() {
    return R"([{"type": "sata", "devices": []}])";
}

// Adapters, each {driver, host, extra fields}, with one empty channel.
std::string adapters(const std::vector<std::string>& list) {
    std::string s = R"({"drovan": {"adapters": [)";
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) s += ",";
        s += "{" + list[i] + R"(, "channels": )" + twoChannelsNone() + "}";
    }
    return s + "]}}";
}

TEST_F(LibraryTest, NoDrovanDriverGivesNoAdapter) {
    load(R"({"drovan": {"adapters": []}})");
    int32_t count = -1;
    EXPECT_EQ(lib_->getControllerCount(&count).GetReturnCode(), 0);
    EXPECT_EQ(count, 0);
    rebuild();
    EXPECT_EQ(lib_->getSystem()->getChildCount(), 0);
    EXPECT_TRUE(QuonNodes::all().empty());
}

TEST_F(LibraryTest, NodeRecordsFollowTheScanOrder) {
    // Two hosts of the first name, one of the lower-case spelling, one of
    // the third name.
    load(adapters({R"("driver": "MOSKEV", "host": 3, "major": 240)",
                   R"("driver": "MOSKEV", "host": 5, "major": 240)",
                   R"("driver": "TRUNVEL", "host": 7, "major": 241)",
                   R"("driver": "moskev", "host": 9, "major": 242)"}));
    EXPECT_EQ(LinuxQuonConfigBuilder::countAdapters(), 4);
    EXPECT_TRUE(QuonNodes::all().empty());  // counting leaves the table alone
    rebuild();
    const std::vector<QuonNodeRecord> r = QuonNodes::all();
    ASSERT_EQ(r.size(), 4u);
    struct Row {
        const char *driver, *node;
        int minor, host, id;
    } rows[] = {{"MOSKEV", "/dev/MOSKEV-0", 0, 3, 0},
                {"MOSKEV", "/dev/MOSKEV-1", 1, 5, 1},
                {"moskev", "/dev/moskev-0", 0, 9, 2},
                {"TRUNVEL", "/dev/TRUNVEL-0", 0, 7, 3}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(r[i].driverName, rows[i].driver);
        EXPECT_STREQ(r[i].nodePath, rows[i].node);
        EXPECT_EQ(r[i].minor, rows[i].minor);
        EXPECT_EQ(r[i].hostNumber, rows[i].host);
        EXPECT_EQ(r[i].adapterID, rows[i].id);
    }
    EXPECT_EQ(r[3].major, 241);
    // Every adapter answered through its node; ids are the controller ids.
    ASSERT_EQ(lib_->getSystem()->getChildCount(), 4);
    EXPECT_EQ(adapter(3)->getControllerID(), 3);
    EXPECT_EQ(adapter(0)->getHostNumber(), 3);
    EXPECT_EQ(adapter(1)->getHostNumber(), 5);
}

TEST_F(LibraryTest, HostFilesThatDoNotQualify) {
    // No marker; "Major:" inside a line; a negative major; then a good one,
    // which takes minor 0 and id 0.
    load(adapters({R"("driver": "moskev", "host": 3, "proc_text": "Other adapter\nMajor:240\n")",
                   R"("driver": "moskev", "host": 4, "proc_text": "Drovan\nThe Major:240\n")",
                   R"("driver": "moskev", "host": 5, "proc_text": "Drovan\nMajor:-1\n")",
                   R"("driver": "moskev", "host": 6, "major": 240)"}));
    EXPECT_EQ(LinuxQuonConfigBuilder::countAdapters(), 1);
    LinuxQuonConfigBuilder::scanAllDrivers(true);
    const std::vector<QuonNodeRecord> r = QuonNodes::all();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].hostNumber, 6);
    EXPECT_EQ(r[0].minor, 0);
    EXPECT_STREQ(r[0].nodePath, "/dev/moskev-0");
}

TEST(HostFileLines, MarkerAndMajor) {
    EXPECT_TRUE(LinuxQuonConfigBuilder::hasMarker("The Drovan host\n"));
    EXPECT_FALSE(LinuxQuonConfigBuilder::hasMarker("drovan\n"));
    EXPECT_EQ(LinuxQuonConfigBuilder::majorOf("Major:253\n"), 253);
    EXPECT_EQ(LinuxQuonConfigBuilder::majorOf(" Major:253\n"), -1);
    EXPECT_EQ(LinuxQuonConfigBuilder::majorOf("Major: 7"), 7);
    EXPECT_EQ(LinuxQuonConfigBuilder::majorOf("Major:x"), -1);
}

TEST_F(LibraryTest, AnAdapterThatDoesNotAnswerKeepsItsId) {
    load(
        adapters({R"("driver": "moskev", "host": 3, "faults": [{"type": "ioctl", "errno": "EIO"}])",
                  R"("driver": "moskev", "host": 4)"}));
    // It has no subtree; its number answers its failure, and the other is
    // whole.
    char* xml = new char[1]();
    EXPECT_EQ(lib_->getSystemConfig(&xml).GetReturnCode(), kRcIoctlFailed);
    delete[] xml;
    EXPECT_EQ(QuonNodes::all().size(), 2u);
    ASSERT_EQ(lib_->getSystem()->getChildCount(), 1);
    EXPECT_EQ(adapter(0)->getControllerID(), 1);
    EXPECT_FALSE(lib_->adapterWhole(0));
    EXPECT_TRUE(lib_->adapterWhole(1));
}

// An adapter that fails a request of its build, its very first one included,
// but answers when asked again is there: the tree lacks what that read would
// have added, the build answers the failure and the tree is not whole until
// a build without one. Only an adapter that answers nothing is left out.
TEST_F(LibraryTest, ARequestFailedOnceLeavesTheTreeIncomplete) {
    for (int skip : {0, 2}) {
        SCOPED_TRACE(skip);
        load(adapters({R"("driver": "moskev", "host": 3,
                        "faults": [{"type": "ioctl", "errno": "EIO", "skip": )" +
                       std::to_string(skip) + R"(, "count": 1}])"}));
        char* xml = new char[1]();
        EXPECT_EQ(lib_->getSystemConfig(&xml).GetReturnCode(), kRcIoctlFailed);
        EXPECT_FALSE(lib_->treeWhole());
        EXPECT_EQ(lib_->getSystemConfig(&xml).GetReturnCode(), kRcSuccess);
        EXPECT_TRUE(lib_->treeWhole());
        delete[] xml;
        EXPECT_EQ(lib_->getSystem()->getChildCount(), 1);
    }
}

// A request of the build that the adapter or a device answers with a
// failure status leaves the tree incomplete, as a failed ioctl does: the
// device, array or channel it was about would read as absent. So does an
// answer that nothing is there about what the adapter itself listed (its
// channel, its array, a member drive it found). Only a drive's own answer
// to its INQUIRY that it is not there, the not-ready answers of TEST UNIT
// READY, and the answers of the reads of a detail, are what the build asked.
TEST_F(LibraryTest, AFailureStatusLeavesTheTreeIncomplete) {
    const auto status = [](const std::string& where, int key, int asc) {
        return R"(, "faults": [{"type": "status", "status": 2, "key": )" + std::to_string(key) +
               R"(, "asc": )" + std::to_string(asc) + ", " + where + "}]";
    };
    struct Row {
        const char* what;
        std::string fault;
        bool whole;
    } rows[] = {
        // The adapter's own INQUIRY comes first.
        {"drive INQUIRY, hardware error", status(R"("opcode": 18, "skip": 1, "count": 1)", 4, 68),
         false},
        {"drive INQUIRY, no such unit", status(R"("opcode": 18, "skip": 1, "count": 1)", 5, 37),
         true},
        {"drive INQUIRY, no selection", status(R"("opcode": 18, "skip": 1, "count": 1)", 2, 5),
         true},
        {"the adapter's first request", status(R"("count": 1)", 4, 68), false},
        {"the channel's device list", status(R"("opcode": 90, "skip": 3, "count": 1)", 4, 68),
         false},
        {"the array's metadata", status(R"("opcode": 90, "skip": 4, "count": 1)", 3, 17), false},
        {"a member's own metadata", status(R"("opcode": 152, "count": 1)", 4, 68), false},
        {"the adapter's first request, not supported", status(R"("count": 1)", 5, 36), false},
        {"the channel's device list, no such unit",
         status(R"("opcode": 90, "skip": 3, "count": 1)", 5, 37), false},
        {"the array's metadata, not supported",
         status(R"("opcode": 90, "skip": 4, "count": 1)", 5, 36), false},
        {"the array's metadata, no selection",
         status(R"("opcode": 90, "skip": 4, "count": 1)", 2, 5), false},
        {"a member's own metadata, no such unit", status(R"("opcode": 152, "count": 1)", 5, 37),
         false},
        // Reads of a detail the tree has a value for without them: the
        // answer is that value (no partition table, no name).
        {"block 0 of a drive", status(R"("opcode": 40, "count": 1)", 3, 17), true},
        {"the array's name in the host", status(R"("opcode": 238, "count": 1)", 2, 4), true},
        {"TEST UNIT READY, every time", status(R"("opcode": 0)", 4, 68), true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        load(adapterScenario(sataDisks(3),
                             R"([{"raid": "raid1", "members": [{"channel": 0, "id": 0},
                                 {"channel": 0, "id": 1}]}])",
                             r.fault));
        char* xml = new char[1]();
        const ReturnStructure first = lib_->getSystemConfig(&xml);
        EXPECT_EQ(first.GetReturnCode(), r.whole ? kRcSuccess : kRcBadStatus);
        EXPECT_EQ(lib_->treeWhole(), r.whole);
        // Built again, once the fault is spent, the tree is whole, mirror
        // and all.
        EXPECT_EQ(lib_->getSystemConfig(&xml).GetReturnCode(), kRcSuccess);
        delete[] xml;
        EXPECT_TRUE(lib_->treeWhole());
        EXPECT_EQ(all<QuonBasicLogicalDrive>("QuonBasicLogicalDrive").size(), 1u);
    }
}

// An adapter whose configuration names the single drive of device id
// `pageId` by another id, and which answers the true-id lookup of every
// path that nothing is there (ILLEGAL REQUEST, code 0x25).
class TrueIdNotThere : public ubotest::FastClockSeam {
  public:
    explicit TrueIdNotThere(uint8_t pageId) : pageId_(pageId) {}
    int drovanRequest(int fd, void* buffer, uint32_t length) override {
        const int rc = FastClockSeam::drovanRequest(fd, buffer, length);
        auto* b = static_cast<uint8_t*>(buffer);
        const uint8_t* cdb = b + header::kCdb;
        if (rc != 0 || cdb[0] != 0x5A) return rc;
        uint8_t* data = b + header::kSize;
        if (cdb[2] == 0x0B) {
            b[header::kStatus] = header::kStatusCheckCondition;
            uint8_t* sense = b + header::kSense;
            sense[0] = 0x70;
            sense[2] = 5;
            sense[12] = 0x25;
        } else if (cdb[2] == 0) {
            for (int i = 0; i < data[0]; ++i) {
                uint8_t* e = data + 4 + kConfigEntrySize * i;
                if (e[0] == 1 && e[60] == JovDeviceConfigPage::kSingle && e[92] == pageId_)
                    e[92] = 9;
            }
        }
        return rc;
    }

  private:
    uint8_t pageId_;
};

// A single drive the configuration lists whose drive is not there keeps its
// volume in its place among the logical drives, without its drive, and the
// tree is whole: here the page names the drive by an id that is not its
// own and the true-id lookup answers that nothing is there.
TEST_F(LibraryTest, ASingleWhoseDriveIsNotThereKeepsItsVolume) {
    load(adapterScenario(
        sataDisks(3),
        R"([{"raid": "single", "members": [{"channel": 0, "id": 0, "blocks": 40960}]},
            {"raid": "raid1", "members": [{"channel": 0, "id": 1}, {"channel": 0, "id": 2}]}])"));
    TrueIdNotThere seam(0);
    rebuild();
    EXPECT_TRUE(lib_->treeWhole());
    auto lds = all<QuonBasicLogicalDrive>("QuonBasicLogicalDrive");
    ASSERT_EQ(lds.size(), 2u);
    // The emulator lists arrays before single drives.
    EXPECT_EQ(lds[0]->getRaidLevel(), 1);
    EXPECT_EQ(lds[0]->getChildCount(), 2);
    QuonBasicLogicalDrive* single = lds[1];
    EXPECT_EQ(single->getRaidLevel(), 15);
    EXPECT_TRUE(sameBytes(single->getPath(), DevicePath{0, 1, 0x10, 0}));
    EXPECT_EQ(single->getDataSpace(), 100000 >> 11);
    EXPECT_EQ(single->getChildCount(), 0);
    EXPECT_STREQ(single->getName(), "");
    EXPECT_NE(single->getLogicalDriveID(), lds[0]->getLogicalDriveID());
    // The drive itself, found by its own INQUIRY, is no member of it.
    ASSERT_NE(drive(0, 0), nullptr);
    EXPECT_EQ(drive(0, 0)->getConfigPath().count, 0);
}

TEST_F(LibraryTest, OperatingSystemNameOfALogicalDrive) {
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {{"sdb", "/dev/sdb"}, {"", ""}, {"abcdefghijklmnop", "/dev/abcdefghijklmnop"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(adapterScenario(
            R"([{"type": "sata", "devices": [{"id": 0, "capacity": 1000}, {"id": 1, "capacity": 1000}]}])",
            std::string(R"([{"raid": "raid0", "os_device": ")") + c.name +
                R"(", "members": [{"channel": 0, "id": 0}, {"channel": 0, "id": 1}]}])"));
        rebuild();
        auto lds = all<QuonBasicLogicalDrive>("QuonBasicLogicalDrive");
        ASSERT_EQ(lds.size(), 1u);
        EXPECT_STREQ(lds[0]->getDescriptor(), c.expected);
        EXPECT_EQ(LinuxQuonConfigBuilder::getOSDeviceName(adapter(), lds[0]), c.expected);
    }
}

}  // namespace
}  // namespace drovanlib
