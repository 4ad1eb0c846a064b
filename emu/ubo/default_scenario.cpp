// The machine a sandbox starts with when it has no scenario yet.
#include "emu/ubo/scenario.h"

namespace uboemu {

std::string Scenario::defaultText() {
    return R"({
  "host": { "hostname": "ubohost" },
  "ubo": {
    "driver": { "name": "qazraid", "major": 251 },
    "adapters": [
      { "host": 0 },
      { "host": 1 }
    ]
  }
}
)";
}

}  // namespace uboemu
