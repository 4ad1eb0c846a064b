// The adapter's sections beyond its configuration (settings, NVRAM, NVRAM
// history, cluster messages, boot parameters, soft errors, profiler, cache,
// service replies): each field a request reads or writes back is refused at
// the load, at its own path, when the request could not read it as the
// firmware reports it; what the emulator writes there loads again.
#include <gtest/gtest.h>

#include <string>

#include "emu/common/json_fields.h"
#include "emu/common/scenario_json.h"
#include "emu/ubo/scenario.h"
#include "tests/emu_ubo/ubo_emu_test_util.h"

namespace {

using emucommon::Json;

// Every section with the values the requests write back and the suite's
// machines give, numbers written as texts among them.
constexpr const char* kSections = R"({"ubo": {"adapters": [{"host": 0,
  "settings": {"break_points": 1, "bus_resets": [0, 1], "failover_option": 1,
               "moderation_timer": 4294967295, "moderation_count": "0x10", "profiling": 1,
               "serial": 305419896, "value5": 16,
               "nv0": [5, 0, 0, 0, 16, 0, 0, 0], "nv1": [255, 0, 0, 0, 0, 0, 0, "0x7"]},
  "nvram": {"state": "enabled", "battery": "reconditioning", "size": 131072, "size2": "0",
            "busy": false},
  "nvlog": {"current": ["controller started"], "last": [], "text": "one\ntwo\n", "piece": 16,
            "start": 1, "total": 8},
  "cluster": {"notifications": "3", "last_notification": 4, "host_names": ["alpha"],
              "host_name_device": "sda", "arbitrated": ["0000000000000001:0000000000000002"]},
  "boot_parameters": {"common": [{"name": "NAME", "id": 5, "value": 3}],
                      "platform": [{"name": "PLAT", "id": "0x81", "value": 0}], "slots": 3},
  "soft_errors": {"mode": 5, "reply_count": 2,
                  "drives": [{"bus": 0, "target": 1, "lun": 0, "flags": 3, "key": 4},
                             {"bus": -1}]},
  "profile": {"count": 4, "size": 25, "address": 4096},
  "cache": {"global": [0, 100, -1], "containers": [[1, 2], []], "dirty": [0, 3],
            "header": [0, 900], "read_size": 900, "write_size": 800},
  "service_replies": {"108": 77, "109": 5}}]}})";

TEST(SectionLoadChecks, TheMachineWithEverySectionLoads) {
    EXPECT_EQ(ubotest::loadError(emucommon::parseScenario(kSections)), "");
}

TEST(SectionLoadChecks, FieldsAreRefusedAtTheirPath) {
    const struct {
        const char* pointer;
        const char* value;
        const char* error;
    } rows[] = {
        // A section is an object; a list the requests add to is a list.
        {"/settings", "7", "settings: expected an object"},
        {"/nvram", "[]", "nvram: expected an object"},
        {"/service_replies", "\"soon\"", "service_replies: expected an object"},
        {"/settings/bus_resets", "{}", "settings.bus_resets: expected an array"},
        {"/cluster/host_names", "\"alpha\"", "cluster.host_names: expected an array"},
        // The words a request answers or counts up: 32 bits, never null.
        {"/settings/break_points", "\"many\"", "settings.break_points: expected an integer"},
        {"/settings/moderation_timer", "-1",
         "settings.moderation_timer: value -1 outside 0..4294967295"},
        {"/settings/value5", "null", "settings.value5: expected an integer"},
        {"/settings/profiling", "2", "settings.profiling: value 2 outside 0..1"},
        {"/nvram/size", "true", "nvram.size: expected an integer"},
        {"/nvlog/piece", "18446744073709551616",
         "nvlog.piece: value 18446744073709551616 outside 0..4294967295"},
        {"/cluster/notifications", "4294967296",
         "cluster.notifications: value 4294967296 outside 0..4294967295"},
        {"/boot_parameters/common/0/id", "-1",
         "boot_parameters.common[0].id: value -1 outside 0..4294967295"},
        {"/profile/address", "\"soon\"", "profile.address: expected an integer"},
        {"/service_replies/109", "[]", "service_replies.109: expected an integer"},
        {"/soft_errors/mode", "null", "soft_errors.mode: expected an integer"},
        // A byte read in either reading of its bits.
        {"/soft_errors/drives/1/bus", "256",
         "soft_errors.drives[1].bus: value 256 outside -128..255"},
        // An NVRAM slot: its 8 bytes.
        {"/settings/nv0", "[1, 2, 3]", "settings.nv0: expected an array of 8 bytes"},
        {"/settings/nv1", "\"soon\"", "settings.nv1: expected an array of 8 bytes"},
        {"/settings/nv0/4", "300", "settings.nv0[4]: value 300 outside 0..255"},
        // The statistics words, each 32 bits in either reading.
        {"/cache/global/2", "-2147483649",
         "cache.global[2]: value -2147483649 outside -2147483648..4294967295"},
        {"/cache/containers/1", "7", "cache.containers[1]: expected an array"},
        {"/cache/containers/0/1", "\"soon\"", "cache.containers[0][1]: expected an integer"},
        {"/cache/header/1", "-1", "cache.header[1]: value -1 outside 0..4294967295"},
        {"/cache/dirty", "[4096]", "cache.dirty[0]: value 4096 outside 0..4095"},
        // The entries of a table are objects; texts are texts.
        {"/boot_parameters/platform/0", "5", "boot_parameters.platform[0]: expected an object"},
        {"/soft_errors/drives/0", "[]", "soft_errors.drives[0]: expected an object"},
        {"/boot_parameters/common/0/name", "\"NA\\u0000ME\"",
         "boot_parameters.common[0].name: expected a text without NUL"},
        {"/nvram/state", "2", "nvram.state: expected a text"},
        {"/nvlog/current", "[\"boot\", 5]", "nvlog.current[1]: expected a text"},
        {"/nvlog/text", "null", "nvlog.text: expected a text"},
        {"/cluster/host_name_device", "[]", "cluster.host_name_device: expected a text"},
        {"/cluster/arbitrated/0", "1", "cluster.arbitrated[0]: expected a text"},
        // A switch: true, false or a number.
        {"/nvram/busy", "null", "nvram.busy: expected true, false or an integer"},
        {"/nvram/busy", "\"soon\"", "nvram.busy: expected an integer"},
    };
    const Json base = emucommon::parseScenario(kSections);
    const std::string adapter = "ubo.adapters[0].";
    for (const auto& row : rows) {
        Json doc = base;
        doc[Json::json_pointer(std::string("/ubo/adapters/0") + row.pointer)] =
            Json::parse(row.value);
        EXPECT_EQ(ubotest::loadError(doc), adapter + row.error)
            << row.pointer << " = " << row.value;
    }
}

// What the requests read as they do not read it: a key they never ask for
// is left as written.
TEST(SectionLoadChecks, KeysNoRequestAsksForAreKept) {
    Json doc = emucommon::parseScenario(kSections);
    Json& a = doc["ubo"]["adapters"][0];
    a["settings"]["nv01"] = "kept";
    a["settings"]["value"] = "kept";
    a["service_replies"]["110"] = "kept";
    a["nvram"]["note"] = nullptr;
    EXPECT_EQ(ubotest::loadError(doc), "");
}

}  // namespace
