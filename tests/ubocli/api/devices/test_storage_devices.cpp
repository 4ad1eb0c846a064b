/*
 * Tests the storage-device queries against emulated adapters built from JSON scenarios: a walk
 * that passes each returned device id back with flag 1 to get the next device, single lookups with
 * flag 0, SMART mode-page records and the list of missing devices. Each test opens its own context
 * through the DeviceTest fixture, either with the fixture's default devices or with a scenario
 * text, and checks the returned records field by field. The helpers build device ids, run the walk
 * to its end and trim fixed-width text fields.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/ubocli/api/devices/device_fixture.h"
#include "ubocli/api/core/vm_ioctl.h"
#include "ubocli/api/devices/scsi_device.h"
#include "ubocli/api/devices/storage_device.h"
#include "ubocli/api/engine/ct_partitions.h"
#include "ubocli/os/raw_scsi.h"

namespace {

using namespace ubo;
using StorageDeviceTest = ubotest::DeviceTest;

// Every field but bus, target and lun stays zero, so kind and hostAdapterId are 0 in the key.
ORV_DEVICE_ID dev(uint8_t bus, uint8_t target, uint8_t lun = 0) {
    ORV_DEVICE_ID d{};
    d.bus = bus;
    d.target = target;
    d.lun = lun;
    return d;
}

// The first call has no key and gets the first device; each later call passes the last record's
// device id. The loop stops at the first status other than OK, which it reports through end when
// one is given. It also stops after 64 records, so a walk that never ends cannot hang the test.
std::vector<ORV_STORAGE_DEVICE_INFO> deviceWalk(ORV_HANDLE h, ORV_STATUS* end = nullptr) {
    std::vector<ORV_STORAGE_DEVICE_INFO> out;
    ORV_STORAGE_DEVICE_INFO r{};
    ORV_STATUS st = OrvGetStorageDeviceInfo(h, 1, nullptr, &r);
    while (st == ORV_STS_OK && out.size() < 64) {
        out.push_back(r);
        // The id is copied out of r because r is also the output buffer of the same call.
        ORV_DEVICE_ID after = r.device;
        st = OrvGetStorageDeviceInfo(h, 1, &after, &r);
    }
    if (end) *end = st;
    return out;
}

// strnlen stops at n bytes, so a field with no terminator is still read safely within its width;
// trailing space padding is then dropped, so "QAZ     " gives "QAZ".
std::string fieldText(const char* p, size_t n) {
    std::string s(p, strnlen(p, n));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

TEST_F(StorageDeviceTest, TheWalkReportsEveryDeviceOnce) {
    ORVAPI_CONTEXT& c = openDevices();
    ORV_STATUS end = 0;
    std::vector<ORV_STORAGE_DEVICE_INFO> all = deviceWalk(c.handle, &end);
    EXPECT_EQ(end, ORV_STS_NO_MORE_DEVICES);
    std::vector<std::string> seen;
    for (const auto& r : all)
        seen.push_back(std::to_string(r.device.bus) + ":" + std::to_string(r.device.target) + ":" +
                       std::to_string(r.device.lun));
    // The enclosure manager answers on every lun of its target: only lun 0.
    EXPECT_EQ(seen, (std::vector<std::string>{"0:0:0", "0:1:0", "0:2:0", "0:3:0", "1:0:0", "1:1:0",
                                              "1:3:0", "1:4:0"}));
    // Eight entries must be there before all[6] and all[7] are used: the tape is the seventh
    // device (1:3:0) and the enclosure manager the eighth (1:4:0).
    ASSERT_EQ(all.size(), 8u);
    const ORV_STORAGE_DEVICE_INFO& disk = all[0];
    EXPECT_EQ(disk.device.hostAdapterId, kAdapterId);
    EXPECT_EQ(disk.availability, kAvailable);
    EXPECT_EQ(disk.diskState, kDiskInitialized);
    EXPECT_EQ(disk.ready, 1u);
    EXPECT_EQ(disk.capacity, 100128u);
    EXPECT_EQ(disk.blockSize, 512u);
    EXPECT_EQ(disk.transferType, 9u);
    EXPECT_EQ(disk.transferRate, 160u);
    EXPECT_EQ(disk.diskCacheState, kDcsDisabled);
    EXPECT_NE(uint64_t{disk.fingerprint}, 0u);
    EXPECT_EQ(fieldText(disk.vendor, 8), "QAZ");
    const ORV_STORAGE_DEVICE_INFO& tape = all[6];
    EXPECT_EQ(tape.peripheralType, 1u);
    EXPECT_EQ(tape.availability, kNotUsable);
    EXPECT_EQ(tape.diskCacheState, kDcsNotApplicable);
    EXPECT_EQ(tape.capacity, 0u);
    EXPECT_EQ(fieldText(tape.vendor, 8), "TAPECO");
    const ORV_STORAGE_DEVICE_INFO& manager = all[7];
    EXPECT_EQ(manager.processorKind, 3u);
    EXPECT_EQ(manager.peripheralType, 3u);
}

// what labels the failure messages; disk holds fields spliced into disk 0:0:0, and extra holds
// adapter-level fields placed before the disks array.
struct DiskCase {
    const char* what;
    std::string disk;  // the JSON fields of disk 0:0:0
    std::string extra;
    uint32_t availability, diskState, transferType, transferRate;
};

TEST_F(StorageDeviceTest, DiskStatesAndTransfer) {
    // The four numbers of each case are the expected availability, disk state, transfer type and
    // transfer rate. The two short-record cases differ only in transfer_flags and wide, and expect
    // type 2 at rate 40 and type 5 at rate 20.
    const DiskCase cases[] = {
        {"short record, synchronous and wide",
         R"("short_info": true, "sync_rate": 20, "transfer_flags": 32, "wide": true)", "", 0, 1, 2,
         40},
        {"short record, Ultra and narrow",
         R"("short_info": true, "sync_rate": 20, "transfer_flags": 33, "wide": false)", "", 0, 1, 5,
         20},
        {"asynchronous disk", R"("sync_rate": 0, "transfer_flags": 0)", "", 0, 1, 9, 1},
        {"unreadable disk table", R"("mbr_unreadable": true)", "", 2, 3, 9, 0},
        {"capacity not readable", R"("capacity_fails": true)", "", 2, 3, 9, 0},
        {"not initialized", R"("initialized": false)", "", 0, 0, 9, 160},
        {"detached", R"("state": 7)", "", 3, 5, 9, 160},
        {"disk set of a third host", R"("disk_set": 0)",
         R"("disk_sets": [{"label": "far", "owner": 4660}])", 3, 4, 9, 160},
    };
    for (const DiskCase& k : cases) {
        // A non-empty extra gets a trailing comma so that it can stand before the "disks" key in
        // the same adapter object.
        std::string extra = k.extra.empty() ? "" : k.extra + ", ";
        ORVAPI_CONTEXT& c = openAdapter(
            extra + R"("disks": [{"bus": 0, "target": 0, "capacity": 100128, )" + k.disk + "}]");
        ORV_DEVICE_ID d = dev(0, 0);
        ORV_STORAGE_DEVICE_INFO r{};
        ASSERT_EQ(OrvGetStorageDeviceInfo(c.handle, 0, &d, &r), ORV_STS_OK) << k.what;
        EXPECT_EQ(r.availability, k.availability) << k.what;
        EXPECT_EQ(r.diskState, k.diskState) << k.what;
        EXPECT_EQ(r.transferRate, k.transferRate) << k.what;
        // An offline disk is checked only for a capacity of 0; every other case checks the
        // transfer type instead.
        if (k.diskState == kDiskOffline) {
            EXPECT_EQ(r.capacity, 0u) << k.what;
        } else {
            EXPECT_EQ(r.transferType, k.transferType) << k.what;
        }
    }
}

// The two slice words are the slice record's words at 28 and 24.
TEST_F(StorageDeviceTest, SliceWords) {
    // With SCSI method 5, the disk's usable size of 4321 comes back as sliceWord1 and the second
    // word as 0.
    ORVAPI_CONTEXT& c = openAdapter(
        R"("info": {"scsi_method": 5}, "disks": [{"target": 0, "capacity": 100128, "usable": 4321}])");
    ORV_DEVICE_ID d = dev(0, 0);
    ORV_STORAGE_DEVICE_INFO r{};
    ASSERT_EQ(OrvGetStorageDeviceInfo(c.handle, 0, &d, &r), ORV_STS_OK);
    EXPECT_EQ(r.sliceWord1, 4321u);
    EXPECT_EQ(r.sliceWord2, 0u);
}

TEST_F(StorageDeviceTest, NamedDevicesAndChannelKinds) {
    ORVAPI_CONTEXT& c = openDevices();
    ORV_STORAGE_DEVICE_INFO r{};
    ORV_DEVICE_ID gone = dev(1, 5);
    EXPECT_EQ(OrvGetStorageDeviceInfo(c.handle, 0, &gone, &r), ORV_STS_DEVICE_NOT_FOUND);
    EXPECT_EQ(OrvGetStorageDeviceInfo(c.handle, 0, nullptr, &r), ORV_STS_BAD_PARAMETER);
    ORV_DEVICE_ID beyond = dev(2, 0);
    // A bus past the adapter's buses gives status 36 rather than device-not-found.
    EXPECT_EQ(OrvGetStorageDeviceInfo(c.handle, 0, &beyond, &r), 36);
    // Bus 1 as the SCSI channel: each walk keeps to its own kind.
    c.busKinds[1] = kChannelScsi;
    ORV_DEVICE_ID onScsi = dev(1, 0);
    // Once bus 1 is marked as the SCSI channel, the storage lookup refuses a device on it with
    // status 28.
    EXPECT_EQ(OrvGetStorageDeviceInfo(c.handle, 0, &onScsi, &r), 28);
    std::vector<int> buses;
    // Each step passes r.device of the record just returned as its key; only the four devices on
    // bus 1 may appear.
    for (ORV_STATUS st = OrvGetScsiStorageDeviceInfo(c.handle, 1, nullptr, &r); st == ORV_STS_OK;
         st = OrvGetScsiStorageDeviceInfo(c.handle, 1, &r.device, &r))
        buses.push_back(r.device.bus);
    EXPECT_EQ(buses, (std::vector<int>{1, 1, 1, 1}));
    // The storage walk now skips bus 1 and leaves the four devices on bus 0.
    EXPECT_EQ(deviceWalk(c.handle).size(), 4u);
}

TEST_F(StorageDeviceTest, SmartRecords) {
    ORVAPI_CONTEXT& c = openDevices();
    ORV_SMART_INFO s{};
    ORV_DEVICE_ID d = dev(0, 1);
    ASSERT_EQ(OrvGetSmartDeviceInfo(c.handle, 0, &d, &s), ORV_STS_OK);
    EXPECT_EQ(s.valid, 1u);
    EXPECT_EQ(s.device.target, 1);
    EXPECT_EQ(s.mrie, 6u);
    EXPECT_EQ(s.interval, 6000u);
    EXPECT_EQ(s.mrieChangeable, 1u);
    EXPECT_EQ(s.intervalChangeable, 1u);
    // The tape is no SMART disk either; an absent device is 12.
    d = dev(1, 3);
    // The tape is found, so the call succeeds but marks the record invalid.
    ASSERT_EQ(OrvGetSmartDeviceInfo(c.handle, 0, &d, &s), ORV_STS_OK);
    EXPECT_EQ(s.valid, 0u);
    d = dev(1, 6);
    // Even when the device is absent, the record gets its id before the not-found status is
    // returned.
    EXPECT_EQ(OrvGetSmartDeviceInfo(c.handle, 0, &d, &s), ORV_STS_DEVICE_NOT_FOUND);
    EXPECT_EQ(s.device.target, 6);
    // A disk without SMART: only the device.
    ORVAPI_CONTEXT& plain = openAdapter(R"("disks": [{"target": 2, "smart": false}])");
    d = dev(0, 2);
    // Filling s with 0xFF shows that the call clears the fields it does not set: valid and mrie
    // read 0 afterwards.
    std::memset(&s, 0xFF, sizeof s);
    ASSERT_EQ(OrvGetSmartDeviceInfo(plain.handle, 0, &d, &s), ORV_STS_OK);
    EXPECT_EQ(s.valid, 0u);
    EXPECT_EQ(s.device.target, 2);
    EXPECT_EQ(s.mrie, 0u);
    // A mode page the disk does not give ends the call with its own status.
    ORVAPI_CONTEXT& refused = openDevices(
        R"("faults": [{"type": "firmware_reply", "vm": "ioctl", "code": 17, "status": 1}])");
    // The injected fault answers the VM ioctl with code 17 with status 1, so disk 0:1, which gave
    // a full record above, now fails.
    d = dev(0, 1);
    EXPECT_EQ(OrvGetSmartDeviceInfo(refused.handle, 0, &d, &s), ORV_STS_SCSI_PACKET_BAD_STATUS);
}

TEST_F(StorageDeviceTest, MissingDevicesFromThePpiTable) {
    ORVAPI_CONTEXT& c = openDevices();
    EXPECT_EQ(OrvGetMissingDeviceCount(c.handle), 1u);
    ORV_STORAGE_DEVICE_INFO r[2] = {};
    uint32_t n = 0;
    // A capacity of 0 fails even though one device is missing; with room for 2, only one record is
    // written and n counts it.
    EXPECT_EQ(OrvGetMissingStorageDevices(c.handle, r, 0, &n), ORV_STS_GENERAL_FAILURE);
    ASSERT_EQ(OrvGetMissingStorageDevices(c.handle, r, 2, &n), ORV_STS_OK);
    ASSERT_EQ(n, 1u);
    // The missing device is 1:5, the same id the named lookup reports as not found. Its kind is 1,
    // and its text fields hold placeholder values.
    EXPECT_EQ(r[0].device.kind, 1u);
    EXPECT_EQ(r[0].device.bus, 1);
    EXPECT_EQ(r[0].device.target, 5);
    EXPECT_EQ(r[0].availability, kNotUsable);
    EXPECT_EQ(fieldText(r[0].vendor, 8), "UNKNOWN");
    // The product is compared over exactly 15 bytes without trimming, so every byte of the field
    // must be X.
    EXPECT_EQ(std::string(r[0].product, 15), "XXXXXXXXXXXXXXX");
}

}  // namespace
