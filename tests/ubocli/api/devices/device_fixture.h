// The adapter of the device and configuration queries: two buses, six
// disks, a volume, a mirror and a RAID-5 whose third drive is missing, a
// read-only snapshot, a tape drive and an enclosure manager on lun 0; its
// general information as the open would have read it.
#pragma once

#include <string>

#include "tests/ubocli/api/core/config_fixture.h"

namespace ubotest {

// Disks 0-3 on bus 0, 4 and 5 on bus 1 (targets 0 and 1); container 0 a
// volume on disk 0, 1 a mirror on disks 1 and 2, 2 a RAID-5 on disks 3 and
// 4 and the missing drive 1:5:0, 3 a snapshot; disk 5 is empty.
inline const std::string kDeviceAdapter = R"("disks": [
    {"bus": 0, "target": 0, "capacity": 100128},
    {"bus": 0, "target": 1, "capacity": 100128},
    {"bus": 0, "target": 2, "capacity": 100128},
    {"bus": 0, "target": 3, "capacity": 100128},
    {"bus": 1, "target": 0, "capacity": 100128},
    {"bus": 1, "target": 1, "capacity": 100128}],
  "missing_disks": [{"bus": 1, "target": 5, "lun": 0}],
  "scsi_devices": [
    {"bus": 1, "target": 3, "type": "tape", "vendor": "TAPECO", "model": "STREAMER"},
    {"bus": 1, "target": 4, "type": "enclosure_manager", "vendor": "ENCL", "model": "PPC"}],
  "containers": [
    {"number": 0, "type": "volume", "members": [{"disk": 0, "size": 2048}]},
    {"number": 1, "type": "mirror", "members": [{"disk": 1, "size": 4096}, {"disk": 2, "size": 4096}]},
    {"number": 2, "type": "raid5", "members": [{"disk": 3, "size": 4096}, {"disk": 4, "size": 4096},
                                                {"missing_disk": 0, "size": 4096}]},
    {"number": 3, "type": "snapshot"}])";

class DeviceTest : public ConfigTest {
  protected:
    ubo::ORVAPI_CONTEXT& openDevices(const std::string& extra = "",
                                     uint32_t access = ubo::ORV_ACC_READ_ONLY) {
        return openAdapter(kDeviceAdapter + (extra.empty() ? "" : ", " + extra), access);
    }
    // Another configuration (`adapter` the adapter's JSON body) with the
    // same general information.
    ubo::ORVAPI_CONTEXT& openAdapter(const std::string& adapter,
                                     uint32_t access = ubo::ORV_ACC_READ_ONLY) {
        ubo::ORVAPI_CONTEXT& c = openWith(adapter, access);
        ubo::ORV_GENERAL_INFO& g = c.generalInformation;
        g.busCount = 2;
        g.containerCountWord = 24;
        g.maxPartitions = 64;
        g.minChunkSize = 8192;
        g.chunkSizeStep = 8192;
        g.maxChunkSize = 1048576;
        g.minContainerSize = 0xA00000;
        g.adapterType = 7;
        c.busKinds[0] = 1;
        c.busKinds[1] = 1;
        return c;
    }
};

}  // namespace ubotest
