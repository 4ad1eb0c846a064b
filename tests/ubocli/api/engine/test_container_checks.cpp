/*
 * Exercises the engine's checks on a device-fixture adapter: container-state rules chosen by a
 * mask, chunk sizes, free-space element lists, device tasks and lists, and clearing a disk of its
 * containers. The checks either return a status or throw one, and validate turns a throw into a
 * return so that tables can compare statuses. The disk-clearing test plugs in recordDelete through
 * SetContainerDeleteRoutine, which logs each delete in globals, and sets the routine back to null
 * at its end.
 */
#include <gtest/gtest.h>

#include "tests/ubocli/api/devices/device_fixture.h"
#include "ubocli/api/engine/container_checks.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/engine/operation_checks.h"

namespace {

using namespace ubo;
using ContainerCheckTest = ubotest::DeviceTest;

// One mask check: the container, the rule bits, the expected status and the value the call must
// write to exists.
struct CheckRow {
    const char* what;
    uint32_t container;
    uint64_t mask;
    ORV_STATUS status;
    uint32_t exists;
};

// When a mask holds several bits, the status of the first rule that fails answers. The task on
// container 2 drives the task rows.
TEST_F(ContainerCheckTest, FirstFailingRuleAnswers) {
    ORVAPI_CONTEXT& c =
        openDevices(R"("tasks": [{"id": 7, "job": "raid5_rebuild", "container": 2}])");
    const CheckRow rows[] = {
        {"one above the highest number", 65, pck::kNotConfigured, 41, 1},
        {"missing container, existence read first", 9, pck::kNotConfigured, 11, 0},
        {"existing container must not exist", 0, pck::kNotConfigured, 153, 1},
        {"beyond the host-visible numbers", 30, pck::kFileSystemNumber, 173, 0},
        {"snapshot is read-only even with its flag clear", 3, pck::kNotReadOnly, 143, 1},
        {"snapshot against not-multilevel", 3, pck::kNotMultilevel, 107, 1},
        {"snapshot wanted", 0, pck::kSnapshot, 185, 1},
        {"mirror is not a volume", 1, pck::kVolumeSet, 151, 1},
        {"volume is not a mirror", 0, pck::kMirrorSet, 103, 1},
        {"volume is not redundant", 0, pck::kRedundant, 180, 1},
        {"RAID-5 refused", 2, pck::kNotRaid5, 223, 1},
        {"task on the RAID-5", 2, pck::kNoTask, 145, 1},
        {"a rebuild is no clear task", 2, pck::kNoClearTask, 1, 1},
        {"plain container is not multilevel", 1, pck::kMustBeMultilevel, 141, 1},
        {"no dead partition", 0, pck::kHasDeadPartitions, 405, 1},
        {"must be read-only", 0, pck::kReadOnly, 144, 1},
        {"every rule of a sound mirror", 1,
         pck::kNotMultilevel | pck::kNotReadOnly | pck::kRedundant | pck::kMirrorSet |
             pck::kNotLocked | pck::kNotBrokenMirrorSlave | pck::kNotSharedChannel,
         1, 1},
    };
    for (const CheckRow& r : rows) {
        // Starting at 7 shows the call writes exists on every path. It writes 0 for containers 9
        // and 30 and 1 otherwise, including number 65.
        uint32_t exists = 7;
        EXPECT_EQ(PCK_CheckContainerState(c, r.container, r.mask, &exists), r.status) << r.what;
        EXPECT_EQ(exists, r.exists) << r.what;
    }
}

TEST_F(ContainerCheckTest, QuietValidationTellsWhetherTheContainerStillExists) {
    ORVAPI_CONTEXT& c = openDevices();
    // Across these three calls, true comes back only for 65, where a rule fails (41) and exists is
    // 1. A passing mirror and a missing container both give false.
    EXPECT_FALSE(PCK_ValidateContainerState(c, 1, pck::kMirrorSet, true));
    EXPECT_TRUE(PCK_ValidateContainerState(c, 65, 0, true));  // 41, still there
    EXPECT_FALSE(PCK_ValidateContainerState(c, 9, pck::kNotConfigured, true));
    try {
        // The throwing form gives the same 103 as the table row that checks container 0 against
        // kMirrorSet.
        CheckContainerState(c, 0, static_cast<uint32_t>(pck::kMirrorSet), 0);
        ADD_FAILURE() << "no status thrown";
    } catch (ORV_STATUS st) {
        EXPECT_EQ(st, 103);
    }
}

TEST_F(ContainerCheckTest, ChunkSizes) {
    ORVAPI_CONTEXT& c = openDevices();
    c.generalInformation.minChunkSize = 16384;
    uint32_t chunk = 64;
    PCK_CheckChunkSize(c, chunk);
    EXPECT_EQ(chunk, 65536u);  // kilobytes, converted in place
    chunk = 0;
    PCK_CheckChunkSize(c, chunk);  // the adapter's default
    EXPECT_EQ(chunk, 0u);
    // Each of these values throws; the value left in v is not checked.
    for (uint32_t bad : {24576u, 2097152u, 100u}) {
        uint32_t v = bad;
        EXPECT_THROW(PCK_CheckChunkSize(c, v), ORV_STATUS) << bad;
    }
    // 8 KB below the adapter's range: only some adapter types take it.
    for (uint32_t type : {7u, 8u, 9u, 12u, 13u, 14u}) {
        // 8,192 is half of minChunkSize (16,384). Types 8, 9, 13 and 14 accept it, while 7 and 12
        // throw.
        c.generalInformation.adapterType = type;
        uint32_t v = 8192;
        bool takes = type == 8 || type == 9 || type == 13 || type == 14;
        if (takes)
            EXPECT_NO_THROW(PCK_CheckChunkSize(c, v)) << type;
        else
            EXPECT_THROW(PCK_CheckChunkSize(c, v), ORV_STATUS) << type;
    }
    // Ten whole 64 KiB chunks pass, 512 bytes more throws, and a 24 KiB chunk throws even against
    // 1 GiB.
    EXPECT_NO_THROW(PCK_ValidateChunkSize(c, 65536, 65536ull * 10));
    EXPECT_THROW(PCK_ValidateChunkSize(c, 65536, 65536ull * 10 + 512), ORV_STATUS);
    EXPECT_THROW(PCK_ValidateChunkSize(c, 16384 + 8192, 1ull << 30), ORV_STATUS);
}

// Builds one free-space element on bus:target with start and size in bytes; every other field is
// zero.
ORV_FREE_SPACE space(uint8_t bus, uint8_t target, uint64_t start, uint64_t size) {
    ORV_FREE_SPACE e{};
    e.device.bus = bus;
    e.device.target = target;
    e.start = start;
    e.size = size;
    return e;
}

// Turns the status PCK_ValidateFreeSpace throws into a return value, ORV_STS_OK when nothing is
// thrown, so each case is a single comparison.
ORV_STATUS validate(ORVAPI_CONTEXT& c, std::vector<ORV_FREE_SPACE> list, bool noMinimum = false) {
    try {
        PCK_ValidateFreeSpace(c, list.data(), static_cast<uint32_t>(list.size()), noMinimum);
        return ORV_STS_OK;
    } catch (ORV_STATUS st) {
        return st;
    }
}

TEST_F(ContainerCheckTest, FreeSpaceElements) {
    ORVAPI_CONTEXT& c = openDevices();
    constexpr uint64_t kFree = 128 * 512;  // disk 1:1 is free from sector 128
    constexpr uint64_t kMB = 1 << 20;
    EXPECT_EQ(validate(c, {space(1, 1, kFree, 12 * kMB)}), ORV_STS_OK);
    // A start of 0x8000 bytes is sector 64, before the free region. Both it and a size 512 bytes
    // past 12 MiB give 147.
    EXPECT_EQ(validate(c, {space(1, 1, 0x8000, 12 * kMB)}), 147);
    EXPECT_EQ(validate(c, {space(1, 1, kFree, 12 * kMB + 512)}), 147);
    EXPECT_EQ(validate(c, {space(0, 1, kFree, 12 * kMB)}), 148);  // the mirror's partition
    EXPECT_EQ(validate(c, {space(1, 1, 60 * kMB, kMB)}), 149);    // beyond the disk
    // The second element starts 64 KiB into the first, which is 128 KiB long, so the two overlap
    // and give 150.
    EXPECT_EQ(validate(c, {space(1, 1, kFree, 0x20000), space(1, 1, kFree + 0x10000, 0x20000)}),
              150);
    EXPECT_EQ(validate(c, {space(2, 0, kFree, 12 * kMB)}), 36);
    // Bus 2 gives 36. Setting bus 1's kind to 2 gives 28 for an otherwise good element, and kind 1
    // is put back so the later cases run unchanged.
    c.busKinds[1] = 2;
    EXPECT_EQ(validate(c, {space(1, 1, kFree, 12 * kMB)}), 28);
    c.busKinds[1] = 1;
    // The minimum size counts the sum of the elements.
    EXPECT_EQ(validate(c, {space(1, 1, kFree, 6 * kMB)}), 146);
    // Two adjoining 6 MiB elements add up to 12 MiB and pass, while one alone gives 146 unless
    // noMinimum is set.
    EXPECT_EQ(validate(c, {space(1, 1, kFree, 6 * kMB), space(1, 1, kFree + 6 * kMB, 6 * kMB)}),
              ORV_STS_OK);
    EXPECT_EQ(validate(c, {space(1, 1, kFree, 6 * kMB)}, true), ORV_STS_OK);
    // Eleven partitions on one empty disk.
    std::vector<ORV_FREE_SPACE> eleven;
    for (uint64_t i = 0; i < 11; ++i) eleven.push_back(space(1, 1, kFree + i * kMB, kMB));
    // Eleven 1 MiB partitions give 581; dropping the last leaves ten, which pass.
    EXPECT_EQ(validate(c, eleven), 581);
    eleven.pop_back();
    EXPECT_EQ(validate(c, eleven), ORV_STS_OK);
}

TEST_F(ContainerCheckTest, DeviceTasksAndLists) {
    ORVAPI_CONTEXT& c = openDevices(
        R"("tasks": [{"id": 4, "job": "device_verify", "device": {"bus": 0, "target": 5}}])");
    constexpr uint16_t kBusy = 5, kIdle = 4;                 // cookies of 0:5:0 and 0:4:0
    // With 0 as the third argument even the busy device gives false. With 1, the idle device gives
    // false, and the busy one returns true when the last flag is set and throws when it is clear.
    EXPECT_FALSE(PCK_CheckDeviceTasks(c, kBusy, 0, false));  // not asked
    EXPECT_FALSE(PCK_CheckDeviceTasks(c, kIdle, 1, false));
    EXPECT_TRUE(PCK_CheckDeviceTasks(c, kBusy, 1, true));
    EXPECT_THROW(PCK_CheckDeviceTasks(c, kBusy, 1, false), ORV_STATUS);

    ORV_DEVICE_ID d[2] = {};
    d[1].bus = 1;
    // The list of 0:0 and 1:0 passes with a context and first argument 1. A null context or first
    // argument 2 throws.
    EXPECT_NO_THROW(PCK_ValidateDeviceList(&c, 1, d, 2));
    EXPECT_THROW(PCK_ValidateDeviceList(nullptr, 1, d, 2), ORV_STATUS);
    EXPECT_THROW(PCK_ValidateDeviceList(&c, 2, d, 2), ORV_STATUS);
}

// What recordDelete answers, set by each step of the disk-clearing test.
ORV_STATUS g_deleteAnswer = ORV_STS_OK;
// Every delete recordDelete saw, as number × 100 + operation.
std::vector<uint32_t> g_deleted;

// Only logs and answers, so the container it is asked to delete is still there afterwards.
ORV_STATUS recordDelete(ORV_HANDLE, const ORV_CONTAINER_ID& id, uint32_t operation) {
    g_deleted.push_back(id.number * 100 + operation);
    return g_deleteAnswer;
}

TEST_F(ContainerCheckTest, DisksAreClearedOfTheirContainers) {
    ORVAPI_CONTEXT& c = openDevices();
    constexpr uint16_t kMirrorDisk = 1, kEmptyDisk = (1 << 7) | 1;
    SetContainerDeleteRoutine(recordDelete);
    // g_deleted is global, so it is cleared before the log is compared.
    g_deleted.clear();
    EXPECT_NO_THROW(DeleteContainersOnDevice(c, kEmptyDisk, false, false));
    try {
        // With both flags clear, the mirror disk's container is refused with 137 and nothing is
        // deleted, as the log later shows.
        DeleteContainersOnDevice(c, kMirrorDisk, false, false);
        ADD_FAILURE() << "no status thrown";
    } catch (ORV_STATUS st) {
        EXPECT_EQ(st, 137);
    }
    g_deleteAnswer = 122;
    try {
        // With both flags set the delete is tried, and its own 122 is thrown.
        DeleteContainersOnDevice(c, kMirrorDisk, true, true);
        ADD_FAILURE() << "no status thrown";
    } catch (ORV_STATUS st) {
        EXPECT_EQ(st, 122);  // the delete's own failure
    }
    // 113 is container 1 with operation 13: one delete in all, none from the earlier calls.
    EXPECT_EQ(g_deleted, std::vector<uint32_t>{113});
    // A delete that reports success but leaves the container ends the loop.
    g_deleteAnswer = ORV_STS_OK;
    // recordDelete removes nothing, so container 1 is still present after a successful answer and
    // the call throws.
    EXPECT_THROW(DeleteContainersOnDevice(c, kMirrorDisk, true, false), ORV_STATUS);
    // Clears the routine so that recordDelete does not outlive this test.
    SetContainerDeleteRoutine(nullptr);
}

}  // namespace
