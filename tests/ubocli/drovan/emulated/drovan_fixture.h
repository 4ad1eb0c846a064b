// A sandbox with one emulated Drovan adapter (driver moskev, SCSI host 3,
// major 240) whose node record is adapter id 0, and helpers that read back
// the requests it received.
#pragma once

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "emu/ubo/emulator.h"
#include "tests/emu_ubo/ubo_emu_test_util.h"
#include "ubocli/drovan/transport/node_table.h"

namespace drovantest {

using Bytes = std::vector<uint8_t>;

// The top string is spliced in right after the opening brace, so a non-empty one must end with a
// comma; adapterExtra follows unique_id and must start with one.
inline std::string drovanScenario(const std::string& adapterExtra = "",
                                  const std::string& top = "") {
    return R"({)" + top + R"("drovan": {"adapters": [{
      "driver": "moskev", "host": 3, "major": 240, "unique_id": 4660)" +
           adapterExtra + R"(,
      "channels": [
        {"type": "sata", "ports": 4, "devices": [
          {"id": 0, "capacity": 1000000, "vendor": "ACME", "model": "DISK A"},
          {"id": 1, "capacity": 1000000},
          {"id": 2, "capacity": 2000000, "not_ready": [2, 58]},
          {"id": 3, "capacity": 2000000, "not_ready": [3, 17]}]},
        {"type": "scsi", "devices": [{"id": 6, "type": "enclosure",
                                      "safte": {"slot_ids": [0, 2, 1, 3]}}]}],
      "arrays": [
        {"raid": "raid1", "unique_id": 77,
         "members": [{"channel": 0, "id": 0, "blocks": 500000},
                     {"channel": 0, "id": 1, "blocks": 500000}]}]}]}})";
}

// SetUp loads the default scenario and then publishes one node record; TearDown empties the node
// table so no record outlives the test.
class DrovanEmulated : public ubotest::SandboxTest {
  protected:
    void SetUp() override {
        ubotest::SandboxTest::SetUp();
        load(drovanScenario());
        useNode();
    }
    void TearDown() override { ubo::drovan::QuonNodes::replace({}); }

    // The default major, 240, matches the scenario's adapter; any other value gives a record whose
    // major differs from it.
    static void useNode(uint16_t major = 240) {
        ubo::drovan::QuonNodeRecord r{};
        std::strcpy(r.driverName, "moskev");
        std::strcpy(r.nodePath, "/dev/moskev-0");
        r.major = major;
        r.minor = 0;
        r.hostNumber = 3;
        r.adapterID = 0;
        ubo::drovan::QuonNodes::replace({r});
    }

    // The Drovan requests the emulator received since the reset.
    static std::vector<Bytes> sent() {
        std::vector<Bytes> out;
        // Keeps only the records of requests with code 0xAAAA, in the order received.
        for (const uboemu::RecordedRequest& r : uboemu::recentRequests())
            if (r.code == 0xAAAA) out.push_back(r.record);
        return out;
    }
    // A record's CDB begins 60 bytes in.
    static const uint8_t* cdb(const Bytes& b) { return b.data() + 60; }
    static uint16_t u16(const Bytes& b, size_t at) {
        return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
    }
    // Reads little-endian: bytes 0x78 0x56 0x34 0x12 give 0x12345678; the top byte is cast before
    // its shift so a value of 0x80 or more never shifts into int's sign bit.
    static uint32_t u32(const Bytes& b, size_t at) {
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
    }
};

}  // namespace drovantest
