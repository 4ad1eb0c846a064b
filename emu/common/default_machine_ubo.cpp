// Family B's machine in a new sandbox: its adapters and the Drovan one.
#include "emu/common/default_machines.h"

namespace emucommon {

// Returns a pointer into a raw string literal, so the text lasts the whole program and is the same
// on every call; seedMachine parses it afresh each time.
const char* uboDefaultMachine() {
    // Three top-level parts: a host with only a hostname, the ubo adapters on hosts 0 and 1, and
    // the Drovan adapter on host 2. On the Drovan channel, devices 0 and 1 form the mirror, device
    // 3 is a spare and device 2 belongs to no array.
    return R"({
  "host": { "hostname": "ubohost" },
  "ubo": {
    "driver": { "name": "qazraid", "major": 251 },
    "adapters": [
      { "host": 0,
        "info": { "type": 8, "board_oem": 2, "model": "UBO-2200S" },
        "pci": { "bus": 2, "slot": 4 },
        "disks": [
          { "bus": 0, "target": 0, "capacity": 71687372, "vendor": "QAZ", "model": "DISK 36G" },
          { "bus": 0, "target": 1, "capacity": 71687372, "vendor": "QAZ", "model": "DISK 36G" },
          { "bus": 0, "target": 2, "capacity": 71687372, "vendor": "QAZ", "model": "DISK 36G" },
          { "bus": 1, "target": 0, "capacity": 143374744, "vendor": "QAZ", "model": "DISK 73G" } ] },
      { "host": 1,
        "info": { "type": 12, "board_oem": 2 },
        "pci": { "bus": 3, "slot": 1 },
        "disks": [
          { "bus": 0, "target": 0, "capacity": 143374744, "vendor": "QAZ", "model": "DISK 73G" },
          { "bus": 0, "target": 1, "capacity": 143374744, "vendor": "QAZ", "model": "DISK 73G" } ] }
    ]
  },
  "drovan": {
    "adapters": [
      { "driver": "moskev", "host": 2, "major": 240,
        "channels": [
          { "type": "sata", "ports": 4, "devices": [
            { "id": 0, "capacity": 156301488, "model": "SATA DISK 80G" },
            { "id": 1, "capacity": 156301488, "model": "SATA DISK 80G" },
            { "id": 2, "capacity": 156301488, "model": "SATA DISK 80G" },
            { "id": 3, "capacity": 156301488, "model": "SATA DISK 80G" } ] } ],
        "arrays": [
          { "raid": "raid1", "unique_id": 4097, "name": "mirror",
            "members": [ { "channel": 0, "id": 0, "blocks": 156000000 },
                         { "channel": 0, "id": 1, "blocks": 156000000 } ] },
          { "raid": "spare", "members": [ { "channel": 0, "id": 3 } ] } ] }
    ]
  }
}
)";
}

}  // namespace emucommon
