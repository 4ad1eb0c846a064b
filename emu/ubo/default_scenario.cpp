// The machine a sandbox starts with when it has no scenario yet.
#include "emu/ubo/scenario.h"

namespace uboemu {

// Returns, as JSON text, the machine a sandbox starts with when it has no scenario: a host name,
// two ubo adapters given only their host numbers, and one drovan adapter with four equal SATA
// drives on one channel, where drives 0 and 1 form a raid1 array and drive 3 is a spare.
std::string Scenario::defaultText() {
    return R"({
  "host": { "hostname": "ubohost" },
  "ubo": {
    "driver": { "name": "qazraid", "major": 251 },
    "adapters": [
      { "host": 0 },
      { "host": 1 }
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

}  // namespace uboemu
