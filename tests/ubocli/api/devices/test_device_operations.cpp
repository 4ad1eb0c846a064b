/*
 * Tests device-level operations against an emulated adapter: SCSI pass-through by handle, device
 * id to cookie conversion, storage device operations such as verify, switch and write cache, SMART
 * settings, defect list reads, and the identify list that blinks drives from background threads.
 * vmSince filters the emulator's recorded requests down to VM_Ioctl sub-command numbers, so a test
 * sees exactly what reached the adapter. IdentifyTest gives each context it opens a
 * CIdentifyDeviceList and deletes those lists in TearDown, before the base fixture's own teardown.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "emu/ubo/emulator.h"
#include "tests/ubocli/api/devices/device_fixture.h"
#include "tests/ubocli/api/events/event_helpers.h"
#include "ubocli/api/core/scsi_bus.h"
#include "ubocli/api/devices/identify_list.h"
#include "ubocli/api/devices/scsi_device.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/api/maintenance/controller_parameters.h"
#include "ubocli/os/raw_scsi.h"

namespace {

using namespace ubo;

class DeviceOperationTest : public ubotest::DeviceTest {
  protected:
    // Only bus and target are set. Every other field, including kind, stays zero.
    static ORV_DEVICE_ID dev(uint8_t bus, uint8_t target) {
        ORV_DEVICE_ID d{};
        d.bus = bus;
        d.target = target;
        return d;
    }
    // VM_Ioctl sub-commands (their numbers) that reached the adapter since
    // `from`.
    static std::vector<uint32_t> vmSince(uint64_t from) {
        std::vector<uint32_t> out;
        // A request counts when it is a FIB send whose low 16 bits at offset 4 are 500 and whose
        // word at 32 is 3. The sub-command number is read from offset 48.
        for (const uboemu::RecordedRequest& r : since(from))
            if (r.code == uboemu::kSendFib && (word(r.record, 4) & 0xFFFF) == 500 &&
                word(r.record, 32) == 3)
                out.push_back(word(r.record, 48));
        return out;
    }
    // Returns true once the list has no running identify thread, or false if that does not happen
    // within eventually's wait.
    static bool waitForThreads(CIdentifyDeviceList& list) {
        return ubotest::eventually([&] { return list.runningThreads() == 0; });
    }
};

// The disk answers TEST UNIT READY with no sense. The tape answers it with NOT READY sense.
TEST_F(DeviceOperationTest, PassThrough) {
    ORVAPI_CONTEXT& c = openAdapter(R"("disks": [{"bus": 0, "target": 1}],
        "scsi_devices": [{"bus": 1, "target": 3, "type": "tape", "not_ready": [2, 58]}])",
                                    ORV_ACC_READ_WRITE);
    const uint8_t tur[6] = {0, 0, 0, 0, 0, 0};
    uint8_t cdb20[20] = {};
    uint8_t sense[8];
    uint32_t moved = 0, senseLength = 99, srb = 0;
    ORV_DEVICE_ID disk = dev(0, 1), tape = dev(1, 3);
    // A 20-byte CDB is refused with BAD_PARAMETER.
    EXPECT_EQ(OrvSendScsiCommand(c.handle, &disk, 20, cdb20, &moved, nullptr, 0, kScsiNoData, 0,
                                 nullptr, nullptr, 0, &srb),
              ORV_STS_BAD_PARAMETER);
    // Bus 2 is past the two buses the fixture's general information reports, so this device id is
    // refused.
    ORV_DEVICE_ID beyond = dev(2, 0);
    EXPECT_EQ(OrvSendScsiCommand(c.handle, &beyond, 6, tur, &moved, nullptr, 0, kScsiNoData, 0,
                                 nullptr, nullptr, 0, &srb),
              ORV_STS_BAD_PARAMETER);
    // Sense asked, none given: length 0, and the valid bit never reaches the
    // caller.
    ASSERT_EQ(OrvSendScsiCommand(c.handle, &disk, 6, tur, &moved, nullptr, 0, kScsiNoData, 1,
                                 &senseLength, sense, sizeof sense, &srb),
              ORV_STS_OK);
    EXPECT_EQ(senseLength, 0u);
    EXPECT_EQ(srb, 1u);
    // 24 bytes of sense into an 8-byte buffer: clamped to the buffer.
    ASSERT_EQ(OrvSendScsiCommand(c.handle, &tape, 6, tur, &moved, nullptr, 0, kScsiNoData, 1,
                                 &senseLength, sense, sizeof sense, &srb),
              ORV_STS_OK);
    EXPECT_EQ(senseLength, 8u);
    EXPECT_EQ(srb, 4u);
    EXPECT_EQ(sense[2], 2);
    // Read-only opens may not pass commands.
    ORVAPI_CONTEXT& ro = openDevices();
    EXPECT_EQ(OrvSendScsiCommand(ro.handle, &disk, 6, tur, &moved, nullptr, 0, kScsiNoData, 0,
                                 nullptr, nullptr, 0, &srb),
              ORV_STS_NOT_OPEN_READ_WRITE);
}

// With long bus info turned off, the bus record the adapter returns has field 31 but not field 36.
TEST_F(DeviceOperationTest, DeviceIdentifiersAndOldBusRecords) {
    ORVAPI_CONTEXT& c = openDevices(R"("info": {"long_bus_info": false})");
    ORV_DEVICE_ID d = dev(0, 3);
    // Bus 0, target 3 gives cookie 3. A non-zero kind, or target 16, which is past the cookie's
    // four target bits, gives -1.
    EXPECT_EQ(DeviceIdToDevCookie(c, d), 3);
    d.kind = 1;
    EXPECT_EQ(DeviceIdToDevCookie(c, d), -1);
    d = dev(0, 16);
    EXPECT_EQ(DeviceIdToDevCookie(c, d), -1);
    uint8_t bus[kScsiBusInfoBytes];
    ASSERT_EQ(GetScsiBusInfo(&c, bus), ORV_STS_OK);
    EXPECT_TRUE(ScsiBusInfoHasField(bus, 31));
    EXPECT_FALSE(ScsiBusInfoHasField(bus, 36));
}

// The configured task puts a device-verify job on disk 1:1, and a verify there returns 270.
// kOpZeroUnlessInitialized on disk 0:1 returns 20 and sends no VM_Ioctl.
TEST_F(DeviceOperationTest, StorageDeviceOperations) {
    ORVAPI_CONTEXT& c = openDevices(
        R"("tasks": [{"id": 4, "job": "device_verify", "device": {"bus": 1, "target": 1}}])",
        ORV_ACC_READ_WRITE);
    ORV_DEVICE_ID initialized = dev(0, 1), busy = dev(1, 1);
    uint64_t before = uboemu::requestCount();
    EXPECT_EQ(OrvStorageDevice(c.handle, &initialized, kOpZeroUnlessInitialized, nullptr), 20);
    EXPECT_EQ(vmSince(before), std::vector<uint32_t>{});
    EXPECT_EQ(OrvStorageDevice(c.handle, &busy, kOpVerify, nullptr), 270);
    EXPECT_EQ(OrvStorageDevice(c.handle, &initialized, kOpVerifyRepair, nullptr), ORV_STS_OK);
    EXPECT_EQ(OrvStorageDevice(c.handle, &initialized, 12, nullptr), ORV_STS_BAD_OPERATION);
    // kOpSwitchOn is refused as NOT_SUPPORTED through OrvStorageDevice but accepted through
    // OrvStorageDevice2.
    EXPECT_EQ(OrvStorageDevice(c.handle, &initialized, kOpSwitchOn, nullptr),
              ORV_STS_NOT_SUPPORTED);
    uint32_t state = 9;
    EXPECT_EQ(OrvStorageDevice2(c.handle, &initialized, kOpSwitchOn, nullptr, nullptr), ORV_STS_OK);
    EXPECT_EQ(OrvStorageDevice2(c.handle, &initialized, kOpSwitchQuery, nullptr, &state),
              ORV_STS_OK);
    EXPECT_EQ(state, 1u);
    // A switch query needs an out pointer for the state; without one it is BAD_PARAMETER.
    EXPECT_EQ(OrvStorageDevice2(c.handle, &initialized, kOpSwitchQuery, nullptr, nullptr),
              ORV_STS_BAD_PARAMETER);
    ORV_DEVICE_ID nothing = dev(0, 9);
    EXPECT_EQ(OrvStorageDevice2(c.handle, &nothing, kOpSwitchOff, nullptr, nullptr),
              ORV_STS_DEVICE_NOT_FOUND);
    // The verify started a job on the disk; a second one is refused.
    EXPECT_EQ(OrvStorageDevice(c.handle, &initialized, kOpVerify, nullptr), 270);
    // Kill and enable of the empty disk; read-only opens change nothing.
    ORV_DEVICE_ID empty = dev(1, 0);
    EXPECT_EQ(OrvStorageDevice(c.handle, &empty, kOpKillOnly, nullptr), ORV_STS_OK);
    EXPECT_EQ(OrvStorageDevice(c.handle, &empty, kOpEnable, nullptr), ORV_STS_OK);
    ORVAPI_CONTEXT& ro = openDevices();
    EXPECT_EQ(OrvStorageDevice(ro.handle, &empty, kOpVerify, nullptr), ORV_STS_NOT_OPEN_READ_WRITE);
    ORV_STORAGE_DEVICE_PARAM cache{};
    cache.writeCachePolicy = 1;
    // The write-cache operation takes its policy from the parameter block. Without one it is
    // BAD_PARAMETER.
    EXPECT_EQ(OrvStorageDevice(c.handle, &empty, kOpWriteCache, &cache), ORV_STS_OK);
    EXPECT_EQ(OrvStorageDevice(c.handle, &empty, kOpWriteCache, nullptr), ORV_STS_BAD_PARAMETER);
}

// Disk 1's MRIE setting is fixed by the drive, so setting mrie 4 there returns 377. Disk 0 rejects
// mrie 1 with 337, then accepts mrie 4 and keeps every field written. Only disk 1 takes a report
// request.
TEST_F(DeviceOperationTest, SmartSettings) {
    ORVAPI_CONTEXT& c = openAdapter(R"("disks": [{"target": 0},
        {"target": 1, "smart_fixed": {"mrie": true}}])",
                                    ORV_ACC_READ_WRITE);
    ORV_DEVICE_ID free = dev(0, 0), fixed = dev(0, 1);
    ORV_SMART_INFO s{};
    ASSERT_EQ(OrvGetSmartDeviceInfo(c.handle, 0, &free, &s), ORV_STS_OK);
    s.mrie = 1;
    EXPECT_EQ(OrvSetSmartDeviceInfo(c.handle, 0, &free, &s), 337);
    s.mrie = 4;
    s.perf = 1;
    s.interval = 1234;
    s.reportCount = 3;
    EXPECT_EQ(OrvSetSmartDeviceInfo(c.handle, 0, &free, &s), ORV_STS_OK);
    ORV_SMART_INFO back{};
    ASSERT_EQ(OrvGetSmartDeviceInfo(c.handle, 0, &free, &back), ORV_STS_OK);
    EXPECT_EQ(back.mrie, 4u);
    EXPECT_EQ(back.perf, 1u);
    EXPECT_EQ(back.interval, 1234u);
    EXPECT_EQ(back.reportCount, 3u);
    // Reports are asked for only from disks that report on request.
    EXPECT_EQ(OrvRequestSmartReport(c.handle, &free), 468);
    EXPECT_EQ(OrvRequestSmartReport(c.handle, &fixed), ORV_STS_OK);
    EXPECT_EQ(OrvClearSmartErrors(c.handle, &fixed), ORV_STS_OK);
    ASSERT_EQ(OrvGetSmartDeviceInfo(c.handle, 0, &fixed, &s), ORV_STS_OK);
    s.mrie = 4;
    EXPECT_EQ(OrvSetSmartDeviceInfo(c.handle, 0, &fixed, &s), 377);
}

// A first call with no buffer only returns the count: 40 grown defects for list 1. Reading them
// all sends sub-command 65 once and 66 three times. For entry i the emulator gives cylinder 100 +
// 3i + 50000, head i mod 16 and sector 1000 + 7i, checked here at i = 39.
TEST_F(DeviceOperationTest, DefectListsComeInPiecesOfFifteen) {
    ORVAPI_CONTEXT& c =
        openAdapter(R"("disks": [{"target": 0, "defects": {"primary": 3, "grown": 40}}])");
    ORV_DEVICE_ID d = dev(0, 0);
    uint32_t n = 0;
    ASSERT_EQ(OrvGetDefectList(c.handle, &d, 1, &n, nullptr, 0), ORV_STS_OK);
    EXPECT_EQ(n, 40u);
    std::vector<ORV_DEFECT_ENTRY> e(40);
    uint64_t before = uboemu::requestCount();
    ASSERT_EQ(OrvGetDefectList(c.handle, &d, 1, &n, e.data(), 40), ORV_STS_OK);
    std::vector<uint32_t> sent = vmSince(before);
    EXPECT_EQ(sent, (std::vector<uint32_t>{65, 66, 66, 66}));
    EXPECT_EQ(e[39].cylinder, 100u + 39 * 3 + 50000);
    EXPECT_EQ(e[39].head, 39u % 16);
    EXPECT_EQ(e[39].sector, 1000u + 39 * 7);
    // A 20-entry buffer cannot hold 40 defects. List 2 is refused with BAD_OPERATION.
    EXPECT_EQ(OrvGetDefectList(c.handle, &d, 1, &n, e.data(), 20), ORV_STS_BUFFER_TOO_SMALL);
    EXPECT_EQ(OrvGetDefectList(c.handle, &d, 2, &n, e.data(), 20), ORV_STS_BAD_OPERATION);
}

class IdentifyTest : public DeviceOperationTest {
  protected:
    // Each list is deleted and its pointer cleared before the base teardown. The delete waits for
    // the list's threads, so none is left running.
    void TearDown() override {
        for (ORVAPI_CONTEXT* c : opened_) {
            delete c->identifyList;
            c->identifyList = nullptr;
        }
        DeviceOperationTest::TearDown();
    }
    ORVAPI_CONTEXT& openIdentify(const std::string& adapter = ubotest::kDeviceAdapter) {
        ORVAPI_CONTEXT& c = openAdapter(adapter);
        c.identifyList = new CIdentifyDeviceList();
        opened_.push_back(&c);
        return c;
    }

  private:
    std::vector<ORVAPI_CONTEXT*> opened_;
};

// With blinkCycles 0 the call returns OK and starts no thread. The 333 ms sleep count taken before
// the second call lets the check count only that run's pauses.
TEST_F(IdentifyTest, CyclesOfThreeReads) {
    ORVAPI_CONTEXT& c = openIdentify();
    CIdentifyDeviceList& list = *c.identifyList;
    ORV_DEVICE_ID d = dev(0, 2);
    ORV_STORAGE_DEVICE_PARAM p{};
    EXPECT_EQ(OrvStorageDevice(c.handle, &d, kOpBlink, &p),
              ORV_STS_OK);  // 0: nothing
    EXPECT_FALSE(list.IsIdentifying(d));
    EXPECT_EQ(list.runningThreads(), 0u);

    const uint64_t pauses = uboemu::sleepsOfLength(333);
    p.blinkCycles = 5;
    ASSERT_EQ(OrvStorageDevice(c.handle, &d, kOpBlink, &p), ORV_STS_OK);
    ASSERT_TRUE(waitForThreads(list));
    EXPECT_FALSE(list.IsIdentifying(d));
    // Six cycles of three reads, each after a pause of a third of a second.
    EXPECT_EQ(uboemu::sleepsOfLength(333) - pauses, 6u * 3);
    ORV_STORAGE_DEVICE_INFO r{};
    ASSERT_EQ(OrvGetStorageDeviceInfo(c.handle, 0, &d, &r), ORV_STS_OK);
    EXPECT_EQ(r.identifying, 0u);
}

// A forever identify keeps its thread running, and the device shows as identifying in its storage
// info. It stops only when Identify is called for the same device with 0. Thirty pauses of
// emulated sleep show the thread is still blinking well after it started.
TEST_F(IdentifyTest, WithoutEndUntilStopped) {
    ORVAPI_CONTEXT& c = openIdentify();
    CIdentifyDeviceList& list = *c.identifyList;
    ORV_DEVICE_ID d = dev(0, 3);
    ASSERT_EQ(list.Identify(c, d, kIdentifyForever), ORV_STS_OK);
    uint64_t slept = uboemu::sleptMilliseconds();
    ASSERT_TRUE(ubotest::eventually(
        [&] { return uboemu::sleptMilliseconds() - slept >= 30 * 333; }));  // thirty pauses
    EXPECT_TRUE(list.IsIdentifying(d));
    ASSERT_EQ(list.Identify(c, d, kIdentifyForever),
              ORV_STS_OK);  // no second thread
    EXPECT_EQ(list.runningThreads(), 1u);
    ORV_STORAGE_DEVICE_INFO r{};
    ASSERT_EQ(OrvGetStorageDeviceInfo(c.handle, 0, &d, &r), ORV_STS_OK);
    EXPECT_EQ(r.identifying, 1u);
    ASSERT_EQ(list.Identify(c, d, 0), ORV_STS_OK);
    ASSERT_TRUE(waitForThreads(list));
    EXPECT_FALSE(list.IsIdentifying(d));
}

// A drive of zero capacity ends its thread, and the device leaves the list with it. A device the
// adapter does not have makes Identify throw an ORV_STATUS and adds nothing to the list.
TEST_F(IdentifyTest, DrivesThatCannotBeReadAreNotLeftBlinking) {
    ORVAPI_CONTEXT& c = openIdentify(R"("disks": [{"target": 0, "zero_capacity": true}])");
    CIdentifyDeviceList& list = *c.identifyList;
    ORV_DEVICE_ID d = dev(0, 0);
    ASSERT_EQ(list.Identify(c, d, 5), ORV_STS_OK);
    ASSERT_TRUE(waitForThreads(list));
    EXPECT_FALSE(list.IsIdentifying(d));  // the node went with the thread
    ORV_DEVICE_ID unknown = dev(0, 9);
    EXPECT_THROW(list.Identify(c, unknown, 5), ORV_STATUS);
    EXPECT_FALSE(list.IsIdentifying(unknown));
}

// The configured reply fault makes the identify thread's first read fail, so even a forever
// identify ends and the device leaves the list.
TEST_F(IdentifyTest, AFailingReadEndsTheThreadCleanly) {
    ORVAPI_CONTEXT& c = openIdentify(
        R"("disks": [{"target": 0}], "faults": [{"type": "reply", "code": 90, "status": 1, "skip": 1}])");
    CIdentifyDeviceList& list = *c.identifyList;
    ORV_DEVICE_ID d = dev(0, 0);
    const uint64_t pauses = uboemu::sleepsOfLength(333);
    ASSERT_EQ(list.Identify(c, d, kIdentifyForever), ORV_STS_OK);
    ASSERT_TRUE(waitForThreads(list));
    EXPECT_FALSE(list.IsIdentifying(d));
    // Ended at its first read, after one pause; other threads' polls, which
    // a loaded machine makes, are not the blinking thread's pauses.
    EXPECT_EQ(uboemu::sleepsOfLength(333) - pauses, 1u);
}

// Deleting the list must return with both threads ended: the endless one and the one of 100
// cycles.
TEST_F(IdentifyTest, CloseStopsTheBlinking) {
    ORVAPI_CONTEXT& c = openIdentify();
    ORV_DEVICE_ID a = dev(0, 1), b = dev(0, 2);
    ASSERT_EQ(c.identifyList->Identify(c, a, kIdentifyForever), ORV_STS_OK);
    ASSERT_EQ(c.identifyList->Identify(c, b, 100), ORV_STS_OK);
    delete c.identifyList;  // waits for both threads
    c.identifyList = nullptr;
}

}  // namespace
