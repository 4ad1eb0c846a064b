// The load of a family-B adapter refuses, at the field's path, a value that
// a request would read otherwise than the firmware reports it: the adapter's
// identity and buses, its drives' and devices' raw SCSI answers, the words a
// container keeps, its enclosures, the progress of its jobs and the faults
// it answers with. What the emulator itself writes there loads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emu/common/field_reads.h"
#include "emu/common/json_fields.h"
#include "emu/common/scenario_json.h"
#include "emu/ubo/scenario.h"
#include "tests/emu_ubo/ubo_emu_test_util.h"

namespace {

using emucommon::Json;

// One adapter with each described part: two drives and a SCSI device, a
// disk set, a container, an enclosure, a job rebuilding onto a spare and
// two faults.
constexpr const char* kDescribedMachine = R"({"ubo": {"adapters": [{
  "info": {"paused": false, "alarm_on": true, "alarm_sound": 1, "alarm_tone": 77,
           "firmware_revision": {"major": 4, "build": 7420}, "model": "UBO-2200S",
           "channels": [{"host_id": 7, "interface": 1, "transfer": 9, "word": 0}, {}],
           "shared_channels": [255, 2]},
  "battery": {"present": true, "voltage": 4000},
  "config_age": 2,
  "disks": [
    {"bus": 0, "target": 0, "capacity": 2000000, "failed": false, "firmware_status": 0,
     "log_2f": [47, 0], "diagnostic": [1, 2],
     "self_test": {"supported": true, "result": 0}},
    {"bus": 0, "target": 1, "capacity": 2000000, "failover": 0, "failover_busy": true}],
  "scsi_devices": [{"bus": 1, "target": 6, "type": "processor", "capacity": 100,
                    "block_size": 512, "diagnostic": [0],
                    "self_test": {"supported": false}}],
  "disk_sets": [{"shared": "mixed"}],
  "containers": [{"number": 0, "type": "mirror", "io_delay": 25, "user_flags": 3,
                  "members": [{"disk": 0, "size": 4000, "failed": true}]}],
  "enclosures": [{"bus": 1, "target": 6, "lun": 0, "vendor": "ENCLOSUR",
                  "product": "SAFTE-PROCESSOR!", "firmware": "0107", "identify": false, "page_bytes": 900,
                  "claims": {"fans": 40, "slots": 2},
                  "fans": [{"state": 1, "speed": 4}],
                  "slots": [{"target": 0, "identify": true}]}],
  "tasks": [{"id": 1, "job": "mirror_rebuild", "state": "running", "container": 0,
             "last_ms": 1000, "failover": {"member": 0, "disk": 1}}],
  "faults": [{"type": "firmware_reply", "vm": "ioctl", "code": 6, "sub": 1, "status": 1},
             {"type": "cluster", "code": 3, "status": 5}]
}]}})";

TEST(DescribedLoadChecks, TheMachineLoadsAndEveryFieldItGivesIsRead) {
    const Json doc = emucommon::parseScenario(kDescribedMachine);
    emucommon::FieldReadLog log;
    ASSERT_EQ(ubotest::loadError(doc), "");
    EXPECT_EQ(emucommon::fieldsNotRead(doc, log.paths()), std::vector<std::string>{});
}

TEST(DescribedLoadChecks, FieldsAreRefusedAtTheirPath) {
    const struct {
        const char* pointer;
        const char* value;
        const char* error;  // empty: it loads
    } rows[] = {
        // A switch of the adapter: true or false, or a 32-bit number.
        {"/info/paused", "null", "info.paused: expected true, false or an integer"},
        {"/info/paused", "18446744073709551616",
         "info.paused: value 18446744073709551616 outside 0..4294967295"},
        {"/info/paused", "\"0x1\"", ""},
        // Sounding the alarm reads true or false only.
        {"/info/alarm_on", "1", "info.alarm_on: expected true or false"},
        {"/info/alarm_tone", "-1", "info.alarm_tone: value -1 outside 0..4294967295"},
        {"/info/firmware_revision", "null", "info.firmware_revision: expected an object"},
        {"/info/model", "null", "info.model: expected a text"},
        {"/battery/voltage", "null", "battery.voltage: expected an integer"},
        {"/info/channels", "\"soon\"", "info.channels: expected an array"},
        {"/info/channels/1", "7", "info.channels[1]: expected an object"},
        {"/info/channels/0/host_id", "256", "info.channels[0].host_id: value 256 outside 0..255"},
        {"/info/channels/0/transfer", "\"0x1F\"", ""},
        {"/info/shared_channels/1", "\"soon\"", "info.shared_channels[1]: expected an integer"},
        // A drive's and a SCSI device's answers to raw SCSI requests.
        {"/disks/0/failed", "1", "disks[0].failed: expected true or false"},
        {"/disks/0/log_2f", "[256]", "disks[0].log_2f: expected bytes 0 to 255"},
        {"/disks/0/diagnostic", "\"soon\"", "disks[0].diagnostic: expected an array of bytes"},
        {"/disks/0/firmware_status", "-1",
         "disks[0].firmware_status: value -1 outside 0..4294967295"},
        {"/scsi_devices/0/diagnostic", "[-1]",
         "scsi_devices[0].diagnostic: expected bytes 0 to 255"},
        {"/scsi_devices/0/self_test/result", "16",
         "scsi_devices[0].self_test.result: value 16 outside 0..15"},
        {"/scsi_devices/0/capacity", "18446744073709551616",
         "scsi_devices[0].capacity: value 18446744073709551616 outside 0..4294967295"},
        {"/scsi_devices/0/block_size", "0",
         "scsi_devices[0].block_size: value 0 outside 1..4294967295"},
        {"/disk_sets/0/shared", "null", "disk_sets[0].shared: expected true, false or \"mixed\""},
        {"/disk_sets/0/shared", "1", "disk_sets[0].shared: expected true, false or \"mixed\""},
        {"/disk_sets/0/shared", "false", ""},
        // The words a container keeps as they were set.
        {"/containers/0/io_delay", "\"soon\"", "containers[0].io_delay: expected an integer"},
        {"/containers/0/user_flags", "-1",
         "containers[0].user_flags: value -1 outside 0..4294967295"},
        // An enclosure's information and status.
        {"/enclosures/0/claims", "[]", "enclosures[0].claims: expected an object"},
        {"/enclosures/0/claims/fans", "-1",
         "enclosures[0].claims.fans: value -1 outside 0..4294967295"},
        {"/enclosures/0/target", "256", "enclosures[0].target: value 256 outside 0..255"},
        {"/enclosures/0/vendor", "7", "enclosures[0].vendor: expected a text"},
        {"/enclosures/0/product", "\"SAF\\u0000TE\"",
         "enclosures[0].product: expected a text without NUL"},
        {"/enclosures/0/identify", "1", "enclosures[0].identify: expected true or false"},
        {"/enclosures/0/page_bytes", "4294967295",
         "enclosures[0].page_bytes: value 4294967295 outside 0..65535"},
        {"/enclosures/0/page", "[\"soon\"]", "enclosures[0].page: expected bytes 0 to 255"},
        {"/enclosures/0/fans/0/speed", "5", "enclosures[0].fans[0].speed: value 5 outside 0..4"},
        {"/enclosures/0/slots/0/identify", "null",
         "enclosures[0].slots[0].identify: expected true or false"},
        // A job's progress: the emulator writes a JSON number, -1 when none.
        {"/tasks/0/last_ms", "\"31\"", "tasks[0].last_ms: expected a JSON number"},
        {"/tasks/0/last_ms", "-2", "tasks[0].last_ms: value -2 outside -1..9223372036854775807"},
        {"/tasks/0/last_ms", "-1", ""},
        {"/tasks/0/failover", "7", "tasks[0].failover: expected an object"},
        {"/tasks/0/failover/disk", "2", "tasks[0].failover.disk: value 2 outside 0..1"},
        {"/tasks/0/failover/member", "-1",
         "tasks[0].failover.member: value -1 outside 0..4294967295"},
        // The faults' own fields.
        {"/faults/0/vm", "null", "faults[0].vm: expected container, ioctl, enclosure or a number"},
        {"/faults/0/vm", "4294967296", "faults[0].vm: value 4294967296 outside 0..4294967295"},
        {"/faults/0/vm", "3", ""},
        {"/faults/1/status", "65536", "faults[1].status: value 65536 outside 0..65535"},
    };
    const Json base = emucommon::parseScenario(kDescribedMachine);
    for (const auto& row : rows) {
        Json doc = base;
        doc[Json::json_pointer(std::string("/ubo/adapters/0") + row.pointer)] =
            emucommon::parseScenario(std::string("[") + row.value + "]")[0];
        const std::string expected =
            *row.error ? std::string("ubo.adapters[0].") + row.error : std::string();
        EXPECT_EQ(ubotest::loadError(doc), expected) << row.pointer << " = " << row.value;
    }
}

// A drive of the failover names a drive of the adapter, which has one.
TEST(DescribedLoadChecks, AFailoverNamesADriveOfTheAdapter) {
    Json doc = emucommon::parseScenario(
        R"({"ubo": {"adapters": [{"tasks": [{"id": 1, "failover": {"disk": 0}}]}]}})");
    EXPECT_EQ(ubotest::loadError(doc),
              "ubo.adapters[0].tasks[0].failover.disk: the adapter has no disks");
}

}  // namespace
