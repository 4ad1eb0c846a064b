// The load of a Drovan adapter reads every field its requests read, and
// what the emulator itself writes there, each as the request reads it: a
// value the request would not read as the controller reports it is refused
// at the load, naming the field.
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

// An adapter as the emulator leaves it after the library's commands: an
// array blocked and verified, a task given by its function code and moved
// on in time, a drive failed and blocked, an enclosure written to.
constexpr const char* kWritten = R"({
  "drovan": {"adapters": [
    {"driver": "moskev", "host": 2, "quick_init": false, "simple_volumes": 1,
     "drive_write_cache": true, "ddf_coercion": false,
     "channels": [
       {"type": "sata", "devices": [
         {"id": 0, "capacity": 100000, "type": "disk", "cache_off": true, "pfa": false,
          "pfa_supported": true, "mbr": false},
         {"id": 1, "capacity": 100000, "type": 0},
         {"id": 2, "capacity": 100000, "failed": true, "blocked": true}]},
       {"type": "scsi", "devices": [
         {"id": 6, "type": "enclosure",
          "safte": {"door_lock": true, "speaker": 0, "celsius": true,
                    "written_slot_status": "10000000", "identify": {"1": true, "3": false}}}]}],
     "arrays": [
       {"raid": "raid1", "unique_id": 4097, "blocked": true, "init_mode": 2, "verify_flags": 255,
        "members": [{"channel": 0, "id": 0, "blocks": 5000, "state": "ok"},
                    {"channel": 0, "id": 1, "blocks": 5000, "state": 3}],
        "task": {"kind": "2", "total": 100, "done": 5, "step": 10, "last_ms": 5000}}],
     "faults": [{"type": "quiet", "opcode": 18}]}]}
})";

TEST(DrovanLoadChecks, WhatTheEmulatorWritesLoadsAndEveryFieldOfItIsRead) {
    const Json doc = emucommon::parseScenario(kWritten);
    emucommon::FieldReadLog log;
    ASSERT_EQ(ubotest::loadError(doc), "");
    std::vector<std::string> unread;
    for (const std::string& path : emucommon::fieldsNotRead(doc, log.paths()))
        if (path.rfind("drovan.", 0) == 0) unread.push_back(path);
    EXPECT_EQ(unread, std::vector<std::string>{});
}

TEST(DrovanLoadChecks, ValuesTheRequestsWouldNotReadAreRefusedAtTheirPath) {
    const struct {
        const char* pointer;
        const char* value;
        const char* error;
    } rows[] = {
        // One of its names.
        {"/drovan/adapters/0/channels/0/type", "null",
         "drovan.adapters[0].channels[0].type: expected one of sata, scsi"},
        {"/drovan/adapters/0/arrays/0/raid", "7",
         "drovan.adapters[0].arrays[0].raid: expected one of raid0, raid1, raid10, single, spare"},
        {"/drovan/adapters/0/faults/0/type", "\"soon\"",
         "drovan.adapters[0].faults[0].type: expected one of open, ioctl, status, quiet"},
        // One of its names or a number to the width of its byte or word.
        {"/drovan/adapters/0/channels/0/devices/0/type", "null",
         "drovan.adapters[0].channels[0].devices[0].type: expected one of disk, tape, "
         "enclosure, cdrom"},
        {"/drovan/adapters/0/channels/0/devices/0/type", "32",
         "drovan.adapters[0].channels[0].devices[0].type: value 32 outside 0..31"},
        {"/drovan/adapters/0/arrays/0/members/1/state", "[]",
         "drovan.adapters[0].arrays[0].members[1].state: expected an integer"},
        {"/drovan/adapters/0/arrays/0/members/1/state", "\"soon\"",
         "drovan.adapters[0].arrays[0].members[1].state: expected one of ok, failed, missing, "
         "rebuilding"},
        {"/drovan/adapters/0/arrays/0/task/kind", "null",
         "drovan.adapters[0].arrays[0].task.kind: expected one of verify, rebuild, init"},
        {"/drovan/adapters/0/arrays/0/task/kind", "-1",
         "drovan.adapters[0].arrays[0].task.kind: value -1 outside 0..255"},
        // A switch: true, false or a number.
        {"/drovan/adapters/0/quick_init", "null",
         "drovan.adapters[0].quick_init: expected true or false"},
        {"/drovan/adapters/0/channels/0/devices/0/cache_off", "\"soon\"",
         "drovan.adapters[0].channels[0].devices[0].cache_off: expected true or false"},
        {"/drovan/adapters/0/channels/1/devices/0/safte/celsius", "null",
         "drovan.adapters[0].channels[1].devices[0].safte.celsius: expected true or false"},
        // The enclosure's lock and speaker: true, false or a byte.
        {"/drovan/adapters/0/channels/1/devices/0/safte/door_lock", "null",
         "drovan.adapters[0].channels[1].devices[0].safte.door_lock: expected an integer"},
        {"/drovan/adapters/0/channels/1/devices/0/safte/speaker", "256",
         "drovan.adapters[0].channels[1].devices[0].safte.speaker: value 256 outside 0..255"},
        // What the controller was told: true or false alone.
        {"/drovan/adapters/0/arrays/0/blocked", "1",
         "drovan.adapters[0].arrays[0].blocked: expected true or false"},
        {"/drovan/adapters/0/channels/0/devices/2/blocked", "null",
         "drovan.adapters[0].channels[0].devices[2].blocked: expected true or false"},
        {"/drovan/adapters/0/channels/0/devices/2/failed", "\"yes\"",
         "drovan.adapters[0].channels[0].devices[2].failed: expected true or false"},
        {"/drovan/adapters/0/channels/1/devices/0/safte/identify", "[]",
         "drovan.adapters[0].channels[1].devices[0].safte.identify: expected an object"},
        {"/drovan/adapters/0/channels/1/devices/0/safte/identify/1", "4",
         "drovan.adapters[0].channels[1].devices[0].safte.identify.1: expected true or false"},
        {"/drovan/adapters/0/channels/1/devices/0/safte/written_slot_status", "\"100\"",
         "drovan.adapters[0].channels[1].devices[0].safte.written_slot_status: expected pairs "
         "of hexadecimal digits"},
        // The command bytes kept, and the time a task last moved on.
        {"/drovan/adapters/0/arrays/0/init_mode", "256",
         "drovan.adapters[0].arrays[0].init_mode: value 256 outside 0..255"},
        {"/drovan/adapters/0/arrays/0/verify_flags", "null",
         "drovan.adapters[0].arrays[0].verify_flags: expected an integer"},
        {"/drovan/adapters/0/arrays/0/task/last_ms", "-1",
         "drovan.adapters[0].arrays[0].task.last_ms: value -1 outside 0..9223372036854775807"},
        {"/drovan/adapters/0/arrays/0/task/last_ms", "\"soon\"",
         "drovan.adapters[0].arrays[0].task.last_ms: expected an integer"},
    };
    const Json base = emucommon::parseScenario(kWritten);
    ASSERT_EQ(ubotest::loadError(base), "");
    for (const auto& row : rows) {
        Json doc = base;
        doc[Json::json_pointer(row.pointer)] = Json::parse(row.value);
        EXPECT_EQ(ubotest::loadError(doc), row.error) << row.pointer << " = " << row.value;
    }
}

}  // namespace
