#include <gtest/gtest.h>

#include <string>

#include "tests/ubocli/api/engine/lifecycle_fixture.h"
#include "ubocli/api/engine/ct_operations.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/file_system.h"
#include "ubocli/os/raw_scsi.h"

namespace {

using namespace ubo;
using FileSystemTest = ubotest::LifecycleTest;

// A volume (1) and a stripe of two mirrors (4 of 5 and 6).
const std::string kFileSystemAdapter = R"("disks": [
    {"bus": 0, "target": 0, "capacity": 100128}, {"bus": 0, "target": 1, "capacity": 100128},
    {"bus": 0, "target": 2, "capacity": 100128}, {"bus": 0, "target": 3, "capacity": 100128}],
  "containers": [
    {"number": 1, "type": "volume", "members": [{"disk": 0, "size": 4000}]},
    {"number": 4, "type": "raid10"},
    {"number": 5, "type": "mirror", "parent": 4,
     "members": [{"disk": 1, "size": 500}, {"disk": 2, "size": 500}]},
    {"number": 6, "type": "mirror", "parent": 4,
     "members": [{"disk": 3, "size": 500}, {"disk": 0, "size": 500}]}])";

// How many ZERO_CONTAINER_SPACE commands for `container` went out since `from`.
int zeroCommands(uint64_t from, uint32_t container) {
    int n = 0;
    for (const uboemu::RecordedRequest& r : uboemu::requestsSince(from))
        n += r.code == uboemu::kSendFib && ubotest::AdapterTest::word(r.record, 32) == 2 &&
             ubotest::AdapterTest::word(r.record, 36) == CT_ZERO_CONTAINER_SPACE &&
             ubotest::AdapterTest::word(r.record, 40) == container;
    return n;
}

// Removing a file system clears the start of the container and shows it to
// the host again; a member of a multilevel container or a missing container
// is refused before anything is cleared, and a read-only open is refused.
TEST_F(FileSystemTest, RemovingAFileSystemClearsTheContainer) {
    ORVAPI_CONTEXT& c = openRw(kFileSystemAdapter);
    struct Case {
        uint32_t container;
        ORV_STATUS expected;
        int zeroed;
    } cases[] = {
        {1, ORV_STS_OK, 1},
        {5, 142, 0},  // a mirror inside the stripe
        {9, ORV_STS_CONTAINER_NOT_FOUND, 0},
    };
    for (const Case& k : cases) {
        const uint64_t from = uboemu::requestCount();
        ORV_CONTAINER_ID id{k.container, 0, 0};
        EXPECT_EQ(OrvRemoveFileSystem(c.handle, &id), k.expected) << k.container;
        EXPECT_EQ(zeroCommands(from, k.container), k.zeroed) << k.container;
    }
    EXPECT_EQ(CT_ContainerExists(c, 1), 1u);  // the container itself stays
    // The host's disk went while the container was cleared and came back.
    EXPECT_EQ(adapterDoc()["containers"][0].value("host_deleted", false), false);
    EXPECT_NE(
        ubotest::procScsi().find("remove-single-device 0 0 1 0\nscsi add-single-device 0 0 1 0"),
        std::string::npos);
    EXPECT_EQ(OrvRemoveFileSystem(c.handle, nullptr), ORV_STS_BAD_PARAMETER);

    ORVAPI_CONTEXT& ro = openWith(kFileSystemAdapter, ORV_ACC_READ_ONLY);
    ORV_CONTAINER_ID volume{1, 0, 0};
    EXPECT_EQ(OrvRemoveFileSystem(ro.handle, &volume), 122);
}

// This host has no file-system commands or information of its own.
TEST_F(FileSystemTest, CommandsAndInformationAreNotOnThisHost) {
    ORVAPI_CONTEXT& c = openRw(kFileSystemAdapter);
    ORV_CONTAINER_ID volume{1, 0, 0}, member{5, 0, 0};
    EXPECT_EQ(OrvFileSystemCommand(c.handle, &volume, 0), ORV_STS_NOT_ON_THIS_OS);
    EXPECT_EQ(OrvFileSystemCommand(c.handle, &member, 0), 142);
    c.generalInformation.maintenanceMode = 1;
    EXPECT_EQ(OrvFileSystemCommand(c.handle, &volume, 0), ORV_STS_IN_MAINTENANCE_MODE);
    uint8_t a[64], b[64];
    EXPECT_EQ(OrvGetFileSystemInfo(c.handle, &volume, a, b), ORV_STS_NOT_ON_THIS_OS);
}

}  // namespace
