// The table of Drovan SCSI hosts found by discovery: for each adapter id, the
// device node through which its commands go.
#pragma once

#include <cstdint>
#include <vector>

namespace ubo::drovan {

struct QuonNodeRecord {
    char driverName[24];
    char nodePath[32];  // "/dev/<driver>-<minor>"
    uint16_t major;
    uint16_t minor;
    uint16_t hostNumber;
    uint16_t adapterID;
};

class QuonNodes {
  public:
    // Replaces the whole table (a building scan).
    static void replace(const std::vector<QuonNodeRecord>& records);
    // Copies the record of adapterID; false (and a cleared record) when none.
    static bool getNode(int adapterID, QuonNodeRecord* out);
    static std::vector<QuonNodeRecord> all();
};

}  // namespace ubo::drovan
