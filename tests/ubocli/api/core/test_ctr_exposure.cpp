/*
 * Exercises the hooks that show an adapter's containers to the host's SCSI mid layer and that
 * track how the host uses them. Each test loads an emulated adapter and opens it read-write.
 * Exposing or hiding a container is observed by reading back the emulated /proc/scsi/scsi, where
 * each command written is appended after the header line. Driver traffic is counted from the
 * emulator's request log. The removal tests take a token from the prepare step and hand it to the
 * completion step; the caller owns the token and frees it. A last test drives the same hooks by
 * handle.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "tests/ubocli/api/core/open_fixture.h"
#include "ubocli/api/core/ctr_exposure.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/os/debug_log.h"
#include "ubocli/os/os_seam.h"

namespace {

using namespace ubo;

class ExposureTest : public ubotest::OpenTest {
  protected:
    ORVAPI_CONTEXT& openAdapter(const char* adapter) {
        load(std::string(R"({"ubo": {"adapters": [)") + adapter + "]}}");
        ORV_HANDLE h = 0;
        EXPECT_EQ(open(L"ubo0", ORV_ACC_READ_WRITE, &h), ORV_STS_OK);
        return *HandleToContext(h);
    }
    // What the emulated /proc/scsi/scsi reads now.
    static std::string procScsi() {
        int fd = sys::os().open("/proc/scsi/scsi", O_RDONLY);
        std::string text;
        char buf[512];
        ssize_t n;
        while (fd >= 0 && (n = sys::os().read(fd, buf, sizeof buf)) > 0) text.append(buf, n);
        if (fd >= 0) sys::os().close(fd);
        return text;
    }
    // Counts driver requests with code 0x173 made at or after index from. These tests use the
    // count to show that the usage query was never sent.
    static size_t queries(uint64_t from) {
        size_t count = 0;
        for (const auto& r : uboemu::requestsSince(from)) count += r.code == 0x173;
        return count;
    }
};

// Container 3 has a disk, 4 has none, 5 is open and deleted, 6 is deleted, and 24 lies above the
// exposable range. Container 7 is absent.
constexpr const char* kAdapter = R"({"host": 2, "containers": [
    {"number": 3, "disk": "sdb"},
    {"number": 4},
    {"number": 5, "disk": "sdc", "open": true, "deleted": true},
    {"number": 6, "disk": "sdd", "deleted": true},
    {"number": 24, "disk": "sde"}]})";

TEST_F(ExposureTest, ExposingAContainerTellsTheScsiMidLayer) {
    ORVAPI_CONTEXT& c = openAdapter(kAdapter);
    faos_ExposeCtrToOs(c, 3, 0);
    // The add command names host 2, channel 0, the container number as the target, and lun 0.
    EXPECT_EQ(procScsi(), "Attached devices:\nscsi add-single-device 2 0 3 0\n");
    faos_UnExposeCtrToOs(c, 3);
    EXPECT_EQ(procScsi(),
              "Attached devices:\nscsi add-single-device 2 0 3 0\n"
              "scsi remove-single-device 2 0 3 0\n");
    // Container numbers above 23 are never shown to the host.
    uint64_t from = uboemu::requestCount();
    faos_ExposeCtrToOs(c, 24, 1);
    faos_UnExposeCtrToOs(c, 24);
    // Preset to "x" so the test can see the name call clear it.
    char name[16] = "x";
    // Container 24 has a disk in the scenario, yet its name comes back empty.
    OrvGetContainerDeviceName(c.handle, nullptr, name, 24);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(queries(from), 0u);
    EXPECT_EQ(procScsi().find("single-device 2 0 24"), std::string::npos);

    OrvGetContainerDeviceName(c.handle, nullptr, name, 3);
    EXPECT_STREQ(name, "/dev/sdb");
    OrvGetContainerDeviceName(c.handle, nullptr, name, 4);  // valid, but no disk device
    EXPECT_STREQ(name, "");
}

TEST_F(ExposureTest, AnAdapterWhoseHostTheDriverDoesNotKnowIsHost99) {
    // When the driver cannot name the SCSI host, the commands use host 99 in place of the
    // adapter's host 2.
    ORVAPI_CONTEXT& c = openAdapter(
        R"({"host": 2, "info": {"scsi_host_unknown": true}, "containers": [{"number": 3}]})");
    faos_ExposeCtrToOs(c, 3, 0);
    EXPECT_EQ(procScsi(), "Attached devices:\nscsi add-single-device 99 0 3 0\n");
}

TEST_F(ExposureTest, TheHostsUseOfAContainerAsTheDriverReportsIt) {
    ORVAPI_CONTEXT& c = openAdapter(kAdapter);
    struct Case {
        uint32_t container, usage;
    } cases[] = {
        {3, ORV_CU_UX_VALID},   {4, ORV_CU_UX_UNMAPPED}, {5, ORV_CU_UX_OPEN},
        {6, ORV_CU_UX_DELETED}, {7, ORV_CU_UX_UNKNOWN},
    };
    for (const Case& k : cases) EXPECT_EQ(faos_CtrGetUsage(c, k.container), k.usage) << k.container;
    // Marks the request log so that the count below covers the query for 64 alone.
    uint64_t from = uboemu::requestCount();
    EXPECT_EQ(faos_CtrGetUsage(c, 64), ORV_CU_NONE);  // the container count: not asked
    EXPECT_EQ(queries(from), 0u);
}

// The usage query writes the driver's answer to the debug log.
TEST_F(ExposureTest, TheUsageQueryDumpsTheDriversRecord) {
    ORVAPI_CONTEXT& c = openAdapter(kAdapter);
    // Clears any debug-log settings left by earlier tests before enabling level 3 for all groups.
    // The options -L3 and -MALL each parse to 1.
    OrvUxDbgResetForTest();
    std::string level = "-L3", group = "-MALL";
    ASSERT_EQ(OrvUxDbgParseOption(level.data()), 1);
    ASSERT_EQ(OrvUxDbgParseOption(group.data()), 1);
    EXPECT_EQ(faos_CtrGetUsage(c, 5), ORV_CU_UX_OPEN);
    const std::string log = ubotest::readHostFile(inSandbox("/var/log/dbg.api"));
    // Reset again once the log is read, so later tests do not keep logging.
    OrvUxDbgResetForTest();
    const size_t at = log.find(" faos_CtrGetUsage: ctr=5, Instance=");
    ASSERT_NE(at, std::string::npos) << log;
    // Takes the text from after the leading space up to the newline.
    const std::string line = log.substr(at + 1, log.find('\n', at) - at - 1);
    EXPECT_TRUE(line.ends_with(", Locked=TRUE, Deleted=TRUE")) << line;
}

TEST_F(ExposureTest, AContainerTheHostHasOpenIsRemovedOnlyByForce) {
    ORVAPI_CONTEXT& c = openAdapter(kAdapter);
    // Locked and deleted both: it counts as open.
    ORV_STATUS thrown = 0;
    CtrRemovalToken* token = nullptr;
    try {
        // Without force (the fourth argument is 0), an open container makes the call throw and
        // token stays null.
        internalPrepareCtrForRemoval(c, 5, 1, 0, &token);
    } catch (ORV_STATUS st) {
        thrown = st;
    }
    EXPECT_EQ(thrown, ORV_STS_UX_DISK_OPEN);
    EXPECT_EQ(token, nullptr);
    // With force set, the same container yields a token, which the caller must delete.
    ASSERT_EQ(internalPrepareCtrForRemoval(c, 5, 1, 1, &token), ORV_STS_OK);
    ASSERT_NE(token, nullptr);
    delete token;
}

TEST_F(ExposureTest, ARemovalDeletesTheDiskAndTakesItFromTheHost) {
    ORVAPI_CONTEXT& c = openAdapter(kAdapter);
    // The factory form returns the token directly, and unique_ptr frees it.
    std::unique_ptr<CtrRemovalToken> token(faos_PrepareCtrForRemoval(c, 5, 1, 1));
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(token->container, 5u);
    EXPECT_EQ(token->force, 1u);
    std::unique_ptr<CtrRemovalToken> plain(faos_PrepareCtrForRemoval(c, 3, 1, 0));
    ASSERT_NE(plain, nullptr);
    // Completing the removal of container 3 marks it deleted and writes the remove command, even
    // though container 3 was never exposed.
    faos_CtrRemovalComplete(c, 3, 0, plain.get());
    EXPECT_EQ(faos_CtrGetUsage(c, 3), ORV_CU_UX_DELETED);
    EXPECT_EQ(procScsi(), "Attached devices:\nscsi remove-single-device 2 0 3 0\n");
    EXPECT_THROW(faos_CtrRemovalComplete(c, 9, 0, plain.get()), ORV_STATUS);  // no such disk
    // A change completion with 1 shows the container to the host again.
    faos_CtrChangeComplete(c, 3, 1);
    EXPECT_NE(procScsi().find("scsi add-single-device 2 0 3 0"), std::string::npos);
}

// The hooks by handle: an unknown handle is refused, a known one reaches the
// hook of its context.
TEST_F(ExposureTest, TheHooksByHandle) {
    ORVAPI_CONTEXT& c = openAdapter(kAdapter);
    // No context is registered for this handle.
    const ORV_HANDLE unknown = c.handle + 0x100;
    CtrRemovalToken* token = nullptr;
    uint32_t word = 7;
    const ORV_STATUS refused[] = {
        OrvPrepareCtrForRemoval(unknown, 3, 1, 0, &token),
        OrvCtrRemovalComplete(unknown, 3, 0, nullptr),
        OrvExposeCtrToOs(unknown, 3, 0),
        OrvUnExposeCtrToOs(unknown, 3),
        OrvPrepareCtrForChange(unknown, 3, &word),
        OrvCtrChangeComplete(unknown, 3, 0, 0),
        OrvCtrIsSystemBootDevice(unknown, 3, &word),
    };
    for (ORV_STATUS st : refused) EXPECT_EQ(st, ORV_STS_INVALID_HANDLE);
    // None of the refused calls wrote a command.
    EXPECT_EQ(procScsi(), "Attached devices:\n");

    EXPECT_EQ(OrvExposeCtrToOs(c.handle, 3, 0), ORV_STS_OK);
    EXPECT_EQ(OrvUnExposeCtrToOs(c.handle, 3), ORV_STS_OK);
    EXPECT_EQ(procScsi(),
              "Attached devices:\nscsi add-single-device 2 0 3 0\n"
              "scsi remove-single-device 2 0 3 0\n");
    ASSERT_EQ(OrvPrepareCtrForRemoval(c.handle, 3, 1, 0, &token), ORV_STS_OK);
    std::unique_ptr<CtrRemovalToken> owned(token);
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(OrvCtrRemovalComplete(c.handle, 3, 0, token), ORV_STS_OK);
    EXPECT_EQ(faos_CtrGetUsage(c, 3), ORV_CU_UX_DELETED);
    EXPECT_EQ(OrvPrepareCtrForChange(c.handle, 3, &word), ORV_STS_OK);
    EXPECT_EQ(OrvCtrChangeComplete(c.handle, 3, 1, word), ORV_STS_OK);
    const std::string text = procScsi();  // shown to the host again
    // 31 is the length of "scsi add-single-device 2 0 3 0\n", so this checks the last command
    // written.
    EXPECT_EQ(text.substr(text.size() - 31), "scsi add-single-device 2 0 3 0\n");
    EXPECT_EQ(OrvCtrIsSystemBootDevice(c.handle, 3, &word), ORV_STS_OK);
    EXPECT_EQ(word, 0u);

    // The partner's view of an adapter has nothing of its own to complete.
    c.partnerKind = kPartnerView;
    // Takes a snapshot of the file and the request count, to show that the completion below
    // changes neither.
    const std::string before = procScsi();
    const uint64_t from = uboemu::requestCount();
    EXPECT_EQ(OrvCtrRemovalComplete(c.handle, 4, 0, nullptr), ORV_STS_OK);
    EXPECT_EQ(uboemu::requestCount(), from);
    EXPECT_EQ(procScsi(), before);
    c.partnerKind = kPartnerOwnChannel;
}

}  // namespace
