// The containers of a Drovan adapter through the back end's entries: the
// container records and list, creation, the container operations and the
// global spares, against the emulated adapter.
#include <gtest/gtest.h>

#include "emu/ubo/emulator.h"
#include "tests/ubocli/api/drovan/drovan_fixture.h"
#include "ubocli/api/drovan/drovan_internal.h"
#include "ubocli/api/engine/container_info.h"
#include "ubocli/drovan/library/quon_adapter.h"
#include "ubocli/drovan/library/quon_hard_drive.h"
#include "ubocli/drovan/library/quon_logical_drive.h"

namespace {

using namespace ubo;
using ubotest::array;
using ubotest::drovanScenario;
using ubotest::sataChannel;

class DrovanContainers : public ubotest::DrovanApiTest {
  protected:
    ORV_STATUS info(uint32_t number, std::vector<uint8_t>& out, uint32_t next = 0,
                    uint32_t size = 4088) {
        out.assign(size, 0);
        ORV_CONTAINER_ID id{number, 0, 0};
        return Drovan_GetContainerInfo(h(), 0, next, number == UINT32_MAX ? nullptr : &id,
                                       out.data(), size);
    }
    // A free region of a drive: the whole drive after the 64 KiB head.
    static ORV_FREE_SPACE space(uint8_t bus, uint8_t target, uint64_t start = 65536,
                                uint64_t bytes = 20000ull * 512) {
        ORV_FREE_SPACE f{};
        f.device.kind = 2;
        f.device.bus = bus;
        f.device.target = target;
        f.start = start;
        f.size = bytes;
        return f;
    }
    uint32_t logicalDriveCount() {
        DrovanLock lock;
        return static_cast<uint32_t>(DrovanLogicalDrives(DrovanFindAdapter(*h())).size());
    }
};

TEST_F(DrovanContainers, AMirrorIsReportedWithItsMembersAndHealth) {
    openWith(drovanScenario("[" + sataChannel(4) + "]",
                            "[" + array("raid1", 4097, {0, 1}, R"(, "name": "data")") + "]"));
    std::vector<uint8_t> r;
    ASSERT_EQ(info(0, r), ORV_STS_OK);
    EXPECT_EQ(get32(r.data(), 0), 0u);
    EXPECT_EQ(get32(r.data(), 4), 4097u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 12), 4), "data");
    EXPECT_EQ(get32(r.data(), 28), 1u);  // mirror
    EXPECT_EQ(get32(r.data(), 36), 4u);  // normal
    EXPECT_EQ(get32(r.data(), 44), 0u);  // alive
    EXPECT_EQ(r[56], '?');
    EXPECT_EQ(get32(r.data(), 64), 1u);
    EXPECT_EQ(get32(r.data(), 76), UINT32_MAX);  // no task
    EXPECT_EQ(get32(r.data(), 260), 2u);
    for (int i = 0; i < 2; ++i) {
        const uint8_t* m = r.data() + 476 + 28 * i;
        EXPECT_EQ(get32(m, 0), 2u);  // SATA
        EXPECT_EQ(m[4], 0);
        EXPECT_EQ(m[5], i);
        EXPECT_EQ(get64(m, 12), 65536u);
        EXPECT_EQ(get64(m, 20), 50000u * 512);
    }
    // The second format carries the dead flag and the members further on.
    std::vector<uint8_t> r2(524 + 28 * 2);
    ORV_CONTAINER_ID id{0, 0, 0};
    ASSERT_EQ(Drovan_GetContainerInfo2(h(), 0, 0, &id, r2.data(), r2.size()), ORV_STS_OK);
    EXPECT_EQ(get32(r2.data(), 476), 0u);
    EXPECT_EQ(get32(r2.data(), 496 + 28 + 0), 2u);
    EXPECT_EQ(Drovan_GetContainerInfo2(h(), 0, 0, &id, r2.data(), 523), ORV_STS_BUFFER_TOO_SMALL);
}

TEST_F(DrovanContainers, AMirrorWithBothMembersFailedIsDead) {
    openWith(drovanScenario("[" + sataChannel(4) + "]",
                            R"([{"raid": "raid1", "unique_id": 5, "members": [)"
                            R"({"channel": 0, "id": 0, "blocks": 50000, "state": "failed"},)"
                            R"({"channel": 0, "id": 1, "blocks": 50000, "state": "failed"}]}])"));
    std::vector<uint8_t> r;
    ASSERT_EQ(info(0, r), ORV_STS_OK);
    EXPECT_EQ(get32(r.data(), 40), 3u);
    EXPECT_EQ(get32(r.data(), 44), 1u);
}

// The program reads the record through its own layout: a running task is
// where the container list looks for it, the delay is the task's priority,
// and the creation facts stay empty.
TEST_F(DrovanContainers, ARunningTaskIsReportedWhereTheRecordKeepsIt) {
    openWith(drovanScenario(
        "[" + sataChannel(4) + "]",
        "[" +
            array("raid1", 11, {0, 1},
                  R"(, "task": {"kind": "rebuild", "total": 1000, "done": 400, "priority": 16})") +
            ", " + array("raid1", 22, {2, 3}) + "]"));
    std::vector<uint8_t> buffer(sizeof(ORV_CONTAINER_INFO) + 28 * 4);
    auto* r = reinterpret_cast<ORV_CONTAINER_INFO*>(buffer.data());
    struct Row {
        uint32_t number, taskRunning, ioDelay;
    } rows[] = {{0, 1, 50}, {1, 0, UINT32_MAX}};
    for (const Row& row : rows) {
        ORV_CONTAINER_ID id{row.number, 0, 0};
        ASSERT_EQ(OrvGetContainerInfo(handle_, 0, &id, r, static_cast<uint32_t>(buffer.size())),
                  ORV_STS_OK);
        EXPECT_EQ(get32(r->creationSerial, 0), row.taskRunning) << row.number;
        EXPECT_EQ(r->ioDelay, row.ioDelay) << row.number;
        EXPECT_EQ(r->taskRunning, 0u) << row.number;
    }
}

// A task's priority set in one library is what the next one reads (the
// CLI prints it nowhere): the library is made again from the adapter.
TEST_F(DrovanContainers, ATaskPriorityIsReadBackByTheNextLibrary) {
    openWith(drovanScenario(
        "[" + sataChannel(4) + "]",
        "[" + array("raid1", 11, {0, 1}, R"(, "task": {"kind": "verify", "total": 1000})") + "]"));
    ORV_CONTAINER_ID id{0, 11, 0};
    std::vector<uint8_t> buffer(sizeof(ORV_CONTAINER_INFO) + 28 * 4);
    auto ioDelay = [&] {
        auto* r = reinterpret_cast<ORV_CONTAINER_INFO*>(buffer.data());
        EXPECT_EQ(OrvGetContainerInfo(handle_, 0, &id, r, static_cast<uint32_t>(buffer.size())),
                  ORV_STS_OK);
        return r->ioDelay;
    };
    EXPECT_EQ(ioDelay(), 0u);   // priority 2
    const uint32_t delay = 60;  // priority 1, read back as 50 per cent
    ASSERT_EQ(Drovan_Container(h(), &id, 4, &delay), ORV_STS_OK);
    closeNow(handle_);
    ubo::DrovanResetForTest();
    ubo::drovan::QuonAdapter::clearLogicalDriveIDs();
    handle_ = openDvn();
    EXPECT_EQ(ioDelay(), 50u);
}

TEST_F(DrovanContainers, BuffersListsAndTheWalkByNumber) {
    openWith(drovanScenario("[" + sataChannel(6) + "]", "[" + array("raid1", 11, {0, 1}) + ", " +
                                                            array("raid1", 22, {2, 3}) + ", " +
                                                            array("raid0", 33, {4, 5}) + "]"));
    std::vector<uint8_t> r(503);
    ORV_CONTAINER_ID id{0, 0, 0};
    EXPECT_EQ(Drovan_GetContainerInfo(h(), 0, 0, &id, r.data(), 503), ORV_STS_BUFFER_TOO_SMALL);
    ORV_CONTAINER_ID ids[3] = {};
    uint32_t count = 9, word = 9;
    EXPECT_EQ(Drovan_GetContainerList(h(), &word, 24, &count, ids), ORV_STS_BUFFER_TOO_SMALL);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(word, 0u);
    EXPECT_EQ(Drovan_GetContainerList(h(), nullptr, sizeof ids, &count, ids), ORV_STS_OK);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(ids[2].number, 2u);
    EXPECT_EQ(ids[2].uid, 33u);
    std::vector<uint8_t> out;
    ASSERT_EQ(info(UINT32_MAX, out, 1), ORV_STS_OK);  // the first by number
    EXPECT_EQ(get32(out.data(), 0), 0u);
    ASSERT_EQ(info(1, out, 1), ORV_STS_OK);
    EXPECT_EQ(get32(out.data(), 0), 2u);
    EXPECT_EQ(get32(out.data(), 28), 2u);     // stripe
    EXPECT_EQ(info(2, out, 1), 17u);          // after the highest
    EXPECT_EQ(info(7, out), 11u);             // no such number
    EXPECT_EQ(info(UINT32_MAX, out, 0), 7u);  // no id without the walk
}

TEST_F(DrovanContainers, CreationChecksTypeChunkAndVolumeRules) {
    openWith(drovanScenario("[" + sataChannel(4) + "]"));
    ORV_FREE_SPACE two[2] = {space(0, 0), space(0, 1)};
    ORV_CONTAINER_ID id{};
    struct Row {
        uint32_t type;
        const char* label;
        uint32_t count, chunk;
        ORV_STATUS status;
    } rows[] = {
        {2, "", 2, 12, 26},        // a stripe with a chunk size the adapter lacks
        {2, "", 2, 4096, 26},      //
        {1, "", 2, 65536, 22},     // a mirror built by scrubbing has no Drovan form
        {3, "", 2, 65536, 7},      // a volume of two drives
        {3, "vol", 1, 65536, 31},  // a volume with a label
    };
    for (const Row& r : rows)
        EXPECT_EQ(Drovan_CreatePrimaryContainer(h(), &id, r.type, r.label, r.count, two, r.chunk),
                  r.status)
            << r.type << "/" << r.chunk;
    EXPECT_EQ(logicalDriveCount(), 0u);
}

TEST_F(DrovanContainers, AStripeIsCreatedOnTheNamedDrivesAndTakesTheNextFreeNumber) {
    openWith(drovanScenario("[" + sataChannel(4) + "]", "[" + array("raid1", 11, {0, 1}) + "]"));
    listen(handle_);
    ORV_FREE_SPACE two[2] = {space(0, 2, 1048576), space(0, 3)};
    ORV_CONTAINER_ID id{};
    char label[17] = "stripe          ";
    ASSERT_EQ(Drovan_CreatePrimaryContainer(h(), &id, 2, label, 2, two, 65536), ORV_STS_OK);
    EXPECT_EQ(id.number, 1u);
    EXPECT_NE(id.uid, 0u);
    std::vector<uint8_t> r;
    ASSERT_EQ(info(1, r), ORV_STS_OK);
    EXPECT_EQ(get32(r.data(), 28), 2u);
    EXPECT_EQ(get32(r.data(), 96), 64u * 1024);
    // The offset of 1 MiB is block 1,920 past the adapter's 64 KiB head.
    {
        DrovanLock lock;
        auto* ld = DrovanFindContainer(*h(), 1);
        ASSERT_NE(ld, nullptr);
        auto chunks = DrovanChunks(ld);
        ASSERT_EQ(chunks.size(), 2u);
        EXPECT_EQ(chunks[0]->getStartSector(), 1920);
        EXPECT_EQ(chunks[1]->getStartSector(), 0);
    }
    // Every process hears of it through the event store.
    EXPECT_TRUE(awaitInOrder({1u << 17, 1u << 2, 1u << 2}));
}

TEST_F(DrovanContainers, DrivesAreMatchedByTargetEachElementOnce) {
    const std::string second =
        R"({"type": "sata", "ports": 2, "devices": [{"id": 0, "capacity": 100000}, {"id": 1, "capacity": 100000}]})";
    openWith(drovanScenario("[" + sataChannel(2) + ", " + second + "]"));
    ORV_FREE_SPACE two[2] = {space(1, 0), space(1, 1)};
    ORV_CONTAINER_ID id{};
    ASSERT_EQ(Drovan_CreatePrimaryContainer(h(), &id, 2, "", 2, two, 65536), ORV_STS_OK);
    DrovanLock lock;
    auto* ld = DrovanFindContainer(*h(), id.number);
    ASSERT_NE(ld, nullptr);
    auto chunks = DrovanChunks(ld);
    // The bus is not compared: the first drives with targets 0 and 1, one
    // chunk each, though the other channel has drives of the same ids.
    ASSERT_EQ(chunks.size(), 2u);
    const int firstChannel =
        DrovanHardDrives(DrovanFindAdapter(*h())).front()->getChannel()->getChannelID();
    for (auto* c : chunks) EXPECT_EQ(c->getChannelID(), firstChannel);
}

TEST_F(DrovanContainers, OperationsRefuseWhatDrovanCannotDo) {
    openWith(drovanScenario("[" + sataChannel(4) + "]", "[" + array("raid1", 11, {0, 1}) + "]"));
    ORV_CONTAINER_ID id{0, 11, 0};
    const uint32_t delay101 = 101, delay50 = 50;
    EXPECT_EQ(Drovan_Container(h(), &id, 0, nullptr), 92u);     // lock
    EXPECT_EQ(Drovan_Container(h(), &id, 29, nullptr), 92u);    // clear unconditionally
    EXPECT_EQ(Drovan_Container(h(), &id, 4, &delay101), 226u);  // io delay too long
    EXPECT_EQ(Drovan_Container(h(), &id, 4, &delay50), 100u);   // no task to slow
    EXPECT_EQ(Drovan_Container(h(), &id, 27, nullptr), 405u);   // no member to rebuild
    ORV_CONTAINER_ID none{5, 0, 0};
    EXPECT_EQ(Drovan_Container(h(), &none, 10, nullptr), 11u);
    EXPECT_EQ(Drovan_CreateMirrorFromVolume(), 31u);
}

// A rebuild is started on the failed member: a drive takes "rebuild" only
// when it has failed, so a mirror with no failed member has none to rebuild.
TEST_F(DrovanContainers, ARebuildStartsOnTheFailedMember) {
    auto mirror = [](uint32_t uid, int first, const char* firstState, const char* secondState) {
        return R"({"raid": "raid1", "unique_id": )" + std::to_string(uid) +
               R"(, "members": [{"channel": 0, "id": )" + std::to_string(first) +
               R"(, "blocks": 50000, "state": ")" + firstState + R"("}, {"channel": 0, "id": )" +
               std::to_string(first + 1) + R"(, "blocks": 50000, "state": ")" + secondState +
               R"("}]})";
    };
    openWith(drovanScenario("[" + sataChannel(4) + "]", "[" + mirror(11, 0, "ok", "ok") + ", " +
                                                            mirror(12, 2, "ok", "failed") + "]"));
    const std::string before = uboemu::scenarioText();
    ORV_CONTAINER_ID healthy{0, 11, 0}, degraded{1, 12, 0};
    EXPECT_EQ(Drovan_Container(h(), &healthy, 27, nullptr), 405u);
    EXPECT_EQ(uboemu::scenarioText(), before);
    EXPECT_EQ(Drovan_Container(h(), &degraded, 27, nullptr), 1u);
    EXPECT_NE(uboemu::scenarioText(), before);
}

TEST_F(DrovanContainers, AClearStartsAnInitialisationAndADeleteFreesTheNumber) {
    openWith(drovanScenario("[" + sataChannel(4) + "]", "[" + array("raid1", 11, {0, 1}) + ", " +
                                                            array("raid1", 22, {2, 3}) + "]"));
    listen(handle_);
    ORV_CONTAINER_ID first{0, 11, 0};
    ASSERT_EQ(Drovan_Container(h(), &first, 5, nullptr), ORV_STS_OK);
    ORV_TASK_RECORD tasks[4];
    uint32_t n = 0;
    ASSERT_EQ(Drovan_GetTaskList(h(), nullptr, nullptr, tasks, &n, sizeof tasks), ORV_STS_OK);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(tasks[0].taskId, 100u);
    EXPECT_EQ(tasks[0].function, 3u);                             // clear
    EXPECT_EQ(Drovan_Container(h(), &first, 10, nullptr), 145u);  // a task runs
    ORV_CONTAINER_ID second{1, 22, 0};
    ASSERT_EQ(Drovan_Container(h(), &second, 10, nullptr), ORV_STS_OK);
    EXPECT_EQ(logicalDriveCount(), 1u);
    EXPECT_EQ(h()->containerMap[1], 0u);
    EXPECT_EQ(h()->containerMap[0], 11u);
    // The deletion reaches every process: the container's end, then the change.
    EXPECT_TRUE(awaitInOrder({1u << 18, 1u << 5, 1u << 2}));
}

TEST_F(DrovanContainers, GlobalSparesAreSetListedAndRemoved) {
    openWith(drovanScenario("[" + sataChannel(4) + "]", "[" + array("raid1", 11, {0, 1}) + "]"));
    ORV_DEVICE_ID dev[4] = {};
    dev[0].kind = 2;
    dev[0].target = 3;
    uint32_t count = 1;
    // Dedicated spares are not served through this path.
    EXPECT_EQ(Drovan_FailoverSpace(h(), nullptr, 0, &count, dev), 31u);
    EXPECT_EQ(Drovan_FailoverSpace(h(), nullptr, 1, &count, dev), 31u);
    EXPECT_EQ(Drovan_FailoverSpace(h(), nullptr, 6, &count, dev), 31u);  // after the space check
    EXPECT_EQ(Drovan_FailoverSpace(h(), nullptr, 2, &count, dev), ORV_STS_OK);
    EXPECT_EQ(count, 0u);
    count = 4;
    EXPECT_EQ(Drovan_FailoverSpace(h(), nullptr, 5, &count, dev), 553u);
    count = 1;
    ASSERT_EQ(Drovan_FailoverSpace(h(), nullptr, 3, &count, dev), ORV_STS_OK);
    count = 1;
    dev[0].target = 0;  // a member
    EXPECT_EQ(Drovan_FailoverSpace(h(), nullptr, 3, &count, dev), 148u);
    dev[0].target = 9;
    EXPECT_EQ(Drovan_FailoverSpace(h(), nullptr, 3, &count, dev), 12u);
    ORV_DEVICE_ID listed[4] = {};
    count = 4;
    ASSERT_EQ(Drovan_FailoverSpace(h(), nullptr, 5, &count, listed), ORV_STS_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(listed[0].kind, 2u);  // the device kind of a SATA drive, as everywhere else
    EXPECT_EQ(listed[0].target, 3);
    uint8_t record[384];
    ASSERT_EQ(Drovan_GetStorageDeviceInfo(h(), 0, &listed[0], record), ORV_STS_OK);
    EXPECT_EQ(get32(record, 24), 1u);
    count = 1;
    ASSERT_EQ(Drovan_FailoverSpace(h(), nullptr, 4, &count, listed), ORV_STS_OK);
    count = 1;
    EXPECT_EQ(Drovan_FailoverSpace(h(), nullptr, 4, &count, listed), 553u);
}

}  // namespace
